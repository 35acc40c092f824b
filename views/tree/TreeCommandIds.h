// Ids of the model tree: its window and the menu commands it copies into
// its context menus or handles itself, each with its number written out.
#pragma once

namespace TreeCommandIds {
/// The tree window of the main frame.
inline constexpr int TreeWindow = 103;

/// Opens the selected node's editor; the main frame handles it.
inline constexpr int OpenEditor = 10;

// Edit commands the tree handles itself.
inline constexpr int Cut = 10600;
inline constexpr int Copy = 10601;
inline constexpr int Paste = 10602;
inline constexpr int Rename = 10603;
inline constexpr int Delete = 10604;
inline constexpr int Properties = 10605;
/// The tree enables the whole range from Cut to here.
inline constexpr int EditLast = 10699;

// Model commands that context menus copy; the main frame handles them.
inline constexpr int NewAlternative = 10097;
inline constexpr int NewCriterion = 10098;
inline constexpr int NewRating = 10099;
inline constexpr int NewCriteriaWeighting = 10100;
inline constexpr int NewReferenceAlternative = 10068;
inline constexpr int NewReferenceRating = 10173;
} // namespace TreeCommandIds
