/*
 * The options dialog's single "Logging" page. The check box and folder field are bound by
 * validators to loggingEnabled_ and logDir_; SetChangeLogSettings loads those members from the
 * settings and pushes them into the controls. While the dialog is open, update-UI events enable
 * the folder field and browse button only while logging is on. OnOK takes the fields back, checks
 * or creates the folder, and on a change of folder closes the model's change log and may copy its
 * files. It then stores both settings and opens or closes the log to match, ending the modal loop
 * with one of the class's ids.
 */
#include "dialogs/WinOptions.h"

#include "dialogs/DialogSkeleton.h"
#include "model/Model.h"
#include "model/ModelChangeLog.h"
#include "platform/ProductSettingsKeys.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(WinOptions, wxDialog);

wxBEGIN_EVENT_TABLE(WinOptions, wxDialog)
    EVT_CHECKBOX(WinOptions::ID_LOGGING, WinOptions::OnLogging)
    EVT_UPDATE_UI(WinOptions::ID_LOG_DIR, WinOptions::OnUpdateLoggingControls)
    EVT_BUTTON(WinOptions::ID_BROWSE, WinOptions::OnBrowse)
    EVT_UPDATE_UI(WinOptions::ID_BROWSE, WinOptions::OnUpdateLoggingControls)
    EVT_BUTTON(WinOptions::ID_OK, WinOptions::OnOK)
    EVT_BUTTON(WinOptions::ID_CANCEL, WinOptions::OnCancel)
wxEND_EVENT_TABLE()

WinOptions::WinOptions() = default;

WinOptions::WinOptions(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style) {
    Create(parent, id, caption, pos, size, style);
}

bool WinOptions::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // The fields sit on a notebook page.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    // GTK closes nothing on Escape by itself when no button has the
    // standard cancel id.
    SetEscapeId(ID_CANCEL);
    // Shows the member defaults until SetChangeLogSettings supplies real values and transfers
    // again.
    TransferDataToWindow();
    return true;
}

