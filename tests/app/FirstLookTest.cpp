// The shipped sample as a newcomer first sees it, with no window layout
// stored yet: the tree pane's first width and a weighting page's pie chart.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ScreenGeometry.h"
#include "WindowCapture.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerView.h"
#include "views/rulers/RulerSidePanel.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/confbase.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <vector>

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

/// The least size of the main window, its window manager's frame included,
/// as the README gives it.
const wxSize kLeastSize(800, 600);

/// Opens the sample's Price rating on a page of its own.
MeasurementEditorPane* OpenPriceRating(MainFrame* frame, Model* model) {
    Criterion* price = model->GetRootCriterion()->FindChildByName(wxS("Price"));
    Measurement* rating =
        price ? price->FindMeasurementByName(model->GetCurrentUser().GetID(), wxS("Price rating")) : nullptr;
    if (!rating)
        return nullptr;
    frame->GetTree()->SelectItem(rating->GetTreeItemId());
    if (!apprun::Command(ids::OpenNodeEditor))
        return nullptr;
    guitest::Settle();
    wxAuiNotebook* notebook = frame->GetContentNotebook();
    return dynamic_cast<MeasurementEditorPane*>(notebook->GetPage(notebook->GetSelection()));
}

/// Counts the paints of one window.
class PaintCount : public wxEventFilter {
public:
    explicit PaintCount(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
    ~PaintCount() override { wxEvtHandler::RemoveFilter(this); }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == window_)
            ++paints;
        return Event_Skip;
    }

    int paints = 0;

private:
    wxWindow* window_;
};

/// The frame's part of the screen, not its own drawing, so that a window
/// over it shows. It is taken once the frame has painted itself anew: after
/// a new size GTK paints only when the window manager has answered, and
/// until then the screen still shows what was there before.
wxImage FramePicture(MainFrame* frame) {
    PaintCount caption(frame->GetHeaderWindow());
    frame->Refresh();
    EXPECT_TRUE(guitest::PumpUntil([&] { return caption.paints > 0; }, "the window painted"));
    guitest::Settle();
    return ScreenImage(frame->GetScreenRect());
}

// A rating page with the output pane shown, the window made smaller by the
// user down to its least size, which the window manager holds it to: at
// each size the side panel keeps the two rows it needs, and GTK never meets
// a scrollbar squeezed below its least length (a critical fails the test).
// Only under a window manager, as on a desktop: there the toolkit lays out
// as the size arrives, and a bare X server may leave a resize from outside
// unanswered.
TEST(FirstLook, ARatingPageShrinksWithTheWindow) {
    if (!wxGetenv(wxS("ORVEX_WINDOW_MANAGER")))
        GTEST_SKIP() << "needs a window manager (app_first_look_wm_tests)";
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    frame->ShowOutputPane(true);
    // The start-up splash would stand over the pictures.
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Splash(); }, "the splash gone"));
    ASSERT_TRUE(screen::ResizeFromOutside(frame, wxSize(1024, 640)));
    MeasurementEditorPane* pane = OpenPriceRating(frame, model);
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    struct SizeCase {
        wxSize asked;
        bool belowLeast;
    };
    const SizeCase cases[] = {{{900, 600}, false}, {{800, 600}, false}, {{640, 480}, true}};
    for (const SizeCase& c : cases) {
        const wxString asked = screen::SizeText(c.asked);
        EXPECT_TRUE(screen::ResizeFromOutside(frame, c.asked)) << asked;
        if (c.belowLeast) {
            EXPECT_EQ(kLeastSize, frame->GetSize()) << asked << " gave " << screen::SizeText(frame->GetSize());
        }
        EXPECT_GE(panel->GetSize().GetHeight(), panel->LeastHeight()) << asked;
        EXPECT_FALSE(capture::SavePng(FramePicture(frame), wxS("rating_page_") + asked).empty());
    }
    frame->SetClientSize(1000, 700);
    guitest::Settle();
}

// The window of a first start comes up maximized with the output pane and
// the sample; taken out of maximized by the window manager, with a rating
// page open, it comes back at a size where that page fits, never below its
// least size, on the screen. A critical fails the test.
TEST(FirstLook, AWindowStartedMaximizedComesOutAtAUsableSize) {
    if (!wxGetenv(wxS("ORVEX_WINDOW_MANAGER")) || !wxGetenv(wxS("ORVEX_FIRST_START_MAXIMIZED")))
        GTEST_SKIP() << "needs a maximized first start under a window manager (app_first_look_maximized_wm_tests)";
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(frame->IsOutputPaneShown());
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Splash(); }, "the splash gone"));
    const wxRect screen = wxGetClientDisplayRect();
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->IsMaximized() && frame->GetSize().x == screen.width; },
                                   "the window maximized"))
        << screen::SizeText(frame->GetSize());
    MeasurementEditorPane* pane = OpenPriceRating(frame, model);
    ASSERT_NE(nullptr, pane);
    EXPECT_FALSE(capture::SavePng(FramePicture(frame), wxS("first_start_maximized")).empty());

    const wxSize maximized = frame->GetSize();
    // As a pager or the title bar's button asks: the window manager decides
    // the size.
    frame->Maximize(false);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->IsMaximized() && frame->GetSize() != maximized; },
                                   "the window out of maximized"));
    guitest::Settle();
    const wxSize normal = frame->GetSize();
    EXPECT_GE(normal.x, kLeastSize.x) << screen::SizeText(normal);
    EXPECT_GE(normal.y, kLeastSize.y) << screen::SizeText(normal);
    EXPECT_LT(normal.x, screen.width) << screen::SizeText(normal);
    EXPECT_LT(normal.y, screen.height) << screen::SizeText(normal);
    RulerSidePanel* panel = pane->GetSidePanel();
    EXPECT_GE(panel->GetSize().GetHeight(), panel->LeastHeight());
    EXPECT_FALSE(capture::SavePng(FramePicture(frame), wxS("first_start_unmaximized")).empty());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        if (!wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), ModelPath()))
            return false;
        // A first start: the window's place and size are given, the panes'
        // split is not; a maximized first start has no place or size either.
        // The application read its settings file as it was made: they go
        // from the store it read them into.
        wxConfigBase* store = wxConfigBase::Get(false);
        if (!store)
            return false;
        std::vector<const wchar_t*> keys{ProductSettingsKeys::UiVertSplitterValue};
        if (wxGetenv(wxS("ORVEX_FIRST_START_MAXIMIZED")))
            keys.insert(keys.end(), {ProductSettingsKeys::UiMaximizedValue, ProductSettingsKeys::UiLeftValue,
                                     ProductSettingsKeys::UiTopValue, ProductSettingsKeys::UiWidthValue,
                                     ProductSettingsKeys::UiHeightValue});
        for (const wchar_t* key : keys)
            if (!store->DeleteEntry(key))
                return false;
        return true;
    };
    return options;
}
