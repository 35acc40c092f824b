// The main window and the dialogs on small screens (1024x576 and 800x480,
// and 1280x1024, where the least size is 800x600): every window lies inside
// the work area of its display, frame included, at its first size, at its
// least size and maximized; and at the least size every part of a rating
// page is reached with keys.
#include "OrvexAppRun.h"
#include "SideGridKeys.h"
#include "MenuKeys.h"
#include "ScreenGeometry.h"
#include "TreeKeys.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/WinAbout.h"
#include "dialogs/WinCriteriaBrowser.h"
#include "dialogs/WinOptions.h"
#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "solve/gui/PanelModelItemFilter.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/itemdialogs/WinProperties.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House Purchase.orvex");
}

bool UnderWindowManager() {
    return wxGetenv(wxS("ORVEX_WINDOW_MANAGER")) != nullptr;
}

bool StartedMaximized() {
    return wxGetenv(wxS("ORVEX_FIRST_START_MAXIMIZED")) != nullptr;
}

/// The screen's picture, named after the screen's size and the run.
void SavePicture(const wxString& name) {
    const wxSize screen = wxGetDisplaySize();
    const wxString run = StartedMaximized() ? wxS("maximized") : UnderWindowManager() ? wxS("wm") : wxS("bare");
    EXPECT_FALSE(capture::SavePng(ScreenImage(wxRect(screen)),
                                  wxString::Format(wxS("%dx%d_%s_%s"), screen.x, screen.y, run, name))
                     .empty());
}

/// The splash stands over the main window for a while after the start.
void WaitForTheSplash() {
    ASSERT_TRUE(guitest::PumpUntil([] { return !apprun::Splash(); }, "the splash gone"));
}

/// Makes the main window as small as it goes: a window manager holds it to
/// its least size, as when a user drags a corner; nothing holds a window on
/// a bare server but the toolkit itself.
void ShrinkToTheLeastSize(MainFrame* frame) {
    const wxSize tiny(320, 240);
    if (!UnderWindowManager()) {
        frame->SetSize(tiny);
    } else if (frame->GetSize() != frame->GetMinSize()) {
        EXPECT_TRUE(screen::ResizeFromOutside(frame, tiny));
    }
    EXPECT_TRUE(screen::WaitPlaced(frame));
}

// ---- the main window ----

// At the size the settings keep (1000x700, larger than the screen); or at a
// first start, which comes up maximized, and once taken out of maximized.
TEST(SmallScreen, TheMainWindowAtItsFirstSizeLiesInsideTheWorkArea) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame->GetModel());
    WaitForTheSplash();
    if (!StartedMaximized()) {
        ASSERT_TRUE(screen::WaitPlaced(frame));
        EXPECT_TRUE(screen::FitsWorkArea(frame));
        SavePicture(wxS("main_window_kept_size"));
        return;
    }
    if (!UnderWindowManager())
        GTEST_SKIP() << "only a window manager maximizes";
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->IsMaximized(); }, "the window maximized"));
    ASSERT_TRUE(screen::WaitPlaced(frame));
    EXPECT_TRUE(screen::FitsWorkArea(frame));
    SavePicture(wxS("main_window_started_maximized"));
    frame->Maximize(false);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->IsMaximized(); }, "the window out of maximized"));
    ASSERT_TRUE(screen::WaitPlaced(frame));
    EXPECT_TRUE(screen::FitsWorkArea(frame));
    SavePicture(wxS("main_window_out_of_maximized"));
}

// ---- a rating page at the least size ----

/// Whether the part of the window (client pixels) lies whole on the screen:
/// inside the window, every window round it and the work area, none of
/// which may cut it off.
bool Shown(wxWindow* window, const wxRect& part) {
    const wxRect onScreen(window->ClientToScreen(part.GetTopLeft()), part.GetSize());
    for (wxWindow* w = window; w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (!w->IsShownOnScreen() || !wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize()).Contains(onScreen))
            return false;
    }
    return screen::WorkArea(window).Contains(onScreen);
}

