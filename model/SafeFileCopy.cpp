#include "model/SafeFileCopy.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdio>
#include <sys/stat.h>
#include <vector>

bool CopyFileContent(const wxString& source, wxFile& out) {
    if (!out.IsOpened())
        return false;
    wxFile in;
    if (!in.Open(source, wxFile::read))
        return false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = in.Read(buffer.data(), buffer.size());
        if (got == wxInvalidOffset)
            return false;
        if (got == 0)
            break;
        if (out.Write(buffer.data(), static_cast<size_t>(got)) != static_cast<size_t>(got))
            return false;
    }
    return out.Flush();
}

namespace {

// What a file created by open(0666) would get: the process's umask applied.
mode_t DefaultFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFileWithCopy(const wxString& source, const wxString& target) {
    const wxFileName targetName(target);
    if (!targetName.IsOk() || targetName.GetFullName().empty())
        return false;

    mode_t mode = DefaultFileMode();
    wxStructStat existing;
    if (wxStat(target, &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return false;
        mode = existing.st_mode & 07777;
    }

    // The new content goes next to the target so that the final rename stays
    // inside one file system and replaces the target in one step.
    wxString folder = targetName.GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = wxS(".");
    wxFile copy;
    const wxString temporary = wxFileName::CreateTempFileName(
        folder + wxFILE_SEP_PATH + wxS(".") + targetName.GetFullName() + wxS("."), &copy);
    if (temporary.empty())
        return false;

    bool ok = CopyFileContent(source, copy);
    ok = ok && wxChmod(temporary, mode) == 0;
    ok = copy.Close() && ok;
    ok = ok && std::rename(temporary.fn_str(), target.fn_str()) == 0;
    if (!ok)
        wxRemoveFile(temporary);
    return ok;
}
