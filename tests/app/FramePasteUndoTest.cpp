// What a paste made, taken back through the main window: a rated group
// copied in another model and pasted with Ctrl+V into one that lacks the
// alternative it rates, the question answered Yes, leaves nothing behind
// after Ctrl+Z. A criterion holding 1,200 rated criteria leaves the file in
// one commit, by Ctrl+Z after its paste or by the Delete key, under a
// progress dialog that goes on moving while the tree lets it go; Ctrl+Z
// after that Delete brings it all back in one commit, under the progress too.
#include "OrvexAppRun.h"
#include "ProgressWatch.h"
#include "ScopedSeam.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "dialogs/WinConfirmAction.h"
#include "model/Criterion.h"
#include "model/ItemKindNames.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelChangeUnit.h"
#include "model/ModelFile.h"
#include "model/ModelObserver.h"
#include "model/ModelXMLDocument.h"
#include "tests/model/XmlModelFixture.h"
#include "views/commands/ClipboardObjects.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/tree/TreeNodeData.h"

#include "CommitCount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <string>

namespace {

using namespace xmltest;

constexpr int kRated = 1200;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Target.orvex");
}

/// Every row the paste and its Undo touch, in one line, read from the
/// working copy as any SQLite tool would.
std::string Content() {
    return testfiles::Rows(
        apprun::Frame()->GetModelFile().GetWorkingPath(),
        "SELECT (SELECT group_concat(ID || ' ' || ifnull(ParentID, '-') || ' ' || Name, ', ') FROM (SELECT * FROM "
        "Criterion ORDER BY ID)) || ' / ' || (SELECT count(*) || ' ' || ifnull(group_concat(Name), '') FROM "
        "Alternative) || ' / ' || (SELECT count(*) FROM Ruler) || ' ' || (SELECT count(*) FROM WeightRuler) || ' / "
        "' || (SELECT count(*) || ' ' || total(Val) FROM RulerValues)");
}

/// The criterion copied with Ctrl+C in another model: "name" holding count
/// criteria, each rated with a value for every alternative named.
wxString CopiedInAnotherModel(const wxString& name, int count, const std::vector<wxString>& alternatives) {
    std::unique_ptr<Model> other = OpenModel(wxS("Other") + name);
    std::vector<Alternative*> made;
    for (const wxString& alternative : alternatives)
        made.push_back(AddAlternative(*other, alternative));
    DecisionMaker* me = other->GetDecisionMakers().FindById(other->GetCurrentUser().GetID());
    Criterion* top = AddCriterion(*other, other->GetRootCriterion(), name);
    ModelChangeUnit unit(other.get());
    for (int i = 0; i < count; ++i) {
        Criterion* rated = AddCriterion(*other, top, wxString::Format(wxS("Rated %04d"), i), i % 2 == 0);
        Measurement* rating =
            AddMeasurement(*other, rated, wxS("Rating"), MeasurementRating, false, me, {}, wxString());
        for (size_t a = 0; a < made.size(); ++a)
            rating->AddPosition(new Position(made[a], static_cast<double>((i * 7 + a * 13) % 101)));
        EXPECT_TRUE(other->SaveMeasurementValues(rating));
    }
    EXPECT_TRUE(unit.Commit());
    ModelXMLDocument writer(other.get(), nullptr, nullptr);
    const wxString text = writer.WriteCriterion(top) ? writer.ToString() : wxString();
    other->Close();
    return text;
}

/// Shows the four-answer question for real and presses Enter on the
/// control it gives the keyboard, which must be its Yes.
guitest::ModalScript::Answer EnterOnYes(wxString* question, int* code) {
    return [question, code](wxDialog* dialog) {
        auto* confirm = dynamic_cast<WinConfirmAction*>(dialog);
        if (!confirm) {
            ADD_FAILURE() << "not the question: " << dialog->GetTitle();
            return static_cast<int>(ConfirmNo);
        }
        dialog->CallAfter([dialog, question, code] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the question to show");
            dialog->Raise();
            ASSERT_TRUE(
                guitest::PumpUntil([dialog] { return dialog->IsActive(); }, "the question to take the keyboard"));
            ASSERT_TRUE(guitest::WaitUntilSeen(dialog));
            guitest::Settle();
            auto* focused = dynamic_cast<wxButton*>(wxWindow::FindFocus());
            EXPECT_TRUE(focused && focused->GetId() == WinConfirmAction::ID_YES) << "the keyboard is not on Yes";
            for (wxWindow* child : dialog->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child))
                    *question += text->GetLabel();
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
            if (!guitest::PumpUntil([dialog] { return !dialog->IsModal(); }, "Enter to answer the question"))
                dialog->EndModal(ConfirmNo);
            *code = dialog->GetReturnCode();
        });
        return static_cast<int>(wxID_NONE); // shown for real
    };
}

