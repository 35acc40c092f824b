/*
 * Carries out the item commands on the model: creating, deleting, renaming and editing
 * alternatives, criteria and measurements, copying, pasting and moving them as model XML, undoing
 * pastes and deletes, and adding, editing and removing decision makers. Questions, errors, notices
 * and progress go to the asker; log lines and model errors go to the sink; undo records go to the
 * undo keeper, and each of the three may be absent. The commands share some state. toldFailures_
 * counts the errors the user has already been shown. Log lines are held while a change unit is
 * open and are released or dropped once it commits or fails. While pasting_ is set, added items
 * are collected into pasteAdded_ so that a single record can take back the whole paste. Each
 * delete writes the item out as XML before removing it, so that its RemoveItemUndo can read it
 * back.
 */
#include "views/commands/ItemCommands.h"

#include "model/Criterion.h"
#include "model/ImportRules.h"
#include "model/ItemKindNames.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelChangeUnit.h"
#include "model/ModelXMLDocument.h"
#include "storage/WeightingMode.h"
#include "views/commands/ItemCommandAsker.h"
#include "views/commands/OutputSink.h"
#include "views/commands/UndoKeeper.h"
#include "views/commands/UndoRecord.h"
#include "views/shared/ViewTexts.h"

#include <wx/intl.h>

#include <string>
#include <utility>

namespace {
// Format for ShowCannot: the first %s is the action and the second the item's kind name, both
// lowercased there.
const wchar_t* const kCannotText = L"Error: cannot %s %s.";
const wchar_t* const kPasteTitle = L"Paste";
const wchar_t* const kPastedCriterionNotice =
    L"The pasted criterion or its child criteria contain ratings or weightings that refer to model items that do not "
    L"exist.  The references were removed from the ratings/weightings.";
const wchar_t* const kPastedRatingNotice = L"The pasted rating refers to one or more alternatives that do not exist. "
                                           L"The missing alternatives were removed from the rating.";
const wchar_t* const kPastedWeightingNotice = L"The pasted weighting refers to one or more criteria that do not "
                                              L"exist.  The missing criteria were removed from the weighting.";
const wchar_t* const kPastedDMWeightingNotice =
    L"The pasted weighting refers to one or more decision makers that do not exist.  The missing decision makers "
    L"were removed from the weighting.";
// Shown only when the read failed and no command has told the user anything since the paste began.
const wchar_t* const kPasteFailed = L"The pasted data could not be added in whole: it is invalid or could not be "
                                    L"stored. What went in before the failure stays.";
// Followed by at most kLeftOutShown of the document's left-out lines, one per line.
const wchar_t* const kPasteLeftOut = L"The pasted data was added, but these items were left out:";
// Shown when the change unit could not start, or when the paste did not commit and was taken back.
const wchar_t* const kPasteNotStored = L"The pasted data could not be stored, and none of it was added.";
const wchar_t* const kPasteNotTakenBack = L"The paste could not be undone: the model file could not be written. "
                                          L"Nothing was removed.";
const wchar_t* const kRemovalNotTakenBack = L"The delete could not be undone: the model file could not be written. "
                                            L"Nothing was brought back.";
// Enough lines to see what happened without a box taller than the screen.
constexpr size_t kLeftOutShown = 15;
// The move messages take the lowercased kind name first and the item's name second.
const wchar_t* const kMoveRestored = L"The %s \"%s\" could not be moved there and was put back where it was.";
// Its arguments are the kind name, the item name, ModelItem::MaxNameLength and the characters a
// name may not hold.
const wchar_t* const kMoveRefused =
    L"The %s \"%s\" was not moved and stays where it was: it holds a name, comment or value that cannot be read "
    L"back. A name cannot be empty, exceed %d characters, or contain the characters '%s'.";
const wchar_t* const kMoveNotStarted = L"The %s \"%s\" could not be moved: the model file could not be written.";

// Picks the notice for a paste whose references to missing items were dropped; other kinds get an
// empty string, and PasteText shows nothing for them.
wxString NoticeFor(ModelItemKind itemKind) {
    switch (itemKind) {
        case ItemKindCriterion:
            return wxGetTranslation(kPastedCriterionNotice);
        case ItemKindRating:
        case ItemKindReferenceRating:
            return wxGetTranslation(kPastedRatingNotice);
        case ItemKindWeighting:
            return wxGetTranslation(kPastedWeightingNotice);
        case ItemKindDMWeighting:
            return wxGetTranslation(kPastedDMWeightingNotice);
        default:
            return wxString();
    }
}

// Confirm function used when there is no asker: every question that model XML reads ask is
// answered ConfirmNo.
int AnswerNo(const wxString&, const wxString&) {
    return ConfirmNo;
}

/// The asker's progress for the life of a long step.
class ShownProgress {
public:
    // Begins the step on construction and ends it on destruction, so each early return in a
    // command still ends the step exactly once; a null asker turns every call into nothing.
    ShownProgress(ItemCommandAsker* asker, const wxString& message) : asker_(asker) {
        if (asker_)
            asker_->BeginProgress(message);
    }
    ~ShownProgress() {
        if (asker_)
            asker_->EndProgress();
    }
    // Copying would end the same step twice.
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

    /// Some way further: done of total, or of no known total.
    void Tell(long long done = 0, long long total = 0) const {
        if (asker_)
            asker_->TellProgress(done, total);
    }
    /// Tell, for the model's ticks; valid while this lives.
    std::function<void()> Ticks() const {
        // The lambda captures this, so it must not be called after the ShownProgress is destroyed;
        // DeleteCriterion passes it only to a call that finishes while its progress still lives.
        return [this] {
            Tell();
        };
    }

private:
    ItemCommandAsker* asker_;
};

/// Whether the item is the criterion or lies below it.
bool IsInside(ModelItem* item, const Criterion* top) {
    // A criterion starts the walk at itself and a measurement at its criterion; any other kind,
    // such as an alternative, starts at null and is never inside. For example, a rating on a
    // grandchild of top walks grandchild, child, top and returns true.
    Criterion* criterion = nullptr;
    if (item->GetItemKind() == ItemKindCriterion)
        criterion = static_cast<Criterion*>(item);
    else if (IsMeasurementKind(item->GetItemKind()))
        criterion = static_cast<Measurement*>(item)->GetCriterion();
    for (; criterion; criterion = criterion->GetParent())
        if (criterion == top)
            return true;
    return false;
}
} // namespace

