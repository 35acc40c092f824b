// Command ids of the main window's menus and toolbar, each with its number
// written out. Other windows that copy entries from the menu bar or handle
// some of its commands declare the ids they need in their own headers; the
// checks at the end keep both in step.
#pragma once

#include "views/rulers/RulerCommandIds.h"
#include "views/tree/TreeCommandIds.h"

namespace CommandIds {
// Not in a menu: opens the selected tree node's editor (the tree's "Edit").
inline constexpr int OpenNodeEditor = 10;
// The content tabs' menu.
inline constexpr int TabClose = 11;
inline constexpr int TabCloseAllButThis = 12;
inline constexpr int TabCloseAll = 13;
// A ruler's context menu.
inline constexpr int RulerRemove = 31;

// Windows of the main frame.
inline constexpr int ToolBar = 10001;
inline constexpr int Notices = 10112;

// File
inline constexpr int FileNewModel = 10082;
inline constexpr int FileOpenModel = 10083;
inline constexpr int FileSaveModel = 10014;
inline constexpr int FileSaveModelAs = 10084;
inline constexpr int FileClose = 10085;
inline constexpr int FileImport = 10086;
inline constexpr int FileExport = 10087;
inline constexpr int FileRecentModels = 10011;
inline constexpr int FileExit = 10088;
/// The recent-models history numbers its entries from here (4 entries).
inline constexpr int FileRecentFirst = 5051;
inline constexpr int FileRecentLast = 5059;

// Edit
inline constexpr int EditUndo = 10089;
inline constexpr int EditCut = 10600;
inline constexpr int EditCopy = 10601;
inline constexpr int EditPaste = 10602;
inline constexpr int EditRename = 10603;
inline constexpr int EditDelete = 10604;
inline constexpr int EditProperties = 10605;
inline constexpr int EditPreferences = 10096;

// Model
inline constexpr int ModelNewAlternative = 10097;
inline constexpr int ModelNewCriterion = 10098;
inline constexpr int ModelNewRating = 10099;
inline constexpr int ModelNewCriteriaWeighting = 10100;
inline constexpr int ModelNewDMWeighting = 10181;
inline constexpr int ModelNewReferenceAlternative = 10068;
inline constexpr int ModelNewReferenceRating = 10173;
inline constexpr int ModelGenerate = 10135;
inline constexpr int ModelPreviousRating = 10133;
inline constexpr int ModelNextRating = 10134;
inline constexpr int ModelPreviousWeighting = 10165;
inline constexpr int ModelNextWeighting = 10166;
inline constexpr int ModelEditDecisionMakers = 10101;
inline constexpr int ModelChangePassword = 10102;
inline constexpr int ModelShowRatings = 10103;
inline constexpr int ModelShowCriteriaWeights = 10104;
inline constexpr int ModelShowDMWeights = 10012;
inline constexpr int ModelExpand = 10105;
inline constexpr int ModelCollapse = 10106;
inline constexpr int ModelSolvePartial = 10107;
inline constexpr int ModelSolveAll = 10108;
inline constexpr int ModelViewLog = 10109;

// Ruler
inline constexpr int RulerAddAlternative = 10700;
inline constexpr int RulerSelectAlternative = 10701;
inline constexpr int RulerAddCriterion = 10702;
inline constexpr int RulerSelectCriterion = 10703;
inline constexpr int RulerAddDecisionMaker = 10704;
inline constexpr int RulerSelectDecisionMaker = 10705;
inline constexpr int RulerShowAll = 10706;
inline constexpr int RulerHideAll = 10707;
inline constexpr int RulerSave = 10708;
inline constexpr int RulerSaveAll = 10709;
inline constexpr int RulerSetLeft = 10710;
inline constexpr int RulerSetRight = 10711;
inline constexpr int RulerClearLeft = 10712;
inline constexpr int RulerClearRight = 10713;
inline constexpr int RulerExpand = 10714;
/// The range whose update events the main frame hands to the selected ruler.
inline constexpr int RulerFirst = 10700;
inline constexpr int RulerLast = 10799;
/// Entries a ruler adds to its Add submenus: "Add All", then one per item
/// (this number plus the item's id).
inline constexpr int RulerAddAll = 19999;
inline constexpr int RulerAddItemBase = 20000;
inline constexpr int RulerAddItemLast = 29999;

// View
inline constexpr int ViewToolbar = 10800;
inline constexpr int ViewStatusBar = 10801;
inline constexpr int ViewNavigationPane = 10802;
inline constexpr int ViewContentPane = 10803;
inline constexpr int ViewOutputPane = 10804;

// Help
inline constexpr int HelpContents = 10900;
inline constexpr int HelpIndex = 10901;
inline constexpr int HelpSearch = 10902;
inline constexpr int HelpAbout = 10903;
inline constexpr int HelpQuickstart = 10904;
inline constexpr int HelpAcknowledgements = 10095;
} // namespace CommandIds

