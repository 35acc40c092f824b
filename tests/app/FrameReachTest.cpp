// What a user reaches in the main window with the keyboard and the pointer:
// every row of a side panel in a small window, the focus after the tree,
// the help window's Escape, a ruler's tooltip after an undone rename, Undo
// in the tree's name editor, and texts of many lines in the dialogs the
// menus open.
#include "MenuKeys.h"
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "solve/gui/WinSolutionOutput.h"
#include "tests/model/XmlModelFixture.h"
#include "views/itemdialogs/WinProperties.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/rulers/Scrolling.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

const wchar_t* const kAlternatives[] = {L"Alder", L"Birch", L"Cedar", L"Douglas", L"Elm"};

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Trees.orvex");
}

/// Alder's description: more lines than the Properties dialog shows.
wxString LongDescription() {
    wxString lines;
    for (int i = 1; i <= 30; ++i)
        lines << wxString::Format(wxS("Line %d of the description\n"), i);
    return lines;
}

/// More decision makers than one line of the solution window names.
constexpr int kDecisionMakers = 10;

void BuildTrees(Model& model) {
    std::vector<Alternative*> alternatives;
    for (const wchar_t* name : kAlternatives)
        alternatives.push_back(AddAlternative(model, name, name == kAlternatives[0] ? LongDescription() : wxString()));
    for (int i = 1; i <= kDecisionMakers; ++i)
        AddDecisionMaker(model, wxString::Format(wxS("Decision maker %d"), i), 1);
    Criterion* height = AddCriterion(model, model.GetRootCriterion(), wxS("Height"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, height, wxS("Tallness"), MeasurementRating, false, user,
                   {{alternatives[0], 10.0},
                    {alternatives[1], 30.0},
                    {alternatives[2], 50.0},
                    {alternatives[3], 70.0},
                    {alternatives[4], 90.0}});
}

using apprun::OpenModel;

using guitest::ClickAt;

/// The rating's page, opened from its node in the tree.
MeasurementEditorPane* OpenTallness() {
    MainFrame* frame = apprun::Frame();
    Criterion* height = apprun::FindCriterion(OpenModel(), wxS("Height"), true);
    if (!height || height->GetMeasurementCount() == 0)
        return nullptr;
    frame->GetTree()->SelectItem(height->GetMeasurement(0)->GetTreeItemId());
    if (!apprun::Command(ids::OpenNodeEditor))
        return nullptr;
    guitest::Settle();
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    return ruler ? dynamic_cast<MeasurementEditorPane*>(ruler->GetParent()) : nullptr;
}

/// Whether the row's value lies whole on screen: inside the grid's window
/// and inside every window around it, which may cut the grid off.
bool RowShown(wxGrid* grid, int row) {
    wxRect cell = grid->CellToRect(row, 1);
    cell.SetPosition(grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())));
    for (wxWindow* window = grid->GetGridWindow(); window && !window->IsTopLevel(); window = window->GetParent()) {
        const wxRect shown(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
        if (!shown.Contains(cell))
            return false;
    }
    return true;
}

