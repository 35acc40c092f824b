// Moves and pastes that cannot go in whole, met where the user meets them:
// the sample model from a file made elsewhere, whose criterion name the
// model XML reader refuses, dragged with the pointer in the real tree; and
// a pasted group of criteria whose last one cannot take its child, pasted
// with Ctrl+V onto the selected root.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/commands/ClipboardObjects.h"
#include "views/commands/ItemCommands.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>

namespace {

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

using apprun::OpenModel;

KZTreeCtrl* Tree() {
    return apprun::Frame()->GetTree();
}

Criterion* Find(const wxString& name) {
    return apprun::FindCriterion(OpenModel(), name, true);
}

/// Each item's value on the ruler, by name.
std::map<wxString, double> Values(Measurement* ruler) {
    std::map<wxString, double> values;
    if (!ruler)
        return values;
    OpenModel()->LoadPositions(ruler);
    for (size_t i = 0; i < ruler->GetPositionCount(); ++i)
        values[ruler->GetPosition(i)->GetItemName()] = ruler->GetPosition(i)->GetValue();
    return values;
}

using apprun::NodePoint;

// A criterion named with a slash, as a file made by another tool may hold
// it, is dragged onto the root. It cannot be read back anywhere, so it is
// not moved at all: the box says so, and the criterion, its rating and its
// place on the parent's weighting stay, in the window, in the saved file
// and in the model opened again from it.
TEST(FrameMovePaste, AMoveThatCannotGoThroughLeavesTheCriterionWhereItWas) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    Criterion* commute = Find(wxS("Commute/Time"));
    ASSERT_NE(nullptr, commute);
    const int commuteId = commute->GetID();
    ASSERT_EQ(wxS("Location"), commute->GetParent()->GetName());
    ASSERT_EQ(1u, commute->GetMeasurementCount());
    ASSERT_EQ(1u, commute->GetParent()->GetMeasurementCount());
    const std::map<wxString, double> rating = Values(commute->GetMeasurement(0));
    const std::map<wxString, double> weighting = Values(commute->GetParent()->GetMeasurement(0));
    ASSERT_FALSE(rating.empty());
    ASSERT_EQ(1u, weighting.count(wxS("Commute/Time")));
    const wxString output = frame->GetOutputText()->GetValue();

    Tree()->ExpandAll();
    guitest::Settle();
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    ASSERT_TRUE(guitest::PointerDrag(NodePoint(commute->GetTreeItemId()),
                                     NodePoint(OpenModel()->GetRootCriterion()->GetTreeItemId()),
                                     [] { return Tree()->IsDragging(); }));
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the box"));
    EXPECT_EQ(wxS("The criterion \"Commute/Time\" was not moved and stays where it was: it holds a name, comment or "
                  "value that cannot be read back. A name cannot be empty, exceed 60 characters, or contain the "
                  "characters '\\/:'."),
              apprun::Boxes().Messages().back());
    guitest::Settle();
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("move_refused_slash_name")).empty());

    // In the window: the same criterion, node and values; no line tells of
    // a delete.
    auto expectInPlace = [&](const char* where) {
        SCOPED_TRACE(where);
        Criterion* shown = Find(wxS("Commute/Time"));
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(commuteId, shown->GetID());
        EXPECT_EQ(wxS("Location"), shown->GetParent()->GetName());
        ASSERT_EQ(1u, shown->GetMeasurementCount());
        EXPECT_EQ(rating, Values(shown->GetMeasurement(0)));
        ASSERT_EQ(1u, shown->GetParent()->GetMeasurementCount());
        EXPECT_EQ(weighting, Values(shown->GetParent()->GetMeasurement(0)));
        ASSERT_TRUE(shown->GetTreeItemId().IsOk());
        EXPECT_EQ(shown->GetParent()->GetTreeItemId(), Tree()->GetItemParent(shown->GetTreeItemId()));
    };
    expectInPlace("in the window");
    EXPECT_EQ(output, frame->GetOutputText()->GetValue());

    // Saved with Ctrl+S and opened again.
    Criterion* shown = Find(wxS("Commute/Time"));
    ASSERT_NE(nullptr, shown);
    apprun::SelectNodeInTree(shown->GetTreeItemId());
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_TRUE(frame->CloseModel(false));
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    expectInPlace("in the file opened again");
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A group of rated criteria whose last one also holds a child after its
// rating, pasted onto the root: the criteria before the refusal stay, the
// child does not go in, and the box says why, as an import does.
TEST(FrameMovePaste, APasteThatFailsPartWayShowsWhy) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    Criterion* price = Find(wxS("Price"));
    ASSERT_NE(nullptr, price);
    wxString format;
    wxString text;
    ASSERT_TRUE(frame->GetController().GetCommands().WriteItemText(price, &format, &text));
    const int start = text.Find(wxS("<Criterion"));
    ASSERT_NE(wxNOT_FOUND, start);
    const wxString rated = text.Mid(static_cast<size_t>(start));
    constexpr int kRated = 30;
    wxString group = wxS("<Criterion Name=\"Group\" IsPreferenceIncreasing=\"1\"><Comment/>");
    for (int i = 1; i <= kRated; ++i) {
        wxString one = rated;
        one.Replace(wxS("Name=\"Price\""), wxString::Format(wxS("Name=\"Rated %02d\""), i));
        group += one;
    }
    wxString last = rated;
    last.Replace(wxS("Name=\"Price\""), wxS("Name=\"Rated last\""));
    const size_t end = last.rfind(wxS("</Criterion>"));
    ASSERT_NE(wxString::npos, end);
    last.insert(end, wxS("<Criterion Name=\"Child\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion>"));
    group += last + wxS("</Criterion>");
    ASSERT_TRUE(WriteClipboardText(format, group));

    const wxString outputBefore = frame->GetOutputText()->GetValue();
    apprun::SelectNodeInTree(OpenModel()->GetRootCriterion()->GetTreeItemId());
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    wxUIActionSimulator keys;
    keys.Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the box"));
    EXPECT_EQ(wxS("Cannot add a child criterion to a criterion that contains ratings."),
              apprun::Boxes().Messages().back());
    guitest::Settle();
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("paste_failed_part_way")).empty());

    // What went in before the refusal stays, and shows in the tree.
    Criterion* pasted = Find(wxS("Group"));
    ASSERT_NE(nullptr, pasted);
    ASSERT_EQ(static_cast<size_t>(kRated + 1), pasted->GetChildCount());
    for (size_t i = 0; i < pasted->GetChildCount(); ++i) {
        Criterion* child = pasted->GetChild(i);
        EXPECT_EQ(1u, child->GetMeasurementCount()) << child->GetName();
        EXPECT_TRUE(child->GetTreeItemId().IsOk()) << child->GetName();
    }
    EXPECT_EQ(nullptr, Find(wxS("Child")));
    const wxString added = frame->GetOutputText()->GetValue().Mid(outputBefore.length());
    EXPECT_NE(wxNOT_FOUND, added.Find(wxS("New criterion 'Rated last' added.")));
    EXPECT_EQ(wxNOT_FOUND, added.Find(wxS("'Child'")));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A rated criterion dragged onto the root moves in one unit: it is there
