// A model built from nothing the way a user builds it, in one run of the
// real program with its own trimmed menu bar: items made from the Model
// menu and named where the tree asks, rulers opened from the tree, items
// placed from the rulers' context menus and the Ruler menu, positions typed
// into the side panel, the overall ratings of Solve All checked against a
// computation of their own, and the typed ratings shown in the report and
// exported. Every command goes through a menu the user
// sees, chosen with keys.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ScopedSeam.h"
#include "ProgressWatch.h"
#include "RulerPageKeys.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "solve/gui/WinExportRatings.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using apprun::OpenModel;

/// Moves the focus with Tab (Shift+Tab backwards) until it reaches the
/// control, as a user reaches a button without the pointer.
void TabTo(wxWindow* target, bool backwards) {
    wxUIActionSimulator keys;
    for (int i = 0; i < 12 && wxWindow::FindFocus() != target; ++i) {
        wxWindow* before = wxWindow::FindFocus();
        keys.Char(WXK_TAB, backwards ? wxMOD_SHIFT : wxMOD_NONE);
        guitest::PumpUntil([before] { return wxWindow::FindFocus() != before; }, "the focus moved by Tab");
    }
    EXPECT_EQ(target, wxWindow::FindFocus()) << "Tab never reached " << (target ? target->GetLabel() : wxString());
}

using guitest::ClickAt;
using pagekeys::CurrentPane;
using pagekeys::CurrentRuler;
using pagekeys::OpenFromTree;
using pagekeys::RowOf;
using pagekeys::TypePosition;

/// Types the text and Return into the control that has the focus once the
/// focus is there.
void TypeInto(const std::function<wxWindow*()>& control, const wxString& text, const char* what) {
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            wxWindow* window = control();
            return window && wxWindow::FindFocus() == window;
        },
        what));
    wxUIActionSimulator keys;
    if (!text.empty())
        keys.Text(text.utf8_str());
    keys.Char(WXK_RETURN);
}

/// A point in the ruler's empty space at the fraction of its width: below
/// the scale, on no label, and clear of the overlay scrollbar along the
/// bottom edge, which takes the clicks there.
wxPoint EmptySpot(RulerView* ruler, double fraction) {
    const wxSize size = ruler->GetClientSize();
    const int x = static_cast<int>(size.x * fraction);
    for (int y = size.y - 30; y > size.y / 2; y -= 4) {
        const wxPoint unscrolled = ruler->CalcUnscrolledPosition(wxPoint(x, y));
        if (!ruler->RulerCore::HitTest(unscrolled.x, unscrolled.y))
            return wxPoint(x, y);
    }
    ADD_FAILURE() << "no empty spot on the ruler at " << fraction;
    return wxPoint(x, size.y - 30);
}

/// Places the named item through the Add entry of the ruler's context
/// menu, opened by a right click on empty space.
void PlaceFromContextMenu(const wxString& add, const wxString& name, double fraction,
                          const wxString& picture = wxString()) {
    RulerView* ruler = CurrentRuler();
    ASSERT_NE(nullptr, ruler);
    Position* before = ruler->FindPositionByName(name);
    ASSERT_TRUE(before == nullptr || !ruler->IsMovable(before)) << name << " is placed already";
    const wxPoint spot = EmptySpot(ruler, fraction);
    MenuKeys walk([ruler, spot] { ClickAt(ruler, spot, wxMOUSE_BTN_RIGHT); }, {add, name}, picture);
    ASSERT_TRUE(walk.Run("an Add entry of the ruler's context menu"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return ruler->FindPositionByName(name) != nullptr; }, "the item placed"))
        << walk.Trace();
}

/// Makes a new item from the Model menu and names it where the tree asks.
void NewItemNamed(const wxString& entry, const wxString& name) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(ChooseFromMenuBar('m', {entry})) << entry;
    KZTreeCtrl* tree = frame->GetTree();
    TypeInto([tree] { return static_cast<wxWindow*>(tree->GetEditControl()); }, name, "the new item's name editor");
    ASSERT_TRUE(guitest::PumpUntil([tree] { return tree->GetEditControl() == nullptr; }, "the name taken"));
    guitest::Settle();
}

