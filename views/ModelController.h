// The item commands of the main window, the tree and the model XML reader.
#pragma once

#include "model/ModelControllerInterface.h"

#include <wx/string.h>

class Model;
class OutputSink;
class RulerView;
class wxAuiNotebook;
class wxWindow;

/// Performs every command that creates or removes a model item: asks the
/// open Model to make the change, keeps the views in step, leaves a
/// single-level undo record and sends one change-log line to the output
/// sink. It owns nothing; the main window wires it with plain pointers.
/// Until the model tree is wired in, every step that concerns tree nodes
/// does nothing.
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
    bool NewMeasurement(int measurementKind, Criterion* criterion, Measurement* templ,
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
    bool CheckNewMeasurement(Criterion* criterion, int itemKind, int decisionMakerId, bool showMessage) override;
    bool DeleteModelItem(ModelItem* item) override;

    // ---- wiring ----

    virtual void SetFrame(wxWindow* frame) { frame_ = frame; }
    virtual void SetModel(Model* model) { model_ = model; }
    virtual void SetOutputSink(OutputSink* sink) { sink_ = sink; }
    wxWindow* GetFrame() const { return frame_; }
    Model* GetModel() const { return model_; }
    OutputSink* GetOutputSink() const { return sink_; }
    wxDialog* GetModalDialog() const { return modalDialog_; }

    // ---- removal ----

    /// Yes without asking while a cut runs; otherwise the question, then the
    /// node's delete permission.
    virtual bool ConfirmRemoval(TreeNodeData* node);
    virtual bool DeleteAlternative(TreeNodeData* node, bool interactive);
    virtual bool DeleteCriterion(TreeNodeData* node, bool interactive);
    virtual bool DeleteMeasurement(TreeNodeData* node, bool interactive);

    /// Loads a criterion not loaded yet and, unless thisLevelOnly, each of
    /// its direct children.
    bool LoadCriterionContents(Criterion* criterion, bool thisLevelOnly);
    /// The criterion of a criterion node, else none.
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

private:
    /// Ends a registered modal dialog, then has the sink report the model's error.
    void ReportModelError();
    void ShowError(const wxString& message, wxWindow* parent) const;
    void Log(const wxString& line);

    wxWindow* frame_ = nullptr;
    OutputSink* sink_ = nullptr;
    Model* model_ = nullptr;
    wxDialog* modalDialog_ = nullptr;
    wxAuiNotebook* notebook_ = nullptr;
    bool cutting_ = false;
};
