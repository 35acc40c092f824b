// MainFrame: the event table and the command handlers.
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MainWindowTexts.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/ProgressShower.h"
#include "dialogs/WinAbout.h"
#include "dialogs/WinAcknowledgements.h"
#include "dialogs/WinChangePassword.h"
#include "dialogs/WinImportModel.h"
#include "dialogs/WinOptions.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "platform/ProductSettingsKeys.h"
#include "solve/SolutionText.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/tree/TreeNavigator.h"
#include "views/itemdialogs/WinEditDecisionMakers.h"
#include "views/WinGenerateMeasurements.h"

#include <wx/aui/auibook.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <functional>

namespace ids = CommandIds;

// Each command id maps to a handler, and most also map to an update-UI handler that enables it.
// Several ids share one handler that tells them apart by event id: OnNewMeasurement, OnNavigate,
// OnShowReports, OnEditCommand and OnRulerCommand. Ruler commands get one update-UI range,
// RulerFirst to RulerLast, and the ruler commands themselves are listed as single ids and two
// ranges. The notebook events are taken only from the content notebook's id.
wxBEGIN_EVENT_TABLE(MainFrame, PaneFrame)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_DROP_FILES(MainFrame::OnDropFiles)
    // File
    EVT_MENU(ids::FileNewModel, MainFrame::OnNewModel)
    EVT_UPDATE_UI(ids::FileNewModel, MainFrame::OnUpdateAlways)
    EVT_MENU(ids::FileOpenModel, MainFrame::OnOpenModel)
    EVT_UPDATE_UI(ids::FileOpenModel, MainFrame::OnUpdateAlways)
    EVT_MENU(ids::FileSaveModel, MainFrame::OnSaveModel)
    EVT_UPDATE_UI(ids::FileSaveModel, MainFrame::OnUpdateModelOpen)
    EVT_MENU(ids::FileSaveModelAs, MainFrame::OnSaveModelAs)
    EVT_UPDATE_UI(ids::FileSaveModelAs, MainFrame::OnUpdateModelOpen)
    EVT_MENU(ids::FileClose, MainFrame::OnCloseModel)
    EVT_UPDATE_UI(ids::FileClose, MainFrame::OnUpdateModelOpen)
    EVT_UPDATE_UI(ids::FileRecentModels, MainFrame::OnUpdateRecentModels)
    EVT_MENU_RANGE(ids::FileRecentFirst, ids::FileRecentLast, MainFrame::OnRecentModel)
    EVT_MENU(ids::FileExport, MainFrame::OnExport)
    EVT_UPDATE_UI(ids::FileExport, MainFrame::OnUpdateAddAlternative)
    EVT_MENU(ids::FileImport, MainFrame::OnImport)
    EVT_UPDATE_UI(ids::FileImport, MainFrame::OnUpdateAddAlternative)
    // Edit
    EVT_MENU(ids::EditUndo, MainFrame::OnUndo)
    EVT_UPDATE_UI(ids::EditUndo, MainFrame::OnUpdateUndo)
    EVT_MENU(ids::EditPreferences, MainFrame::OnPreferences)
    EVT_UPDATE_UI(ids::EditPreferences, MainFrame::OnUpdateAlways)
    EVT_MENU(ids::EditRename, MainFrame::OnRename)
    EVT_MENU(ids::EditCut, MainFrame::OnEditCommand)
    EVT_MENU(ids::EditCopy, MainFrame::OnEditCommand)
    EVT_MENU(ids::EditPaste, MainFrame::OnEditCommand)
    EVT_MENU(ids::EditDelete, MainFrame::OnEditCommand)
    EVT_MENU(ids::EditProperties, MainFrame::OnEditCommand)
    EVT_UPDATE_UI_RANGE(ids::EditCut, TreeCommandIds::EditLast, MainFrame::OnUpdateEditCommands)
    EVT_MENU(ids::OpenNodeEditor, MainFrame::OnOpenNodeEditor)
    // Model
    EVT_MENU(ids::ModelNewAlternative, MainFrame::OnNewAlternative)
    EVT_UPDATE_UI(ids::ModelNewAlternative, MainFrame::OnUpdateAddAlternative)
    EVT_MENU(ids::ModelNewReferenceAlternative, MainFrame::OnNewReferenceAlternative)
    EVT_UPDATE_UI(ids::ModelNewReferenceAlternative, MainFrame::OnUpdateAddAlternative)
    EVT_MENU(ids::ModelNewCriterion, MainFrame::OnNewCriterion)
    EVT_UPDATE_UI(ids::ModelNewCriterion, MainFrame::OnUpdateNewCriterion)
    EVT_MENU(ids::ModelNewReferenceRating, MainFrame::OnNewReferenceRating)
    EVT_UPDATE_UI(ids::ModelNewReferenceRating, MainFrame::OnUpdateNewReferenceRating)
    EVT_MENU(ids::ModelNewRating, MainFrame::OnNewMeasurement)
    EVT_UPDATE_UI(ids::ModelNewRating, MainFrame::OnUpdateNewMeasurement)
    EVT_MENU(ids::ModelNewCriteriaWeighting, MainFrame::OnNewMeasurement)
    EVT_UPDATE_UI(ids::ModelNewCriteriaWeighting, MainFrame::OnUpdateNewMeasurement)
    EVT_MENU(ids::ModelNewDMWeighting, MainFrame::OnNewMeasurement)
    EVT_UPDATE_UI(ids::ModelNewDMWeighting, MainFrame::OnUpdateNewMeasurement)
    EVT_MENU(ids::ModelGenerate, MainFrame::OnGenerate)
    EVT_UPDATE_UI(ids::ModelGenerate, MainFrame::OnUpdateGenerate)
    EVT_MENU(ids::ModelPreviousRating, MainFrame::OnNavigate)
    EVT_UPDATE_UI(ids::ModelPreviousRating, MainFrame::OnUpdateNavigate)
    EVT_MENU(ids::ModelNextRating, MainFrame::OnNavigate)
    EVT_UPDATE_UI(ids::ModelNextRating, MainFrame::OnUpdateNavigate)
    EVT_MENU(ids::ModelPreviousWeighting, MainFrame::OnNavigate)
    EVT_UPDATE_UI(ids::ModelPreviousWeighting, MainFrame::OnUpdateNavigate)
    EVT_MENU(ids::ModelNextWeighting, MainFrame::OnNavigate)
    EVT_UPDATE_UI(ids::ModelNextWeighting, MainFrame::OnUpdateNavigate)
    EVT_MENU(ids::ModelEditDecisionMakers, MainFrame::OnEditDecisionMakers)
    EVT_UPDATE_UI(ids::ModelEditDecisionMakers, MainFrame::OnUpdateEditDecisionMakers)
    EVT_MENU(ids::ModelChangePassword, MainFrame::OnChangePassword)
    EVT_UPDATE_UI(ids::ModelChangePassword, MainFrame::OnUpdateModelOpen)
    EVT_MENU(ids::ModelShowRatings, MainFrame::OnShowReports)
    EVT_UPDATE_UI(ids::ModelShowRatings, MainFrame::OnUpdateExclusive)
    EVT_MENU(ids::ModelShowCriteriaWeights, MainFrame::OnShowReports)
    EVT_UPDATE_UI(ids::ModelShowCriteriaWeights, MainFrame::OnUpdateExclusive)
    EVT_MENU(ids::ModelShowDMWeights, MainFrame::OnShowReports)
    EVT_UPDATE_UI(ids::ModelShowDMWeights, MainFrame::OnUpdateExclusive)
    EVT_MENU(ids::ModelExpand, MainFrame::OnExpandModel)
    EVT_UPDATE_UI(ids::ModelExpand, MainFrame::OnUpdateModelOpen)
    EVT_MENU(ids::ModelCollapse, MainFrame::OnCollapseModel)
    EVT_UPDATE_UI(ids::ModelCollapse, MainFrame::OnUpdateModelOpen)
    EVT_MENU(ids::ModelSolvePartial, MainFrame::OnSolvePartial)
    EVT_UPDATE_UI(ids::ModelSolvePartial, MainFrame::OnUpdateExclusive)
    EVT_MENU(ids::ModelSolveAll, MainFrame::OnSolveAll)
    EVT_UPDATE_UI(ids::ModelSolveAll, MainFrame::OnUpdateExclusive)
    EVT_MENU(ids::ModelViewLog, MainFrame::OnViewLog)
    EVT_UPDATE_UI(ids::ModelViewLog, MainFrame::OnUpdateViewLog)
    // Ruler
    EVT_MENU(ids::RulerSave, MainFrame::OnRulerCommand)
    EVT_MENU(ids::RulerSaveAll, MainFrame::OnSaveAllRulers)
    EVT_MENU(ids::RulerShowAll, MainFrame::OnRulerCommand)
    EVT_MENU(ids::RulerHideAll, MainFrame::OnRulerCommand)
    EVT_MENU_RANGE(ids::RulerSetLeft, ids::RulerExpand, MainFrame::OnRulerCommand)
    EVT_MENU_RANGE(ids::RulerAddAll, ids::RulerAddItemLast, MainFrame::OnRulerCommand)
    EVT_UPDATE_UI_RANGE(ids::RulerFirst, ids::RulerLast, MainFrame::OnUpdateRulerCommands)
    // Help
    EVT_MENU(ids::HelpAbout, MainFrame::OnAbout)
    EVT_MENU(ids::HelpAcknowledgements, MainFrame::OnAcknowledgements)
    // Content tabs
    EVT_MENU(ids::TabClose, MainFrame::OnTabClose)
    EVT_MENU(ids::TabCloseAllButThis, MainFrame::OnTabCloseAllButThis)
    EVT_MENU(ids::TabCloseAll, MainFrame::OnTabCloseAll)
    EVT_AUINOTEBOOK_PAGE_CHANGING(PaneFrame::ID_CONTENT_NOTEBOOK, MainFrame::OnPageChanging)
    EVT_AUINOTEBOOK_PAGE_CHANGED(PaneFrame::ID_CONTENT_NOTEBOOK, MainFrame::OnPageChanged)
    EVT_AUINOTEBOOK_PAGE_CLOSE(PaneFrame::ID_CONTENT_NOTEBOOK, MainFrame::OnPageClose)
    EVT_AUINOTEBOOK_TAB_RIGHT_UP(PaneFrame::ID_CONTENT_NOTEBOOK, MainFrame::OnTabRightUp)
