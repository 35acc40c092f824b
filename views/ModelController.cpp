/*
 * Connects one window's item commands, editor pages and model tree to the open model. The
 * constructor makes the controller the commands' asker and output sink and gives the same commands
 * to the pages, so questions, errors and progress from any command come back here. SetModel and
 * SetTree keep the tree, commands and pages on one model. Tree-node gestures are checked against
 * the node's permissions and then handed to the commands. Progress nests through a depth counter,
 * and a registered modal dialog changes where errors appear and is ended when the model fails.
 */
#include "views/ModelController.h"

#include "dialogs/ProgressShower.h"
#include "dialogs/WinConfirmAction.h"
#include "dialogs/WinToast.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/commands/ClipboardObjects.h"
#include "views/tree/TreeNodeData.h"
#include "views/shared/ViewTexts.h"
#include "views/itemdialogs/WinProperties.h"

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <string>
#include <utility>

// The pages share this command object, so commands started from an editor page also ask and report
// through this controller.
ModelController::ModelController() {
    commands_.SetAsker(this);
    commands_.SetOutputSink(this);
    pages_.SetCommands(&commands_);
    pages_.SetOutputSink(this);
}

// Clearing the model here also empties a tree that still shows it, before the members are
// destroyed.
ModelController::~ModelController() {
    SetModel(nullptr);
}

// ---- wiring ----

void ModelController::SetFrame(wxWindow* frame) {
    frame_ = frame;
    pages_.SetFrame(frame);
}

void ModelController::SetModel(Model* model) {
    // Only clearing touches the tree: a tree showing a model is emptied and keeps this controller.
    // Setting a non-null model does not reload the tree here.
    if (!model && tree_ && tree_->GetModel())
        tree_->LoadModel(nullptr, this);
    model_ = model;
    commands_.SetModel(model);
    pages_.SetModel(model);
}

void ModelController::SetTree(KZTreeCtrl* tree) {
    // A tree being replaced by a different one is emptied and left with no controller. Setting the
    // same tree again keeps its contents.
    if (tree_ && tree_ != tree && tree_->GetModel())
        tree_->LoadModel(nullptr, nullptr);
    tree_ = tree;
}

void ModelController::SetUndoKeeper(UndoKeeper* keeper) {
    commands_.SetUndoKeeper(keeper);
    pages_.SetUndoKeeper(keeper);
}

// Without a sink, log lines are dropped.
void ModelController::AddLogLine(const wxString& text) {
    if (sink_)
        sink_->AddLogLine(text);
}

void ModelController::AddLogLines(const wxArrayString& texts) {
    if (sink_)
        sink_->AddLogLines(texts);
}

void ModelController::ReportModelError() {
    // The progress dialog goes first. The registered dialog is then unregistered before it is
    // ended, so the member no longer points at it while the sink reports. EndModal is called only
    // if the dialog is still modal.
    progress_.reset();
    if (modalDialog_) {
        wxDialog* dialog = modalDialog_;
        modalDialog_ = nullptr;
        if (dialog->IsModal())
            dialog->EndModal(0);
    }
    if (sink_)
        sink_->ReportModelError();
}

// ---- asking ----

bool ModelController::AskYesNo(const wxString& question) {
    // Any answer but Yes counts as no.
    return wxMessageBox(question, ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, frame_) == wxYES;
}

void ModelController::ShowError(const wxString& message, const wxString& caption) {
    // Any progress dialog is ended before the box appears, so the box is not shown under it.
    progress_.reset();
    // Over the dialog that runs the command, if one does.
    wxWindow* parent = modalDialog_ ? static_cast<wxWindow*>(modalDialog_) : frame_;
    // An empty caption falls back to the application title.
    wxMessageBox(message, caption.empty() ? wxString(ProductSettingsKeys::AppTitle) : caption, wxOK | wxICON_ERROR,
                 parent);
}

void ModelController::ShowNotice(const wxString& title, const wxString& message) {
    // The toast is allocated here and not kept. The title serves both as its window title and as
    // its message heading.
    auto* toast = new WinToast(frame_, WinToast::ID_WINTOAST, title);
    toast->ShowMessage(title, message, wxART_INFORMATION);
}

void ModelController::EditNewItemName(ModelItem* item) {
    // The tree tells this window's progress as it shows a group of thousands.
    if (tree_)
        tree_->EditNewItemName(item);
}

ConfirmActionFunction ModelController::GetConfirmFunction() {
    // A function set through SetConfirmFunction takes precedence. Otherwise a new asking function
    // over the frame is made on each call.
    return confirm_ ? confirm_ : WinConfirmAction::AskingOver(frame_);
}

