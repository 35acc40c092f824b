// The data that every node of the model tree carries: what the node stands
// for, what may be done with it, its context menu, and the gestures it hands
// on to be carried out.
#pragma once

#include "model/Measurement.h"
#include "model/ModelItem.h"

#include <wx/string.h>
#include <wx/treebase.h>

#include <vector>

class Criterion;
class PermissionChecker;
class TreeGestures;
class TreeNodeData;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
enum class Operation : int;

/// The tree that holds the nodes, as they and its drop target see it.
class TreeNodeHost {
public:
    /// Who carries out the nodes' gestures; none while the tree has nobody.
    virtual TreeGestures* GetGestures() const = 0;
    /// The followed model's checker; none without a model.
    virtual PermissionChecker* GetPermissionChecker() const = 0;
    /// Whether items of that format can be pasted now.
    virtual bool Offers(const wxString& format) const = 0;
    /// True exactly while a drag that started in the tree runs.
    virtual bool IsDragging() const = 0;
    /// The node data of the item, or null.
    virtual TreeNodeData* GetNodeData(const wxTreeItemId& item) const = 0;

protected:
    ~TreeNodeHost() = default;
};

/// The model item a tree node stands for (none for the model root and the
/// group nodes). The tree owns its node data; the item belongs to the model.
/// A node reaches whoever carries out its gestures and the permission
/// checker through the tree it was inserted in: capability tests answer
/// false while the tree follows no model, and forwarding operations while
/// the tree has nobody to carry them out.
class TreeNodeData : public wxTreeItemData {
public:
    explicit TreeNodeData(ModelItem* item = nullptr);

    virtual void SetItem(ModelItem* item);
    virtual ModelItem* GetItem() const { return item_; }
    /// The node's item is gone while the node still shows: it lets go of
    /// the model and of its tree, so that no command can act through it.
    virtual void Retire();
    bool IsRetired() const { return retired_; }
    /// The id and kind the item had when the node was made, readable after
    /// the item itself is gone.
    int GetItemID() const { return itemId_; }
    ModelItemKind GetItemKind() const { return itemKind_; }
    /// The tree that holds the node; it sets this when it inserts the node.
    void SetTree(TreeNodeHost* tree, unsigned long sequence);
    TreeNodeHost* GetTree() const { return tree_; }
    TreeGestures* Gestures() const;
    PermissionChecker* Checker() const;
    /// The item's kind; 0 without an item, 8 for a "Weights" node.
    virtual ModelItemKind GetKind() const;
    /// The node's context-menu entries, copied from the menu bar.
    virtual void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar);
    /// Double click or Enter.
    virtual bool Open() { return false; }
    /// Hands the (cleaned) new name on to be carried out.
    virtual bool Rename(const wxString& name);
    virtual bool ShowProperties() { return false; }
    /// Asks, then deletes the item.
    virtual bool Delete();
    /// Whether the node keeps its expand button after a child went.
    virtual bool HasContent() const { return false; }
    /// The node is about to be expanded.
    virtual bool Expand() { return false; }
    virtual bool Cut();
    virtual bool Copy();
    virtual bool Paste() { return false; }
    virtual bool CanDelete() const;
    virtual bool CanCut() const { return CanCopy() && CanDelete(); }
    virtual bool CanCopy() const { return false; }
    virtual bool CanPaste() const { return false; }
    /// The clipboard formats CanPaste and Paste look for, asked of the
    /// clipboard before either runs.
    virtual std::vector<wxString> PasteFormats() const { return {}; }
    virtual bool CanRename() const;
    /// Siblings are sorted ignoring case by a key: this character (none
    /// when 0) followed by the item's name. Kept apart so that comparing two
    /// nodes builds no string.
    virtual wchar_t GetSortPrefix() const { return 0; }
    /// The item's name; empty without an item.
    const wxString& GetSortName() const;
    virtual wxString GetTooltip() const;

    /// Order of insertion, which breaks ties between equal sort keys so that
    /// group nodes stay in the order they were added.
    unsigned long GetSequence() const { return sequence_; }

