// MainFrame: the checks around a model's file: a file that is no model is
// refused before anything is closed or copied, a read-only file is said to
// be one, and working copies left by runs that ended without closing are
// listed at start.
#include "app/MainFrame.h"

#include "dialogs/ModelFileDialogs.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "storage/DBManager.h"
#include "storage/ProgramFileNames.h"
#include "views/tree/KZTreeCtrl.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <sys/stat.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace {
// The kept folder is hidden below the home folder: a file manager shows it
// only to whoever knows where to go.
wxString FolderSentence(const wxArrayString& folders) {
    if (folders.GetCount() == 1)
        return wxString::Format(_("The copies are in the folder '%s'."), folders[0]);
    wxString list;
    for (size_t i = 0; i < folders.GetCount(); ++i)
        list += (i == 0                        ? wxString()
                 : i + 1 == folders.GetCount() ? wxString(_(" and "))
                                               : wxString(wxS(", "))) +
                wxS("'") + folders[i] + wxS("'");
    return wxString::Format(_("The copies are in the folders %s."), list);
}
} // namespace

bool MainFrame::RefuseUnopenableFile(const wxString& path) {
    const wxString refusal = ModelFileRefusalText(CheckModelFile(path), path);
    if (refusal.empty())
        return false;
    wxMessageBox(refusal, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
    return true;
}

void MainFrame::KeepWorkingCopyFollowed(bool saving) {
    if (!model_)
        return;
    const wxString old = modelFile_.GetWorkingPath();
    struct stat st {};
    const bool gone = !old.empty() && lstat(old.fn_str(), &st) != 0 && errno == ENOENT;
    const WorkingCopyFollow found = FollowWorkingCopy(modelFile_, *model_);
    if (found == WorkingCopyFollow::InPlace || found == WorkingCopyFollow::NotNow)
        return;
    const wxString what =
        gone ? wxString::Format(_("Another program removed the working copy '%s', where the model was worked on."), old)
             : wxString::Format(_("Another program put a file of its own where the working copy '%s' was, where the "
                                  "model was worked on.  That file has been left as it is."),
                                old);
    if (found == WorkingCopyFollow::PutBack) {
        lostCopySaid_.clear();
        const wxString message =
            what + wxS("  ") +
            wxString::Format(_("The model, with every change, is now worked on in '%s'.  Nothing has been lost."),
                             modelFile_.GetWorkingPath());
        AddNoticeLine(message);
        // The change or the save that noticed it goes on: a notice, not a box
        // that would take the keys typed meanwhile. The paths do not fit in
        // one; the output pane, shown, holds them.
        const wxString brief =
            (gone ? wxString(_("Another program removed the model's working copy."))
                  : wxString(_("Another program put a file of its own where the model's working copy was; that file "
                               "has been left as it is."))) +
            wxS("  ") +
            _("The model, with every change, is now worked on in a new copy: nothing has been lost.  The output pane "
              "names both copies.");
        CallAfter([this, brief] {
            ShowOutputPane(true);
            auto* notice = new WinToast(this);
            notice->ShowMessage(_("Working copy put back"), brief, wxART_INFORMATION);
        });
        return;
    }
    // A save that cannot go on says so in its own box.
    if (saving || lostCopySaid_ == old)
        return;
    lostCopySaid_ = old;
    const wxString message =
        what + wxS("  ") +
        _("The model could not be put back in a new working copy, so its changes since the last save cannot be "
          "saved yet.  The model file has not been changed.");
    AddNoticeLine(message);
    CallAfter([this, message] { wxMessageBox(message, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this); });
}

void MainFrame::ShowReadOnlyNotice() {
    const wxString path = modelFile_.GetUserPath();
    if (!ModelFile::IsReadOnly(path))
        return;
    auto* notice = new WinToast(this);
    readOnlyNotice_ = notice;
    notice->ShowMessage(_("Read-only model file"),
                        wxString::Format(_("The model file '%s' is read-only.  To keep your changes, save them "
                                           "to another file with Save Model As."),
                                         path),
                        wxART_INFORMATION);
}

void MainFrame::CloseReadOnlyNotice() {
    if (readOnlyNotice_ && !ModelFile::IsReadOnly(modelFile_.GetUserPath()))
        readOnlyNotice_->Close();
}

void MainFrame::ListLeftWorkingCopies() {
    // What a logout kept stays until the user removes it; what a killed run
    // left in the temporary folder is cleared after a week. A copy the user
    // deleted leaves its hidden side file, which nobody else would remove.
    const std::vector<LeftWorkingCopy> copies = ModelFile::FindLeftCopies(
        wxFileName::GetTempDir(), ModelFile::KeptCopiesFolder(), ProgramFileNames::kLeftCopyMaxAgeSeconds);
    wxString kept;
    wxArrayString folders;
    bool anyKept = false;
    bool anyLeft = false;
    for (const LeftWorkingCopy& copy : copies) {
        const wxString when = copy.time.Format(wxS("%c"));
        if (!copy.removed) {
            (copy.kept ? anyKept : anyLeft) = true;
            kept += wxString::Format(_("Model '%s' (%s):\n%s\n"), copy.modelName, when, copy.path);
            const wxString folder = wxFileName(copy.path).GetPath();
            if (folders.Index(folder) == wxNOT_FOUND)
                folders.Add(folder);
        }
        const wxString line =
            copy.removed
                ? wxString::Format(_("Removed the working copy of model '%s' left on %s by a session that ended "
                                     "without closing: %s"),
                                   copy.modelName, when, copy.path)
                : wxString::Format(_("A session that ended without closing left the working copy of model '%s' "
                                     "(%s): %s"),
                                   copy.modelName, when, copy.path);
        AddLogLine(line);
    }
    if (kept.empty())
        return;
    // What becomes of them: a logout's copy waits for the user; one in the
    // temporary folder goes with the sweep of a later start.
    const wxString fate = !anyLeft   ? wxString(_("Each copy stays until you delete it."))
                          : !anyKept ? wxString(_("Each copy is removed a week after its last change."))
                                     : wxString(_("A copy in the temporary folder is removed a week after its last "
                                                  "change; the others stay until you delete them."));
    // The output pane is often hidden: unsaved work is worth a notice. It
    // comes once the window is up, and opening the copy stays the user's call.
    const wxString message = _("Orvex ended without closing these models. Their working copies, with any changes "
                               "that were not saved, are kept:") +
                             wxS("\n\n") + kept + wxS("\n") +
                             _("To go on with one, open that file and save it as a model file.") + wxS(" ") + fate +
                             wxS(" ") + FolderSentence(folders);
    CallAfter([this, message] {
        auto* notice = new WinToast(this);
        // Shown before anything is typed, and about work that may be lost:
        // it takes the keyboard, so that Escape puts it away.
        notice->SetTakesFocus(true);
        notice->SetFocusFallback(tree_);
        notice->ShowMessage(_("Unsaved work kept"), message, wxART_WARNING);
    });
}
