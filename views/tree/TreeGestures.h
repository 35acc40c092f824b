// What the model tree's gestures ask of the window that carries them out.
#pragma once

#include "model/ItemKinds.h"

#include <wx/treebase.h>

class Criterion;
class ItemCommands;
class Measurement;
class Model;
class TreeNodeData;
class wxString;

/// Carries out what the nodes of the model tree, its drop target and the
/// tree itself ask for: rename, delete, cut, copy, paste, move, properties,
/// opening a ruler and loading a criterion as it is opened. The window's
/// ModelController does; the tree and its nodes know no more of it.
class TreeGestures {
public:
    /// The open model; none before one is opened.
    virtual Model* GetModel() const = 0;
    /// The item commands, for what a gesture needs beyond these.
    virtual ItemCommands& GetCommands() = 0;

    virtual bool RenameItem(TreeNodeData* node, const wxString& name) = 0;
    /// Asks first (interactive) and leaves an undo record.
    virtual bool DeleteItem(TreeNodeData* node, bool interactive) = 0;
    virtual bool Copy(TreeNodeData* node) = 0;
    virtual bool Cut(TreeNodeData* node) = 0;
    virtual bool Paste(TreeNodeData* node, ModelItemKind itemKind, const wxString& format) = 0;
    virtual bool ShowProperties(TreeNodeData* node) = 0;
    /// Moves the dragged node's item under the target; refused on its
    /// current parent.
    virtual bool MoveItem(TreeNodeData* source, TreeNodeData* target, ModelItemKind itemKind) = 0;
    /// Whether the target is the node the source already hangs under.
    virtual bool IsCurrentParent(TreeNodeData* source, TreeNodeData* target) const = 0;
    /// Whether a measurement of the kind may be created on the criterion of
    /// the tree item (the selection when the item is not valid).
    virtual bool CanCreateMeasurement(MeasurementKind measurementKind, const wxTreeItemId& item) = 0;
    virtual bool LoadCriterion(Criterion* criterion, bool reportFailure) = 0;
    virtual bool OpenEditor(Measurement* measurement, bool show) = 0;
    /// A long step of the tree's own begins: once it lasts, its progress
    /// shows with the message; told done of total; ended.
    virtual void BeginProgress(const wxString& message) = 0;
    virtual void TellProgress(long long done, long long total) = 0;
    virtual void EndProgress() = 0;

protected:
    ~TreeGestures() = default;
};
