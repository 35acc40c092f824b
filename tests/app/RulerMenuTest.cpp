// The rulers' context menus and update handling against the real, trimmed
// menu bar: labels come from its Ruler menu, and entries it lacks are left
// out without being looked at.
#include "app/MenuBar.h"
#include "model/Model.h"
#include "storage/DBConnection.h"
#include "views/rulers/EditorPages.h"

#include "tests/views/RulerTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>

namespace {

using namespace rulertest;
using namespace xmltest;

std::vector<wxString> Labels(wxMenu* menu) {
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString(wxS("-")) : item->GetItemLabel());
    return labels;
}

/// A frame with the program's own, trimmed menu bar, whose Ruler menu the
/// rulers take as the editor pages find it.
wxFrame* TrimmedBarFrame() {
    // The frame is shown so that rulers placed in it get a real size and can lay out.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Rulers"), wxPoint(0, 0), wxSize(800, 300));
    wxMenuBar* bar = BuildMenuBar();
    // Trimming takes entries out of the bar; the test below relies on Add Decision Maker being one
    // of them.
    TrimMenuBar(bar);
    frame->SetMenuBar(bar);
    frame->Show();
    return frame;
}

TEST(RulerMenuTest, ContextMenusCopyTheTrimmedRulerMenu) {
    auto* frame = TrimmedBarFrame();
    wxMenu* rulerMenu = EditorPages::FindRulerMenu(frame->GetMenuBar());
    ASSERT_NE(nullptr, rulerMenu);
    ASSERT_EQ(wxS("Ruler"), frame->GetMenuBar()->GetMenuLabelText(3));
    // The rulers must get the very menu object the bar holds at index 3, so refills of its
    // submenus show in the main menu.
    ASSERT_EQ(frame->GetMenuBar()->GetMenu(3), rulerMenu);
    ASSERT_EQ(nullptr, rulerMenu->FindItem(RulerCommandIds::AddDecisionMaker));
    {
        viewtest::ControlledModel m(wxS("RulerMenu"));
        Model& model = *m.model;
        Alternative* first = AddAlternative(model, wxS("First"));
        // Left unplaced on the rating ruler; its ampersand must come back escaped as "R&&D" in the
        // submenu label.
        AddAlternative(model, wxS("R&D"));
        Criterion* cost = AddCriterion(model, m.Root(), wxS("Cost"));
        Measurement* rating =
            AddMeasurement(model, cost, wxS("Ratings"), MeasurementRating, false, nullptr, {{first, 40.0}});
        Criterion* quality = AddCriterion(model, m.Root(), wxS("Quality"));
        Criterion* q1 = AddCriterion(model, quality, wxS("Q1"));
        AddCriterion(model, quality, wxS("Q2"));
        Measurement* criteria = AddMeasurement(model, quality, wxS("Criteria Weights"), MeasurementCriteriaWeighting,
                                               false, nullptr, {{q1, 10.0}});
        Measurement* people =
            AddMeasurement(model, quality, wxS("DM Weights"), MeasurementDMWeighting, false, nullptr, {});

        // The scale has no width until pending size and layout events run, so every context menu
        // is built only after that.
        auto show = [&](RulerView* ruler, Measurement* measurement) {
            ruler->SetSize(800, 300);
            ruler->SetModel(&model);
            ruler->SetMeasurement(measurement);
            guitest::PumpUntil([ruler] { return ruler->GetScaleWidth() > 0; }, "the ruler's size");
        };

        auto* ratings = new RatingProbe(frame, rulerMenu, false);
        show(ratings, rating);
        // The caller owns the returned menu; the unique_ptr deletes each menu before the next is
        // built.
        std::unique_ptr<wxMenu> menu(ratings->CreateContextMenu());
        // With no pressed position, the ruler builds its background menu.
        const std::vector<wxString> empty = {
            wxS("Add Alternative"), wxS("-"), wxS("Clear Left"),     wxS("Clear Right"),
            wxS("Expand"),          wxS("-"), wxS("Show All Items"), wxS("Hide All Items")};
        EXPECT_EQ(empty, Labels(menu.get()));
        wxMenu* add = menu->FindItem(RulerCommandIds::AddAlternative)->GetSubMenu();
        ASSERT_NE(nullptr, add);
        EXPECT_EQ(std::vector<wxString>{wxS("R&&D")}, Labels(add)); // one unplaced: no Add All
        // Pressing on First's position switches the menu to that item's entries.
        ratings->SetPressedPosition(ratings->FindPositionByItemID(first->GetID()));
        menu.reset(ratings->CreateContextMenu());
        const std::vector<wxString> onItem = {wxS("Set Left"),    wxS("Set Right"), wxS("-"),     wxS("Clear Left"),
                                              wxS("Clear Right"), wxS("-"),         wxS("Remove")};
        EXPECT_EQ(onItem, Labels(menu.get()));
        // The Ruler menu's own submenu is refilled for the main menu.
        EXPECT_TRUE(Enabled(ratings, RulerCommandIds::AddAlternative));
        // One entry, for R&D: the main menu's submenu matches the context menu's.
        EXPECT_EQ(1u, rulerMenu->FindItem(RulerCommandIds::AddAlternative)->GetSubMenu()->GetMenuItemCount());

        auto* childWeights = new WeightingProbe(frame, rulerMenu, nullptr);
        show(childWeights, criteria);
        menu.reset(childWeights->CreateContextMenu());
        EXPECT_EQ(wxS("Add Criterion"), Labels(menu.get()).front());
        EXPECT_TRUE(Enabled(childWeights, RulerCommandIds::AddCriterion));
        EXPECT_FALSE(Enabled(childWeights, RulerCommandIds::AddDecisionMaker));
        childWeights->SetPressedPosition(childWeights->FindPositionByItemID(q1->GetID()));
        menu.reset(childWeights->CreateContextMenu());
        // Its item menu has no left-side entries.
        EXPECT_EQ((std::vector<wxString>{wxS("Set Right"), wxS("-"), wxS("Remove")}), Labels(menu.get()));

        // Add Decision Maker is trimmed: neither menu nor update touches it.
        auto* dmWeights = new WeightingProbe(frame, rulerMenu, &model.GetDecisionMakers());
        show(dmWeights, people);
        // The ruler holds decision makers, so the missing Add entry is down to the trim.
        ASSERT_GE(dmWeights->GetItemCount(), 1u);
        menu.reset(dmWeights->CreateContextMenu());
        const std::vector<wxString> common = {wxS("Expand"), wxS("-"), wxS("Show All Items"), wxS("Hide All Items")};
        EXPECT_EQ(common, Labels(menu.get()));
        EXPECT_FALSE(Enabled(dmWeights, RulerCommandIds::AddDecisionMaker));
        EXPECT_FALSE(Enabled(dmWeights, RulerCommandIds::AddCriterion));
        // The rulers are destroyed here, while the model they point at is still alive within this
        // scope.
        frame->DestroyChildren();
    }
    frame->Destroy();
    // Lets the deferred destruction of the frame run before the next test.
    guitest::Settle();
}

