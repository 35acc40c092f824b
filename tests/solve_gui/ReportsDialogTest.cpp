// The ratings and weights report over a real model file: its grids, pages,
// geometry, filter, CSV export and model errors.
#include "GuiTestSupport.h"
#include "ScopedSeam.h"
#include "SolveTestSupport.h"
#include "TestFiles.h"
#include "dialogs/ProgressShower.h"
#include "model/ModelItemFilter.h"
#include "platform/ProductSettingsKeys.h"
#include "solve/gui/ReportCellRenderer.h"
#include "solve/gui/ReportGridTables.h"
#include "solve/gui/WinExportRatings.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WinReports.h"
#include "storage/SchemaTables.h"
#include "storage/WeightingMode.h"
#include "views/shared/ItemIcons.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using solvetest::LoadingController;
using solvetest::TestModel;

/// Three alternatives; Goal > Cost and Goal > Quality > (Comfort, Space);
/// the owner's ratings of Cost and Comfort, his weightings of Goal and
/// Quality, and his generated criteria weights.
struct ReportFixture {
    ReportFixture() : controller(&model.Get()) {
        EXPECT_TRUE(model->EditCriterion(model.Root(), wxS("Goal"), wxString(), true));
        house = model.AddAlternative(wxS("House"));
        flat = model.AddAlternative(wxS("Flat"));
        villa = model.AddAlternative(wxS("Villa"));
        cost = model.AddCriterion(model.Root(), wxS("Cost"));
        quality = model.AddCriterion(model.Root(), wxS("Quality"));
        comfort = model.AddCriterion(quality, wxS("Comfort"));
        space = model.AddCriterion(quality, wxS("Space"));
        DecisionMaker* owner = model.Owner();
        model.Ruler(cost, owner, wxS("Cost rating"), {{house, 72.5}, {flat, 40}, {villa, 90}});
        model.Ruler(comfort, owner, wxS("Comfort rating"), {{house, 10}, {flat, 20}});
        model.Ruler(model.Root(), owner, wxS("Goal weighting"), {{cost, 60}, {quality, 40}}, true);
        model.Ruler(quality, owner, wxS("Quality weighting"), {{comfort, 70}, {space, 30}}, true);
        struct Weight {
            Criterion* criterion;
            double local;
            double global;
        };
        for (const Weight& w :
             {Weight{cost, 0.6, 0.6}, Weight{quality, 0.4, 0.4}, Weight{comfort, 0.7, 0.28}, Weight{space, 0.3, 0.12}})
            AddWeights(owner, w.criterion, w.local, w.global);
        images.reset(CreateItemIconImageList());
        store = new wxFileConfig(wxS("Orvex UVR"), wxS("Norvane Systems Inc."),
                                 testenv::ConfigHome() + wxS("/reports.ini"), wxString(), wxCONFIG_USE_LOCAL_FILE);
        delete wxConfigBase::Set(store);
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        guitest::Settle();
    }
    ~ReportFixture() {
        frame->Destroy();
        guitest::Settle();
        delete wxConfigBase::Set(nullptr);
    }

    void AddWeights(DecisionMaker* decisionMaker, Criterion* criterion, double local, double global) {
        model.Exec(wxString::Format(wxS("INSERT INTO CriterionWeights(DecisionMakerID, CriterionID, GlobalWeight, "
                                        "LocalWeight) VALUES (%d, %d, %s, %s)"),
                                    decisionMaker->GetID(), criterion->GetID(), wxString::FromCDouble(global),
                                    wxString::FromCDouble(local)));
    }

    /// A report made and loaded as the main window opens it.
    std::unique_ptr<WinReports> Open(int command = WinReports::ID_SHOW_RATINGS, bool weightsAvailable = true,
                                     ItemCommandsInterface* through = nullptr) {
        auto report = std::make_unique<WinReports>(frame, WinReports::ID_WINREPORTS, wxS("Ratings and Weightings"));
        report->SetController(through ? through : &controller);
        report->SetWeightsAvailable(weightsAvailable);
        loaded = report->LoadModel(&model.Get(), images.get(), command);
        return report;
    }

