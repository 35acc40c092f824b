// Editor pages beside the model tree: a re-read from the store while other
// decision makers' rulers are open, and deletions that take their pages.
#include "TreeTestSupport.h"
#include "storage/DBConnection.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/grid.h>

namespace {

using namespace xmltest;
using viewtest::TreeModel;

Measurement* Named(Criterion* criterion, const wxString& name) {
    for (size_t i = 0; criterion && i < criterion->GetMeasurementCount(); ++i)
        if (criterion->GetMeasurement(i)->GetName() == name)
            return criterion->GetMeasurement(i);
    return nullptr;
}

double Placed(Measurement* measurement, const wxString& itemName) {
    for (size_t i = 0; measurement && i < measurement->GetPositionCount(); ++i)
        if (measurement->GetPosition(i)->GetItemName() == itemName)
            return measurement->GetPosition(i)->GetValue();
    return -1;
}

class EditorRefreshTest : public ::testing::Test {
protected:
    /// Cost rated by the user ("Mine") and by Other ("Theirs"); Size rated
    /// by Third; Group > G1 rated by the user; Other and Third weighed by
    /// the user ("People").
    void SetUp() override {
        const wxString name = wxString::FromUTF8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        viewtest::BuildModelFile(name, [](Model& model) {
            DecisionMaker* other = AddDecisionMaker(model, wxS("Other"), 1);
            DecisionMaker* third = AddDecisionMaker(model, wxS("Third"), 1);
            Alternative* x = AddAlternative(model, wxS("X"));
            Alternative* y = AddAlternative(model, wxS("Y"));
            Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
            Criterion* size = AddCriterion(model, model.GetRootCriterion(), wxS("Size"));
            Criterion* group = AddCriterion(model, model.GetRootCriterion(), wxS("Group"));
            Criterion* g1 = AddCriterion(model, group, wxS("G1"));
            AddMeasurement(model, cost, wxS("Mine"), MeasurementRating, false, nullptr, {{x, 10.0}, {y, 90.0}});
            AddMeasurement(model, cost, wxS("Theirs"), MeasurementRating, false, other, {{x, 20.0}, {y, 80.0}});
            AddMeasurement(model, size, wxS("Third R"), MeasurementRating, false, third, {{x, 30.0}});
            AddMeasurement(model, g1, wxS("G1 R"), MeasurementRating, false, nullptr, {{y, 40.0}});
            AddMeasurement(model, model.GetRootCriterion(), wxS("People"), MeasurementDMWeighting, false, nullptr,
                           {{other, 2.0}, {third, 1.0}});
        });
        t = std::make_unique<TreeModel>(name);
        notebook = new wxAuiNotebook(t->frame, 108, wxPoint(0, 300), wxSize(420, 400));
        t->controller.SetNotebook(notebook);
        cost = t->Root()->FindChildByName(wxS("Cost"));
        size = t->Root()->FindChildByName(wxS("Size"));
        group = t->Root()->FindChildByName(wxS("Group"));
        ASSERT_TRUE(cost && size && group);
        g1 = group->FindChildByName(wxS("G1"));
        ASSERT_NE(nullptr, g1);
    }
    void TearDown() override {
        t->controller.SetNotebook(nullptr);
        t.reset();
    }
    RulerView* Open(Measurement* measurement) {
        EXPECT_TRUE(t->controller.OpenEditor(measurement, true));
        guitest::Settle();
        const int index = t->controller.GetPages().FindEditorIndex(measurement);
        return index < 0 ? nullptr : t->controller.GetEditorAt(static_cast<size_t>(index));
    }
    /// Runs statements on the store's own connection.
    void Sql(const wxString& sql) {
        DBConnection* connection = t->model->GetStore().GetDatabase().GetConnection();
        ASSERT_NE(nullptr, connection);
        ASSERT_TRUE(connection->ExecSql(sql)) << sql;
        connection->CommitTrans();
    }

