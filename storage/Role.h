// What the current user of a model may do, and its stored number.
#pragma once

/// A user's role in a model. The files and the server logins keep it as
/// the decision maker's type code (0, 1, 2); RoleFromStoredType and
/// StoredType are the only conversions.
enum class Role : int {
    None = -1, ///< a type code no role has: allowed nothing
    ReadOnly = 0,
    DecisionMaker = 1,
    ModelOwner = 2,
};

/// The role of a stored type code; an unknown code gives Role::None.
constexpr Role RoleFromStoredType(int type) {
    return type >= static_cast<int>(Role::ReadOnly) && type <= static_cast<int>(Role::ModelOwner)
               ? static_cast<Role>(type)
               : Role::None;
}

/// The type code a role is stored as.
constexpr int StoredType(Role role) {
    return static_cast<int>(role);
}
