// Editor pages as real windows: the controller opens a ruler with its side
// panel in a notebook; typed values, shares, the pie chart and the
// reference overlay.
#include "RulerTestSupport.h"
#include "ScopedSeam.h"

#include "app/MenuBar.h"
#include "dialogs/ProgressShower.h"
#include "model/Model.h"
#include "model/NameOrder.h"
#include "views/rulers/EditorPages.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/ModelController.h"
#include "views/rulers/GridTables.h"
#include "views/rulers/RulerSidePanel.h"

#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/eventfilter.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace rulertest;
using namespace xmltest;
using viewtest::ControlledModel;

TEST(SidePanelFormat, ValuesInFixedOrExponentForm) {
    struct Case {
        double value;
        const wchar_t* text;
    };
    const Case kCases[] = {
        {0.0, L"0.000000"},      {123.25, L"123.250000"}, {1e7, L"1.000000e+07"},
        {1e-7, L"1.000000e-07"}, {-2.0, L"-2.000000"},    {999999.5, L"999999.500000"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(wxString(c.text), RulerSidePanel::FormatValue(c.value)) << c.value;
}

TEST(SidePanelFormat, SharesRoundHalfDown) {
    struct Case {
        std::vector<double> values;
        std::vector<int> shares;
    };
    const Case kCases[] = {
        {{12.5, 87.5}, {12, 87}},
        {{12.51, 87.49}, {13, 87}},
        {{0.0, 0.0, 0.0}, {100, 100, 100}},
        {{1.0, 2.0, 1.0}, {25, 50, 25}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.shares, RulerSidePanel::Percentages(c.values));
}

// The side list's order is the order of a case-blind comparison of the
// names, equal names in the order given, whatever the keys it sorts by: with
// nothing shared at the start, and with a long shared start past which
// characters of 16 bits and more come before the ones that differ.
TEST(SidePanelOrder, NamesSortAsACaseBlindComparisonSortsThem) {
    const std::vector<std::vector<const wchar_t*>> kNameSets = {
        {
            L"beta",       L"Alpha",      L"alpha",      L"ALPHA", L"_under",   L"Zed",    L"zed", L"\u00e4pfel",
            L"\u00c4pfel", L"Apfel",      L"a",          L"A b",   L"a_b",      L"ab",     L"10",  L"9",
            L"",           L"\u03a9mega", L"\u03c9mega", L"[x]",   L"Alphabet", L"alpha ",
        },
        {
            L"Alternative 10",
            L"alternative 9",
            L"ALTERNATIVE 100",
            L"Alternative 1",
            L"Alternative",
            L"Alternative 1\U0001F601a",
            L"Alternative 1\U0001F600z",
            L"Alternative 1\uFFFFb",
            L"Alternative 1\uFFFEz",
            L"Alternative \U00010000a",
            L"Alternative \uFFFFz",
            L"Alternative 2",
            L"alternative 2",
            L"Alternative 1\uFFFFa",
            L"Alternative 12345678",
            L"Alternative 12345679",
        },
    };
    for (const auto& names : kNameSets) {
        std::vector<std::unique_ptr<Alternative>> items;
        std::vector<std::unique_ptr<Position>> owned;
        std::vector<Position*> positions;
        for (const wchar_t* name : names) {
            items.push_back(std::make_unique<Alternative>(static_cast<int>(items.size()) + 1, name));
            owned.push_back(std::make_unique<Position>(items.back().get(), 0.0));
            positions.push_back(owned.back().get());
        }
        std::vector<Position*> expected(positions);
        std::stable_sort(expected.begin(), expected.end(), [](const Position* a, const Position* b) {
            return nameorder::Compare(a->GetItemName(), b->GetItemName()) < 0;
        });
        const std::vector<Position*> sorted = RulerSidePanel::SortedByName(positions);
        ASSERT_EQ(expected.size(), sorted.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i]->GetItemName(), sorted[i]->GetItemName()) << names[0] << " " << i;
        // Equal names keep the order they came in: the same objects, not just the same texts.
        EXPECT_EQ(expected, sorted) << names[0];
    }
}

class EditorPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Editors"), wxPoint(0, 0), wxSize(900, 700));
        frame->SetClientSize(900, 700);
        // The program's own bar: the pages find their Ruler menu there.
        wxMenuBar* bar = BuildMenuBar();
        TrimMenuBar(bar);
        frame->SetMenuBar(bar);
        notebook = new wxAuiNotebook(frame, 108);
        icons = std::make_unique<wxImageList>(16, 16, true, 17);
        for (int i = 0; i < 17; ++i)
            icons->Add(
                wxArtProvider::GetBitmap(i % 2 ? wxART_INFORMATION : wxART_WARNING, wxART_OTHER, wxSize(16, 16)));
        frame->Show();
        guitest::Settle();
    }
    void TearDown() override {
        if (m)
            m->controller.SetNotebook(nullptr);
        frame->Destroy();
        guitest::Settle();
    }

    /// "Cost" rated by the current user, a reference rating over two
    /// reference alternatives, "Quality" weighted 10/20/30/40.
    void BuildModel(const wxString& name) {
        m = std::make_unique<ControlledModel>(name);
        Model& model = *m->model;
        Alternative* alpha = AddAlternative(model, wxS("Alpha"));
        Alternative* beta = AddAlternative(model, wxS("Beta"));
        Alternative* low = AddAlternative(model, wxS("Low"), wxString(), true);
        Alternative* high = AddAlternative(model, wxS("High"), wxString(), true);
        cost = AddCriterion(model, m->Root(), wxS("Cost"));
        rating = AddMeasurement(model, cost, wxS("Ratings"), MeasurementRating, false, nullptr,
                                {{alpha, 23.0}, {beta, 77.0}});
        reference =
            AddMeasurement(model, nullptr, wxS("Anchors"), MeasurementRating, true, nullptr, {{low, 10}, {high, 90}});
        Criterion* quality = AddCriterion(model, m->Root(), wxS("Quality"));
        for (const wchar_t* child : {L"Q1", L"Q2", L"Q3", L"Q4"})
            children.push_back(AddCriterion(model, quality, child));
        weighting =
            AddMeasurement(model, quality, wxS("Criteria Weights"), MeasurementCriteriaWeighting, false, nullptr,
                           {{children[0], 10.0}, {children[1], 20.0}, {children[2], 30.0}, {children[3], 40.0}});
        m->controller.SetFrame(frame);
        m->controller.SetNotebook(notebook);
        m->controller.SetItemIcons(icons.get());
    }

    MeasurementEditorPane* PageAt(size_t index) {
        return wxDynamicCast(notebook->GetPage(index), MeasurementEditorPane);
    }
    MeasurementEditorPane* Open(Measurement* measurement) {
        EXPECT_TRUE(m->controller.OpenEditor(measurement, true));
        guitest::Settle();
        const int index = m->controller.GetPages().FindEditorIndex(measurement);
        EXPECT_GE(index, 0);
        return index < 0 ? nullptr : PageAt(static_cast<size_t>(index));
    }
    /// Types text into a value cell through the grid's own editor.
    void Type(wxGrid* grid, int row, const wxString& text) {
        grid->SetGridCursor(row, 1);
        grid->EnableCellEditControl();
        wxGridCellEditor* editor = grid->GetCellEditor(row, 1);
        auto* control = wxDynamicCast(editor->GetControl(), wxTextCtrl);
        editor->DecRef();
        ASSERT_NE(nullptr, control);
        control->SetValue(text);
        grid->DisableCellEditControl();
    }
    int RowOf(RulerSidePanel* panel, const wxString& name) {
        for (int row = 0; row < panel->GetGrid()->GetNumberRows(); ++row)
            if (panel->GetGrid()->GetCellValue(row, 0) == name)
                return row;
        return -1;
    }

    wxFrame* frame = nullptr;
    wxAuiNotebook* notebook = nullptr;
    std::unique_ptr<wxImageList> icons;
    std::unique_ptr<ControlledModel> m;
    Criterion* cost = nullptr;
    std::vector<Criterion*> children;
    Measurement* rating = nullptr;
    Measurement* reference = nullptr;
    Measurement* weighting = nullptr;
};