// A rated group copied in another model, pasted where its alternative does
// not exist: Ctrl+V, Yes to "Create a new item?", then Ctrl+Z. The model is
// as it was before, in the file and in the window: no criterion but the
// root, no alternative, no value.
TEST(FramePasteUndo, CtrlZTakesBackTheAlternativeThePasteMade) {
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    Criterion* root = model->GetRootCriterion();
    ASSERT_EQ(0u, root->GetChildCount());
    ASSERT_EQ(0u, model->GetAlternativeCount());
    const std::string before = Content();
    KZTreeCtrl* tree = frame->GetTree();
    const size_t rootNodes = tree->GetChildrenCount(root->GetTreeItemId(), false);
    const wxString text = CopiedInAnotherModel(wxS("Comfort"), 1, {wxS("Cabin")});
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(WriteClipboardText(ItemTypeNames::CriterionName, text));

    apprun::SelectNodeInTree(root->GetTreeItemId());
    wxString question;
    int answer = -1;
    apprun::Boxes().Then(EnterOnYes(&question, &answer));
    wxUIActionSimulator keys;
    keys.Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            Criterion* pasted = root->FindChildByName(wxS("Comfort"));
            return pasted && pasted->GetChildCount() == 1 && model->FindAlternative(wxS("Cabin"));
        },
        "the group and the alternative it made"));
    guitest::Settle();
    EXPECT_EQ(static_cast<int>(ConfirmYes), answer);
    EXPECT_NE(wxNOT_FOUND, question.Find(wxS("Cabin"))) << question;
    EXPECT_NE(wxNOT_FOUND, question.Find(wxS("Create a new item?"))) << question;
    ASSERT_NE(before, Content());
    EXPECT_FALSE(guitest::SaveScreenshot(frame, wxS("FramePasteUndoPasted")).empty());

    // With no window manager nothing gives the main window the keyboard
    // back when the question goes: do what one does.
    frame->Raise();
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard back"));
    const int commits = commitcount::Commits();
    keys.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !root->FindChildByName(wxS("Comfort")); }, "Ctrl+Z to take it back"));
    guitest::Settle();
    EXPECT_FALSE(guitest::SaveScreenshot(frame, wxS("FramePasteUndoTakenBack")).empty());

    EXPECT_EQ(before, Content());
    EXPECT_EQ(commits + 1, commitcount::Commits());
    EXPECT_EQ(0u, root->GetChildCount());
    EXPECT_EQ(0u, model->GetAlternativeCount());
    EXPECT_EQ(nullptr, model->FindAlternative(wxS("Cabin")));
    EXPECT_EQ(0u, tree->GetChildrenCount(tree->GetAlternativesNode(), false));
    EXPECT_EQ(rootNodes, tree->GetChildrenCount(root->GetTreeItemId(), false));
    EXPECT_FALSE(apprun::Enabled(CommandIds::EditUndo));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

/// The "Group" node under the root, read from the tree alone.
wxTreeItemId GroupNode(KZTreeCtrl* tree, const wxTreeItemId& root) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId node = tree->GetFirstChild(root, cookie); node.IsOk(); node = tree->GetNextChild(root, cookie))
        if (tree->GetItemText(node) == wxS("Group"))
            return node;
    return wxTreeItemId();
}

/// How many of the group's criteria the tree shows.
int ShownRated(KZTreeCtrl* tree, const wxTreeItemId& root) {
    return apprun::CriteriaShownBelow(tree, GroupNode(tree, root));
}

/// The dialog's paints while the tree shows some of the group's criteria
/// but not all (no longer, or not yet), and a picture of the screen at the
/// first of them that follows a paint of the main window.
class PartShownWatch : public ProgressWatch {
public:
    explicit PartShownWatch(wxTreeItemId root) : root_(root) {}
    int FilterEvent(wxEvent& event) override {
        const int dialogBefore = dialogPaints;
        const int result = ProgressWatch::FilterEvent(event);
        if (dialogPaints == dialogBefore)
            return result;
        const int shown = ShownRated(apprun::Frame()->GetTree(), root_);
        if (shown > 0 && shown < kRated) {
            ++partShownPaints;
            if (!pictured && framePaints > 0) {
                pictured = true;
                picture = ScreenImage(wxGetClientDisplayRect());
            }
        }
        return result;
    }
    int partShownPaints = 0;
    bool pictured = false;
    wxImage picture;

private:
    wxTreeItemId root_;
};

/// A slow machine: each criterion that goes takes a millisecond more, so
/// that the tree lets the group go over a second or so on any machine.
class SlowRemoval : public ModelObserver {
public:
    void ItemRemoving(ModelItem* item) override {
        if (item && item->GetItemKind() == ItemKindCriterion)
            wxMilliSleep(1);
    }
};

