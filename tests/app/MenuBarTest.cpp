// The menu bar as built and trimmed, the menu pictures and the toolbar.
#include "app/MenuBar.h"

#include "GuiTestSupport.h"
#include "app/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <memory>
#include <vector>

namespace {

namespace ids = CommandIds;

// Builds the full bar and trims it at once, so every test here checks only what trimming leaves;
// the unique_ptr frees the bar at the end of each test.
std::unique_ptr<wxMenuBar> TrimmedBar() {
    std::unique_ptr<wxMenuBar> bar(BuildMenuBar());
    TrimMenuBar(bar.get());
    return bar;
}

/// Every entry of the menu and its submenus.
void CollectItems(wxMenu* menu, std::vector<wxMenuItem*>& out) {
    // Depth first: an entry is pushed before the entries of its submenu, so a submenu's own item
    // comes right before its children in the list.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        out.push_back(item);
        if (item->GetSubMenu())
            CollectItems(item->GetSubMenu(), out);
    }
}

// Flattens every top-level menu, in bar order, into one list, so a test can scan all entries
// however deeply they are nested.
std::vector<wxMenuItem*> AllItems(wxMenuBar* bar) {
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectItems(bar->GetMenu(i), items);
    return items;
}

// The caller owns the entry that GetAccel returns, or gets null when there is none, and the
// unique_ptr frees it. Flags and key must both match exactly, so an entry bound to Ctrl+Shift+S
// does not count as Ctrl+S.
bool HasAccelerator(wxMenuItem* item, int flags, int key) {
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    return accel && accel->GetFlags() == flags && accel->GetKeyCode() == key;
}

TEST(MenuBarTest, TrimmingRemovesTheEditionsMissingCommandsAndTheirSeparators) {
    auto bar = TrimmedBar();
    // Six top-level menus must remain after trimming; the loops below rely on this count.
    ASSERT_EQ(6u, bar->GetMenuCount());
    // Each of these ids must be gone from every menu, submenus included, because FindItem searches
    // the whole bar.
    for (int id :
         {ids::ModelEditDecisionMakers, ids::ModelChangePassword, ids::ModelNewDMWeighting, ids::ModelShowDMWeights,
          ids::RulerAddDecisionMaker, ids::RulerSelectDecisionMaker, ids::RulerSave, ids::RulerSaveAll})
        EXPECT_EQ(nullptr, bar->FindItem(id)) << id;
    // Their neighbours stay.
    for (int id : {ids::ModelNewCriteriaWeighting, ids::ModelShowCriteriaWeights, ids::ModelNextWeighting,
                   ids::RulerAddCriterion, ids::RulerSelectCriterion, ids::RulerHideAll, ids::RulerSetLeft})
        EXPECT_NE(nullptr, bar->FindItem(id)) << id;

    // Each menu must stay non-empty, and its separators must not lead, trail or stand two in a
    // row, because trimming can remove every entry between two separators.
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_FALSE(items.empty()) << bar->GetMenuLabelText(m);
        EXPECT_FALSE(items.front()->IsSeparator()) << bar->GetMenuLabelText(m);
        EXPECT_FALSE(items.back()->IsSeparator()) << bar->GetMenuLabelText(m);
        // Carries the previous entry's kind from one step to the next, so two separators in a row
        // fail at the second one.
        bool previousSeparator = false;
        for (wxMenuItem* item : items) {
            EXPECT_FALSE(previousSeparator && item->IsSeparator()) << bar->GetMenuLabelText(m);
            previousSeparator = item->IsSeparator();
        }
    }

    // Trimming twice, or nothing, is harmless.
    TrimMenuBar(bar.get());
    // A null bar must be accepted. After the second trim, an entry that survived the first trim
    // must still be there.
    TrimMenuBar(nullptr);
    EXPECT_NE(nullptr, bar->FindItem(ids::RulerSetLeft));
}