wxRect ToClient(RulerView* ruler, const RulerRect& rect) {
    return wxRect(ruler->CalcScrolledPosition(wxPoint(rect.x, rect.y)), wxSize(rect.width, rect.height));
}

/// The band where the ruler's selected item stands on it, in client pixels.
wxRect BandAtSelection(RulerView* ruler) {
    const RulerLayout& l = ruler->GetLayout();
    const int x = ruler->PositionToPixel(ruler->GetSelectedPosition());
    return ToClient(ruler, {x - 2, l.BandTop(), 5, l.BandHeight()});
}

/// The key, and the wait until `moved` holds.
void Press(int key, const std::function<bool()>& moved, const char* what) {
    wxUIActionSimulator().Char(key);
    ASSERT_TRUE(guitest::PumpUntil(moved, what));
    guitest::Settle();
}

// The window at its least size with the output pane shown, the last node's
// page opened with End and Return in the tree: Tab brings the ruler's band
// into view, Up walks its items with each name in view, Tab goes on to the
// side grid, in view beside the reference list, and Down walks its rows.
TEST(SmallScreen, AtTheLeastSizeEveryPartOfARatingPageIsReachedWithKeys) {
    if (StartedMaximized())
        GTEST_SKIP() << "the page is tried in the run with a normal window";
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame->GetModel());
    ASSERT_TRUE(frame->IsOutputPaneShown());
    WaitForTheSplash();
    ShrinkToTheLeastSize(frame);
    ASSERT_EQ(frame->GetMinSize(), frame->GetSize());
    ASSERT_TRUE(guitest::PumpUntil([frame] { return guitest::FocusWithin(frame->GetTree()); }, "the tree's keyboard"));
    EndAndReturnOpenTheLastPage(wxS("Size rating"));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    auto* pane = dynamic_cast<MeasurementEditorPane*>(ruler->GetParent());
    ASSERT_NE(nullptr, pane);
    guitest::Settle();

    ASSERT_TRUE(TabInto(ruler)) << "no Tab stop is the ruler";
    ASSERT_NE(nullptr, ruler->GetSelectedPosition());
    EXPECT_TRUE(guitest::PumpUntil([&] { return Shown(ruler, BandAtSelection(ruler)); }, "the band in view"));
    SavePicture(wxS("page_ruler_band"));
    const int items = ruler->CountPositions(Visibility::Shown, PositionClass::Movable);
    ASSERT_GT(items, 1);
    for (int step = 0; step < items; ++step) {
        Position* before = ruler->GetSelectedPosition();
        Press(
            WXK_UP, [&] { return ruler->GetSelectedPosition() != before; }, "Up to select the next item");
        Position* selected = ruler->GetSelectedPosition();
        ASSERT_TRUE(ruler->HasLabel(selected)) << selected->GetItemName();
        EXPECT_TRUE(Shown(ruler, ToClient(ruler, ruler->LabelRect(selected)))) << selected->GetItemName();
        SavePicture(wxS("page_ruler_label_") + wxString::Format(wxS("%d"), step));
    }

    RulerSidePanel* panel = pane->GetSidePanel();
    wxGrid* grid = panel->GetGrid();
    ASSERT_TRUE(TabInto(grid)) << "no Tab stop is the side grid";
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        if (row > 0)
            Press(
                WXK_DOWN, [&] { return grid->GetGridCursorRow() == row; }, "Down to the next row");
        wxRect cell = grid->CellToRect(row, 1);
        cell.SetPosition(grid->CalcScrolledPosition(cell.GetPosition()));
        EXPECT_TRUE(guitest::PumpUntil([&] { return Shown(grid->GetGridWindow(), cell); }, "the row in view"))
            << "row " << row;
    }
    // The sample has no reference ratings: the empty list takes no keys,
    // and shows beside the grid.
    wxListCtrl* list = panel->GetReferenceList();
    ASSERT_TRUE(list->IsShown());
    EXPECT_TRUE(Shown(list, wxRect(list->GetClientSize())))
        << "the reference list's " << screen::SizeText(list->GetClientSize()) << " is cut off";
    SavePicture(wxS("page_side_panel"));
}

