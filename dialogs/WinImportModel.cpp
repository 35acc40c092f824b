/*
 * Lets the user set merge options and import a model file into the open model. The choices and the
 * check box are bound by generic validators to int and bool members, and ApplyMergeOptions reads
 * them and maps each list index to the rule action the import document takes. OnImportFile picks a
 * file, warns that the import cannot be undone, reads the file under a progress dialog and reports
 * the outcome; ImportFile does the same read and returns its report as a message instead. SetModel
 * must be called first, because it binds the document to the model, the item commands and the
 * question dialog.
 */
#include "dialogs/WinImportModel.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/ProgressShower.h"
#include "dialogs/WinConfirmAction.h"
#include "model/ItemCommandsInterface.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/valgen.h>

namespace {

// A function-local static, so it is made on first use and shared by every dialog; it starts empty.
ImportFileChooser& Chooser() {
    static ImportFileChooser chooser;
    return chooser;
}

wxFont HeaderFont() {
    // 8-point bold, used for the grid's headers and row names.
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxS("Tahoma"));
}

// Choice indexes to rule actions: about existing items 0 "Use Existing",
// 1 "Replace Existing", 2 "Prompt For Action"; about missing ones 0 "Create
// New", 1 "Do Not Create", 2 "Prompt For Action".
int ExistingAction(int index) {
    // Shifted by one: index 0 gives action 1, and index 2 (Prompt For Action) gives 3.
    return index + 1;
}

int MissingAction(int index) {
    // Create New and Do Not Create keep their indexes, 0 and 1, while Prompt For Action becomes
    // MergeAsk.
    return index == 2 ? MergeAsk : index;
}

} // namespace

