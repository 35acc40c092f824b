// The report windows under the keyboard alone, opened from the real menus:
// Tab leaves each report grid for the next control and Shift+Tab for the one
// before, so that a keyboard user reaches the buttons below it and presses
// them with Space; the grid frames its cursor while it has the keyboard.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "solve/gui/WinExportRatings.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "tests/model/XmlModelFixture.h"
#include "views/rulers/RatingRulerView.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace xmltest;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Homes.orvex");
}

void BuildHomes(Model& model) {
    Alternative* villa = AddAlternative(model, wxS("Villa"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Alternative* barn = AddAlternative(model, wxS("Barn"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Cost"), MeasurementRating, false, user,
                   {{villa, 70.0}, {flat, 60.0}, {barn, 30.0}});
}

/// A control of the window under test, named for the messages.
struct Stop {
    wxString name;
    wxWindow* window;
};

/// The stop whose control holds the keyboard (inside a grid, any of its own
/// windows), or what else does.
wxString Where(const std::vector<Stop>& stops) {
    wxWindow* focus = wxWindow::FindFocus();
    for (const Stop& stop : stops)
        if (stop.window && guitest::IsWithin(focus, stop.window))
            return stop.name;
    return focus ? wxString(wxS("(")) + focus->GetClassInfo()->GetClassName() + wxS(")") : wxString(wxS("(nothing)"));
}

/// What Press answers for a key that left the keyboard where it was.
const wxChar* const kStayed = wxS("(stayed)");

/// Presses the key where the keyboard is and waits until it has moved on;
/// answers the stop it reached.
wxString Press(int key, int modifiers, const std::vector<Stop>& stops) {
    wxWindow* before = wxWindow::FindFocus();
    wxUIActionSimulator().Char(key, modifiers);
    if (!guitest::PumpUntil([before] { return wxWindow::FindFocus() != before; }, "the key to move the keyboard"))
        return kStayed;
    return Where(stops);
}

/// Presses the key until it reaches the stop named last (or the keyboard
/// stays put, or more keys than there are stops); answers the stops reached.
std::vector<wxString> PressUntil(int key, int modifiers, const wxString& last, const std::vector<Stop>& stops) {
    std::vector<wxString> reached;
    while (reached.size() <= stops.size() && (reached.empty() || (reached.back() != last && reached.back() != kStayed)))
        reached.push_back(Press(key, modifiers, stops));
    return reached;
}

/// Raises the dialog as a window manager would and waits until it has the
/// keyboard and has been seen.
bool Activate(wxDialog* dialog) {
    guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the report shown");
    dialog->Raise();
    return guitest::PumpUntil([dialog] { return dialog->IsActive() && guitest::FocusWithin(dialog); },
                              "the keyboard in the report") &&
           guitest::WaitUntilSeen(dialog);
}

/// How the cursor's cell looks on the screen.
enum class CursorLook { Unseen, Framed, Plain };

/// Whether the frame of the grid's cursor runs along the top of the
/// cursor's cell on the screen, in the highlight's colour.
CursorLook LookAtTheCursor(wxGrid* grid) {
    const wxColour pen = grid->GetCellHighlightColour();
    const wxRect cell = grid->CellToRect(grid->GetGridCursorRow(), grid->GetGridCursorCol());
    const wxPoint origin = grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition()));
    const wxImage shot = ScreenImage(wxRect(origin, cell.GetSize()));
    if (!shot.IsOk())
        return CursorLook::Unseen;
    for (int y = 0; y < 4 && y < shot.GetHeight(); ++y) {
        int framed = 0;
        for (int x = 0; x < shot.GetWidth(); ++x)
            framed += shot.GetRed(x, y) == pen.Red() && shot.GetGreen(x, y) == pen.Green() &&
                      shot.GetBlue(x, y) == pen.Blue();
        if (framed >= shot.GetWidth() - 2)
            return CursorLook::Framed;
    }
    return CursorLook::Plain;
}

/// Tabs from where the window put the keyboard until it is in the grid;
/// then the grid's cells have it and frame their cursor. Answers whether
/// the keyboard is in the grid.
bool TabIntoTheGrid(wxGrid* grid, const std::vector<Stop>& stops) {
    for (int stop = 0; stop < 8 && !guitest::FocusWithin(grid); ++stop)
        if (Press(WXK_TAB, wxMOD_NONE, stops) == kStayed)
            break;
    EXPECT_TRUE(guitest::FocusWithin(grid)) << Where(stops);
    if (!guitest::FocusWithin(grid))
        return false;
    EXPECT_TRUE(guitest::PumpUntil([grid] { return grid->GetGridWindow()->HasFocus(); }, "the keyboard on the cells"));
    EXPECT_TRUE(
        guitest::PumpUntil([grid] { return LookAtTheCursor(grid) == CursorLook::Framed; }, "the cursor framed"));
    return true;
}

/// Walks the window with Tab from the grid once round, then with Shift+Tab
/// once round back; answers the stops each reached, in order.
void WalkRound(const std::vector<Stop>& stops, std::vector<wxString>& forward, std::vector<wxString>& backward) {
    const wxString start = Where(stops);
    forward = PressUntil(WXK_TAB, wxMOD_NONE, start, stops);
    if (forward.back() == start)
        backward = PressUntil(WXK_TAB, wxMOD_SHIFT, start, stops);
}

// Solve All from the menu: the keyboard goes round the solution window with
// Tab and back with Shift+Tab, through the grid and out of it; from the grid
// it reaches Save To File, where Space opens the chooser and saves the
// report, and Shift+Tab brings it back to the grid.
TEST(ReportKeys, TabLeavesTheSolutionGridForTheButtonsAndSpaceSavesTheReport) {
    const wxString path = testenv::TempDir() + wxS("/Homes solution.html");
    std::vector<wxString> forward, backward, toSave, back;
    bool chooserOpened = false;
    bool saved = false;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window) << apprun::Boxes().Messages().back();
        dialog->CallAfter([&, dialog, window] {
            if (window && Activate(dialog)) {
                window->SetSaveFileChooser([&](wxWindow*, wxString& chosen, const wxString&) {
                    chooserOpened = true;
                    chosen = path;
                    return true;
                });
                wxGrid* grid = window->GetGrid();
                const std::vector<Stop> stops = {
                    {wxS("decision makers"), dialog->FindWindow(WinSolutionOutput::ID_DECISION_MAKERS)},
                    {wxS("ruler"), window->GetRulerView()},
                    {wxS("grid"), grid},
                    {wxS("progress"), window->GetProgressList()},
                    {wxS("print"), dialog->FindWindow(WinSolutionOutput::ID_PRINT)},
                    {wxS("save"), dialog->FindWindow(WinSolutionOutput::ID_SAVE)},
                    {wxS("close"), dialog->FindWindow(WinSolutionOutput::ID_CLOSE)},
                };
                if (TabIntoTheGrid(grid, stops)) {
                    EXPECT_FALSE(capture::SavePng(capture::ClientImage(dialog), wxS("solution_grid_keyboard")).empty());
                    WalkRound(stops, forward, backward);
                }
                if (guitest::FocusWithin(grid)) {
                    // Ctrl+Tab leaves the grid as Tab does.
                    toSave.push_back(Press(WXK_TAB, wxMOD_CONTROL, stops));
                    if (toSave.back() != kStayed) {
                        const std::vector<wxString> on = PressUntil(WXK_TAB, wxMOD_NONE, wxS("save"), stops);
                        toSave.insert(toSave.end(), on.begin(), on.end());
                    }
                }
                if (!toSave.empty() && toSave.back() == wxS("save")) {
                    // Without the keyboard the grid draws no cursor.
                    EXPECT_TRUE(guitest::PumpUntil([grid] { return LookAtTheCursor(grid) == CursorLook::Plain; },
                                                   "the cursor unframed"));
                    wxUIActionSimulator().Char(' ');
                    saved = guitest::PumpUntil([&] { return wxFileExists(path); }, "the report saved");
                    back = PressUntil(WXK_TAB, wxMOD_SHIFT, wxS("grid"), stops);
                }
            }
            EXPECT_TRUE(guitest::PressEscapeOnFocus(*dialog));
        });
        return wxID_NONE;
    });
    ASSERT_TRUE(ChooseFromMenuBar('m', {wxS("Solve All...")}));
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the solution window closed"));

    EXPECT_EQ((std::vector<wxString>{wxS("progress"), wxS("print"), wxS("save"), wxS("close"), wxS("decision makers"),
                                     wxS("ruler"), wxS("grid")}),
              forward);
    EXPECT_EQ((std::vector<wxString>{wxS("ruler"), wxS("decision makers"), wxS("close"), wxS("save"), wxS("print"),
                                     wxS("progress"), wxS("grid")}),
              backward);
    EXPECT_EQ((std::vector<wxString>{wxS("progress"), wxS("print"), wxS("save")}), toSave);
    EXPECT_TRUE(chooserOpened);
    EXPECT_TRUE(saved);
    if (saved) {
        EXPECT_NE(std::string::npos, apprun::Bytes(path).find("Villa"));
    }
    EXPECT_EQ((std::vector<wxString>{wxS("print"), wxS("progress"), wxS("grid")}), back);
}