// with its rating, its old parent's weighting no longer places it, and so it
// stays through Ctrl+S and a reopen.
TEST(FrameMovePaste, ADraggedCriterionMovesWithItsRatingAndStaysMovedAfterSaving) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    Criterion* schools = Find(wxS("Schools"));
    ASSERT_NE(nullptr, schools);
    ASSERT_EQ(wxS("Location"), schools->GetParent()->GetName());
    ASSERT_EQ(1u, schools->GetMeasurementCount());
    const std::map<wxString, double> rating = Values(schools->GetMeasurement(0));
    ASSERT_FALSE(rating.empty());
    ASSERT_EQ(1u, Values(schools->GetParent()->GetMeasurement(0)).count(wxS("Schools")));
    const size_t boxes = apprun::Boxes().Messages().size();

    // The root and the criterion both in sight: the earlier paste's group
    // stays folded.
    Tree()->CollapseAll();
    Tree()->Expand(OpenModel()->GetRootCriterion()->GetTreeItemId());
    Tree()->Expand(schools->GetParent()->GetTreeItemId());
    Tree()->EnsureVisible(OpenModel()->GetRootCriterion()->GetTreeItemId());
    guitest::Settle();
    ASSERT_TRUE(guitest::PointerDrag(NodePoint(schools->GetTreeItemId()),
                                     NodePoint(OpenModel()->GetRootCriterion()->GetTreeItemId()),
                                     [] { return Tree()->IsDragging(); }));
    ASSERT_TRUE(guitest::PumpUntil(
        [] {
            Criterion* moved = Find(wxS("Schools"));
            return moved && moved->GetParent() == OpenModel()->GetRootCriterion();
        },
        "the criterion under the root"));
    guitest::Settle();
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
    EXPECT_TRUE(OpenModel()->IsModified());
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("move_dragged_to_root")).empty());

    auto expectMoved = [&](const char* where) {
        SCOPED_TRACE(where);
        Criterion* moved = Find(wxS("Schools"));
        ASSERT_NE(nullptr, moved);
        EXPECT_EQ(OpenModel()->GetRootCriterion(), moved->GetParent());
        ASSERT_EQ(1u, moved->GetMeasurementCount());
        EXPECT_EQ(rating, Values(moved->GetMeasurement(0)));
        Criterion* location = Find(wxS("Location"));
        ASSERT_NE(nullptr, location);
        EXPECT_EQ(nullptr, location->FindChildByName(wxS("Schools")));
        for (size_t i = 0; i < location->GetMeasurementCount(); ++i)
            EXPECT_EQ(0u, Values(location->GetMeasurement(i)).count(wxS("Schools")));
        ASSERT_TRUE(moved->GetTreeItemId().IsOk());
        EXPECT_EQ(OpenModel()->GetRootCriterion()->GetTreeItemId(), Tree()->GetItemParent(moved->GetTreeItemId()));
    };
    expectMoved("in the window");

    Criterion* moved = Find(wxS("Schools"));
    ASSERT_NE(nullptr, moved);
    apprun::SelectNodeInTree(moved->GetTreeItemId());
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_TRUE(frame->CloseModel(false));
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    expectMoved("in the file opened again");
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        return apprun::CopySample(ModelPath(), {wxS("UPDATE Criterion SET Name = 'Commute/Time' WHERE ID = 5")});
    };
    return options;
}