// Every call raises the depth, even when no dialog is made, so each BeginProgress needs exactly
// one EndProgress. Example: a paste at depth 0 makes the dialog; a delete inside it raises the
// depth to 2 and shows nothing; its EndProgress drops the depth to 1 and the dialog stays.
void ModelController::BeginProgress(const wxString& message) {
    // An inner step (a delete inside a paste) goes on under the outer one's;
    // a dialog that runs the commands (an import) shows its own.
    if (progressDepth_++ == 0 && frame_ && !modalDialog_)
        progress_ = std::make_unique<ProgressShower>(frame_, message);
}

void ModelController::TellProgress(long long done, long long total) {
    // Updates go to the outermost step's dialog. When there is none (no frame, or a modal dialog
    // running), they are dropped.
    if (progress_)
        progress_->Update(done, total);
}

void ModelController::EndProgress() {
    // An unmatched call at depth zero is ignored instead of making the depth negative. The dialog
    // goes only when the outermost step ends.
    if (progressDepth_ > 0 && --progressDepth_ == 0)
        progress_.reset();
}

// ---- node gestures ----

Criterion* ModelController::CriterionOfNode(TreeNodeData* node) {
    if (!node)
        return nullptr;
    // A criterion node's item is the criterion itself, while a Weights node carries its criterion
    // separately; a null node or any other kind gives null.
    if (node->GetKind() == ItemKindCriterion)
        return static_cast<Criterion*>(node->GetItem());
    // Only the "Weights" node answers this kind.
    if (node->GetKind() == ItemKindWeightsNode)
        return static_cast<WeightsNodeData*>(node)->GetCriterion();
    return nullptr;
}

Criterion* ModelController::SelectedCriterion() const {
    // Null without a tree, or when nothing is selected.
    return tree_ ? CriterionOfNode(tree_->GetSelectedNodeData()) : nullptr;
}

bool ModelController::ValidateLabel(TreeNodeData* node, const wxString& text) {
    // A null or unrenameable node fails before the commands' name rule is asked about its item.
    return node && node->CanRename() && commands_.ValidateName(node->GetItem(), text);
}

bool ModelController::RenameItem(TreeNodeData* node, const wxString& name) {
    return node && node->CanRename() && commands_.RenameItem(node->GetItem(), name);
}

bool ModelController::DeleteItem(TreeNodeData* node, bool interactive) {
    // A node without an item cannot be deleted.
    if (!node || !node->GetItem())
        return false;
    if (!interactive)
        return commands_.DeleteItem(node->GetItem(), false);
    // A removal while a tree drag runs is asked as a move.
    return commands_.DeleteItem(node->GetItem(),
                                tree_ && tree_->IsDragging() ? DeleteReason::Move : DeleteReason::Delete);
}

bool ModelController::LoadCriterion(Criterion* criterion, bool reportFailure) {
    return commands_.LoadCriterion(criterion, reportFailure);
}

bool ModelController::CanCreateMeasurement(MeasurementKind measurementKind, const wxTreeItemId& item) {
    // Without a tree or a model, nothing can be created.
    if (!tree_ || !model_)
        return false;
    // An invalid item id means the selection is used. A node that is neither a criterion nor a
    // Weights node gives a null criterion, which goes to the commands' check as it is.
    const wxTreeItemId node = item.IsOk() ? item : tree_->GetSelection();
    Criterion* criterion = CriterionOfNode(tree_->GetNodeData(node));
    return commands_.CheckNewMeasurement(criterion, ItemKindOfMeasurement(measurementKind, false),
                                         model_->GetCurrentUser().GetID(), false);
}

bool ModelController::Copy(TreeNodeData* node) {
    // A node without an item fails silently; every other refusal is reported through ShowCannot.
    ModelItem* item = node ? node->GetItem() : nullptr;
    if (!item)
        return false;
    if (!model_ || !frame_ || !wxTheClipboard || !node->CanCopy()) {
        commands_.ShowCannot(wxS("Copy"), item);
        return false;
    }
    wxString format;
    wxString text;
    if (!commands_.WriteItemText(item, &format, &text))
        return false;
    if (!WriteClipboardText(format, text)) {
        commands_.ShowCannot(wxS("Copy"), item);
        return false;
    }
    return true;
}

bool ModelController::Cut(TreeNodeData* node) {
    // The delete, with the Cut reason, runs only when the copy succeeded, so a failed copy leaves
    // the item in place.
    if (node && node->CanCut())
        return Copy(node) && commands_.DeleteItem(node->GetItem(), DeleteReason::Cut);
    // A refused cut on a node with an item is reported; a node without an item fails silently.
    if (node && node->GetItem())
        commands_.ShowCannot(wxS("Cut"), node->GetItem());
    return false;
}