    TestModel model;
    LoadingController controller;
    std::unique_ptr<wxImageList> images;
    wxFileConfig* store = nullptr;
    wxFrame* frame = nullptr;
    bool loaded = false;
    Alternative* house = nullptr;
    Alternative* flat = nullptr;
    Alternative* villa = nullptr;
    Criterion* cost = nullptr;
    Criterion* quality = nullptr;
    Criterion* comfort = nullptr;
    Criterion* space = nullptr;
};

/// Every cell, row by row, cells joined by "|": readable in a failure.
std::vector<wxString> Rows(wxGrid* grid) {
    std::vector<wxString> rows;
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        wxString row;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            row << (c ? wxS("|") : wxS("")) << grid->GetCellValue(r, c);
        rows.push_back(row);
    }
    return rows;
}

std::vector<wxString> Labels(wxGrid* grid) {
    std::vector<wxString> labels;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        labels.push_back(grid->GetColLabelValue(c));
    return labels;
}

/// The renderer's icon and indent of a report cell; -1, -1 for a plain one.
std::pair<int, int> IconAndIndent(wxGrid* grid, int row, int column) {
    wxGridCellRenderer* renderer = grid->GetCellRenderer(row, column);
    std::pair<int, int> result{-1, -1};
    if (auto* report = dynamic_cast<ReportCellRenderer*>(renderer))
        result = {static_cast<int>(report->GetIcon()), report->GetIndent()};
    renderer->DecRef();
    return result;
}

using guitest::PressButton;

/// Each column's width, then the same after the grid's own fit of every cell.
std::pair<std::vector<int>, std::vector<int>> WidthsAndFullFit(wxGrid* grid) {
    std::vector<int> widths, fitted;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        widths.push_back(grid->GetColSize(c));
    grid->AutoSizeColumns(true);
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        fitted.push_back(grid->GetColSize(c));
    return {widths, fitted};
}

TEST(Reports, GridsShowTheRatingsAndTheCriteriaWeights) {
    ReportFixture f;
    auto report = f.Open();
    ASSERT_TRUE(f.loaded);
    wxGrid* ratings = report->GetRatingsGrid();
    EXPECT_EQ((std::vector<wxString>{wxS("Ratings"), wxS("Flat"), wxS("House"), wxS("Villa")}), Labels(ratings));
    EXPECT_EQ((std::vector<wxString>{
                  wxS("Goal\\Cost|||"),
                  wxS("Default User:Cost rating|40.000|72.500|90.000"),
                  wxS("Goal\\Quality\\Comfort|||"),
                  wxS("Default User:Comfort rating|20.000|10.000|"),
                  // Every leaf of the selection has its heading, rated or not.
                  wxS("Goal\\Quality\\Space|||"),
              }),
              Rows(ratings));
    using Icon = ReportIcon;
    EXPECT_EQ(std::make_pair(static_cast<int>(Icon::LeafCriterion), 0), IconAndIndent(ratings, 0, 0));
    EXPECT_EQ(std::make_pair(static_cast<int>(Icon::Rating), 1), IconAndIndent(ratings, 1, 0));
    EXPECT_EQ(std::make_pair(-1, -1), IconAndIndent(ratings, 1, 1));

    wxGrid* weights = report->GetCriteriaWeightsGrid();
    EXPECT_EQ((std::vector<wxString>{
                  wxS("Criterion|Local Weights|Global Weights|Weighting Values"),
                  wxS("Goal|||"),
                  wxS("Cost|0.600|0.600|60.000"),
                  wxS("Quality|0.400|0.400|40.000"),
                  wxS("Comfort|0.700|0.280|70.000"),
                  wxS("Space|0.300|0.120|30.000"),
              }),
              Rows(weights));
    EXPECT_EQ(std::make_pair(static_cast<int>(Icon::BranchCriterion), 0), IconAndIndent(weights, 1, 0));
    EXPECT_EQ(std::make_pair(static_cast<int>(Icon::LeafCriterion), 1), IconAndIndent(weights, 2, 0));
    EXPECT_EQ(std::make_pair(static_cast<int>(Icon::LeafCriterion), 2), IconAndIndent(weights, 4, 0));
    EXPECT_TRUE(weights->GetCellFont(0, 1).GetWeight() == wxFONTWEIGHT_BOLD);

    // Default weighting mode: the root's row only.
    EXPECT_EQ((std::vector<wxString>{wxS("|Default User"), wxS("Goal|1.000")}), Rows(report->GetDMWeightsGrid()));

    // A table read on demand, fitted as the grid would fit every cell; so
    // are the weights, measured at their longest texts.
    const auto widths = WidthsAndFullFit(ratings);
    EXPECT_EQ(widths.second, widths.first);
    const auto weightWidths = WidthsAndFullFit(weights);
    EXPECT_EQ(weightWidths.second, weightWidths.first);

    report->Show();
    guitest::Settle();
    guitest::SaveScreenshot(report.get(), wxS("reports"));
    report->GetNotebook()->SetSelection(1);
    guitest::Settle();
    guitest::SaveScreenshot(report.get(), wxS("reports_weights"));
    report->Hide();
}