using apprun::SelectNodeInTree;

/// Selects the item's node in the tree with a click.
void SelectInTree(ModelItem* item) {
    ASSERT_TRUE(item->GetTreeItemId().IsOk()) << item->GetName();
    SelectNodeInTree(item->GetTreeItemId());
}

Alternative* AlternativeNamed(const wxString& name) {
    Model* model = OpenModel();
    for (size_t i = 0; model && i < model->GetAlternativeCount(); ++i)
        if (model->GetAlternative(i)->GetName() == name)
            return model->GetAlternative(i);
    return nullptr;
}

/// The overall ratings as the solver defines them, computed here: each
/// criterion's weight is its value on the root's weighting over the sum of
/// those values; each rating's values are divided by the square root of
/// the count times their sum of squared deviations; the weighted sums are
/// shifted so that the lowest is 0 and scaled so that the highest is 100.
std::map<wxString, double> Expected(const std::vector<wxString>& alternatives,
                                    const std::vector<std::map<wxString, double>>& ratings,
                                    const std::vector<double>& weightingValues) {
    double total = 0;
    for (double value : weightingValues)
        total += value;
    std::vector<double> sums(alternatives.size(), 0.0);
    for (size_t c = 0; c < ratings.size(); ++c) {
        double mean = 0;
        for (const wxString& a : alternatives)
            mean += ratings[c].at(a);
        mean /= static_cast<double>(alternatives.size());
        double squares = 0;
        for (const wxString& a : alternatives)
            squares += (ratings[c].at(a) - mean) * (ratings[c].at(a) - mean);
        const double norm = std::sqrt(static_cast<double>(alternatives.size()) * squares);
        for (size_t j = 0; j < alternatives.size(); ++j)
            sums[j] += weightingValues[c] / total * ratings[c].at(alternatives[j]) / norm;
    }
    const double low = *std::min_element(sums.begin(), sums.end());
    const double high = *std::max_element(sums.begin(), sums.end());
    std::map<wxString, double> result;
    for (size_t j = 0; j < alternatives.size(); ++j)
        result[alternatives[j]] = (sums[j] - low) * 100.0 / (high - low);
    return result;
}

struct Solution {
    int result = -1;
    wxString decisionMakers;
    std::map<wxString, wxString> values;
    std::vector<wxString> messages;
};

/// Solve All from the Model menu. The solution window shows for real; it
/// is read, pictured and closed with its Close button reached by Tab.
Solution SolveAll(const wxString& picture) {
    Solution seen;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window);
        // The window runs the solver in its initialisation, once shown: a
        // call queued from there comes after the run.
        auto ran = std::make_shared<bool>(false);
        dialog->Bind(wxEVT_INIT_DIALOG, [dialog, ran](wxInitDialogEvent& event) {
            dialog->CallAfter([ran] { *ran = true; });
            event.Skip();
        });
        dialog->CallAfter([&, dialog, window, ran] {
            if (window) {
                guitest::PumpUntil([ran] { return *ran; }, "the solver's run");
                guitest::Settle();
                seen.result = window->GetResultCode();
                if (auto* shown = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(WinSolutionOutput::ID_DECISION_MAKERS)))
                    seen.decisionMakers = shown->GetValue();
                for (const wxString& line : window->GetMessages())
                    seen.messages.push_back(line);
                wxGrid* grid = window->GetGrid();
                for (int row = 0; row < grid->GetNumberRows(); ++row)
                    seen.values[grid->GetCellValue(row, 0)] = grid->GetCellValue(row, 1);
                EXPECT_FALSE(capture::SavePng(capture::ClientImage(dialog), picture).empty());
            }
            // With no window manager to activate it, the window is raised
            // as a manager would, so that keys reach it.
            dialog->Raise();
            EXPECT_TRUE(guitest::PumpUntil([dialog] { return guitest::FocusWithin(dialog); },
                                           "the focus in the solution window"));
            EXPECT_TRUE(guitest::WaitUntilSeen(dialog));
            // Backwards: the focus starts at the top, and Close is the last
            // control; forwards, the grid keeps Tab for its cells.
            TabTo(dialog->FindWindow(WinSolutionOutput::ID_CLOSE), true);
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
        });
        return wxID_NONE;
    });
    EXPECT_TRUE(ChooseFromMenuBar('m', {wxS("Solve All...")}));
    EXPECT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the solution window"));
    guitest::Settle();
    return seen;
}

