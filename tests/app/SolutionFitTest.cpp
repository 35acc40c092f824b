// The solution window as Model > Solve All opens it over the main window:
// at the size it opens at, inside the work area, every line of its progress
// list and every column of its result grid shows whole, on a large screen
// and on a 640x480 one.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ScreenGeometry.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "solve/gui/WinSolutionOutput.h"
#include "tests/model/XmlModelFixture.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

#include <memory>
#include <vector>

namespace {

using namespace xmltest;

wxString SamplePath() {
    return testenv::TempDir() + wxS("/House Purchase.orvex");
}

wxString UnratedPath() {
    return testenv::TempDir() + wxS("/Woods.orvex");
}

wxString LongPathPath() {
    return testenv::TempDir() + wxS("/Timber.orvex");
}

/// A criterion name long enough for its line to be wider than a small screen.
const wxString kLongCriterion = wxS("Quality of the timber as the sawmill grades it, knots, checks and all");

/// Four woods on two criteria; the second has no place for Delta, which
/// stops the solve with a line naming the path and the wood.
void BuildWoods(Model& model, const wxString& second) {
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    Alternative* alder = AddAlternative(model, wxS("Alder"));
    Alternative* birch = AddAlternative(model, wxS("Birch"));
    Alternative* cedar = AddAlternative(model, wxS("Cedar"));
    Alternative* delta = AddAlternative(model, wxS("Delta"));
    Criterion* root = model.GetRootCriterion();
    Criterion* cost = AddCriterion(model, root, wxS("Cost"));
    Criterion* quality = AddCriterion(model, root, second);
    AddMeasurement(model, cost, wxS("Cost"), MeasurementRating, false, user,
                   {{alder, 20}, {birch, 65}, {cedar, 90}, {delta, 40}});
    AddMeasurement(model, quality, second, MeasurementRating, false, user, {{alder, 80}, {birch, 35}, {cedar, 10}});
    AddMeasurement(model, root, wxS("Weights"), MeasurementCriteriaWeighting, false, user, {{cost, 30}, {quality, 70}});
}

/// Opens the model file with Ctrl+O, unless it is open already.
void OpenWithKeys(const wxString& path) {
    MainFrame* frame = apprun::Frame();
    if (apprun::OpenModel() && frame->GetModelFile().GetUserPath() == path)
        return;
    if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    const auto chooser = apprun::ChooseToOpen(path);
    apprun::PressCtrl('o');
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == path; },
                                   "the model open"));
    guitest::Settle();
}

/// Whether the part of the window (client pixels) shows whole on the screen:
/// inside the window, every window round it and the work area.
bool Shown(wxWindow* window, const wxRect& part) {
    const wxRect onScreen(window->ClientToScreen(part.GetTopLeft()), part.GetSize());
    for (wxWindow* w = window; w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (!w->IsShownOnScreen() || !wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize()).Contains(onScreen))
            return false;
    }
    return screen::WorkArea(window).Contains(onScreen);
}

/// The progress lines cut off at a side of the list, the window or the work
/// area. A list too short for every line scrolls them up and down.
std::vector<wxString> LinesCut(wxListCtrl* list) {
    std::vector<wxString> cut;
    // The list draws its lines in a window of its own, the one below it
    // without a header, under whose scroll bars a line is hidden too.
    wxWindow* lines = list->GetChildren().empty() ? list : list->GetChildren().front();
    for (long i = 0; i < list->GetItemCount(); ++i) {
        const wxString text = list->GetItemText(i);
        wxRect label;
        if (!list->GetSubItemRect(i, 0, label, wxLIST_RECT_LABEL)) {
            cut.push_back(text + wxS(" (not placed)"));
            continue;
        }
        // The text and the few pixels the list leaves before it.
        const wxRect across(label.x, 0, list->GetTextExtent(text).x + 4, 1);
        if (!Shown(lines, across))
            cut.push_back(text + wxS(" from ") + wxString::Format(wxS("%d to %d"), across.x, across.GetRight()) +
                          wxS(" in ") + screen::SizeText(lines->GetClientSize()));
    }
    return cut;
}

/// The columns of the grid whose label or first row does not show whole.
std::vector<wxString> ColumnsCut(wxGrid* grid) {
    std::vector<wxString> cut;
    for (int column = 0; column < grid->GetNumberCols(); ++column) {
        const wxString name = grid->GetColLabelValue(column).Strip(wxString::trailing);
        int left = 0;
        for (int before = 0; before < column; ++before)
            left += grid->GetColSize(before);
        const wxRect label(grid->CalcScrolledPosition(wxPoint(left, 0)).x, 0, grid->GetColSize(column),
                           grid->GetColLabelSize());
        if (!Shown(grid->GetGridColLabelWindow(), label))
            cut.push_back(name + wxS(" label"));
        if (grid->GetNumberRows() == 0)
            continue;
        wxRect cell = grid->CellToRect(0, column);
        cell.SetPosition(grid->CalcScrolledPosition(cell.GetPosition()));
        const wxString value = grid->GetCellValue(0, column);
        wxClientDC dc(grid->GetGridWindow());
        dc.SetFont(grid->GetCellFont(0, column));
        if (dc.GetTextExtent(value).x > cell.width || !Shown(grid->GetGridWindow(), cell))
            cut.push_back(name + wxS(" '") + value + wxS("'"));
    }
    return cut;
}

