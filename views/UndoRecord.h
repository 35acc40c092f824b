// The single level of undo of the item commands.
#pragma once

#include "model/Measurement.h"
#include "model/ModelObserver.h"
#include "model/ModelStore.h"
#include "views/UndoCommands.h"

#include <wx/string.h>

#include <vector>

class Criterion;
class Model;
class ModelItem;

/// How to take back the last item command. The undo keeper holds one; a
/// record reverses its command through the item commands again, so the
/// reversal passes the same checks and writes its own log lines.
class UndoRecord {
public:
    /// The item commands (none: the record can do nothing) must outlive the
    /// record's Execute.
    explicit UndoRecord(ModelItemKind kind, UndoCommands* commands = nullptr) : kind_(kind), commands_(commands) {}
    virtual ~UndoRecord() = default;

    UndoRecord(const UndoRecord&) = delete;
    UndoRecord& operator=(const UndoRecord&) = delete;

    /// Reverses the change; true on success.
    virtual bool Execute() { return false; }
    /// The item kind (1-7) the record concerns.
    virtual ModelItemKind GetKind() const { return kind_; }

    /// The item commands through which the record executes.
    UndoCommands* GetCommands() const { return commands_; }

private:
    ModelItemKind kind_;
    UndoCommands* commands_;
};

/// The first item of the kind that the model adds while this watches; none
/// once that item goes again.
class FirstAddedItem final : public ModelObserver {
public:
    FirstAddedItem(Model* model, ModelItemKind kind);
    ~FirstAddedItem();
    FirstAddedItem(const FirstAddedItem&) = delete;
    FirstAddedItem& operator=(const FirstAddedItem&) = delete;

    void ItemAdded(ModelItem* item) override;
    void ItemRemoving(ModelItem* item) override;
    void ModelReloading() override { item_ = nullptr; }
    ModelItem* Get() const { return item_; }

private:
    Model* model_;
    ModelItemKind kind_;
    ModelItem* item_ = nullptr;
};

/// Undoes an added item by deleting it without a question. The record
/// forgets the item when something else deletes it first.
class AddItemUndo : public UndoRecord, private MeasurementListener {
public:
    AddItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item);
    ~AddItemUndo() override;

    bool Execute() override;
    ModelItem* GetItem() const { return item_; }

private:
    void ItemChanged(ModelItem*) override {}
    void ItemDeleted(ModelItem* item) override;
    void PositionRemoving(Measurement*, Position*) override {}
    void PositionsChanged(Measurement*) override {}

    ModelItem* item_;
};

/// Undoes a removal by reading the removed item's model XML back under its
/// old parent criterion (none for alternatives and reference ratings), then
/// giving back what the removal took from rulers that stay.
class RemoveItemUndo : public UndoRecord, private ModelItemListener {
public:
    RemoveItemUndo(UndoCommands* commands, ModelItemKind kind, const wxString& xml, Model* model, Criterion* parent);
    ~RemoveItemUndo() override;

    /// The item's values on rulers that the removal kept (an alternative's
    /// ratings, a criterion's places on its parent's weightings).
    void SetValues(std::vector<RulerValue> values) { values_ = std::move(values); }
    /// The parent's rulers, one model XML text each, that went with its only
    /// child; read back after the child.
    void SetParentRulers(std::vector<wxString> rulers) { parentRulers_ = std::move(rulers); }

    bool Execute() override;
    const wxString& GetText() const { return xml_; }
    Criterion* GetParentCriterion() const { return parent_; }

private:
    void ItemChanged(ModelItem*) override {}
    void ItemDeleted(ModelItem* item) override;
    bool ReadItem(ModelItem** restored);

    wxString xml_;
    Model* model_;
    Criterion* parent_;
    std::vector<RulerValue> values_;
    std::vector<wxString> parentRulers_;
    // The parent was deleted after the removal: there is nothing to read
    // the item back into.
    bool orphaned_ = false;
};

/// Undoes a rename by renaming the item back through the commands, with
/// the usual checks and log line. The record forgets the item when the item
/// is destroyed, for example with its decision maker or by a store refresh.
class RenameItemUndo : public UndoRecord, private MeasurementListener {
public:
    RenameItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item, const wxString& oldName);
    ~RenameItemUndo() override;

    bool Execute() override;
    ModelItem* GetItem() const { return item_; }
    const wxString& GetOldName() const { return oldName_; }

private:
    void ItemChanged(ModelItem*) override {}
    void ItemDeleted(ModelItem* item) override;
    void PositionRemoving(Measurement*, Position*) override {}
    void PositionsChanged(Measurement*) override {}

    ModelItem* item_;
    wxString oldName_;
};
