#include "model/PermissionChecker.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <string>

namespace {

// Answers lock requests with a fixed value and counts them.
class CountingLockListener : public LockRequestListener {
public:
    explicit CountingLockListener(bool answer) : answer_(answer) {}
    bool RequestExclusiveLock() override {
        ++requests;
        return answer_;
    }
    int requests = 0;

private:
    bool answer_;
};

// One row per item kind 0-8, one column per operation (add, delete, edit,
// read); 'x' where the operation is allowed.
struct TableCase {
    int role;
    int weightingMode;
    const char* grid[9];
};

const TableCase kTable[] = {
    {0, 7283, {"....", "...x", "...x", "...x", "...x", "...x", "...x", "...x", "...."}},
    {0, 6825, {"....", "...x", "...x", "...x", "...x", "...x", "...x", "...x", "...."}},
    {1, 7283, {"....", "...x", "...x", "xxxx", "...x", "...x", "...x", "...x", "...."}},
    {1, 6825, {"....", "...x", "...x", "xxxx", "xxxx", "...x", "...x", "...x", "...."}},
    {1, 2386, {"....", "...x", "...x", "xxxx", "...x", "...x", "xxxx", "...x", "...."}},
    {2, 7283, {"....", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "...."}},
    {3, 7283, {"....", "....", "....", "....", "....", "....", "....", "....", "...."}},
    {-1, 7283, {"....", "....", "....", "....", "....", "....", "....", "....", "...."}},
};

TEST(PermissionChecker, RoleOperationKindTable) {
    for (const auto& c : kTable) {
        PermissionChecker checker; // no listener: exclusive access is assumed
        checker.SetRole(c.role);
        checker.SetWeightingMode(c.weightingMode);
        for (int kind = 0; kind <= 8; ++kind) {
            for (int operation = 0; operation <= 3; ++operation) {
                const bool expected = c.grid[kind][operation] == 'x';
                EXPECT_EQ(expected, checker.CheckPermission(operation, kind))
                    << "role " << c.role << " mode " << c.weightingMode << " kind " << kind << " op " << operation;
                // The explicit test of a role agrees with the checker's own.
                PermissionChecker other;
                other.SetWeightingMode(c.weightingMode);
                EXPECT_EQ(expected, other.IsPermitted(c.role, operation, kind));
            }
        }
    }
}

TEST(PermissionChecker, LockListenerIsAskedOnlyForOwnersChangingSharedItems) {
    struct LockCase {
        int role;
        int context;
        int operation;
        int kind;
        bool listenerAnswer;
        bool allowed;
        int requests;
    };
    const LockCase cases[] = {
        // Shared kinds 1, 2, 5, 7 changed by the owner: the listener decides.
        {2, 0, OperationEdit, 2, true, true, 1},
        {2, 0, OperationEdit, 2, false, false, 1},
        {2, 0, OperationAdd, 1, false, false, 1},
        {2, 0, OperationDelete, 5, true, true, 1},
        {2, 0, OperationAdd, 7, false, false, 1},
        // Reading never asks, nor do the rulers that are no shared items.
        {2, 0, OperationRead, 1, false, true, 0},
        {2, 0, OperationEdit, 3, false, true, 0},
        {2, 0, OperationAdd, 4, false, true, 0},
        {2, 0, OperationDelete, 6, false, true, 0},
        {2, 0, OperationAdd, 8, true, false, 0},
        // A recorded lock passes, any other context refuses, neither asks.
        {2, 1, OperationEdit, 2, false, true, 0},
        {2, 2, OperationEdit, 2, true, false, 0},
        {2, -1, OperationEdit, 2, true, false, 0},
        {2, 2, OperationEdit, 3, true, true, 0},
        // Other roles are refused by role, without asking.
        {1, 0, OperationEdit, 2, true, false, 0},
        {0, 0, OperationEdit, 1, true, false, 0},
    };
    for (const auto& c : cases) {
        CountingLockListener listener(c.listenerAnswer);
        PermissionChecker checker(&listener, c.context);
        checker.SetRole(c.role);
        EXPECT_EQ(c.allowed, checker.CheckPermission(c.operation, c.kind))
            << "role " << c.role << " context " << c.context << " op " << c.operation << " kind " << c.kind;
        EXPECT_EQ(c.requests, listener.requests)
            << "role " << c.role << " context " << c.context << " op " << c.operation << " kind " << c.kind;
    }
}

TEST(PermissionChecker, ExplicitRoleTestAsksTheListenerLikeTheOwnCheck) {
    CountingLockListener refusing(false);
    PermissionChecker checker(&refusing, 0);
    checker.SetRole(RoleReadOnly);
    EXPECT_FALSE(checker.IsPermitted(RoleModelOwner, OperationEdit, 2));
    EXPECT_EQ(1, refusing.requests);
}

TEST(PermissionChecker, ScopeTestsWithoutAskingAndRestoresNestedContexts) {
    CountingLockListener refusing(false);
    PermissionChecker checker(&refusing, 0);
    checker.SetRole(RoleModelOwner);
    {
        PermissionScope outer(&checker, 1);
        EXPECT_TRUE(checker.CheckPermission(OperationEdit, 2));
        {
            PermissionScope inner(&checker, 1);
            EXPECT_TRUE(checker.CheckPermission(OperationDelete, 1));
            PermissionScope refused(&checker, 5);
            EXPECT_FALSE(checker.CheckPermission(OperationDelete, 1));
        }
        EXPECT_EQ(1, checker.GetLockContext());
    }
    EXPECT_EQ(0, checker.GetLockContext());
    EXPECT_EQ(0, refusing.requests);
    EXPECT_FALSE(checker.CheckPermission(OperationEdit, 2));
    EXPECT_EQ(1, refusing.requests);

    PermissionScope nothing(nullptr, 1); // a scope without checker is harmless
}

TEST(PermissionChecker, ExclusiveAccessRequests) {
    struct AccessCase {
        int role;
        int context;
        bool hasListener;
        bool answer;
        bool request; // RequestExclusiveAccess
        bool has;     // HasExclusiveAccess
        int requests; // both calls together
    };
    const AccessCase cases[] = {
        {2, 1, true, false, true, true, 0},   {2, 0, false, false, true, true, 0}, {2, 0, true, true, true, true, 2},
        {2, 0, true, false, false, false, 2}, {2, 3, true, true, false, false, 0}, {1, 0, true, true, false, true, 1},
        {0, 1, true, true, false, true, 0},
    };
    for (const auto& c : cases) {
        CountingLockListener listener(c.answer);
        PermissionChecker checker(c.hasListener ? &listener : nullptr, c.context);
        checker.SetRole(c.role);
        EXPECT_EQ(c.request, checker.RequestExclusiveAccess()) << c.role << "/" << c.context;
        EXPECT_EQ(c.has, checker.HasExclusiveAccess()) << c.role << "/" << c.context;
        EXPECT_EQ(c.requests, listener.requests) << c.role << "/" << c.context;
    }
}

TEST(PermissionChecker, ErrorTextNamesOperationAndKind) {
    struct TextCase {
        int operation;
        int kind;
        const wchar_t* text;
    };
    const TextCase cases[] = {
        {OperationEdit, 3, L"Permission error while attempting to edit ratings."},
        {OperationAdd, 1, L"Permission error while attempting to add alternatives."},
        {OperationDelete, 2, L"Permission error while attempting to delete criteria."},
        {OperationRead, 4, L"Permission error while attempting to read weightings."},
        {OperationAdd, 5, L"Permission error while attempting to add reference ratings."},
        {OperationEdit, 6, L"Permission error while attempting to edit decision maker weightings."},
        {OperationDelete, 7, L"Permission error while attempting to delete decision makers."},
        {OperationEdit, 8, L"You are not permitted to perform this operation."},
        {OperationEdit, 0, L"You are not permitted to perform this operation."},
        // Numbers outside the tables must not reach past them.
        {OperationEdit, 9, L"You are not permitted to perform this operation."},
        {7, 3, L"You are not permitted to perform this operation."},
    };
    for (const auto& c : cases) {
        PermissionChecker checker;
        checker.SetRole(-1); // a role that may do nothing
        EXPECT_FALSE(checker.CheckPermission(c.operation, c.kind));
        EXPECT_EQ(wxString(c.text), checker.GetErrorText());
    }
    PermissionChecker fresh;
    EXPECT_EQ(wxString(L"You are not permitted to perform this operation."), fresh.GetErrorText());
}

TEST(PermissionChecker, KindPredicates) {
    for (int kind = -1; kind <= 9; ++kind) {
        EXPECT_EQ(kind >= 3 && kind <= 6, IsMeasurementKind(kind)) << kind;
        EXPECT_EQ(kind != 0 && kind != 8, IsItemKind(kind)) << kind;
    }
}

} // namespace
