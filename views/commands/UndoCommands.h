// What an undo record takes its command back through.
#pragma once

#include "model/ImportRules.h"
#include "model/ItemCommandsInterface.h"
#include "model/ItemKinds.h"

#include <functional>
#include <vector>

class Model;
class ModelItem;
class OutputSink;
class wxString;

/// An item named by its kind and id, which outlive the item's object.
struct ItemKey {
    ModelItemKind kind;
    int id;
};

/// The item commands as the undo records see them. A record reverses its
/// command through the commands again, so the reversal passes the same
/// checks and writes its own log lines; the records know only this much of
/// the commands that make them.
class UndoCommands : public ItemCommandsInterface {
public:
    /// The model the commands work on; none while no model is open.
    virtual Model* GetModel() const = 0;
    /// A new name, when it differs from the current one.
    virtual bool RenameItem(ModelItem* item, const wxString& name) = 0;
    /// How a record's model XML read asks its questions.
    virtual ConfirmActionFunction GetConfirmFunction() const = 0;
    /// Where a record's own log lines go; none writes none.
    virtual OutputSink* GetOutputSink() const = 0;
    /// Takes a paste back: deletes the pasted item, the first, with
    /// everything below it, and then the others, without a question, in one
    /// unit in the model file, all or none. Items the model no longer holds
    /// are passed over; none at all when the pasted item is gone.
    virtual bool TakeBackPaste(const std::vector<ItemKey>& items) = 0;
    /// How a take-back tells how far it has come: done of total, or some
    /// way when total is 0.
    using TakeBackProgress = std::function<void(long long done, long long total)>;
    /// Takes a removal of the named item back: restore reads it in again,
    /// telling its progress, under a progress dialog and in one unit in the
    /// model file, all or none; its lines are told once it stands, and a
    /// failure is told to the user.
    virtual bool TakeBackRemoval(const wxString& name, const std::function<bool(const TakeBackProgress&)>& restore) = 0;

protected:
    ~UndoCommands() = default;
};
