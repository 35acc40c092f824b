/*
 * Each undo record reverses one item command through UndoCommands and listens to the model items
 * it points at, so ItemDeleted clears a pointer when something else deletes the target before
 * Execute. AddItemUndo deletes the added item and RenameItemUndo renames it back. RemoveItemUndo
 * reads its saved XML back under the remembered parent, then the parent's rulers, then restores
 * the values; FirstAddedItem observes the model during that read to catch the restored item, which
 * comes back under a new id.
 */
#include "views/UndoRecord.h"

#include "model/Criterion.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "views/OutputSink.h"

#include <memory>

// ---- AddItemUndo ----

AddItemUndo::AddItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item)
    : UndoRecord(kind, commands), item_(item) {
    // Registering lets ItemDeleted clear item_ if the item goes first, so Execute then returns
    // false.
    if (item_)
        item_->AddListener(this);
}

AddItemUndo::~AddItemUndo() {
    if (item_)
        item_->RemoveListener(this);
}

void AddItemUndo::ItemDeleted(ModelItem* item) {
    if (item == item_)
        item_ = nullptr;
}

bool AddItemUndo::Execute() {
    UndoCommands* commands = GetCommands();
    if (!item_ || !commands)
        return false;
    ModelItem* item = item_;
    // Stops listening and clears item_ before the deletion, so a second Execute returns false.
    item_->RemoveListener(this);
    item_ = nullptr;
    return commands->DeleteItem(item, false);
}

// ---- RemoveItemUndo ----

RemoveItemUndo::RemoveItemUndo(UndoCommands* commands, ModelItemKind kind, const wxString& xml, Model* model,
                               Criterion* parent)
    : UndoRecord(kind, commands), xml_(xml), model_(model), parent_(parent) {
    if (parent_)
        parent_->AddListener(this);
}

RemoveItemUndo::~RemoveItemUndo() {
    if (parent_)
        parent_->RemoveListener(this);
}

void RemoveItemUndo::ItemDeleted(ModelItem* item) {
    if (item == parent_) {
        parent_ = nullptr;
        orphaned_ = true;
    }
}

FirstAddedItem::FirstAddedItem(Model* model, ModelItemKind kind) : model_(model), kind_(kind) {
    if (model_)
        model_->AddObserver(this);
}

FirstAddedItem::~FirstAddedItem() {
    if (model_)
        model_->RemoveObserver(this);
}

void FirstAddedItem::ItemAdded(ModelItem* item) {
    // Only the first matching addition is kept; later ones of the same kind leave item_ unchanged.
    if (!item_ && item && item->GetItemKind() == kind_)
        item_ = item;
}

void FirstAddedItem::ItemRemoving(ModelItem* item) {
    if (item == item_)
        item_ = nullptr;
}

bool RemoveItemUndo::ReadItem(ModelItem** restored) {
    UndoCommands* commands = GetCommands();
    ModelXMLDocument document(model_, commands, commands->GetConfirmFunction());
    if (!document.FromString(xml_))
        return false;
    // The removed rulers come back with their own decision makers, not as
    // the current user's.
    document.GetImportRules().measurements.SetReassign(false);
    // The item comes back under a new id: the model names it as it adds it.
    FirstAddedItem added(model_, GetKind());
    bool read = false;
    switch (GetKind()) {
        case ItemKindAlternative:
            read = document.ReadAlternative();
            break;
        case ItemKindCriterion:
            read = document.ReadCriterion(parent_);
            break;
        case ItemKindRating:
        case ItemKindWeighting:
        case ItemKindReferenceRating:
        case ItemKindDMWeighting:
            read = document.ReadMeasurement(parent_);
            break;
        // Other kinds leave read false, so ReadItem fails for them.
        default:
            break;
    }
    *restored = added.Get();
    return read;
}

bool RemoveItemUndo::Execute() {
    UndoCommands* commands = GetCommands();
    // A deleted parent sets orphaned_, and then nothing is read.
    if (!commands || !model_ || orphaned_)
        return false;
    ModelItem* restored = nullptr;
    if (!ReadItem(&restored))
        return false;
    // The parent's weightings that went with its only child weigh that
    // child again, so they follow it.
    for (const wxString& text : parentRulers_) {
        ModelXMLDocument ruler(model_, commands, commands->GetConfirmFunction());
        if (!ruler.FromString(text))
            return false;
        ruler.GetImportRules().measurements.SetReassign(false);
        // A failing ruler ends Execute with false while the item and the earlier rulers stay in
        // the model.
        if (!ruler.ReadMeasurement(parent_))
            return false;
    }
    if (values_.empty())
        return true;
    // A null restored item with values to give counts as a failure and reports the model's error.
    if (restored && model_->RestoreValuesOf(restored, values_))
        return true;
    // The item is back without its values: the model's error says why.
    if (OutputSink* sink = commands->GetOutputSink())
        sink->ReportModelError();
    return false;
}

// ---- RenameItemUndo ----

RenameItemUndo::RenameItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item, const wxString& oldName)
    : UndoRecord(kind, commands), item_(item), oldName_(oldName) {
    if (item_)
        item_->AddListener(this);
}

RenameItemUndo::~RenameItemUndo() {
    if (item_)
        item_->RemoveListener(this);
}

void RenameItemUndo::ItemDeleted(ModelItem* item) {
    if (item == item_)
        item_ = nullptr;
}

bool RenameItemUndo::Execute() {
    UndoCommands* commands = GetCommands();
    if (!item_ || !commands)
        return false;
    return commands->RenameItem(item_, oldName_);
}
