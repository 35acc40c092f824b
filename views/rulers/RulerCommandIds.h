// Command ids of the ruler views: the main window's Ruler menu entries they
// handle and the ids of their own context menus, each with its number.
#pragma once

namespace RulerCommandIds {
// The context menu's own entries.
inline constexpr int FirstContextCommand = 30;
inline constexpr int Remove = 31;
inline constexpr int LastContextCommand = 32;
/// "Add All", then one entry per unplaced item: AddItemBase + its place in the menu.
inline constexpr int AddAll = 19999;
inline constexpr int AddItemBase = 20000;
inline constexpr int LastAddItem = 29999;

// The Ruler menu.
inline constexpr int FirstRulerCommand = 10700;
inline constexpr int AddAlternative = 10700;
inline constexpr int SelectAlternative = 10701;
inline constexpr int AddCriterion = 10702;
inline constexpr int SelectCriterion = 10703;
inline constexpr int AddDecisionMaker = 10704;
inline constexpr int SelectDecisionMaker = 10705;
inline constexpr int ShowAllItems = 10706;
inline constexpr int HideAllItems = 10707;
inline constexpr int SaveRuler = 10708;
inline constexpr int SaveAllRulers = 10709;
inline constexpr int SetLeft = 10710;
inline constexpr int SetRight = 10711;
inline constexpr int ClearLeft = 10712;
inline constexpr int ClearRight = 10713;
inline constexpr int Expand = 10714;
inline constexpr int LastRulerCommand = 10799;
} // namespace RulerCommandIds