TEST(MenuBarTest, AcceleratorsAfterTrimming) {
    auto bar = TrimmedBar();
    // Collects every entry that uses Ctrl+S. Only FileSaveModel may hold it, so none of the
    // trimmed ruler saves keeps it.
    std::vector<int> ctrlS;
    for (wxMenuItem* item : AllItems(bar.get())) {
        if (HasAccelerator(item, wxACCEL_CTRL, 'S'))
            ctrlS.push_back(item->GetId());
        // No entry left after trimming may use F8 or Ctrl+Shift+S.
        EXPECT_FALSE(HasAccelerator(item, wxACCEL_NORMAL, WXK_F8)) << item->GetItemLabel();
        EXPECT_FALSE(HasAccelerator(item, wxACCEL_CTRL | wxACCEL_SHIFT, 'S')) << item->GetItemLabel();
    }
    EXPECT_EQ(std::vector<int>{ids::FileSaveModel}, ctrlS);

    // A few of the other kinds of key.
    EXPECT_TRUE(HasAccelerator(bar->FindItem(ids::EditDelete), wxACCEL_NORMAL, WXK_DELETE));
    // Alt with Return is a modifier plus a special key, unlike the plain Delete and F12 keys
    // checked around it.
    EXPECT_TRUE(HasAccelerator(bar->FindItem(ids::EditProperties), wxACCEL_ALT, WXK_RETURN));
    EXPECT_TRUE(HasAccelerator(bar->FindItem(ids::ModelNextWeighting), wxACCEL_NORMAL, WXK_F12));
    // GetItemLabelText strips the mnemonic and the accelerator, so only the words are compared.
    EXPECT_EQ(wxS("Save Model"), bar->FindItem(ids::FileSaveModel)->GetItemLabelText());
}

TEST(MenuBarTest, InitialStatesOfTheRulerAndViewEntries) {
    auto bar = TrimmedBar();
    // The two ruler entries start in opposite states: RulerExpand disabled, RulerClearRight
    // enabled.
    EXPECT_FALSE(bar->IsEnabled(ids::RulerExpand));
    EXPECT_TRUE(bar->IsEnabled(ids::RulerClearRight));
    // Every view toggle is a check item and starts checked, so each pane and bar shows at first.
    for (int id :
         {ids::ViewToolbar, ids::ViewStatusBar, ids::ViewNavigationPane, ids::ViewContentPane, ids::ViewOutputPane}) {
        EXPECT_TRUE(bar->FindItem(id)->IsCheckable()) << id;
        EXPECT_TRUE(bar->IsChecked(id)) << id;
    }
    // The history fills an empty submenu; the Add submenus hold their one entry.
    wxMenuItem* recent = bar->FindItem(ids::FileRecentModels);
    ASSERT_NE(nullptr, recent);
    ASSERT_NE(nullptr, recent->GetSubMenu());
    EXPECT_EQ(0u, recent->GetSubMenu()->GetMenuItemCount());
    EXPECT_EQ(wxS("Select Alternative"), bar->FindItem(ids::RulerSelectAlternative)->GetItemLabelText());
    // Entries carry their pictures.
    EXPECT_TRUE(bar->FindItem(ids::ModelSolveAll)->GetBitmap().IsOk());
    // A picture is set only on some entries: ModelSolveAll has one, ModelSolvePartial has none.
    EXPECT_FALSE(bar->FindItem(ids::ModelSolvePartial)->GetBitmap().IsOk());
}

TEST(MenuBarTest, MenuBitmapsByExactName) {
    const wchar_t* names[] = {
        L"newmodel",
        L"openmodel",
        L"save",
        L"cut",
        L"copy",
        L"paste",
        L"delete",
        L"alt",
        L"crit",
        L"meas",
        L"weight",
        L"DMWeighting",
        L"RefAlternative",
        L"RefMeasurement",
        L"GenerateMeasurement",
        L"MeasurementPrev",
        L"MeasurementNext",
        L"WeightingPrev",
        L"WeightingNext",
        L"EditDM",
        L"solve",
        L"saveall",
    };
    // Guards the length of the list, so a name dropped by mistake fails here and does not just go
    // unchecked.
    ASSERT_EQ(22u, sizeof(names) / sizeof(names[0]));
    // Each name becomes rc/graphics/<name>.xpm, and each picture must load at 16 by 16.
    for (const wchar_t* name : names) {
        const wxBitmap bitmap =
            LoadMenuBitmap(wxString(wxS("rc/graphics/")) + name + wxS(".xpm")).GetBitmap(wxDefaultSize);
        ASSERT_TRUE(bitmap.IsOk()) << wxString(name).utf8_str();
        EXPECT_EQ(wxSize(16, 16), bitmap.GetSize()) << wxString(name).utf8_str();
    }
    // Only exact paths load. Each of these gives an invalid result: a different case, no
    // directory, no extension, an empty path, or an unknown name.
    for (const wchar_t* name :
         {L"rc/graphics/Save.xpm", L"save.xpm", L"rc/graphics/save", L"", L"rc/graphics/edit.xpm"})
        EXPECT_FALSE(LoadMenuBitmap(name).IsOk()) << wxString(name).utf8_str();
}