TEST(Reports, SeveralVisibleDecisionMakersGetAColumnGroupEach) {
    ReportFixture f;
    DecisionMaker* pat = f.model.AddDecisionMaker(wxS("Pat"));
    ASSERT_NE(nullptr, pat);
    f.model.Ruler(f.model.Root(), pat, wxS("Pat's weighting"), {{f.cost, 30}, {f.quality, 70}}, true);
    f.AddWeights(pat, f.cost, 0.3, 0.3);
    f.AddWeights(pat, f.quality, 0.7, 0.7);
    auto report = f.Open();
    ASSERT_TRUE(f.loaded);
    const std::vector<wxString> rows = Rows(report->GetCriteriaWeightsGrid());
    ASSERT_EQ(6U, rows.size());
    // Each person's three values under his own name, not the last one's in
    // the only three cells.
    EXPECT_EQ(wxS("Criterion|Default User:  Local Weights|Default User:  Global Weights|Default User:  Weighting "
                  "Values|Pat:  Local Weights|Pat:  Global Weights|Pat:  Weighting Values"),
              rows[0]);
    EXPECT_EQ(wxS("Cost|0.600|0.600|60.000|0.300|0.300|30.000"), rows[2]);
    EXPECT_EQ(wxS("Comfort|0.700|0.280|70.000|1.000|1.000|"), rows[4]);
    EXPECT_EQ(wxS("|Default User|Pat"), Rows(report->GetDMWeightsGrid())[0]);
}

TEST(Reports, TheDecisionMakerWeightsHaveARowPerLeafOnlyWhenEveryCriterionHasItsOwnWeighting) {
    struct Case {
        WeightingMode mode;
        std::vector<wxString> firstColumn;
    };
    const Case cases[] = {
        {WeightingModeDefault, {wxS(""), wxS("Goal")}},
        {WeightingModeEditWeightings, {wxS(""), wxS("Goal")}},
        {WeightingModePerCriterion,
         {wxS(""), wxS("Goal\\Cost"), wxS("Goal\\Quality\\Comfort"), wxS("Goal\\Quality\\Space")}},
    };
    ReportFixture f;
    for (const Case& c : cases) {
        ASSERT_TRUE(f.model->GetStore().GetDatabase().GetTables().properties->SetWeightingMode(c.mode));
        auto report = f.Open();
        std::vector<wxString> firstColumn;
        for (int row = 0; row < report->GetDMWeightsGrid()->GetNumberRows(); ++row)
            firstColumn.push_back(report->GetDMWeightsGrid()->GetCellValue(row, 0));
        EXPECT_EQ(c.firstColumn, firstColumn) << static_cast<int>(c.mode);
    }
}

TEST(Reports, TheCommandChoosesThePageAndTheDecisionMakerWeightsPageIsNeverShown) {
    struct Case {
        int command;
        bool weightsAvailable;
        size_t pages;
        const wchar_t* selected;
    };
    const Case cases[] = {
        {WinReports::ID_SHOW_RATINGS, true, 2, L"Ratings"},
        {WinReports::ID_SHOW_CRITERIA_WEIGHTS, true, 2, L"Criteria Weights"},
        {WinReports::ID_SHOW_DM_WEIGHTS, true, 2, L"Ratings"},
        {WinReports::ID_SHOW_CRITERIA_WEIGHTS, false, 1, L"Ratings"},
        {WinReports::ID_SHOW_DM_WEIGHTS, false, 1, L"Ratings"},
    };
    ReportFixture f;
    for (const Case& c : cases) {
        auto report = f.Open(c.command, c.weightsAvailable);
        const wxString what = wxString::Format(wxS("%d %d"), c.command, c.weightsAvailable);
        EXPECT_TRUE(f.loaded) << what;
        wxNotebook* notebook = report->GetNotebook();
        EXPECT_EQ(c.pages, notebook->GetPageCount()) << what;
        EXPECT_EQ(wxString(c.selected), notebook->GetPageText(notebook->GetSelection())) << what;
        EXPECT_EQ(wxNOT_FOUND, notebook->FindPage(report->GetDMWeightsGrid()->GetParent())) << what;
        // Filled all the same, for the export.
        EXPECT_EQ(2, report->GetDMWeightsGrid()->GetNumberRows()) << what;
        // Unavailable weights: the header only.
        EXPECT_EQ(c.weightsAvailable ? 6 : 1, report->GetCriteriaWeightsGrid()->GetNumberRows()) << what;
    }
}