TEST_F(EditorPageTest, RatingPageOpensOnceWithReferenceOverlay) {
    BuildModel(wxS("RatingPage"));
    MeasurementEditorPane* pane = Open(rating);
    ASSERT_NE(nullptr, pane);
    ASSERT_EQ(1u, notebook->GetPageCount());
    EXPECT_EQ(rating->GetLongName(true), notebook->GetPageText(0));
    EXPECT_TRUE(notebook->GetPageBitmap(0).IsOk());
    RulerView* ruler = pane->GetEditor();
    RulerSidePanel* panel = pane->GetSidePanel();
    ASSERT_TRUE(ruler && panel);
    EXPECT_EQ(ruler, m->controller.GetCurrentEditor());
    // Both are the pane's, the ruler first: Tab goes down the page as it is
    // laid out.
    const wxWindowList& children = ruler->GetParent()->GetChildren();
    ASSERT_EQ(2u, children.GetCount());
    EXPECT_EQ(ruler, children.Item(0)->GetData());
    EXPECT_EQ(panel, children.Item(1)->GetData());

    // Ruler and panel share the height left after the borders 3:2.
    const int free = pane->GetClientSize().y - 60;
    EXPECT_NEAR(free * 3 / 5, ruler->GetSize().y, 2);
    EXPECT_NEAR(free * 2 / 5, panel->GetSize().y, 2);

    // A rating lists name, value and shown; the reference list offers the rating.
    EXPECT_EQ(3, panel->GetGrid()->GetNumberCols());
    EXPECT_EQ(2, panel->GetShownColumn());
    EXPECT_EQ(2, panel->GetGrid()->GetNumberRows());
    EXPECT_EQ(wxS("1"), panel->GetGrid()->GetCellValue(RowOf(panel, wxS("Alpha")), 2));
    ASSERT_TRUE(panel->HasReferenceList());
    wxListCtrl* list = panel->GetReferenceList();
    ASSERT_EQ(1, list->GetItemCount());
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(guitest::PumpUntil([&] { return ruler->GetReferenceMeasurement() == reference; }));
    guitest::Settle();
    guitest::SaveScreenshot(pane, wxS("editor_rating"));

    // Opening again selects the page instead of adding one.
    Open(weighting);
    ASSERT_EQ(2u, notebook->GetPageCount());
    EXPECT_EQ(1, notebook->GetSelection());
    Open(rating);
    EXPECT_EQ(2u, notebook->GetPageCount());
    EXPECT_EQ(0, notebook->GetSelection());

    // A click on empty space in the list takes the overlay away.
    rulertest::Mouse(list, wxEVT_LEFT_DOWN, list->GetClientSize().x - 5, list->GetClientSize().y - 5, true);
    guitest::Settle();
    EXPECT_EQ(nullptr, ruler->GetReferenceMeasurement());

    // Hiding every item from the ruler's menu reaches the grid through the pane.
    EXPECT_TRUE(rulertest::Command(ruler, RulerCommandIds::HideAllItems));
    for (int row = 0; row < panel->GetGrid()->GetNumberRows(); ++row)
        EXPECT_EQ(wxS("0"), panel->GetGrid()->GetCellValue(row, 2));
    EXPECT_EQ(0, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));

    // Retitling and closing.
    EXPECT_TRUE(m->controller.GetPages().CloseEditor(weighting));
    EXPECT_FALSE(m->controller.GetPages().CloseEditor(weighting));
    m->controller.GetPages().CloseCriterionEditors(m->Root());
    EXPECT_EQ(0u, notebook->GetPageCount());
}