ItemCommands::ItemCommands() = default;

ItemCommands::~ItemCommands() = default;

// Without an asker, reads answer no to their four-answer questions instead of blocking.
ConfirmActionFunction ItemCommands::GetConfirmFunction() const {
    return asker_ ? asker_->GetConfirmFunction() : ConfirmActionFunction(&AnswerNo);
}

// ---- helpers ----

bool ItemCommands::Fail() {
    // Counts a failure only when a sink can report it; callers compare toldFailures_ before and
    // after a step to learn whether the user has already been told. It always returns false, so
    // callers write return Fail().
    if (sink_) {
        ++toldFailures_;
        sink_->ReportModelError();
    }
    return false;
}

void ItemCommands::Log(const wxString& line) {
    // While lines are held they are buffered, so a change unit that fails leaves nothing in the
    // log.
    if (holdingLines_)
        heldLines_.Add(line);
    else if (sink_)
        sink_->AddLogLine(line);
}

// The swap empties heldLines_ in every case, so lines from a unit that did not commit are dropped
// rather than held over into the next command.
void ItemCommands::ReleaseLines(bool keep) {
    holdingLines_ = false;
    wxArrayString lines;
    lines.swap(heldLines_);
    if (keep && sink_ && !lines.IsEmpty())
        sink_->AddLogLines(lines);
}

// Counts toward toldFailures_ only when an asker exists to show the message.
void ItemCommands::ShowError(const wxString& message) const {
    if (asker_) {
        ++toldFailures_;
        asker_->ShowError(message);
    }
}

// Outside a paste, the new record replaces the keeper's current one; with no keeper it is dropped.
void ItemCommands::SetUndo(std::unique_ptr<UndoRecord> record) {
    // A paste makes its own record once it stands; a change inside it that
    // is not an addition (none is expected) would not be taken back by it.
    if (pasting_) {
        pasteUndoable_ = false;
        return;
    }
    if (undo_)
        undo_->SetRecord(std::move(record));
}

// During a paste, items are collected in the order the reader adds them, so the pasted item comes
// first; otherwise each addition gets its own AddItemUndo.
void ItemCommands::RecordAdded(ModelItem* item) {
    if (pasting_)
        pasteAdded_.push_back(item);
    else
        SetUndo(std::make_unique<AddItemUndo>(this, item->GetItemKind(), item));
}

// Returns null, so that no undo is offered, when a non-addition happened during the paste, nothing
// was added, or the first item added is not of the pasted kind under the given parent.
std::unique_ptr<UndoRecord> ItemCommands::MakePasteRecord(ModelItemKind itemKind, Criterion* parent) {
    // The first item added is the pasted one, which the rest goes below;
    // anything else first, and the paste is not one that can be undone.
    ModelItem* top = pasteAdded_.empty() ? nullptr : pasteAdded_.front();
    if (!pasteUndoable_ || !top || top->GetItemKind() != itemKind)
        return nullptr;
    if (itemKind == ItemKindCriterion && static_cast<Criterion*>(top)->GetParent() != parent)
        return nullptr;
    if (IsMeasurementKind(itemKind) && static_cast<Measurement*>(top)->GetCriterion() != parent)
        return nullptr;
    // What went below the pasted item goes with it; what the paste made
    // elsewhere for it goes after it, the last made first.
    std::vector<ItemKey> items{{top->GetItemKind(), top->GetID()}};
    const Criterion* topCriterion = itemKind == ItemKindCriterion ? static_cast<Criterion*>(top) : nullptr;
    // Walks backwards and stops before index 0, the top that is already first. For example, with
    // [C, child of C, rating on the child, alternative X] and C a criterion, only X is pushed,
    // because the child and the rating are removed along with C.
    for (size_t i = pasteAdded_.size(); i-- > 1;) {
        ModelItem* item = pasteAdded_[i];
        // When a measurement is pasted, nothing else lies below it, so every later item is added
        // to the record.
        const bool below = topCriterion ? IsInside(item, topCriterion) : item == top;
        if (!below)
            items.push_back({item->GetItemKind(), item->GetID()});
    }
    return std::make_unique<PasteUndo>(this, itemKind, std::move(items));
}

// A paste or move that cannot be undone as a whole also drops the previous record, so Undo does
// not act on a model that has changed since.
void ItemCommands::ClearUndo() {
    if (undo_)
        undo_->SetRecord(nullptr);
}

// Does nothing for a null item.
void ItemCommands::ShowCannot(const wxString& action, ModelItem* item) const {
    if (item)
        ShowError(wxString::Format(wxGetTranslation(kCannotText), action.Lower(), item->GetKindName().Lower()));
}

// Criteria give their parent and measurements their criterion; alternatives, other kinds and null
// give null.
Criterion* ItemCommands::ParentOfItem(ModelItem* item) {
    if (!item)
        return nullptr;
    if (item->GetItemKind() == ItemKindCriterion)
        return static_cast<Criterion*>(item)->GetParent();
    if (IsMeasurementKind(item->GetItemKind()))
        return static_cast<Measurement*>(item)->GetCriterion();
    return nullptr;
}

// ---- loading ----