TEST(FrameReach, EveryRowOfTheSidePanelIsReachedByKeysInASmallWindow) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    frame->ShowOutputPane(true);
    frame->SetSize(1024, 640);
    guitest::Settle();
    MeasurementEditorPane* pane = OpenTallness();
    ASSERT_NE(nullptr, pane);
    RulerView* ruler = pane->GetEditor();
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    ASSERT_EQ(5, grid->GetNumberRows());
    guitest::Settle();
    ASSERT_FALSE(RowShown(grid, 4)) << "the window is large enough for every row: the test shows nothing";

    // The first value by the pointer, then Down to the last row, which
    // scrolls into view, and a value typed there.
    const wxRect first = grid->CellToRect(0, 1);
    ClickAt(grid->GetGridWindow(),
            grid->CalcScrolledPosition(wxPoint(first.x + first.width / 2, first.y + first.height / 2)));
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return guitest::FocusWithin(grid) && grid->GetGridCursorRow() == 0 && grid->GetGridCursorCol() == 1; },
        "the first value under the cursor"));
    wxUIActionSimulator keys;
    for (int row = 1; row < 5; ++row) {
        keys.Char(WXK_DOWN);
        ASSERT_TRUE(guitest::PumpUntil([&] { return grid->GetGridCursorRow() == row; }, "the cursor a row down"));
    }
    EXPECT_TRUE(guitest::PumpUntil([&] { return RowShown(grid, 4); }, "the last row scrolled into view"));
    EXPECT_EQ(wxString(kAlternatives[4]), grid->GetCellValue(4, 0));
    keys.Text("65");
    ASSERT_TRUE(guitest::PumpUntil([&] { return grid->IsCellEditControlShown(); }, "the cell's editor"));
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            Position* position = ruler->FindPositionByName(kAlternatives[4]);
            return position && position->GetValue() == 65.0;
        },
        "the typed value on the ruler"));
    guitest::Settle();
    EXPECT_FALSE(guitest::SaveScreenshot(frame, wxS("side_panel_small")).empty());

    // At every size down to the smallest the grid scrolls through all its
    // rows itself, so the wheel and its scrollbar reach them too, once the
    // page, which scrolls where it is shorter than the ruler and the panel
    // need, has brought the grid into view.
    const wxSize sizes[] = {{1024, 640}, {900, 600}, {800, 600}};
    for (const wxSize& size : sizes) {
        frame->SetSize(size);
        guitest::Settle();
        const int shown = grid->GetGridWindow()->GetClientSize().y;
        EXPECT_GT(shown, 0) << size.x << "x" << size.y;
        ScrollIntoView(grid, wxRect(grid->GetClientSize()));
        for (int row : {4, 0}) {
            grid->MakeCellVisible(row, 1);
            EXPECT_TRUE(guitest::PumpUntil([&] { return RowShown(grid, row); }, "a row scrolled into view"))
                << size.x << "x" << size.y << " row " << row;
        }
    }
    frame->SetSize(1000, 700);
    guitest::Settle();
}

// A name changed under a pointer that stays on the ruler, and changed back
// by Undo: the tooltip names the item as it is now.
TEST(FrameReach, TheRulersTooltipFollowsAnUndoneRename) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    frame->SetSize(1000, 700);
    guitest::Settle();
    MeasurementEditorPane* pane = OpenTallness();
    ASSERT_NE(nullptr, pane);
    RulerView* ruler = pane->GetEditor();
    ASSERT_TRUE(guitest::PumpUntil([&] { return ruler->GetScaleWidth() > 0; }, "the ruler's size"));
    Position* cedar = ruler->FindPositionByName(wxS("Cedar"));
    ASSERT_NE(nullptr, cedar);
    const RulerRect label = ruler->LabelRect(cedar);
    ASSERT_GT(label.width, 0);
    wxUIActionSimulator pointer;
    pointer.MouseMove(ruler->ClientToScreen(
        ruler->CalcScrolledPosition(wxPoint(label.x + label.width / 2, label.y + label.height / 2))));
    ASSERT_TRUE(guitest::PumpUntil([&] { return ruler->GetToolTipText() == wxS("Cedar = 50"); }, "Cedar's tooltip"))
        << ruler->GetToolTipText();

    Alternative* alternative = OpenModel()->FindAlternative(wxS("Cedar"));
    ASSERT_NE(nullptr, alternative);
    KZTreeCtrl* tree = frame->GetTree();
    tree->SelectItem(alternative->GetTreeItemId());
    ASSERT_TRUE(apprun::Command(ids::EditRename));
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->GetEditControl() != nullptr; }, "the name's editor"));
    tree->GetEditControl()->SetValue(wxS("Cypress"));
    wxUIActionSimulator keys;
    tree->GetEditControl()->SetFocus();
    ASSERT_TRUE(
        guitest::PumpUntil([&] { return wxWindow::FindFocus() == tree->GetEditControl(); }, "the editor focused"));
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil([&] { return alternative->GetName() == wxS("Cypress"); }, "the rename"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return ruler->GetToolTipText() == wxS("Cypress = 50"); }, "the new name"))
        << ruler->GetToolTipText();

    ASSERT_TRUE(apprun::Enabled(ids::EditUndo));
    ASSERT_TRUE(apprun::Command(ids::EditUndo));
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            Alternative* back = OpenModel()->FindAlternative(wxS("Cedar"));
            return back != nullptr;
        },
        "the rename undone"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return ruler->GetToolTipText() == wxS("Cedar = 50"); }, "the old name back"))
        << ruler->GetToolTipText();
}

