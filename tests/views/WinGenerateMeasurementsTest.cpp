// Generating the current user's rulers through the dialog, over a model tree.
#include "TreeTestSupport.h"
#include "dialogs/WinToast.h"
#include "storage/DBConnection.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "views/WinGenerateMeasurements.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

namespace {

using namespace xmltest;
using dialogtest::Click;
using dialogtest::RunModal;
using viewtest::TreeModel;
using W = WinGenerateMeasurements;

/// Two alternatives and root > Comfort > Space, Light.
void BuildModel(const wxString& name) {
    // The model has two alternatives, and two leaf criteria, Space and Light, under one branch,
    // Comfort. After a successful generation, the test expects two rows in each ruler table and
    // one new node under Space.
    viewtest::BuildModelFile(name, [](Model& model) {
        AddAlternative(model, wxS("House"));
        AddAlternative(model, wxS("Flat"));
        Criterion* comfort = AddCriterion(model, model.GetRootCriterion(), wxS("Comfort"));
        AddCriterion(model, comfort, wxS("Space"));
        AddCriterion(model, comfort, wxS("Light"));
    });
}

// Returns null when the dialog has no window with that id, or when that window is not a check box.
wxCheckBox* Box(wxWindow& dialog, int id) {
    return dynamic_cast<wxCheckBox*>(dialog.FindWindow(id));
}

// Counts every row of the table, with no filter. Each caller passes a fixed table name, which is
// pasted straight into the SQL.
long long Count(TreeModel& m, const wxString& table) {
    return m.model->GetStore().GetDatabase().GetConnection()->Scalar(wxS("SELECT COUNT(*) FROM ") + table);
}

/// Rows of Ruler and WeightRuler for the current user.
std::pair<long long, long long> Rulers(TreeModel& m) {
    return {Count(m, wxS("Ruler")), Count(m, wxS("WeightRuler"))};
}

/// Labels of the Space criterion's children in the tree.
std::vector<wxString> SpaceNodes(TreeModel& m) {
    // Walks from the root by name, root > Comfort > Space. Before any generation Space has no
    // child nodes, so the count shows only what a generation added.
    Criterion* space = m.Root()->FindChildByName(wxS("Comfort"))->FindChildByName(wxS("Space"));
    return m.Children(space->GetTreeItemId());
}

/// The notice wraps its text at its width.
wxString Unwrapped(wxString text) {
    // Turning each line break back into one space recovers the sentence as written, so the test
    // can compare it whatever width the notice has.
    text.Replace(wxS("\n"), wxS(" "));
    return text;
}

// Builds the model file, opens the tree over it, and leaves an undo record in place, so each test
// can see whether a generation dropped that record.
struct Fixture {
    // The comma operator runs BuildModel before the TreeModel member is built from the same name,
    // so the file exists when the tree opens it.
    explicit Fixture(const wxString& name) : m((BuildModel(name), name)) {
        // Notices left by earlier tests would otherwise count in GetOpenNotices.
        WinToast::CloseAll();
        // Some earlier command's record, which a generation makes useless.
        m.undo.SetRecord(std::make_unique<RenameItemUndo>(&m.controller.GetCommands(), ItemKindAlternative,
                                                          m.model->GetAlternative(0), wxS("Old")));
    }
    // Closing the notices here keeps them from leaking into the next test's count.
    ~Fixture() { WinToast::CloseAll(); }
    // The dialog gets its model before the modal loop starts. The actions run inside that loop,
    // and the modal result is returned.
    int Run(const std::function<void(W&)>& actions) {
        W dialog(m.frame, W::ID_DIALOG, wxS("Generate Ratings And Weightings"), wxDefaultPosition, wxSize(400, 300));
        dialog.SetModel(&m.controller, m.tree, m.model.get());
        return RunModal(dialog, [&] { actions(dialog); });
    }
    TreeModel m;
};

TEST(WinGenerateMeasurementsTest, BoxesEnableWhatDependsOnThem) {
    Fixture f(wxS("Boxes"));
    f.Run([](W& dialog) {
        // UpdateWindowUI with wxUPDATE_UI_RECURSE runs the dialog's update-UI handlers at once, so
        // the enabled states follow the box values just set. The pair holds whether the
        // add-alternatives box is enabled, then whether Generate is enabled.
        auto update = [&] {
            dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return std::make_pair(Box(dialog, W::ID_ADD_ALTERNATIVES)->IsEnabled(),
                                  dialog.FindWindow(W::ID_GENERATE)->IsEnabled());
        };
        EXPECT_EQ(std::make_pair(true, true), update());
        // With ratings off, the box that depends on them is disabled. Generate stays enabled,
        // because weightings are still asked for.
        Box(dialog, W::ID_GENERATE_RATINGS)->SetValue(false);
        EXPECT_EQ(std::make_pair(false, true), update());
        EXPECT_TRUE(Box(dialog, W::ID_ADD_ALTERNATIVES)->GetValue()); // its value stays
        Box(dialog, W::ID_GENERATE_WEIGHTINGS)->SetValue(false);
        // With nothing asked for, Generate is disabled as well.
        EXPECT_EQ(std::make_pair(false, false), update());
        EXPECT_FALSE(Box(dialog, W::ID_ADD_CRITERIA)->IsEnabled());
        // Turning weightings back on enables Generate and add-criteria, but not add-alternatives,
        // whose ratings box is still off.
        Box(dialog, W::ID_GENERATE_WEIGHTINGS)->SetValue(true);
        EXPECT_EQ(std::make_pair(false, true), update());
        EXPECT_TRUE(Box(dialog, W::ID_ADD_CRITERIA)->IsEnabled());
    });
}

TEST(WinGenerateMeasurementsTest, SuccessRefreshesTheTreeClearsUndoAndNotifies) {
    Fixture f(wxS("Success"));
    int clientHeight = 0;
    EXPECT_EQ(wxID_OK, f.Run([&](W& dialog) {
        // The full dialog's height is kept for comparison with the decision maker's smaller dialog
        // below.
        clientHeight = dialog.GetClientSize().y;
        guitest::SaveScreenshot(&dialog, wxS("generate"));
        Click(dialog, W::ID_GENERATE);
    }));
    // Two Ruler rows and two WeightRuler rows.
    EXPECT_EQ(std::make_pair(2LL, 2LL), Rulers(f.m));
    EXPECT_EQ(1u, SpaceNodes(f.m).size());
    // The rename record planted by the fixture is gone after a successful generation.
    EXPECT_EQ(nullptr, f.m.undo.GetRecord());
    ASSERT_EQ(1u, WinToast::GetOpenNotices().size());
    auto* notice = dynamic_cast<WinToast*>(WinToast::GetOpenNotices().front());
    // The notice hangs on the frame, not on the dialog, so it stays open after the dialog is gone.
    EXPECT_EQ(f.m.frame, notice->GetParent());
    EXPECT_EQ(wxS("Ratings auto-generated"), notice->GetTitleText()->GetLabel());
    EXPECT_EQ(wxS("Ratings and weightings were successfully generated."),
              Unwrapped(notice->GetMessageText()->GetLabel()));

    // A decision maker may not add criteria weightings: no such group, a
    // smaller dialog, ratings only.
    Fixture g(wxS("NoWeightings"));
    // The role is set before Run, so the dialog is built already knowing it.
    g.m.model->GetPermissionChecker().SetRole(Role::DecisionMaker);
    EXPECT_EQ(wxID_OK, g.Run([&](W& dialog) {
        EXPECT_FALSE(Box(dialog, W::ID_GENERATE_WEIGHTINGS)->IsShown());
        EXPECT_FALSE(Box(dialog, W::ID_GENERATE_WEIGHTINGS)->GetValue());
        EXPECT_LT(dialog.GetClientSize().y, clientHeight);
        Click(dialog, W::ID_GENERATE);
    }));
    // Ratings only: no WeightRuler row is written.
    EXPECT_EQ(std::make_pair(2LL, 0LL), Rulers(g.m));
}

TEST(WinGenerateMeasurementsTest, NoticeTextFollowsWhatWasAsked) {
    EXPECT_EQ(wxS("Ratings were successfully generated."), W::SuccessText(true, false));
    // With neither box asked for, the text still speaks of ratings.
    EXPECT_EQ(wxS("Ratings were successfully generated."), W::SuccessText(false, false));
    EXPECT_EQ(wxS("Weightings were successfully generated."), W::SuccessText(false, true));
    EXPECT_EQ(wxS("Ratings and weightings were successfully generated."), W::SuccessText(true, true));
}

TEST(WinGenerateMeasurementsTest, FailuresEndWith777AndTheTreeShowsWhatWasWritten) {
    const struct {
        const char* refusedTable;
        std::pair<long long, long long> rulers;
        size_t spaceNodes;
        bool undoCleared;
    } cases[] = {
        // The ratings step fails: the weightings step is never tried.
        {"Ruler", {0, 0}, 0, false},
        // The weightings step fails after the ratings were written.
        {"WeightRuler", {2, 0}, 1, true},
    };
    for (const auto& c : cases) {
        Fixture f(wxString::FromUTF8(c.refusedTable) + wxS("Refused"));
        // A temporary trigger aborts every insert into the chosen table, so the step that writes
        // to that table fails inside the database.
        ASSERT_TRUE(f.m.model->GetStore().GetDatabase().GetConnection()->ExecSql(
            wxString::Format(wxS("CREATE TEMP TRIGGER Refuse BEFORE INSERT ON %s BEGIN SELECT RAISE(ABORT, 'no'); END"),
                             c.refusedTable)));
        // The dialog ends with ResultModelError rather than wxID_OK, and the model keeps the
        // error.
        EXPECT_EQ(W::ResultModelError, f.Run([](W& dialog) { Click(dialog, W::ID_GENERATE); })) << c.refusedTable;
        EXPECT_NE(ModelErrorNone, f.m.model->GetLastError()) << c.refusedTable;
        EXPECT_EQ(c.rulers, Rulers(f.m)) << c.refusedTable;
        EXPECT_EQ(c.spaceNodes, SpaceNodes(f.m).size()) << c.refusedTable;
        // The undo record is dropped only when the ratings step has already written something.
        EXPECT_EQ(c.undoCleared, f.m.undo.GetRecord() == nullptr) << c.refusedTable;
        // A failed generation shows no success notice.
        EXPECT_TRUE(WinToast::GetOpenNotices().empty()) << c.refusedTable;
    }
}

} // namespace