wxEND_EVENT_TABLE()

// ---- Window ------------------------------------------------------------------

bool MainFrame::TryBefore(wxEvent& event) {
    // A click on a menu takes the keyboard from a cell, which then keeps its
    // value; a shortcut or a tool does not. Undo in the name editor belongs
    // to the name being typed. A command run past a refused value would act
    // on a model the user has not finished changing (an Undo would take
    // back an earlier change instead): it ends there, the user in the cell.
    // Between the box that said the copy no longer reads and the reopen, the
    // model a command would act on is on its way out.
    if (event.GetEventType() == wxEVT_MENU && GivingUpModel())
        return true;
    // Undo is exempt while the name editor has the keyboard, because ending that edit would commit
    // the name and leave nothing for OnUndo to take back from the typing. Returning true marks the
    // event handled, so the command's own handler never runs.
    if (event.GetEventType() == wxEVT_MENU && !(event.GetId() == ids::EditUndo && IsNameEditorFocused()) &&
        !KeepTypedValues())
        return true;
    // Non-menu events, and menu commands that passed both checks, go on to the frame's normal
    // dispatch.
    return PaneFrame::TryBefore(event);
}

// Walks this window's tree of children depth-first and stops at the first refusal.
bool MainFrame::KeepTypedValues() {
    bool kept = true;
    // Held in a std::function so the lambda can call itself; both captures are by reference, so
    // `kept` is shared across the whole walk.
    std::function<void(wxWindow*)> endEdits = [&endEdits, &kept](wxWindow* window) {
        // After one side panel has refused, no other window is touched, so the user's cell keeps
        // the keyboard.
        if (!kept)
            return;
        // A ruler side panel decides for itself whether its typed value is taken; its children are
        // not walked.
        if (auto* panel = dynamic_cast<RulerSidePanel*>(window)) {
            kept = panel->KeepTypedValue();
            return;
        }
        // Grids are not walked into either: their cell editor is their own child.
        if (auto* grid = dynamic_cast<wxGrid*>(window)) {
            // Ending the edit takes its value, as Enter would.
            if (grid->IsCellEditControlEnabled())
                grid->DisableCellEditControl();
            return;
        }
        for (wxWindow* child : window->GetChildren())
            endEdits(child);
    };
    // Starting at the frame covers the navigation pane, the editor pages and the output pane.
    endEdits(this);
    // The tree's name editor is ended only when every cell kept its value.
    if (kept && tree_)
        tree_->EndNameEditing();
    return kept;
}

