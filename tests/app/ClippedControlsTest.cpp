// Names and paths show whole in the windows where they were cut off: the
// filter dialog's lists and the preferences' log folder. The run is made at
// the default text size and again with GDK_DPI_SCALE=1.5.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/WinOptions.h"
#include "model/Criterion.h"
#include "model/Model.h"
#include "views/rulers/RulerView.h"
#include "solve/gui/PanelModelItemFilter.h"
#include "solve/gui/WinModelItemFilter.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <functional>

namespace {

namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House Purchase.orvex");
}

/// The picture names carry the text scale of the run.
wxString Shot(const wxString& name) {
    wxString scale;
    if (wxGetEnv(wxS("GDK_DPI_SCALE"), &scale) && !scale.empty() && scale != wxS("1"))
        return name + wxS("_dpi") + scale;
    return name;
}

/// Opens a dialog through the menu command and looks at it while it is up,
/// then ends it with endCode.
void Inspect(int command, int endCode, const std::function<void(wxDialog*)>& look) {
    bool looked = false;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        dialog->CallAfter([&, dialog] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the dialog to show");
            guitest::Settle();
            look(dialog);
            looked = true;
            dialog->EndModal(endCode);
        });
        return wxID_NONE;
    });
    apprun::Command(command);
    EXPECT_TRUE(looked);
    EXPECT_EQ(0u, apprun::Boxes().DropPending());
}

/// Each name of the list lies whole inside what the list shows, with its
/// icon beside it rather than above.
void ExpectNamesWhole(wxListCtrl* list, const char* which) {
    ASSERT_NE(nullptr, list) << which;
    const wxSize client = list->GetClientSize();
    int iconWidth = 0;
    int iconHeight = 0;
    ASSERT_NE(nullptr, list->GetImageList(wxIMAGE_LIST_SMALL)) << which;
    list->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(0, iconWidth, iconHeight);
    const int column = list->GetColumnWidth(0);
    EXPECT_LE(column, client.GetWidth()) << which << ": the names need no scrolling sideways";
    for (long i = 0; i < list->GetItemCount(); ++i) {
        const wxString name = list->GetItemText(i);
        const wxSize text = list->GetTextExtent(name);
        EXPECT_GE(column, iconWidth + text.GetWidth()) << which << ": " << name.utf8_str();
        wxRect row;
        ASSERT_TRUE(list->GetItemRect(i, row)) << which;
        EXPECT_LT(row.GetHeight(), iconHeight + text.GetHeight())
            << which << ": the icon is beside " << name.utf8_str();
        EXPECT_GE(row.GetTop(), 0) << which << ": " << name.utf8_str();
        EXPECT_LE(row.GetBottom(), client.GetHeight()) << which << ": " << name.utf8_str();
    }
}

TEST(ClippedControls, TheFilterListsShowEveryAlternativeWholeBesideItsIcon) {
    Model* model = apprun::Frame()->GetModel();
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(3u, model->GetAlternativeCount());
    Inspect(ids::ModelSolvePartial, WinModelItemFilter::ID_CANCEL, [&](wxDialog* dialog) {
        auto* filter = dynamic_cast<WinModelItemFilter*>(dialog);
        ASSERT_NE(nullptr, filter);
        PanelModelItemFilter* panel = filter->GetPanel();
        // Solve Partial starts with every alternative chosen; half go back
        // so that both lists have names to show.
        EXPECT_EQ(3, panel->GetSelectedAlternatives()->GetItemCount());
        ExpectNamesWhole(panel->GetSelectedAlternatives(), "selected");
        wxListCtrl* selected = panel->GetSelectedAlternatives();
        selected->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent remove(wxEVT_BUTTON, PanelModelItemFilter::ID_REMOVE_ALTERNATIVE);
        wxWindow* button = dialog->FindWindow(PanelModelItemFilter::ID_REMOVE_ALTERNATIVE);
        ASSERT_NE(nullptr, button);
        remove.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(remove);
        guitest::Settle();
        EXPECT_EQ(1, panel->GetAvailableAlternatives()->GetItemCount());
        ExpectNamesWhole(panel->GetAvailableAlternatives(), "available");
        ExpectNamesWhole(panel->GetSelectedAlternatives(), "selected after the move");
        EXPECT_FALSE(guitest::SaveScreenshot(dialog, Shot(wxS("filter_lists"))).empty());
    });
}

TEST(ClippedControls, ThePreferencesShowTheWholeLogFolder) {
    Inspect(ids::EditPreferences, WinOptions::ID_CANCEL, [&](wxDialog* dialog) {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(WinOptions::ID_LOG_DIR));
        ASSERT_NE(nullptr, field);
        const wxString path = field->GetValue();
        EXPECT_FALSE(path.empty());
        // The field's own frame and padding come on top of the text.
        EXPECT_GE(field->GetSize().GetWidth(),
                  field->GetSizeFromTextSize(field->GetTextExtent(path).GetWidth()).GetWidth())
            << path.utf8_str();
        EXPECT_FALSE(guitest::SaveScreenshot(dialog, Shot(wxS("preferences_log_folder"))).empty());
    });
}

TEST(ClippedControls, TheNamesUnderARulerCanBeReachedInASmallWindow) {
    MainFrame* frame = apprun::Frame();
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    frame->ShowOutputPane(true);
    frame->SetSize(1024, 640);
    guitest::Settle();
    Criterion* commute = apprun::FindCriterion(model, wxS("Commute"), true);
    ASSERT_NE(nullptr, commute);
    ASSERT_TRUE(frame->GetController().OpenEditor(commute->GetMeasurement(0), true));
    guitest::Settle();
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    // At the default text size the names show whole; with larger text the
    // side panel keeps room for its rows too, and the ruler scrolls to them.
    const bool defaultText = Shot(wxS("")).empty();
    const int shown = ruler->GetClientSize().GetHeight();
    const int reached = ruler->GetVirtualSize().GetHeight();
    for (const wchar_t* name : {L"Hilltop House", L"Maple Street Cottage", L"Riverside Apartment"}) {
        Position* position = ruler->FindPositionByName(name);
        ASSERT_NE(nullptr, position) << wxString(name).utf8_str();
        const RulerRect label = ruler->LabelRect(position);
        EXPECT_GT(label.height, 0) << wxString(name).utf8_str();
        EXPECT_LE(label.y + label.height, defaultText ? shown : reached) << wxString(name).utf8_str();
    }
    EXPECT_FALSE(guitest::SaveScreenshot(frame, Shot(wxS("ruler_small_window"))).empty());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        return wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), ModelPath());
    };
    return options;
}
