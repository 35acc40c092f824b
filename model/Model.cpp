/*
 * Holds an open model in memory over its store. Open loads the alternatives, the root criterion,
 * the decision makers and the reference ratings; the rest of the criteria tree and each ruler's
 * values load later through LoadCriterion and LoadPositions. Every change first passes Permitted
 * and then the store. Only once the store has accepted it is memory updated, modified_ or
 * weightsStale_ set, and observers told through Announce. lastError_ keeps the outcome of the last
 * call, and GetErrorText turns it, together with the connection's record of refused or damaged
 * files, into the message shown. Alternatives are also indexed by lowercased name, so unique names
 * are found without walking them all.
 */
#include "model/Model.h"

#include <wx/debug.h>

#include "model/ModelFile.h"
#include "model/ModelTexts.h"
#include "model/ModelUpgradeStep.h"
#include "storage/StoreTransaction.h"
#include "storage/DBManager.h"
#include "storage/SQLiteProgressWatch.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>

namespace {

// Appended straight after an operation text such as "Unable to modify the criterion", hence its
// leading full stop and two spaces; AccessErrorTail and RefusalText fall back to it.
const wxChar* const kAccessErrorTail =
    wxS(".  A problem occurred while accessing the model file.  Unsaved data may be lost.");

// The action and kind of each storage error code 2-17, for its message.
struct StorageError {
    StoreAction action;
    ModelItemKind kind;
};
// Indexed by an error's distance from ModelErrorCreateRating, so the order must follow the codes
// from ModelErrorCreateRating to ModelErrorSaveValues. For example, the thirteenth code, at index
// 12, reads Modify and Criterion and yields "Unable to modify the criterion".
const StorageError kStorageErrors[] = {
    {StoreAction::Create, ItemKindRating},        {StoreAction::Create, ItemKindWeighting},   // 2-3
    {StoreAction::Create, ItemKindCriterion},     {StoreAction::Create, ItemKindAlternative}, // 4-5
    {StoreAction::Create, ItemKindDecisionMaker},                                             // 6
    {StoreAction::Remove, ItemKindRating},        {StoreAction::Remove, ItemKindWeighting},   // 7-8
    {StoreAction::Remove, ItemKindCriterion},     {StoreAction::Remove, ItemKindAlternative}, // 9-10
    {StoreAction::Remove, ItemKindDecisionMaker},                                             // 11
    {StoreAction::Modify, ItemKindRating},        {StoreAction::Modify, ItemKindWeighting},   // 12-13
    {StoreAction::Modify, ItemKindCriterion},     {StoreAction::Modify, ItemKindAlternative}, // 14-15
    {StoreAction::Modify, ItemKindDecisionMaker},                                             // 16
    {StoreAction::Save, ItemKindRating},                                                      // 17
};

// The store's connection, for the cause of its last failure.
DBConnection* Connection(const ModelStore& store) {
    // The const_cast lets the const error methods below reach the connection; every caller checks
    // the answer for null.
    return const_cast<ModelStore&>(store).GetDatabase().GetConnection();
}

// Ends each message in which the working copy could not be read again, whether the failure was a
// refusal, a damaged file or a plain access error.
const wxChar* const kCopyLostText =
    wxS("The working copy can no longer be read: the model is opened again from its file, and the working copy, "
        "with the changes not saved, is kept to be offered at the next start.");

// What became of the model after a change the file system refused.
wxString RefusalTail(const DBConnection& connection, bool workingCopyLost) {
    // A lost copy's text wins over the space hint: the message then tells where the unsaved
    // changes went rather than how to retry.
    if (workingCopyLost)
        return kCopyLostText;
    // ENOSPC (no space left on the device) and EDQUOT (quota exceeded) are the errno values for
    // which freeing space can let the same change succeed.
    if (connection.RefusalErrno() == ENOSPC || connection.RefusalErrno() == EDQUOT)
        return wxS("The model's other changes are kept: free some space there, then try again.");
    return wxS("The model's other changes are kept.");
}

// Formats of the unique names.
enum class CopyFormat { CopyOf, CopyOfNumbered, Numbered };

// Cap on the base name's share of a copy name, whatever room the name limit leaves.
constexpr size_t kCopyBaseUnits = 48;

// The longest prefix of text that takes at most `units` UTF-16 code units.
wxString LeftUnits(const wxString& text, size_t units) {
    wxString kept;
    size_t used = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        // A character above 0xFFFF counts as two units, the size of its UTF-16 surrogate pair, and
        // anything else as one. With units 3, "ab" followed by such a character keeps only "ab",
        // as 2 + 2 exceeds 3.
        const size_t width = static_cast<wxUint32>(*it) > 0xFFFF ? 2 : 1;
        // Stops at the first character that does not fit rather than skipping it, so the result is
        // always a prefix.
        if (used + width > units)
            break;
        kept += *it;
        used += width;
    }
    return kept;
}

// The base name goes in cut to 48 code units, and shorter still when the
// number would push the whole past the name limit, so that the hundredth
// copy is as storable as the first.
wxString FormatCopyName(CopyFormat format, const wxString& name, int number) {
    // Numbered puts the bare number right after the base, and CopyOfNumbered puts it in
    // parentheses: "A" with 3 gives "A3", and "Price" with 2 gives "Copy of Price(2)".
    wxString before, after;
    switch (format) {
        case CopyFormat::CopyOf:
            before = wxS("Copy of ");
            break;
        case CopyFormat::CopyOfNumbered:
            before = wxS("Copy of ");
            after = wxString::Format(wxS("(%d)"), number);
            break;
        case CopyFormat::Numbered:
            after = wxString::Format(wxS("%d"), number);
            break;
    }
    // Worked case: "Copy of " is 8 units and "(12)" is 4, so fixed is 12. The base then gets the
    // name limit minus 12, or 48 units if that is less.
    const size_t fixed = Utf16Length(before) + Utf16Length(after);
    const size_t limit = static_cast<size_t>(ModelItem::MaxNameLength);
    // room is clamped to 0 when the fixed parts alone reach the limit, so the unsigned subtraction
    // cannot wrap to a huge value.
    const size_t room = fixed < limit ? limit - fixed : 0;
    return before + LeftUnits(name, room < kCopyBaseUnits ? room : kCopyBaseUnits) + after;
}

// Depth-first search of the criteria tree held in memory. A criterion matches only for
// ItemKindCriterion, and a measurement must match both the id and the kind, so a rating and a
// weighting sharing an id are told apart.
ModelItem* FindInTree(Criterion* criterion, ModelItemKind kind, int id) {
    if (!criterion)
        return nullptr;
    if (kind == ItemKindCriterion && criterion->GetID() == id)
        return criterion;
    // The measurement loop is skipped for a criterion lookup, which can only match criteria.
    if (kind != ItemKindCriterion)
        for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
            if (Measurement* measurement = criterion->GetMeasurement(i);
                measurement && measurement->GetID() == id && measurement->GetItemKind() == kind)
                return measurement;
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (ModelItem* found = FindInTree(criterion->GetChild(i), kind, id))
            return found;
    return nullptr;
}

// Gathers, depth-first over the tree in memory, every ruler whose decision maker has the given id;
// rulers without a decision maker are skipped. Reference ratings live outside the tree and are
// never gathered here.
void CollectFrom(Criterion* criterion, int decisionMakerId, MeasurementRefs* out) {
    if (!criterion)
        return;
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i) {
        Measurement* measurement = criterion->GetMeasurement(i);
        if (measurement && measurement->GetDecisionMaker() &&
            measurement->GetDecisionMaker()->GetID() == decisionMakerId)
            out->Add(measurement);
    }
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        CollectFrom(criterion->GetChild(i), decisionMakerId, out);
}

} // namespace

// The three arrays exist from construction on, so Close and the loaders use them without null
// checks, even before any model is opened.
Model::Model()
    : alternatives_(std::make_unique<OwnedAlternatives>()),
      referenceAlternatives_(std::make_unique<OwnedAlternatives>()),
      referenceRatings_(std::make_unique<OwnedMeasurements>()), permissions_(nullptr, LockContext::AskListener) {
    // The decision-maker list is given pointers into this Model (owner, store and permission
    // checker), and these stay valid for the Model's whole life.
    decisionMakers_.SetOwner(this);
    decisionMakers_.SetStore(&store_);
    decisionMakers_.SetPermissionChecker(&permissions_);
}