void ExpectSolution(const Solution& seen, const std::map<wxString, double>& expected) {
    EXPECT_EQ(WinSolutionOutput::ResultSolved, seen.result);
    for (const wxString& line : seen.messages)
        EXPECT_FALSE(line.Contains(wxS("Missing alternatives"))) << line;
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(1u, seen.values.count(name)) << name;
        double shown = 0;
        ASSERT_TRUE(seen.values.at(name).ToCDouble(&shown)) << seen.values.at(name);
        EXPECT_NEAR(value, shown, 0.0006) << name;
    }
}

// The model as the test builds it.
const std::vector<wxString> kAlternatives = {wxS("Alder"), wxS("Birch"), wxS("Cedar")};
const std::vector<wxString> kCriteria = {wxS("Cost"), wxS("Quality")};
// Typed positions per criterion, and the root weighting's values.
const std::vector<std::map<wxString, double>> kRatings = {
    {{wxS("Alder"), 20}, {wxS("Birch"), 65}, {wxS("Cedar"), 90}},
    {{wxS("Alder"), 80}, {wxS("Birch"), 35}, {wxS("Cedar"), 10}},
};
const std::vector<double> kWeights = {30, 70};

/// The steps build on each other: after a failed one the rest would only
/// wait in vain.
class BuildFromNothing : public ::testing::Test {
protected:
    void SetUp() override {
        if (broken_)
            GTEST_SKIP() << "an earlier step failed";
    }
    void TearDown() override {
        if (HasFailure())
            broken_ = true;
    }
    static inline bool broken_ = false;
};

TEST_F(BuildFromNothing, FileNewModelGivesAnEmptyModel) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash gone"));
    frame->Raise();
    guitest::Settle();
    // The start opened an empty model of its own: the new one has a
    // working copy of its own.
    const wxString before = frame->GetModelFile().GetWorkingPath();
    ASSERT_TRUE(ChooseFromMenuBar('f', {wxS("New Model...")}));
    ASSERT_TRUE(guitest::PumpUntil(
        [frame, before] { return OpenModel() && frame->GetModelFile().GetWorkingPath() != before; }, "a new model"));
    Model* model = OpenModel();
    EXPECT_EQ(0u, model->GetAlternativeCount());
    ASSERT_NE(nullptr, model->GetRootCriterion());
    model->LoadCriterion(model->GetRootCriterion());
    EXPECT_EQ(0u, model->GetRootCriterion()->GetChildCount());
}

TEST_F(BuildFromNothing, AlternativesAndCriteriaComeFromTheModelMenu) {
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    for (const wxString& name : kAlternatives)
        ASSERT_NO_FATAL_FAILURE(NewItemNamed(wxS("New Alternative"), name));
    for (const wxString& name : kAlternatives)
        EXPECT_NE(nullptr, AlternativeNamed(name)) << name;

    // New Criterion makes a child of the selected criterion: the root.
    Criterion* root = model->GetRootCriterion();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(root));
    for (const wxString& name : kCriteria)
        ASSERT_NO_FATAL_FAILURE(NewItemNamed(wxS("New Criterion"), name));
    ASSERT_EQ(kCriteria.size(), root->GetChildCount());
    for (const wxString& name : kCriteria)
        EXPECT_NE(nullptr, apprun::FindCriterion(model, name)) << name;
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("nothing_items")).empty());
}