bool ItemCommands::LoadCriterionContents(Criterion* criterion, bool thisLevelOnly) {
    // Refuses at once while the model still carries an error. It loads the criterion and then each
    // direct child with thisLevelOnly set, so the criterion and its children are loaded but not
    // the grandchildren.
    if (!model_ || !criterion || model_->GetLastError() != ModelErrorNone)
        return false;
    if (!criterion->IsLoaded()) {
        model_->LoadCriterion(criterion);
        if (model_->GetLastError() != ModelErrorNone)
            return false;
    }
    // The recursive call passes true, so the recursion ends at the children.
    if (!thisLevelOnly) {
        for (size_t i = 0; i < criterion->GetChildCount(); ++i)
            if (!LoadCriterionContents(criterion->GetChild(i), true))
                return false;
    }
    return true;
}

// Reports a failure through the sink only when asked; the loaded state is returned either way.
bool ItemCommands::LoadCriterion(Criterion* criterion, bool reportFailure) {
    const bool loaded = LoadCriterionContents(criterion, false);
    if (!loaded && reportFailure)
        Fail();
    return loaded;
}

// ---- creating ----

bool ItemCommands::CheckNewMeasurement(Criterion* criterion, ModelItemKind itemKind, int decisionMakerId,
                                       bool showMessage) {
    // The permission check comes first. Reference ratings may be made with no criterion, but every
    // other kind needs a criterion whose contents load.
    if (!model_ || !model_->GetPermissionChecker().CheckPermission(Operation::Add, itemKind))
        return false;
    if (itemKind != ItemKindReferenceRating && (!criterion || !LoadCriterionContents(criterion, false)))
        return false;
    const int mode = model_->GetWeightParadigm();

    wxString message;
    bool allowed = true;
    // Ratings go only on leaves. Weightings go only on branches, and only for the current user
    // unless the mode is WeightingModeEditWeightings. DM weightings go on leaves in per-criterion
    // mode and otherwise only on the root. The weighting refusals return with no message.
    switch (itemKind) {
        case ItemKindRating:
            if (!criterion->IsLeaf()) {
                message = wxGetTranslation(UiTexts::CannotAddRatingToParent);
                allowed = false;
            }
            break;
        case ItemKindWeighting:
            if (!criterion->IsBranch())
                return false;
            if (mode != WeightingModeEditWeightings && decisionMakerId != model_->GetCurrentUser().GetID())
                return false;
            break;
        case ItemKindDMWeighting: {
            const bool fits = mode == WeightingModePerCriterion ? criterion->IsLeaf() : !criterion->GetParent();
            if (!fits) {
                message = wxGetTranslation(UiTexts::CannotAddDMWeighting);
                allowed = false;
            }
            break;
        }
        default:
            break;
    }
    // At most one measurement of a kind per criterion for each decision maker. For example, if the
    // decision maker already has one rating on the criterion, the count is 1 and creating a second
    // is refused with "Only one rating can be created per criterion."
    if (allowed && criterion &&
        criterion->CountMeasurements(decisionMakerId, MeasurementKindOfItemKind(itemKind)) > 0) {
        message =
            wxString::Format(_("Only one %s can be created per criterion."), MeasurementItemKindName(itemKind).Lower());
        allowed = false;
    }
    // Refusals that set no message stay silent even when a message was requested.
    if (!allowed && showMessage && !message.empty())
        ShowError(message);
    return allowed;
}

// A template supplies the name, comments and reference flag. When the caller asks for the created
// pointer, it gets the item and no name editing is offered; otherwise the asker may offer the name
// for editing.
bool ItemCommands::NewAlternative(Alternative* templ, Alternative** created) {
    if (created)
        *created = nullptr;
    if (!model_)
        return false;
    Alternative* alternative =
        templ ? model_->CreateAlternative(templ->GetName(), templ->GetComments(), templ->IsReference())
              : model_->CreateAlternative(wxString(), wxString(), false);
    // The model's error is checked as well as the pointer, so a partial creation is still reported
    // as a failure.
    if (model_->GetLastError() != ModelErrorNone || !alternative)
        return Fail();
    if (created)
        *created = alternative;
    else if (asker_)
        asker_->EditNewItemName(alternative);
    const wxString format = alternative->IsReference() ? wxGetTranslation(UiTexts::LogNewReferenceAlternative)
                                                       : wxGetTranslation(UiTexts::LogNewAlternative);
    // During a paste this only collects the item; otherwise it sets an undo record for the
    // addition.
    RecordAdded(alternative);
    Log(wxString::Format(format, alternative->GetName()));
    return true;
}

bool ItemCommands::NewCriterion(Criterion* parent, Criterion* templ, Criterion** created) {
    if (created)
        *created = nullptr;
    if (!parent || !model_)
        return false;
    if (!LoadCriterionContents(parent, false))
        return false;
    // A leaf that already holds ratings cannot become a branch; the message in per-criterion mode
    // also names DM weightings.
    if (parent->IsLeaf() && parent->GetRatingCount(&model_->GetStore()) != 0) {
        ShowError(wxGetTranslation(model_->GetWeightParadigm() == WeightingModePerCriterion
                                       ? UiTexts::CannotAddChildToRatedOrDMWeightedCriterion
                                       : UiTexts::CannotAddChildToRatedCriterion));
        return false;
    }
    Criterion* criterion = templ ? model_->CreateCriterion(parent, templ->GetName(), templ->GetComments())
                                 : model_->CreateCriterion(parent, wxString(), wxString());
    if (model_->GetLastError() != ModelErrorNone || !criterion)
        return Fail();
    if (created)
        *created = criterion;
    // A blank new criterion has nothing stored under it, so it is marked loaded without a read. A
    // criterion made from a template loads from the store instead; the result of that load is not
    // checked.
    if (!templ) {
        criterion->SetLoaded(true);
        if (asker_)
            asker_->EditNewItemName(criterion);
    } else {
        LoadCriterionContents(criterion, false);
        // The model gives a new criterion its parent's direction of
        // preference; a template (an imported or restored criterion) brings
        // its own.
        if (criterion->IsPreferredHigher() != templ->IsPreferredHigher() &&
            !model_->EditCriterion(criterion, criterion->GetName(), criterion->GetComments(),
                                   templ->IsPreferredHigher()))
            return Fail();
    }
    RecordAdded(criterion);
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewCriterion), criterion->GetName()));
    return true;
}

