/*
 * Implements decision makers, whose password is kept only as a stored form, and the list that
 * loads, adds, updates and removes them through the model store after a permission test. Add,
 * Update and Remove end the same way: the weighting-owner subset is rebuilt and the result code is
 * handed to the owner as the last error, whether the call succeeded, failed in the store or was
 * refused. The full array owns the decision makers, and the weighting-owner array only points into
 * it, so it is cleared before the full array is replaced or dropped.
 */
#include "model/DecisionMaker.h"

#include "model/ItemKindNames.h"
#include "model/ModelStoreInterface.h"
#include "model/PermissionChecker.h"
#include "storage/DBManager.h"

namespace {

// The empty password's stored form needs no hashing and cannot fail.
wxString EmptyPasswordForm() {
    wxString storedForm;
    HashPassword(wxString(), storedForm);
    return storedForm;
}

bool SameNameIgnoringCase(const wxString& first, const wxString& second) {
    // Lengths must match as well as the case-insensitive comparison.
    return first.length() == second.length() && first.CmpNoCase(second) == 0;
}

} // namespace

// ---- DecisionMaker ----

DecisionMaker::DecisionMaker(int id, const wxString& name, int type)
    : ModelItem(id, name), type_(type), passwordHash_(EmptyPasswordForm()) {}

void DecisionMaker::SetPasswordHash(const wxString& storedForm) {
    passwordHash_ = storedForm.empty() ? EmptyPasswordForm() : storedForm;
}

bool DecisionMaker::SetPassword(const wxString& password) {
    // A failed hash must not quietly leave the decision maker without a password.
    wxString storedForm;
    if (!HashPassword(password, storedForm))
        return false;
    passwordHash_ = storedForm;
    return true;
}

wxString DecisionMaker::GetKindName() const {
    return ItemTypeNames::DecisionMakerName;
}

int CompareDecisionMakersByID(const DecisionMaker* first, const DecisionMaker* second) {
    return CompareItemsByID(first, second);
}

// ---- DecisionMakerList ----

DecisionMakerList::DecisionMakerList() : weightingOwners_(std::make_unique<DecisionMakerRefs>()) {}

DecisionMakerList::~DecisionMakerList() {
    store_ = nullptr;
    checker_ = nullptr;
    owner_ = nullptr;
    // The owners' array only points into the full one.
    weightingOwners_.reset();
    all_.reset();
}

DecisionMaker* DecisionMakerList::AddDecisionMaker(ModelError* code, const wxString& name, const wxString& passwordHash,
                                                   const wxString& comments, int type) {
    // The result starts as a permission error, so a missing array, store or checker is reported
    // the same way as a refused permission.
    ModelError result = ModelErrorPermission;
    DecisionMaker* added = nullptr;
    if (all_ && store_ && checker_ && checker_->CheckPermission(Operation::Add, ItemKindDecisionMaker)) {
        // Example: with "DM" and "DM1" taken, an empty name gives "DM2".
        auto candidate =
            std::make_unique<DecisionMaker>(0, MakeUniqueName(name.empty() ? wxString(wxS("DM")) : name), type);
        candidate->SetPasswordHash(passwordHash);
        candidate->SetComments(comments);
        // The candidate joins the list only after the store has inserted it. On failure the
        // unique_ptr deletes it when the block ends.
        if (store_->InsertDecisionMaker(candidate.get())) {
            added = candidate.get();
            all_->Adopt(std::move(candidate));
            result = ModelErrorNone;
        } else {
            result = ModelErrorCreateDecisionMaker;
        }
    }
    RebuildWeightingOwners();
    Notify(result);
    if (code)
        *code = result;
    return added;
}

ModelError DecisionMakerList::Update(DecisionMaker* decisionMaker, const wxString& name, const wxString& passwordHash,
                                     const wxString& comments, int type, bool force) {
    ModelError result = ModelErrorPermission;
    // With force, only the permission test is skipped; the store, the checker and the decision
    // maker are still required.
    if (store_ && checker_ && decisionMaker &&
        (force || checker_->CheckPermission(Operation::Edit, ItemKindDecisionMaker))) {
        // The row is written from a copy; the decision maker itself takes the
        // new values (its password above all) only once the store has them.
        DecisionMaker proposed(decisionMaker->GetID(), name.empty() ? decisionMaker->GetName() : name, type);
        proposed.SetPasswordHash(passwordHash);
        proposed.SetComments(comments);
        if (store_->UpdateDecisionMaker(&proposed)) {
            decisionMaker->SetName(proposed.GetName());
            decisionMaker->SetPasswordHash(proposed.GetPasswordHash());
            decisionMaker->SetType(proposed.GetType());
            decisionMaker->SetComments(proposed.GetComments());
            result = ModelErrorNone;
            // The owner hears of the change only after the decision maker holds the new values.
            if (owner_)
                owner_->DecisionMakerChanged(decisionMaker);
        } else {
            result = ModelErrorModifyDecisionMaker;
        }
    }
    RebuildWeightingOwners();
    Notify(result);
    return result;
}