/// The name editor's text once it is open and has the keyboard; empty when
/// it never came.
wxString OpenedEditorText(KZTreeCtrl* tree) {
    if (!guitest::PumpUntil([&] { return tree->GetEditControl() && wxWindow::FindFocus() == tree->GetEditControl(); },
                            "the name's editor with the keyboard"))
        return wxString();
    return tree->GetEditControl()->GetValue();
}

// Ctrl+Z while the tree's name editor holds typing belongs to the editor:
// what was typed gives way to the name it opened with, and the rename made
// before it stays. With nothing typed the editor closes and the same press
// undoes in the model.
TEST(FrameReach, CtrlZInTheNameEditorUndoesTheTypingFirstThenTheModel) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    frame->SetSize(1000, 700);
    guitest::Settle();
    Alternative* birch = model->FindAlternative(wxS("Birch"));
    ASSERT_NE(nullptr, birch);
    KZTreeCtrl* tree = frame->GetTree();
    apprun::SelectNodeInTree(birch->GetTreeItemId());
    wxUIActionSimulator keys;

    // A rename the model can undo.
    keys.Char(WXK_F2);
    ASSERT_EQ(wxS("Birch"), OpenedEditorText(tree));
    tree->GetEditControl()->SelectAll();
    keys.Text("Beech");
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->GetEditControl()->GetValue() == wxS("Beech"); }, "typed"));
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil([&] { return birch->GetName() == wxS("Beech"); }, "the rename"));
    ASSERT_TRUE(
        guitest::PumpUntil([&] { return !tree->GetEditControl() && guitest::FocusWithin(tree); }, "the editor closed"));

    // Typed, taken back with Ctrl+Z, then Enter: the name the user sees.
    keys.Char(WXK_F2);
    ASSERT_EQ(wxS("Beech"), OpenedEditorText(tree));
    tree->GetEditControl()->SelectAll();
    keys.Text("Cherry");
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->GetEditControl()->GetValue() == wxS("Cherry"); }, "typed"));
    keys.Char('z', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::PumpUntil([&] { return tree->GetEditControl()->GetValue() == wxS("Beech"); },
                                   "the typing undone in the editor"))
        << tree->GetEditControl()->GetValue();
    guitest::Settle();
    EXPECT_EQ(wxS("Beech"), birch->GetName()) << "the model's undo ran behind the editor";
    ASSERT_NE(nullptr, tree->GetEditControl());
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !tree->GetEditControl(); }, "the editor closed"));
    guitest::Settle();
    EXPECT_EQ(wxS("Beech"), birch->GetName());
    EXPECT_EQ(wxS("Beech"), tree->GetItemText(birch->GetTreeItemId()));

    // Nothing typed: the one Ctrl+Z closes the editor and reaches the model,
    // which takes the rename back.
    keys.Char(WXK_F2);
    ASSERT_EQ(wxS("Beech"), OpenedEditorText(tree));
    keys.Char('z', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            Alternative* back = OpenModel()->FindAlternative(wxS("Birch"));
            return back && !tree->GetEditControl() && tree->GetItemText(back->GetTreeItemId()) == wxS("Birch");
        },
        "the editor closed and the rename undone by the model"));
    EXPECT_TRUE(guitest::FocusWithin(tree));
}

