// The solution window running the real VLMLib on a model of three
// alternatives: the progress lines and messages of each mode, the result
// grid and its sorting, the report through the save and print seams, and the
// runs that fail.
#include "GuiTestSupport.h"
#include "ScopedSeam.h"
#include "SolveTestSupport.h"
#include "TestFiles.h"
#include "dialogs/ProgressShower.h"
#include "solve/SolverBridge.h"
#include "solve/SolverLibrary.h"
#include "solve/gui/SolutionRuler.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/rulers/GridTables.h"
#include "views/rulers/RatingRulerView.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using solvetest::Lines;
using solvetest::LoadingController;
using solvetest::TestModel;

const wxString GeneratingWeights = wxS("Generating Weights...");
const wxString Solving = wxS("Solving...");
const wxString SolutionComplete = wxS("Solution Complete.");
const wxString DefaultWeights =
    wxS("Warning:  some nodes on the criteria tree have no weightings.  Default weight values have been assigned to "
        "child criteria at those nodes.");

/// A model of three alternatives in a file named after the test; the bridge
/// hears the database open, as the main window's does. Without the library
/// the bridge has no solver.
struct SolutionFixture {
    explicit SolutionFixture(bool withLibrary = true, const wxString& modelName = wxString())
        : library(withLibrary ? std::make_unique<SolverLibrary>() : nullptr), model(&bridge, modelName),
          controller(&model.Get()) {
        villa = model.AddAlternative(wxS("Villa"));
        flat = model.AddAlternative(wxS("Flat"));
        barn = model.AddAlternative(wxS("Barn"));
        cost = model.AddCriterion(model.Root(), wxS("Cost"));
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        guitest::Settle();
    }
    ~SolutionFixture() {
        frame->Destroy();
        guitest::Settle();
    }

    /// The main window's preparation: every alternative and decision maker.
    void SelectAll() {
        ModelItemFilter& filter = bridge.GetFilter();
        filter.SetModel(&model.Get());
        filter.SelectAllAlternatives();
        filter.SelectAllDecisionMakers();
    }

    /// Makes the window as the main window does and runs it modally; actions
    /// run inside the modal loop, after the run, and the window is closed
    /// through its Close button when they leave it open.
    int Run(WinSolutionOutput& dialog, SolveMode mode, const std::function<void()>& actions) {
        SelectAll();
        dialog.SetModelName(model->GetName());
        dialog.SetSolverBridge(&bridge);
        dialog.SetMode(mode);
        dialog.SetController(&controller);
        dialog.CallAfter([&dialog, actions] {
            guitest::Settle();
            actions();
            if (dialog.IsModal())
                Click(dialog, WinSolutionOutput::ID_CLOSE);
        });
        return dialog.ShowModal();
    }

    static void Click(wxWindow& window, int id) {
        auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
        ASSERT_NE(nullptr, button) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    std::unique_ptr<SolverLibrary> library;
    SolverBridge bridge;
    TestModel model;
    LoadingController controller;
    wxFrame* frame = nullptr;
    Alternative* villa = nullptr;
    Alternative* flat = nullptr;
    Alternative* barn = nullptr;
    Criterion* cost = nullptr;
};

std::vector<wxString> ProgressLines(wxListCtrl* list) {
    std::vector<wxString> lines;
    for (long i = 0; i < list->GetItemCount(); ++i)
        lines.push_back(list->GetItemText(i));
    return lines;
}

std::vector<int> ProgressImages(wxListCtrl* list) {
    std::vector<int> images;
    for (long i = 0; i < list->GetItemCount(); ++i) {
        wxListItem item;
        item.SetId(i);
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        images.push_back(item.GetImage());
    }
    return images;
}

/// Each grid row as "name value", bold rows marked with a star.
std::vector<wxString> GridRows(wxGrid* grid) {
    std::vector<wxString> rows;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        const bool bold = grid->GetCellFont(row, 0).GetWeight() == wxFONTWEIGHT_BOLD &&
                          grid->GetCellFont(row, 1).GetWeight() == wxFONTWEIGHT_BOLD;
        rows.push_back(grid->GetCellValue(row, 0) + wxS(" ") + grid->GetCellValue(row, 1) +
                       (bold ? wxS("*") : wxS("")));
    }
    return rows;
}