void MainFrame::OnClose(wxCloseEvent& event) {
    // Not in the middle of reading the copy again, nor with the model about
    // to be opened again from its file: the close comes once that is over.
    if (event.CanVeto() && (readingCopyAgain_ || ModelErrorPending())) {
        // A vetoed close is remembered, so FinishModelError can close the frame once the reread or
        // reopen is over.
        event.Veto();
        // Set only on the veto path. A close that cannot be vetoed skips both checks and goes
        // straight to Destroy without CloseModel.
        closeAfterError_ = true;
        return;
    }
    // CloseModel(true) may ask about unsaved work; a cancel or a failed save keeps the window
    // open.
    if (event.CanVeto() && !CloseModel(true)) {
        event.Veto();
        return;
    }
    // Reached when the model closed, or when the close cannot be vetoed, such as a session end.
    Destroy();
}

void MainFrame::OnDropFiles(wxDropFilesEvent& event) {
    // The event's file array is copied, so OpenDroppedFiles sees the same list whether a file came
    // by drag or by hand-over.
    wxArrayString files;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        files.push_back(event.GetFiles()[i]);
    OpenDroppedFiles(files);
}

// ---- File --------------------------------------------------------------------

void MainFrame::OnNewModel(wxCommandEvent&) {
    // An empty path makes OpenModelFile create a new model instead of reading a file.
    OpenModelFile(wxString());
}

void MainFrame::OnOpenModel(wxCommandEvent&) {
    // An empty start path leaves OpenModel to start the chooser at the last model opened.
    OpenModel(wxString());
}

void MainFrame::OnSaveModel(wxCommandEvent&) {
    // The return value is dropped: SaveModel has already told the user about any failure.
    SaveModel(false);
}

void MainFrame::OnSaveModelAs(wxCommandEvent&) {
    SaveModel(true);
}

void MainFrame::OnCloseModel(wxCommandEvent&) {
    // With ask set, the user can still cancel the close.
    CloseModel(true);
}

void MainFrame::OnSaveAllRulers(wxCommandEvent&) {
    // Rulers are saved in page order; the first page that fails is selected and the rest are left
    // alone.
    SaveRulers();
}