Model::~Model() {
    // Close still announces ModelClosing to the observers that remain, then frees the items before
    // the store closes.
    Close();
    // The decision makers outlive the rulers that pointed at them.
    decisionMakers_.SetOwner(nullptr);
}

void Model::SetLastError(ModelError code) {
    lastError_ = code;
}

// ---- lifecycle ----

ModelError Model::Open(const wxString& path, const std::function<void()>& progress) {
    // Closing first drops the previous model's items, warnings and name index, so a failed open
    // leaves an empty model rather than a mix of two.
    Close();
    // Cleared before the store opens, so a failed open never reports an exclusive lock.
    lockedExclusive_ = false;
    // Called once before the file is opened, so the caller can show progress even when the open
    // itself is slow.
    if (progress)
        progress();
    ModelError result = store_.Open(path);

    // Only an open model has a lock to ask for and a user whose role counts.
    if (result == ModelErrorNone) {
        // Only the model owner asks for the exclusive lock; every other role asks for a shared
        // one. lockedExclusive_ is true only when the owner actually got it.
        const Role role = store_.GetCurrentUser().GetRole();
        const ModelError lock = store_.RequestLock(role == Role::ModelOwner);
        lockedExclusive_ = lock == ModelErrorNone && role == Role::ModelOwner;
        permissions_.SetRole(role);
        path_ = path;
        openedPath_ = path;
        bool loaded = false;
        {
            // A big model's items and its value check take long reads.
            const SQLiteProgressWatch watch(&store_.GetDatabase(), progress);
            // Order matters here. The decision makers load before the reference ratings, which are
            // handed them, and the name index is built only when the alternatives loaded.
            const bool alternativesLoaded = store_.LoadAlternatives(alternatives_.get(), referenceAlternatives_.get());
            if (alternativesLoaded)
                IndexAlternativeNames(progress);
            rootCriterion_ = store_.LoadRootCriterion();
            const bool decisionMakersLoaded = decisionMakers_.Load();
            const bool referenceLoaded = store_.LoadReferenceRatings(referenceRatings_.get(), decisionMakers_.GetAll(),
                                                                     role != Role::ModelOwner);
            // Every part must load; a missing root criterion counts as a failure just like a false
            // answer from the store.
            loaded = alternativesLoaded && rootCriterion_ && decisionMakersLoaded && referenceLoaded;
            if (loaded)
                CollectOpenWarnings();
        }
        // The lock's answer becomes the result, so a model that loaded but whose lock was refused
        // stays open and reports that refusal.
        result = lock;
        // A model opened without its root or its items would look empty and
        // invite edits that cannot be stored: report it as a load failure.
        if (!loaded) {
            result = ModelErrorLoad;
            Close();
        }
    }

    // Reached on every path, failed ones included, so a newly opened or failed model never counts
    // as modified and its weights count as stale.
    modified_ = false;
    weightsStale_ = true;
    lastError_ = result;
    return result;
}

// Warnings accumulate in openWarnings_, which Close empties; Open runs Close first, so each open
// starts with none.
void Model::CollectOpenWarnings() {
    // What a damaged file holds that the model cannot show: said once, here,
    // rather than left for the user to find as a tree or a ruler that differs
    // from what the solver reads.
    const wxString unreachable = ListUnreachableCriteria();
    if (!unreachable.empty())
        openWarnings_.Add(wxString::Format(
            _("These criteria are not connected to the criteria tree and are left out: %s."), unreachable));
    wxArrayString names;
    wxArrayString kinds;
    // kinds and names are parallel arrays with one entry per ruler; the kind is lowercased to sit
    // inside the sentence.
    if (store_.FindRulersWithUnreadableValues(kinds, names))
        for (size_t i = 0; i < names.GetCount(); ++i)
            openWarnings_.Add(wxString::Format(_("The %s \"%s\" holds values that cannot be read; they are treated "
                                                 "as missing."),
                                               kinds[i].Lower(), names[i]));
}

// Empty when there is no root or the store's query fails, so a failed check adds no warning.
wxString Model::ListUnreachableCriteria() {
    wxArrayString names;
    if (!rootCriterion_ || !store_.FindUnreachableCriteria(rootCriterion_->GetID(), names))
        return wxString();
    // A badly damaged file may leave thousands out: a line stays readable.
    const size_t shown = 20;
    wxString list;
    for (size_t i = 0; i < names.GetCount() && i < shown; ++i)
        list += (i == 0 ? wxS("\"") : wxS(", \"")) + names[i] + wxS("\"");
    if (names.GetCount() > shown)
        list += wxString::Format(_(" and %u more"), static_cast<unsigned>(names.GetCount() - shown));
    return list;
}

bool Model::Reload() {
    // Closing commits what the connection holds open: a unit's work must
    // end with its unit, not with a reload.
    if (openedPath_.empty() || StoreTransaction::IsOpen(store_.GetDatabase().GetConnection()))
        return false;
    // It would read in what someone else wrote, and take it for the model's
    // own from then on.
    if (WasFileRewritten()) {
        // The failure is left in lastError_ so GetErrorText can explain why the reload did not
        // happen.
        lastError_ = ModelErrorCopyRewritten;
        return false;
    }
    // Open sets path_ to openedPath_, which after MoveToFile is the working copy. The shown path
    // is saved and put back so the model keeps its name.
    const wxString shown = path_;
    // Open closes the change log through Close, so the log is reopened afterwards only if it was
    // open before.
    const bool logOpen = changeLog_.IsOpen();
    // Observers hear ModelReloading before the old items go and ModelReloaded afterwards, even
    // when the open failed; the returned flag tells the caller which happened.
    Announce(&ModelObserver::ModelReloading);
    const int result = Open(openedPath_);
    path_ = shown;
    if (logOpen)
        OpenChangeLog();
    Announce(&ModelObserver::ModelReloaded);
    return result == ModelErrorNone;
}

bool Model::MoveToFile(const wxString& path) {
    // openedPath_ follows the store only when the move succeeded; path_, the name shown, is left
    // alone.
    if (!store_.MoveTo(path))
        return false;
    openedPath_ = path;
    return true;
}

WorkingCopyFollow FollowWorkingCopy(ModelFile& file, Model& model) {
    // The checks run in order. With no separate working copy there is nothing to do. An open
    // transaction postpones the work. A file written by another program, a failed copy or a failed
    // move reports the copy as lost.
    if (file.GetWorkingPath().empty() || file.IsWorkingCopyInPlace())
        return WorkingCopyFollow::InPlace;
    if (StoreTransaction::IsOpen(model.GetStore().GetDatabase().GetConnection()))
        return WorkingCopyFollow::NotNow;
    // What someone else wrote into the file held open is no model to put back.
    if (!model.IsFileAsLeft())
        return WorkingCopyFollow::Lost;
    // The connection still holds the file the copy's name led to, with
    // every change: SQLite reads it through that handle.
    const bool copied =
        file.PutBackWorkingCopy([&model](const wxString& target) { return model.GetStore().CopyOpenFileTo(target); });
    if (!copied)
        return WorkingCopyFollow::Lost;
    // The new copy is whole: whatever becomes of the move, the work is in it.
    return model.MoveToFile(file.GetWorkingPath()) ? WorkingCopyFollow::PutBack : WorkingCopyFollow::Lost;
}

void Model::Close() {
    // Announced first, while every item is still alive, so observers can let go of them.
    Announce(&ModelObserver::ModelClosing);
    openWarnings_.Clear();
    alternativeNames_.clear();
    alternativeNamesBuilt_ = false;
    // The rulers go before the items they place: an item that goes first
    // makes every ruler placing it look for its position and drop it, once
    // per item, which a model of a hundred thousand alternatives pays
    // squared.
    referenceRatings_->DeleteContents();
    // Resetting the root deletes the whole criteria tree, with the rulers it holds, before the
    // alternatives those rulers place.
    rootCriterion_.reset();
    alternatives_->DeleteContents();
    referenceAlternatives_->DeleteContents();
    // The store closes only after all items are gone, and the change log closes last.
    store_.Close();
    changeLog_.Close();
}