TEST(Reports, AcceptedFilterRebuildsTheRatingsGridOnly) {
    ReportFixture f;
    auto report = f.Open();
    ASSERT_TRUE(f.loaded);
    report->Show();
    guitest::Settle();
    // Marks that a rebuild of the weights grids would wipe out.
    report->GetCriteriaWeightsGrid()->SetCellValue(1, 1, wxS("mark"));
    report->GetDMWeightsGrid()->SetCellValue(1, 0, wxS("mark"));
    const std::vector<wxString> ratingsBefore = Rows(report->GetRatingsGrid());

    guitest::ModalScript script;
    // Cancel first: nothing changes; then OK with House alone.
    script.Then(WinModelItemFilter::ID_CANCEL).Then([&](wxDialog* dialog) {
        EXPECT_NE(nullptr, dynamic_cast<WinModelItemFilter*>(dialog));
        report->GetFilter()->RemoveAlternative(wxS("Flat"));
        report->GetFilter()->RemoveAlternative(wxS("Villa"));
        return static_cast<int>(WinModelItemFilter::ID_OK);
    });
    PressButton(report.get(), WinReports::ID_FILTER);
    EXPECT_EQ(ratingsBefore, Rows(report->GetRatingsGrid()));
    PressButton(report.get(), WinReports::ID_FILTER);
    EXPECT_EQ(0U, script.Pending());
    EXPECT_EQ((std::vector<wxString>{wxS("Ratings"), wxS("House")}), Labels(report->GetRatingsGrid()));
    EXPECT_EQ((std::vector<wxString>{wxS("Goal\\Cost|"), wxS("Default User:Cost rating|72.500"),
                                     wxS("Goal\\Quality\\Comfort|"), wxS("Default User:Comfort rating|10.000"),
                                     wxS("Goal\\Quality\\Space|")}),
              Rows(report->GetRatingsGrid()));
    EXPECT_EQ(wxS("mark"), report->GetCriteriaWeightsGrid()->GetCellValue(1, 1));
    EXPECT_EQ(wxS("mark"), report->GetDMWeightsGrid()->GetCellValue(1, 0));
    report->Hide();
}

/// Presses Export and answers its dialog with the path; the name the dialog
/// proposed goes to `proposed` when given.
void ExportTo(WinReports* report, const wxString& path, wxString* proposed = nullptr) {
    guitest::ModalScript script;
    script.Then([&](wxDialog* dialog) {
        auto* exportDialog = dynamic_cast<WinExportRatings*>(dialog);
        EXPECT_NE(nullptr, exportDialog);
        if (!exportDialog)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_EQ(wxS("Export Ratings and Weights"), exportDialog->GetTitle());
        if (proposed)
            *proposed = exportDialog->GetFileName();
        dynamic_cast<wxTextCtrl*>(exportDialog->FindWindow(WinExportRatings::ID_FILE_NAME))->SetValue(path);
        exportDialog->TransferDataFromWindow();
        return static_cast<int>(wxID_OK);
    });
    PressButton(report, WinReports::ID_EXPORT);
    EXPECT_EQ(0U, script.Pending());
    EXPECT_EQ(1U, script.Messages().size());
}

