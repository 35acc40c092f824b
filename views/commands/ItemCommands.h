// The item commands: create, modify, delete, copy, paste, move and undo
// model items, with their change-log lines.
#pragma once

#include "model/ImportRules.h"
#include "model/ItemKinds.h"
#include "model/Measurement.h"
#include "views/commands/UndoCommands.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alternative;
class Criterion;
class DecisionMaker;
class ItemCommandAsker;
class Model;
class ModelItem;
class OutputSink;
class RemoveItemUndo;
class UndoKeeper;
class UndoRecord;

/// Why the user removes an item: what he is asked first. Each leaves an
/// undo record that brings the item back.
enum class DeleteReason {
    Delete, ///< asked as a delete
    Move,   ///< a tree drag's: asked as a move
    Cut,    ///< the second half of Cut, whose text is on the clipboard: not asked
};

/// Performs every command that creates, changes or removes a model item:
/// asks the open Model to make the change, leaves a single-level undo record
/// and writes one change-log line. It knows no window: the Model announces
/// each change to the views that follow it, questions go to the asker, log
/// lines and model errors to the sink. Model XML reads go through it too.
class ItemCommands : public UndoCommands {
public:
    ItemCommands();
    ~ItemCommands();

    ItemCommands(const ItemCommands&) = delete;
    ItemCommands& operator=(const ItemCommands&) = delete;

    void SetModel(Model* model) { model_ = model; }
    Model* GetModel() const override { return model_; }
    void SetAsker(ItemCommandAsker* asker) { asker_ = asker; }
    void SetOutputSink(OutputSink* sink) { sink_ = sink; }
    OutputSink* GetOutputSink() const override { return sink_; }
    /// Where undo records go; none leaves none.
    void SetUndoKeeper(UndoKeeper* keeper) { undo_ = keeper; }
    UndoKeeper* GetUndoKeeper() const { return undo_; }
    /// The asker's, or one that answers No to everything without one.
    ConfirmActionFunction GetConfirmFunction() const override;

    // ---- ItemCommandsInterface ----

    /// Without a template the model chooses the default name, and the name
    /// of the new item is offered for editing.
    bool NewAlternative(Alternative* templ, Alternative** created = nullptr) override;
    bool NewMeasurement(MeasurementKind measurementKind, Criterion* criterion, Measurement* templ,
                        Measurement** created = nullptr) override;
    bool NewCriterion(Criterion* parent, Criterion* templ, Criterion** created = nullptr) override;
    /// Interactive removals are the user's deletes (asked, with an undo
    /// record); others ask nothing and leave no record.
    bool DeleteItem(ModelItem* item, bool interactive) override;
    /// The user's removal of the item for that reason, with an undo record.
    bool DeleteItem(ModelItem* item, DeleteReason reason);
    bool LoadCriterion(Criterion* criterion, bool reportFailure) override;
    bool CheckNewMeasurement(Criterion* criterion, ModelItemKind itemKind, int decisionMakerId,
                             bool showMessage) override;
    void ClearUndo() override;
    void HoldLines() override { holdingLines_ = true; }
    void ReleaseLines(bool keep) override;
    unsigned long CountToldFailures() const override { return toldFailures_; }
    bool TakeBackPaste(const std::vector<ItemKey>& items) override;
    bool TakeBackRemoval(const wxString& name, const std::function<bool(const TakeBackProgress&)>& restore) override;

    /// Loads a criterion not loaded yet and, unless thisLevelOnly, each of
    /// its direct children; refused while the model holds an error.
    bool LoadCriterionContents(Criterion* criterion, bool thisLevelOnly);

    // ---- renaming and modifying ----

    /// Name and comments from the properties dialog, cleaned of control
    /// characters; the root criterion is never changed.
    bool ModifyItem(ModelItem* item, const wxString& name, const wxString& comments);
    /// A new name, when it differs from the current one.
    bool RenameItem(ModelItem* item, const wxString& name) override;
    /// The name rule, with its message.
    bool ValidateName(ModelItem* item, const wxString& text);

    // ---- removing, copying and moving ----