void ClickLabel(WinSolutionOutput& dialog, int column) {
    wxGrid* grid = dialog.GetGrid();
    wxGridEvent click(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, column);
    grid->GetEventHandler()->ProcessEvent(click);
}

bool Enabled(wxWindow& window, int id) {
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxWindow* control = window.FindWindow(id);
    return control && control->IsEnabled();
}

constexpr int Error = static_cast<int>(WinSolutionOutput::ProgressImage::Error);
constexpr int Warning = static_cast<int>(WinSolutionOutput::ProgressImage::Warning);
constexpr int Information = static_cast<int>(WinSolutionOutput::ProgressImage::Information);

// Hundreds of alternatives, so that the grid fits its names to a sample of
// its rows: the one best value, bold and the longest text, lies in a row
// that the sample passes over, and is still shown whole.
TEST(SolutionWindow, TheLongestValueFitsInARowTheSampleSkips) {
    SolutionFixture f(true, wxS("Many"));
    constexpr int kMore = 300;
    // The first twenty names are the longest, which the sample adds; the
    // best row (three rows further down, in the solver's order) lies in a
    // gap of its even spread.
    constexpr int kBestAt = 152;
    Measurement* rating =
        f.model->CreateMeasurement(f.cost, wxS("Cost"), wxString(), MeasurementRating, false, f.model.Owner());
    ASSERT_NE(nullptr, rating);
    rating->AddPosition(new Position(f.villa, 50.0));
    rating->AddPosition(new Position(f.flat, 50.0));
    rating->AddPosition(new Position(f.barn, 0.0));
    for (int i = 0; i < kMore; ++i)
        rating->AddPosition(new Position(f.model.AddAlternative(wxString::Format(
                                             i < 20 ? wxS("Alternative %03d, longer") : wxS("Alternative %03d"), i)),
                                         i == kBestAt ? 100.0 : 50.0));
    ASSERT_TRUE(f.model->SaveMeasurementValues(rating));

    WinSolutionOutput dialog(f.frame);
    int bestRow = -1;
    wxString bestText;
    int width = 0, needed = 0;
    f.Run(dialog, SolveMode::WeightsThenSolve, [&] {
        wxGrid* grid = dialog.GetGrid();
        for (int row = 0; row < grid->GetNumberRows() && bestRow < 0; ++row)
            if (grid->GetCellFont(row, 1).GetWeight() == wxFONTWEIGHT_BOLD)
                bestRow = row;
        if (bestRow < 0)
            return;
        bestText = grid->GetCellValue(bestRow, 1);
        width = grid->GetColSize(1);
        wxClientDC dc(grid->GetGridWindow());
        dc.SetFont(grid->GetCellFont(bestRow, 1));
        needed = dc.GetTextExtent(bestText).x;
        grid->MakeCellVisible(bestRow, 0);
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, wxS("solution_long_value"));
    });
    ASSERT_GE(bestRow, 0);
    // The case looked at: the even spread of rows passes over the best one.
    const std::vector<int> spread = GridTables::SampleRows(kMore + 3, {}, 200);
    EXPECT_FALSE(std::binary_search(spread.begin(), spread.end(), bestRow)) << bestRow;
    EXPECT_EQ(wxS("100.000"), bestText);
    EXPECT_GE(width, needed) << bestText;
}