struct Seen {
    int result = -1;
    std::vector<wxString> lines;
    std::vector<wxString> linesCut;
    std::vector<wxString> columnsCut;
    bool fits = false;
    wxString size;
};

/// Model > Solve All with keys; the solution window is measured where it
/// opened, pictured and closed.
Seen SolveAll(const wxString& picture) {
    Seen seen;
    apprun::Boxes().Then([&seen, picture](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window);
        // The run happens in the window's initialisation, once it is shown:
        // a call queued from there comes after the run.
        auto ran = std::make_shared<bool>(false);
        dialog->Bind(wxEVT_INIT_DIALOG, [dialog, ran](wxInitDialogEvent& event) {
            dialog->CallAfter([ran] { *ran = true; });
            event.Skip();
        });
        dialog->CallAfter([&seen, dialog, window, ran, picture] {
            if (window && guitest::PumpUntil([ran] { return *ran; }, "the solver's run")) {
                EXPECT_TRUE(screen::WaitPlaced(dialog));
                guitest::Settle();
                seen.result = window->GetResultCode();
                wxListCtrl* list = window->GetProgressList();
                for (long i = 0; i < list->GetItemCount(); ++i)
                    seen.lines.push_back(list->GetItemText(i));
                seen.linesCut = LinesCut(list);
                seen.columnsCut = ColumnsCut(window->GetGrid());
                const testing::AssertionResult fits = screen::FitsWorkArea(dialog);
                seen.fits = fits;
                EXPECT_TRUE(fits);
                seen.size = screen::SizeText(dialog->GetSize());
                EXPECT_FALSE(capture::SavePng(ScreenImage(screen::FrameRect(dialog)), picture).empty());
            }
            guitest::PressButton(dialog, WinSolutionOutput::ID_CLOSE);
        });
        return wxID_NONE;
    });
    EXPECT_TRUE(ChooseFromMenuBar('m', {wxS("Solve All...")}));
    EXPECT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the solution window"));
    guitest::Settle();
    return seen;
}

wxString PictureName(const wxString& what) {
    const wxSize screen = wxGetDisplaySize();
    const wxString run = wxGetenv(wxS("ORVEX_WINDOW_MANAGER")) ? wxS("wm") : wxS("bare");
    return wxString::Format(wxS("solution_fit_%dx%d_%s_%s"), screen.x, screen.y, run, what);
}

// A solve stopped by an unrated wood: its line names the whole path and
// the wood, none of it cut off at the window's edge.
TEST(SolutionFit, AStoppedSolvesLinesShowWhole) {
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Splash(); }, "the splash gone"));
    OpenWithKeys(UnratedPath());
    const Seen seen = SolveAll(PictureName(wxS("stopped")));
    EXPECT_EQ(WinSolutionOutput::ResultFailed, seen.result);
    bool named = false;
    for (const wxString& line : seen.lines)
        named = named || line == wxS("Missing alternatives on path Criteria\\Quality:  Delta");
    EXPECT_TRUE(named) << "the lines: " << ::testing::PrintToString(seen.lines);
    EXPECT_TRUE(seen.linesCut.empty()) << seen.size << ": " << ::testing::PrintToString(seen.linesCut);
}

// A line wider than a small screen: the window stays inside the work area
// with the result columns whole, and the line scrolls; on a large screen
// it shows whole.
TEST(SolutionFit, ALineWiderThanASmallScreenLeavesTheResultsWhole) {
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Splash(); }, "the splash gone"));
    OpenWithKeys(LongPathPath());
    const Seen seen = SolveAll(PictureName(wxS("long_line")));
    EXPECT_EQ(WinSolutionOutput::ResultFailed, seen.result);
    EXPECT_TRUE(seen.fits);
    EXPECT_TRUE(seen.columnsCut.empty()) << seen.size << ": " << ::testing::PrintToString(seen.columnsCut);
    if (wxGetDisplaySize().x >= 1280) {
        EXPECT_TRUE(seen.linesCut.empty()) << seen.size << ": " << ::testing::PrintToString(seen.linesCut);
    }
}

// The sample solved: both result columns, labels and values, and every
// progress line show whole.
TEST(SolutionFit, TheSolvedSamplesResultsShowWhole) {
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Splash(); }, "the splash gone"));
    OpenWithKeys(SamplePath());
    const Seen seen = SolveAll(PictureName(wxS("solved")));
    EXPECT_EQ(WinSolutionOutput::ResultSolved, seen.result);
    EXPECT_TRUE(seen.columnsCut.empty()) << seen.size << ": " << ::testing::PrintToString(seen.columnsCut);
    EXPECT_TRUE(seen.linesCut.empty()) << seen.size << ": " << ::testing::PrintToString(seen.linesCut);
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(SamplePath().utf8_str())};
    options.beforeInit = [] {
        if (!wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), SamplePath()))
            return false;
        apprun::BuildModel(UnratedPath(), [](Model& model) { BuildWoods(model, wxS("Quality")); });
        apprun::BuildModel(LongPathPath(), [](Model& model) { BuildWoods(model, kLongCriterion); });
        return !::testing::Test::HasFailure();
    };
    return options;
}
