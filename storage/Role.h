// The roles a user can hold in a model.
#pragma once

/// Users' roles, as the type code of the current user's decision maker;
/// the server back end prepares one login per role.
enum PermissionRole : int {
    RoleReadOnly = 0,
    RoleDecisionMaker = 1,
    RoleModelOwner = 2,
};
