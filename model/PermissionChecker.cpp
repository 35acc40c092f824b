/*
 * Decides whether a role may perform an operation on an item kind; changes by the model owner to
 * kinds shared by all decision makers also need exclusive access, taken from the lock context or
 * asked of the lock listener. CheckPermission records the request so that GetErrorText can phrase
 * the refusal afterwards, and PermissionScope swaps the lock context for one block, restoring it
 * when the block ends.
 */
#include "model/PermissionChecker.h"

#include "model/ItemKindNames.h"
#include "storage/WeightingMode.h"

namespace {

// The verb of the refusal message; null for a number outside the enum.
const wchar_t* OperationWord(Operation operation) {
    // Covers every enumerator; a value cast from an outside number falls through to the null
    // return.
    switch (operation) {
        case Operation::Add:
            return L"add";
        case Operation::Delete:
            return L"delete";
        case Operation::Edit:
            return L"edit";
        case Operation::Read:
            return L"read";
    }
    return nullptr;
}

// Alternatives, criteria, reference ratings and decision makers belong to
// every decision maker at once.
bool IsSharedKind(ModelItemKind kind) {
    return kind == ItemKindAlternative || kind == ItemKindCriterion || kind == ItemKindReferenceRating ||
           kind == ItemKindDecisionMaker;
}

} // namespace

bool IsMeasurementKind(ModelItemKind kind) {
    return kind >= ItemKindRating && kind <= ItemKindDMWeighting;
}

bool IsItemKind(ModelItemKind kind) {
    return kind != ItemKindNone && kind != ItemKindWeightsNode;
}

PermissionChecker::PermissionChecker(LockRequestListener* lockListener, LockContext lockContext)
    : weightingMode_(WeightingModeDefault), lockContext_(lockContext), lockListener_(lockListener) {}

bool PermissionChecker::CheckPermission(Operation operation, ModelItemKind kind) {
    lastOperation_ = operation;
    lastItemKind_ = kind;
    return IsPermitted(role_, operation, kind);
}

bool PermissionChecker::IsPermitted(Role role, Operation operation, ModelItemKind kind) {
    switch (role) {
        case Role::ReadOnly:
            return operation == Operation::Read && IsItemKind(kind);
        case Role::DecisionMaker:
            // A decision maker may perform every operation on ratings whatever the weighting mode,
            // on each weighting kind only in its own mode, and only reading on everything else.
            if (kind == ItemKindRating)
                return true;
            if (kind == ItemKindWeighting && weightingMode_ == WeightingModeEditWeightings)
                return true;
            if (kind == ItemKindDMWeighting && weightingMode_ == WeightingModePerCriterion)
                return true;
            return operation == Operation::Read && IsItemKind(kind);
        case Role::ModelOwner:
            // Reading shared kinds needs no lock; any change asks HasExclusiveAccess, which in the
            // AskListener context can call the listener.
            if (IsSharedKind(kind) && operation != Operation::Read && !HasExclusiveAccess())
                return false;
            return IsItemKind(kind);
        default:
            return false;
    }
}

wxString PermissionChecker::GetErrorText() const {
    // Only kinds in this range have a plural name looked up: a refused Delete on a criterion reads
    // "Permission error while attempting to delete " followed by that name and ".".
    const bool namedKind = lastItemKind_ >= ItemKindAlternative && lastItemKind_ <= ItemKindDecisionMaker;
    const wchar_t* word = OperationWord(lastOperation_);
    if (!namedKind || !word)
        return wxS("You are not permitted to perform this operation.");
    return wxString(wxS("Permission error while attempting to ")) + word + wxS(" ") +
           ItemTypeNames::ItemKindPluralNames[lastItemKind_] + wxS(".");
}

bool PermissionChecker::RequestExclusiveAccess() {
    return role_ == Role::ModelOwner && HasExclusiveAccess();
}

bool PermissionChecker::HasExclusiveAccess() {
    // Refused, or any other value, denies; AskListener without a listener counts as granted.
    if (lockContext_ == LockContext::Held)
        return true;
    if (lockContext_ != LockContext::AskListener)
        return false;
    return lockListener_ == nullptr || lockListener_->RequestExclusiveLock();
}

// A null checker makes the scope do nothing; the old context goes back in the destructor, so
// nested scopes unwind in reverse order.
PermissionScope::PermissionScope(PermissionChecker* checker, LockContext context) : checker_(checker) {
    if (checker_) {
        savedContext_ = checker_->GetLockContext();
        checker_->SetLockContext(context);
    }
}

PermissionScope::~PermissionScope() {
    if (checker_)
        checker_->SetLockContext(savedContext_);
}