    /// The item as model XML under its kind's format.
    bool WriteItemText(ModelItem* item, wxString* format, wxString* text);
    /// Reads one item's model XML under the parent criterion (none for
    /// alternatives and reference ratings) and shows the notice of left-out
    /// references; with keepOwners rulers keep their decision makers. The
    /// items go into the model file in one unit and their lines are told
    /// together once it stands; what went in before a failure stays. The
    /// progress function, when given, is told how far the read has come.
    /// The text is UTF-8, as the clipboard's reader hands it over.
    bool PasteText(ModelItemKind itemKind, Criterion* parent, std::string utf8, bool keepOwners,
                   const std::function<void(long long done, long long total)>& progress = {});
    /// Moves the item under the parent (none for alternatives and reference
    /// ratings): deleted without a question and read back there whole, with
    /// its decision makers kept. An item that could not be read back is not
    /// touched; a move that fails after the delete is rolled back in the
    /// file and the model read again, as it was. Either failure is shown.
    /// Leaves no undo record.
    bool MoveItem(ModelItem* item, Criterion* parent, ModelItemKind itemKind);

    // ---- rulers and decision makers ----

    /// Stores the ruler's values and logs the save.
    bool SaveMeasurement(Measurement* measurement);
    /// Re-reads the measurements of every loaded criterion (other decision
    /// makers' rulers appear, go or take new names).
    bool RefreshFromStore();
    // The decision makers dialog reports their failures itself (an access
    // error ends it): these leave the model's error to it and report none.

    /// A new decision maker, "DM" or the first free "DM1", "DM2", ..., of
    /// type Decision Maker without a password; none on failure.
    DecisionMaker* NewDecisionMaker();
    /// Writes the decision maker's new values (an empty name keeps the
    /// old one) and logs the change under the name it had.
    bool ModifyDecisionMaker(DecisionMaker* decisionMaker, const wxString& name, const wxString& passwordHash,
                             const wxString& comments, int type);
    /// Removes the decision maker with every ruler he owns.
    bool DeleteDecisionMaker(DecisionMaker* decisionMaker);

    /// "Error: cannot copy criterion." and the like, through the asker.
    void ShowCannot(const wxString& action, ModelItem* item) const;

    /// The parent criterion of a criterion or attached measurement.
    static Criterion* ParentOfItem(ModelItem* item);

private:
    bool Fail();
    void Log(const wxString& line);
    void ShowError(const wxString& message) const;
    void SetUndo(std::unique_ptr<UndoRecord> record);
    /// A new item's record, or, inside a paste, its place in the paste's.
    void RecordAdded(ModelItem* item);
    /// The record that takes back the paste of what was added since it
    /// began, or none when it cannot be taken back whole.
    std::unique_ptr<UndoRecord> MakePasteRecord(ModelItemKind itemKind, Criterion* parent);
    /// The question the reason asks (none for a cut), then the delete
    /// permission.
    bool ConfirmRemoval(ModelItem* item, DeleteReason reason);
    /// Removes the item, asked and recorded for the user's reason, silently
    /// without one. Given kept, the record that would undo the removal goes
    /// there instead of to the undo keeper, asked or not.
    bool RemoveItem(ModelItem* item, std::optional<DeleteReason> reason, std::unique_ptr<RemoveItemUndo>* kept);
    void KeepRemoval(bool recordForUser, std::unique_ptr<RemoveItemUndo> record, std::unique_ptr<RemoveItemUndo>* kept);
    bool DeleteAlternative(Alternative* alternative, std::optional<DeleteReason> reason,
                           std::unique_ptr<RemoveItemUndo>* kept);
    bool DeleteCriterion(Criterion* criterion, std::optional<DeleteReason> reason,
                         std::unique_ptr<RemoveItemUndo>* kept);
    bool DeleteMeasurement(Measurement* measurement, std::optional<DeleteReason> reason,
                           std::unique_ptr<RemoveItemUndo>* kept);
    bool ModifyAlternative(Alternative* alternative, const wxString& name, const wxString& comments, bool isRename);
    bool ModifyCriterion(Criterion* criterion, const wxString& name, const wxString& comments, bool isRename);
    bool ModifyMeasurement(Measurement* measurement, const wxString& name, const wxString& comments, bool isRename);
    bool RefreshCriterion(Criterion* criterion);

    Model* model_ = nullptr;
    ItemCommandAsker* asker_ = nullptr;
    OutputSink* sink_ = nullptr;
    UndoKeeper* undo_ = nullptr;
    /// Errors shown and model failures reported; ShowError is const.
    mutable unsigned long toldFailures_ = 0;
    bool holdingLines_ = false;
    wxArrayString heldLines_;
    /// While a paste reads, every item it adds, the pasted item first, and
    /// whether it did anything that deleting them would not take back.
    bool pasting_ = false;
    std::vector<ModelItem*> pasteAdded_;
    bool pasteUndoable_ = true;
};
