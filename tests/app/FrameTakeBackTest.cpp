// A change that is taken back costs nothing the user typed elsewhere: values
// typed into the sample's open rating and weighting pages, not saved, stay on
// their pages through a refused File > Import and a move dragged in the tree
// that cannot go through, and Ctrl+S then writes them.
#include "ImportKeys.h"
#include "OrvexAppRun.h"
#include "RulerPageKeys.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/ffile.h>

#include <map>

namespace {

using apprun::OpenModel;
using pagekeys::CurrentRuler;
using pagekeys::OpenFromTree;
using pagekeys::TypePosition;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

Criterion* Find(const wxString& name) {
    return apprun::FindCriterion(OpenModel(), name, true);
}

Measurement* RulerOf(const wxString& criterion, const wxString& name) {
    Criterion* owner = Find(criterion);
    for (size_t i = 0; owner && i < owner->GetMeasurementCount(); ++i)
        if (owner->GetMeasurement(i)->GetName() == name)
            return owner->GetMeasurement(i);
    return nullptr;
}

using Values = std::map<wxString, double>;

/// Each item's value on the ruler in memory, by name.
Values InMemory(const Measurement* ruler) {
    Values values;
    for (size_t i = 0; ruler && i < ruler->GetPositionCount(); ++i)
        values[ruler->GetPosition(i)->GetItemName()] = ruler->GetPosition(i)->GetValue();
    return values;
}

/// The page of the ruler, or none.
RulerView* PageOf(const wxString& criterion, const wxString& name) {
    EditorPages& pages = apprun::Frame()->GetController().GetPages();
    const int index = pages.FindEditorIndex(RulerOf(criterion, name));
    return index < 0 ? nullptr : pages.GetEditorAt(static_cast<size_t>(index));
}

/// Ctrl+S from the tree, waited for, then the model closed and opened again
/// from the saved file.
void SaveAndReopen() {
    MainFrame* frame = apprun::Frame();
    apprun::SelectNodeInTree(OpenModel()->GetRootCriterion()->GetTreeItemId());
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_TRUE(frame->CloseModel(false));
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
}

/// The values as the saved file holds them.
Values Stored(const wxString& criterion, const wxString& name) {
    Measurement* ruler = RulerOf(criterion, name);
    if (!ruler)
        return {};
    OpenModel()->LoadPositions(ruler);
    return InMemory(ruler);
}

// An import that adds an alternative and then a child under the rated Size
// is refused and taken back: the Price page keeps the two values typed
// before it, still unsaved, and they are what Ctrl+S writes.
TEST(FrameTakeBack, ValuesTypedBeforeARefusedImportStayAndAreSaved) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    ASSERT_NO_FATAL_FAILURE(OpenFromTree(RulerOf(wxS("Price"), wxS("Price rating"))));
    ASSERT_NO_FATAL_FAILURE(TypePosition(wxS("Maple Street Cottage"), 60));
    ASSERT_NO_FATAL_FAILURE(TypePosition(wxS("Riverside Apartment"), 10));
    const Values typed = {
        {wxS("Maple Street Cottage"), 60}, {wxS("Riverside Apartment"), 10}, {wxS("Hilltop House"), 85}};
    ASSERT_EQ(typed, InMemory(RulerOf(wxS("Price"), wxS("Price rating"))));

    const wxString path = testenv::TempDir() + wxS("/Refused.orvexexp");
    {
        wxFFile file(path, wxS("wb"));
        ASSERT_TRUE(file.IsOpened() &&
                    file.Write(wxS("<Model VLM_XML_Version=\"2.0\">"
                                   "<Alternative Name=\"Lakeside Flat\" Type=\"0\"><Comment/></Alternative>"
                                   "<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
                                   "<Criterion Name=\"Size\" IsPreferenceIncreasing=\"1\"><Comment/>"
                                   "<Criterion Name=\"Rooms\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion>"
                                   "</Criterion></Criterion></Model>"),
                               wxConvUTF8));
    }
    const size_t boxes = apprun::Boxes().Messages().size();
    ASSERT_TRUE(importkeys::ImportThroughWindow(path, {wxID_OK}));
    ASSERT_LT(boxes, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Cannot add a child criterion to a criterion that contains ratings."),
              apprun::Boxes().Messages().back());
    ASSERT_EQ(nullptr, OpenModel()->FindAlternative(wxS("Lakeside Flat")));
    guitest::Settle();
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("takeback_import_kept_typing")).empty());

    // The page is back, current, with the typed values and its mark.
    RulerView* page = PageOf(wxS("Price"), wxS("Price rating"));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(page, CurrentRuler());
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(typed, InMemory(page->GetMeasurement()));
    EXPECT_EQ(typed.at(wxS("Maple Street Cottage")), page->FindPositionByName(wxS("Maple Street Cottage"))->GetValue());

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    EXPECT_EQ(typed, Stored(wxS("Price"), wxS("Price rating")));
    EXPECT_EQ(nullptr, OpenModel()->FindAlternative(wxS("Lakeside Flat")));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Commute, with a second rating that the move cannot carry, is dragged onto