// Made as small as it goes, then maximized and back.
TEST(SmallScreen, TheMainWindowAtItsLeastSizeAndMaximizedLiesInsideTheWorkArea) {
    if (StartedMaximized())
        GTEST_SKIP() << "tried in the run with a normal window";
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame->GetModel());
    WaitForTheSplash();
    const wxRect area = screen::WorkArea(frame);
    const wxSize least(std::min(800, area.width), std::min(600, area.height));
    ShrinkToTheLeastSize(frame);
    EXPECT_EQ(least, frame->GetSize()) << screen::SizeText(frame->GetSize());
    const wxSize counted = frame->GetSize() - frame->GetClientSize();
    EXPECT_TRUE(screen::FitsWorkArea(frame));
    SavePicture(wxS("main_window_least_size"));

    if (!UnderWindowManager())
        return;
    frame->Maximize(true);
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->IsMaximized(); }, "the window maximized"));
    ASSERT_TRUE(screen::WaitPlaced(frame));
    EXPECT_TRUE(screen::FitsWorkArea(frame));
    SavePicture(wxS("main_window_maximized"));
    frame->Maximize(false);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->IsMaximized(); }, "the window out of maximized"));
    ASSERT_TRUE(screen::WaitPlaced(frame));
    // Back at its least size, give or take the window manager's frame: the
    // toolkit takes the frame back in a size event of its own, and when a
    // loaded machine delivers the size and the state in the other order it
    // keeps the frame counted once more. Either way the window is whole
    // inside the work area.
    const auto near = [&] {
        const wxSize size = frame->GetSize();
        return size.x >= least.x && size.y >= least.y && size.x <= least.x + counted.x && size.y <= least.y + counted.y;
    };
    EXPECT_TRUE(guitest::PumpUntil(near, "the least size back")) << screen::SizeText(frame->GetSize());
    EXPECT_TRUE(screen::FitsWorkArea(frame));
}

// ---- the dialogs ----

/// A dialog opened on the way to the one under test: a button pressed in
/// it, and the code it is ended with afterwards.
struct Through {
    int button;
    int endCode;
};

struct DialogCase {
    const char* name;
    /// The menu command that opens it, or the first dialog on its way.
    int command;
    std::vector<Through> through;
    /// The code its Cancel or Close gives.
    int cancelCode;
    /// Whether it is ready to be measured: some change their size once
    /// their work is done.
    bool (*ready)(wxDialog*);
};

bool Solved(wxDialog* dialog) {
    auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
    return window && window->GetResultCode() == WinSolutionOutput::ResultSolved;
}

// Every dialog the main window sizes itself; message boxes and file
// choosers are the toolkit's.
const DialogCase kDialogs[] = {
    {"solution", ids::ModelSolveAll, {}, WinSolutionOutput::ResultSolved, Solved},
    {"export_filter", ids::FileExport, {}, WinModelItemFilter::ID_CANCEL, nullptr},
    {"solve_partial_filter", ids::ModelSolvePartial, {}, WinModelItemFilter::ID_CANCEL, nullptr},
    {"criterion_picker",
     ids::ModelSolvePartial,
     {{PanelModelItemFilter::ID_SELECT_CRITERION, WinModelItemFilter::ID_CANCEL}},
     WinCriteriaBrowser::ID_CANCEL,
     nullptr},
    {"ratings_report", ids::ModelShowRatings, {}, 0, nullptr},
    {"ratings_report_filter",
     ids::ModelShowRatings,
     {{WinReports::ID_FILTER, 0}},
     WinModelItemFilter::ID_CANCEL,
     nullptr},
    {"ratings_export", ids::ModelShowRatings, {{WinReports::ID_EXPORT, 0}}, wxID_CANCEL, nullptr},
    {"import", ids::FileImport, {}, wxID_CANCEL, nullptr},
    {"options", ids::EditPreferences, {}, WinOptions::ID_CANCEL, nullptr},
    {"properties", ids::EditProperties, {}, WinProperties::ID_CANCEL, nullptr},
    {"decision_makers", ids::ModelEditDecisionMakers, {}, wxID_CANCEL, nullptr},
    {"generation", ids::ModelGenerate, {}, wxID_CANCEL, nullptr},
    {"password_change", ids::ModelChangePassword, {}, wxID_CANCEL, nullptr},
    {"about", ids::HelpAbout, {}, wxID_CLOSE, nullptr},
    {"acknowledgements", ids::HelpAcknowledgements, {}, wxID_CANCEL, nullptr},
};

