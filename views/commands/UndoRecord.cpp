#include "views/commands/UndoRecord.h"

#include "model/Criterion.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"

#include <memory>
#include <utility>

namespace {
/// The model the commands work on; none without commands.
Model* ModelOf(const UndoRecord& record) {
    return record.GetCommands() ? record.GetCommands()->GetModel() : nullptr;
}
} // namespace

// ---- AddItemUndo ----

AddItemUndo::AddItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item)
    : UndoRecord(kind, commands), id_(item ? item->GetID() : -1) {}

ModelItem* AddItemUndo::GetItem() const {
    Model* model = ModelOf(*this);
    return model && id_ >= 0 ? model->FindLoadedItem(GetKind(), id_) : nullptr;
}

bool AddItemUndo::Execute() {
    ModelItem* item = GetItem();
    return item && GetCommands()->DeleteItem(item, false);
}

// ---- PasteUndo ----

PasteUndo::PasteUndo(UndoCommands* commands, ModelItemKind kind, std::vector<ItemKey> items)
    : UndoRecord(kind, commands), items_(std::move(items)) {}

bool PasteUndo::Execute() {
    return GetCommands() && !items_.empty() && GetCommands()->TakeBackPaste(items_);
}

// ---- RemoveItemUndo ----

RemoveItemUndo::RemoveItemUndo(UndoCommands* commands, ModelItemKind kind, const wxString& name, std::string xml,
                               Model* model, Criterion* parent)
    : UndoRecord(kind, commands), name_(name), xml_(std::move(xml)), model_(model),
      parentId_(parent ? parent->GetID() : -1) {}

Criterion* RemoveItemUndo::GetParentCriterion() const {
    if (!model_ || parentId_ < 0)
        return nullptr;
    return static_cast<Criterion*>(model_->FindLoadedItem(ItemKindCriterion, parentId_));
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
    if (!item_ && item && item->GetItemKind() == kind_)
        item_ = item;
}

void FirstAddedItem::ItemRemoving(ModelItem* item) {
    if (item == item_)
        item_ = nullptr;
}

bool RemoveItemUndo::ReadItem(Criterion* parent, const UndoCommands::TakeBackProgress& tell, ModelItem** restored) {
    UndoCommands* commands = GetCommands();
    ModelXMLDocument document(model_, commands, commands->GetConfirmFunction());
    // Thousands of items take a while to parse and to read in.
    document.SetProgress([&tell](long long done, long long total) {
        tell(done, total);
        return true;
    });
    if (!document.FromUtf8(xml_))
        return false;
    // The removed rulers come back with their own decision makers, not as
    // the current user's.
    document.GetImportRules().measurements.SetReassign(false);
    // The item comes back under a new id: the model names it as it adds it.
    FirstAddedItem added(model_, GetKind());
    const bool read = GetKind() != ItemKindDecisionMaker && document.ReadItem(GetKind(), parent);
    *restored = added.Get();
    return read;
}

bool RemoveItemUndo::Restore(Criterion* parent, const UndoCommands::TakeBackProgress& tell) {
    UndoCommands* commands = GetCommands();
    ModelItem* restored = nullptr;
    if (!ReadItem(parent, tell, &restored))
        return false;
    // The parent's weightings that went with its only child weigh that
    // child again, so they follow it.
    for (const std::string& text : parentRulers_) {
        tell(0, 0);
        ModelXMLDocument ruler(model_, commands, commands->GetConfirmFunction());
        if (!ruler.FromUtf8(text))
            return false;
        ruler.GetImportRules().measurements.SetReassign(false);
        if (!ruler.ReadMeasurement(parent))
            return false;
    }
    if (values_.empty())
        return true;
    tell(0, 0);
    // Without its values the item is not back as it was; the model's error
    // says why.
    return restored && model_->RestoreValuesOf(restored, values_);
}

bool RemoveItemUndo::Execute() {
    UndoCommands* commands = GetCommands();
    if (!commands || !model_)
        return false;
    Criterion* parent = GetParentCriterion();
    if (parentId_ >= 0 && !parent)
        return false;
    return commands->TakeBackRemoval(
        name_, [this, parent](const UndoCommands::TakeBackProgress& tell) { return Restore(parent, tell); });
}

// ---- RenameItemUndo ----

RenameItemUndo::RenameItemUndo(UndoCommands* commands, ModelItemKind kind, ModelItem* item, const wxString& oldName)
    : UndoRecord(kind, commands), id_(item ? item->GetID() : -1), oldName_(oldName) {}

ModelItem* RenameItemUndo::GetItem() const {
    Model* model = ModelOf(*this);
    return model && id_ >= 0 ? model->FindLoadedItem(GetKind(), id_) : nullptr;
}

bool RenameItemUndo::Execute() {
    ModelItem* item = GetItem();
    return item && GetCommands()->RenameItem(item, oldName_);
}