bool ItemCommands::NewMeasurement(MeasurementKind measurementKind, Criterion* criterion, Measurement* templ,
                                  Measurement** created) {
    if (created)
        *created = nullptr;
    if (!model_)
        return false;
    // A criterion that is null or fails to load is accepted only when the template is a reference
    // measurement.
    const bool loaded = criterion && LoadCriterionContents(criterion, false);
    if (!loaded && !(templ && templ->IsReference()))
        return false;
    // A template also carries its measurement kind, reference flag and decision maker, and in that
    // case the measurementKind argument is not used.
    Measurement* measurement =
        templ ? model_->CreateMeasurement(criterion, templ->GetName(), templ->GetComments(),
                                          templ->GetMeasurementKind(), templ->IsReference(), templ->GetDecisionMaker())
              : model_->CreateMeasurement(criterion, wxString(), wxString(), measurementKind, false, nullptr);
    if (model_->GetLastError() != ModelErrorNone || !measurement)
        return Fail();
    if (created)
        *created = measurement;
    else if (asker_)
        asker_->EditNewItemName(measurement);
    RecordAdded(measurement);
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewItem), measurement->GetKindName().Lower(),
                         measurement->GetName()));
    return true;
}

// ---- removing ----

bool ItemCommands::ConfirmRemoval(ModelItem* item, DeleteReason reason) {
    // A cut asks nothing. A move or delete asks yes or no and is refused when there is no asker or
    // the answer is no. Read-only measurements are refused before the Delete permission is
    // checked.
    if (!item || !model_)
        return false;
    if (reason != DeleteReason::Cut) {
        const wxString question =
            wxGetTranslation(reason == DeleteReason::Move ? UiTexts::ConfirmMovePrefix : UiTexts::ConfirmDeletePrefix) +
            item->GetKindName().Lower() + wxS(" \"") + item->GetName() + wxS("\"?");
        if (!asker_ || !asker_->AskYesNo(question))
            return false;
    }
    if (IsMeasurementKind(item->GetItemKind()) && static_cast<Measurement*>(item)->IsReadOnly())
        return false;
    return model_->GetPermissionChecker().CheckPermission(Operation::Delete, item->GetItemKind());
}

// A non-interactive delete passes no reason, so it asks nothing and records no undo.
bool ItemCommands::DeleteItem(ModelItem* item, bool interactive) {
    return RemoveItem(item, interactive ? std::optional<DeleteReason>(DeleteReason::Delete) : std::nullopt, nullptr);
}

bool ItemCommands::DeleteItem(ModelItem* item, DeleteReason reason) {
    return RemoveItem(item, reason, nullptr);
}

// When kept is non-null, the removal's undo record goes to the caller instead of the keeper. Kinds
// other than alternatives, criteria and measurements return false.
bool ItemCommands::RemoveItem(ModelItem* item, std::optional<DeleteReason> reason,
                              std::unique_ptr<RemoveItemUndo>* kept) {
    if (!item)
        return false;
    // Deleting what a paste added would not bring back what it replaced.
    if (pasting_)
        pasteUndoable_ = false;
    const ModelItemKind kind = item->GetItemKind();
    if (IsMeasurementKind(kind))
        return DeleteMeasurement(static_cast<Measurement*>(item), reason, kept);
    if (kind == ItemKindAlternative)
        return DeleteAlternative(static_cast<Alternative*>(item), reason, kept);
    if (kind == ItemKindCriterion)
        return DeleteCriterion(static_cast<Criterion*>(item), reason, kept);
    return false;
}

// A caller's request for the record takes priority; without one, the record goes to the undo
// keeper only when the removal came from a user reason.
void ItemCommands::KeepRemoval(bool recordForUser, std::unique_ptr<RemoveItemUndo> record,
                               std::unique_ptr<RemoveItemUndo>* kept) {
    if (kept)
        *kept = std::move(record);
    else if (recordForUser)
        SetUndo(std::move(record));
}

bool ItemCommands::DeleteAlternative(Alternative* alternative, std::optional<DeleteReason> reason,
                                     std::unique_ptr<RemoveItemUndo>* kept) {
    // Every refusal, including a no answer or a failed permission check, goes through Fail and is
    // counted.
    if (!alternative || !model_ || (reason && !ConfirmRemoval(alternative, *reason)))
        return Fail();
    // The XML and the rating values are gathered before the delete, while the model still holds
    // them; a failure at this point leaves the model untouched.
    const bool recorded = reason || kept;
    std::string xml;
    std::vector<RulerValue> values;
    if (recorded) {
        ModelXMLDocument document(model_, this, GetConfirmFunction());
        if (!document.WriteAlternative(alternative))
            return Fail();
        xml = document.ToUtf8();
        // Its places on every decision maker's ratings go with it.
        if (!model_->CollectValuesOf(alternative, values))
            return Fail();
    }
    // The model hands back ownership of the removed alternative, so its name and reference flag
    // can still be read for the record and the log.
    const std::unique_ptr<Alternative> removed = model_->DeleteAlternative(alternative);
    if (!removed)
        return Fail();
    if (recorded) {
        auto record = std::make_unique<RemoveItemUndo>(this, ItemKindAlternative, removed->GetName(), std::move(xml),
                                                       model_, nullptr);
        record->SetValues(std::move(values));
        KeepRemoval(reason.has_value(), std::move(record), kept);
    }
    const wxString format = removed->IsReference() ? wxGetTranslation(UiTexts::LogReferenceAlternativeDeleted)
                                                   : wxGetTranslation(UiTexts::LogAlternativeDeleted);
    Log(wxString::Format(format, removed->GetName()));
    return true;
}