ModelError DecisionMakerList::Remove(DecisionMaker* decisionMaker, OwnedMeasurements* measurements,
                                     std::unique_ptr<DecisionMaker>* removed) {
    ModelError result = ModelErrorPermission;
    if (all_ && store_ && decisionMaker && owner_ && checker_ &&
        checker_->CheckPermission(Operation::Delete, ItemKindDecisionMaker)) {
        // A caller that does not want the rulers back gets them deleted here.
        OwnedMeasurements unwanted;
        // With no array from the caller, the measurements go to a local scratch array and are
        // deleted on the next line.
        owner_->DropDecisionMakerMeasurements(decisionMaker->GetID(), measurements ? measurements : &unwanted);
        unwanted.DeleteContents();
        if (store_->DeleteDecisionMaker(decisionMaker)) {
            // While gone holds the released object, DecisionMakerRemoved sees it alive. Without
            // removed, gone deletes it when the block ends.
            std::unique_ptr<DecisionMaker> gone = all_->Release(decisionMaker);
            owner_->DecisionMakerRemoved(decisionMaker);
            if (removed)
                *removed = std::move(gone);
            result = ModelErrorNone;
        } else {
            result = ModelErrorRemoveDecisionMaker;
        }
    }
    RebuildWeightingOwners();
    Notify(result);
    return result;
}

bool DecisionMakerList::Load() {
    // Clear runs first, so without a store all_ stays null and Load answers false.
    Clear();
    if (store_)
        all_ = store_->LoadDecisionMakers();
    RebuildWeightingOwners();
    return all_ != nullptr;
}

DecisionMaker* DecisionMakerList::FindById(int id) const {
    if (!all_)
        return nullptr;
    const DecisionMaker key(id, wxString(), 0);
    return all_->FindSorted(&key);
}

wxString DecisionMakerList::MakeUniqueName(const wxString& baseName) const {
    if (!all_)
        return baseName;
    const auto taken = [this](const wxString& candidate) {
        for (const DecisionMaker* decisionMaker : *all_)
            if (SameNameIgnoringCase(decisionMaker->GetName(), candidate))
                return true;
        return false;
    };
    wxString candidate = baseName;
    // Each loop appends the next number to the base name, not to the last candidate, and taken
    // compares ignoring case.
    for (int number = 1; taken(candidate); ++number)
        candidate = wxString::Format(wxS("%s%d"), baseName, number);
    return candidate;
}

void DecisionMakerList::RebuildWeightingOwners() {
    // The subset is emptied first, so it never keeps pointers into an array that was replaced.
    weightingOwners_->Clear();
    if (!all_ || !checker_)
        return;
    // Only the role matters here; nobody is asked for a lock.
    PermissionScope scope(checker_, LockContext::Held);
    for (DecisionMaker* decisionMaker : *all_)
        if (checker_->IsPermitted(decisionMaker->GetRole(), Operation::Add, ItemKindWeighting))
            weightingOwners_->Add(decisionMaker);
}

void DecisionMakerList::Clear() {
    weightingOwners_->Clear();
    all_.reset();
    // With all_ gone, the rebuild returns early and leaves the subset empty.
    RebuildWeightingOwners();
}

void DecisionMakerList::Notify(ModelError code) {
    if (owner_)
        owner_->SetLastError(code);
}

DecisionMaker* DecisionMakerList::FindByName(const wxString& name, bool caseSensitive) const {
    if (!all_)
        return nullptr;
    for (DecisionMaker* decisionMaker : *all_) {
        const wxString candidate = decisionMaker->GetName();
        // A different length rejects the name before any comparison is made.
        if (candidate.length() != name.length())
            continue;
        if (caseSensitive ? candidate == name : candidate.CmpNoCase(name) == 0)
            return decisionMaker;
    }
    return nullptr;
}