TEST(SolutionWindow, WeightsThenSolveListsEveryStepAndShowsTheRankedValues) {
    SolutionFixture f(true, wxS("A&B"));
    // The grid's numbers keep their full stop on a desktop with a decimal comma.
    testfiles::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.IsActive()) << "no decimal-comma locale could be made";
    // Villa and Flat share the best rating.
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 70}, {f.barn, 30}});

    WinSolutionOutput dialog(f.frame);
    std::vector<wxString> shown, afterSolutionClick, afterSecondClick, afterAlternativeClick;
    std::vector<int> widths, fullFit;
    bool reportEnabled = false;
    std::vector<wxString> printed;
    dialog.SetReportPrinter([&printed](const wxString& page) {
        printed.push_back(page);
        return true;
    });
    const wxString savePath = testfiles::NewPath(wxS("solution.html"));
    dialog.SetSaveFileChooser([&savePath](wxWindow*, wxString& path, const wxString&) {
        path = savePath;
        return true;
    });

    const int result = f.Run(dialog, SolveMode::WeightsThenSolve, [&] {
        shown = GridRows(dialog.GetGrid());
        reportEnabled = Enabled(dialog, WinSolutionOutput::ID_PRINT) && Enabled(dialog, WinSolutionOutput::ID_SAVE);
        guitest::SaveScreenshot(&dialog, wxS("solution"));
        // Fitted as the grid's own fit of every cell would fit it.
        wxGrid* grid = dialog.GetGrid();
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            widths.push_back(grid->GetColSize(c));
        grid->AutoSizeColumns(true);
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            fullFit.push_back(grid->GetColSize(c));

        ClickLabel(dialog, 1);
        afterSolutionClick = GridRows(dialog.GetGrid());
        // Best first is descending: the arrow points down, then up once reversed.
        EXPECT_EQ(1, dialog.GetHeaderPainter().GetSortColumn());
        EXPECT_FALSE(dialog.GetHeaderPainter().IsAscending());
        ClickLabel(dialog, 1);
        afterSecondClick = GridRows(dialog.GetGrid());
        EXPECT_TRUE(dialog.GetHeaderPainter().IsAscending());
        ClickLabel(dialog, 0);
        afterAlternativeClick = GridRows(dialog.GetGrid());
        EXPECT_EQ(0, dialog.GetHeaderPainter().GetSortColumn());
        EXPECT_TRUE(dialog.GetHeaderPainter().IsAscending());

        SolutionFixture::Click(dialog, WinSolutionOutput::ID_PRINT);
        SolutionFixture::Click(dialog, WinSolutionOutput::ID_SAVE);
    });

    EXPECT_EQ(WinSolutionOutput::ResultSolved, result);
    EXPECT_EQ((std::vector<wxString>{GeneratingWeights, DefaultWeights, Solving, SolutionComplete}),
              ProgressLines(dialog.GetProgressList()));
    EXPECT_EQ((std::vector<int>{Information, Warning, Information, Information}),
              ProgressImages(dialog.GetProgressList()));
    // The weight generation's line survives the solve, which comes after it.
    ASSERT_EQ(2U, dialog.GetMessages().size());
    EXPECT_EQ(DefaultWeights, dialog.GetMessages()[0]);
    EXPECT_TRUE(dialog.GetMessages()[1].StartsWith(wxS("Solution:\n"))) << dialog.GetMessages()[1];

    // In the solver's order first; every row tied for the best is bold.
    ASSERT_EQ(3U, shown.size());
    EXPECT_EQ(2, std::count_if(shown.begin(), shown.end(), [](const wxString& row) { return row.EndsWith("*"); }));
    EXPECT_TRUE(reportEnabled);
    EXPECT_EQ(fullFit, widths);
    EXPECT_EQ((std::vector<wxString>{wxS("Flat 100.000*"), wxS("Villa 100.000*"), wxS("Barn 0.000")}),
              afterSolutionClick);
    EXPECT_EQ((std::vector<wxString>{wxS("Barn 0.000"), wxS("Villa 100.000*"), wxS("Flat 100.000*")}),
              afterSecondClick);
    EXPECT_EQ((std::vector<wxString>{wxS("Barn 0.000"), wxS("Flat 100.000*"), wxS("Villa 100.000*")}),
              afterAlternativeClick);

    // The ruler shows the values on its own items.
    ASSERT_NE(nullptr, dialog.GetRulerView()->GetMeasurement());
    EXPECT_EQ(3U, dialog.GetRulerView()->GetMeasurement()->GetPositionCount());
    EXPECT_EQ(nullptr, dialog.FindWindow(WinSolutionOutput::ID_PLACEHOLDER));

    // One "&" shown, the name doubled for the label's mnemonics.
    EXPECT_EQ(wxS("A&B"), dialog.GetModelNameLabel()->GetLabelText());

    // The report reaches the printer and the file alike.
    ASSERT_EQ(1U, printed.size());
    EXPECT_TRUE(printed[0].StartsWith(wxS("<!DOCTYPE HTML>")));
    EXPECT_TRUE(printed[0].Contains(wxS("Model:  A&amp;B<br/>")));
    const std::string bytes = testfiles::ReadBytes(savePath);
    ASSERT_GT(bytes.size(), 5U);
    EXPECT_EQ(std::string("\xEF\xBB\xBF<!DOCTYPE HTML>"), bytes.substr(0, 18));
    EXPECT_EQ(std::string("</body></html>\r\n"), bytes.substr(bytes.size() - 16));
    EXPECT_EQ(std::string::npos, bytes.find("\xEF\xBB\xBF", 3));
}