bool ModelController::Paste(TreeNodeData* node, ModelItemKind itemKind, const wxString& format) {
    // Unlike Copy's refusals, all of these are silent.
    if (!model_ || !node || !frame_ || !tree_ || !tree_->Offers(format) || !node->CanPaste())
        return false;
    // The id and the tree's clear count are taken now, so kept() can tell later whether the tree
    // was reloaded or the node replaced.
    const wxTreeItemId target = node->GetId();
    const unsigned long clears = tree_->GetClearCount();
    // Reading the clipboard runs a nested event loop, and pasting may ask the
    // user: the node is used afterwards only while the tree has kept it.
    const auto kept = [&] {
        // The node counts as kept only if the model is still open, the tree has not been cleared
        // since, the id still maps to this same node data, and the node is not retired.
        return model_ && tree_->GetClearCount() == clears && target.IsOk() && tree_->GetNodeData(target) == node &&
               !node->IsRetired();
    };
    // Thousands of pasted items take a while: the windows stay painted under
    // a progress dialog, as for an import. Its clock starts before the
    // clipboard is read, which holds the loop for a big text, so that it
    // shows at the first word from the parse. It goes before any box.
    BeginProgress(_("Pasting..."));
    std::string text;
    // A failed read or a lost node ends the progress begun above, so the depth stays balanced.
    if (!tree_->ReadPasteText(format, &text) || !kept()) {
        EndProgress();
        return false;
    }
    // Passes the commands' counts to the outermost step's progress dialog.
    const auto progress = [this](long long done, long long total) {
        TellProgress(done, total);
    };
    // The text is moved into the command. The target criterion is null unless the node is a
    // criterion node or a Weights node.
    const bool read = commands_.PasteText(itemKind, CriterionOfNode(node), std::move(text), false, progress);
    // Progress ends before the expand, whether or not the paste succeeded.
    EndProgress();
    // The paste's questions may have reloaded the tree, so the target is expanded only if it is
    // still kept. The paste's result is returned either way.
    if (kept())
        tree_->Expand(target);
    return read;
}

bool ModelController::IsCurrentParent(TreeNodeData* source, TreeNodeData* target) const {
    // Without an item on the source, there is no parent to compare.
    if (!source || !target || !source->GetItem())
        return false;
    // The tree's structure is checked first: the source node hangs directly under the target node.
    if (tree_ && source->GetId().IsOk() && target->GetId().IsOk() &&
        tree_->GetItemParent(source->GetId()) == target->GetId())
        return true;
    // Otherwise the model's parent is compared, but only between two criterion nodes. A
    // measurement whose criterion is a Weights node's criterion does not count here.
    Criterion* parent = ItemCommands::ParentOfItem(source->GetItem());
    return parent && parent == CriterionOfNode(target) && target->GetKind() == ItemKindCriterion &&
           source->GetKind() == ItemKindCriterion;
}

bool ModelController::MoveItem(TreeNodeData* source, TreeNodeData* target, ModelItemKind itemKind) {
    ModelItem* item = source ? source->GetItem() : nullptr;
    // Dropping a node on itself or on its current parent is refused before any permission is
    // asked.
    if (!model_ || !item || !target || source == target || IsCurrentParent(source, target))
        return false;
    if (!source->CanCut() || !target->CanPaste())
        return false;
    // The id is taken before the move, so the expand can check that the target node survived it.
    const wxTreeItemId targetId = target->GetId();
    Criterion* parent = CriterionOfNode(target);
    const bool moved = commands_.MoveItem(item, parent, itemKind);
    // Expands only when the move succeeded and the target id still maps to the same live node.
    if (moved && tree_ && targetId.IsOk() && tree_->GetNodeData(targetId) == target && !target->IsRetired())
        tree_->Expand(targetId);
    return moved;
}

bool ModelController::ShowProperties(TreeNodeData* node) {
    // Without a frame, a node or a model, no dialog is shown.
    if (!frame_ || !node || !model_)
        return false;
    // The dialog lives on the stack and is gone when the call returns; true only means it was
    // shown.
    WinProperties dialog(frame_, wxID_ANY, wxGetTranslation(UiTexts::Properties), wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
    dialog.SetPermissionChecker(&model_->GetPermissionChecker());
    dialog.SetController(this);
    dialog.SetItem(node);
    dialog.SetTree(tree_);
    dialog.ShowModal();
    return true;
}

bool ModelController::RefreshFromStore() {
    // The foreign rulers are reloaded only when the store refresh succeeded.
    if (!commands_.RefreshFromStore())
        return false;
    pages_.ReloadForeignRulers();
    return true;
}
