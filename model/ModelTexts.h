// Texts the model core stores or shows: names it gives to model parts and
// the messages of its validation rules.
//
// The translation catalogue is never loaded while globals are initialised,
// so the constants marked "translated" hold their English text; a catalogue
// loaded later does not change them.
#pragma once

namespace UiTexts {
// Labels of model parts.
inline constexpr const wchar_t* LogExtension = L"log";
inline constexpr const wchar_t* Criteria = L"Criteria";
inline constexpr const wchar_t* Ratings = L"Ratings";
inline constexpr const wchar_t* CriteriaWeights = L"Criteria Weights";
inline constexpr const wchar_t* DecisionMakerWeights = L"Decision Maker Weights";

// Validation messages.
inline constexpr const wchar_t* InvalidNameMessage =
    L"The name you entered is invalid. The name must not be empty, cannot exceed %d characters, and cannot contain the "
    L"characters '%s'.";
inline constexpr const wchar_t* InvalidCommentMessage =
    L"The comment you entered is invalid. Comments cannot exceed %d characters.";
} // namespace UiTexts