protected:
    /// The permission test of the node's own kind.
    bool Permitted(Operation operation) const;
    /// The permission test of that kind.
    bool Allowed(Operation operation, ModelItemKind kind) const;
    /// Whether items of the format can be pasted here now.
    bool Offers(const wchar_t* format) const;

private:
    ModelItem* item_;
    int itemId_ = 0;
    ModelItemKind itemKind_ = ItemKindNone;
    TreeNodeHost* tree_ = nullptr;
    unsigned long sequence_ = 0;
    bool retired_ = false;
};

/// An alternative or a reference alternative.
class AlternativeNodeData : public TreeNodeData {
public:
    explicit AlternativeNodeData(Alternative* alternative) : TreeNodeData(alternative) {}
    void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) override;
    bool ShowProperties() override;
    bool CanCopy() const override { return Checker() != nullptr; }
};

/// A criterion, the root criterion included.
class CriterionNodeData : public TreeNodeData {
public:
    explicit CriterionNodeData(Criterion* criterion);
    Criterion* GetCriterion() const;
    /// Not the root criterion.
    bool HasParentCriterion() const;

    void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) override;
    bool Open() override;
    bool ShowProperties() override;
    bool HasContent() const override;
    bool Expand() override;
    bool Paste() override;
    bool CanDelete() const override { return HasParentCriterion() && TreeNodeData::CanDelete(); }
    bool CanCopy() const override { return Checker() && HasParentCriterion(); }
    bool CanPaste() const override;
    std::vector<wxString> PasteFormats() const override;
    bool CanRename() const override { return HasParentCriterion() && TreeNodeData::CanRename(); }
};

/// A rating, criteria weighting, decision-maker weighting or reference rating.
class MeasurementNodeData : public TreeNodeData {
public:
    explicit MeasurementNodeData(Measurement* measurement) : TreeNodeData(measurement) {}
    Measurement* GetMeasurement() const;

    void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) override;
    bool Open() override;
    bool ShowProperties() override;
    bool CanDelete() const override;
    bool CanCopy() const override { return Checker() != nullptr; }
    bool CanRename() const override;
    /// Decision-maker weightings first ('0'), then the others ('1').
    wchar_t GetSortPrefix() const override;
};

/// The "Alternatives" or the "Reference Alternatives" group node.
class AlternativeGroupNodeData : public TreeNodeData {
public:
    AlternativeGroupNodeData(AlternativeArray* alternatives, bool reference)
        : alternatives_(alternatives), reference_(reference) {}
    bool IsReference() const { return reference_; }
    void Retire() override;

    void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) override;
    bool HasContent() const override;
    bool Paste() override;
    bool CanPaste() const override;
    std::vector<wxString> PasteFormats() const override;

private:
    AlternativeArray* alternatives_;
    bool reference_;
};

/// The "Weights" node first under a branch criterion.
class WeightsNodeData : public TreeNodeData {
public:
    explicit WeightsNodeData(Criterion* criterion) : criterion_(criterion) {}
    Criterion* GetCriterion() const { return criterion_; }
    void Retire() override;

    ModelItemKind GetKind() const override { return criterion_ ? ItemKindWeightsNode : ItemKindNone; }
    void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) override;
    bool HasContent() const override;
    bool Paste() override;
    bool CanPaste() const override;
    std::vector<wxString> PasteFormats() const override;

private:
    Criterion* criterion_;
};

/// The "Reference Ratings" group node.
class ReferenceRatingGroupNodeData : public TreeNodeData {
public:
    explicit ReferenceRatingGroupNodeData(MeasurementArray* ratings) : ratings_(ratings) {}
    void Retire() override;

    void AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) override;
    bool HasContent() const override;
    bool Paste() override;
    bool CanPaste() const override;
    std::vector<wxString> PasteFormats() const override;

private:
    MeasurementArray* ratings_;
};

/// Copies the menu bar's entry of the command (label, accelerator text, help
/// and picture) to the end of the menu; nothing, and null, when the bar
/// lacks the command or menu or bar is missing.
wxMenuItem* AppendMenuCommand(TreeNodeData* node, int commandId, wxMenu* menu, wxMenuBar* menuBar);
