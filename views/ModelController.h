// The item commands of the main window, the tree and the model XML reader.
#pragma once

#include "model/Measurement.h"
#include "model/ImportRules.h"
#include "model/ModelControllerInterface.h"

#include <wx/string.h>
#include <wx/treebase.h>

#include <memory>

class Alternative;
class DecisionMaker;
class KZTreeCtrl;
class Model;
class ModelItem;
class OutputSink;
class RulerView;
class wxAuiNotebook;
class wxImageList;
class wxMenu;
class wxWindow;

/// Performs every command that creates or removes a model item: asks the
/// open Model to make the change, keeps the views in step, leaves a
/// single-level undo record and sends one change-log line to the output
/// sink. It owns nothing; the main window wires it with plain pointers.
/// Without a tree wired in, every step that concerns tree nodes is skipped,
/// so the commands also serve model XML reads that no window shows.
class ModelController : public ModelControllerInterface {
public:
    ModelController();
    virtual ~ModelController();

    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    // ---- item commands ----

    /// Without a template the model chooses the default name.
    bool NewAlternative(Alternative* templ, Alternative** created = nullptr) override;
    /// Without a criterion (and unless the template is a reference rating)
    /// the criterion is that of the tree's selected node.
    bool NewMeasurement(MeasurementKind measurementKind, Criterion* criterion, Measurement* templ,
                        Measurement** created = nullptr) override;
    /// Without a parent the parent is the criterion of the tree's selected node.
    bool NewCriterion(Criterion* parent, Criterion* templ, Criterion** created = nullptr) override;
    /// By the node's item kind; interactive removals ask first and leave an
    /// undo record.
    bool DeleteItem(TreeNodeData* node, bool interactive) override;
    bool LoadCriterion(Criterion* criterion, bool reportFailure) override;
    void ClearUndo() override;
    /// None without a tree.
    TreeNodeData* FindNodeData(ModelItem* item) override;
    void SetModalDialog(wxDialog* dialog) override;
    /// With showMessage the reason for a refusal is shown in an error box.
    bool CheckNewMeasurement(Criterion* criterion, ModelItemKind itemKind, int decisionMakerId,
                             bool showMessage) override;
    bool DeleteModelItem(ModelItem* item) override;

    /// Whether a measurement of the kind may be created on the criterion of
    /// the tree item (the selection when the item is not valid): a criterion
    /// node or a "Weights" node.
    virtual bool CanCreateMeasurement(MeasurementKind measurementKind, const wxTreeItemId& item);

    // ---- renaming and modifying ----

    /// Name and comments from the properties dialog, cleaned of control
    /// characters; the root criterion is never changed.
    virtual bool ModifyItem(ModelItem* item, const wxString& name, const wxString& comments);
    /// A new name for the node's item, when it differs from the current one.
    virtual bool RenameItem(TreeNodeData* node, const wxString& name);
    virtual bool ModifyAlternative(TreeNodeData* node, const wxString& name, const wxString& comments, bool isRename);
    virtual bool ModifyCriterion(TreeNodeData* node, const wxString& name, const wxString& comments, bool isRename);
    virtual bool ModifyMeasurement(TreeNodeData* node, const wxString& name, const wxString& comments, bool isRename);
    /// The node's rename permission and the name rules (with their message).
    virtual bool ValidateLabel(TreeNodeData* node, const wxString& text);

    // ---- clipboard and properties ----

    virtual bool Copy(TreeNodeData* node);
    /// The node's item as model XML under its kind's format, as Copy puts it
    /// on the clipboard; the clipboard itself is not touched.
    bool WriteItemText(TreeNodeData* node, wxString* format, wxString* text);
    virtual bool Cut(TreeNodeData* node);
    virtual bool Paste(TreeNodeData* node, ModelItemKind itemKind, const wxString& format);
    /// The properties dialog over the frame for the node's item; false
    /// without frame, node or model.
    virtual bool ShowProperties(TreeNodeData* node);
    /// Moves the dragged node's item under the target: refused on its
    /// current parent; the item is deleted without a question and read
    /// back under the target with its decision makers kept. When that
    /// fails it is read back where it was. Leaves no undo record.
    bool MoveItem(TreeNodeData* source, TreeNodeData* target, ModelItemKind itemKind);
    /// Whether the target is the node the source already hangs under.
    bool IsCurrentParent(TreeNodeData* source, TreeNodeData* target) const;

    // ---- decision makers (the decision makers dialog tells these) ----

    virtual void NewDecisionMaker(DecisionMaker* decisionMaker);
    virtual void ModifyDecisionMaker(DecisionMaker* decisionMaker);
    /// Relabels the decision maker's measurement nodes; logs under the given name.
    virtual void RenameDecisionMaker(DecisionMaker* decisionMaker, const wxString& name);
    /// Removes the nodes and closes the pages of the decision maker's
    /// measurements, which the caller then deletes.
    virtual void DeleteDecisionMaker(DecisionMaker* decisionMaker, MeasurementArray* measurements);

    // ---- tree nodes ----

    virtual bool InsertAlternativeNode(Alternative* alternative, bool startEditing);
    virtual bool InsertCriterionNode(Criterion* criterion, bool startEditing);
    /// Only for attached measurements.
    virtual bool InsertMeasurementNode(Measurement* measurement, bool startEditing);
    /// Appends a node for the node data's item under the parent and sorts
    /// the parent's children; takes the node data. With startEditing the new
    /// node is selected and its label editor started.
    wxTreeItemId InsertTreeNode(const wxTreeItemId& parent, int image, TreeNodeData* data, bool startEditing);
    /// Gives a branch criterion its "Weights" node, once.
    void EnsureWeightsNode(Criterion* criterion);
    /// Deletes the node (the parent keeps its expand button while it has
    /// content), or with clearParent all the parent's children.
    void RemoveTreeNode(const wxTreeItemId& item, bool clearParent);