// Alternatives and criteria are row ids, so a large model names items far
// past any block of menu ids: each Add entry of the main Ruler menu still
// places the item it names.
TEST(RulerMenuTest, AddEntriesPlaceItemsWithLargeIds) {
    auto* frame = TrimmedBarFrame();
    wxMenu* rulerMenu = EditorPages::FindRulerMenu(frame->GetMenuBar());
    ASSERT_NE(nullptr, rulerMenu);
    {
        viewtest::ControlledModel m(wxS("LargeIds"));
        Model& model = *m.model;
        DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
        // A row with id 12344 is written directly, so that rows added afterwards get larger ids,
        // as the checks below confirm.
        ASSERT_TRUE(connection->ExecSql(wxS("INSERT INTO Alternative (ID, Name, Type) VALUES (12344, 'Filler', 0)")));
        ASSERT_TRUE(connection->ExecSql(
            wxS("INSERT INTO Criterion (ID, ParentID, Name, IsPreferredHigher, Type) VALUES (12344, -1, 'F', 1, 0)")));
        Alternative* first = AddAlternative(model, wxS("First"));
        Alternative* large = AddAlternative(model, wxS("Large"));
        Criterion* cost = AddCriterion(model, m.Root(), wxS("Cost"));
        Criterion* q1 = AddCriterion(model, cost, wxS("Q1"));
        Criterion* q2 = AddCriterion(model, cost, wxS("Q2"));
        ASSERT_GT(large->GetID(), 12344);
        ASSERT_GT(q1->GetID(), 12344);
        Criterion* leaf = AddCriterion(model, m.Root(), wxS("Leaf"));
        // The rating ruler places no alternatives, so both First and Large are add entries.
        Measurement* rating = AddMeasurement(model, leaf, wxS("Ratings"), MeasurementRating, false, nullptr, {});
        Measurement* weighting = AddMeasurement(model, cost, wxS("Criteria Weights"), MeasurementCriteriaWeighting,
                                                false, nullptr, {{q2, 10.0}});

        struct Case {
            RulerView* ruler;
            Measurement* measurement;
            int addId;
            ModelItem* item;
            // The item that must stay unplaced after the command; null when there is none.
            ModelItem* other;
        };
        const Case cases[] = {
            {new RatingProbe(frame, rulerMenu, false), rating, RulerCommandIds::AddAlternative, large, first},
            {new WeightingProbe(frame, rulerMenu, nullptr), weighting, RulerCommandIds::AddCriterion, q1, nullptr},
        };
        for (const Case& c : cases) {
            c.ruler->SetSize(800, 300);
            c.ruler->SetModel(&model);
            c.ruler->SetMeasurement(c.measurement);
            guitest::PumpUntil([&c] { return c.ruler->GetScaleWidth() > 0; }, "the ruler's size");
            // The update refills the Ruler menu's add submenu, which has to happen before its
            // entry can be looked up.
            ASSERT_TRUE(Enabled(c.ruler, c.addId)) << c.item->GetName();
            wxMenu* add = rulerMenu->FindItem(c.addId)->GetSubMenu();
            // The entry's menu id comes from the label; it is a command id, not the item's row id.
            const int entry = add->FindItem(c.item->GetName());
            ASSERT_NE(wxNOT_FOUND, entry) << c.item->GetName();
            EXPECT_TRUE(Command(c.ruler, entry));
            EXPECT_TRUE(c.ruler->IsItemPlaced(c.item)) << c.item->GetName();
            if (c.other) {
                EXPECT_FALSE(c.ruler->IsItemPlaced(c.other)) << c.other->GetName();
            }
            // An entry number the last fill did not hand out places nothing.
            EXPECT_TRUE(Command(c.ruler, RulerCommandIds::LastAddItem));
        }
        frame->DestroyChildren();
    }
    frame->Destroy();
    guitest::Settle();
}

} // namespace
