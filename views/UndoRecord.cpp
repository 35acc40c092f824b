#include "views/UndoRecord.h"

#include "model/Criterion.h"
#include "model/ModelXMLDocument.h"
#include "views/ItemCommands.h"

#include <memory>

// ---- AddItemUndo ----

AddItemUndo::AddItemUndo(ItemCommands* controller, ModelItemKind kind, ModelItem* item)
    : UndoRecord(kind, controller), item_(item) {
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
    ItemCommands* controller = GetController();
    if (!item_ || !controller)
        return false;
    ModelItem* item = item_;
    item_->RemoveListener(this);
    item_ = nullptr;
    return controller->DeleteItem(item, false);
}

// ---- RemoveItemUndo ----

RemoveItemUndo::RemoveItemUndo(ItemCommands* controller, ModelItemKind kind, const wxString& xml, Model* model,
                               Criterion* parent)
    : UndoRecord(kind, controller), xml_(xml), model_(model), parent_(parent) {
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

bool RemoveItemUndo::Execute() {
    ItemCommands* controller = GetController();
    if (!controller || !model_ || orphaned_)
        return false;
    ModelXMLDocument document(model_, controller, controller->GetConfirmFunction());
    if (!document.FromString(xml_))
        return false;
    // The removed rulers come back with their own decision makers, not as
    // the current user's.
    document.GetImportRules().measurements.SetReassign(false);
    switch (GetKind()) {
        case ItemKindAlternative:
            return document.ReadAlternative();
        case ItemKindCriterion:
            return document.ReadCriterion(parent_);
        case ItemKindRating:
        case ItemKindWeighting:
        case ItemKindReferenceRating:
        case ItemKindDMWeighting:
            return document.ReadMeasurement(parent_);
        default:
            return false;
    }
}

// ---- RenameItemUndo ----

RenameItemUndo::RenameItemUndo(ItemCommands* controller, ModelItemKind kind, ModelItem* item, const wxString& oldName)
    : UndoRecord(kind, controller), item_(item), oldName_(oldName) {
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
    ItemCommands* controller = GetController();
    if (!item_ || !controller)
        return false;
    return controller->RenameItem(item_, oldName_);
}