TEST(Reports, ExportWritesTheGoldenFile) {
    ReportFixture f;
    // Numbers keep their full stop under a desktop locale with a comma.
    testfiles::DecimalCommaLocale comma;
    auto report = f.Open();
    ASSERT_TRUE(f.loaded);
    const wxString path = testenv::TempDir() + wxS("/export.csv");
    // The proposed file lies in the folder the main window gives.
    report->SetSaveFolder(testenv::TempDir());
    wxString proposed;
    ExportTo(report.get(), path, &proposed);
    EXPECT_EQ(testenv::TempDir() + wxS("/") + f.model->GetName() + wxS(" Report.csv"), proposed);
    EXPECT_EQ(testfiles::ReadBytes(testenv::DataDir() + wxS("/reports_export.csv")), testfiles::ReadBytes(path));
}

// The progress runs the event loop while the report is built and written:
// with it shown at once, the tables and the file must come out the same.
TEST(Reports, WithTheProgressShownTheReportAndItsExportAreTheSame) {
    ReportFixture f;
    auto quiet = f.Open();
    ASSERT_TRUE(f.loaded);
    const std::vector<wxString> ratings = Rows(quiet->GetRatingsGrid());
    const std::vector<wxString> weights = Rows(quiet->GetCriteriaWeightsGrid());
    quiet.reset();

    const wxString path = testenv::TempDir() + wxS("/export-with-progress.csv");
    {
        const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
        auto report = f.Open();
        EXPECT_TRUE(f.loaded);
        EXPECT_EQ(ratings, Rows(report->GetRatingsGrid()));
        EXPECT_EQ(weights, Rows(report->GetCriteriaWeightsGrid()));
        ExportTo(report.get(), path);
    }
    EXPECT_EQ(testfiles::ReadBytes(testenv::DataDir() + wxS("/reports_export.csv")), testfiles::ReadBytes(path));
}

TEST(Reports, ExportFailuresAreShown) {
    struct Case {
        const char* path;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"/nonexistent-folder/report.csv", L"The specified export file could not be opened.  Please try again."},
        {"/dev/full", L"An error occurred while attempting to write the export file."},
    };
    ReportFixture f;
    auto report = f.Open();
    for (const Case& c : cases) {
        guitest::ModalScript script;
        script.Then(wxID_OK);
        EXPECT_FALSE(report->WriteExport(wxString::FromUTF8(c.path), true, true, true)) << c.path;
        ASSERT_EQ(1U, script.Messages().size()) << c.path;
        EXPECT_EQ(wxString(c.message), script.Messages()[0]) << c.path;
        EXPECT_EQ(wxS("Orvex UVR"), script.Titles()[0]);
    }
}

// A criterion that cannot be loaded while the report is filled: no modal run
// to end yet, so the error waits in the model for the opener, even though a
// later criterion loads cleanly.
TEST(Reports, AModelErrorWhileLoadingIsLeftForTheOpener) {
    ReportFixture f;
    struct RefusingController : LoadingController {
        using LoadingController::LoadingController;
        bool LoadCriterion(Criterion* criterion, bool report) override {
            return criterion->GetName() != wxS("Cost") && LoadingController::LoadCriterion(criterion, report);
        }
    } refusing(&f.model.Get());
    auto report = f.Open(WinReports::ID_SHOW_RATINGS, true, &refusing);
    EXPECT_FALSE(f.loaded);
    EXPECT_TRUE(f.model->HasAccessError());
    EXPECT_FALSE(report->IsModal());
    // The rest of the walk went on.
    EXPECT_EQ(5, report->GetCriteriaWeightsGrid()->GetNumberRows());
}

TEST(Reports, AModelErrorWhileRunningEndsTheReportOrIsShown) {
    struct Case {
        ModelError error;
        int result;
        bool shown;
    };
    const Case cases[] = {
        {ModelErrorLoad, WinReports::ResultModelError, false},
        {ModelErrorSaveValues, WinReports::ResultModelError, false},
        {ModelErrorOpen, 0, true},
    };
    ReportFixture f;
    for (const Case& c : cases) {
        f.model->SetLastError(c.error);
        const wxString errorText = f.model->GetErrorText();
        f.model->SetLastError(ModelErrorNone);
        auto report = f.Open();
        ASSERT_TRUE(f.loaded);
        std::unique_ptr<guitest::ModalScript> script;
        bool stillModal = false;
        report->CallAfter([&] {
            script = std::make_unique<guitest::ModalScript>();
            script->Then(WinModelItemFilter::ID_CANCEL);
            if (c.shown)
                script->Then(wxID_OK);
            f.model->SetLastError(c.error);
            // Cancelling the filter ends a table, which reports the error.
            PressButton(report.get(), WinReports::ID_FILTER);
            stillModal = report->IsModal();
            if (stillModal)
                PressButton(report.get(), WinReports::ID_CLOSE);
        });
        EXPECT_EQ(c.result, report->ShowModal()) << c.error;
        ASSERT_TRUE(script);
        EXPECT_EQ(c.shown, stillModal) << c.error;
        EXPECT_EQ(c.shown ? 2U : 1U, script->Messages().size()) << c.error;
        if (c.shown) {
            EXPECT_EQ(errorText, script->Messages()[1]);
            EXPECT_EQ(ModelErrorNone, f.model->GetLastError());
        } else {
            // For the opener, who closes and reopens the model.
            EXPECT_EQ(c.error, f.model->GetLastError());
        }
        f.model->SetLastError(ModelErrorNone);
    }
}