void WinOptions::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    top->Add(inner, wxSizerFlags(1).Expand());

    auto* notebook = new wxNotebook(this, ID_NOTEBOOK);
    auto* page = new wxPanel(notebook, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(pageSizer);
    // The generic validator moves the check state to and from loggingEnabled_ only on transfers;
    // OnLogging keeps the flag current in between.
    pageSizer->Add(new wxCheckBox(page, ID_LOGGING, _("Logging Enabled"), wxDefaultPosition, wxDefaultSize,
                                  wxCHK_2STATE, wxGenericValidator(&loggingEnabled_)),
                   wxSizerFlags().Border(wxALL, 5));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    pageSizer->Add(row, wxSizerFlags().Expand());
    row->Add(new wxStaticText(page, wxID_STATIC, _("Log Directory")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
    // wxFILTER_NONE accepts any text; the validator only carries the field to and from logDir_.
    logDirText_ = new wxTextCtrl(page, ID_LOG_DIR, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxTextValidator(wxFILTER_NONE, &logDir_));
    row->Add(logDirText_, wxSizerFlags(1).CentreVertical().Border(wxTOP | wxBOTTOM, 5));
    row->Add(new wxButton(page, ID_BROWSE, wxS("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
             wxSizerFlags().CentreVertical().Border(wxALL, 5));
    notebook->AddPage(page, _("Logging"));
    inner->Add(notebook, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 5));
    // A stretching spacer pushes OK and Cancel to the right edge.
    buttons->Add(5, 5, 1);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinOptions::SetChangeLogSettings(ChangeLogSettings* settings) {
    settings_ = settings;
    // With no settings the fields keep their defaults, and OnOK will end with ID_CANCEL.
    if (!settings_)
        return;
    loggingEnabled_ = settings_->IsLoggingOn();
    logDir_ = settings_->GetLogDir();
    TransferDataToWindow();
    // Fitted after the transfer, so the width follows the loaded folder rather than the empty
    // field.
    FitLogDirField();
}

void WinOptions::FitLogDirField() {
    FitFieldToText(this, logDirText_);
}

void WinOptions::OnLogging(wxCommandEvent& event) {
    // Updated at once so the update-UI handler enables or greys the folder controls without
    // waiting for a transfer.
    loggingEnabled_ = event.IsChecked();
}

void WinOptions::OnUpdateLoggingControls(wxUpdateUIEvent& event) {
    // Serves both the folder field and the browse button.
    event.Enable(loggingEnabled_);
}

void WinOptions::OnBrowse(wxCommandEvent&) {
    const wxString message = _("Choose a folder");
    // The chooser starts in the held folder, not in whatever is typed in the field; an injected
    // chooser replaces the native one.
    const wxString path = chooseFolder_ ? chooseFolder_(message, logDir_)
                                        : wxDirSelector(message, logDir_, wxDD_DEFAULT_STYLE, wxDefaultPosition);
    // The held folder changes only when OK takes the fields over.
    if (!path.empty() && logDirText_) {
        logDirText_->SetValue(path);
        FitLogDirField();
    }
}

bool WinOptions::SameFolder(const wxString& first, const wxString& second) {
    // Folders differing in letter case are different folders here; only
    // the spelling of the same path is forgiven.
    wxFileName a = wxFileName::DirName(first);
    wxFileName b = wxFileName::DirName(second);
    // No wxPATH_NORM_CASE, so case is kept; relative paths are made absolute against the current
    // directory. For example, "/data/logs/" and "/data/logs/old/.." compare equal.
    const int flags = wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE;
    a.Normalize(flags);
    b.Normalize(flags);
    return a.SameAs(b);
}

bool WinOptions::CopyLogFiles(const wxString& oldFolder, const wxString& newFolder) {
    wxLogNull quiet; // failures are answered, not logged over the dialog
    wxDir dir(oldFolder);
    if (!dir.IsOpened())
        return false;
    if (!wxDirExists(newFolder))
        return false;
    // Both paths end in a separator, so a bare entry name can be appended to either.
    const wxString source = wxFileName::DirName(oldFolder).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    const wxString target = wxFileName::DirName(newFolder).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    wxString name;
    // Entries already copied stay in the new folder when a later copy fails; an old folder with no
    // match copies nothing and answers true.
    for (bool found = dir.GetFirst(&name, wxS("*.log"), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); found;
         found = dir.GetNext(&name))
        if (!wxCopyFile(source + name, target + name, true))
            return false;
    return true;
}

bool WinOptions::ValidateLogDir() {
    // An existing folder passes without a question; an empty one falls through to the offer to
    // create it.
    if (!logDir_.empty() && wxDirExists(logDir_))
        return true;
    if (wxMessageBox(_("The specified log directory does not exist.  Would you like to create it?"),
                     ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return false;
    bool created = false;
    {
        wxLogNull quiet;
        // wxPATH_MKDIR_FULL also creates missing parents; the empty check makes an empty folder
        // always fail and reach the error box.
        created = !logDir_.empty() && wxFileName::Mkdir(logDir_, 0777, wxPATH_MKDIR_FULL);
    }
    if (!created) {
        wxMessageBox(_("The log directory could not be created."), ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR,
                     this);
        return false;
    }
    return true;
}

void WinOptions::OnOK(wxCommandEvent&) {
    // No settings, or a field that failed to transfer, ends as a Cancel with nothing stored.
    if (!settings_ || !TransferDataFromWindow()) {
        EndModal(ID_CANCEL);
        return;
    }
    // Read before any setting changes, so it names the folder the existing log files are in.
    const wxString oldFolder = settings_->GetLogDir();
    // With logging turned off the folder is never compared, so no copy is offered and the stored
    // folder is not changed.
    const bool folderChanged = loggingEnabled_ && !SameFolder(logDir_, oldFolder);
    if (loggingEnabled_ && !ValidateLogDir()) {
        EndModal(ID_LOG_DIR);
        return;
    }
    ModelChangeLog* log = model_ ? &model_->GetChangeLog() : nullptr;
    if (folderChanged) {
        // Remembered so a failed copy can reopen the log in the old folder.
        const bool wasOpen = log && log->IsOpen();
        if (log)
            log->Close();
        bool copied = true;
        // Answering No leaves copied true, so the new folder is taken without copying anything.
        if (wxMessageBox(wxS("Would you like to copy existing log files to the new log folder?\n\nNote:  if log files "
                             "already exist in the new folder they may be overwritten."),
                         ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, this) == wxYES)
            copied = CopyLogFiles(oldFolder, logDir_);
        if (!copied) {
            // Everything stays with the old folder, and so does the log.
            wxMessageBox(_("The log files could not be copied to the new log folder."), ProductSettingsKeys::AppTitle,
                         wxOK | wxICON_ERROR, this);
            // Nothing has been stored yet, so the old folder is still the settings' folder.
            if (wasOpen)
                model_->OpenChangeLog();
            EndModal(ID_LOG_DIR);
            return;
        }
        settings_->SetLogDir(logDir_, true);
        if (log)
            log->SetFolder(logDir_);
    }
    // Stored and saved even when the folder did not change.
    settings_->SetLoggingOn(loggingEnabled_);
    settings_->Save();
    // The log is enabled or disabled to match; after a change of folder it reopens in the new one.
    if (log) {
        log->SetEnabled(loggingEnabled_);
        if (loggingEnabled_)
            model_->OpenChangeLog();
        else
            log->Close();
    }
    EndModal(ID_OK);
}

void WinOptions::OnCancel(wxCommandEvent&) {
    EndModal(ID_CANCEL);
}
