// The shipped sample as a newcomer first sees it, with no window layout
// stored yet: the tree pane's first width and a weighting page's pie chart.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerView.h"
#include "views/rulers/RulerSidePanel.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/textfile.h>
#include <wx/utils.h>

namespace {

namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House Purchase.orvex");
}

using apprun::OpenModel;

/// Every node of the tree below the given one, the given one first.
void CollectNodes(wxTreeCtrl* tree, const wxTreeItemId& node, std::vector<wxTreeItemId>& out) {
    out.push_back(node);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk(); child = tree->GetNextChild(node, cookie))
        CollectNodes(tree, child, out);
}

TEST(FirstLook, TheTreePaneShowsEveryNameOfTheSampleWhole) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    KZTreeCtrl* tree = frame->GetTree();
    tree->ExpandModel();
    guitest::Settle();
    std::vector<wxTreeItemId> nodes;
    CollectNodes(tree, tree->GetRootItem(), nodes);
    ASSERT_GT(nodes.size(), 10u);
    const int width = tree->GetClientSize().x;
    wxString clipped;
    for (const wxTreeItemId& node : nodes) {
        wxRect text;
        if (tree->GetBoundingRect(node, text, true) && text.GetRight() >= width)
            clipped << tree->GetItemText(node) << wxS("; ");
    }
    EXPECT_TRUE(clipped.empty()) << "clipped at " << width << " px: " << clipped;
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("tree_width")).empty());
}

TEST(FirstLook, EverySliceAndSwatchColourStandsOutFromWhite) {
    for (int i = 0; i < 20; ++i) {
        const wxColour colour = WeightPieChart::SliceColour(i);
        EXPECT_LT(colour.Red() + colour.Green() + colour.Blue(), 3 * 235) << i;
    }
    EXPECT_NE(*wxWHITE, WeightPieChart::OutlinePen().GetColour());
}

TEST(FirstLook, TheWeightingsPieFitsItsPanelAtEverySize) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    Criterion* root = model->GetRootCriterion();
    Measurement* weighting = root->FindMeasurementByName(model->GetCurrentUser().GetID(), wxS("What matters most"));
    ASSERT_NE(nullptr, weighting);
    frame->GetTree()->SelectItem(weighting->GetTreeItemId());
    ASSERT_TRUE(apprun::Command(ids::OpenNodeEditor));
    guitest::Settle();
    wxAuiNotebook* notebook = frame->GetContentNotebook();
    ASSERT_GT(notebook->GetPageCount(), 0u);
    auto* pane = dynamic_cast<MeasurementEditorPane*>(notebook->GetPage(notebook->GetSelection()));
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    WeightPieChart* chart = panel->GetPieChart();
    ASSERT_TRUE(chart->IsShown());
    ASSERT_EQ(3u, chart->SliceDegrees().size());

    // Where the grid leaves the panel no room the chart draws nothing;
    // wherever it draws, its disc lies whole inside the panel.
    const wxSize sizes[] = {{1000, 700}, {700, 420}, {1200, 480}, {820, 900}, {640, 1000}};
    for (const wxSize& size : sizes) {
        frame->SetClientSize(size);
        guitest::Settle();
        chart->Refresh();
        chart->Update();
        const wxRect disc = chart->GetDiscRect();
        if (disc.IsEmpty())
            continue;
        const wxPoint topLeft = panel->ScreenToClient(chart->ClientToScreen(disc.GetTopLeft()));
        const wxRect inPanel(topLeft, disc.GetSize());
        EXPECT_TRUE(wxRect(panel->GetClientSize()).Contains(inPanel))
            << size.x << "x" << size.y << ": disc " << inPanel.x << "," << inPanel.y << " " << inPanel.width << "x"
            << inPanel.height << " in " << panel->GetClientSize().x << "x" << panel->GetClientSize().y;
    }

    frame->SetClientSize(1000, 700);
    guitest::Settle();
    chart->Refresh();
    chart->Update();
    const wxRect disc = chart->GetDiscRect();
    // At the first size the disc is a good size.
    EXPECT_GE(disc.width, 100);
    // The first slice (Location, by name) starts at three o'clock and runs
    // anticlockwise; just above that ray it shows its colour.
    guitest::PumpUntil([&] {
        const wxImage image = capture::ClientImage(chart);
        const int x = disc.x + disc.width * 3 / 4;
        const int y = disc.y + disc.height / 2 - disc.height / 20;
        return image.IsOk() && wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ==
                                   WeightPieChart::SliceColour(0);
    });
    const wxImage image = capture::ClientImage(chart);
    ASSERT_TRUE(image.IsOk());
    const int x = disc.x + disc.width * 3 / 4;
    const int y = disc.y + disc.height / 2 - disc.height / 20;
    EXPECT_EQ(WeightPieChart::SliceColour(0), wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(panel), wxS("pie_first_slice")).empty());
}