// A fresh rating and a fresh weighting, opened as the main window opens
// them: each page finds the Ruler menu of the frame's trimmed bar itself,
// so its context menu offers the unplaced items and the bar's own Add
// submenus fill for the current page.
TEST_F(EditorPageTest, NewRulersLendTheTrimmedBarsRulerMenu) {
    BuildModel(wxS("NewRulers"));
    Model& model = *m->model;
    Criterion* price = AddCriterion(model, m->Root(), wxS("Price"));
    Measurement* fresh = AddMeasurement(model, price, wxS("Ratings"), MeasurementRating, false, nullptr, {});
    Measurement* freshWeights =
        AddMeasurement(model, m->Root(), wxS("Weights"), MeasurementCriteriaWeighting, false, nullptr, {});
    wxMenu* barMenu = EditorPages::FindRulerMenu(frame->GetMenuBar());
    ASSERT_NE(nullptr, barMenu);
    ASSERT_EQ(wxS("Ruler"), frame->GetMenuBar()->GetMenuLabelText(3));
    ASSERT_EQ(frame->GetMenuBar()->GetMenu(3), barMenu);

    struct Case {
        Measurement* measurement;
        int addId;
        std::vector<wxString> unplaced;
    };
    const Case cases[] = {
        {fresh, RulerCommandIds::AddAlternative, {wxS("Alpha"), wxS("Beta")}},
        {freshWeights, RulerCommandIds::AddCriterion, {wxS("Cost"), wxS("Price"), wxS("Quality")}},
    };
    for (const Case& c : cases) {
        MeasurementEditorPane* pane = Open(c.measurement);
        ASSERT_NE(nullptr, pane);
        RulerView* ruler = pane->GetEditor();
        EXPECT_EQ(barMenu, ruler->GetRulerMenu()) << c.measurement->GetName();
        // Only the two ends are placed.
        EXPECT_EQ(0, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));

        std::unique_ptr<wxMenu> menu(ruler->CreateContextMenu());
        wxMenuItem* add = menu->FindItem(c.addId);
        ASSERT_NE(nullptr, add) << c.measurement->GetName();
        ASSERT_NE(nullptr, add->GetSubMenu());
        std::vector<wxString> names;
        for (const wxMenuItem* item : add->GetSubMenu()->GetMenuItems())
            if (!item->IsSeparator() && item->GetId() != RulerCommandIds::AddAll)
                names.push_back(item->GetItemLabelText());
        EXPECT_EQ(c.unplaced, names) << c.measurement->GetName();
        if (c.addId == RulerCommandIds::AddAlternative) {
            EXPECT_NE(nullptr, menu->FindItem(RulerCommandIds::ClearLeft));
            EXPECT_NE(nullptr, menu->FindItem(RulerCommandIds::ClearRight));
        }

        // The bar's own entry enables and its submenu names the same items.
        EXPECT_TRUE(Enabled(ruler, c.addId));
        wxMenu* barAdd = barMenu->FindItem(c.addId)->GetSubMenu();
        ASSERT_NE(nullptr, barAdd);
        const int entry = barAdd->FindItem(c.unplaced.back());
        ASSERT_NE(wxNOT_FOUND, entry);
        EXPECT_TRUE(Command(ruler, entry));
        EXPECT_EQ(1, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));
    }
}