bool ItemCommands::DeleteCriterion(Criterion* criterion, std::optional<DeleteReason> reason,
                                   std::unique_ptr<RemoveItemUndo>* kept) {
    // The root criterion is never deleted.
    if (!criterion || !criterion->GetParent() || !model_ || (reason && !ConfirmRemoval(criterion, *reason)))
        return Fail();
    // Taken before the delete, because after it the removed criterion's own parent link cannot be
    // relied on.
    Criterion* parent = criterion->GetParent();
    // A criterion holding thousands takes a moment to write down and to
    // delete: the windows stay painted under a progress dialog.
    const ShownProgress progress(asker_, wxString::Format(_("Deleting '%s'..."), criterion->GetName()));
    const bool recorded = reason || kept;
    std::string xml;
    std::vector<RulerValue> values;
    std::vector<std::string> parentRulers;
    if (recorded) {
        {
            ModelXMLDocument document(model_, this, GetConfirmFunction());
            // Every owner's rulers go into the record, so that Undo brings
            // back the other decision makers' ratings too.
            document.GetFilter().SelectAllDecisionMakers();
            // Returning true lets the writer go on; every progress report becomes a tick of no
            // known total.
            document.SetProgress([&progress](long long, long long) {
                progress.Tell();
                return true;
            });
            if (!document.WriteCriterion(criterion))
                return Fail();
            // Kept as the writer makes it: the text of thousands of items
            // is told as it grows, and read back without a conversion.
            xml = document.ToUtf8();
            progress.Tell();
        }
        // The text of thousands of items is a moment's work to let go of
        // as well, and so is what the allocator does with it afterwards.
        progress.Tell();
        // Its places on the parent's weightings go with it; so do those
        // weightings themselves when it is the parent's only child.
        if (!model_->CollectValuesOf(criterion, values))
            return Fail();
        progress.Tell();
        // When the parent is not the root and this is its only child, the parent's weightings are
        // removed as well, so each is written out for the record with all owners' values.
        if (parent->GetParent() && parent->GetChildCount() == 1) {
            for (size_t i = 0; i < parent->GetMeasurementCount(); ++i) {
                ModelXMLDocument ruler(model_, this, GetConfirmFunction());
                ruler.GetFilter().SelectAllDecisionMakers();
                if (!ruler.WriteMeasurement(parent->GetMeasurement(i)))
                    return Fail();
                parentRulers.push_back(ruler.ToUtf8());
            }
        }
    }
    // The ticks callback is valid here because progress lives until the function returns.
    const std::unique_ptr<Criterion> removed = model_->DeleteCriterion(criterion, progress.Ticks());
    if (!removed)
        return Fail();
    // The parent is stored in the record so that Undo can read the criterion back under it.
    if (recorded) {
        auto record = std::make_unique<RemoveItemUndo>(this, ItemKindCriterion, removed->GetName(), std::move(xml),
                                                       model_, parent);
        record->SetValues(std::move(values));
        record->SetParentRulers(std::move(parentRulers));
        KeepRemoval(reason.has_value(), std::move(record), kept);
    }
    Log(wxString::Format(wxGetTranslation(UiTexts::LogCriterionDeleted), removed->GetName()));
    return true;
}

bool ItemCommands::DeleteMeasurement(Measurement* measurement, std::optional<DeleteReason> reason,
                                     std::unique_ptr<RemoveItemUndo>* kept) {
    if (!measurement || !model_ || (reason && !ConfirmRemoval(measurement, *reason)))
        return Fail();
    // The criterion and kind are read before the delete, because the record needs them afterwards.
    Criterion* criterion = measurement->GetCriterion();
    const ModelItemKind kind = measurement->GetItemKind();
    const bool recorded = reason || kept;
    std::string xml;
    if (recorded) {
        ModelXMLDocument document(model_, this, GetConfirmFunction());
        // All decision makers' values go into the record, not only the current user's.
        document.GetFilter().SelectAllDecisionMakers();
        if (!document.WriteMeasurement(measurement))
            return Fail();
        xml = document.ToUtf8();
    }
    const std::unique_ptr<Measurement> removed = model_->DeleteMeasurement(measurement);
    if (!removed)
        return Fail();
    if (recorded)
        KeepRemoval(reason.has_value(),
                    std::make_unique<RemoveItemUndo>(this, kind, removed->GetName(), std::move(xml), model_, criterion),
                    kept);
    Log(wxString::Format(wxGetTranslation(UiTexts::LogItemDeleted), removed->GetKindName(), removed->GetName()));
    return true;
}

// ---- renaming and modifying ----

bool ItemCommands::ValidateName(ModelItem* item, const wxString& text) {
    // The error goes straight to the asker rather than through ShowError, so it is not added to
    // toldFailures_.
    if (!item)
        return false;
    if (ModelItem::IsValidName(text))
        return true;
    if (asker_)
        asker_->ShowError(ModelItem::InvalidNameMessage(), item->ValidationErrorCaption());
    return false;
}

// Control characters are stripped from the name and comments before the per-kind edit; the last
// argument marks the edit as a full modify, which affects only the log line.
bool ItemCommands::ModifyItem(ModelItem* item, const wxString& name, const wxString& comments) {
    if (!item)
        return false;
    wxString cleanName = name;
    wxString cleanComments = comments;
    StripControlCharacters(cleanName, true);
    StripControlCharacters(cleanComments, false);
    const ModelItemKind kind = item->GetItemKind();
    if (kind == ItemKindAlternative)
        return ModifyAlternative(static_cast<Alternative*>(item), cleanName, cleanComments, false);
    if (kind == ItemKindCriterion)
        return ModifyCriterion(static_cast<Criterion*>(item), cleanName, cleanComments, false);
    if (IsMeasurementKind(kind))
        return ModifyMeasurement(static_cast<Measurement*>(item), cleanName, cleanComments, false);
    return false;
}

// A name identical to the current one returns false with nothing changed. Comments are kept, and
// the name is passed on without stripping.
bool ItemCommands::RenameItem(ModelItem* item, const wxString& name) {
    if (!item || item->GetName() == name)
        return false;
    const ModelItemKind kind = item->GetItemKind();
    if (kind == ItemKindAlternative)
        return ModifyAlternative(static_cast<Alternative*>(item), name, item->GetComments(), true);
    if (kind == ItemKindCriterion)
        return ModifyCriterion(static_cast<Criterion*>(item), name, item->GetComments(), true);
    if (IsMeasurementKind(kind))
        return ModifyMeasurement(static_cast<Measurement*>(item), name, item->GetComments(), true);
    return false;
}