// The ruler with its values is painted once the run is over, never while
// the run lists its lines, even with the progress dialog up from the start.
TEST(SolutionWindow, TheRulerIsPaintedWithItsValuesOnlyAfterTheRun) {
    SolutionFixture f;
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 50}, {f.barn, 30}});
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);

    WinSolutionOutput dialog(f.frame);
    RatingRulerView* ruler = dialog.GetRulerView();
    int duringRun = 0;
    int afterRun = 0;
    bool measuredBeforeFirstPaint = false;
    ruler->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (Measurement* shown = ruler->GetMeasurement()) {
            // The first paint only places labels measured during the run.
            if (afterRun + duringRun == 0) {
                const PositionArray* positions = shown->GetPositions();
                measuredBeforeFirstPaint = positions && !positions->empty() &&
                                           std::all_of(positions->begin(), positions->end(),
                                                       [](const Position* p) { return p->GetItemTag() > 0; });
            }
            ++(dialog.GetResultCode() == WinSolutionOutput::ResultSolved ? afterRun : duringRun);
        }
        event.Skip();
    });
    const int result =
        f.Run(dialog, SolveMode::WeightsThenSolve, [&] { guitest::PumpUntil([&] { return afterRun > 0; }); });

    EXPECT_EQ(WinSolutionOutput::ResultSolved, result);
    EXPECT_EQ((std::vector<wxString>{GeneratingWeights, DefaultWeights, Solving, SolutionComplete}),
              ProgressLines(dialog.GetProgressList()));
    EXPECT_EQ(0, duringRun);
    EXPECT_GT(afterRun, 0);
    EXPECT_TRUE(measuredBeforeFirstPaint);
}

// Ten decision makers' names wrap to three lines: all three show, and a
// longer list's scrollbar has its room. A squeezed scrollbar is a toolkit
// critical, which fails every GUI test.
TEST(SolutionWindow, ManyDecisionMakersShowInThreeLines) {
    SolutionFixture f;
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 50}, {f.barn, 30}});
    for (int i = 1; i <= 10; ++i)
        ASSERT_NE(nullptr, f.model.AddDecisionMaker(wxString::Format(wxS("Decision maker %d"), i)));

    WinSolutionOutput dialog(f.frame);
    f.Run(dialog, SolveMode::WeightsThenSolve, [&] {
        auto* text = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(WinSolutionOutput::ID_DECISION_MAKERS));
        ASSERT_NE(nullptr, text);
        EXPECT_GE(text->GetSize().GetHeight(), 3 * text->GetCharHeight());
        guitest::SaveScreenshot(&dialog, wxS("solution_many_decision_makers"));
    });
}