TEST_F(EditorPageTest, TypedValuesAndWeightShares) {
    BuildModel(wxS("WeightingPage"));
    MeasurementEditorPane* pane = Open(weighting);
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    RulerView* ruler = pane->GetEditor();
    wxGrid* grid = panel->GetGrid();
    EXPECT_EQ(5, grid->GetNumberCols());
    EXPECT_FALSE(panel->HasReferenceList());
    EXPECT_TRUE(panel->GetPieChart()->IsShown());
    EXPECT_EQ(wxS("40%"), grid->GetCellValue(RowOf(panel, wxS("Q4")), 2));
    guitest::Settle();
    guitest::SaveScreenshot(pane, wxS("editor_weighting"));

    // Commas are dropped, not read as decimal separators.
    const int q1 = RowOf(panel, wxS("Q1"));
    Type(grid, q1, wxS("1,250.5"));
    Position* position = ruler->FindPositionByItemID(children[0]->GetID());
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(1250.5, position->GetValue());
    ASSERT_NE(nullptr, ruler->GetUndo());
    EXPECT_EQ(PositionChangeKind::Moved, ruler->GetUndo()->GetKind());
    EXPECT_DOUBLE_EQ(10.0, ruler->GetUndo()->GetValue());
    EXPECT_EQ(wxS("1250.500000"), grid->GetCellValue(RowOf(panel, wxS("Q1")), 1));

    // Refused values leave the cell and the position as they were.
    struct Refusal {
        const wchar_t* typed;
        const wchar_t* message;
    };
    const Refusal kRefusals[] = {
        {L"-3", L"Weight ruler values cannot be negative."},
        {L"abc", L"The value you entered is not a valid number."},
        {L"nan", L"The value you entered is not a valid number."},
    };
    for (const auto& r : kRefusals) {
        guitest::ModalScript script;
        script.Then(wxID_OK);
        const int row = RowOf(panel, wxS("Q2"));
        Type(grid, row, r.typed);
        ASSERT_EQ(1u, script.Messages().size()) << r.typed;
        EXPECT_EQ(wxString(r.message), script.Messages()[0]);
        EXPECT_EQ(wxS("20.000000"), grid->GetCellValue(row, 1)) << r.typed;
        EXPECT_DOUBLE_EQ(20.0, ruler->FindPositionByItemID(children[1]->GetID())->GetValue());
    }
}