TEST_F(BuildFromNothing, EachCriterionIsRatedThroughTheContextMenu) {
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    for (size_t c = 0; c < kCriteria.size(); ++c) {
        Criterion* criterion = apprun::FindCriterion(model, kCriteria[c]);
        ASSERT_NE(nullptr, criterion);
        ASSERT_NO_FATAL_FAILURE(SelectInTree(criterion));
        ASSERT_NO_FATAL_FAILURE(NewItemNamed(wxS("New Rating"), kCriteria[c] + wxS(" rating")));
        ASSERT_EQ(1u, criterion->GetMeasurementCount());
        Measurement* rating = criterion->GetMeasurement(0);
        ASSERT_NO_FATAL_FAILURE(OpenFromTree(rating));
        RulerView* ruler = CurrentRuler();
        ASSERT_NE(nullptr, ruler);
        // A new rating shows its two ends only; the page found the Ruler menu.
        ASSERT_NE(nullptr, ruler->GetRulerMenu());
        EXPECT_EQ(0, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));
        const double fractions[] = {0.3, 0.5, 0.7};
        for (size_t a = 0; a < kAlternatives.size(); ++a)
            ASSERT_NO_FATAL_FAILURE(PlaceFromContextMenu(wxS("Add Alternative"), kAlternatives[a], fractions[a],
                                                         c == 0 && a == 0 ? wxS("nothing_context_menu") : wxString()));
        EXPECT_EQ(3, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));
        for (const wxString& name : kAlternatives)
            ASSERT_NO_FATAL_FAILURE(TypePosition(name, kRatings[c].at(name)));
    }
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("nothing_rating")).empty());
}

TEST_F(BuildFromNothing, TheRootIsWeighedThroughTheContextMenu) {
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    Criterion* root = model->GetRootCriterion();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(root));
    ASSERT_NO_FATAL_FAILURE(NewItemNamed(wxS("New Criteria Weighting"), wxS("Root weights")));
    ASSERT_EQ(1u, root->GetMeasurementCount());
    ASSERT_NO_FATAL_FAILURE(OpenFromTree(root->GetMeasurement(0)));
    RulerView* ruler = CurrentRuler();
    ASSERT_NE(nullptr, ruler);
    EXPECT_EQ(0, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));
    ASSERT_NO_FATAL_FAILURE(PlaceFromContextMenu(wxS("Add Criterion"), kCriteria[0], 0.4));
    ASSERT_NO_FATAL_FAILURE(PlaceFromContextMenu(wxS("Add Criterion"), kCriteria[1], 0.6));
    for (size_t c = 0; c < kCriteria.size(); ++c)
        ASSERT_NO_FATAL_FAILURE(TypePosition(kCriteria[c], kWeights[c]));
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("nothing_weighting")).empty());
}

TEST_F(BuildFromNothing, SolveAllGivesTheHandComputedRatings) {
    ASSERT_NE(nullptr, OpenModel());
    const Solution seen = SolveAll(wxS("nothing_solution"));
    ExpectSolution(seen, Expected(kAlternatives, kRatings, kWeights));
    // The window shows the selection it solved.
    EXPECT_EQ(wxS("All: Default User"), seen.decisionMakers);
}

TEST_F(BuildFromNothing, ALaterAlternativeIsPlacedFromTheMenuBarsRulerMenu) {
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_NO_FATAL_FAILURE(NewItemNamed(wxS("New Alternative"), wxS("Dogwood")));
    ASSERT_NE(nullptr, AlternativeNamed(wxS("Dogwood")));
    std::vector<std::map<wxString, double>> ratings = kRatings;
    const double dogwood[] = {50, 45};
    for (size_t c = 0; c < kCriteria.size(); ++c) {
        Criterion* criterion = apprun::FindCriterion(model, kCriteria[c]);
        ASSERT_NE(nullptr, criterion);
        ASSERT_NO_FATAL_FAILURE(OpenFromTree(criterion->GetMeasurement(0)));
        RulerView* ruler = CurrentRuler();
        ASSERT_NE(nullptr, ruler);
        ASSERT_EQ(nullptr, ruler->FindPositionByName(wxS("Dogwood")));
        ASSERT_TRUE(ChooseFromMenuBar('r', {wxS("Add Alternative"), wxS("Dogwood")}));
        ASSERT_TRUE(guitest::PumpUntil([ruler] { return ruler->FindPositionByName(wxS("Dogwood")) != nullptr; },
                                       "Dogwood placed"));
        ASSERT_NO_FATAL_FAILURE(TypePosition(wxS("Dogwood"), dogwood[c]));
        ratings[c][wxS("Dogwood")] = dogwood[c];
    }
    std::vector<wxString> alternatives = kAlternatives;
    alternatives.push_back(wxS("Dogwood"));
    const Solution seen = SolveAll(wxS("nothing_solution_again"));
    ExpectSolution(seen, Expected(alternatives, ratings, kWeights));
}

