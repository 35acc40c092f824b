// A value still being typed in a side panel's cell when the user reaches for
// a shortcut or the window's close: the command takes it first, as a click
// on the menu does, so nothing typed is lost or left out of the file.
#include "OrvexAppRun.h"
#include "RulerPageKeys.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

namespace {

using pagekeys::CurrentPane;
using pagekeys::CurrentRuler;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

Measurement* PriceRating() {
    Criterion* price = apprun::FindCriterion(apprun::OpenModel(), wxS("Price"), true);
    for (size_t i = 0; price && i < price->GetMeasurementCount(); ++i)
        if (price->GetMeasurement(i)->GetName() == wxS("Price rating"))
            return price->GetMeasurement(i);
    return nullptr;
}

// Hilltop House's value on "Price rating" as the saved file holds it.
std::string StoredHilltop() {
    return testfiles::Rows(ModelPath(), "SELECT v.Val FROM RulerValues v JOIN Ruler r ON r.ID = v.RulerID JOIN "
                                        "Alternative a ON a.ID = v.AlternativeID WHERE r.Name = 'Price rating' AND "
                                        "a.Name = 'Hilltop House'");
}

wxGrid* SideGrid() {
    MeasurementEditorPane* pane = CurrentPane();
    return pane ? pane->GetSidePanel()->GetGrid() : nullptr;
}

// The Price rating page open from the tree, with text typed into Hilltop's
// value cell and no Return.
void TypeWithoutReturn(const wxString& text) {
    if (!CurrentRuler() || CurrentRuler()->GetMeasurement() != PriceRating()) {
        ASSERT_NO_FATAL_FAILURE(pagekeys::OpenFromTree(PriceRating()));
    }
    ASSERT_NO_FATAL_FAILURE(pagekeys::TypeIntoCell(wxS("Hilltop House"), text));
    ASSERT_TRUE(SideGrid()->IsCellEditControlEnabled());
    ASSERT_FALSE(CurrentRuler()->IsModified());
}

TEST(FrameTypedCell, CtrlSSavesTheValueStillInTheCell) {
    ASSERT_EQ("85.0", StoredHilltop());
    ASSERT_NO_FATAL_FAILURE(TypeWithoutReturn(wxS("33")));
    capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("typed_cell_before_ctrl_s"));
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    EXPECT_EQ("33.0", StoredHilltop());
    EXPECT_FALSE(SideGrid()->IsCellEditControlEnabled());
    EXPECT_EQ(wxS("33"),
              SideGrid()->GetCellValue(pagekeys::RowOf(SideGrid(), wxS("Hilltop House")), 1).BeforeFirst('.'));
    // Nothing is left unsaved, so closing has nothing to ask.
    EXPECT_FALSE(CurrentRuler()->IsModified());
    EXPECT_FALSE(apprun::OpenModel()->IsModified());
    EXPECT_TRUE(apprun::Boxes().Messages().empty());
}

// Ctrl+N closes the model: the value still in the cell counts as a change,
// so the user is asked, and Cancel keeps it on the page.
TEST(FrameTypedCell, CtrlNAsksAboutTheValueStillInTheCell) {
    ASSERT_NO_FATAL_FAILURE(TypeWithoutReturn(wxS("21")));
    apprun::Boxes().Then(wxID_CANCEL);
    apprun::PressCtrl('n');
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Boxes().Messages().empty(); }, "the question"));
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(ModelPath(), apprun::Frame()->GetModelFile().GetUserPath());
    EXPECT_TRUE(CurrentRuler()->IsModified());
    EXPECT_EQ(21.0, CurrentRuler()->FindPositionByName(wxS("Hilltop House"))->GetValue());
    EXPECT_EQ("33.0", StoredHilltop());
}

// Last: it ends the program. The window's close button is the close event.
TEST(FrameTypedCell, TheCloseButtonAsksAndSavesTheValueStillInTheCell) {
    // The value the last test left on the page saved, so only the cell is new.
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_EQ("21.0", StoredHilltop());
    ASSERT_NO_FATAL_FAILURE(TypeWithoutReturn(wxS("44")));
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_YES);
    MainFrame* frame = apprun::Frame();
    frame->Close();
    ASSERT_TRUE(guitest::PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); }, "the window closed"));
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());
    EXPECT_EQ("44.0", StoredHilltop());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        return apprun::CopySample(ModelPath());
    };
    return options;
}