// With no stored geometry the report opens at the size of its grids, within
// the display, no column cut off; from then on the stored one is used.
TEST(Reports, TheFirstOpeningFitsTheGridsWithinTheDisplay) {
    ReportFixture f;
    // Longer names than the fixture's, so that the columns outgrow 500 x 300.
    for (int i = 0; i < 3; ++i)
        f.model.AddAlternative(wxString::Format(wxS("Terraced house number %d"), i));
    f.store->DeleteAll();
    auto report = f.Open();
    ASSERT_TRUE(f.loaded);
    report->Show();
    guitest::Settle();
    wxGrid* ratings = report->GetRatingsGrid();
    int columns = 0;
    for (int c = 0; c < ratings->GetNumberCols(); ++c)
        columns += ratings->GetColSize(c);
    EXPECT_GT(report->GetSize().x, 500);
    EXPECT_GE(ratings->GetGridWindow()->GetClientSize().x, columns);
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_LE(report->GetSize().x, area.width);
    EXPECT_LE(report->GetSize().y, area.height);
    guitest::SaveScreenshot(report.get(), wxS("reports_first_open"));
    const wxSize fitted = report->GetSize();
    report->Hide();

    // Too many to fit: held to the display.
    for (int i = 0; i < 40; ++i)
        f.model.AddAlternative(wxString::Format(wxS("Semi-detached house number %d by the river"), i));
    f.store->DeleteAll();
    auto wide = f.Open();
    EXPECT_LE(wide->GetSize().x, area.width);
    EXPECT_GT(wide->GetSize().x, fitted.x);

    // Stored geometry wins over the contents.
    f.store->Write(ProductSettingsKeys::ReportsWValue, 640);
    f.store->Write(ProductSettingsKeys::ReportsHValue, 420);
    auto again = f.Open();
    EXPECT_EQ(wxSize(640, 420), again->GetSize());
}

TEST(Reports, AWideReportMeasuresTheFirstColumnTheSpreadAndTheLongestLabels) {
    struct SampleCase {
        size_t columns;
        size_t longAt; // the one long label; columns for none
        bool everyColumn;
    };
    const SampleCase kCases[] = {
        {0, 0, true},
        {1, 1, true},
        {200, 7, true},
        // 538 lies between two columns of the spread.
        {1000, 538, false},
        {100000, 99998, false},
    };
    for (const SampleCase& c : kCases) {
        std::vector<size_t> lengths(c.columns, 6);
        if (c.longAt < c.columns)
            lengths[c.longAt] = 40;
        const std::vector<int> sample = SampleReportColumns(lengths);
        EXPECT_TRUE(std::is_sorted(sample.begin(), sample.end())) << c.columns;
        EXPECT_EQ(sample.end(), std::adjacent_find(sample.begin(), sample.end())) << c.columns;
        if (c.everyColumn) {
            EXPECT_EQ(c.columns, sample.size());
            continue;
        }
        // Few enough to measure in a moment, whatever the width.
        EXPECT_LE(sample.size(), 220U) << c.columns;
        ASSERT_FALSE(sample.empty());
        EXPECT_EQ(0, sample.front()) << c.columns;
        EXPECT_EQ(static_cast<int>(c.columns) - 1, sample.back()) << c.columns;
        EXPECT_TRUE(std::binary_search(sample.begin(), sample.end(), static_cast<int>(c.longAt))) << c.columns;
    }
}