bool ChooseImportFile(wxWindow* parent, wxString& path) {
    // Once a chooser has been set, it replaces the file dialog entirely and its answer is returned
    // unchanged.
    if (Chooser())
        return Chooser()(parent, path);
    // Opens in the user's documents folder with the export file filter; a cancelled dialog leaves
    // path untouched.
    wxFileDialog dialog(parent, _("Import from file"), wxStandardPaths::Get().GetDocumentsDir(), wxString(),
                        ProductSettingsKeys::ExportFileFilter, wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

ImportFileChooser SetImportFileChooser(ImportFileChooser chooser) {
    // Hands back the chooser it replaces, so a caller can put it back later; setting an empty one
    // brings back the file dialog.
    ImportFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

wxIMPLEMENT_DYNAMIC_CLASS(WinImportModel, wxDialog);

wxBEGIN_EVENT_TABLE(WinImportModel, wxDialog)
    EVT_BUTTON(WinImportModel::ID_IMPORT_FILE, WinImportModel::OnImportFile)
wxEND_EVENT_TABLE()

WinImportModel::WinImportModel() : document_(nullptr, nullptr, nullptr) {}

// The document starts unbound; SetModel later gives it the model, the commands and the question
// function.
WinImportModel::WinImportModel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
    : document_(nullptr, nullptr, nullptr) {
    Create(parent, id, caption, pos, size, style);
}

WinImportModel::~WinImportModel() {
    commands_ = nullptr;
}

// Runs before the controls exist, so these are the validators' starting values: every list at
// index 0 except both decision-maker lists, which start at index 1.
void WinImportModel::SetDefaults() {
    optionsSizer_ = nullptr;
    hiddenRowsSizer_ = nullptr;
    alternativesIfExists_ = 0;
    alternativesIfMissing_ = 0;
    criteriaIfExists_ = 0;
    criteriaIfMissing_ = 0;
    decisionMakersIfExists_ = 1;
    decisionMakersIfMissing_ = 1;
    measurementsIfExists_ = 0;
    measurementsIfMissing_ = 0;
    ratingAlternativesIfExists_ = 0;
    ratingAlternativesIfMissing_ = 0;
    weightingCriteriaIfExists_ = 0;
    weightingCriteriaIfMissing_ = 0;
    reassign_ = true;
}

bool WinImportModel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style) {
    SetDefaults();
    return CreateDialogSkeleton(this, parent, id, caption.empty() ? _("Import Model") : caption, pos, size, style,
                                [this] { CreateControls(); });
}

void WinImportModel::CreateControls() {
    wxArrayString existing;
    existing.Add(_("Use Existing"));
    existing.Add(_("Replace Existing"));
    existing.Add(_("Prompt For Action"));
    wxArrayString missing;
    missing.Add(_("Create New"));
    missing.Add(_("Do Not Create"));
    missing.Add(_("Prompt For Action"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* box = new wxStaticBox(this, wxID_ANY, _("Specify Merge Options"));
    optionsSizer_ = new wxStaticBoxSizer(box, wxVERTICAL);
    top->Add(optionsSizer_, 0, wxEXPAND | wxALL, 5);

    // Six rows of three: a corner spacer and two headers, then a label and two choices for each of
    // the five merge rows below.
    auto* grid = new wxGridSizer(6, 3, 0, 0);
    optionsSizer_->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto label = [this](wxSizer* sizer, const wxString& text, bool bold, int flags, int border) {
        auto* item = new wxStaticText(this, wxID_STATIC, text);
        if (bold)
            item->SetFont(HeaderFont());
        sizer->Add(item, 0, wxALIGN_CENTER_VERTICAL | flags, border);
    };
    auto choice = [this](wxSizer* sizer, int id, const wxArrayString& items, int selection, int* value) {
        // The validator ties the choice to the int, which then holds the selected index, not the
        // rule action.
        auto* item = new wxChoice(this, id, wxDefaultPosition, wxDefaultSize, items, 0, wxGenericValidator(value));
        item->SetSelection(selection);
        sizer->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    grid->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    label(grid, _("If Item Exists"), true, wxALL, 5);
    label(grid, _("If Item Does Not Exist"), true, wxALL, 5);

    label(grid, _("Alternatives"), true, wxALL, 5);
    choice(grid, ID_ALTERNATIVES_EXIST, existing, 0, &alternativesIfExists_);
    choice(grid, ID_ALTERNATIVES_MISSING, missing, 0, &alternativesIfMissing_);

    label(grid, _("Criteria"), true, wxALL, 5);
    choice(grid, ID_CRITERIA_EXIST, existing, 0, &criteriaIfExists_);
    choice(grid, ID_CRITERIA_MISSING, missing, 0, &criteriaIfMissing_);

    label(grid, _("Ratings and Weightings"), true, wxALL, 5);
    choice(grid, ID_MEASUREMENTS_EXIST, existing, 0, &measurementsIfExists_);
    choice(grid, ID_MEASUREMENTS_MISSING, missing, 0, &measurementsIfMissing_);

    // Sub-rows of "Ratings and Weightings".
    label(grid, _("Rating alternatives"), false, wxLEFT, 40);
    choice(grid, ID_RATING_ALTERNATIVES_EXIST, existing, 0, &ratingAlternativesIfExists_);
    choice(grid, ID_RATING_ALTERNATIVES_MISSING, missing, 0, &ratingAlternativesIfMissing_);

    label(grid, _("Weighting criteria"), false, wxLEFT, 40);
    choice(grid, ID_WEIGHTING_CRITERIA_EXIST, existing, 0, &weightingCriteriaIfExists_);
    choice(grid, ID_WEIGHTING_CRITERIA_MISSING, missing, 0, &weightingCriteriaIfMissing_);

    // The reassign box and the decision-maker row share their own sizer, so a single call can hide
    // them together.
    hiddenRowsSizer_ = new wxBoxSizer(wxVERTICAL);
    optionsSizer_->Add(hiddenRowsSizer_, 0, wxEXPAND | wxALL, 5);
    auto* reassign = new wxCheckBox(this, ID_REASSIGN, _("Reassign to current decision maker"), wxDefaultPosition,
                                    wxDefaultSize, wxCHK_2STATE, wxGenericValidator(&reassign_));
    reassign->SetValue(true);
    hiddenRowsSizer_->Add(reassign, 0, wxLEFT, 40);
    auto* decisionMakers = new wxGridSizer(1, 3, 0, 0);
    hiddenRowsSizer_->Add(decisionMakers, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    label(decisionMakers, _("Decision Makers"), true, wxALL, 5);
    choice(decisionMakers, ID_DECISION_MAKERS_EXIST, existing, 0, &decisionMakersIfExists_);
    // This is the only choice that starts at Do Not Create.
    choice(decisionMakers, ID_DECISION_MAKERS_MISSING, missing, 1, &decisionMakersIfMissing_);

    // A stretching spacer pushes the buttons to the bottom when the box is made taller.
    top->Add(5, 5, 1, wxALL, 0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxEXPAND, 0);
    buttons->Add(5, 5, 3, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_IMPORT_FILE, _("&Import File...")), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The standard cancel id lets this button and Escape close the dialog with no handler of its
    // own.
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Decision makers are not imported; the row keeps its values unseen.
    optionsSizer_->Hide(hiddenRowsSizer_, true);
}

void WinImportModel::SetModel(Model* model, ItemCommandsInterface* commands) {
    commands_ = commands;
    // Questions from rules set to Prompt For Action are asked over this dialog.
    document_.Bind(model, commands, WinConfirmAction::AskingOver(this));
}

void WinImportModel::ApplyMergeOptions() {
    // Pulls the current selections into the members first, so the rules match what is on screen.
    TransferDataFromWindow();
    ImportRules& rules = document_.GetImportRules();
    rules.alternatives.SetMode(ExistingAction(alternativesIfExists_), MissingAction(alternativesIfMissing_));
    rules.criteria.SetMode(ExistingAction(criteriaIfExists_), MissingAction(criteriaIfMissing_));
    rules.measurements.SetMode(ExistingAction(measurementsIfExists_), MissingAction(measurementsIfMissing_));
    rules.ratingAlternatives.SetMode(ExistingAction(ratingAlternativesIfExists_),
                                     MissingAction(ratingAlternativesIfMissing_));
    rules.weightingCriteria.SetMode(ExistingAction(weightingCriteriaIfExists_),
                                    MissingAction(weightingCriteriaIfMissing_));
    rules.decisionMakers.SetMode(ExistingAction(decisionMakersIfExists_), MissingAction(decisionMakersIfMissing_));
    // Reassignment is set on the measurements rule only.
    rules.measurements.SetReassign(reassign_);
}

bool WinImportModel::ImportFile(const wxString& path, wxString& message) {
    message.clear();
    ApplyMergeOptions();
    // No file dialog or warning here, but rules set to prompt can still raise the question dialog.
    const int code = document_.Read(path);
    // The message always starts with the result's text, even on success, and any left-out notes
    // follow on a new line.
    message = ImportResultMessage(code);
    const wxString leftOut = document_.LeftOutMessage();
    if (!leftOut.empty())
        message += wxS("\n") + leftOut;
    // True only for ImportSucceeded.
    return code == ImportSucceeded;
}

void WinImportModel::OnImportFile(wxCommandEvent&) {
    wxString path;
    // A cancelled file choice or a No to the warning returns before any option is read.
    if (!ChooseImportFile(this, path))
        return;
    if (wxMessageBox(wxS("Warning:  an import operation cannot be undone.  Are you sure you wish to proceed?"),
                     wxS("Import Warning"), wxYES_NO, this) != wxYES)
        return;
    ApplyMergeOptions();
    // A big file takes a while: the windows stay painted under a progress
    // dialog. A dialog ended from outside (the program is ending) stops the
    // read, which is then taken back whole.
    const bool modal = IsModal();
    int code = ImportSucceeded;
    {
        // Gone before any box below.
        ProgressShower progress(this, wxString::Format(_("Importing '%s'..."), path));
        document_.SetProgress([this, modal, &progress](long long done, long long total) {
            progress.Update(done, total);
            // Returning false stops the read, which happens only when the dialog was modal at the
            // start and no longer is.
            return !modal || IsModal();
        });
        code = document_.Read(path);
        // The callback refers to the local progress dialog, so it is dropped here, before that
        // dialog is destroyed at the end of the block.
        document_.SetProgress(nullptr);
    }
    // A dialog hidden during the read shows no box at all; afterwards, a dialog that is still
    // modal ends with wxID_OK whether or not the read succeeded.
    if (IsShown()) {
        // A command that refused has shown the real cause already.
        if (code != ImportSucceeded && !document_.IsFailureTold())
            wxMessageBox(ImportResultMessage(code), ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
        else if (!document_.LeftOutMessage().empty())
            wxMessageBox(document_.LeftOutMessage(), ProductSettingsKeys::AppTitle, wxOK | wxICON_INFORMATION, this);
    }
    // A model failure inside an item command may have ended the dialog already.
    if (IsModal())
        EndModal(wxID_OK);
}