// The page hears of its positions again and again (opened, selected, its
// overlay settled) and keeps rows that already show them; what it must not
// keep is a row that no longer tells the truth.
TEST_F(EditorPageTest, SideListFollowsRenamesAndMoves) {
    BuildModel(wxS("Follow"));
    MeasurementEditorPane* pane = Open(rating);
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    RulerView* ruler = pane->GetEditor();
    wxGrid* grid = panel->GetGrid();
    auto names = [grid] {
        std::vector<wxString> shown;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            shown.push_back(grid->GetCellValue(row, 0));
        return shown;
    };
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("Beta")}), names());

    // The same list again: the same rows.
    ruler->NotifyPositionsChanged();
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("Beta")}), names());

    // A rename reaches the page as the same positions with a new name.
    Position* alpha = ruler->FindPositionByName(wxS("Alpha"));
    ASSERT_NE(nullptr, alpha);
    alpha->GetItem()->SetName(wxS("Zulu"));
    ruler->NotifyPositionsChanged();
    EXPECT_EQ((std::vector<wxString>{wxS("Beta"), wxS("Zulu")}), names());

    // A move on the ruler, told to the panel, shows its new value.
    Position* beta = ruler->FindPositionByName(wxS("Beta"));
    ASSERT_NE(nullptr, beta);
    ruler->MovePosition(beta, 40.0, true, true, true);
    EXPECT_EQ(wxS("40.000000"), grid->GetCellValue(RowOf(panel, wxS("Beta")), 1));
    EXPECT_EQ(wxS("23.000000"), grid->GetCellValue(RowOf(panel, wxS("Zulu")), 1));
}

// A page that takes longer than a moment to open shows the progress dialog
// while it does, and takes it down again when the page is there.
TEST_F(EditorPageTest, ASlowPageShowsProgressWhileItOpens) {
    BuildModel(wxS("Slow"));
    class ProgressSeen : public wxEventFilter {
    public:
        int FilterEvent(wxEvent& event) override {
            if (event.GetEventType() == wxEVT_SHOW && dynamic_cast<wxGenericProgressDialog*>(event.GetEventObject()))
                ++shown;
            return Event_Skip;
        }
        int shown = 0;
    } seen;
    wxEvtHandler::AddFilter(&seen);
    // Every step counts as slow.
    MeasurementEditorPane* pane = nullptr;
    {
        const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
        pane = Open(rating);
    }
    wxEvtHandler::RemoveFilter(&seen);
    ASSERT_NE(nullptr, pane);
    EXPECT_GT(seen.shown, 0);
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown());
    EXPECT_EQ(2, pane->GetSidePanel()->GetGrid()->GetNumberRows());
}