/// A grid that shows how narrow its columns may be dragged.
class MinimalWidthGrid : public wxGrid {
public:
    using wxGrid::GetColMinimalWidth;
    using wxGrid::wxGrid;
};

// A thousand alternatives: every column after the first is as wide as the
// widest of them needs, the one long name included, and no narrower can be
// dragged; the first column fits its own texts, the widest of them shorter
// than several narrower ones, and the numbers of every row.
TEST(Reports, AWideReportsColumnsAreWideEnoughForEveryLabel) {
    constexpr int kAlternatives = 1000;
    constexpr int kLongAt = 538;
    std::unique_ptr<wxImageList> icons(CreateReportIconImageList());
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(600, 300));
    auto* table = new RatingsGridTable(icons.get());
    std::vector<wxString> labels{wxS("Ratings")};
    for (int i = 1; i <= kAlternatives; ++i)
        labels.push_back(i == kLongAt ? wxS("The cottage by the old mill pond, north side")
                                      : wxString::Format("A%d", i));
    table->Reset(labels);
    table->AddHeadingRow(wxS("Goal\\Cost"));
    // The widest text is the shortest but one: the longest are all narrow.
    const wxString ratingNames[] = {wxS("Default User:Cost rating"),    wxS("il:lilt of little lilies, ill"),
                                    wxS("il:illicit little list, ill"), wxS("WWWWWWW:WWWWWWW"),
                                    wxS("il:limit in Illinois, ill"),   wxS("il:iiiiiiiiiiiiiiiiiiiiiiiiii"),
                                    wxS("il:lit little lit lilies")};
    std::vector<double> values;
    for (size_t row = 0; row < std::size(ratingNames); ++row) {
        table->AddRatingRow(ratingNames[row], row);
        for (int i = 0; i < kAlternatives; ++i)
            values.push_back(row == 0 && i % 7 == 0 ? 100.0 : i / 10.0 + static_cast<double>(row));
    }
    table->SetValues(values);
    auto* grid = new MinimalWidthGrid(frame, wxID_ANY);
    grid->SetTable(table, true);
    table->Publish();
    frame->Show();
    guitest::Settle();

    std::vector<int> rows(std::size(ratingNames) + 1);
    std::iota(rows.begin(), rows.end(), 0);
    FitReportColumns(grid, rows, table->GetLongestTexts());
    std::vector<int> widths;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        widths.push_back(grid->GetColSize(c));
    std::vector<int> minimal;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        minimal.push_back(grid->GetColMinimalWidth(c));
    const auto fullFit = WidthsAndFullFit(grid).second;

    ASSERT_EQ(static_cast<size_t>(kAlternatives + 1), widths.size());
    EXPECT_EQ(fullFit[0], widths[0]);
    const int widest = *std::max_element(fullFit.begin() + 1, fullFit.end());
    EXPECT_EQ(fullFit[kLongAt], widest);
    for (int c = 1; c <= kAlternatives; ++c)
        ASSERT_EQ(widest, widths[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(widths, minimal);
    frame->Destroy();
    guitest::Settle();
}

// A thousand alternatives with short names: the one value longer than every
// label lies in a column that neither the spread nor the longest labels
// reach, and every column is as wide as it needs.
TEST(Reports, AWideReportsColumnsAreWideEnoughForTheLongestValue) {
    constexpr int kAlternatives = 1000;
    constexpr int kLongAt = 54;
    std::unique_ptr<wxImageList> icons(CreateReportIconImageList());
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(600, 300));
    auto* table = new RatingsGridTable(icons.get());
    std::vector<wxString> labels{wxS("Ratings")};
    for (int i = 1; i <= kAlternatives; ++i)
        labels.push_back(wxString::Format("A%d", i));
    std::vector<size_t> lengths;
    for (const wxString& label : labels)
        lengths.push_back(label.length());
    const std::vector<int> sampled = SampleReportColumns(lengths);
    ASSERT_FALSE(std::binary_search(sampled.begin(), sampled.end(), kLongAt));
    table->Reset(labels);
    table->AddHeadingRow(wxS("Goal\\Cost"));
    table->AddRatingRow(wxS("Default User:Cost rating"), 0);
    std::vector<double> values(kAlternatives, 5.0);
    values[kLongAt - 1] = 123456.789;
    table->SetValues(values);
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->SetTable(table, true);
    table->Publish();
    frame->Show();
    guitest::Settle();

    FitReportColumns(grid, {0, 1}, table->GetLongestTexts());
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetCellFont(1, kLongAt));
    const int needed = dc.GetTextExtent(wxS("123456.789")).x;
    ASSERT_EQ(wxS("123456.789"), grid->GetCellValue(1, kLongAt));
    for (int c = 1; c <= kAlternatives; ++c)
        ASSERT_GE(grid->GetColSize(c), needed) << c;
    frame->Destroy();
    guitest::Settle();
}