/// Whether the ruler frames what it shows with dots just inside its edge:
/// a good part of its top and left rows of pixels not paper.
bool RulerFramed(wxWindow* ruler) {
    const wxSize size = ruler->GetClientSize();
    const wxImage shot = ScreenImage(wxRect(ruler->ClientToScreen(wxPoint(0, 0)), size));
    if (!shot.IsOk() || shot.GetWidth() < 8 || shot.GetHeight() < 8)
        return false;
    const auto inked = [&shot](int x, int y) {
        return shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 3 * 200;
    };
    int top = 0;
    int left = 0;
    for (int x = 2; x < shot.GetWidth() - 2; ++x)
        top += inked(x, 1);
    for (int y = 2; y < shot.GetHeight() - 2; ++y)
        left += inked(1, y);
    return top * 4 > shot.GetWidth() && left * 4 > shot.GetHeight();
}

// Solve All from the menu: the solution window's ruler selects nothing, and
// while Tab leaves the keyboard on it, it frames what it shows, scrolled by
// its keys too; the frame goes when the keyboard goes on to the grid and
// comes back with Shift+Tab.
TEST(ReportKeys, TheSolutionRulerShowsTheKeyboardWhileItHasIt) {
    std::vector<wxString> toRuler;
    bool framedAtFirst = false;
    bool scrolledOn = false;
    bool framedScrolled = false;
    bool plainAfter = false;
    bool framedAgain = false;
    wxString leftFor;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window) << apprun::Boxes().Messages().back();
        dialog->CallAfter([&, dialog, window] {
            if (window && Activate(dialog)) {
                wxWindow* ruler = window->GetRulerView();
                const std::vector<Stop> stops = {
                    {wxS("decision makers"), dialog->FindWindow(WinSolutionOutput::ID_DECISION_MAKERS)},
                    {wxS("ruler"), ruler},
                    {wxS("grid"), window->GetGrid()},
                    {wxS("progress"), window->GetProgressList()},
                    {wxS("print"), dialog->FindWindow(WinSolutionOutput::ID_PRINT)},
                    {wxS("save"), dialog->FindWindow(WinSolutionOutput::ID_SAVE)},
                    {wxS("close"), dialog->FindWindow(WinSolutionOutput::ID_CLOSE)},
                };
                if (Where(stops) != wxS("ruler"))
                    toRuler = PressUntil(WXK_TAB, wxMOD_NONE, wxS("ruler"), stops);
                if (Where(stops) == wxS("ruler")) {
                    framedAtFirst = guitest::PumpUntil([ruler] { return RulerFramed(ruler); }, "the ruler framed");
                    EXPECT_FALSE(
                        capture::SavePng(capture::ClientImage(dialog), wxS("solution_ruler_keyboard")).empty());
                    // Its keys scroll it; the frame stays at the edges of
                    // what is in view.
                    auto* scrolled = dynamic_cast<wxScrolledWindow*>(ruler);
                    const int start = scrolled ? scrolled->GetViewStart().x : 0;
                    wxUIActionSimulator().Char(WXK_RIGHT);
                    scrolledOn = scrolled && guitest::PumpUntil([&] { return scrolled->GetViewStart().x > start; },
                                                                "the ruler scrolled by its key");
                    framedScrolled =
                        guitest::PumpUntil([ruler] { return RulerFramed(ruler); }, "the scrolled ruler framed");
                    EXPECT_FALSE(
                        capture::SavePng(capture::ClientImage(dialog), wxS("solution_ruler_scrolled")).empty());
                    leftFor = Press(WXK_TAB, wxMOD_NONE, stops);
                    plainAfter = guitest::PumpUntil([ruler] { return !RulerFramed(ruler); }, "the ruler unframed");
                    EXPECT_FALSE(
                        capture::SavePng(capture::ClientImage(dialog), wxS("solution_ruler_no_keyboard")).empty());
                    if (Press(WXK_TAB, wxMOD_SHIFT, stops) == wxS("ruler"))
                        framedAgain =
                            guitest::PumpUntil([ruler] { return RulerFramed(ruler); }, "the ruler framed again");
                }
            }
            EXPECT_TRUE(guitest::PressEscapeOnFocus(*dialog));
        });
        return wxID_NONE;
    });
    ASSERT_TRUE(ChooseFromMenuBar('m', {wxS("Solve All...")}));
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the solution window closed"));

    if (!toRuler.empty()) {
        EXPECT_EQ(wxS("ruler"), toRuler.back());
    }
    EXPECT_TRUE(framedAtFirst);
    EXPECT_TRUE(scrolledOn);
    EXPECT_TRUE(framedScrolled);
    EXPECT_EQ(wxS("grid"), leftFor);
    EXPECT_TRUE(plainAfter);
    EXPECT_TRUE(framedAgain);
}