/// Presses the button of a dialog on the way, then ends it.
guitest::ModalScript::Answer PassThrough(const Through& step) {
    return [step](wxDialog* dialog) {
        dialog->CallAfter([step, dialog] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the dialog on the way to show");
            guitest::Settle();
            guitest::PressButton(dialog, step.button);
            if (dialog->IsModal())
                dialog->EndModal(step.endCode);
        });
        return wxID_NONE;
    };
}

/// Measures the shown dialog where the window manager placed it, takes the
/// screen's picture and ends the dialog.
guitest::ModalScript::Answer Measure(const DialogCase& c) {
    return [c](wxDialog* dialog) {
        dialog->CallAfter([c, dialog] {
            EXPECT_TRUE(guitest::PumpUntil([&] { return dialog->IsShownOnScreen() && (!c.ready || c.ready(dialog)); },
                                           "the dialog shown and ready"))
                << c.name;
            EXPECT_TRUE(screen::WaitPlaced(dialog)) << c.name;
            EXPECT_TRUE(screen::FitsWorkArea(dialog)) << c.name;
            SavePicture(c.name);
            if (dialog->IsModal())
                dialog->EndModal(c.cancelCode);
        });
        return wxID_NONE;
    };
}

TEST(SmallScreen, EveryDialogAndTheHelpWindowLieInsideTheWorkArea) {
    if (StartedMaximized())
        GTEST_SKIP() << "the dialogs are measured in the run with a normal window";
    MainFrame* frame = apprun::Frame();
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    WaitForTheSplash();
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        for (const Through& step : c.through)
            apprun::Boxes().Then(PassThrough(step));
        apprun::Boxes().Then(Measure(c));
        // The item the properties are shown for.
        frame->GetTree()->SelectItem(model->GetAlternative(0)->GetTreeItemId());
        guitest::Settle();
        apprun::Command(c.command);
        guitest::Settle();
        // A dialog never shown leaves its answer, which must not go to the next case.
        EXPECT_EQ(0u, apprun::Boxes().DropPending());
    }

    // The help window, a frame of its own, at the size its controller keeps.
    wxHtmlHelpController* help = frame->GetHelpController();
    ASSERT_NE(nullptr, help);
    ASSERT_TRUE(apprun::Command(ids::HelpContents));
    ASSERT_TRUE(guitest::PumpUntil([&] { return help->GetFrame() && help->GetFrame()->IsShownOnScreen(); },
                                   "the help window shown"));
    wxFrame* helpFrame = help->GetFrame();
    EXPECT_TRUE(screen::WaitPlaced(helpFrame));
    EXPECT_TRUE(screen::FitsWorkArea(helpFrame));
    SavePicture(wxS("help"));
    helpFrame->Close();
    EXPECT_TRUE(guitest::PumpUntil([&] { return !help->GetFrame() || !help->GetFrame()->IsShown(); },
                                   "the help window closed"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        if (!wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), ModelPath()))
            return false;
        if (!StartedMaximized())
            return true;
        // A maximized first start: no place or size stored. The application
        // read its settings file as it was made: they go from the store it
        // read them into.
        wxConfigBase* store = wxConfigBase::Get(false);
        if (!store)
            return false;
        for (const wchar_t* key :
             {ProductSettingsKeys::UiMaximizedValue, ProductSettingsKeys::UiLeftValue, ProductSettingsKeys::UiTopValue,
              ProductSettingsKeys::UiWidthValue, ProductSettingsKeys::UiHeightValue})
            if (!store->DeleteEntry(key))
                return false;
        return true;
    };
    return options;
}
