// Texts of the model tree, the rulers and the item commands: group and
// ruler labels, context-menu words, editing messages and the change-log
// message formats.
//
// The translation catalogue is never loaded while globals are initialised,
// so the constants marked "translated" hold their English text; a catalogue
// loaded later does not change them.
#pragma once

namespace UiTexts {
// Labels of tree groups and rulers.
inline constexpr const wchar_t* Alternatives = L"Alternatives";
inline constexpr const wchar_t* ReferenceAlternatives = L"Reference Alternatives";
inline constexpr const wchar_t* ReferenceRatings = L"Reference Ratings";
inline constexpr const wchar_t* Weights = L"Weights";

// Command words.
inline constexpr const wchar_t* Properties = L"Properties";

// Editing messages.
inline constexpr const wchar_t* CannotRenameAlternative =
    L"Cannot rename alternative.  An alternative of that name already exists.";
inline constexpr const wchar_t* CannotRenameCriterion =
    L"Cannot rename criterion.  A criterion of that name already exists.";
inline constexpr const wchar_t* CannotRenameRating = L"Cannot rename rating.  A rating of that name already exists.";
inline constexpr const wchar_t* CannotRenameWeighting =
    L"Cannot rename weighting.  A weighting of that name already exists.";
inline constexpr const wchar_t* CannotAddChildToRatedCriterion =
    L"Cannot add a child criterion to a criterion that contains ratings.";
inline constexpr const wchar_t* CannotAddChildToRatedOrDMWeightedCriterion =
    L"Cannot add a child criterion to a criterion that contains ratings or decision maker weightings.";
inline constexpr const wchar_t* CannotAddRatingToParent =
    L"Cannot add a rating to a criterion that already has child criteria.\nTo add a rating, remove these child "
    L"criteria first.";
inline constexpr const wchar_t* CannotAddDMWeighting = L"Cannot add a decision maker weighting on this criterion.";
inline constexpr const wchar_t* InvalidNumber = L"The value you entered is not a valid number.";
inline constexpr const wchar_t* NegativeWeightRulerValue = L"Weight ruler values cannot be negative.";
inline constexpr const wchar_t* ValueOutOfRange = L"The value you entered is out of range.";
inline constexpr const wchar_t* PositionNotFound = L"Could not find the specified position.";
inline constexpr const wchar_t* ConfirmDeletePrefix = L"Are you sure you want to delete the ";
inline constexpr const wchar_t* ConfirmMovePrefix = L"Are you sure you want to move the ";

// Change-log message formats.
inline constexpr const wchar_t* LogNewAlternative = L"New alternative '%s' added.";
inline constexpr const wchar_t* LogNewReferenceAlternative = L"New reference alternative '%s' added.";
inline constexpr const wchar_t* LogNewCriterion = L"New criterion '%s' added.";
inline constexpr const wchar_t* LogNewItem = L"New %s '%s' added.";
inline constexpr const wchar_t* LogAlternativeDeleted = L"Alternative \"%s\" deleted.";
inline constexpr const wchar_t* LogReferenceAlternativeDeleted = L"Reference alternative \"%s\" deleted.";
inline constexpr const wchar_t* LogCriterionDeleted = L"Criterion \"%s\" deleted.";
inline constexpr const wchar_t* LogItemDeleted = L"%s \"%s\" deleted.";
inline constexpr const wchar_t* LogAlternativeRenamed = L"Alternative \"%s\" renamed to \"%s\".";
inline constexpr const wchar_t* LogCriterionRenamed = L"Criterion \"%s\" renamed to \"%s\".";
inline constexpr const wchar_t* LogItemRenamed = L"%s \"%s\" renamed to \"%s\".";
inline constexpr const wchar_t* LogItemSaved = L"%s '%s' saved.";
inline constexpr const wchar_t* LogAlternativeModified = L"Alternative \"%s\" modified.";
inline constexpr const wchar_t* LogCriterionModified = L"Criterion \"%s\" modified.";
inline constexpr const wchar_t* LogItemModified = L"%s \"%s\" modified.";
inline constexpr const wchar_t* LogNewDecisionMaker = L"New decision maker '%s' added.";
inline constexpr const wchar_t* LogDecisionMakerDeleted = L"Decision maker '%s' deleted.";
inline constexpr const wchar_t* LogDecisionMakerModified = L"Decision maker '%s' modified.";

// Face of the rulers' and the caption bar's fonts.
inline constexpr const wchar_t* CaptionFontFace = L"Verdana";
} // namespace UiTexts