// The ratings as typed, in the report from the Model menu, and written out
// through its Export button: the export dialog's file typed in, OK reached
// with Tab, the report closed with Escape.
TEST_F(BuildFromNothing, ShowRatingsExportsTheTypedPositions) {
    ASSERT_NE(nullptr, OpenModel());
    const wxString csv = testenv::TempDir() + wxS("/Typed ratings.csv");
    ASSERT_FALSE(wxFileExists(csv));
    std::map<wxString, wxString> costRow;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* reports = dynamic_cast<WinReports*>(dialog);
        EXPECT_NE(nullptr, reports);
        dialog->CallAfter([&, dialog, reports] {
            guitest::Settle();
            dialog->Raise();
            EXPECT_TRUE(
                guitest::PumpUntil([dialog] { return guitest::FocusWithin(dialog); }, "the focus in the report"));
            if (reports) {
                wxGrid* grid = reports->GetRatingsGrid();
                for (int row = 0; row < grid->GetNumberRows(); ++row)
                    if (grid->GetCellValue(row, 0).EndsWith(wxS(":Cost rating")))
                        for (int col = 1; col < grid->GetNumberCols(); ++col)
                            costRow[grid->GetColLabelValue(col)] = grid->GetCellValue(row, col);
                EXPECT_FALSE(capture::SavePng(capture::ClientImage(dialog), wxS("nothing_reports")).empty());
            }
            apprun::Boxes().Then([&](wxDialog* exportDialog) {
                exportDialog->CallAfter([&, exportDialog] {
                    exportDialog->Raise();
                    auto* file = dynamic_cast<wxTextCtrl*>(exportDialog->FindWindow(WinExportRatings::ID_FILE_NAME));
                    ASSERT_NE(nullptr, file);
                    if (!guitest::PumpUntil([file] { return wxWindow::FindFocus() == file; }, "the file's field"))
                        ClickAt(file, wxPoint(10, file->GetClientSize().y / 2));
                    ASSERT_TRUE(guitest::PumpUntil([file] { return wxWindow::FindFocus() == file; }, "the field"));
                    ASSERT_TRUE(guitest::WaitUntilSeen(exportDialog));
                    wxUIActionSimulator keys;
                    keys.Char('a', wxMOD_CONTROL);
                    keys.Text(csv.utf8_str());
                    EXPECT_TRUE(guitest::PumpUntil([&] { return file->GetValue() == csv; }, "the file typed"))
                        << file->GetValue();
                    TabTo(exportDialog->FindWindow(wxID_OK), false);
                    keys.Char(WXK_RETURN);
                });
                return wxID_NONE;
            });
            // The grid keeps Tab for its cells: the button is clicked.
            wxWindow* exportButton = dialog->FindWindow(WinReports::ID_EXPORT);
            ASSERT_NE(nullptr, exportButton);
            ClickAt(exportButton, wxPoint(exportButton->GetClientSize().x / 2, exportButton->GetClientSize().y / 2));
            wxUIActionSimulator keys;
            EXPECT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Pending() == 0 && wxFileExists(csv); },
                                           "the export written"));
            guitest::Settle();
            keys.Char(WXK_ESCAPE);
        });
        return wxID_NONE;
    });
    ASSERT_TRUE(ChooseFromMenuBar('m', {wxS("Show Ratings...")}));
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the report closed"));
    guitest::Settle();

    const std::map<wxString, wxString> typed = {{wxS("Alder"), wxS("20.000")},
                                                {wxS("Birch"), wxS("65.000")},
                                                {wxS("Cedar"), wxS("90.000")},
                                                {wxS("Dogwood"), wxS("50.000")}};
    EXPECT_EQ(typed, costRow);
    // The export's Ratings section: the alternatives across, the Cost
    // rating's row holding what was typed.
    const std::string bytes = apprun::Bytes(csv);
    ASSERT_FALSE(bytes.empty()) << csv;
    wxArrayString header;
    wxArrayString cost;
    for (wxString line : wxSplit(wxString::FromUTF8(bytes.c_str()), '\n', '\0')) {
        line.Trim();
        if (line.StartsWith(wxS("Ratings,")))
            header = wxSplit(line, ',', '\0');
        else if (line.BeforeFirst(',').EndsWith(wxS(":Cost rating")))
            cost = wxSplit(line, ',', '\0');
    }
    ASSERT_EQ(header.size(), cost.size()) << bytes;
    for (const auto& [name, value] : typed) {
        const int column = header.Index(name);
        ASSERT_NE(wxNOT_FOUND, column) << name;
        EXPECT_EQ(value, cost[static_cast<size_t>(column)]) << name;
    }
    EXPECT_NE(std::string::npos, bytes.find("Criteria Weights")) << bytes;
}