struct ReportCase {
    const wchar_t* command;
    /// The grid of the page the command shows.
    wxGrid* (WinReports::*grid)() const;
    /// The stops of Tab once round from the grid, Export Report... third
    /// from the end.
    std::vector<wxString> round;
};

// The ratings report and its criteria-weights page, each from its command in
// the Model menu: the keyboard goes round with Tab and back with Shift+Tab
// through the page's grid and out of it; from the grid it reaches Export
// Report..., where Space opens the export dialog, and Shift+Tab brings it
// back to the grid.
TEST(ReportKeys, TabLeavesTheReportGridsForTheButtonsAndSpaceOpensTheExport) {
    const ReportCase cases[] = {
        {L"Show Ratings...",
         &WinReports::GetRatingsGrid,
         {wxS("filter"), wxS("export"), wxS("close"), wxS("tabs"), wxS("grid")}},
        {L"Show Criteria Weights...",
         &WinReports::GetCriteriaWeightsGrid,
         {wxS("export"), wxS("close"), wxS("tabs"), wxS("grid")}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(std::string(wxString(c.command).utf8_str()));
        std::vector<wxString> forward, backward, toExport, back;
        bool exportOpened = false;
        bool closed = false;
        apprun::Boxes()
            .Then([&](wxDialog* dialog) {
                auto* window = dynamic_cast<WinReports*>(dialog);
                EXPECT_NE(nullptr, window) << apprun::Boxes().Messages().back();
                dialog->CallAfter([&, dialog, window] {
                    if (window && Activate(dialog)) {
                        wxGrid* grid = (window->*c.grid)();
                        const std::vector<Stop> stops = {
                            {wxS("grid"), grid},
                            {wxS("filter"), dialog->FindWindow(WinReports::ID_FILTER)},
                            {wxS("export"), dialog->FindWindow(WinReports::ID_EXPORT)},
                            {wxS("close"), dialog->FindWindow(WinReports::ID_CLOSE)},
                            // Its page tabs; the pages' controls are named above.
                            {wxS("tabs"), window->GetNotebook()},
                        };
                        if (TabIntoTheGrid(grid, stops)) {
                            if (c.grid == &WinReports::GetRatingsGrid) {
                                EXPECT_FALSE(
                                    capture::SavePng(capture::ClientImage(dialog), wxS("ratings_grid_keyboard"))
                                        .empty());
                            }
                            WalkRound(stops, forward, backward);
                        }
                        if (guitest::FocusWithin(grid))
                            toExport = PressUntil(WXK_TAB, wxMOD_NONE, wxS("export"), stops);
                        if (!toExport.empty() && toExport.back() == wxS("export")) {
                            wxUIActionSimulator().Char(' ');
                            exportOpened =
                                guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the export dialog");
                            back = PressUntil(WXK_TAB, wxMOD_SHIFT, wxS("grid"), stops);
                        }
                    }
                    closed = guitest::PressEscapeOnFocus(*dialog);
                });
                return wxID_NONE;
            })
            .Then([](wxDialog* dialog) {
                EXPECT_NE(nullptr, dynamic_cast<WinExportRatings*>(dialog));
                return wxID_CANCEL;
            });
        ASSERT_TRUE(ChooseFromMenuBar('m', {c.command}));
        ASSERT_TRUE(guitest::PumpUntil([&] { return closed; }, "the report closed"));

        EXPECT_EQ(c.round, forward);
        std::vector<wxString> reversed(c.round.rbegin() + 1, c.round.rend());
        reversed.push_back(wxS("grid"));
        EXPECT_EQ(reversed, backward);
        EXPECT_TRUE(exportOpened);
        // There by the stops before it, and back by them to the grid.
        const auto exportAt = std::find(c.round.begin(), c.round.end(), wxS("export"));
        EXPECT_EQ(std::vector<wxString>(c.round.begin(), exportAt + 1), toExport);
        std::vector<wxString> returned(std::make_reverse_iterator(exportAt), c.round.rend());
        returned.push_back(wxS("grid"));
        EXPECT_EQ(returned, back);
        apprun::Boxes().DropPending();
    }
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildHomes);
        return !::testing::Test::HasFailure();
    };
    return options;
}