bool ItemCommands::ModifyAlternative(Alternative* alternative, const wxString& name, const wxString& comments,
                                     bool isRename) {
    if (!alternative || !model_ ||
        !model_->GetPermissionChecker().CheckPermission(Operation::Edit, ItemKindAlternative) ||
        !ValidateName(alternative, name))
        return false;
    const wxString oldName = alternative->GetName();
    // The comparison ignores case, so a change of case alone is not checked for duplicates and
    // records no undo. For example, "Cost" to "cost" gives CmpNoCase 0: the edit is still applied
    // and logged, but nothing is recorded.
    const bool nameChanged = name.CmpNoCase(oldName) != 0;
    // The same rule as for new alternatives, so that a rename never makes a
    // name that creating one would refuse.
    if (nameChanged && model_->ItemNameExists(name, ItemKindAlternative, nullptr, nullptr)) {
        ShowError(wxGetTranslation(UiTexts::CannotRenameAlternative));
        return false;
    }
    if (!model_->EditAlternative(alternative, name, comments, alternative->IsReference()))
        return Fail();
    Log(isRename ? wxString::Format(wxGetTranslation(UiTexts::LogAlternativeRenamed), oldName, alternative->GetName())
                 : wxString::Format(wxGetTranslation(UiTexts::LogAlternativeModified), oldName));
    if (nameChanged)
        SetUndo(std::make_unique<RenameItemUndo>(this, ItemKindAlternative, alternative, oldName));
    return true;
}

bool ItemCommands::ModifyCriterion(Criterion* criterion, const wxString& name, const wxString& comments,
                                   bool isRename) {
    // The root criterion keeps its name and comments.
    if (!criterion || !criterion->GetParent() || !model_ ||
        !model_->GetPermissionChecker().CheckPermission(Operation::Edit, ItemKindCriterion) ||
        !ValidateName(criterion, name))
        return false;
    const wxString oldName = criterion->GetName();
    const bool nameChanged = name.CmpNoCase(oldName) != 0;
    // Criterion names are checked across the whole model, not only among siblings.
    if (nameChanged && model_->CriterionNameExists(name)) {
        ShowError(wxGetTranslation(UiTexts::CannotRenameCriterion));
        return false;
    }
    if (!model_->EditCriterion(criterion, name, comments, criterion->IsPreferredHigher()))
        return Fail();
    Log(isRename ? wxString::Format(wxGetTranslation(UiTexts::LogCriterionRenamed), oldName, criterion->GetName())
                 : wxString::Format(wxGetTranslation(UiTexts::LogCriterionModified), oldName));
    if (nameChanged)
        SetUndo(std::make_unique<RenameItemUndo>(this, ItemKindCriterion, criterion, oldName));
    return true;
}

bool ItemCommands::ModifyMeasurement(Measurement* measurement, const wxString& name, const wxString& comments,
                                     bool isRename) {
    // Detached and read-only measurements cannot be edited.
    if (!measurement || !model_ || !measurement->IsAttached() || measurement->IsReadOnly() ||
        !model_->GetPermissionChecker().CheckPermission(Operation::Edit, measurement->GetItemKind()) ||
        !ValidateName(measurement, name))
        return false;
    const wxString oldName = measurement->GetName();
    const bool nameChanged = name.CmpNoCase(oldName) != 0;
    if (nameChanged) {
        Criterion* criterion = measurement->GetCriterion();
        // A reference rating's name must be unique among the model's reference ratings; any other
        // measurement's name is checked among the current user's measurements on the same
        // criterion, and one with no criterion finds no duplicate.
        const bool duplicate =
            measurement->IsReference()
                ? FindMeasurementByName(model_->GetReferenceRatings(), name) != nullptr
                : criterion && criterion->FindMeasurementByName(model_->GetCurrentUser().GetID(), name) != nullptr;
        if (duplicate) {
            ShowError(wxGetTranslation(measurement->IsWeighting() ? UiTexts::CannotRenameWeighting
                                                                  : UiTexts::CannotRenameRating));
            return false;
        }
    }
    if (!model_->EditMeasurement(measurement, name, comments))
        return Fail();
    const wxString kindName = measurement->GetKindName();
    Log(isRename
            ? wxString::Format(wxGetTranslation(UiTexts::LogItemRenamed), kindName, oldName, measurement->GetName())
            : wxString::Format(wxGetTranslation(UiTexts::LogItemModified), kindName, oldName));
    if (nameChanged)
        SetUndo(std::make_unique<RenameItemUndo>(this, measurement->GetItemKind(), measurement, oldName));
    return true;
}

// ---- copying, pasting and moving ----

bool ItemCommands::WriteItemText(ModelItem* item, wxString* format, wxString* text) {
    // The format is the item's kind name, and the text is the item as model XML; empty text counts
    // as a failure.
    if (!model_ || !item || !format || !text)
        return false;
    ModelXMLDocument document(model_, this, GetConfirmFunction());
    if (!document.WriteItem(item))
        return false;
    *format = item->GetKindName();
    *text = document.ToString();
    return !text->empty();
}

