// The ratings report from the Model menu of the real main window, on a model
// whose one long value lies in a row that the report's sample of rows skips:
// each number column fits its longest value, shown whole.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "solve/gui/WinReports.h"
#include "tests/model/XmlModelFixture.h"
#include "views/rulers/GridTables.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

namespace {

using namespace xmltest;

constexpr int kCriteria = 240;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Long value.orvex");
}

/// The report's rows: a heading per criterion, then its one rating.
int RatingRow(int criterion) {
    return 2 * criterion + 1;
}

/// The first criterion whose rating row the report's spread of rows passes
/// over (the longest first-column texts it adds are the headings, longer
/// than every rating's text).
int SkippedCriterion() {
    const std::vector<int> spread = GridTables::SampleRows(2 * kCriteria, {}, 200);
    for (int criterion = kCriteria / 2; criterion < kCriteria; ++criterion)
        if (!std::binary_search(spread.begin(), spread.end(), RatingRow(criterion)))
            return criterion;
    return -1;
}

/// A, B and C; every rating 5 but A's in the skipped row, 100; C rated only
/// there, so its column is otherwise empty.
void BuildLongValue(Model& model) {
    Alternative* a = AddAlternative(model, wxS("A"));
    Alternative* b = AddAlternative(model, wxS("B"));
    Alternative* c = AddAlternative(model, wxS("C"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    const int skipped = SkippedCriterion();
    ASSERT_GE(skipped, 0);
    for (int i = 0; i < kCriteria; ++i) {
        Criterion* criterion =
            AddCriterion(model, model.GetRootCriterion(), wxString::Format(wxS("Criterion number %03d"), i));
        ASSERT_NE(nullptr, criterion);
        Measurement* rating = model.CreateMeasurement(criterion, wxS("R"), wxString(), MeasurementRating, false, user);
        ASSERT_NE(nullptr, rating);
        model.LoadPositions(rating);
        rating->AddPosition(new Position(a, i == skipped ? 100.0 : 5.0));
        rating->AddPosition(new Position(b, 5.0));
        if (i == skipped)
            rating->AddPosition(new Position(c, 100.0));
        ASSERT_TRUE(model.SaveMeasurementValues(rating));
    }
}

/// The width the cell's text needs in the cell's font, with the margin the
/// grid's own fit leaves.
int NeededWidth(wxGrid* grid, int row, int col) {
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetCellFont(row, col));
    return dc.GetTextExtent(grid->GetCellValue(row, col)).x + 10;
}

TEST(ReportFit, ALongValueInARowTheSampleSkipsIsShownWhole) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->GetModel());
    const int row = RatingRow(SkippedCriterion());
    std::vector<wxString> cells;
    std::vector<int> widths, needed, fullFit;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* report = dynamic_cast<WinReports*>(dialog);
        EXPECT_NE(nullptr, report);
        dialog->CallAfter([&, dialog, report] {
            guitest::Settle();
            dialog->Raise();
            EXPECT_TRUE(
                guitest::PumpUntil([dialog] { return guitest::FocusWithin(dialog); }, "the focus in the report"));
            wxGrid* grid = report ? report->GetRatingsGrid() : nullptr;
            if (grid && row < grid->GetNumberRows()) {
                for (int col = 0; col < grid->GetNumberCols(); ++col) {
                    cells.push_back(grid->GetCellValue(row, col));
                    widths.push_back(grid->GetColSize(col));
                    needed.push_back(NeededWidth(grid, row, col));
                }
                grid->MakeCellVisible(row, 0);
                guitest::Settle();
                EXPECT_FALSE(capture::SavePng(capture::ClientImage(dialog), wxS("report_long_value")).empty());
                grid->AutoSizeColumns(true);
                for (int col = 0; col < grid->GetNumberCols(); ++col)
                    fullFit.push_back(grid->GetColSize(col));
            }
            EXPECT_TRUE(guitest::WaitUntilSeen(dialog));
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
        });
        return wxID_NONE;
    });
    ASSERT_TRUE(ChooseFromMenuBar('m', {wxS("Show Ratings...")}));
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the report closed"));

    EXPECT_EQ((std::vector<wxString>{wxS("Default User:R"), wxS("100.000"), wxS("5.000"), wxS("100.000")}), cells);
    ASSERT_EQ(needed.size(), widths.size());
    for (size_t col = 1; col < widths.size(); ++col)
        EXPECT_GE(widths[col], needed[col]) << "column " << col << " cuts " << cells[col];
    // As wide as the grid's own fit of every cell, no wider.
    EXPECT_EQ(fullFit, widths);
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildLongValue);
        return !::testing::Test::HasFailure();
    };
    return options;
}