TEST_F(EditorPageTest, RatingAcceptsNegativeAndClampsReferenceHasNoList) {
    BuildModel(wxS("Clamp"));
    MeasurementEditorPane* pane = Open(rating);
    RulerSidePanel* panel = pane->GetSidePanel();
    const int row = RowOf(panel, wxS("Alpha"));
    Type(panel->GetGrid(), row, wxS("-3"));
    // The ruler's fixed ends clamp the value; the cell shows what was kept.
    EXPECT_EQ(wxS("0.000000"), panel->GetGrid()->GetCellValue(RowOf(panel, wxS("Alpha")), 1));

    MeasurementEditorPane* refPane = Open(reference);
    RulerSidePanel* refPanel = refPane->GetSidePanel();
    EXPECT_EQ(2, refPanel->GetGrid()->GetNumberCols());
    EXPECT_FALSE(refPanel->HasReferenceList());
    EXPECT_FALSE(refPanel->GetReferenceList()->IsShown());
}

// The grid reads its cells from its own table and is fitted from a sample of
// rows: for a page this small, the same widths as the grid's own fit.
TEST_F(EditorPageTest, SidePanelColumnsFitAsTheGridWouldFitThem) {
    BuildModel(wxS("Widths"));
    for (Measurement* measurement : {rating, weighting}) {
        wxGrid* grid = Open(measurement)->GetSidePanel()->GetGrid();
        std::vector<int> widths, fullFit;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            widths.push_back(grid->GetColSize(c));
        grid->AutoSizeColumns(true);
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            fullFit.push_back(c == grid->GetNumberCols() - 1 && measurement == weighting ? widths.back()
                                                                                         : grid->GetColSize(c));
        EXPECT_EQ(fullFit, widths) << measurement->GetName();
    }
}

// A weighting of hundreds of criteria, so that the side list measures a
// sample of its names: the values and shares of the rows the sample passes
// over still fit, as opened and after each typed value (the exponent form
// is the longest, though neither the largest nor the smallest value; a
// share of "100%" appears only once the typed value is taken).
TEST_F(EditorPageTest, SidePanelFitsTheLongestValuesOfRowsTheSampleSkips) {
    constexpr int kChildren = 300;
    m = std::make_unique<ControlledModel>(wxS("LongValues"));
    Model& model = *m->model;
    Criterion* parent = AddCriterion(model, m->Root(), wxS("Parts"));
    // The first twenty names are the longest, which the sample adds: the
    // rows looked at lie in its even spread's gaps.
    const std::vector<int> spread = GridTables::SampleRows(kChildren, {}, 200);
    std::vector<int> skipped;
    for (int row = 20; row < kChildren && skipped.size() < 2; ++row)
        if (!std::binary_search(spread.begin(), spread.end(), row))
            skipped.push_back(row);
    ASSERT_EQ(2U, skipped.size());
    std::vector<Criterion*> parts;
    for (int i = 0; i < kChildren; ++i)
        parts.push_back(AddCriterion(model, parent, wxString::Format(i < 20 ? wxS("P%03d longer") : wxS("P%03d"), i)));
    Measurement* weights = model.CreateMeasurement(parent, wxS("Parts weighting"), wxString(),
                                                   MeasurementCriteriaWeighting, false, nullptr);
    ASSERT_NE(nullptr, weights);
    model.LoadPositions(weights);
    for (int i = 0; i < kChildren; ++i)
        weights->AddPosition(new Position(parts[static_cast<size_t>(i)], i == skipped[0] ? 2000.0 : 5.0));
    ASSERT_TRUE(model.SaveMeasurementValues(weights));
    m->controller.SetFrame(frame);
    m->controller.SetNotebook(notebook);
    m->controller.SetItemIcons(icons.get());

    MeasurementEditorPane* pane = Open(weights);
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    wxGrid* grid = panel->GetGrid();
    ASSERT_EQ(kChildren, grid->GetNumberRows());
    const int shareColumn = 2;
    struct Step {
        int typedRow; // -1: as opened
        const wchar_t* typed;
        int row;
        const wchar_t* value;
        const wchar_t* share;
    };
    const Step kSteps[] = {
        {-1, L"", skipped[0], L"2000.000000", L"57%"},
        {skipped[1], L"0.0000001", skipped[1], L"1.000000e-07", L"0%"},
        {skipped[0], L"1000000", skipped[0], L"1.000000e+06", L"100%"},
    };
    for (const Step& step : kSteps) {
        if (step.typedRow >= 0)
            Type(grid, step.typedRow, step.typed);
        guitest::Settle();
        ASSERT_EQ(wxString(step.value), grid->GetCellValue(step.row, 1)) << step.typed;
        ASSERT_EQ(wxString(step.share), grid->GetCellValue(step.row, shareColumn)) << step.typed;
        wxClientDC dc(grid->GetGridWindow());
        for (int col : {1, shareColumn}) {
            dc.SetFont(grid->GetCellFont(step.row, col));
            EXPECT_GE(grid->GetColSize(col), dc.GetTextExtent(grid->GetCellValue(step.row, col)).x)
                << grid->GetCellValue(step.row, col) << " after typing " << step.typed;
        }
    }
}

