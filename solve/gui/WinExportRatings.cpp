/*
 * The export dialog: a file field with a Browse button, a one-line problem text, three checkboxes
 * and OK/Cancel, each bound by a validator to a field of the dialog. OnUpdateOK re-reads the file
 * field on every UI update, greying OK and showing why while FileProblem finds a fault. OnBrowse
 * goes through ChooseExportFile, whose replaceable chooser lets a scripted run stand in for the
 * native dialog. OnOK adds the .csv extension and asks before replacing an existing file, unless
 * the chooser already confirmed that exact path. SetSaveFolder must be called before SetModelName,
 * which reads the folder to build its proposal.
 */
#include "solve/gui/WinExportRatings.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/ModelFileDialogs.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {

const wxChar* const kCsvPattern = wxS("*.csv");

// A function-local static, so it exists on first use whatever the order in which globals start; it
// stays empty until SetExportFileChooser stores one.
ExportFileChooser& Chooser() {
    static ExportFileChooser chooser;
    return chooser;
}

} // namespace

bool ChooseExportFile(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName) {
    // A set chooser answers alone. Otherwise the native save dialog runs with
    // wxFD_OVERWRITE_PROMPT, so it asks about an existing file itself.
    if (Chooser())
        return Chooser()(parent, path, folder, fileName);
    wxFileDialog dialog(parent, _("Export Ratings"), folder, fileName, _("Comma Separated Values (*.csv)|*.csv"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

ExportFileChooser SetExportFileChooser(ExportFileChooser chooser) {
    // The current chooser is moved out before the new one goes in, so a caller can restore it
    // later by passing back the returned value.
    ExportFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

wxIMPLEMENT_DYNAMIC_CLASS(WinExportRatings, wxDialog);

wxBEGIN_EVENT_TABLE(WinExportRatings, wxDialog)
    EVT_INIT_DIALOG(WinExportRatings::OnInitDialog)
    EVT_BUTTON(WinExportRatings::ID_BROWSE, WinExportRatings::OnBrowse)
    EVT_BUTTON(wxID_OK, WinExportRatings::OnOK)
    EVT_UPDATE_UI(wxID_OK, WinExportRatings::OnUpdateOK)
wxEND_EVENT_TABLE()

WinExportRatings::WinExportRatings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool WinExportRatings::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style) {
    return CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void WinExportRatings::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(fileRow, wxSizerFlags().Expand().Border(wxALL, 5));
    fileRow->Add(
        new wxStaticText(this, wxID_STATIC, _("Export File:"), wxDefaultPosition, wxDefaultSize, 0, wxS("staticText")),
        wxSizerFlags().CentreVertical().Border(wxALL, 5));
    // The validator ties the text to fileName_: TransferDataToWindow and TransferDataFromWindow
    // copy between the two.
    fileText_ = new wxTextCtrl(this, ID_FILE_NAME, wxString(), wxDefaultPosition, wxSize(300, -1), 0,
                               wxTextValidator(wxFILTER_NONE, &fileName_), wxS("text"));
    fileRow->Add(fileText_, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));
    fileRow->Add(new wxButton(this, ID_BROWSE, wxS("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                              wxDefaultValidator, wxS("button")),
                 wxSizerFlags().CentreVertical().Border(wxRIGHT | wxTOP | wxBOTTOM, 5));

    // Why OK is greyed, when it is: room for one line, kept from the start
    // so that the dialog does not jump as the text comes and goes.
    fileProblem_ = new wxStaticText(this, ID_FILE_PROBLEM, wxS(" "), wxDefaultPosition, wxDefaultSize,
                                    wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE, wxS("staticText"));
    top->Add(fileProblem_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 10));

    auto* choiceRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(choiceRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 5));
    choiceRow->Add(
        new wxStaticText(this, wxID_STATIC, _("Export:"), wxDefaultPosition, wxDefaultSize, 0, wxS("staticText")),
        wxSizerFlags().CentreVertical().Border(wxALL, 5));
    auto* ratingsBox = new wxCheckBox(this, ID_RATINGS, _("Ratings"), wxDefaultPosition, wxDefaultSize, wxCHK_2STATE,
                                      wxGenericValidator(&exportRatings_), wxS("check"));
    choiceRow->Add(ratingsBox, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    choiceRow->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    criteriaWeightsBox_ =
        new wxCheckBox(this, ID_CRITERIA_WEIGHTS, _("Criteria Weights"), wxDefaultPosition, wxDefaultSize, wxCHK_2STATE,
                       wxGenericValidator(&exportCriteriaWeights_), wxS("check"));
    choiceRow->Add(criteriaWeightsBox_, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    choiceRow->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    dmWeightsBox_ = new wxCheckBox(this, ID_DM_WEIGHTS, _("Decision Maker Weights"), wxDefaultPosition, wxDefaultSize,
                                   wxCHK_2STATE, wxGenericValidator(&exportDMWeights_), wxS("check"));
    choiceRow->Add(dmWeightsBox_, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    ratingsBox->SetValue(true);
    criteriaWeightsBox_->SetValue(true);
    dmWeightsBox_->SetValue(true);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttonRow, wxSizerFlags().Expand().Border(wxALL, 5));
    buttonRow->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* ok =
        new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxS("button"));
    // Enter in the file field presses it.
    ok->SetDefault();
    buttonRow->Add(ok, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttonRow->Add(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button")),
                   wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinExportRatings::SetModelName(const wxString& modelName) {
    const wxString base = modelName + wxS(" Report");
    const wxString extension = wxS(".csv");
    // Example with model "Plan" and folder F: first F/Plan Report.csv; if that exists, F/Plan
    // Report1.csv, then F/Plan Report2.csv, until a name is free. The number follows "Report" with
    // no space.
    const wxString folder = (saveFolder_.empty() ? SaveFolderFor(wxString()) : saveFolder_) + wxFILE_SEP_PATH;
    fileName_ = folder + base + extension;
    for (int n = 1; wxFileExists(fileName_); ++n)
        fileName_ = folder + base + wxString::Format(wxS("%d"), n) + extension;
}

void WinExportRatings::SetWeightsAvailable(bool available) {
    // Before CreateControls has run the box is null and nothing changes, not even the flag.
    if (!criteriaWeightsBox_)
        return;
    exportCriteriaWeights_ = available;
    criteriaWeightsBox_->Enable(available);
    // Pushes the flag to the checkbox and the current name to the field, which is then widened to
    // the path.
    TransferDataToWindow();
    FitFileField();
}

void WinExportRatings::FitFileField() {
    FitFieldToText(this, fileText_);
}

void WinExportRatings::OnInitDialog(wxInitDialogEvent&) {
    // Hidden, but its choice still goes to the opener.
    if (dmWeightsBox_) {
        // Its validator still transfers the value, so the opener reads exportDMWeights_ as last
        // set (true by default).
        dmWeightsBox_->Hide();
        Layout();
    }
}

void WinExportRatings::OnBrowse(wxCommandEvent&) {
    // Takes the typed text first, so the chooser starts from what the field shows rather than from
    // the last proposed name.
    TransferDataFromWindow();
    const wxFileName current(fileName_);
    // A bare typed name has no folder; the program's working folder is none
    // the user could write.
    const wxString folder = current.IsAbsolute()  ? current.GetPath()
                            : saveFolder_.empty() ? SaveFolderFor(wxString())
                                                  : saveFolder_;
    wxString chosen;
    // If either call answers false, the field keeps the name it had.
    if (!ChooseExportFile(this, chosen, folder, current.GetFullName()) || !AddSaveExtension(this, chosen, kCsvPattern))
        return;
    fileName_ = chosen;
    // Remembered so that OnOK does not ask a second time about the same file.
    confirmedPath_ = chosen;
    TransferDataToWindow();
    FitFileField();
}

void WinExportRatings::OnOK(wxCommandEvent&) {
    // Validate runs the validators; TransferDataFromWindow fills fileName_ and the three flags.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // A name without an extension gains one, e.g. "F/Plan" becomes "F/Plan.csv"; it is written
    // back to the field so the user sees the path that will be used.
    fileName_ = wxFileDialog::AppendExtension(fileName_, kCsvPattern);
    TransferDataToWindow();
    // The export truncates the file it opens: a name typed over an existing
    // file (a model, even) would replace it without a word.
    if (wxFileExists(fileName_) && fileName_ != confirmedPath_) {
        const wxString question =
            wxString::Format(_("The file %s already exists.\nDo you want to replace it?"), fileName_);
        if (wxMessageBox(question, ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, this) != wxYES)
            return;
    }
    EndModal(wxID_OK);
}

// Checks in order and returns the first that applies. A path ending in a separator has no name and
// no extension, so it counts as untyped; "report.csv" has no folder and gets the second message.
wxString WinExportRatings::FileProblem(const wxString& fileName) {
    const wxFileName name(fileName);
    if (fileName.empty() || (name.GetName().empty() && name.GetExt().empty()))
        return _("Type the name of the file to export to.");
    if (name.GetPath().empty())
        return _("Type the folder of the file as well as its name.");
    if (!wxDirExists(name.GetPath()))
        return wxString::Format(_("The folder '%s' does not exist."), name.GetPath());
    return wxString();
}

void WinExportRatings::OnUpdateOK(wxUpdateUIEvent& event) {
    // Runs on each UI update, so the problem line and OK follow every keystroke.
    TransferDataFromWindow();
    const wxString problem = FileProblem(fileName_);
    event.Enable(problem.empty());
    // The label is set only when it changes, so idle updates do not re-set it each time; a single
    // space stands for no problem and keeps the line's height.
    if (fileProblem_ && fileProblem_->GetLabel() != (problem.empty() ? wxS(" ") : problem))
        fileProblem_->SetLabel(problem.empty() ? wxS(" ") : problem);
}