bool ItemCommands::PasteText(ModelItemKind itemKind, Criterion* parent, std::string utf8, bool keepOwners,
                             const std::function<void(long long, long long)>& progress) {
    if (!model_)
        return false;
    // The document reports failures through this object, so commands run during the read keep
    // counting toldFailures_.
    ModelXMLDocument document(model_, this, GetConfirmFunction());
    // Told from the parse on: a big text takes a moment to parse too.
    if (progress)
        document.SetProgress([&progress](long long done, long long total) {
            progress(done, total);
            return true;
        });
    if (!document.FromUtf8(std::move(utf8)))
        return false;
    // With keepOwners, pasted measurements keep their decision makers instead of being reassigned.
    if (keepOwners)
        document.GetImportRules().measurements.SetReassign(false);
    // Snapshot used to decide whether a failure of the read has already been shown to the user.
    const unsigned long told = toldFailures_;
    // One commit for the whole paste, as for an import, instead of one per
    // row; and the lines go to the log and the pane together. What went in
    // before a failure stays, so the unit is kept whatever the read answers.
    bool read = false;
    bool takenBack = false;
    bool notStarted = false;
    {
        ModelChangeUnit unit(model_);
        if (unit.IsActive()) {
            HoldLines();
            // pasting_ is set only around ReadItem, so that every addition the read makes is
            // collected by RecordAdded instead of getting its own undo.
            pasting_ = true;
            pasteAdded_.clear();
            pasteUndoable_ = true;
            read = document.ReadItem(itemKind, parent);
            pasting_ = false;
            // Lines are released only when the commit holds; otherwise they are dropped with the
            // unit.
            const bool kept = unit.Commit();
            ReleaseLines(kept);
            // Undo takes back the whole paste, what it made elsewhere
            // included, or is not offered.
            std::unique_ptr<UndoRecord> record = kept ? MakePasteRecord(itemKind, parent) : nullptr;
            pasteAdded_.clear();
            if (record)
                SetUndo(std::move(record));
            else
                ClearUndo();
            // A failed commit takes the whole paste back; if even that fails, the model error is
            // reported. The read then counts as failed.
            if (!kept) {
                takenBack = unit.TakeBack();
                if (!takenBack)
                    Fail();
                read = false;
            }
        } else {
            notStarted = true;
        }
    }
    // Shown even when the paste was taken back, because the reader has already dropped the
    // references by then.
    if (document.HasSkippedValues() && asker_) {
        const wxString notice = NoticeFor(itemKind);
        if (!notice.empty())
            asker_->ShowNotice(wxGetTranslation(kPasteTitle), notice);
    }
    // What went in before a failure stays, so the user must learn what did
    // not; a refusal the commands showed already says why.
    // A file that would not keep the paste took all of it back.
    if (takenBack || notStarted) {
        ShowError(wxGetTranslation(kPasteNotStored));
    } else if (!read && toldFailures_ == told) {
        ShowError(wxGetTranslation(kPasteFailed));
    } else if (document.HasLeftOutItems()) {
        wxString message = wxGetTranslation(kPasteLeftOut);
        const wxArrayString& lines = document.GetLeftOut();
        // For example, 20 left-out lines show the first 15 followed by "... and 5 more."
        for (size_t i = 0; i < lines.GetCount() && i < kLeftOutShown; ++i)
            message += wxS("\n") + lines[i];
        if (lines.GetCount() > kLeftOutShown)
            message +=
                wxString::Format(_("\n... and %u more."), static_cast<unsigned>(lines.GetCount() - kLeftOutShown));
        ShowError(message);
    }
    return read;
}

bool ItemCommands::MoveItem(ModelItem* item, Criterion* parent, ModelItemKind itemKind) {
    if (!model_ || !item)
        return false;
    // Its delete and its read under one progress, not the delete's own.
    const ShownProgress progress(asker_, wxString::Format(_("Moving '%s'..."), item->GetName()));
    const auto tell = [&progress](long long done, long long total) {
        progress.Tell(done, total);
        return true;
    };
    ModelXMLDocument document(model_, this, GetConfirmFunction());
    // Every decision maker's rulers move with the item, not only the
    // current user's.
    document.GetFilter().SelectAllDecisionMakers();
    document.SetProgress(tell);
    if (!document.WriteItem(item))
        return false;
    // As UTF-8, told as it grows, and parsed again without a conversion.
    std::string xml = document.ToUtf8();
    const wxString kindName = item->GetKindName().Lower();
    const wxString name = item->GetName();

    // A file made elsewhere can hold a name that the reader refuses: such an
    // item would come back neither there nor here, so nothing is deleted.
    ModelXMLDocument paste(model_, this, GetConfirmFunction());
    paste.SetProgress(tell);
    if (xml.empty() || !paste.FromUtf8(std::move(xml)) || !paste.IsReadable()) {
        ShowError(wxString::Format(wxGetTranslation(kMoveRefused), kindName, name, ModelItem::MaxNameLength,
                                   wxString(ItemTypeNames::InvalidNameCharacters)));
        return false;
    }
    // Measurements keep their decision makers at the new place.
    paste.GetImportRules().measurements.SetReassign(false);

    // Delete first: criterion names are unique, so a copy pasted before the
    // delete would come out as "Copy of ...". The whole move is one unit in
    // the model file, so a move that fails after the delete is taken back
    // with everything it took (places on the parent's weightings, or those
    // weightings with an only child), under the same ids.
    ModelChangeUnit unit(model_);
    if (!unit.IsActive()) {
        ShowError(wxString::Format(wxGetTranslation(kMoveNotStarted), kindName, name));
        return false;
    }
    // Its lines are told only once the move stands.
    HoldLines();
    // No reason and no kept pointer, so the move asks nothing and leaves no delete record of its
    // own.
    bool moved = RemoveItem(item, std::nullopt, nullptr);
    // Anything left out at the new place would be lost with the move.
    moved = moved && paste.ReadItem(itemKind, parent) && paste.GetLeftOut().IsEmpty() && !paste.HasSkippedValues();
    moved = moved && unit.Commit();
    ReleaseLines(moved);
    // The paste's record would undo the move by deleting the item.
    ClearUndo();
    if (moved)
        return true;
    // The unit restores the item under its old ids; if it cannot, the model error is reported
    // instead.
    if (unit.TakeBack())
        ShowError(wxString::Format(wxGetTranslation(kMoveRestored), kindName, name));
    else
        Fail();
    return false;
}