// items; a renamed or never measured one is left for the ruler to measure.
TEST(SolutionRuler, TakesTheWidthsTheModelsAlternativesKeep) {
    Alternative measured(3, wxS("Villa"));
    measured.SetTag(41);
    Alternative renamed(5, wxS("Flat"));
    renamed.SetTag(37);
    Alternative unmeasured(8, wxS("Barn"));
    AlternativeRefs alternatives;
    for (Alternative* a : {&measured, &renamed, &unmeasured})
        alternatives.Add(a);
    SolutionValueList values;
    values.push_back(std::make_unique<SolutionValue>(8, wxS("Barn"), 30.0));
    values.push_back(nullptr);
    values.push_back(std::make_unique<SolutionValue>(5, wxS("Old flat"), 50.0));
    values.push_back(std::make_unique<SolutionValue>(3, wxS("Villa"), 70.0));
    values.push_back(std::make_unique<SolutionValue>(99, wxS("Gone"), 90.0));

    SolutionRuler ruler;
    ruler.Load(values);
    ruler.TakeWidthsFrom(values, alternatives);
    const PositionArray* positions = ruler.GetMeasurement()->GetPositions();
    ASSERT_NE(nullptr, positions);
    std::vector<int> tags;
    for (const Position* p : *positions)
        tags.push_back(p->GetItemTag());
    EXPECT_EQ((std::vector<int>{0, 0, 41, 0}), tags);
    EXPECT_EQ(37, renamed.GetTag()) << "the model's items are only read";
}

// The best and the worst alternative stand at the ruler's ends: their long
// names are drawn inside the ruler, the best one's left of its leader.
TEST(SolutionWindow, LabelsAtBothEndsOfTheRulerAreDrawnInsideIt) {
    SolutionFixture f;
    Alternative* riverside = f.model.AddAlternative(wxS("Riverside Apartments"));
    Alternative* cottage = f.model.AddAlternative(wxS("Cottage by the Old Mill Pond"));
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"),
                  {{riverside, 95}, {f.villa, 70}, {f.flat, 50}, {f.barn, 30}, {cottage, 5}});

    WinSolutionOutput dialog(f.frame);
    int labels = 0;
    f.Run(dialog, SolveMode::WeightsThenSolve, [&] {
        RatingRulerView* ruler = dialog.GetRulerView();
        ASSERT_NE(nullptr, ruler->GetMeasurement());
        ruler->Refresh(false);
        ruler->Update();
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, wxS("solution_ruler_ends"));

        const int width = ruler->GetClientSize().GetWidth();
        ASSERT_EQ(width, ruler->LabelAreaRight());
        for (Position* p : ruler->GetPositions()) {
            if (!ruler->IsMovable(p))
                continue;
            ASSERT_TRUE(ruler->HasLabel(p)) << p->GetItemName();
            ++labels;
            const RulerRect rect = ruler->LabelRect(p);
            EXPECT_GE(rect.x, 0) << p->GetItemName();
            EXPECT_LT(rect.Right(), width) << p->GetItemName();
            EXPECT_EQ(p->GetItemName() == wxS("Riverside Apartments"), ruler->IsLabelFlipped(p)) << p->GetItemName();
        }
        // Nothing of a label reaches the window's last column below the band.
        const wxImage shown = guitest::ClientImage(ruler);
        const RulerLayout& l = ruler->GetLayout();
        for (int y = l.BandBottom() + l.TickLength(); y < shown.GetHeight(); ++y)
            EXPECT_EQ(255, shown.GetRed(width - 1, y) & shown.GetGreen(width - 1, y) & shown.GetBlue(width - 1, y))
                << "row " << y;
    });
    EXPECT_EQ(5, labels);
}