// 1,200 rated criteria pasted with Ctrl+V, then taken out again with Ctrl+Z,
// or with the Delete key answered Yes: one commit, under a progress dialog
// that is painted over a painted main window while the tree is half taken
// apart; the model is then as before the paste, or keeps only what the
// paste made elsewhere (the alternatives), which a Delete leaves.
TEST(FramePasteUndo, ThousandsOfRatedCriteriaLeaveInOneCommitUnderTheProgress) {
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    KZTreeCtrl* tree = frame->GetTree();
    Criterion* root = model->GetRootCriterion();
    const wxTreeItemId rootNode = root->GetTreeItemId();
    const std::string empty = Content();
    const wxString text = CopiedInAnotherModel(wxS("Group"), kRated, {wxS("House"), wxS("Flat"), wxS("Barn")});
    ASSERT_FALSE(text.empty());
    // How long the removal takes is the machine's: the dialog is asked for
    // at once, and every criterion that goes takes a moment (gui_bench
    // measures the real one).
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    SlowRemoval slow;

    struct Case {
        const char* what;
        const wchar_t* picture;
        std::function<void(wxUIActionSimulator&)> remove;
        bool alternativesStay;
    };
    const Case cases[] = {
        {"Ctrl+Z", L"FrameUndoPasteProgress", [](wxUIActionSimulator& keys) { keys.Char('z', wxMOD_CONTROL); }, false},
        {"Delete, Yes", L"FrameDeleteGroupProgress",
         [&](wxUIActionSimulator& keys) {
             Criterion* group = root->FindChildByName(wxS("Group"));
             ASSERT_NE(nullptr, group);
             apprun::SelectNodeInTree(group->GetTreeItemId());
             apprun::Boxes().Then(wxID_YES);
             keys.Char(WXK_DELETE);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteClipboardText(ItemTypeNames::CriterionName, text));
        apprun::SelectNodeInTree(rootNode);
        // The alternatives that the first paste made are there for the
        // second, which asks nothing.
        if (!model->FindAlternative(wxS("House")))
            apprun::Boxes().Then(static_cast<int>(ConfirmYesToAll));
        wxUIActionSimulator keys;
        keys.Char('v', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::PumpUntil([&] { return ShownRated(tree, rootNode) == kRated; }, "the pasted group"));
        guitest::Settle();
        ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard back in the tree"));

        const int commits = commitcount::Commits();
        const size_t boxes = apprun::Boxes().Messages().size();
        model->AddObserver(&slow);
        {
            PartShownWatch watch(rootNode);
            c.remove(keys);
            ASSERT_TRUE(guitest::PumpUntil(
                [&] { return !GroupNode(tree, rootNode).IsOk() && !root->FindChildByName(wxS("Group")); },
                "the group to go"));
            guitest::Settle();
            EXPECT_GT(watch.partShownPaints, 1) << "the progress stood still while the group went";
            EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
            EXPECT_TRUE(watch.pictured);
            if (watch.pictured) {
                EXPECT_FALSE(guitest::SaveImage(watch.picture, c.picture).empty());
            }
        }
        model->RemoveObserver(&slow);
        EXPECT_EQ(commits + 1, commitcount::Commits());
        if (c.alternativesStay) {
            const wxString working = frame->GetModelFile().GetWorkingPath();
            EXPECT_EQ("1 0 0 0", testfiles::Rows(working, "SELECT (SELECT count(*) FROM Criterion) || ' ' || (SELECT "
                                                          "count(*) FROM Ruler) || ' ' || (SELECT count(*) FROM "
                                                          "WeightRuler) || ' ' || (SELECT count(*) FROM RulerValues)"));
            EXPECT_EQ(3u, model->GetAlternativeCount());
        } else {
            EXPECT_EQ(empty, Content());
            EXPECT_EQ(0u, model->GetAlternativeCount());
        }
        EXPECT_EQ(0u, root->GetChildCount());
        EXPECT_EQ(boxes + (c.alternativesStay ? 1 : 0), apprun::Boxes().Messages().size());
        EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard back in the tree"));
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

/// A slow machine: each criterion that comes back takes a millisecond more.
class SlowAddition : public ModelObserver {
public:
    void ItemAdded(ModelItem* item) override {
        if (item && item->GetItemKind() == ItemKindCriterion)
            wxMilliSleep(1);
    }
};

/// Each criterion of the file with its parent's name, its rulers and the
/// count and sum of their values, by name: what a take-back must bring back,
/// whatever ids the criteria come back under.
std::string CriteriaWithTheirValues() {
    return testfiles::Rows(
        apprun::Frame()->GetModelFile().GetWorkingPath(),
        "SELECT group_concat(line, ', ') FROM (SELECT c.Name || ' ' || ifnull(p.Name, '-') || ' ' || (SELECT count(*) "
        "FROM Ruler r WHERE r.CriterionID = c.ID) || ' ' || (SELECT count(*) || ' ' || total(v.Val) FROM RulerValues "
        "v JOIN Ruler r ON v.RulerID = r.ID WHERE r.CriterionID = c.ID) AS line FROM Criterion c LEFT JOIN Criterion "
        "p ON c.ParentID = p.ID ORDER BY c.Name)");
}

// 1,200 rated criteria pasted, deleted with the Delete key answered Yes and
// brought back with Ctrl+Z: one commit, under a progress dialog painted over
// a painted main window while the tree shows the group half rebuilt; every
// criterion is back with its rating and values, in the window and the file.
TEST(FramePasteUndo, CtrlZAfterADeleteBringsThousandsBackInOneCommitUnderTheProgress) {
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    KZTreeCtrl* tree = frame->GetTree();
    Criterion* root = model->GetRootCriterion();
    const wxTreeItemId rootNode = root->GetTreeItemId();
    ASSERT_EQ(nullptr, root->FindChildByName(wxS("Group")));
    const wxString text = CopiedInAnotherModel(wxS("Group"), kRated, {wxS("House"), wxS("Flat"), wxS("Barn")});
    ASSERT_FALSE(text.empty());
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);

    ASSERT_TRUE(WriteClipboardText(ItemTypeNames::CriterionName, text));
    apprun::SelectNodeInTree(rootNode);
    if (!model->FindAlternative(wxS("House")))
        apprun::Boxes().Then(static_cast<int>(ConfirmYesToAll));
    wxUIActionSimulator keys;
    keys.Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::PumpUntil([&] { return ShownRated(tree, rootNode) == kRated; }, "the pasted group"));
    guitest::Settle();
    const std::string pasted = CriteriaWithTheirValues();

    Criterion* group = root->FindChildByName(wxS("Group"));
    ASSERT_NE(nullptr, group);
    apprun::SelectNodeInTree(group->GetTreeItemId());
    apprun::Boxes().Then(wxID_YES);
    keys.Char(WXK_DELETE);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return !GroupNode(tree, rootNode).IsOk() && !root->FindChildByName(wxS("Group")); }, "the group to go"));
    guitest::Settle();
    ASSERT_NE(pasted, CriteriaWithTheirValues());
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard back in the tree"));

    const int commits = commitcount::Commits();
    const size_t boxes = apprun::Boxes().Messages().size();
    SlowAddition slow;
    model->AddObserver(&slow);
    {
        PartShownWatch watch(rootNode);
        keys.Char('z', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
                Criterion* back = root->FindChildByName(wxS("Group"));
                return back && back->GetChildCount() == static_cast<size_t>(kRated) &&
                       ShownRated(tree, rootNode) == kRated;
            },
            "Ctrl+Z to bring the group back"));
        guitest::Settle();
        EXPECT_GT(watch.partShownPaints, 1) << "the progress stood still while the group came back";
        EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
        EXPECT_TRUE(watch.pictured);
        if (watch.pictured) {
            EXPECT_FALSE(guitest::SaveImage(watch.picture, wxS("FrameUndoDeleteProgress")).empty());
        }
    }
    model->RemoveObserver(&slow);
    EXPECT_EQ(commits + 1, commitcount::Commits());
    EXPECT_EQ(pasted, CriteriaWithTheirValues());
    Criterion* back = root->FindChildByName(wxS("Group"));
    ASSERT_NE(nullptr, back);
    for (size_t i = 0; i < back->GetChildCount(); ++i) {
        Criterion* rated = back->GetChild(i);
        ASSERT_EQ(1u, rated->GetMeasurementCount()) << rated->GetName();
        Measurement* rating = rated->GetMeasurement(0);
        EXPECT_EQ(3u, rating->GetPositionCount()) << rated->GetName();
        const long number = std::stol(std::string(rated->GetName().Mid(6).utf8_str()));
        EXPECT_EQ(static_cast<double>((number * 7 + 13) % 101), ValueOf(*model, rating, wxS("Flat")))
            << rated->GetName();
    }
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
    EXPECT_FALSE(apprun::Enabled(CommandIds::EditUndo));
    EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard back in the tree"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), [](Model&) {});
        // Every file the program opens has its commits counted, for the
        // life of the scenario.
        static const testseam::Restore counting = commitcount::CountInEveryFile();
        return true;
    };
    options.args = {std::string(ModelPath().utf8_str())};
    return options;
}