bool ItemCommands::TakeBackPaste(const std::vector<ItemKey>& items) {
    // Items are in MakePasteRecord's order: the pasted item, and then what the paste added
    // elsewhere. Only the first item must still be loaded.
    ModelItem* pasted =
        model_ && !items.empty() ? model_->FindLoadedItem(items.front().kind, items.front().id) : nullptr;
    if (!pasted)
        return false;
    const ShownProgress progress(asker_, wxString::Format(_("Undoing the paste of '%s'..."), pasted->GetName()));
    const unsigned long told = toldFailures_;
    // As the paste went in: one unit in the model file, its lines told once
    // it stands.
    ModelChangeUnit unit(model_);
    if (!unit.IsActive()) {
        ShowError(wxGetTranslation(kPasteNotTakenBack));
        return false;
    }
    HoldLines();
    bool removed = RemoveItem(pasted, std::nullopt, nullptr);
    // Items that can no longer be found are skipped, but the first failed removal stops the loop
    // and takes back the whole unit.
    for (size_t i = 1; removed && i < items.size(); ++i)
        if (ModelItem* item = model_->FindLoadedItem(items[i].kind, items[i].id))
            removed = RemoveItem(item, std::nullopt, nullptr);
    removed = removed && unit.Commit();
    ReleaseLines(removed);
    if (removed)
        return true;
    // The generic message is shown only when no step has already told the user why.
    if (!unit.TakeBack())
        Fail();
    else if (toldFailures_ == told)
        ShowError(wxGetTranslation(kPasteNotTakenBack));
    return false;
}

// The restore callback does the actual reading back and receives a progress function; it runs
// inside a single change unit.
bool ItemCommands::TakeBackRemoval(const wxString& name, const std::function<bool(const TakeBackProgress&)>& restore) {
    if (!model_ || !restore)
        return false;
    const ShownProgress progress(asker_, wxString::Format(_("Undoing the delete of '%s'..."), name));
    const unsigned long told = toldFailures_;
    // As the delete went: one unit in the model file however many items
    // come back, not a commit for each, and a kill half way leaves none of
    // them. Its lines are told once it stands.
    ModelChangeUnit unit(model_);
    if (!unit.IsActive()) {
        ShowError(wxGetTranslation(kRemovalNotTakenBack));
        return false;
    }
    HoldLines();
    // Each report from restore is passed to the shown progress with its done and total.
    bool restored = restore([&progress](long long done, long long total) { progress.Tell(done, total); });
    restored = restored && unit.Commit();
    ReleaseLines(restored);
    if (restored)
        return true;
    // A refusal of the model's that no command has told (a ruler's values)
    // is told before the reload clears it.
    if (toldFailures_ == told && model_->GetLastError() != ModelErrorNone)
        Fail();
    if (!unit.TakeBack())
        Fail();
    else if (toldFailures_ == told)
        ShowError(wxGetTranslation(kRemovalNotTakenBack));
    return false;
}

// ---- rulers and decision makers ----

bool ItemCommands::SaveMeasurement(Measurement* measurement) {
    if (!model_ || !measurement)
        return false;
    // A failure to store the values is reported and nothing is logged.
    if (!model_->SaveMeasurementValues(measurement))
        return Fail();
    Log(wxString::Format(UiTexts::LogItemSaved, measurement->GetKindName(), measurement->GetName()));
    return true;
}

// Walks depth first, refreshing each criterion's children before its own measurements, and stops
// at the first failure or model error.
bool ItemCommands::RefreshFromStore() {
    return model_ && RefreshCriterion(model_->GetRootCriterion());
}

bool ItemCommands::RefreshCriterion(Criterion* criterion) {
    if (!model_ || !criterion || model_->GetLastError() != ModelErrorNone)
        return false;
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (!RefreshCriterion(criterion->GetChild(i)))
            return false;
    return model_->RefreshMeasurements(criterion);
}

DecisionMaker* ItemCommands::NewDecisionMaker() {
    if (!model_)
        return nullptr;
    // Whatever the outcome, the weights are generated again before use.
    model_->SetWeightsStale(true);
    ModelError code = ModelErrorNone;
    DecisionMaker* added = model_->GetDecisionMakers().AddDecisionMaker(&code, wxString(), wxString(), wxString(),
                                                                        StoredType(Role::DecisionMaker));
    // A failure here returns null without going through Fail, so no model error is reported.
    if (!added || code != ModelErrorNone)
        return nullptr;
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewDecisionMaker), added->GetName()));
    return added;
}

bool ItemCommands::ModifyDecisionMaker(DecisionMaker* decisionMaker, const wxString& name, const wxString& passwordHash,
                                       const wxString& comments, int type) {
    if (!model_ || !decisionMaker)
        return false;
    const wxString oldName = decisionMaker->GetName();
    // Any result other than ModelErrorNone refuses the change without a message.
    if (model_->GetDecisionMakers().UpdateDecisionMaker(decisionMaker, name, passwordHash, comments, type, false) !=
        ModelErrorNone)
        return false;
    // The logged-in user's own copy checks his password from now on.
    if (decisionMaker->GetID() == model_->GetCurrentUser().GetID())
        model_->GetCurrentUser().SetPasswordHash(decisionMaker->GetPasswordHash());
    Log(wxString::Format(wxGetTranslation(UiTexts::LogDecisionMakerModified), oldName));
    return true;
}

bool ItemCommands::DeleteDecisionMaker(DecisionMaker* decisionMaker) {
    if (!model_ || !decisionMaker)
        return false;
    // Set before the removal, as in NewDecisionMaker, so the weights are marked stale whatever the
    // outcome.
    model_->SetWeightsStale(true);
    std::unique_ptr<DecisionMaker> removed;
    // Ownership of the removed decision maker comes back through removed, so its name can still be
    // logged.
    if (model_->GetDecisionMakers().RemoveDecisionMaker(decisionMaker, nullptr, &removed) != ModelErrorNone || !removed)
        return false;
    Log(wxString::Format(wxGetTranslation(UiTexts::LogDecisionMakerDeleted), removed->GetName()));
    return true;
}
