// The main window's item gestures: what a tree node, a menu command or a
// drop asks of the model, and how the commands ask the user.
#pragma once

#include "model/ImportRules.h"
#include "model/ItemKinds.h"
#include "views/rulers/EditorPages.h"
#include "views/commands/ItemCommandAsker.h"
#include "views/commands/ItemCommands.h"
#include "views/itemdialogs/ItemDialogHost.h"
#include "views/commands/OutputSink.h"
#include "views/tree/TreeGestures.h"

#include <wx/string.h>
#include <wx/treebase.h>

#include <memory>

class Criterion;
class KZTreeCtrl;
class ProgressShower;
class Measurement;
class Model;
class ModelItem;
class RulerView;
class TreeNodeData;
class UndoKeeper;
class wxAuiNotebook;
class wxDialog;
class wxImageList;
class wxWindow;

/// Wires the item commands, the editor pages and the model tree of one
/// window to the open model, turns node gestures (rename, delete, cut, copy,
/// paste, drop, properties) into commands on their items, and answers the
/// commands' questions with message boxes over the frame. It owns the
/// commands and the pages view; the tree and the frame belong to the window.
class ModelController : public ItemCommandAsker, public TreeGestures, public ItemDialogHost, private OutputSink {
public:
    ModelController();
    ~ModelController();

    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    ItemCommands& GetCommands() override { return commands_; }
    EditorPages& GetPages() { return pages_; }

    // ---- wiring ----

    void SetFrame(wxWindow* frame);
    /// The commands, the pages and the tree follow the model (none stops them).
    void SetModel(Model* model);
    /// Log lines and model-error reports go there.
    void SetOutputSink(OutputSink* sink) { sink_ = sink; }
    /// A tree taken off (or replaced) stops following the model.
    void SetTree(KZTreeCtrl* tree);
    void SetNotebook(wxAuiNotebook* notebook) { pages_.SetNotebook(notebook); }
    void SetUndoKeeper(UndoKeeper* keeper);
    /// The item icons of the tree, which editor pages show too.
    void SetItemIcons(wxImageList* icons) { pages_.SetItemIcons(icons); }
    KZTreeCtrl* GetTree() const { return tree_; }
    wxWindow* GetFrame() const { return frame_; }
    Model* GetModel() const override { return model_; }
    OutputSink* GetOutputSink() const { return sink_; }
    /// How model XML reads ask their questions; by default the four-answer
    /// dialog over the frame.
    void SetConfirmFunction(ConfirmActionFunction confirm) { confirm_ = std::move(confirm); }
    /// The modal dialog that a model failure inside a command ends; none
    /// unregisters it.
    void SetModalDialog(wxDialog* dialog) override { modalDialog_ = dialog; }
    wxDialog* GetModalDialog() const override { return modalDialog_; }

    // ---- ItemCommandAsker ----

    bool AskYesNo(const wxString& question) override;
    void ShowError(const wxString& message, const wxString& caption = wxString()) override;
    void ShowNotice(const wxString& title, const wxString& message) override;
    void EditNewItemName(ModelItem* item) override;
    ConfirmActionFunction GetConfirmFunction() override;
    /// A progress dialog over the frame once the step lasts; it goes before
    /// any box the step shows, and with the outermost step.
    void BeginProgress(const wxString& message) override;
    void TellProgress(long long done, long long total) override;
    void EndProgress() override;

    // ---- node gestures ----

    /// The node's rename permission and the name rule (with its message).
    bool ValidateLabel(TreeNodeData* node, const wxString& text);
    bool RenameItem(TreeNodeData* node, const wxString& name) override;
    /// Asks first (interactive) and leaves an undo record.
    bool DeleteItem(TreeNodeData* node, bool interactive) override;
    bool Copy(TreeNodeData* node) override;
    bool Cut(TreeNodeData* node) override;
    bool Paste(TreeNodeData* node, ModelItemKind itemKind, const wxString& format) override;
    /// The properties dialog over the frame for the node's item.
    bool ShowProperties(TreeNodeData* node) override;
    /// Moves the dragged node's item under the target; refused on its
    /// current parent.
    bool MoveItem(TreeNodeData* source, TreeNodeData* target, ModelItemKind itemKind) override;
    /// Whether the target is the node the source already hangs under.
    bool IsCurrentParent(TreeNodeData* source, TreeNodeData* target) const override;
    /// Whether a measurement of the kind may be created on the criterion of
    /// the tree item (the selection when the item is not valid).
    bool CanCreateMeasurement(MeasurementKind measurementKind, const wxTreeItemId& item) override;
    bool LoadCriterion(Criterion* criterion, bool reportFailure) override;
    bool OpenEditor(Measurement* measurement, bool show) override { return pages_.OpenEditor(measurement, show); }
    /// The criterion of a criterion node or of a "Weights" node, else none.
    static Criterion* CriterionOfNode(TreeNodeData* node);
    /// The criterion of the tree's selected node, or none.
    Criterion* SelectedCriterion() const;

    // ---- pages ----

    RulerView* GetEditorAt(size_t index) const { return pages_.GetEditorAt(index); }
    RulerView* GetCurrentEditor() const { return pages_.GetCurrentEditor(); }
    void RefreshReferencePanel() { pages_.RefreshReferencePanel(); }
    /// Re-reads the measurements of the loaded criteria and reloads the open
    /// rulers of other decision makers.
    bool RefreshFromStore();

private:
    // ---- OutputSink, relayed to the window's ----
    void AddLogLine(const wxString& text) override;
    void AddLogLines(const wxArrayString& texts) override;
    /// Ends a registered modal dialog first: the window may close and reopen
    /// the model while reporting.
    void ReportModelError() override;

    wxWindow* frame_ = nullptr;
    Model* model_ = nullptr;
    KZTreeCtrl* tree_ = nullptr;
    OutputSink* sink_ = nullptr;
    wxDialog* modalDialog_ = nullptr;
    ConfirmActionFunction confirm_;
    /// The progress of the commands' step under way (a paste, a delete),
    /// and how many steps it nests.
    std::unique_ptr<ProgressShower> progress_;
    int progressDepth_ = 0;
    ItemCommands commands_;
    EditorPages pages_;
};