TEST_F(EditorPageTest, TabLeavesTheSidePanelGrid) {
    BuildModel(wxS("Tab"));
    MeasurementEditorPane* pane = Open(rating);
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    auto inGrid = [grid] {
        for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
            if (window == grid)
                return true;
        return false;
    };
    frame->Raise();
    grid->SetGridCursor(0, 0);
    grid->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil(inGrid, "focus in the grid"));
    guitest::Settle();
    const int row = grid->GetGridCursorRow();
    const int col = grid->GetGridCursorCol();
    wxUIActionSimulator keys;
    keys.Char(WXK_TAB);
    EXPECT_TRUE(guitest::PumpUntil([&] { return !inGrid(); }, "focus out of the grid"));
    // Not moved to the next cell on the way out.
    EXPECT_EQ(col, grid->GetGridCursorCol());
    EXPECT_EQ(row, grid->GetGridCursorRow());
}

TEST_F(EditorPageTest, ReadOnlyDisablesThePanel) {
    BuildModel(wxS("ReadOnly"));
    rating->SetReadOnly(true);
    MeasurementEditorPane* pane = Open(rating);
    EXPECT_FALSE(pane->GetSidePanel()->IsEnabled());
}

TEST_F(EditorPageTest, TinyWeightStillGetsASlice) {
    BuildModel(wxS("Pie"));
    auto* chart = new WeightPieChart(frame);
    chart->SetSize(400, 400);
    chart->Show();
    std::vector<std::unique_ptr<Position>> owned;
    owned.push_back(std::make_unique<Position>(children[0], 999.0));
    owned.push_back(std::make_unique<Position>(children[3], 1.0));
    std::vector<Position*> positions{owned[0].get(), owned[1].get()};
    chart->SetPositions(positions);
    EXPECT_EQ((std::vector<int>{359, 1}), chart->SliceDegrees());
    chart->Update();
    // The one-degree wedge lies just below the three o'clock ray.
    int found = 0;
    guitest::PumpUntil([&] {
        const wxImage image = guitest::ClientImage(chart);
        found = 0;
        for (int radius = 120; radius < 190; radius += 5) {
            const double angle = 359.5 * M_PI / 180.0;
            const int x = 200 + static_cast<int>(radius * std::cos(angle));
            const int y = 200 - static_cast<int>(std::lround(radius * std::sin(angle)));
            if (Pixel(image, x, y) == WeightPieChart::SliceColour(1))
                ++found;
        }
        return found > 0;
    });
    guitest::SaveImage(guitest::ClientImage(chart), wxS("pie_tiny_slice"));
    EXPECT_GT(found, 0);
    chart->Destroy();
}

} // namespace
