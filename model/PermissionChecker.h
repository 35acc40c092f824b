// Role-based permission tests for every change to a model.
#pragma once

#include "model/ItemKinds.h"
#include "storage/Role.h"
#include "storage/WeightingMode.h"

#include <wx/string.h>

/// Obtains the exclusive lock of the open model on request; the main window
/// implements it so that shared items can be changed.
class LockRequestListener {
public:
    /// Obtains the exclusive lock and answers whether it is held.
    virtual bool RequestExclusiveLock() = 0;

protected:
    virtual ~LockRequestListener() = default;
};

/// What a user asks to do with an item.
enum class Operation : int {
    Add = 0,
    Delete = 1,
    Edit = 2,
    Read = 3,
};

/// Whether a permission test may ask for the exclusive model lock.
enum class LockContext : int {
    /// No lock recorded: ask the lock listener.
    AskListener = 0,
    /// Exclusive access holds; also what a test that must ask no one sets,
    /// for example to enable a command.
    Held = 1,
    /// The changes that need exclusive access are refused.
    Refused = 2,
};

/// Whether the user's role allows an operation on an item kind, and the
/// message shown when it does not. Changes to the items that all decision
/// makers share need exclusive access, obtained through the lock listener.
class PermissionChecker {
public:
    explicit PermissionChecker(LockRequestListener* lockListener = nullptr,
                               LockContext lockContext = LockContext::AskListener);

    void SetRole(Role role) { role_ = role; }
    void SetWeightingMode(WeightingMode mode) { weightingMode_ = mode; }
    void SetLockRequestListener(LockRequestListener* listener) { lockListener_ = listener; }
    void SetLockContext(LockContext context) { lockContext_ = context; }
    LockContext GetLockContext() const { return lockContext_; }

    /// Tests the checker's own role and remembers the request for GetErrorText.
    bool CheckPermission(Operation operation, ModelItemKind kind);
    /// Tests a given role without remembering anything; for the model owner it
    /// may still ask the lock listener, as CheckPermission does.
    bool IsPermitted(Role role, Operation operation, ModelItemKind kind);
    /// The message for the last refused CheckPermission.
    wxString GetErrorText() const;

    /// Exclusive access for the model owner, asking the listener when no lock
    /// is recorded; false for every other role.
    bool RequestExclusiveAccess();
    /// The same lock test without the role test.
    bool HasExclusiveAccess();

private:
    Role role_ = Role::ReadOnly;
    Operation lastOperation_ = Operation::Add;
    ModelItemKind lastItemKind_ = ItemKindNone;
    WeightingMode weightingMode_;
    LockContext lockContext_;
    LockRequestListener* lockListener_;
};

/// Sets a checker's lock context for the span of one block and restores it.
/// LockContext::Held tests whether an operation would be allowed without
/// asking anyone for a lock, for example to enable a command.
class PermissionScope {
public:
    PermissionScope(PermissionChecker* checker, LockContext context);
    virtual ~PermissionScope();

    PermissionScope(const PermissionScope&) = delete;
    PermissionScope& operator=(const PermissionScope&) = delete;

private:
    PermissionChecker* checker_;
    LockContext savedContext_ = LockContext::AskListener;
};

/// True for the ruler kinds 3 to 6.
bool IsMeasurementKind(ModelItemKind kind);
/// True for every kind that names an item: all but 0 and 8.
bool IsItemKind(ModelItemKind kind);
