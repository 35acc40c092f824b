// The numbered errors a model operation leaves behind, and what failed.
#pragma once

/// The Model's last error codes; Model::GetErrorText gives their messages.
/// Codes 2-17 name a failed store action on one item kind.
enum ModelError : int {
    ModelErrorNone = 0,
    ModelErrorLoad = 1,
    ModelErrorCreateRating = 2,
    ModelErrorCreateWeighting = 3,
    ModelErrorCreateCriterion = 4,
    ModelErrorCreateAlternative = 5,
    ModelErrorCreateDecisionMaker = 6,
    ModelErrorRemoveRating = 7,
    ModelErrorRemoveWeighting = 8,
    ModelErrorRemoveCriterion = 9,
    ModelErrorRemoveAlternative = 10,
    ModelErrorRemoveDecisionMaker = 11,
    ModelErrorModifyRating = 12,
    ModelErrorModifyWeighting = 13,
    ModelErrorModifyCriterion = 14,
    ModelErrorModifyAlternative = 15,
    ModelErrorModifyDecisionMaker = 16,
    ModelErrorSaveValues = 17,
    ModelErrorOpen = 18,
    ModelErrorUpgradeAbandoned = 19,
    ModelErrorUnreadableFormat = 20,
    ModelErrorWrongPassword = 21,
    ModelErrorUpgradeFailed = 22,
    ModelErrorUsersInModel = 23,
    ModelErrorLockedByOther = 24,
    ModelErrorPermission = 26,
    ModelErrorMissingTables = 27,
    ModelErrorMissingKeys = 28,
    /// Someone else wrote into the model's file since the model's own last
    /// change: no change is made there any more.
    ModelErrorCopyRewritten = 29,
};

/// What the model file failed to do, as the messages of codes 2-17 word it.
enum class StoreAction : int {
    Create = 0,
    Modify = 1,
    Remove = 2,
    Save = 3,
};