TEST(MenuBarTest, ToolbarToolsInOrderWithTheirTooltips) {
    // The frame has no parent and is freed by its own Destroy call at the end, not by the test.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Toolbar"), wxPoint(0, 0), wxSize(1200, 120));
    wxToolBar* bar = BuildToolBar(frame);
    ASSERT_NE(nullptr, bar);
    // BuildToolBar makes the toolbar the frame's own, so the frame reports it back.
    EXPECT_EQ(bar, frame->GetToolBar());
    EXPECT_EQ(ids::ToolBar, bar->GetId());
    EXPECT_EQ(wxS("toolbar"), bar->GetName());

    // The tools, in position order, with separators as id 0.
    struct Tool {
        int id; // 0: separator
        const wchar_t* tooltip;
        bool check;
    };
    const Tool expected[] = {
        {ids::FileNewModel, L"New model", false},
        {ids::FileOpenModel, L"Open model", false},
        {ids::FileSaveModel, L"Save model", false},
        {0, nullptr, false},
        {ids::EditCut, L"Cut", false},
        {ids::EditCopy, L"Copy", false},
        {ids::EditPaste, L"Paste", false},
        {ids::EditDelete, L"Delete", false},
        {0, nullptr, false},
        {ids::ModelNewAlternative, L"New Alternative", false},
        {ids::ModelNewCriterion, L"New Criterion", false},
        {ids::ModelNewRating, L"New Rating", false},
        {ids::ModelNewCriteriaWeighting, L"New Criteria Weighting", false},
        {0, nullptr, false},
        {ids::ModelNewReferenceAlternative, L"New Reference Alternative", false},
        {ids::ModelNewReferenceRating, L"New Reference Rating", false},
        {0, nullptr, false},
        {ids::ModelGenerate, L"Generate Ratings", false},
        {0, nullptr, false},
        {ids::ModelPreviousRating, L"Go To Previous Rating", false},
        {ids::ModelNextRating, L"Go To Next Rating", false},
        {ids::ModelPreviousWeighting, L"Go To Previous Weighting", false},
        {ids::ModelNextWeighting, L"Go To Next Weighting", false},
        {0, nullptr, false},
        {ids::ModelSolveAll, L"Solve All", false},
        {0, nullptr, false},
        {ids::ViewNavigationPane, L"Show/Hide Navigation Pane", true},
        {ids::ViewContentPane, L"Show/Hide Content Pane", true},
        {ids::ViewOutputPane, L"Show/Hide Output Pane", true},
    };
    const size_t count = sizeof(expected) / sizeof(expected[0]);
    // GetToolsCount includes separators: 19 normal tools, 3 check tools and 7 separators, 29 in
    // all.
    ASSERT_EQ(count, bar->GetToolsCount());
    int normal = 0, check = 0;
    for (size_t i = 0; i < count; ++i) {
        // Positions count separators too, so the expected list and the toolbar advance together.
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        ASSERT_NE(nullptr, tool);
        if (expected[i].id == 0) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(expected[i].id, tool->GetId()) << i;
        EXPECT_EQ(wxString(expected[i].tooltip), tool->GetShortHelp()) << i;
        // Tools carry text only as short help, which is the tooltip, and have no label.
        EXPECT_TRUE(tool->GetLabel().empty()) << i;
        EXPECT_EQ(expected[i].check ? wxITEM_CHECK : wxITEM_NORMAL, tool->GetKind()) << i;
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
        (expected[i].check ? check : normal)++;
    }
    EXPECT_EQ(19, normal);
    EXPECT_EQ(3, check);
    // The pane toggle pictures are 16 by 15, not the 16 by 16 of the menu pictures.
    EXPECT_EQ(wxSize(16, 15), bar->FindById(ids::ViewOutputPane)->GetNormalBitmap().GetSize());

    // Shows the frame and lets pending events run, so the screenshot shows a toolbar that has been
    // drawn.
    frame->Show();
    guitest::Settle();
    EXPECT_FALSE(guitest::SaveScreenshot(bar, wxS("toolbar")).empty());
    // Destroy only schedules the deletion; the second Settle lets it happen before the next test
    // runs.
    frame->Destroy();
    guitest::Settle();
}

} // namespace
