// Display names of the item kinds (ModelItemKind) and the characters no
// item name may hold.
//
// The translation catalogue is never loaded while globals are initialised,
// so the constants marked "translated" hold their English text; a catalogue
// loaded later does not change them.
#pragma once

namespace ItemTypeNames {
inline constexpr const wchar_t* AlternativeName = L"Alternative"; // translated
inline constexpr const wchar_t* CriterionName = L"Criterion";     // translated
inline constexpr const wchar_t* RatingName = L"Rating";           // translated
inline constexpr const wchar_t* WeightingName = L"Weighting";     // translated
inline constexpr const wchar_t* DecisionMakerWeightingName = L"Decision Maker Weighting";
inline constexpr const wchar_t* DecisionMakerName = L"Decision Maker"; // translated
inline constexpr const wchar_t* ReferenceAlternativeName = L"Reference Alternative";
inline constexpr const wchar_t* ReferenceRatingName = L"Reference Rating";

/// Display names indexed by item kind 0-8; both alternative flavours are kind 1.
inline constexpr const wchar_t* ItemKindNames[9] = {L"",
                                                    AlternativeName,
                                                    CriterionName,
                                                    RatingName,
                                                    WeightingName,
                                                    ReferenceRatingName,
                                                    DecisionMakerWeightingName,
                                                    DecisionMakerName,
                                                    L""};

/// Lower-case plurals indexed by item kind, for messages about several items.
inline constexpr const wchar_t* ItemKindPluralNames[9] = {L"",
                                                          L"alternatives",
                                                          L"criteria",
                                                          L"ratings",
                                                          L"weightings",
                                                          L"reference ratings",
                                                          L"decision maker weightings",
                                                          L"decision makers",
                                                          L""};

inline constexpr const wchar_t* InvalidNameCharacters = L"\\/:";
} // namespace ItemTypeNames