// The tree copies these entries into its context menus and handles the Edit ones.
static_assert(TreeCommandIds::OpenEditor == CommandIds::OpenNodeEditor);
static_assert(TreeCommandIds::Cut == CommandIds::EditCut);
static_assert(TreeCommandIds::Copy == CommandIds::EditCopy);
static_assert(TreeCommandIds::Paste == CommandIds::EditPaste);
static_assert(TreeCommandIds::Rename == CommandIds::EditRename);
static_assert(TreeCommandIds::Delete == CommandIds::EditDelete);
static_assert(TreeCommandIds::Properties == CommandIds::EditProperties);
static_assert(TreeCommandIds::EditLast == 10699);
static_assert(TreeCommandIds::NewAlternative == CommandIds::ModelNewAlternative);
static_assert(TreeCommandIds::NewCriterion == CommandIds::ModelNewCriterion);
static_assert(TreeCommandIds::NewRating == CommandIds::ModelNewRating);
static_assert(TreeCommandIds::NewCriteriaWeighting == CommandIds::ModelNewCriteriaWeighting);
static_assert(TreeCommandIds::NewReferenceAlternative == CommandIds::ModelNewReferenceAlternative);
static_assert(TreeCommandIds::NewReferenceRating == CommandIds::ModelNewReferenceRating);

// The rulers handle the Ruler menu and their own Add entries.
static_assert(RulerCommandIds::Remove == CommandIds::RulerRemove);
static_assert(RulerCommandIds::AddAll == CommandIds::RulerAddAll);
static_assert(RulerCommandIds::AddItemBase == CommandIds::RulerAddItemBase);
static_assert(RulerCommandIds::LastAddItem == CommandIds::RulerAddItemLast);
static_assert(RulerCommandIds::FirstRulerCommand == CommandIds::RulerFirst);
static_assert(RulerCommandIds::LastRulerCommand == CommandIds::RulerLast);
static_assert(RulerCommandIds::AddAlternative == CommandIds::RulerAddAlternative);
static_assert(RulerCommandIds::SelectAlternative == CommandIds::RulerSelectAlternative);
static_assert(RulerCommandIds::AddCriterion == CommandIds::RulerAddCriterion);
static_assert(RulerCommandIds::SelectCriterion == CommandIds::RulerSelectCriterion);
static_assert(RulerCommandIds::AddDecisionMaker == CommandIds::RulerAddDecisionMaker);
static_assert(RulerCommandIds::SelectDecisionMaker == CommandIds::RulerSelectDecisionMaker);
static_assert(RulerCommandIds::ShowAllItems == CommandIds::RulerShowAll);
static_assert(RulerCommandIds::HideAllItems == CommandIds::RulerHideAll);
static_assert(RulerCommandIds::SaveRuler == CommandIds::RulerSave);
static_assert(RulerCommandIds::SaveAllRulers == CommandIds::RulerSaveAll);
static_assert(RulerCommandIds::SetLeft == CommandIds::RulerSetLeft);
static_assert(RulerCommandIds::SetRight == CommandIds::RulerSetRight);
static_assert(RulerCommandIds::ClearLeft == CommandIds::RulerClearLeft);
static_assert(RulerCommandIds::ClearRight == CommandIds::RulerClearRight);
static_assert(RulerCommandIds::Expand == CommandIds::RulerExpand);