TEST(SolutionWindow, FailedWeightGenerationStopsTheRunAndLeavesNothingToReport) {
    SolutionFixture f;
    Criterion* fixed = f.model.AddCriterion(f.cost, wxS("Fixed"));
    Criterion* running = f.model.AddCriterion(f.cost, wxS("Running"));
    ASSERT_TRUE(fixed && running);
    // Running has no place on the weighting below Cost.
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Mine"), {{fixed, 50}}, true);
    f.model.Ruler(fixed, f.model.Owner(), wxS("Fixed"), {{f.villa, 70}, {f.flat, 20}, {f.barn, 30}});
    f.model.Ruler(running, f.model.Owner(), wxS("Running"), {{f.villa, 10}, {f.flat, 20}, {f.barn, 30}});

    WinSolutionOutput dialog(f.frame);
    bool printEnabled = true, saveEnabled = true;
    const int result = f.Run(dialog, SolveMode::WeightsThenSolve, [&] {
        printEnabled = Enabled(dialog, WinSolutionOutput::ID_PRINT);
        saveEnabled = Enabled(dialog, WinSolutionOutput::ID_SAVE);
        // Without values a label click sorts nothing and moves no arrow.
        ClickLabel(dialog, 1);
        EXPECT_EQ(0, dialog.GetHeaderPainter().GetSortColumn());
        EXPECT_TRUE(dialog.GetHeaderPainter().IsAscending());
    });

    EXPECT_EQ(WinSolutionOutput::ResultFailed, result);
    const std::vector<wxString> failure{wxS("Weights could not be generated.  "),
                                        wxS("Cannot solve for 1 weight(s) on path Criteria\\Cost:  'Mine' incomplete")};
    EXPECT_EQ(failure, Lines(dialog.GetMessages()));
    std::vector<wxString> expected{GeneratingWeights};
    expected.insert(expected.end(), failure.begin(), failure.end());
    EXPECT_EQ(expected, ProgressLines(dialog.GetProgressList()));
    EXPECT_EQ((std::vector<int>{Information, Error, Error}), ProgressImages(dialog.GetProgressList()));
    EXPECT_FALSE(printEnabled);
    EXPECT_FALSE(saveEnabled);
    EXPECT_EQ(0, dialog.GetGrid()->GetNumberRows());
}

// Without the library each step that needs it says so, and a run that
// must first generate weights never starts the solve.
TEST(SolutionWindow, WithoutTheLibraryEveryModeFailsWithTheLibraryLine) {
    SolutionFixture f(false);
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 20}, {f.barn, 30}});
    ASSERT_FALSE(SolverLibrary::IsAvailable());
    const wxString missing = wxS("The solver library could not be loaded.");
    struct ModeCase {
        SolveMode mode;
        std::vector<wxString> progress;
    };
    const ModeCase cases[] = {
        {SolveMode::SolveOnly, {Solving, missing}},
        {SolveMode::WeightsOnly, {GeneratingWeights, missing}},
        {SolveMode::WeightsThenSolve, {GeneratingWeights, missing}},
    };
    for (const ModeCase& c : cases) {
        WinSolutionOutput dialog(f.frame);
        EXPECT_EQ(WinSolutionOutput::ResultFailed, f.Run(dialog, c.mode, [] {})) << static_cast<int>(c.mode);
        EXPECT_EQ(c.progress, ProgressLines(dialog.GetProgressList())) << static_cast<int>(c.mode);
        EXPECT_EQ(std::vector<wxString>{missing}, Lines(dialog.GetMessages())) << static_cast<int>(c.mode);
    }

    // No bridge at all: nothing runs and nothing is listed.
    WinSolutionOutput dialog(f.frame);
    dialog.CallAfter([&dialog] { SolutionFixture::Click(dialog, WinSolutionOutput::ID_CLOSE); });
    EXPECT_EQ(WinSolutionOutput::ResultFailed, dialog.ShowModal());
    EXPECT_EQ(0, dialog.GetProgressList()->GetItemCount());
    EXPECT_TRUE(dialog.GetMessages().empty());
}

TEST(SolutionWindow, AFileThatCannotBeWrittenIsReportedAndTheWindowStaysOpen) {
    SolutionFixture f;
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 20}, {f.barn, 30}});
    // An existing file the save must not damage when it fails.
    const wxString existing = testfiles::NewPath(wxS("kept.html"));
    testfiles::WriteBytes(existing, "kept");
    const wxString unwritable = testenv::TempDir() + wxS("/no such folder/solution.html");

    WinSolutionOutput dialog(f.frame);
    dialog.SetSaveFileChooser([&unwritable](wxWindow*, wxString& path, const wxString&) {
        path = unwritable;
        return true;
    });
    guitest::ModalScript boxes;
    // The window itself runs modally; the message box gets OK.
    boxes.Then([](wxDialog*) { return wxID_NONE; }).Then(wxID_OK);
    bool stillOpen = false;
    const int result = f.Run(dialog, SolveMode::SolveOnly, [&] {
        SolutionFixture::Click(dialog, WinSolutionOutput::ID_SAVE);
        stillOpen = dialog.IsModal();
    });
    EXPECT_EQ(WinSolutionOutput::ResultSolved, result);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(2U, boxes.Messages().size());
    EXPECT_EQ(wxS("The solution could not be saved to the specified file."), boxes.Messages()[1]);
    EXPECT_EQ(wxS("Orvex UVR"), boxes.Titles()[1]);
    EXPECT_FALSE(wxFileExists(unwritable));
    EXPECT_EQ("kept", testfiles::ReadBytes(existing));
}