void Model::AddObserver(ModelObserver* observer) {
    // Null and an observer already registered are ignored, so each observer is told once per
    // announcement.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Model::RemoveObserver(ModelObserver* observer) {
    // Removes every entry of that observer; one that is not registered is a no-op.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Model::OpenChangeLog() {
    // The log is named after the current user and the model's file name.
    changeLog_.Open(GetCurrentUser().GetName(), GetName(), wxString());
}

bool Model::CleanSavedCopy(const wxString& copyPath) {
    return store_.LeaveOutMadeUpRoot(copyPath);
}

wxString Model::GetName() const {
    // The file name without its folder or extension: a path_ ending in "plan.db" gives "plan".
    return wxFileName(path_).GetName();
}

bool Model::IsOwnMeasurement(const Measurement* measurement) {
    // False for null or for a ruler with no decision maker; true only when the ruler's decision
    // maker has the current user's id.
    return measurement && measurement->GetDecisionMaker() &&
           measurement->GetDecisionMaker()->GetID() == GetCurrentUser().GetID();
}

// ---- errors ----

wxString Model::GetErrorText(bool workingCopyLost) const {
    // Whatever failed after that was found, this is why.
    if (lastError_ != ModelErrorNone && lastError_ != ModelErrorUpgradeAbandoned && lastError_ != ModelErrorLoad &&
        WasFileRewritten())
        return RewrittenText();
    // ModelErrorLoad tries, in order, a file-system refusal, a damaged working copy, and then the
    // general connection message; the first that applies is shown.
    switch (lastError_) {
        case ModelErrorNone:
        case ModelErrorUpgradeAbandoned:
            return wxString();
        case ModelErrorLoad:
            if (RefusedByFileSystem())
                return RefusalText(wxString(), workingCopyLost);
            if (const wxString damage = DamageText(wxString(), workingCopyLost); !damage.empty())
                return damage;
            return wxS("Unable to access the Orvex server.  Please check your connection.  Unsaved data may be lost.");
        case ModelErrorOpen:
            return wxS("Unable to open the model.");
        case ModelErrorUnreadableFormat:
            return wxS("The model format is unreadable by this version of Orvex and cannot be opened.");
        case ModelErrorWrongPassword:
            return wxS("The entered user password is incorrect.");
        case ModelErrorUpgradeFailed:
            return wxS("The model format could not be upgraded.  ") + GetLastUpgradeError();
        case ModelErrorUsersInModel:
            return wxS(
                "Unable to edit shared model items such as alternatives and criteria, or solve the model because "
                "other users are currently accessing this model.");
        case ModelErrorLockedByOther:
            return wxS("The model is currently locked for editing by another user.");
        case ModelErrorPermission:
            return permissions_.GetErrorText();
        case ModelErrorMissingTables:
        case ModelErrorMissingKeys: {
            // Both damaged-file codes list the table names the store recorded, joined by commas,
            // after a leading space.
            const bool tables = lastError_ == ModelErrorMissingTables;
            wxString text = tables ? wxS("The model file is damaged and cannot be opened.  Missing tables:")
                                   : wxS("The model file is damaged and cannot be opened.  Tables without their key:");
            const wxArrayString& names = tables ? store_.GetMissingTables() : store_.GetTablesWithoutKey();
            for (size_t i = 0; i < names.GetCount(); ++i)
                text += (i == 0 ? wxS(" ") : wxS(", ")) + names[i];
            return text + wxS(".");
        }
        default:
            break;
    }
    // A storage code looks up its action and kind, then follows the same order as a load failure:
    // refusal, damage, then the general tail.
    if (lastError_ >= ModelErrorCreateRating && lastError_ <= ModelErrorSaveValues) {
        const StorageError& error = kStorageErrors[lastError_ - ModelErrorCreateRating];
        const wxString operation = GetOperationText(error.action, error.kind);
        if (RefusedByFileSystem())
            return RefusalText(operation + wxS(".  "), workingCopyLost);
        if (const wxString damage = DamageText(operation + wxS(".  "), workingCopyLost); !damage.empty())
            return damage;
        return operation + AccessErrorTail(workingCopyLost);
    }
    // Codes not handled above give an empty text.
    return wxString();
}

wxString Model::RewrittenText() const {
    // Names the working copy the connection has open; without a connection the quoted name is left
    // empty.
    DBConnection* connection = Connection(store_);
    const wxString file = connection ? connection->GetOpenFileName() : wxString();
    return wxString::Format(wxS("The change was not made.  Another program wrote into the working copy '%s', where the "
                                "model is worked on, since the model's last change, so it no longer holds the model "
                                "as you left it.  Nothing more is written into it, and the model file has not been "
                                "changed.  To go on from the model as last saved, close the model without saving it "
                                "and open the model file again."),
                            file);
}

wxString Model::AccessErrorTail(bool workingCopyLost) const {
    // A copy that no longer reads is kept for the next start: the box says
    // where the unsaved changes went.
    if (!workingCopyLost || !ReadsCopyAgain())
        return kAccessErrorTail;
    return wxS(".  A problem occurred while accessing the model file.  ") + wxString(kCopyLostText);
}

wxString Model::RefusalText(const wxString& operation, bool workingCopyLost) const {
    DBConnection* connection = Connection(store_);
    const wxString file = connection ? connection->GetOpenFileName() : wxString();
    // Without a file name there is nothing to name in the message, so the general access tail is
    // used.
    if (file.empty())
        return operation + kAccessErrorTail;
    // A refused read is the working copy's own; a refused write the
    // folder's, where the user can make room.
    const wxString where =
        connection->RefusalWasRead()
            ? wxString::Format(wxS("The working copy '%s', where the model is worked on, could not be read."), file)
            : wxString::Format(wxS("The change could not be written in the folder '%s', where the model is worked on."),
                               wxFileName(file).GetPath());
    // Assembled as the operation, then where it failed, then the file system's reason, then what
    // became of the model. For example, "Unable to save rating.  " followed by the folder
    // sentence, the reason and "The model's other changes are kept."
    return operation + where + wxS("  ") + connection->FileSystemReason() + wxS(".  ") +
           RefusalTail(*connection, workingCopyLost);
}

wxString Model::DamageText(const wxString& operation, bool workingCopyLost) const {
    DBConnection* connection = Connection(store_);
    // Empty unless the connection saw a damaged file and has its name, so callers fall through to
    // the next kind of message.
    if (!connection || !connection->SawDamagedFile())
        return wxString();
    const wxString file = connection->GetOpenFileName();
    if (file.empty())
        return wxString();
    return operation +
           wxString::Format(wxS("The working copy '%s', where the model is worked on, is damaged.  "), file) +
           (workingCopyLost ? wxString(kCopyLostText) : wxString(wxS("The model's other changes are kept.")));
}

bool Model::RefusedByFileSystem() const {
    // This accessor and the three after it answer false, 0 or empty when there is no connection.
    const DBConnection* connection = Connection(store_);
    return connection && connection->HasFileSystemRefusal();
}

int Model::RefusedErrno() const {
    const DBConnection* connection = Connection(store_);
    return connection ? connection->RefusalErrno() : 0;
}

wxString Model::RefusedReason() const {
    const DBConnection* connection = Connection(store_);
    return connection ? connection->FileSystemReason() : wxString();
}

void Model::ForgetRefusal() {
    // Clears the recorded refusal so later messages no longer report it; a no-op without a
    // connection.
    if (DBConnection* connection = Connection(store_))
        connection->ForgetFileSystemRefusal();
}

wxString Model::RefusedFolder() const {
    // A refused write is the folder's, where the user can act: said as such.
    DBConnection* connection = Connection(store_);
    if (!connection || !connection->HasFileSystemRefusal())
        return wxString();
    const wxString file = connection->GetOpenFileName();
    // Only the folder is returned, the place where the user can free space.
    return file.empty() ? wxString() : wxFileName(file).GetPath();
}

bool Model::ReadsCopyAgain() const {
    // Whatever SQLite said, a working copy may hold every unsaved change.
    DBConnection* connection = Connection(store_);
    // True as long as the connection still names an open file, whatever its last error was.
    return connection && !connection->GetOpenFileName().empty();
}

bool Model::FileStillReads(const std::function<void()>& tick) {
    DBConnection* connection = Connection(store_);
    // False without a connection. The progress watch lets tick run during what may be a long read
    // of the whole file.
    if (!connection)
        return false;
    const SQLiteProgressWatch watch(&store_.GetDatabase(), tick);
    return connection->StillReads();
}