void MainFrame::OnRecentModel(wxCommandEvent& event) {
    // The menu id's offset from FileRecentFirst is the history index, so FileRecentFirst + 2 opens
    // the third entry.
    const size_t index = static_cast<size_t>(event.GetId() - ids::FileRecentFirst);
    // The menu range can hold more ids than the history has entries; an id past the end does
    // nothing.
    if (!history_ || index >= history_->GetCount())
        return;
    // A failed open takes the entry out of the history; a cancelled close keeps it.
    const wxString entry = history_->GetHistoryFile(index);
    // The entry is copied before the open, because a failed open removes it from the history.
    if (!entry.empty())
        OpenModelFile(entry);
}

void MainFrame::OnExport(wxCommandEvent&) {
    // Export needs the exclusive lock; a refused lock ends the command quietly.
    if (!model_ || !RequestExclusiveLock())
        return;
    // Edits still in a ruler must reach the model before the document reads it.
    if (!SaveRulers())
        return;
    // The document and the filter dialog share the controller's commands; the filter dialog
    // chooses which items the document writes.
    ModelXMLDocument document(model_.get(), &controller_.GetCommands(), controller_.GetConfirmFunction());
    {
        // Scoped so the filter dialog is destroyed before the file chooser appears.
        WinModelItemFilter filter(this, &document.GetFilter(), &controller_.GetCommands(), itemIcons_.get(),
                                  _("Specify Items To Export"));
        filter.SetOKLabel(_("Export To File..."));
        // Stopped at its filter, the export shows nothing.
        if (WinModelItemFilter::ResultOf(filter.ShowModal()) != DialogResult::OK)
            return;
    }
    // Both choosers start in the user's documents folder, with the model's name as the file name.
    const wxString folder = wxStandardPaths::Get().GetDocumentsDir();
    wxString path;
    // A chooser set through SetExportFileChooser replaces the dialog; an empty chosen path counts
    // as a cancel.
    if (exportChooser_) {
        if (!exportChooser_(this, path, folder, model_->GetName()) || path.empty())
            return;
    } else {
        wxFileDialog dialog(this, wxGetTranslation(UiTexts::ExportToFile), folder, model_->GetName(),
                            _("Orvex Export File (*.orvexexp)|*.orvexexp|All Files (*.*)|*.*"),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
        if (dialog.ShowModal() != wxID_OK)
            return;
        path = dialog.GetPath();
    }
    // Called with the export filter; when it returns false, nothing is written.
    if (!AddSaveExtension(this, path, wxS("*.orvexexp")))
        return;
    // The result decides both the wording and the icon of one message, which also goes into the
    // log.
    const bool saved = document.SaveFile(path);
    const wxString message =
        wxString::Format(saved ? _("The model was successfully exported to file '%s'.")
                               : _("An error occurred while attempting to export the model to file '%s'."),
                         path);
    wxMessageBox(message, ProductSettingsKeys::AppTitle, saved ? wxOK : wxOK | wxICON_ERROR, this);
    // The same text goes into the change log and the output pane.
    AddLogLine(message);
    // Written or not, the model is looked at after the message.
    ReportDialogEnd(DialogResult::ModelError);
}

void MainFrame::OnImport(wxCommandEvent&) {
    // Import changes the model, so it needs the exclusive lock, just like export.
    if (!model_ || !RequestExclusiveLock())
        return;
    // The import reports line by line in the output pane.
    const bool outputShown = IsOutputPaneShown();
    // The pane's earlier state is restored after the dialog, whatever the dialog ended with.
    ShowOutputPane(true);
    {
        WinImportModel dialog(this, WinImportModel::ID_WINIMPORTMODEL, _("Import Model"));
        dialog.SetModel(model_.get(), &controller_.GetCommands());
        // A model failure inside the import's item commands ends the dialog.
        controller_.SetModalDialog(&dialog);
        const int code = dialog.ShowModal();
        // The pointer is cleared only if it still names this dialog, in case the controller
        // already dropped or replaced it.
        if (controller_.GetModalDialog() == &dialog)
            controller_.SetModalDialog(nullptr);
        // Called while the dialog still exists, inside the scope.
        ReportDialogEnd(WinImportModel::ResultOf(code));
    }
    ShowOutputPane(outputShown);
}

// ---- Edit --------------------------------------------------------------------

bool MainFrame::IsNameEditorFocused() const {
    // True only when the keyboard is in the tree's label edit control.
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && tree_ && tree_->GetEditControl() == focus;
}

wxTextEntry* MainFrame::TypingThatTakesUndo() const {
    wxWindow* focus = wxWindow::FindFocus();
    // The focus must be inside this frame; a text control in another top-level window, such as a
    // dialog, never takes the frame's Undo.
    if (!focus || wxGetTopLevelParent(focus) != this)
        return nullptr;
    // The name editor takes Undo even when it has nothing to undo, so OnUndo can end it; any other
    // text control takes Undo only when it can undo.
    auto* text = dynamic_cast<wxTextEntry*>(focus);
    // A text that cannot undo (the output pane, a cell's editor: GTK's
    // never can) leaves Undo to the model.
    return text && (IsNameEditorFocused() || text->CanUndo()) ? text : nullptr;
}

void MainFrame::OnUndo(wxCommandEvent&) {
    // The menu's accelerator reaches this window even while a text control
    // has the keyboard. Undoing a change of the model behind it would leave
    // the control showing what the model no longer has, and its end would
    // then change nothing: what is being typed is undone first. An editor
    // with nothing typed in it ends, and the same press undoes the model.
    if (IsNameEditorFocused()) {
        // When nothing was typed, UndoNameTyping returns false and this same press undoes the
        // model's last change.
        if (tree_->UndoNameTyping())
            return;
    } else if (wxTextEntry* text = TypingThatTakesUndo()) {
        text->Undo();
        return;
    }
    // The current ruler is passed so the keeper can undo that ruler's own records.
    undoKeeper_.Undo(controller_.GetCurrentEditor());
}

void MainFrame::OnRename(wxCommandEvent& event) {
    // Renaming is the tree's own edit of the selected item's label.
    if (tree_)
        tree_->OnRename(event);
}

void MainFrame::OnEditCommand(wxCommandEvent& event) {
    if (!tree_)
        return;
    // Every edit id is forwarded with its event, so the tree acts on its own selection.
    switch (event.GetId()) {
        case ids::EditCut:
            tree_->OnCut(event);
            break;
        case ids::EditCopy:
            tree_->OnCopy(event);
            break;
        case ids::EditPaste:
            tree_->OnPaste(event);
            break;
        case ids::EditDelete:
            tree_->OnDelete(event);
            break;
        case ids::EditProperties:
            tree_->OnProperties(event);
            break;
        // Other ids in the edit update range have no command here.
        default:
            break;
    }
}

void MainFrame::OnOpenNodeEditor(wxCommandEvent&) {
    // The tree decides what an editor means for the selected node.
    if (tree_)
        tree_->OpenNodeEditor(tree_->GetSelection());
}

// ---- Model -------------------------------------------------------------------

void MainFrame::OnNewAlternative(wxCommandEvent&) {
    // A null template lets the commands create a plain alternative.
    controller_.GetCommands().NewAlternative(nullptr);
}

void MainFrame::OnNewReferenceAlternative(wxCommandEvent&) {
    // A template that differs from the default only by its reference flag.
    Alternative templ(0, wxString());
    templ.SetReference(true);
    controller_.GetCommands().NewAlternative(&templ);
}

void MainFrame::OnNewCriterion(wxCommandEvent&) {
    // The new criterion goes under the criterion the controller sees as selected.
    controller_.GetCommands().NewCriterion(controller_.SelectedCriterion(), nullptr);
}

void MainFrame::OnNewReferenceRating(wxCommandEvent&) {
    // A rating template flagged as reference, passed without a criterion.
    Measurement templ(0, wxString(), MeasurementRating, true);
    controller_.GetCommands().NewMeasurement(MeasurementRating, nullptr, &templ);
}

void MainFrame::OnNewMeasurement(wxCommandEvent& event) {
    // Only the two named ids are checked; every other id, including ModelNewDMWeighting, becomes a
    // DM weighting.
    const MeasurementKind kind = event.GetId() == ids::ModelNewRating              ? MeasurementRating
                                 : event.GetId() == ids::ModelNewCriteriaWeighting ? MeasurementCriteriaWeighting
                                                                                   : MeasurementDMWeighting;
    // Accelerators can reach this handler with no model or tree.
    if (!model_ || !tree_)
        return;
    // An accelerator can come before idle time has disabled the command:
    // the refusal is told here rather than by a silent nothing.
    Criterion* criterion = controller_.CriterionOfNode(tree_->GetSelectedNodeData());
    // The last argument makes the commands tell the user why the measurement cannot be added; a
    // false result ends the command.
    if (!controller_.GetCommands().CheckNewMeasurement(criterion, ItemKindOfMeasurement(kind, false),
                                                       model_->GetCurrentUser().GetID(), true))
        return;
    // The same criterion that passed the check is used, not one read again from the tree.
    controller_.GetCommands().NewMeasurement(kind, criterion, nullptr);
}

void MainFrame::OnNavigate(wxCommandEvent& event) {
    // Navigation moves from the selection, so it needs one.
    if (!tree_ || !tree_->GetSelection().IsOk())
        return;
    const int id = event.GetId();
    // Previous and next rating use the rating kinds; the two weighting ids use the weighting
    // kinds.
    const bool ratings = id == ids::ModelPreviousRating || id == ids::ModelNextRating;
    const TreeNavigator::KindList& kinds =
        ratings ? TreeNavigator::RatingNavigationKinds() : TreeNavigator::WeightingNavigationKinds();
    TreeNavigator navigator(tree_);
    // Only the two "previous" ids go backward; every other id goes forward.
    if (id == ids::ModelPreviousRating || id == ids::ModelPreviousWeighting)
        navigator.GoToPrevious(tree_->GetSelection(), kinds, true);
    else
        navigator.GoToNext(tree_->GetSelection(), kinds, true);
}

bool MainFrame::GenerateWeights(wxArrayString& messages) {
    // Messages from an earlier run are cleared first, and so are highlights in the tree.
    messages.clear();
    ResetHighlightedTreeItems(tree_);
    // The bridge's filter must point at the current model before the weights are generated.
    bridge_.GetFilter().SetModel(model_.get());
    SolutionText text(model_.get());
    const bool generated = bridge_.GenerateWeights(&text, messages);
    // Failure marks the weights stale, so the next report or solve tries again.
    model_->SetWeightsStale(!generated);
    ModelItemIDList path;
    // The solution text holds the path to the criterion that could not be solved; it is
    // highlighted from the root.
    if (tree_ && text.GetUnsolvablePath(path))
        TreeNavigator(tree_).HighlightCriterionPath(model_->GetRootCriterion(), path);
    // Lines are logged whether the generation worked or not.
    for (const wxString& line : messages)
        AddLogLine(line);
    return generated;
}

void MainFrame::OnShowReports(wxCommandEvent& event) {
    // Reports read the model, so the rulers' edits are saved first; a failed save stops them.
    if (!model_ || !SaveRulers())
        return;
    bool weightsValid = true;
    wxArrayString messages;
    // Weights are generated only when stale. Otherwise the messages stay empty and the weights are
    // shown.
    if (model_->IsWeightsStale() && !GenerateWeights(messages)) {
        // Two messages a and b give "a\nb\n\n" followed by the final sentence; with no messages,
        // the sentence stands alone.
        wxString text;
        for (const wxString& line : messages)
            text += line + wxS("\n");
        if (!messages.empty())
            text += wxS("\n");
        text += _("Cannot generate criteria weights.  You will not be able to view them.");
        wxMessageBox(text, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
        weightsValid = false;
    }
    // The reports window still opens after a failure, with weights marked unavailable.
    WinReports reports(this, WinReports::ID_WINREPORTS, _("Ratings and Weightings"));
    reports.SetController(&controller_.GetCommands());
    reports.SetWeightsAvailable(weightsValid);
    // Reports are saved next to the user's model file, wherever SaveFolderFor puts them.
    reports.SetSaveFolder(SaveFolderFor(modelFile_.GetUserPath()));
    // A failed load is the model's error: reported, and the window not shown.
    if (!reports.LoadModel(model_.get(), itemIcons_.get(), event.GetId())) {
        ReportDialogEnd(DialogResult::ModelError);
        return;
    }
    RunDialog(reports, WinReports::ResultOf);
}

void MainFrame::Solve(bool partial) {
    // Solving asks the permission checker directly for exclusive access; a refusal ends it
    // quietly.
    if (!model_ || !model_->GetPermissionChecker().RequestExclusiveAccess())
        return;
    ResetHighlightedTreeItems(tree_);
    // The save result is only checked after the filter is set up, so the filter is reset to every
    // alternative and decision maker even when the save failed.
    const bool saved = SaveRulers();
    // The mode is read before the solve: stale weights are generated first within the run.
    const SolveMode mode = model_->IsWeightsStale() ? SolveMode::WeightsThenSolve : SolveMode::SolveOnly;
    ModelItemFilter& filter = bridge_.GetFilter();
    filter.SetModel(model_.get());
    {
        // Selecting a hundred thousand alternatives takes a while before the
        // solution window and its own progress are there.
        ProgressShower progress(this, _("Solving..."));
        // The progress is pulsed by the selection's callback; its scope closes it before any
        // dialog appears.
        filter.SelectAllAlternatives([&progress] { progress.Pulse(); });
    }
    filter.SelectAllDecisionMakers();
    if (!saved)
        return;
    // For a partial solve the filter dialog narrows that full selection; any ending but OK stops
    // the solve.
    if (partial) {
        WinModelItemFilter dialog(this, &filter, &controller_.GetCommands(), itemIcons_.get(), _("Specify Filter"));
        dialog.SetOKLabel(_("Solve"));
        if (RunDialog(dialog, WinModelItemFilter::ResultOf) != DialogResult::OK)
            return;
    }
    // The navigator lives on the stack for the window's lifetime, so the window can move in the
    // tree.
    TreeNavigator navigator(tree_);
    WinSolutionOutput window(this);
    window.SetModelName(model_->GetName());
    window.SetSolverBridge(&bridge_);
    window.SetMode(mode);
    window.SetTreeNavigator(&navigator, model_->GetRootCriterion());
    window.SetController(&controller_.GetCommands());
    window.SetSaveFolder(SaveFolderFor(modelFile_.GetUserPath()));
    // The result is mapped before the window's messages are read.
    const DialogResult result = WinSolutionOutput::ResultOf(window.ShowModal());
    // The run's lines reach the log before any error box.
    for (const wxString& line : window.GetMessages())
        AddLogLine(line);
    // The model can be gone by the time the window closes; then there is nothing to mark or
    // report.
    if (!model_)
        return;
    // Only a run that ended OK counts as up to date; otherwise the weights stay as they were.
    if (result == DialogResult::OK)
        model_->SetWeightsStale(false);
    ReportDialogEnd(result);
}

void MainFrame::OnSolvePartial(wxCommandEvent&) {
    Solve(true);
}

void MainFrame::OnSolveAll(wxCommandEvent&) {
    Solve(false);
}

void MainFrame::OnGenerate(wxCommandEvent&) {
    // The menu item must exist, because its label becomes the dialog title.
    wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(ids::ModelGenerate) : nullptr;
    // Rulers are saved before anything else is checked.
    if (!SaveRulers() || !model_ || !tree_ || !item)
        return;
    // The title follows the label, which says whether weightings are made too;
    // the dots that say a dialog follows belong to the menu only.
    wxString title = item->GetItemLabelText();
    // EndsWith with a rest argument sets the title to what comes before the dots: "Generate
    // Ratings..." becomes "Generate Ratings"; a label without dots is left whole.
    title.EndsWith(wxS("..."), &title);
    WinGenerateMeasurements dialog(this, WinGenerateMeasurements::ID_DIALOG, title);
    // The dialog gets the controller itself, not only its commands, together with the tree.
    dialog.SetModel(&controller_, tree_, model_.get());
    RunDialog(dialog, WinGenerateMeasurements::ResultOf);
}

void MainFrame::OnEditDecisionMakers(wxCommandEvent&) {
    if (!model_)
        return;
    // Runs through RunDialog, so an error the dialog left in the model is shown once it closes.
    WinEditDecisionMakers dialog(this, wxID_ANY, _("Edit Decision Makers"));
    dialog.SetModel(model_.get());
    dialog.SetController(&controller_.GetCommands());
    dialog.SetImageList(itemIcons_.get());
    RunDialog(dialog, WinEditDecisionMakers::ResultOf);
}

void MainFrame::OnExpandModel(wxCommandEvent&) {
    if (tree_)
        tree_->ExpandModel();
}

void MainFrame::OnCollapseModel(wxCommandEvent&) {
    if (tree_)
        tree_->CollapseModel();
}

void MainFrame::OnChangePassword(wxCommandEvent&) {
    if (!model_)
        return;
    // Centred on its parent before it is shown.
    WinChangePassword dialog(this, WinChangePassword::ID_DIALOG, _("Change User Password"));
    dialog.SetModel(model_.get());
    dialog.Centre();
    RunDialog(dialog, WinChangePassword::ResultOf);
}

void MainFrame::OnViewLog(wxCommandEvent&) {
    // Without logging turned on, there is no log to open.
    if (!model_ || !changeLogSettings_.IsLoggingOn())
        return;
    // Handed over as one argument; a failure is reported by the launch.
    const wxString path = model_->GetChangeLog().GetFilePath();
    // An empty path is skipped instead of being handed to the launcher.
    if (!path.empty())
        LaunchDocument(path);
}

// ---- Help --------------------------------------------------------------------

void MainFrame::OnPreferences(wxCommandEvent&) {
    // Shown directly, not through RunDialog, so no model error is reported after it; the model may
    // be null.
    WinOptions dialog(this, WinOptions::ID_DIALOG, _("Preferences"));
    dialog.SetModel(model_.get());
    dialog.SetChangeLogSettings(&changeLogSettings_);
    dialog.ShowModal();
}

void MainFrame::OnAbout(wxCommandEvent&) {
    // The About box shows itself modally.
    WinAbout about(this, settings_, true);
}

void MainFrame::OnAcknowledgements(wxCommandEvent&) {
    // Shown directly too; the dialog reads the settings, which may be null.
    WinAcknowledgements dialog(this, WinAcknowledgements::ID_DIALOG, _("Acknowledgements"));
    dialog.SetSettings(settings_);
    dialog.ShowModal();
}

// ---- Rulers ------------------------------------------------------------------

bool MainFrame::ForwardToEditor(wxEvent& event) {
    // Ruler commands only have meaning for the ruler on the current page.
    RulerView* editor = controller_.GetCurrentEditor();
    if (!editor)
        return false;
    // Locally only: a command the ruler leaves alone would otherwise travel
    // up through its parents to this frame and be forwarded again.
    if (editor->ProcessWindowEventLocally(event))
        return true;
    // Climbs from the ruler's parent up to the frame and stops at the nearest measurement editor
    // pane; whatever that pane returns is the answer.
    for (wxWindow* parent = editor->GetParent(); parent && parent != this; parent = parent->GetParent())
        if (auto* pane = dynamic_cast<MeasurementEditorPane*>(parent))
            return pane->ProcessWindowEventLocally(event);
    return false;
}

void MainFrame::OnRulerCommand(wxCommandEvent& event) {
    // A command that neither the ruler nor its pane takes ends here, unhandled.
    ForwardToEditor(event);
}

// ---- Content tabs ------------------------------------------------------------

bool MainFrame::ClosePage(int index, bool deletePage) {
    wxAuiNotebook* notebook = GetContentNotebook();
    // A negative index, such as the -1 selection of an empty notebook, closes nothing.
    if (!notebook || index < 0)
        return false;
    // A tab's close button leaves the keyboard where it was.
    if (!KeepTypedValues())
        return false;
    // A page without a ruler is not closed.
    RulerView* editor = controller_.GetEditorAt(static_cast<size_t>(index));
    // A ruler that cannot be saved keeps its page open.
    if (!editor || !SaveRuler(editor))
        return false;
    // Read before the delete, because deleting moves the selection.
    const bool wasSelected = notebook->GetSelection() == index;
    // Without deletePage, the caller (the notebook's own close) removes the page after this
    // returns true.
    if (deletePage && !notebook->DeletePage(static_cast<size_t>(index)))
        return false;
    // After the selected page goes, another page becomes current, and its ruler's undo records are
    // dropped, as a page change does in OnPageChanging.
    if (wasSelected)
        if (RulerView* now = controller_.GetCurrentEditor())
            undoKeeper_.ForgetRuler(now);
    return true;
}

void MainFrame::OnTabClose(wxCommandEvent&) {
    // Closes the selected tab; with none selected, the -1 index is refused by ClosePage.
    if (wxAuiNotebook* notebook = GetContentNotebook())
        ClosePage(notebook->GetSelection(), true);
}

void MainFrame::OnTabCloseAllButThis(wxCommandEvent&) {
    wxAuiNotebook* notebook = GetContentNotebook();
    if (!notebook)
        return;
    // The page is remembered by pointer, because indices shift as pages go.
    wxWindow* kept = notebook->GetCurrentPage();
    // Runs from the last page down, so a removal never moves a page still to be visited: with
    // pages 0 to 3 and page 1 kept, 3, 2 and 0 are closed.
    for (int i = static_cast<int>(notebook->GetPageCount()) - 1; i >= 0; --i) {
        if (notebook->GetPage(static_cast<size_t>(i)) == kept)
            continue;
        // A page whose ruler cannot be saved stays open.
        ClosePage(i, true);
    }
}

void MainFrame::OnTabCloseAll(wxCommandEvent&) {
    wxAuiNotebook* notebook = GetContentNotebook();
    // All or nothing: when any ruler fails to save, no page is removed.
    if (notebook && SaveRulers())
        notebook->DeleteAllPages();
}

void MainFrame::OnPageChanging(wxAuiNotebookEvent& event) {
    // The ruler of the page being left; without one, the change goes on unchanged.
    RulerView* editor = controller_.GetCurrentEditor();
    if (!editor) {
        event.Skip();
        return;
    }
    // The ruler being left reloads its reference measurement and loses its undo records. The event
    // is not vetoed, so the change still happens.
    editor->ReloadReferenceMeasurement();
    undoKeeper_.ForgetRuler(editor);
}

void MainFrame::OnPageChanged(wxAuiNotebookEvent& event) {
    // The ruler of the page now shown.
    RulerView* editor = controller_.GetCurrentEditor();
    if (!editor) {
        event.Skip();
        return;
    }
    // The ruler and its side panel follow the model while hidden: only the
    // list of overlays may have changed meanwhile.
    controller_.RefreshReferencePanel();
    // The tree selection follows the page, so the tree's node is the measurement being edited.
    if (Measurement* measurement = editor->GetMeasurement(); measurement && tree_) {
        // The stored id is rebuilt into a tree item; an id that is no longer valid selects
        // nothing.
        const wxTreeItemId item(measurement->GetTreeItemId().GetID());
        if (item.IsOk())
            tree_->SelectItem(item);
    }
}

// Passing false leaves the removal to the notebook, which goes ahead unless the event is vetoed.
void MainFrame::OnPageClose(wxAuiNotebookEvent& event) {
    // The page the event names: a middle click closes a tab that need not
    // be the selected one.
    if (!ClosePage(event.GetSelection(), false))
        event.Veto();
}

void MainFrame::OnTabRightUp(wxAuiNotebookEvent& event) {
    // Right-clicking selects the tab under the pointer first, so the menu's Close acts on it,
    // because OnTabClose uses the selection.
    wxAuiNotebook* notebook = GetContentNotebook();
    if (!notebook)
        return;
    // A negative selection means the click was not on a tab; the current selection stays.
    if (event.GetSelection() >= 0)
        notebook->SetSelection(static_cast<size_t>(event.GetSelection()));
    // The menu is shown even when no tab was hit.
    ShowTabMenu();
}

void MainFrame::ShowTabMenu() {
    // The three entries carry the tab command ids, which the event table sends to this frame's tab
    // handlers.
    wxMenu menu;
    menu.Append(ids::TabClose, wxString(UiTexts::TabClose));
    menu.Append(ids::TabCloseAllButThis, wxString(UiTexts::TabCloseAllButThis));
    menu.Append(ids::TabCloseAll, wxString(UiTexts::TabCloseAll));
    // PopupMenu returns only after the menu closes; the chosen command arrives as an ordinary menu
    // event and passes TryBefore like any other.
    PopupMenu(&menu);
}