// As it takes its values, the table finds the rows of each column's longest
// texts: the largest and the smallest value (a sign makes a small number
// long), passing over cells without a value and the infinities, whose texts
// are no longer than a finite value's; rows of the value block and of the
// table need not run in the same order.
TEST(Reports, TheRatingsTableKnowsTheRowsOfEachColumnsLongestTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct ColumnCase {
        const char* what;
        double first;  // table row 1, block row 1
        double second; // table row 3, block row 0
        size_t length; // 0: no row known
        int longestRow;
    };
    const ColumnCase kColumns[] = {
        {"the largest", 5.0, 100.0, 7, 3},
        {"a sign", -0.0004, 0.5, 6, 1},
        {"a sign on the larger magnitude", 99.0, -100.0, 8, 3},
        {"no value", nan, nan, 0, -1},
        {"an infinity", inf, 2.0, 5, 3},
    };
    RatingsGridTable table(nullptr);
    std::vector<wxString> labels{wxS("Ratings")};
    std::vector<double> block(2 * std::size(kColumns));
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        labels.push_back(kColumns[c].what);
        block[c] = kColumns[c].second;
        block[std::size(kColumns) + c] = kColumns[c].first;
    }
    table.Reset(labels);
    table.AddHeadingRow(wxS("Goal\\Cost"));
    table.AddRatingRow(wxS("Default User:Cost rating"), 1);
    table.AddHeadingRow(wxS("Goal\\Space"));
    table.AddRatingRow(wxS("Default User:Space rating"), 0);
    table.SetValues(block);
    table.Publish();

    const GridTables::ColumnTexts& longest = table.GetLongestTexts();
    ASSERT_EQ(labels.size(), longest.size());
    EXPECT_FALSE(longest[0].Known());
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        const ColumnCase& k = kColumns[c];
        const GridTables::LongestTexts& texts = longest[c + 1];
        EXPECT_EQ(k.length, texts.length) << k.what;
        EXPECT_EQ(k.longestRow >= 0, texts.Known()) << k.what;
        if (k.longestRow >= 0) {
            EXPECT_NE(texts.rows.end(), std::find(texts.rows.begin(), texts.rows.end(), k.longestRow)) << k.what;
        }
        for (int row : texts.rows) {
            if (row >= 0) {
                EXPECT_LE(table.GetValue(row, static_cast<int>(c + 1)).length(), texts.length) << k.what;
            }
        }
    }
}

TEST(Reports, PositionAndSizeAreRestoredAndKeptOnADisplay) {
    ReportFixture f;
    {
        auto report = f.Open();
        report->Show();
        guitest::Settle();
        report->SetSize(130, 140, 620, 410);
        guitest::PumpUntil([&] { return report->GetPosition() == wxPoint(130, 140); });
        guitest::Settle();
        report->Hide();
    }
    {
        auto report = f.Open();
        EXPECT_EQ(wxPoint(130, 140), report->GetPosition());
        EXPECT_EQ(wxSize(620, 410), report->GetSize());
    }
    // A layout saved on a larger or a lost display.
    const wxRect area = wxDisplay(0u).GetClientArea();
    f.store->Write(ProductSettingsKeys::ReportsXValue, 5000);
    f.store->Write(ProductSettingsKeys::ReportsYValue, -3000);
    f.store->Write(ProductSettingsKeys::ReportsWValue, area.width + 500);
    f.store->Write(ProductSettingsKeys::ReportsHValue, 300);
    auto report = f.Open();
    EXPECT_TRUE(area.Contains(report->GetRect())) << report->GetRect().x << "," << report->GetRect().y << " "
                                                  << report->GetRect().width << "x" << report->GetRect().height;
}

} // namespace
