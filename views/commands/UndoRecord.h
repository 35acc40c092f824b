// The single level of undo of the item commands.
#pragma once

#include "model/ItemKinds.h"
#include "model/ModelObserver.h"
#include "model/ModelStore.h"
#include "views/commands/UndoCommands.h"

#include <wx/string.h>

#include <string>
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

/// Undoes an added item by deleting it without a question. It keeps the
/// item's id, not the item: whatever removed the item since (a decision
/// maker's removal, a store refresh) leaves nothing to delete.
class AddItemUndo : public UndoRecord {
public:
    AddItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item);

    bool Execute() override;
    /// The item while the model still holds it.
    ModelItem* GetItem() const;

private:
    int id_;
};

/// Undoes a paste: the pasted item with everything below it, and what the
/// paste made elsewhere for it (alternatives its ratings named, criteria
/// its weightings named), in one unit, as the paste went in. It keeps ids,
/// not items: an item removed since by something that records nothing is
/// passed over, and without the pasted item there is nothing to undo.
class PasteUndo : public UndoRecord {
public:
    /// The pasted item first, then the others in the order they go.
    PasteUndo(UndoCommands* commands, ModelItemKind kind, std::vector<ItemKey> items);

    bool Execute() override;
    const std::vector<ItemKey>& GetItems() const { return items_; }

private:
    std::vector<ItemKey> items_;
};

/// Undoes a removal by reading the removed item's model XML back under its
/// old parent criterion (none for alternatives and reference ratings), then
/// giving back what the removal took from rulers that stay: all of it in
/// one unit in the model file, as the removal went.
class RemoveItemUndo : public UndoRecord {
public:
    /// xml is the item's model XML as UTF-8; name is what the item was
    /// called, for the progress of the take-back.
    RemoveItemUndo(UndoCommands* commands, ModelItemKind kind, const wxString& name, std::string xml, Model* model,
                   Criterion* parent);

    /// The item's values on rulers that the removal kept (an alternative's
    /// ratings, a criterion's places on its parent's weightings).
    void SetValues(std::vector<RulerValue> values) { values_ = std::move(values); }
    /// The parent's rulers, one model XML text (UTF-8) each, that went with
    /// its only child; read back after the child.
    void SetParentRulers(std::vector<std::string> rulers) { parentRulers_ = std::move(rulers); }

    bool Execute() override;
    const std::string& GetText() const { return xml_; }
    /// The parent while the model still holds it; none when it was deleted
    /// since, and then there is nothing to read the item back into.
    Criterion* GetParentCriterion() const;

private:
    /// Everything the removal took, read back in; false at the first part
    /// that fails.
    bool Restore(Criterion* parent, const UndoCommands::TakeBackProgress& tell);
    bool ReadItem(Criterion* parent, const UndoCommands::TakeBackProgress& tell, ModelItem** restored);

    wxString name_;
    std::string xml_;
    Model* model_;
    // By id: the parent may be deleted after the removal.
    int parentId_;
    std::vector<RulerValue> values_;
    std::vector<std::string> parentRulers_;
};

/// Undoes a rename by renaming the item back through the commands, with
/// the usual checks and log line. It keeps the item's id, so an item
/// destroyed since (with its decision maker, by a store refresh) is simply
/// not found.
class RenameItemUndo : public UndoRecord {
public:
    RenameItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item, const wxString& oldName);

    bool Execute() override;
    /// The item while the model still holds it.
    ModelItem* GetItem() const;
    const wxString& GetOldName() const { return oldName_; }

private:
    int id_;
    wxString oldName_;
};