    std::unique_ptr<TreeModel> t;
    wxAuiNotebook* notebook = nullptr;
    Criterion* cost = nullptr;
    Criterion* size = nullptr;
    Criterion* group = nullptr;
    Criterion* g1 = nullptr;
};

TEST_F(EditorRefreshTest, ReReadKeepsOtherDecisionMakersRulersUsable) {
    Measurement* mine = Named(cost, wxS("Mine"));
    Measurement* theirs = Named(cost, wxS("Theirs"));
    Measurement* thirds = Named(size, wxS("Third R"));
    ASSERT_TRUE(mine && theirs && thirds);
    RulerView* theirRuler = Open(theirs);
    ASSERT_NE(nullptr, theirRuler);
    ASSERT_NE(nullptr, Open(thirds));
    ASSERT_NE(nullptr, Open(mine));
    notebook->SetSelection(static_cast<size_t>(t->controller.GetPages().FindEditorIndex(theirs)));
    guitest::Settle();
    ASSERT_EQ(3u, notebook->GetPageCount());

    // Someone else changed the store: Other moved X, Third's rating went, and
    // Third rated G1.
    const int thirdsId = thirds->GetID();
    const int thirdId = thirds->GetDecisionMaker()->GetID();
    Sql(wxString::Format(wxS("UPDATE RulerValues SET Val = 55 WHERE RulerID = %d AND AlternativeID = %d"),
                         theirs->GetID(), t->model->GetAlternatives()->Item(0)->GetID()));
    Sql(wxString::Format(wxS("DELETE FROM RulerValues WHERE RulerID = %d"), thirdsId));
    Sql(wxString::Format(wxS("DELETE FROM Ruler WHERE ID = %d"), thirdsId));
    Sql(wxString::Format(wxS("INSERT INTO Ruler(DecisionMakerID, CriterionID, Name, Comments, Type) "
                             "SELECT %d, %d, 'Added R', '', Type FROM Ruler WHERE ID = %d"),
                         thirdId, g1->GetID(), theirs->GetID()));

    ASSERT_TRUE(t->controller.RefreshFromStore());
    guitest::Settle();

    // The open ruler shows the stored value and still draws and answers.
    ASSERT_EQ(theirRuler,
              t->controller.GetEditorAt(static_cast<size_t>(t->controller.GetPages().FindEditorIndex(theirs))));
    EXPECT_EQ(theirs, theirRuler->GetMeasurement());
    EXPECT_EQ(55.0, Placed(theirs, wxS("X")));
    EXPECT_EQ(80.0, Placed(theirs, wxS("Y")));
    theirRuler->Refresh();
    theirRuler->Update();
    guitest::Settle();
    guitest::SaveScreenshot(t->frame, wxS("editor_refreshed"));
    // Nothing of a re-read counts as the user's change.
    EXPECT_FALSE(theirRuler->IsModified());

    // The removed rating lost its page and its node; the added one has a node.
    EXPECT_EQ(2u, notebook->GetPageCount());
    EXPECT_EQ(0u, size->GetMeasurementCount());
    EXPECT_FALSE(t->tree->ItemHasChildren(size->GetTreeItemId()));
    Measurement* added = Named(g1, wxS("Added R"));
    ASSERT_NE(nullptr, added);
    EXPECT_TRUE(added->GetTreeItemId().IsOk());
    EXPECT_EQ(10.0, Placed(mine, wxS("X")));

    // A second re-read with nothing changed leaves everything as it is.
    ASSERT_TRUE(t->controller.RefreshFromStore());
    guitest::Settle();
    EXPECT_EQ(2u, notebook->GetPageCount());
    EXPECT_EQ(55.0, Placed(theirs, wxS("X")));
    EXPECT_TRUE(t->controller.GetPages().CloseEditor(theirs));
    guitest::Settle();
}

TEST_F(EditorRefreshTest, DeletesTakeTheirPages) {
    Measurement* mine = Named(cost, wxS("Mine"));
    Measurement* theirs = Named(cost, wxS("Theirs"));
    Measurement* g1Rating = Named(g1, wxS("G1 R"));
    ASSERT_TRUE(mine && theirs && g1Rating);
    for (Measurement* measurement : {mine, theirs, g1Rating})
        ASSERT_NE(nullptr, Open(measurement));
    ASSERT_EQ(3u, notebook->GetPageCount());

    // A ruler of its own, asked first.
    {
        guitest::ModalScript script;
        script.Then(wxID_YES);
        ASSERT_TRUE(t->controller.DeleteItem(t->Node(mine), true));
        EXPECT_EQ(0u, script.Pending());
    }
    guitest::Settle();
    EXPECT_EQ(2u, notebook->GetPageCount());
    EXPECT_EQ(-1, t->controller.GetPages().FindEditorIndex(Named(cost, wxS("Mine"))));

    // A criterion takes the pages of every ruler below it.
    ASSERT_TRUE(t->controller.DeleteItem(t->Node(group), false));
    guitest::Settle();
    ASSERT_EQ(1u, notebook->GetPageCount());
    EXPECT_EQ(0, t->controller.GetPages().FindEditorIndex(theirs));

    // Another decision maker's page goes with its criterion.
    ASSERT_TRUE(t->controller.DeleteItem(t->Node(cost), false));
    guitest::Settle();
    EXPECT_EQ(0u, notebook->GetPageCount());
}

TEST_F(EditorRefreshTest, ARenamedDecisionMakerShowsOnTheWeightingThatPlacesHim) {
    Measurement* people = Named(t->Root(), wxS("People"));
    ASSERT_NE(nullptr, people);
    // Wide enough that the picture shows the labels.
    t->frame->SetSize(1100, 1000);
    notebook->SetSize(1100, 700);
    RulerView* ruler = Open(people);
    ASSERT_NE(nullptr, ruler);
    ASSERT_NE(nullptr, Open(Named(cost, wxS("Mine"))));
    notebook->SetSelection(static_cast<size_t>(t->controller.GetPages().FindEditorIndex(people)));
    guitest::Settle();
    auto* pane = wxDynamicCast(ruler->GetParent(), MeasurementEditorPane);
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    auto names = [grid] {
        std::vector<wxString> shown;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            shown.push_back(grid->GetCellValue(row, 0));
        return shown;
    };
    ASSERT_EQ((std::vector<wxString>{wxS("Other"), wxS("Third")}), names());

    DecisionMaker* other = t->model->GetDecisionMakers().FindByName(wxS("Other"), true);
    ASSERT_NE(nullptr, other);
    // Shared: the ruler may still paint once the test's own frame is gone.
    auto paints = std::make_shared<int>(0);
    ruler->Bind(wxEVT_PAINT, [paints](wxPaintEvent& event) {
        ++*paints;
        event.Skip();
    });
    // What the decision makers dialog does on a rename.
    ASSERT_TRUE(t->controller.GetCommands().ModifyDecisionMaker(
        other, wxS("Ottilie Longname"), other->GetPasswordHash(), wxString(), other->GetType()));

    EXPECT_EQ((std::vector<wxString>{wxS("Ottilie Longname"), wxS("Third")}), names());
    // The ruler draws its labels afresh; they read the name as they draw.
    EXPECT_TRUE(guitest::PumpUntil([paints] { return *paints > 0; }, "the weighting's ruler to repaint"));
    // His place is the open end at the right: the longer name turns to the
    // left of its leader rather than run out of the window.
    Position* renamed = ruler->FindPositionByItemID(other->GetID());
    ASSERT_NE(nullptr, renamed);
    EXPECT_LE(ruler->LabelRect(renamed).Right(), ruler->LabelAreaRight());
    guitest::SaveScreenshot(t->frame, wxS("dm_weighting_renamed"));
    EXPECT_EQ(wxS("Decision maker 'Other' modified."), t->sink.lines.back());
}

} // namespace
