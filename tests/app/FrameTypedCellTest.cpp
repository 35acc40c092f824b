// A value still being typed in a side panel's cell when the user reaches for
// a shortcut or the window's close: the command takes it first, as a click
// on the menu does, so nothing typed is lost or left out of the file. A
// value the cell refuses stops the command, and the user is back in the
// cell. Each case starts from the sample: they hold alone and in any order.
#include "PriceRatingPage.h"
#include "RulerPageKeys.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/rulers/RulerView.h"
#include "views/shared/ViewTexts.h"

#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using pagekeys::CurrentRuler;
using pricepage::ModelPath;
using pricepage::SideGrid;
using pricepage::Stored;

wxString CellText(const wxString& name) {
    return SideGrid()->GetCellValue(pagekeys::RowOf(SideGrid(), name), 1);
}

double Value(const wxString& name) {
    const Position* position = CurrentRuler()->FindPositionByName(name);
    return position ? position->GetValue() : -1.0;
}

TEST(FrameTypedCell, CtrlSSavesTheValueStillInTheCell) {
    ASSERT_NO_FATAL_FAILURE(pricepage::StartFromTheSample());
    const size_t seen = apprun::Boxes().Messages().size();
    ASSERT_NO_FATAL_FAILURE(pricepage::TypeWithoutReturn(wxS("33")));
    ASSERT_FALSE(CurrentRuler()->IsModified());
    capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("typed_cell_before_ctrl_s"));
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    EXPECT_EQ("33.0", Stored("Hilltop House"));
    EXPECT_FALSE(SideGrid()->IsCellEditControlEnabled());
    EXPECT_EQ(wxS("33"), CellText(wxS("Hilltop House")).BeforeFirst('.'));
    // Nothing is left unsaved, so closing has nothing to ask.
    EXPECT_FALSE(CurrentRuler()->IsModified());
    EXPECT_FALSE(apprun::OpenModel()->IsModified());
    EXPECT_EQ(seen, apprun::Boxes().Messages().size());
}

// Ctrl+N closes the model: the value still in the cell counts as a change,
// so the user is asked, and Cancel keeps it on the page.
TEST(FrameTypedCell, CtrlNAsksAboutTheValueStillInTheCell) {
    ASSERT_NO_FATAL_FAILURE(pricepage::StartFromTheSample());
    ASSERT_NO_FATAL_FAILURE(pricepage::TypeWithoutReturn(wxS("21")));
    ASSERT_FALSE(CurrentRuler()->IsModified());
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_CANCEL);
    apprun::PressCtrl('n');
    ASSERT_TRUE(guitest::PumpUntil([seen] { return apprun::Boxes().Messages().size() > seen; }, "the question"));
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(ModelPath(), apprun::Frame()->GetModelFile().GetUserPath());
    EXPECT_TRUE(CurrentRuler()->IsModified());
    EXPECT_EQ(21.0, Value(wxS("Hilltop House")));
    EXPECT_EQ("85.0", Stored("Hilltop House"));
}

// The state a refused value leaves: its message said once more, the command
// not run, and the keyboard back in Hilltop's cell with what was typed.
void ExpectBackInTheCell(size_t seen, const char* what) {
    const int row = pagekeys::RowOf(SideGrid(), wxS("Hilltop House"));
    ASSERT_TRUE(guitest::PumpUntil([seen] { return apprun::Boxes().Messages().size() > seen; }, "the message")) << what;
    EXPECT_TRUE(guitest::PumpUntil([row] { return pagekeys::EditorText(SideGrid(), row).has_value(); },
                                   "the keyboard back in the cell"))
        << what;
    guitest::Settle();
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size()) << what;
    EXPECT_EQ(wxString(UiTexts::InvalidNumber), apprun::Boxes().Messages().back()) << what;
    EXPECT_EQ(wxS("abc"), pagekeys::EditorText(SideGrid(), row).value_or(wxS("(no editor with the keyboard)"))) << what;
    EXPECT_EQ(85.0, Value(wxS("Hilltop House"))) << what;
    EXPECT_EQ(0u, apprun::Boxes().Pending()) << what;
}