// The chooser opens where the main window says (the model's folder or the
// home folder), never in the program's working folder, and a name typed
// without an extension gets ".html".
TEST(SolutionWindow, SaveToFileOpensInTheGivenFolderAndCompletesTheName) {
    SolutionFixture f;
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 20}, {f.barn, 30}});
    const wxString folder = testenv::TempDir() + wxS("/reports");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    struct NameCase {
        const char* typed;
        const char* written;
    };
    const NameCase cases[] = {
        {"plain", "plain.html"},
        {"kept.html", "kept.html"},
        {"short.htm", "short.htm"},
        {"notes.txt", "notes.txt"},
    };

    WinSolutionOutput dialog(f.frame);
    dialog.SetSaveFolder(folder);
    std::vector<wxString> folders;
    wxString typed;
    dialog.SetSaveFileChooser([&](wxWindow*, wxString& path, const wxString& start) {
        folders.push_back(start);
        path = folder + wxS("/") + typed;
        return true;
    });
    f.Run(dialog, SolveMode::SolveOnly, [&] {
        for (const NameCase& c : cases) {
            typed = wxString::FromUTF8(c.typed);
            SolutionFixture::Click(dialog, WinSolutionOutput::ID_SAVE);
        }
        // No folder given: the home folder.
        dialog.SetSaveFolder(wxString());
        typed = wxS("second.html");
        SolutionFixture::Click(dialog, WinSolutionOutput::ID_SAVE);
    });
    for (const NameCase& c : cases) {
        const wxString written = folder + wxS("/") + wxString::FromUTF8(c.written);
        EXPECT_TRUE(wxFileExists(written)) << c.typed;
        EXPECT_EQ(std::string("\xEF\xBB\xBF<!DOCTYPE HTML>"), testfiles::ReadBytes(written).substr(0, 18)) << c.typed;
    }
    EXPECT_FALSE(wxFileExists(folder + wxS("/plain")));
    EXPECT_EQ((std::vector<wxString>{folder, folder, folder, folder, wxGetHomeDir()}), folders);
}

// A report that meets a model error ends the run with its own answer, and
// prints nothing.
TEST(SolutionWindow, AReportTheModelCannotCompleteEndsTheRunWith100) {
    SolutionFixture f;
    f.model.Ruler(f.cost, f.model.Owner(), wxS("Cost"), {{f.villa, 70}, {f.flat, 20}, {f.barn, 30}});
    // Opened afresh, as the main window opens a file: the report has to load
    // the criteria itself, and one table it needs is gone.
    f.model.Reopen();
    f.bridge.DatabaseOpened(&f.model->GetStore().GetDatabase());
    f.controller.SetModel(&f.model.Get());
    f.model.Exec(wxS("ALTER TABLE WeightRuler RENAME TO WeightRulerGone"));

    WinSolutionOutput dialog(f.frame);
    bool printed = false;
    dialog.SetReportPrinter([&printed](const wxString&) { return printed = true; });
    const int result = f.Run(dialog, SolveMode::SolveOnly, [&] {
        EXPECT_EQ(WinSolutionOutput::ResultSolved, dialog.GetResultCode());
        SolutionFixture::Click(dialog, WinSolutionOutput::ID_PRINT);
    });
    EXPECT_EQ(WinSolutionOutput::ResultModelError, result);
    EXPECT_FALSE(printed);
    EXPECT_NE(0, f.model->GetLastError());
}

} // namespace