// The user changes his mind about Dogwood while its rating is open, copies
// Alder, then closes the model with that page still open.
TEST_F(BuildFromNothing, ADeletedAlternativeLeavesTheOpenRatingAndCloseTakesItsPage) {
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    RulerView* ruler = CurrentRuler();
    ASSERT_NE(nullptr, ruler);
    ASSERT_NE(nullptr, ruler->FindPositionByName(wxS("Dogwood")));
    Alternative* dogwood = AlternativeNamed(wxS("Dogwood"));
    ASSERT_NE(nullptr, dogwood);
    ASSERT_NO_FATAL_FAILURE(SelectInTree(dogwood));
    apprun::Boxes().Then(wxID_YES);
    ASSERT_TRUE(ChooseFromMenuBar('e', {wxS("Delete")}));
    ASSERT_TRUE(guitest::PumpUntil([] { return AlternativeNamed(wxS("Dogwood")) == nullptr; }, "Dogwood deleted"));
    EXPECT_EQ(ruler, CurrentRuler());
    EXPECT_EQ(nullptr, ruler->FindPositionByName(wxS("Dogwood")));
    EXPECT_EQ(static_cast<int>(kAlternatives.size()), ruler->CountPositions(Visibility::Shown, PositionClass::Movable));
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("nothing_deleted")).empty());

    // A copy of Alder through the clipboard, from the Edit menu: the Paste
    // entry is enabled only once the clipboard has said it holds one.
    Alternative* alder = AlternativeNamed(wxS("Alder"));
    ASSERT_NE(nullptr, alder);
    ASSERT_NO_FATAL_FAILURE(SelectInTree(alder));
    ASSERT_TRUE(ChooseFromMenuBar('e', {wxS("Copy")}));
    ASSERT_NO_FATAL_FAILURE(SelectNodeInTree(apprun::Frame()->GetTree()->GetAlternativesNode()));
    ASSERT_TRUE(ChooseFromMenuBar('e', {wxS("Paste")}));
    ASSERT_TRUE(
        guitest::PumpUntil([] { return AlternativeNamed(wxS("Copy of Alder")) != nullptr; }, "Copy of Alder pasted"));

    // The close's progress shows at once, as on a model big enough to need
    // it: the main window, its page just taken down, is painted under it.
    apprun::Boxes().Then(wxID_NO);
    ProgressWatch watch;
    MainFrame* frame = apprun::Frame();
    bool chosen = false;
    bool closed = false;
    {
        const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
        chosen = ChooseFromMenuBar('f', {wxS("Close")});
        closed = chosen && guitest::PumpUntil([frame] { return frame->GetModel() == nullptr; }, "the model closed");
    }
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(closed);
    EXPECT_EQ(0, frame->GetContentPageCount());
    EXPECT_EQ(0u, apprun::Boxes().Pending()) << "the close asked nothing";
    EXPECT_GT(watch.dialogPaints, 0) << "no progress was shown";
    EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    // No model named: the program starts as a newcomer's first start does.
    return Options();
}