// The sample's Price is "lower is better": its rating's 0 end is the best,
// as the solver counts it, and its ends say so, with the dearest house
// beside "Worst". Commute is rated the usual way round.
TEST(FirstLook, ThePriceRatingsEndsSayTheCheapestEndIsBest) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    frame->SetClientSize(1000, 700);
    frame->GetTree()->ExpandModel();
    struct RatingCase {
        const char* path[2];
        const char* rating;
        bool lowBetter;
    };
    const RatingCase cases[] = {
        {{"Location", "Commute"}, "Commute rating", false},
        {{"Price", nullptr}, "Price rating", true},
    };
    RulerView* ruler = nullptr;
    for (const RatingCase& c : cases) {
        Criterion* criterion = model->GetRootCriterion();
        for (const char* name : c.path)
            if (name && criterion)
                criterion = criterion->FindChildByName(wxString::FromUTF8(name));
        ASSERT_NE(nullptr, criterion) << c.rating;
        Measurement* rating =
            criterion->FindMeasurementByName(model->GetCurrentUser().GetID(), wxString::FromUTF8(c.rating));
        ASSERT_NE(nullptr, rating) << c.rating;
        frame->GetTree()->SelectItem(rating->GetTreeItemId());
        ASSERT_TRUE(apprun::Command(ids::OpenNodeEditor));
        guitest::Settle();
        wxAuiNotebook* notebook = frame->GetContentNotebook();
        auto* pane = dynamic_cast<MeasurementEditorPane*>(notebook->GetPage(notebook->GetSelection()));
        ASSERT_NE(nullptr, pane) << c.rating;
        ruler = pane->GetEditor();
        ASSERT_NE(nullptr, ruler) << c.rating;
        ASSERT_EQ(rating, ruler->GetMeasurement()) << c.rating;
        EXPECT_EQ(c.lowBetter, ruler->IsLowEndBetter()) << c.rating;
    }
    // The picture shows "Best" at 0, "Worst" at 100, Hilltop House near "Worst".
    ruler->Refresh();
    ruler->Update();
    guitest::Settle();
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(ruler), wxS("price_ruler_labels")).empty());
}

/// Resizes the main window from outside, as a user's drag of its corner does:
/// the X server (and a window manager, where one runs) hands the toolkit the
/// new size while it lays out, which the program's own resize never shows.
/// The size is that of the window without the window manager's frame.
bool ResizeFromOutside(wxFrame* frame, const wxSize& size) {
    const wxSize before = frame->GetSize();
    if (before == size)
        return true;
    const wxString command = wxString::Format(wxS("xdotool search --onlyvisible --pid %lu --name \"^Orvex UVR\" "
                                                  "windowsize %d %d"),
                                              wxGetProcessId(), size.x, size.y);
    wxArrayString output, errors;
    if (wxExecute(command, output, errors, wxEXEC_SYNC) != 0)
        return false;
    return guitest::PumpUntil([&] { return frame->GetSize() != before; }, "the frame at its new size");
}

// A rating page with the output pane shown, the window made smaller by the
// user: at each size the side panel keeps the two rows it needs, and GTK
// never meets a scrollbar squeezed below its least length (a critical fails
// the test). Only under a window manager, as on a desktop: there the
// toolkit lays out as the size arrives, and a bare X server may leave a
// resize from outside unanswered.
TEST(FirstLook, ARatingPageShrinksWithTheWindow) {
    if (!wxGetenv(wxS("ORVEX_WINDOW_MANAGER")))
        GTEST_SKIP() << "needs a window manager (app_first_look_wm_tests)";
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    frame->ShowOutputPane(true);
    ASSERT_TRUE(ResizeFromOutside(frame, wxSize(1024, 640)));
    guitest::Settle();
    Criterion* price = model->GetRootCriterion()->FindChildByName(wxS("Price"));
    ASSERT_NE(nullptr, price);
    Measurement* rating = price->FindMeasurementByName(model->GetCurrentUser().GetID(), wxS("Price rating"));
    ASSERT_NE(nullptr, rating);
    frame->GetTree()->SelectItem(rating->GetTreeItemId());
    ASSERT_TRUE(apprun::Command(ids::OpenNodeEditor));
    guitest::Settle();
    wxAuiNotebook* notebook = frame->GetContentNotebook();
    auto* pane = dynamic_cast<MeasurementEditorPane*>(notebook->GetPage(notebook->GetSelection()));
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    const wxSize sizes[] = {{900, 600}, {800, 600}};
    for (const wxSize& size : sizes) {
        EXPECT_TRUE(ResizeFromOutside(frame, size)) << size.x << "x" << size.y;
        guitest::Settle();
        EXPECT_GE(panel->GetSize().GetHeight(), panel->LeastHeight()) << size.x << "x" << size.y;
        // The screen, not the window's own drawing: a window over it shows.
        EXPECT_FALSE(capture::SavePng(ScreenImage(frame->GetScreenRect()),
                                      wxString::Format(wxS("rating_page_%dx%d"), size.x, size.y))
                         .empty());
    }
    frame->SetClientSize(1000, 700);
    guitest::Settle();
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        if (!wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), ModelPath()))
            return false;
        // A first start: the window's place and size are given, the panes'
        // split is not.
        const wxString user = ConfigStore::UserFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
        wxTextFile layout;
        if (!layout.Open(user))
            return false;
        for (size_t i = layout.GetLineCount(); i-- > 0;)
            if (layout[i].StartsWith(wxS("vertsplitterloc=")))
                layout.RemoveLine(i);
        return layout.Write();
    };
    return options;
}