bool Model::HasAccessError() const {
    // Counts every code from ModelErrorLoad through ModelErrorSaveValues, relying on the enum's
    // order. A rewritten file is reported as that instead, not as an access error.
    return lastError_ >= ModelErrorLoad && lastError_ <= ModelErrorSaveValues && !WasFileRewritten();
}

bool Model::IsFileAsLeft() {
    DBConnection* connection = Connection(store_);
    // With no connection nothing can have been written behind the model's back, so the answer is
    // true and Permitted does not refuse on this ground.
    return !connection || connection->IsFileAsLeft();
}

bool Model::WasFileRewritten() const {
    const DBConnection* connection = Connection(store_);
    // False without a connection, matching IsFileAsLeft's true.
    return connection && connection->WasFileRewritten();
}

wxString Model::GetOperationText(StoreAction action, ModelItemKind kind) {
    // Built from two parts: Remove with Alternative gives "Unable to remove the alternative", and
    // Save with Rating gives "Unable to save rating". Any other kind adds no noun.
    wxString text = wxS("Unable to ");
    switch (action) {
        case StoreAction::Create:
            text += wxS("create the new ");
            break;
        case StoreAction::Modify:
            text += wxS("modify the ");
            break;
        case StoreAction::Remove:
            text += wxS("remove the ");
            break;
        case StoreAction::Save:
            text += wxS("save ");
            break;
    }
    switch (kind) {
        case ItemKindAlternative:
            text += wxS("alternative");
            break;
        case ItemKindCriterion:
            text += wxS("criterion");
            break;
        case ItemKindRating:
            text += wxS("rating");
            break;
        case ItemKindWeighting:
            text += wxS("weighting");
            break;
        case ItemKindDecisionMaker:
            text += wxS("decision maker");
            break;
        default:
            break;
    }
    return text;
}

// ---- loading ----

void Model::LoadCriterion(Criterion* criterion) {
    // A loaded criterion is never read again here. One whose load failed stays unloaded, so the
    // next call tries it again.
    if (!criterion || criterion->IsLoaded())
        return;
    // A failed load hands over no array: the criterion keeps an empty one
    // rather than none, so that it can still take new children.
    std::unique_ptr<OwnedCriteria> children = store_.LoadChildCriteria(criterion->GetID());
    // A null array leaves the criterion's current children in place.
    const bool childrenLoaded = children != nullptr;
    if (children)
        criterion->SetChildren(std::move(children));
    std::unique_ptr<OwnedMeasurements> measurements;
    const bool measured = LoadMeasurementsOfCriterion(criterion, measurements);
    // Rulers can arrive even when the load failed part way, in its decision-maker weightings step,
    // and they are kept.
    const bool measurementsLoaded = measurements != nullptr;
    if (measurements)
        criterion->SetMeasurements(std::move(measurements));
    // Loaded only when the children, the rulers and the decision-maker weightings all loaded.
    // lastError_ follows, and observers hear CriterionLoaded only then.
    const bool loaded = childrenLoaded && measurementsLoaded && measured;
    criterion->SetLoaded(loaded);
    lastError_ = loaded ? ModelErrorNone : ModelErrorLoad;
    if (loaded)
        Announce(&ModelObserver::CriterionLoaded, criterion);
}

bool Model::LoadMeasurementsOfCriterion(Criterion* criterion, std::unique_ptr<OwnedMeasurements>& out) {
    // Reset first, so a null criterion leaves the caller with no array.
    out.reset();
    if (!criterion) {
        lastError_ = ModelErrorLoad;
        return false;
    }
    // The model owner loads every decision maker's rulers; other roles load with all set to false.
    const bool all = GetCurrentUser().GetRole() == Role::ModelOwner;
    DecisionMakerArray* decisionMakers = decisionMakers_.GetAll();
    // A branch criterion holds weightings and a leaf holds ratings; the decision-maker weightings
    // are then added into the same array.
    out = criterion->IsBranch() ? store_.LoadWeightingsOfCriterion(criterion->GetID(), decisionMakers, all)
                                : store_.LoadRatingsOfCriterion(criterion->GetID(), decisionMakers, all);
    // A failure of this second step still leaves out holding the first step's rulers.
    const bool ok = out && store_.LoadDMWeightingsOfCriterion(out.get(), criterion->GetID(), decisionMakers, all);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

void Model::LoadPositions(Measurement* measurement, const std::function<void()>& tick) {
    // A null, detached or already loaded ruler, or a model without an alternatives array, returns
    // without setting any error.
    if (!measurement || !measurement->IsAttached() || measurement->IsLoaded() || !alternatives_)
        return;
    std::unique_ptr<PositionArray> positions;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            // A reference rating places reference alternatives; any other rating places the
            // ordinary ones.
            positions = store_.LoadRatingValues(
                measurement->GetID(), measurement->IsReference() ? referenceAlternatives_.get() : alternatives_.get());
            break;
        case MeasurementCriteriaWeighting:
            // A criteria weighting without a criterion returns without an error and without
            // loading.
            if (!measurement->GetCriterion())
                return;
            positions = store_.LoadWeightingValues(measurement->GetID(), measurement->GetCriterion());
            break;
        case MeasurementDMWeighting:
            positions = store_.LoadDMWeightingValues(measurement->GetID(), decisionMakers_.GetAll());
            break;
        // An unknown kind leaves positions null and is reported below as a load failure.
        default:
            break;
    }
    if (!positions) {
        lastError_ = ModelErrorLoad;
        return;
    }
    // tick runs once after the read; SetPositions then calls it again as it works through a large
    // array, and marks the ruler loaded.
    if (tick)
        tick();
    measurement->SetPositions(std::move(positions), tick);
    lastError_ = ModelErrorNone;
}