// the root and put back. Typed before the drag: Price's values, and a new
// value for Commute on the open Location weighting, which the move took off
// that page on its way. All come back on their pages, with Commute's second
// rating page that the move closed, and Ctrl+S writes them.
TEST(FrameTakeBack, ValuesTypedBeforeAMoveThatIsPutBackStayAndAreSaved) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    ASSERT_NO_FATAL_FAILURE(OpenFromTree(RulerOf(wxS("Commute"), wxS("Commute rating 2"))));
    ASSERT_NO_FATAL_FAILURE(OpenFromTree(RulerOf(wxS("Location"), wxS("Location weighting"))));
    ASSERT_NO_FATAL_FAILURE(TypePosition(wxS("Commute"), 65));
    ASSERT_NO_FATAL_FAILURE(OpenFromTree(RulerOf(wxS("Price"), wxS("Price rating"))));
    ASSERT_NO_FATAL_FAILURE(TypePosition(wxS("Maple Street Cottage"), 45));
    ASSERT_NO_FATAL_FAILURE(TypePosition(wxS("Hilltop House"), 30));
    const Values price = {
        {wxS("Maple Street Cottage"), 45}, {wxS("Riverside Apartment"), 10}, {wxS("Hilltop House"), 30}};
    const Values location = {{wxS("Commute"), 65}, {wxS("Schools"), 40}};
    const Values second = Stored(wxS("Commute"), wxS("Commute rating 2"));
    ASSERT_EQ(3u, second.size());
    ASSERT_EQ(price, InMemory(RulerOf(wxS("Price"), wxS("Price rating"))));
    ASSERT_EQ(location, InMemory(RulerOf(wxS("Location"), wxS("Location weighting"))));

    KZTreeCtrl* tree = frame->GetTree();
    tree->CollapseAll();
    tree->Expand(OpenModel()->GetRootCriterion()->GetTreeItemId());
    tree->Expand(Find(wxS("Location"))->GetTreeItemId());
    tree->EnsureVisible(OpenModel()->GetRootCriterion()->GetTreeItemId());
    guitest::Settle();
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    ASSERT_TRUE(guitest::PointerDrag(apprun::NodePoint(Find(wxS("Commute"))->GetTreeItemId()),
                                     apprun::NodePoint(OpenModel()->GetRootCriterion()->GetTreeItemId()),
                                     [tree] { return tree->IsDragging(); }));
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the box"));
    EXPECT_NE(wxNOT_FOUND, apprun::Boxes().Messages().back().Find(wxS("was put back where it was")))
        << apprun::Boxes().Messages().back();
    guitest::Settle();
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("takeback_move_kept_typing")).empty());

    ASSERT_NE(nullptr, Find(wxS("Commute")));
    EXPECT_EQ(wxS("Location"), Find(wxS("Commute"))->GetParent()->GetName());
    struct Page {
        const wchar_t* criterion;
        const wchar_t* name;
        const Values* values; // none: as stored, not modified
    };
    const Page kPages[] = {
        {L"Commute", L"Commute rating 2", nullptr},
        {L"Location", L"Location weighting", &location},
        {L"Price", L"Price rating", &price},
    };
    for (const Page& expected : kPages) {
        SCOPED_TRACE(expected.name);
        RulerView* page = PageOf(expected.criterion, expected.name);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(expected.values != nullptr, page->IsModified());
        EXPECT_EQ(expected.values ? *expected.values : second, InMemory(page->GetMeasurement()));
    }
    EXPECT_EQ(PageOf(wxS("Price"), wxS("Price rating")), CurrentRuler());

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    EXPECT_EQ(price, Stored(wxS("Price"), wxS("Price rating")));
    EXPECT_EQ(location, Stored(wxS("Location"), wxS("Location weighting")));
    EXPECT_EQ(second, Stored(wxS("Commute"), wxS("Commute rating 2")));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    // A second rating of Commute by the same user, which a move cannot
    // carry to another place.
    options.beforeInit = [] {
        std::vector<wxString> statements = {wxS("INSERT INTO Ruler VALUES(5,1,5,'Commute rating 2','',0)")};
        for (int alternative = 1; alternative <= 3; ++alternative)
            statements.push_back(
                wxString::Format(wxS("INSERT INTO RulerValues VALUES(5,%d,%d)"), alternative, 20 * alternative));
        return apprun::CopySample(ModelPath(), statements);
    };
    return options;
}