    // ---- wiring ----

    virtual void SetFrame(wxWindow* frame) { frame_ = frame; }
    virtual void SetModel(Model* model) { model_ = model; }
    virtual void SetOutputSink(OutputSink* sink) { sink_ = sink; }
    virtual void SetTree(KZTreeCtrl* tree) { tree_ = tree; }
    KZTreeCtrl* GetTree() const { return tree_; }
    wxWindow* GetFrame() const { return frame_; }
    Model* GetModel() const { return model_; }
    OutputSink* GetOutputSink() const { return sink_; }
    wxDialog* GetModalDialog() const { return modalDialog_; }
    /// How model XML reads ask their questions; by default the four-answer
    /// dialog over the frame.
    void SetConfirmFunction(ConfirmActionFunction confirm) { confirm_ = std::move(confirm); }
    ConfirmActionFunction GetConfirmFunction() const;

    // ---- removal ----

    /// Yes without asking while a cut runs; otherwise the question, then the
    /// node's delete permission.
    virtual bool ConfirmRemoval(TreeNodeData* node);
    virtual bool DeleteAlternative(TreeNodeData* node, bool interactive);
    virtual bool DeleteCriterion(TreeNodeData* node, bool interactive);
    virtual bool DeleteMeasurement(TreeNodeData* node, bool interactive);

    /// Loads a criterion not loaded yet with its node and its measurements'
    /// nodes and, unless thisLevelOnly, each of its direct children.
    bool LoadCriterionContents(Criterion* criterion, bool thisLevelOnly);
    /// The criterion of a criterion node or of a "Weights" node, else none.
    Criterion* CriterionOfNode(TreeNodeData* node) const;

    // ---- editor pages ----

    virtual void SetNotebook(wxAuiNotebook* notebook) { notebook_ = notebook; }
    wxAuiNotebook* GetNotebook() const { return notebook_; }
    /// The ruler of a page (the page itself or the ruler inside it); none
    /// out of range or without a notebook.
    RulerView* GetEditorAt(size_t index) const;
    RulerView* GetCurrentEditor() const;
    /// The first page whose ruler edits the measurement, else -1.
    int FindEditorIndex(const Measurement* measurement) const;
    /// The measurement's page takes its long name again.
    virtual void UpdateEditorTitle(Measurement* measurement);
    void UpdatePageTitle(Measurement* measurement);
    /// Writes the ruler's values through the model and logs the save; a
    /// failure goes to the model-error report.
    virtual bool SaveMeasurement(Measurement* measurement);
    /// Loads the measurement's values; with show its page is opened, or
    /// selected when it is open already.
    virtual bool OpenEditor(Measurement* measurement, bool show);
    /// Deletes the measurement's page; false when none shows it.
    bool CloseEditor(Measurement* measurement);
    /// The pages of the criterion's measurements and of its whole subtree.
    void CloseCriterionEditors(Criterion* criterion);
    /// The selected page's side panel reloads its reference ratings.
    void RefreshReferencePanel();
    /// Redraws the current ruler when it is of that kind and places an item
    /// of that name.
    bool RefreshItemInCurrentEditor(MeasurementKind measurementKind, const wxString& itemName);
    /// Re-reads the measurements of the whole criteria tree and reloads the
    /// open rulers of other decision makers.
    bool RefreshFromStore();
    /// Children first; adds and removes nodes and pages as the store says.
    bool RefreshCriterionMeasurements(Criterion* criterion);
    /// The item icons of the tree, which editor pages show too.
    void SetItemIcons(wxImageList* icons) { itemIcons_ = icons; }

private:
    /// Ends a registered modal dialog, then has the sink report the model's error.
    void ReportModelError();
    void ShowError(const wxString& message, wxWindow* parent) const;
    void Log(const wxString& line);
    /// The criterion of the tree's selected node, or none.
    Criterion* SelectedCriterion() const;
    /// The node data of an item that may have no node: the tree's own, else
    /// a temporary one kept in scratch.
    TreeNodeData* NodeOf(ModelItem* item, std::unique_ptr<TreeNodeData>& scratch);
    /// Re-sorts the children of the node and redraws the tree.
    void SortChildren(const wxTreeItemId& parent);
    /// Sets the node's label to the item's display name.
    void Relabel(ModelItem* item);
    wxImageList* ItemIconList() const;
    /// "Error: cannot copy criterion." and the like.
    void ShowCannot(const wxString& action, ModelItem* item) const;
    /// Reads one item's model XML under the target and shows the notice of
    /// left-out references; with keepOwners rulers keep their decision makers.
    bool PasteText(TreeNodeData* node, ModelItemKind itemKind, const wxString& text, bool keepOwners);
    Criterion* ParentOfItem(ModelItem* item) const;
    /// The frame's Ruler menu (the fourth), which lends rulers their labels.
    wxMenu* RulerMenu() const;

    wxWindow* frame_ = nullptr;
    ConfirmActionFunction confirm_;
    OutputSink* sink_ = nullptr;
    Model* model_ = nullptr;
    KZTreeCtrl* tree_ = nullptr;
    wxDialog* modalDialog_ = nullptr;
    wxAuiNotebook* notebook_ = nullptr;
    wxImageList* itemIcons_ = nullptr;
    bool cutting_ = false;
};