/// Answers the next dialog: shown for real, looked at, then closed with
/// Escape as a user closes it.
void LookThenEscape(const std::function<void(wxDialog*)>& look) {
    apprun::Boxes().Then([look](wxDialog* dialog) {
        dialog->CallAfter([dialog, look] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the dialog shown");
            guitest::Settle();
            look(dialog);
            EXPECT_TRUE(guitest::PressEscapeOnFocus(*dialog));
        });
        return wxID_NONE;
    });
}

// Edit > Properties... on an alternative whose description runs to thirty
// lines: the description shows whole in its scrolling text, which has the
// room GTK's scrollbar needs from the first show (a squeezed one is a
// toolkit critical, which fails every GUI test).
TEST(FrameReach, ALongDescriptionOpensFromTheEditMenu) {
    MainFrame* frame = apprun::Frame();
    Alternative* alder = OpenModel()->FindAlternative(wxS("Alder"));
    ASSERT_NE(nullptr, alder);
    frame->GetTree()->SelectItem(alder->GetTreeItemId());
    frame->GetTree()->SetFocus();
    wxString shown;
    int height = 0;
    int lineHeight = 0;
    LookThenEscape([&](wxDialog* dialog) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(WinProperties::ID_DESCRIPTION))) {
            shown = text->GetValue();
            height = text->GetSize().GetHeight();
            lineHeight = text->GetCharHeight();
        }
        guitest::SaveScreenshot(dialog, wxS("properties_from_menu"));
    });
    ASSERT_TRUE(ChooseFromMenuBar('e', {wxS("Properties...")}));
    EXPECT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the properties dialog"));
    EXPECT_EQ(LongDescription(), shown);
    EXPECT_GE(height, 3 * lineHeight);
}

// Model > Solve All... with ten decision makers: their names wrap to three
// lines in the solution window, and all three show.
TEST(FrameReach, ManyDecisionMakersShowInTheSolutionWindow) {
    MainFrame* frame = apprun::Frame();
    frame->GetTree()->SetFocus();
    wxString names;
    int height = 0;
    int lineHeight = 0;
    LookThenEscape([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        ASSERT_NE(nullptr, window);
        guitest::PumpUntil([window] { return window->GetResultCode() != 0; }, "the solver's run");
        guitest::Settle();
        if (auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(WinSolutionOutput::ID_DECISION_MAKERS))) {
            names = text->GetValue();
            height = text->GetSize().GetHeight();
            lineHeight = text->GetCharHeight();
        }
        guitest::SaveScreenshot(dialog, wxS("solution_from_menu"));
    });
    ASSERT_TRUE(ChooseFromMenuBar('m', {wxS("Solve All...")}));
    EXPECT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0; }, "the solution window"));
    for (int i = 1; i <= kDecisionMakers; ++i)
        EXPECT_TRUE(names.Contains(wxString::Format(wxS("Decision maker %d"), i))) << names;
    EXPECT_GE(height, 3 * lineHeight);
}

// The help window is a frame of its own: Escape closes it as it closes a
// dialog.
TEST(FrameReach, EscapeClosesTheHelpWindow) {
    MainFrame* frame = apprun::Frame();
    wxHtmlHelpController* help = frame->GetHelpController();
    ASSERT_NE(nullptr, help);
    ASSERT_TRUE(apprun::Command(ids::HelpContents));
    ASSERT_TRUE(guitest::PumpUntil([&] { return help->GetFrame() && help->GetFrame()->IsShownOnScreen(); },
                                   "the help window shown"));
    wxFrame* helpFrame = help->GetFrame();
    helpFrame->Raise();
    helpFrame->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(focus) == helpFrame;
        },
        "the keyboard focus in the help window"));
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(guitest::PumpUntil([&] { return !help->GetFrame() || !help->GetFrame()->IsShown(); },
                                   "the help window closed"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildTrees);
        return !::testing::Test::HasFailure();
    };
    return options;
}
