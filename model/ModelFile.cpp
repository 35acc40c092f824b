#include "model/ModelFile.h"

#include "model/SafeFileCopy.h"

#include <wx/debug.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {
const wxChar* const kWorkingCopyPrefix = wxS("~OVX");
} // namespace

ModelFile::~ModelFile() {
    wxLogNull quiet;
    if (!workingPath_.empty() && wxFileExists(workingPath_))
        wxRemoveFile(workingPath_);
    workingPath_.clear();
    userPath_.clear();
}

const wxChar* ModelFile::NewModelName() {
    return wxS("New Model");
}

bool ModelFile::NewWorkingCopy() {
    const bool closed = Close();
    userPath_.clear();
    // mkstemp makes the file, readable by its owner only, under a fresh name.
    workingPath_ = closed ? wxFileName::CreateTempFileName(kWorkingCopyPrefix) : wxString();
    return closed;
}

bool ModelFile::OpenWorkingCopy(const wxString& path) {
    const bool closed = Close();
    wxLogNull quiet;
    if (!closed)
        return false;

    // The copy goes into the file that mkstemp just opened, never into a
    // name that someone else could have placed in the temporary folder; it
    // stays private and writable whatever the permissions of the user's file.
    wxFile copy;
    const wxString working = wxFileName::CreateTempFileName(kWorkingCopyPrefix, &copy);
    bool ok = !working.empty() && CopyFileContent(path, copy);
    ok = copy.IsOpened() ? copy.Close() && ok : ok;
    if (!ok) {
        // Staying bound to a file that was not read would let the next Save
        // write an empty model over it.
        if (!working.empty())
            wxRemoveFile(working);
        return false;
    }
    workingPath_ = working;
    userPath_ = wxFileName(path).GetFullPath();
    return true;
}

bool ModelFile::Close() {
    bool removed = true;
    {
        wxLogNull quiet;
        if (!workingPath_.empty() && wxFileExists(workingPath_))
            removed = wxRemoveFile(workingPath_);
    }
    workingPath_.clear();
    userPath_.clear();
    return removed;
}

ModelFileSave ModelFile::Save() {
    if (userPath_.empty())
        return ModelFileSave::NoUserFile;
    return CopyTo(userPath_);
}

ModelFileSave ModelFile::SaveAs(const wxString& path) {
    wxCHECK_MSG(!path.empty(), ModelFileSave::NoUserFile, "SaveAs needs a path");
    userPath_ = path;
    return CopyTo(userPath_);
}

wxString ModelFile::GetDisplayPath() const {
    return userPath_.empty() ? wxString(NewModelName()) : userPath_;
}

ModelFileSave ModelFile::CopyTo(const wxString& target) {
    if (workingPath_.empty())
        return ModelFileSave::NoWorkingCopy;
    wxLogNull quiet;
    return ReplaceFileWithCopy(workingPath_, target) ? ModelFileSave::Saved : ModelFileSave::WriteFailed;
}