// Maple is set with Return, then "abc" typed into Hilltop's cell: Ctrl+Z
// must not take Maple back behind the refused value.
TEST(FrameTypedCell, ARefusedValueStopsTheUndo) {
    ASSERT_NO_FATAL_FAILURE(pricepage::StartFromTheSample());
    ASSERT_NO_FATAL_FAILURE(pagekeys::TypePosition(wxS("Maple Street Cottage"), 41.0));
    ASSERT_NE(nullptr, CurrentRuler()->GetUndo());
    ASSERT_NO_FATAL_FAILURE(pricepage::TypeWithoutReturn(wxS("abc")));
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    wxUIActionSimulator keys;
    keys.Char('z', wxMOD_CONTROL);
    ASSERT_NO_FATAL_FAILURE(ExpectBackInTheCell(seen, "Ctrl+Z"));
    capture::SavePng(capture::ClientImage(apprun::Frame()), wxS("typed_cell_refused_undo"));
    EXPECT_EQ(41.0, Value(wxS("Maple Street Cottage")));
    EXPECT_EQ(wxS("41"), CellText(wxS("Maple Street Cottage")).BeforeFirst('.'));
    EXPECT_NE(nullptr, CurrentRuler()->GetUndo());
    EXPECT_TRUE(CurrentRuler()->IsModified());

    // The keyboard is where it seems: the value put right and Return take.
    keys.Char('a', wxMOD_CONTROL);
    keys.Text("42");
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(guitest::PumpUntil([] { return Value(wxS("Hilltop House")) == 42.0; }, "the value put right"));
    EXPECT_EQ(41.0, Value(wxS("Maple Street Cottage")));
    EXPECT_EQ(seen + 1, apprun::Boxes().Messages().size());
}

// Every command a key reaches ends the edit first, and none runs past a
// refused value: each leaves the model, the file and the window as they
// were, and the next key starts where the last left the keyboard.
TEST(FrameTypedCell, ARefusedValueStopsEveryCommandThatEndsTheEdit) {
    ASSERT_NO_FATAL_FAILURE(pricepage::StartFromTheSample());
    ASSERT_NO_FATAL_FAILURE(pagekeys::TypePosition(wxS("Maple Street Cottage"), 41.0));
    ASSERT_NO_FATAL_FAILURE(pricepage::TypeWithoutReturn(wxS("abc")));
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    RulerView* ruler = CurrentRuler();
    const std::string file = apprun::Bytes(ModelPath());
    const size_t alternatives = model->GetAlternativeCount();
    const int pages = frame->GetContentPageCount();
    // Chosen should Ctrl+O get as far as asking for a file.
    const auto chooser = apprun::ChooseToOpen(ModelPath());

    struct CommandCase {
        const char* what;
        std::function<void()> press;
    };
    const auto key = [](int code, int modifiers) {
        return [code, modifiers] {
            wxUIActionSimulator keys;
            keys.Char(code, modifiers);
        };
    };
    const CommandCase kCommands[] = {
        {"Ctrl+S, Save Model", key('s', wxMOD_CONTROL)},
        {"Ctrl+N, New Model", key('n', wxMOD_CONTROL)},
        {"Ctrl+O, Open Model", key('o', wxMOD_CONTROL)},
        {"F4, New Alternative", key(WXK_F4, wxMOD_NONE)},
        {"F10, Go To Next Rating", key(WXK_F10, wxMOD_NONE)},
        {"the close event, as the title bar's close button sends it",
         [frame] {
             frame->Close();
         }},
    };
    for (const CommandCase& c : kCommands) {
        const size_t seen = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        c.press();
        ASSERT_NO_FATAL_FAILURE(ExpectBackInTheCell(seen, c.what));
        ASSERT_EQ(frame, apprun::Frame()) << c.what;
        EXPECT_EQ(model, apprun::OpenModel()) << c.what;
        EXPECT_EQ(ruler, CurrentRuler()) << c.what;
        EXPECT_EQ(pages, frame->GetContentPageCount()) << c.what;
        EXPECT_EQ(alternatives, model->GetAlternativeCount()) << c.what;
        EXPECT_TRUE(ruler->IsModified()) << c.what;
        EXPECT_EQ(41.0, Value(wxS("Maple Street Cottage"))) << c.what;
        EXPECT_TRUE(file == apprun::Bytes(ModelPath())) << c.what << ": the file was written";
        // The next key starts where this one left the keyboard.
        ASSERT_FALSE(::testing::Test::HasFailure()) << c.what;
    }
    capture::SavePng(capture::ClientImage(frame), wxS("typed_cell_refused_commands"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return pricepage::SampleOptions();
}