bool Model::LoadRatingRulers(OwnedMeasurements* measurementsOut, OwnedCriteria* criteriaOut,
                             const wxString& decisionMakerIds, const wxString& criterionIds) {
    // When decision makers are not loaded or an output array is missing, the store is not asked
    // and the answer is false with ModelErrorLoad.
    const bool ok =
        decisionMakers_.GetAll() && measurementsOut && criteriaOut &&
        store_.LoadRatingRulers(decisionMakers_.GetAll(), criteriaOut, measurementsOut, decisionMakerIds, criterionIds);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

bool Model::ReadRatingValues(const std::vector<int>& rulerIds, RatingValueSink& sink) {
    // The store does the reading; only its outcome lands in lastError_.
    const bool ok = store_.ReadRatingValues(rulerIds, sink);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

bool Model::RefreshMeasurements(Criterion* criterion) {
    if (!criterion)
        return false;
    // An unloaded criterion reports success: its rulers will be read whole when it loads.
    if (!criterion->IsLoaded())
        return true;
    std::unique_ptr<OwnedMeasurements> fresh;
    const bool ok = LoadMeasurementsOfCriterion(criterion, fresh);
    // Without a fresh array there is nothing to merge, and ok is already false.
    if (!fresh)
        return ok;
    OwnedMeasurements added;
    MeasurementRefs removed;
    // MergeMeasurements fills added with rulers for the criterion to take and removed with rulers
    // it is to drop, as the loops below treat them. Whatever is left in fresh is freed right
    // after.
    criterion->MergeMeasurements(fresh.get(), &added, &removed);
    fresh.reset();
    // Other decision makers' rulers took their stored names and comments.
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
        if (Measurement* measurement = criterion->GetMeasurement(i); measurement && !IsOwnMeasurement(measurement))
            Announce(&ModelObserver::ItemChanged, static_cast<ModelItem*>(measurement));
    while (!added.IsEmpty()) {
        // Each ruler is released from added one at a time, so the criterion owns it before
        // observers hear ItemAdded.
        Measurement* measurement = criterion->AddMeasurement(added.ReleaseAt(0));
        Announce(&ModelObserver::ItemAdded, static_cast<ModelItem*>(measurement));
    }
    for (Measurement* measurement : removed) {
        // gone keeps the removed ruler alive until the end of each pass, so observers hearing
        // ItemRemoving get a valid pointer to a ruler already out of the list.
        const std::unique_ptr<Measurement> gone = criterion->RemoveMeasurement(measurement);
        Announce(&ModelObserver::ItemRemoving, static_cast<ModelItem*>(measurement));
    }
    return ok;
}

bool Model::CollectMeasurementsOfDecisionMaker(int decisionMakerId, MeasurementRefs* out) {
    // Always true. Only the tree in memory is walked, so reference ratings and the rulers of
    // unloaded criteria are not included.
    if (out)
        CollectFrom(rootCriterion_.get(), decisionMakerId, out);
    return true;
}

bool Model::GetCriterionWeights(Criterion* criterion, DecisionMaker* decisionMaker, double* local, double* global) {
    // Null arguments return false without touching lastError_.
    if (!criterion || !decisionMaker || !local || !global)
        return false;
    const bool ok = store_.GetCriterionWeights(criterion->GetID(), decisionMaker->GetID(), local, global);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

bool Model::LoadDMWeights(DMWeightCalculator* calculator) {
    const bool ok = calculator && store_.LoadDMWeights(calculator);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

// ---- generation, lock, password ----

bool Model::GenerateRatings(bool withValues) {
    // Cleared first, so a refusal by Permitted leaves its own error, and a store failure leaves
    // ModelErrorLoad.
    lastError_ = ModelErrorNone;
    if (!Permitted(Operation::Add, ItemKindRating))
        return false;
    const bool ok = store_.GenerateRatings(withValues);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

bool Model::GenerateWeightings(bool withValues) {
    lastError_ = ModelErrorNone;
    if (!Permitted(Operation::Add, ItemKindWeighting))
        return false;
    const bool ok = store_.GenerateWeightings(withValues);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

ModelError Model::SetLockMode(bool exclusive) {
    const Role role = GetCurrentUser().GetRole();
    // A non-owner's wish for exclusivity becomes a shared request. The role is given to the
    // permission checker again after each request.
    const bool exclusiveWanted = exclusive && role == Role::ModelOwner;
    const ModelError answer = store_.RequestLock(exclusiveWanted);
    lockedExclusive_ = answer == ModelErrorNone && exclusiveWanted;
    permissions_.SetRole(role);
    lastError_ = answer;
    return answer;
}

bool Model::CheckPassword(const wxString& password) {
    // The user's stored form decides; the store's own check is the one that
    // opening a model goes through.
    lastError_ =
        VerifyPasswordHash(password, GetCurrentUser().GetPasswordHash()) ? ModelErrorNone : ModelErrorWrongPassword;
    return lastError_ == ModelErrorNone;
}

// ---- item operations ----

bool Model::Permitted(Operation operation, ModelItemKind kind) {
    // The hook runs only while no transaction is open, and always before the file check and the
    // permission check.
    if (beforeChange_ && !StoreTransaction::IsOpen(store_.GetDatabase().GetConnection()))
        beforeChange_();
    // Inside a unit too: its commit would be refused, and the sooner its
    // work stops, the less of it is left in memory alone.
    if (!IsFileAsLeft()) {
        lastError_ = ModelErrorCopyRewritten;
        return false;
    }
    // A refusal by the checker leaves ModelErrorPermission in lastError_.
    if (permissions_.CheckPermission(operation, kind))
        return true;
    lastError_ = ModelErrorPermission;
    return false;
}

Alternative* Model::CreateAlternative(const wxString& name, const wxString& comments, bool reference) {
    lastError_ = ModelErrorNone;
    // The test may ask the main window for the exclusive lock, which leaves
    // its own answer in the last error.
    if (!Permitted(Operation::Add, ItemKindAlternative) || lastError_ != ModelErrorNone)
        return nullptr;
    // Without a name the base is "A" or "RefA", and MakeCopyName numbers it, e.g. "A1", then "A2"
    // if that is taken; a given name is kept unless it is already used.
    const wxString base = !name.empty() ? name : reference ? wxString(wxS("RefA")) : wxString(wxS("A"));
    auto alternative =
        std::make_unique<Alternative>(0, MakeCopyName(base, !name.empty(), ItemKindAlternative, nullptr, nullptr));
    alternative->SetComments(comments);
    alternative->SetReference(reference);
    // On a store failure the unique_ptr frees the new alternative, and nothing in memory has
    // changed.
    if (!store_.InsertAlternative(alternative.get())) {
        lastError_ = ModelErrorCreateAlternative;
        return nullptr;
    }
    Alternative* created = alternative.get();
    (reference ? referenceAlternatives_ : alternatives_)->Adopt(std::move(alternative));
    IndexAlternativeName(created);
    modified_ = true;
    Announce(&ModelObserver::ItemAdded, static_cast<ModelItem*>(created));
    return created;
}

Criterion* Model::CreateCriterion(Criterion* parent, const wxString& name, const wxString& comments) {
    lastError_ = ModelErrorNone;
    if (!parent) {
        // wxFAIL_MSG reports an assertion failure where wx asserts are enabled; either way the
        // caller gets the permission error.
        wxFAIL_MSG("CreateCriterion without a parent");
        lastError_ = ModelErrorPermission;
        return nullptr;
    }
    if (!Permitted(Operation::Add, ItemKindCriterion) || lastError_ != ModelErrorNone)
        return nullptr;
    const wxString base = name.empty() ? wxString(wxS("C")) : name;
    auto criterion = std::make_unique<Criterion>(
        0, MakeCopyName(base, !name.empty(), ItemKindCriterion, nullptr, nullptr), parent->IsPreferredHigher());
    criterion->SetComments(comments);
    criterion->SetParent(parent);
    if (!store_.InsertCriterion(criterion.get())) {
        lastError_ = ModelErrorCreateCriterion;
        return nullptr;
    }
    // A new criterion has nothing in the store below it: loading it would
    // only look through every criterion and ruler, once per pasted or
    // imported criterion.
    criterion->SetLoaded(true);
    Criterion* created = parent->AddChild(std::move(criterion));
    modified_ = true;
    weightsStale_ = true;
    Announce(&ModelObserver::ItemAdded, static_cast<ModelItem*>(created));
    return created;
}

Measurement* Model::CreateMeasurement(Criterion* criterion, const wxString& name, const wxString& comments,
                                      MeasurementKind measurementKind, bool reference, DecisionMaker* decisionMaker) {
    lastError_ = ModelErrorNone;
    const ModelItemKind kind = ItemKindOfMeasurement(measurementKind, reference);
    // Only a reference rating may be made without a criterion.
    if (!criterion && !reference) {
        lastError_ = ModelErrorPermission;
        return nullptr;
    }
    if (!Permitted(Operation::Add, kind))
        return nullptr;

    // With no name, the base is the kind's text, prefixed "Ref " for a reference ruler.
    // MakeCopyName numbers a reference rating from the start ("Ref ...1"), and for any other ruler
    // tries the bare base first.
    wxString base = name;
    if (base.empty()) {
        if (reference)
            base = wxS("Ref ");
        switch (measurementKind) {
            case MeasurementRating:
                base += UiTexts::Ratings;
                break;
            case MeasurementCriteriaWeighting:
                base += UiTexts::CriteriaWeights;
                break;
            case MeasurementDMWeighting:
                base += UiTexts::DecisionMakerWeights;
                break;
            default:
                break;
        }
    }
    // Without a given decision maker, the ruler belongs to the current user's decision maker,
    // looked up by id; the lookup may find none.
    DecisionMaker* owner = decisionMaker ? decisionMaker : decisionMakers_.FindById(GetCurrentUser().GetID());
    auto measurement = std::make_unique<Measurement>(0, MakeCopyName(base, !name.empty(), kind, criterion, owner),
                                                     measurementKind, reference);
    measurement->SetComments(comments);
    measurement->SetCriterion(criterion);
    measurement->SetDecisionMaker(owner);
    measurement->SetReference(reference);
    if (!store_.InsertMeasurement(measurement.get())) {
        lastError_ = IsWeightingKind(measurementKind) ? ModelErrorCreateWeighting : ModelErrorCreateRating;
        return nullptr;
    }
    // A ruler owned by another decision maker is read-only for this user; reference ratings never
    // are. The mark is set only after the store accepted the ruler.
    if (!reference && owner && owner->GetID() != GetCurrentUser().GetID())
        measurement->SetReadOnly(true);
    Measurement* created = measurement.get();
    // Reference ratings live in referenceRatings_; every other ruler lives in its criterion.
    if (reference)
        referenceRatings_->Adopt(std::move(measurement));
    else
        criterion->AddMeasurement(std::move(measurement));
    modified_ = true;
    weightsStale_ = true;
    Announce(&ModelObserver::ItemAdded, static_cast<ModelItem*>(created));
    return created;
}

bool Model::EditAlternative(Alternative* alternative, const wxString& name, const wxString& comments, bool reference) {
    lastError_ = ModelErrorNone;
    if (!alternative) {
        wxFAIL_MSG("EditAlternative without an alternative");
        lastError_ = ModelErrorPermission;
        return false;
    }
    if (!Permitted(Operation::Edit, ItemKindAlternative))
        return false;
    // The backup restores the name, comments and flag if the store refuses the update.
    Alternative backup(-1, wxString());
    alternative->CopyTo(&backup);
    // The name index is keyed by the lowercased current name, so the entry is removed before a
    // rename and added back under whichever name holds afterwards.
    UnindexAlternativeName(alternative);
    // An empty name keeps the current one; comments and the reference flag are always replaced.
    if (!name.empty())
        alternative->SetName(name);
    alternative->SetComments(comments);
    alternative->SetReference(reference);
    if (!store_.UpdateAlternative(alternative)) {
        alternative->CopyFrom(&backup);
        IndexAlternativeName(alternative);
        lastError_ = ModelErrorModifyAlternative;
        return false;
    }
    IndexAlternativeName(alternative);
    // Keep the alternative in the array its flag names, where a later delete
    // and the reference ratings look for it.
    if (backup.IsReference() != reference) {
        OwnedAlternatives* from = backup.IsReference() ? referenceAlternatives_.get() : alternatives_.get();
        OwnedAlternatives* to = reference ? referenceAlternatives_.get() : alternatives_.get();
        // Release answers null when the alternative is not in the expected array; then nothing
        // moves.
        if (std::unique_ptr<Alternative> moving = from->Release(alternative))
            to->Adopt(std::move(moving));
    }
    modified_ = true;
    Announce(&ModelObserver::ItemChanged, static_cast<ModelItem*>(alternative));
    return true;
}

bool Model::EditCriterion(Criterion* criterion, const wxString& name, const wxString& comments, bool preferredHigher) {
    lastError_ = ModelErrorNone;
    if (!criterion) {
        wxFAIL_MSG("EditCriterion without a criterion");
        lastError_ = ModelErrorPermission;
        return false;
    }
    if (!Permitted(Operation::Edit, ItemKindCriterion))
        return false;
    Criterion backup(-1, wxString(), true);
    criterion->CopyTo(&backup);
    // As for alternatives, an empty name keeps the current one and the backup undoes a refused
    // update.
    if (!name.empty())
        criterion->SetName(name);
    criterion->SetComments(comments);
    criterion->SetPreferredHigher(preferredHigher);
    if (!store_.UpdateCriterion(criterion)) {
        criterion->CopyFrom(&backup);
        lastError_ = ModelErrorModifyCriterion;
        return false;
    }
    modified_ = true;
    Announce(&ModelObserver::ItemChanged, static_cast<ModelItem*>(criterion));
    return true;
}

bool Model::EditMeasurement(Measurement* measurement, const wxString& name, const wxString& comments) {
    lastError_ = ModelErrorNone;
    if (!measurement) {
        wxFAIL_MSG("EditMeasurement without a measurement");
        lastError_ = ModelErrorPermission;
        return false;
    }
    if (!Permitted(Operation::Edit, measurement->GetItemKind()))
        return false;
    // A plain ModelItem serves as the backup, since only the name and comments change here.
    ModelItem backup(-1, wxString());
    measurement->CopyTo(&backup);
    if (!name.empty())
        measurement->SetName(name);
    measurement->SetComments(comments);
    if (!store_.SaveMeasurement(measurement)) {
        measurement->CopyFrom(&backup);
        // The error code follows the ruler's kind: weighting or rating.
        lastError_ = measurement->IsWeighting() ? ModelErrorModifyWeighting : ModelErrorModifyRating;
        return false;
    }
    modified_ = true;
    Announce(&ModelObserver::ItemChanged, static_cast<ModelItem*>(measurement));
    return true;
}

std::unique_ptr<Alternative> Model::DeleteAlternative(Alternative* alternative) {
    lastError_ = ModelErrorNone;
    // The permission check comes before the null check, so a null alternative reports
    // ModelErrorRemoveAlternative only when deleting is permitted.
    if (!Permitted(Operation::Delete, ItemKindAlternative))
        return nullptr;
    if (!alternative || !store_.DeleteAlternative(alternative)) {
        lastError_ = ModelErrorRemoveAlternative;
        return nullptr;
    }
    // Released from the array its reference flag names, where EditAlternative keeps it; the caller
    // receives ownership.
    OwnedAlternatives* held = alternative->IsReference() ? referenceAlternatives_.get() : alternatives_.get();
    std::unique_ptr<Alternative> owned = held->Release(alternative);
    UnindexAlternativeName(alternative);
    modified_ = true;
    Announce(&ModelObserver::ItemRemoving, static_cast<ModelItem*>(alternative));
    // The views have let go of its positions: the rulers drop them now,
    // however long the caller keeps the alternative.
    alternative->DetachListeners();
    return owned;
}

std::unique_ptr<Criterion> Model::DeleteCriterion(Criterion* criterion, const std::function<void()>& tick) {
    lastError_ = ModelErrorNone;
    // The root has no parent, so it can never be deleted here.
    Criterion* parent = criterion ? criterion->GetParent() : nullptr;
    if (!parent) {
        wxFAIL_MSG("DeleteCriterion without a criterion or of the root");
        lastError_ = ModelErrorPermission;
        return nullptr;
    }
    if (!Permitted(Operation::Delete, ItemKindCriterion))
        return nullptr;
    // A big subtree's loads and deletes take long statements.
    const SQLiteProgressWatch watch(&store_.GetDatabase(), tick);
    std::vector<int> ids;
    // Every criterion below must be loaded so that all their ids go to the store and all their
    // rulers can be announced. A load failure stops the delete before anything is removed.
    if (!LoadSubtree(criterion, ids, tick)) {
        lastError_ = ModelErrorRemoveCriterion;
        return nullptr;
    }
    // A parent (not the root) that loses its only child becomes a leaf: its
    // weightings of children no longer have anything to weigh.
    const bool parentRulersGo = parent != rootCriterion_.get() && parent->GetChildCount() == 1;
    {
        // The subtree goes in one transaction, however big: a commit for
        // each item costs a flush to disk each, and a crash half way would
        // leave part of it.
        StoreTransaction unit(store_.GetDatabase().GetConnection());
        bool stored = unit.IsActive() && store_.DeleteCriteria(ids);
        for (size_t i = 0; stored && parentRulersGo && i < parent->GetMeasurementCount(); ++i)
            stored = store_.DeleteMeasurement(parent->GetMeasurement(i));
        // A failed delete or commit returns with memory untouched, so the tree still matches what
        // the store kept.
        if (!stored || !unit.Commit()) {
            lastError_ = ModelErrorRemoveCriterion;
            return nullptr;
        }
    }
    modified_ = true;
    weightsStale_ = true;
    // Observers hear the removal of the whole subtree before the parent drops it.
    AnnounceRemoval(criterion, tick);
    if (parentRulersGo)
        for (size_t i = parent->GetMeasurementCount(); i-- > 0;)
            RemoveMeasurement(parent->GetMeasurement(i), true, false);
    // The RemoveMeasurement calls set lastError_ themselves; the delete as a whole succeeded, so
    // the error is cleared.
    lastError_ = ModelErrorNone;
    criterion->DetachListeners();
    // RemoveChild hands the subtree's ownership to the caller.
    return parent->RemoveChild(criterion);
}

bool Model::LoadSubtree(Criterion* top, std::vector<int>& ids, const std::function<void()>& tick) {
    // Uses an explicit stack rather than recursion, and each criterion's id is recorded before its
    // children are visited.
    std::vector<Criterion*> pending{top};
    while (!pending.empty()) {
        Criterion* criterion = pending.back();
        pending.pop_back();
        LoadCriterion(criterion);
        // Stops at the first criterion that did not load, leaving LoadCriterion's ModelErrorLoad
        // in lastError_.
        if (!criterion->IsLoaded())
            return false;
        ids.push_back(criterion->GetID());
        for (size_t i = 0; i < criterion->GetChildCount(); ++i)
            pending.push_back(criterion->GetChild(i));
        if (tick)
            tick();
    }
    return true;
}

void Model::AnnounceRemoval(Criterion* criterion, const std::function<void()>& tick) {
    // As the items go, depth first: the rulers, the children, each from the
    // last, then the criterion itself.
    for (size_t i = criterion->GetMeasurementCount(); i-- > 0;) {
        Measurement* measurement = criterion->GetMeasurement(i);
        Announce(&ModelObserver::ItemRemoving, static_cast<ModelItem*>(measurement));
    }
    for (size_t i = criterion->GetChildCount(); i-- > 0;)
        AnnounceRemoval(criterion->GetChild(i), tick);
    Announce(&ModelObserver::ItemRemoving, static_cast<ModelItem*>(criterion));
    // tick runs once per criterion announced.
    if (tick)
        tick();
}

std::unique_ptr<Measurement> Model::DeleteMeasurement(Measurement* measurement) {
    std::unique_ptr<Measurement> taken;
    // The ruler is both detached and deleted from the store; a refusal or failure gives null.
    if (!RemoveMeasurement(measurement, true, true, &taken))
        return nullptr;
    return taken;
}

bool Model::RemoveMeasurement(Measurement* measurement, bool detach, bool deleteFromStore,
                              std::unique_ptr<Measurement>* taken) {
    lastError_ = ModelErrorNone;
    if (!measurement) {
        wxFAIL_MSG("DeleteMeasurement without a measurement");
        lastError_ = ModelErrorPermission;
        return false;
    }
    if (!Permitted(Operation::Delete, measurement->GetItemKind()))
        return false;
    if (deleteFromStore && !store_.DeleteMeasurement(measurement)) {
        lastError_ = measurement->IsWeighting() ? ModelErrorRemoveWeighting : ModelErrorRemoveRating;
        return false;
    }
    modified_ = true;
    // Only a weighting makes the weights stale.
    if (measurement->IsWeighting())
        weightsStale_ = true;
    // With neither detach nor deleteFromStore, only the flags change and the ruler stays where it
    // is.
    if (!detach && !deleteFromStore)
        return true;
    std::unique_ptr<Measurement> out;
    // A ruler with a criterion leaves it only with detach; otherwise a reference rating is
    // released from referenceRatings_. When neither applies, out stays null.
    if (detach && measurement->GetCriterion())
        out = measurement->GetCriterion()->RemoveMeasurement(measurement);
    else if (measurement->IsReference())
        out = referenceRatings_->Release(measurement);
    // Told once it is out of its list, so that views re-reading the list
    // no longer find it.
    Announce(&ModelObserver::ItemRemoving, static_cast<ModelItem*>(measurement));
    if (taken)
        *taken = std::move(out);
    return true;
}

bool Model::SaveMeasurementValues(Measurement* measurement) {
    lastError_ = ModelErrorNone;
    if (!measurement) {
        wxFAIL_MSG("SaveMeasurementValues without a measurement");
        lastError_ = ModelErrorPermission;
        return false;
    }
    if (!Permitted(Operation::Edit, measurement->GetItemKind()))
        return false;

    // The old values go only together with the new ones being written: a
    // failure half way rolls the ruler back to what it held.
    StoreTransaction unit(store_.GetDatabase().GetConnection());
    // The old values are deleted inside the unit. Each position is then checked for null and the
    // kind checked before anything is inserted.
    bool ok = unit.IsActive() && store_.DeleteMeasurementValues(measurement);
    for (size_t i = 0; ok && i < measurement->GetPositionCount(); ++i)
        ok = measurement->GetPosition(i) != nullptr;
    const MeasurementKind kind = measurement->GetMeasurementKind();
    ok = ok && (kind == MeasurementRating || kind == MeasurementCriteriaWeighting || kind == MeasurementDMWeighting);
    ok = ok && store_.InsertMeasurementValues(measurement);
    if (kind != MeasurementRating)
        weightsStale_ = true;
    ok = ok && unit.Commit();
    // Any failed step, the commit included, rolls back. Observers hear ValuesChanged only after a
    // commit.
    if (!ok) {
        unit.Rollback();
        lastError_ = ModelErrorSaveValues;
        return false;
    }
    Announce(&ModelObserver::ValuesChanged, measurement);
    return true;
}

bool Model::CollectValuesOf(ModelItem* item, std::vector<RulerValue>& out) {
    out.clear();
    const ModelItemKind kind = item ? item->GetItemKind() : ItemKindNone;
    bool ok = false;
    // Only alternatives and criteria have values here; any other item, or null, gives false with
    // ModelErrorLoad and an empty out.
    if (kind == ItemKindAlternative)
        ok = store_.LoadValuesOfAlternative(item->GetID(), out);
    else if (kind == ItemKindCriterion)
        ok = store_.LoadValuesOfCriterion(item->GetID(), out);
    lastError_ = ok ? ModelErrorNone : ModelErrorLoad;
    return ok;
}

bool Model::RestoreValuesOf(ModelItem* item, const std::vector<RulerValue>& values) {
    lastError_ = ModelErrorNone;
    const ModelItemKind kind = item ? item->GetItemKind() : ItemKindNone;
    if (kind != ItemKindAlternative && kind != ItemKindCriterion) {
        wxFAIL_MSG("RestoreValuesOf without an alternative or criterion");
        lastError_ = ModelErrorPermission;
        return false;
    }
    // A criterion's values live in weightings and an alternative's in ratings, and the permission
    // asked for follows that.
    const bool weighting = kind == ItemKindCriterion;
    if (!Permitted(Operation::Edit, weighting ? ItemKindWeighting : ItemKindRating))
        return false;

    // The loaded rulers that may hold the item: every rating of the loaded
    // tree and the reference ratings, or the parent's weightings.
    std::vector<Measurement*> loaded;
    if (weighting) {
        // Only the parent's criteria weightings can place a criterion.
        Criterion* parent = static_cast<Criterion*>(item)->GetParent();
        for (size_t i = 0; parent && i < parent->GetMeasurementCount(); ++i)
            if (parent->GetMeasurement(i)->GetMeasurementKind() == MeasurementCriteriaWeighting)
                loaded.push_back(parent->GetMeasurement(i));
    } else {
        std::vector<Criterion*> pending{rootCriterion_.get()};
        while (!pending.empty()) {
            Criterion* criterion = pending.back();
            pending.pop_back();
            if (!criterion)
                continue;
            for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
                if (criterion->GetMeasurement(i)->GetMeasurementKind() == MeasurementRating)
                    loaded.push_back(criterion->GetMeasurement(i));
            for (size_t i = 0; i < criterion->GetChildCount(); ++i)
                pending.push_back(criterion->GetChild(i));
        }
        for (Measurement* measurement : *referenceRatings_)
            loaded.push_back(measurement);
    }

    StoreTransaction unit(store_.GetDatabase().GetConnection());
    bool ok = unit.IsActive();
    std::vector<const RulerValue*> stored;
    // All values are written inside one unit; a value whose ruler no longer exists is skipped
    // without failing.
    for (const RulerValue& value : values) {
        if (!ok)
            break;
        // A ruler deleted since has no place for the value.
        if (!store_.RulerExists(value.rulerId, weighting))
            continue;
        ok = weighting ? store_.StoreWeightingValue(value.rulerId, item->GetID(), value.value)
                       : store_.StoreRatingValue(value.rulerId, item->GetID(), value.value);
        stored.push_back(&value);
    }
    ok = ok && unit.Commit();
    if (!ok) {
        unit.Rollback();
        lastError_ = ModelErrorSaveValues;
        return false;
    }
    modified_ = true;
    if (weighting)
        weightsStale_ = true;
    // After the commit, each loaded ruler gets its position back. AddPosition replaces any
    // position the item still has, the ruler is re-sorted, and its listeners and the model's
    // observers are told. Unloaded rulers are skipped.
    for (Measurement* measurement : loaded) {
        if (!measurement->IsLoaded())
            continue;
        // Only the first stored value for a ruler is used.
        const auto found = std::find_if(stored.begin(), stored.end(), [measurement](const RulerValue* value) {
            return value->rulerId == measurement->GetID();
        });
        if (found == stored.end())
            continue;
        measurement->AddPosition(new Position(item, (*found)->value));
        measurement->SortPositions();
        measurement->TellPositionsChanged();
        Announce(&ModelObserver::ValuesChanged, measurement);
    }
    return true;
}

void Model::DropDecisionMakerMeasurements(int decisionMakerId, OwnedMeasurements* scratch) {
    if (!scratch)
        return;
    // scratch is emptied first, which deletes whatever an earlier call left there.
    DeleteMeasurements(scratch);
    MeasurementRefs found;
    CollectMeasurementsOfDecisionMaker(decisionMakerId, &found);
    // The store deletes the decision maker's reference ratings as well; left
    // here they would point at a decision maker that is gone.
    for (Measurement* measurement : *referenceRatings_)
        if (measurement->GetDecisionMaker() && measurement->GetDecisionMaker()->GetID() == decisionMakerId)
            found.Add(measurement);
    // Only what actually left the model becomes the caller's.
    for (Measurement* measurement : found) {
        std::unique_ptr<Measurement> taken;
        // Removed from memory only (deleteFromStore is false), and adopted only when the removal
        // actually handed the ruler over.
        if (RemoveMeasurement(measurement, true, false, &taken) && taken)
            scratch->Adopt(std::move(taken));
    }
}

void Model::DecisionMakerChanged(DecisionMaker* decisionMaker) {
    // Before a root is loaded there is nothing to announce.
    if (!decisionMaker || !rootCriterion_)
        return;
    // Every ruler of the decision maker is announced, because a read-only ruler's long name
    // includes its decision maker's name.
    MeasurementRefs measurements;
    CollectMeasurementsOfDecisionMaker(decisionMaker->GetID(), &measurements);
    for (Measurement* measurement : *referenceRatings_)
        if (measurement->GetDecisionMaker() == decisionMaker)
            measurements.Add(measurement);
    for (Measurement* measurement : measurements)
        Announce(&ModelObserver::ItemChanged, static_cast<ModelItem*>(measurement));
    // Weightings that place the decision maker show the name too.
    Announce(&ModelObserver::ItemChanged, static_cast<ModelItem*>(decisionMaker));
}

void Model::DecisionMakerRemoved(DecisionMaker* decisionMaker) {
    if (!decisionMaker)
        return;
    // Same order as DeleteAlternative: observers hear first, then its listeners are detached so
    // the rulers placing it drop their positions.
    Announce(&ModelObserver::ItemRemoving, static_cast<ModelItem*>(decisionMaker));
    decisionMaker->DetachListeners();
}

ModelItem* Model::FindLoadedItem(ModelItemKind kind, int id) {
    switch (kind) {
        case ItemKindAlternative:
            // Ordinary alternatives are searched before reference ones.
            if (Alternative* found = FindAlternativeByID(alternatives_.get(), id))
                return found;
            return FindAlternativeByID(referenceAlternatives_.get(), id);
        case ItemKindDecisionMaker:
            return decisionMakers_.FindById(id);
        case ItemKindReferenceRating:
            // A reference rating must match both the id and the kind.
            for (Measurement* measurement : *referenceRatings_)
                if (measurement->GetID() == id && measurement->GetItemKind() == kind)
                    return measurement;
            return nullptr;
        case ItemKindCriterion:
        case ItemKindRating:
        case ItemKindWeighting:
        case ItemKindDMWeighting:
            // These kinds are looked up only in the criteria tree held in memory.
            return FindInTree(rootCriterion_.get(), kind, id);
        default:
            return nullptr;
    }
}

// ---- names ----

wxString Model::MakeCopyName(const wxString& name, bool nameGiven, ModelItemKind kind, Criterion* criterion,
                             DecisionMaker* decisionMaker) {
    CopyFormat format = nameGiven ? CopyFormat::CopyOf : CopyFormat::Numbered;
    int number = 1;
    wxString candidate = name;
    // Unnamed alternatives, criteria and reference ratings start numbered, as "A1" or "C1"; other
    // unnamed rulers try the bare base first and then "base1", "base2".
    if (!nameGiven && (kind == ItemKindAlternative || kind == ItemKindCriterion || kind == ItemKindReferenceRating)) {
        candidate = FormatCopyName(CopyFormat::Numbered, name, number);
        number = 2;
    }
    // A given name "Price" that is taken becomes "Copy of Price", then "Copy of Price(1)", "Copy
    // of Price(2)" and so on; the loop ends at the first name that is free.
    while (ItemNameExists(candidate, kind, criterion, decisionMaker)) {
        candidate = FormatCopyName(format, name, number);
        if (format == CopyFormat::CopyOf)
            format = CopyFormat::CopyOfNumbered;
        else
            ++number;
    }
    return candidate;
}

bool Model::ItemNameExists(const wxString& name, ModelItemKind kind, Criterion* criterion,
                           DecisionMaker* decisionMaker) {
    switch (kind) {
        case ItemKindAlternative:
            return FindAlternative(name) != nullptr;
        case ItemKindCriterion:
            return CriterionNameExists(name);
        // Ratings and weightings clash only within one criterion and one decision maker; without
        // either of them, nothing clashes.
        case ItemKindRating:
        case ItemKindWeighting:
            if (!criterion || !decisionMaker)
                return false;
            return criterion->FindMeasurementByName(decisionMaker->GetID(), name) != nullptr;
        case ItemKindReferenceRating:
            // Reference ratings clash only among themselves, and only when no criterion is given.
            if (criterion)
                return false;
            return FindMeasurementByName(referenceRatings_.get(), name) != nullptr;
        // Any other kind, the decision-maker weightings among them, never clashes, so its base
        // name is used as it stands.
        default:
            return false;
    }
}

void Model::IndexAlternativeNames(const std::function<void()>& progress) {
    // Made while the open shows its progress: the first new or renamed
    // alternative would otherwise wait for a hundred thousand names.
    constexpr size_t kTellEvery = 1024;
    alternativeNames_.clear();
    // Set before the loop so that IndexAlternativeName adds each alternative.
    alternativeNamesBuilt_ = true;
    size_t done = 0;
    for (OwnedAlternatives* held : {alternatives_.get(), referenceAlternatives_.get()})
        for (Alternative* alternative : *held) {
            IndexAlternativeName(alternative);
            // progress runs on every 1024th alternative indexed.
            if (progress && ++done % kTellEvery == 0)
                progress();
        }
}

Alternative* Model::FindAlternative(const wxString& name) {
    if (!alternativeNamesBuilt_)
        IndexAlternativeNames(nullptr);
    // As a walk through the ordinary alternatives by id, then the reference
    // ones, would find it; the name is compared again in case an item was
    // renamed behind the model's back.
    Alternative* best = nullptr;
    // equal_range on the lowercased name gives every alternative indexed under that key.
    const auto range = alternativeNames_.equal_range(name.Lower());
    for (auto it = range.first; it != range.second; ++it) {
        Alternative* candidate = it->second;
        const wxString held = candidate->GetName();
        if (held.length() != name.length() || held.CmpNoCase(name) != 0)
            continue;
        // Ordinary alternatives win over reference ones, and among equals the lowest id wins:
        // ordinary ids 7 and 3 with a reference id 1 give id 3.
        if (!best || (best->IsReference() && !candidate->IsReference()) ||
            (best->IsReference() == candidate->IsReference() && candidate->GetID() < best->GetID()))
            best = candidate;
    }
    return best;
}

void Model::IndexAlternativeName(Alternative* alternative) {
    // A no-op until the index is built; the later build picks the alternative up anyway.
    if (alternativeNamesBuilt_ && alternative)
        alternativeNames_.emplace(alternative->GetName().Lower(), alternative);
}

void Model::UnindexAlternativeName(Alternative* alternative) {
    if (!alternativeNamesBuilt_ || !alternative)
        return;
    // Several alternatives can share a key, so only the entry pointing at this one is erased. The
    // lookup uses the current name, so this must run before a rename.
    const auto range = alternativeNames_.equal_range(alternative->GetName().Lower());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == alternative) {
            alternativeNames_.erase(it);
            return;
        }
    }
}

bool Model::CriterionNameExists(const wxString& name) {
    // Asks the store, not the criteria tree held in memory.
    return store_.CriterionNameExists(name);
}
