/*
 * Checks PermissionChecker from the outside across several areas: which role may do which
 * operation on which item kind under each weighting mode, and when a lock listener is asked for
 * exclusive access. It also covers how PermissionScope swaps and restores the lock context, the
 * error text left by a refused check, and the conversions of roles and kinds to and from numbers.
 * Each case builds its own checkers and listeners, so no state carries over between cases. The
 * listener counts its calls, which lets a test tell a refusal by role or kind apart from one made
 * by the listener.
 */
#include "model/PermissionChecker.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <string>

namespace {

// Answers lock requests with a fixed value and counts them.
class CountingLockListener : public LockRequestListener {
public:
    explicit CountingLockListener(bool answer) : answer_(answer) {}
    bool RequestExclusiveLock() override {
        // Counting every call lets a test assert that a check was decided without asking (0
        // requests) or asked once per call.
        ++requests;
        return answer_;
    }
    // Public so the test can read it after the checks; a new listener starts at 0 for each case.
    int requests = 0;

private:
    bool answer_;
};

// One row per item kind 0-8, one column per operation (add, delete, edit,
// read); 'x' where the operation is allowed.
struct TableCase {
    Role role;
    WeightingMode weightingMode;
    // Indexed grid[kind][operation]; the column order follows the numeric Operation values 0 to 3,
    // since the test casts the column index straight to Operation.
    const char* grid[9];
};

// ReadOnly may only read kinds 1 to 7. A DecisionMaker gets full rights on kind 3, plus kind 4
// under WeightingModeEditWeightings or kind 6 under WeightingModePerCriterion. A ModelOwner may do
// everything on kinds 1 to 7. Kinds 0 and 8 are refused to every role, and stored type 3 is no
// known role, so it refuses everything like Role::None.
const TableCase kTable[] = {
    {Role::ReadOnly, WeightingModeDefault, {"....", "...x", "...x", "...x", "...x", "...x", "...x", "...x", "...."}},
    {Role::ReadOnly,
     WeightingModeEditWeightings,
     {"....", "...x", "...x", "...x", "...x", "...x", "...x", "...x", "...."}},
    {Role::DecisionMaker,
     WeightingModeDefault,
     {"....", "...x", "...x", "xxxx", "...x", "...x", "...x", "...x", "...."}},
    {Role::DecisionMaker,
     WeightingModeEditWeightings,
     {"....", "...x", "...x", "xxxx", "xxxx", "...x", "...x", "...x", "...."}},
    {Role::DecisionMaker,
     WeightingModePerCriterion,
     {"....", "...x", "...x", "xxxx", "...x", "...x", "xxxx", "...x", "...."}},
    {Role::ModelOwner, WeightingModeDefault, {"....", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "...."}},
    {RoleFromStoredType(3),
     WeightingModeDefault,
     {"....", "....", "....", "....", "....", "....", "....", "....", "...."}},
    {Role::None, WeightingModeDefault, {"....", "....", "....", "....", "....", "....", "....", "....", "...."}},
};

// Walks every cell, 8 rows × 9 kinds × 4 operations = 288 cells. Each cell is checked twice:
// through CheckPermission on the checker's own role, and through IsPermitted with the role passed
// in.
TEST(PermissionChecker, RoleOperationKindTable) {
    for (const auto& c : kTable) {
        PermissionChecker checker; // no listener: exclusive access is assumed
        checker.SetRole(c.role);
        checker.SetWeightingMode(c.weightingMode);
        // Kind numbers 0 to 8 are cast straight to ModelItemKind, so the grid row index equals the
        // enum value.
        for (int number = 0; number <= 8; ++number) {
            const auto kind = static_cast<ModelItemKind>(number);
            for (int column = 0; column <= 3; ++column) {
                const auto operation = static_cast<Operation>(column);
                // For example, DecisionMaker under WeightingModePerCriterion, kind 6, column 2
                // reads grid[6][2] = 'x', so an edit is expected to pass.
                const bool expected = c.grid[number][column] == 'x';
                EXPECT_EQ(expected, checker.CheckPermission(operation, kind))
                    << "role " << StoredType(c.role) << " mode " << c.weightingMode << " kind " << kind << " op "
                    << column;
                // The explicit test of a role agrees with the checker's own.
                PermissionChecker other;
                // This checker never gets SetRole, so its verdict can come only from the role
                // argument. The weighting mode must still be copied, since the DecisionMaker rows
                // depend on it.
                other.SetWeightingMode(c.weightingMode);
                EXPECT_EQ(expected, other.IsPermitted(c.role, operation, kind));
            }
        }
    }
}

// The listener is consulted only when all of these hold: role ModelOwner, context AskListener, a
// changing operation and one of the shared kinds. Its answer is then the verdict; every other
// combination must leave requests at 0.
TEST(PermissionChecker, LockListenerIsAskedOnlyForOwnersChangingSharedItems) {
    struct LockCase {
        Role role;
        LockContext context;
        Operation operation;
        ModelItemKind kind;
        bool listenerAnswer;
        bool allowed;
        int requests;
    };
    // The owner adding a WeightsNode is refused without asking even though the listener would say
    // yes: kind 8 is refused by role and kind before any lock question.
    const LockCase cases[] = {
        // Shared kinds 1, 2, 5, 7 changed by the owner: the listener decides.
        {Role::ModelOwner, LockContext::AskListener, Operation::Edit, ItemKindCriterion, true, true, 1},
        {Role::ModelOwner, LockContext::AskListener, Operation::Edit, ItemKindCriterion, false, false, 1},
        {Role::ModelOwner, LockContext::AskListener, Operation::Add, ItemKindAlternative, false, false, 1},
        {Role::ModelOwner, LockContext::AskListener, Operation::Delete, ItemKindReferenceRating, true, true, 1},
        {Role::ModelOwner, LockContext::AskListener, Operation::Add, ItemKindDecisionMaker, false, false, 1},
        // Reading never asks, nor do the rulers that are no shared items.
        {Role::ModelOwner, LockContext::AskListener, Operation::Read, ItemKindAlternative, false, true, 0},
        {Role::ModelOwner, LockContext::AskListener, Operation::Edit, ItemKindRating, false, true, 0},
        {Role::ModelOwner, LockContext::AskListener, Operation::Add, ItemKindWeighting, false, true, 0},
        {Role::ModelOwner, LockContext::AskListener, Operation::Delete, ItemKindDMWeighting, false, true, 0},
        {Role::ModelOwner, LockContext::AskListener, Operation::Add, ItemKindWeightsNode, true, false, 0},
        // A recorded lock passes, any other context refuses, neither asks.
        {Role::ModelOwner, LockContext::Held, Operation::Edit, ItemKindCriterion, false, true, 0},
        {Role::ModelOwner, LockContext::Refused, Operation::Edit, ItemKindCriterion, true, false, 0},
        {Role::ModelOwner, LockContext::Refused, Operation::Edit, ItemKindRating, true, true, 0},
        // Other roles are refused by role, without asking.
        {Role::DecisionMaker, LockContext::AskListener, Operation::Edit, ItemKindCriterion, true, false, 0},
        {Role::ReadOnly, LockContext::AskListener, Operation::Edit, ItemKindAlternative, true, false, 0},
    };
    for (const auto& c : cases) {
        CountingLockListener listener(c.listenerAnswer);
        // The listener is created per case, so each expected request count covers that case alone.
        PermissionChecker checker(&listener, c.context);
        checker.SetRole(c.role);
        EXPECT_EQ(c.allowed, checker.CheckPermission(c.operation, c.kind))
            << "role " << StoredType(c.role) << " context " << static_cast<int>(c.context) << " op "
            << static_cast<int>(c.operation) << " kind " << c.kind;
        EXPECT_EQ(c.requests, listener.requests)
            << "role " << StoredType(c.role) << " context " << static_cast<int>(c.context) << " op "
            << static_cast<int>(c.operation) << " kind " << c.kind;
    }
}

// The checker's own role is ReadOnly, yet testing ModelOwner explicitly still goes through the
// refusing listener, so the explicit test is not answered from the role table alone.
TEST(PermissionChecker, ExplicitRoleTestAsksTheListenerLikeTheOwnCheck) {
    CountingLockListener refusing(false);
    PermissionChecker checker(&refusing, LockContext::AskListener);
    checker.SetRole(Role::ReadOnly);
    EXPECT_FALSE(checker.IsPermitted(Role::ModelOwner, Operation::Edit, ItemKindCriterion));
    EXPECT_EQ(1, refusing.requests);
}

// Each PermissionScope sets the checker's lock context for its lifetime and puts back the one it
// found, so scopes stack. They unwind in reverse: Refused first, then the inner Held, then the
// outer Held.
TEST(PermissionChecker, ScopeTestsWithoutAskingAndRestoresNestedContexts) {
    CountingLockListener refusing(false);
    PermissionChecker checker(&refusing, LockContext::AskListener);
    checker.SetRole(Role::ModelOwner);
    {
        PermissionScope outer(&checker, LockContext::Held);
        EXPECT_TRUE(checker.CheckPermission(Operation::Edit, ItemKindCriterion));
        {
            PermissionScope inner(&checker, LockContext::Held);
            EXPECT_TRUE(checker.CheckPermission(Operation::Delete, ItemKindAlternative));
            PermissionScope refused(&checker, LockContext::Refused);
            EXPECT_FALSE(checker.CheckPermission(Operation::Delete, ItemKindAlternative));
        }
        // Both inner scopes have ended, so the context is the outer scope's Held, not the Refused
        // that was set last.
        EXPECT_EQ(LockContext::Held, checker.GetLockContext());
    }
    EXPECT_EQ(LockContext::AskListener, checker.GetLockContext());
    // Held and Refused decide without the listener, so no request was made while the scopes were
    // open.
    EXPECT_EQ(0, refusing.requests);
    // Back in AskListener, the same edit now asks the refusing listener: false, and exactly one
    // request.
    EXPECT_FALSE(checker.CheckPermission(Operation::Edit, ItemKindCriterion));
    EXPECT_EQ(1, refusing.requests);

    PermissionScope nothing(nullptr, LockContext::Held); // a scope without checker is harmless
}

// RequestExclusiveAccess and then HasExclusiveAccess are called on each checker, and the
// listener's count covers both calls. An owner with a granting listener counts 2, so a granted
// request is not kept and HasExclusiveAccess asks again. With no listener access is assumed; Held
// grants and Refused denies without asking. DecisionMaker and ReadOnly are refused the request yet
// still report access.
TEST(PermissionChecker, ExclusiveAccessRequests) {
    struct AccessCase {
        Role role;
        LockContext context;
        bool hasListener;
        bool answer;
        bool request; // RequestExclusiveAccess
        bool has;     // HasExclusiveAccess
        int requests; // both calls together
    };
    const AccessCase cases[] = {
        {Role::ModelOwner, LockContext::Held, true, false, true, true, 0},
        {Role::ModelOwner, LockContext::AskListener, false, false, true, true, 0},
        {Role::ModelOwner, LockContext::AskListener, true, true, true, true, 2},
        {Role::ModelOwner, LockContext::AskListener, true, false, false, false, 2},
        {Role::ModelOwner, LockContext::Refused, true, true, false, false, 0},
        {Role::DecisionMaker, LockContext::AskListener, true, true, false, true, 1},
        {Role::ReadOnly, LockContext::Held, true, true, false, true, 0},
    };
    for (const auto& c : cases) {
        CountingLockListener listener(c.answer);
        // Without a listener the counting listener is never attached, so its requests stay 0.
        PermissionChecker checker(c.hasListener ? &listener : nullptr, c.context);
        checker.SetRole(c.role);
        EXPECT_EQ(c.request, checker.RequestExclusiveAccess())
            << StoredType(c.role) << "/" << static_cast<int>(c.context);
        EXPECT_EQ(c.has, checker.HasExclusiveAccess()) << StoredType(c.role) << "/" << static_cast<int>(c.context);
        EXPECT_EQ(c.requests, listener.requests) << StoredType(c.role) << "/" << static_cast<int>(c.context);
    }
}

// Role::None refuses every check, so each case leaves its error text behind. The text names the
// operation in lower case and the kind in the plural, and falls back to a general sentence for
// WeightsNode, None, kind 9 and operation 7.
TEST(PermissionChecker, ErrorTextNamesOperationAndKind) {
    struct TextCase {
        Operation operation;
        ModelItemKind kind;
        const wchar_t* text;
    };
    const TextCase cases[] = {
        {Operation::Edit, ItemKindRating, L"Permission error while attempting to edit ratings."},
        {Operation::Add, ItemKindAlternative, L"Permission error while attempting to add alternatives."},
        {Operation::Delete, ItemKindCriterion, L"Permission error while attempting to delete criteria."},
        {Operation::Read, ItemKindWeighting, L"Permission error while attempting to read weightings."},
        {Operation::Add, ItemKindReferenceRating, L"Permission error while attempting to add reference ratings."},
        {Operation::Edit, ItemKindDMWeighting, L"Permission error while attempting to edit decision maker weightings."},
        {Operation::Delete, ItemKindDecisionMaker, L"Permission error while attempting to delete decision makers."},
        {Operation::Edit, ItemKindWeightsNode, L"You are not permitted to perform this operation."},
        {Operation::Edit, ItemKindNone, L"You are not permitted to perform this operation."},
        // Numbers outside the tables must not reach past them.
        {Operation::Edit, static_cast<ModelItemKind>(9), L"You are not permitted to perform this operation."},
        {static_cast<Operation>(7), ItemKindRating, L"You are not permitted to perform this operation."},
    };
    for (const auto& c : cases) {
        PermissionChecker checker;
        checker.SetRole(Role::None);
        EXPECT_FALSE(checker.CheckPermission(c.operation, c.kind));
        EXPECT_EQ(wxString(c.text), checker.GetErrorText());
    }
    // A checker that has refused nothing yet already returns the general sentence.
    PermissionChecker fresh;
    EXPECT_EQ(wxString(L"You are not permitted to perform this operation."), fresh.GetErrorText());
}

TEST(PermissionChecker, RolesConvertFromTheStoredTypeAndBack) {
    const Role roles[] = {Role::ReadOnly, Role::DecisionMaker, Role::ModelOwner};
    for (Role role : roles)
        EXPECT_EQ(role, RoleFromStoredType(StoredType(role))) << StoredType(role);
    // ModelOwner must keep stored value 2, since the assertion ties that number to what files and
    // logins hold.
    EXPECT_EQ(2, StoredType(Role::ModelOwner)) << "the number files and logins keep";
    // -1, 3 and 7283 are all unknown stored types; each maps to Role::None rather than to a nearby
    // role.
    for (int unknown : {-1, 3, 7283})
        EXPECT_EQ(Role::None, RoleFromStoredType(unknown)) << unknown;
}

// Also covers -1 and 9, just outside 0 to 8. IsMeasurementKind holds only for 3 to 6, while
// IsItemKind holds for every number except 0 and 8, the out-of-range ones included.
TEST(PermissionChecker, KindPredicates) {
    for (int number = -1; number <= 9; ++number) {
        const auto kind = static_cast<ModelItemKind>(number);
        EXPECT_EQ(number >= 3 && number <= 6, IsMeasurementKind(kind)) << number;
        EXPECT_EQ(number != 0 && number != 8, IsItemKind(kind)) << number;
    }
}

} // namespace
