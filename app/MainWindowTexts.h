// Texts of the main window: its command labels in menus and toolbar, the
// page-tab menu, the export command and the caption bar.
//
// The translation catalogue is never loaded while globals are initialised,
// so the constants marked "translated" hold their English text; a catalogue
// loaded later does not change them.
#pragma once

namespace CommandLabels {
inline constexpr const wchar_t* NewModel = L"New model";
inline constexpr const wchar_t* OpenModel = L"Open model";
inline constexpr const wchar_t* SaveModel = L"Save model";
inline constexpr const wchar_t* SaveRuler = L"Save Ruler";
inline constexpr const wchar_t* SaveAllRulers = L"Save All Rulers";
inline constexpr const wchar_t* EditDecisionMakers = L"Edit Decision Makers";
inline constexpr const wchar_t* Cut = L"Cut";
inline constexpr const wchar_t* Copy = L"Copy";
inline constexpr const wchar_t* Paste = L"Paste";
inline constexpr const wchar_t* Delete = L"Delete";
inline constexpr const wchar_t* NewAlternative = L"New Alternative";
inline constexpr const wchar_t* NewReferenceAlternative = L"New Reference Alternative";
inline constexpr const wchar_t* NewCriterion = L"New Criterion";
inline constexpr const wchar_t* NewRating = L"New Rating";
inline constexpr const wchar_t* NewCriteriaWeighting = L"New Criteria Weighting";
inline constexpr const wchar_t* NewDecisionMakerWeighting = L"New Decision Maker Weighting";
inline constexpr const wchar_t* NewReferenceRating = L"New Reference Rating";
inline constexpr const wchar_t* SolveAll = L"Solve All";
inline constexpr const wchar_t* ShowHideNavigationPane = L"Show/Hide Navigation Pane";
inline constexpr const wchar_t* ShowHideContentPane = L"Show/Hide Content Pane";
inline constexpr const wchar_t* ShowHideOutputPane = L"Show/Hide Output Pane";
inline constexpr const wchar_t* GenerateRatings = L"Generate Ratings";
inline constexpr const wchar_t* GenerateRatingsAndWeightings = L"Generate Ratings And Weightings";
inline constexpr const wchar_t* GoToPreviousRating = L"Go To Previous Rating";
inline constexpr const wchar_t* GoToNextRating = L"Go To Next Rating";
inline constexpr const wchar_t* GoToPreviousWeighting = L"Go To Previous Weighting";
inline constexpr const wchar_t* GoToNextWeighting = L"Go To Next Weighting";
} // namespace CommandLabels

namespace UiTexts {
inline constexpr const wchar_t* ExportToFile = L"Export to file";
// The page-tab menu's words (plain, distinct from the unused translated Close).
inline constexpr const wchar_t* TabClose = L"Close";
inline constexpr const wchar_t* TabCloseAllButThis = L"Close all but this";
inline constexpr const wchar_t* TabCloseAll = L"Close all";

// The caption bar above the panes.
inline constexpr const wchar_t* NoModelOpened = L"No Model Opened"; // translated
} // namespace UiTexts
