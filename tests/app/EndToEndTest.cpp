// A newcomer's first session, in one run of the real program: the shipped
// sample opened from the command line, solved, one rating dragged with the
// pointer, solved again, the solution and the ratings written out, the
// model saved and the program left.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "platform/ConfigAccess.h"
#include "storage/ConnectionSettings.h"
#include "storage/ModelConnectionManager.h"
#include "solve/gui/WinExportRatings.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/aui/auibook.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>

namespace {

namespace ids = CommandIds;

// The folder name has a space in it; the sample, the report and the CSV all live there.
wxString Folder() {
    return testenv::TempDir() + wxS("/My Models");
}

wxString UserPath() {
    return Folder() + wxS("/House Purchase.orvex");
}

using apprun::OpenModel;

/// The cottage's value on the Commute rating of a model file.
double CommuteOfCottage(Model& model) {
    // The result is -1 when there is no Commute criterion, when it does not have exactly one
    // rating, or when the cottage has no position, so a real value of 100 cannot be confused with
    // a miss.
    Criterion* commute = apprun::FindCriterion(&model, wxS("Commute"), true);
    if (!commute || commute->GetMeasurementCount() != 1)
        return -1;
    Measurement* rating = commute->GetMeasurement(0);
    // The rating's positions are loaded before any search, since FindPositionByItemID looks among
    // them.
    model.LoadPositions(rating);
    for (size_t i = 0; i < model.GetAlternativeCount(); ++i)
        if (model.GetAlternative(i)->GetName() == wxS("Maple Street Cottage"))
            if (Position* p = rating->FindPositionByItemID(model.GetAlternative(i)->GetID()))
                return p->GetValue();
    return -1;
}

/// Runs a command as the menu does: the update handling must enable it first.
void RunCommand(int id) {
    // An ASSERT in a void helper returns only from the helper, so a disabled command is never
    // sent, but the calling test goes on.
    ASSERT_TRUE(apprun::Enabled(id)) << id;
    apprun::Command(id);
}

/// The frame with a dialog pasted where it stands on the screen.
void SaveOver(wxWindow* dialog, const wxString& name) {
    MainFrame* frame = apprun::Frame();
    wxImage picture = capture::ClientImage(frame);
    const wxImage top = capture::ClientImage(dialog);
    ASSERT_TRUE(picture.IsOk() && top.IsOk());
    // The offset of the dialog's client origin from the frame's, both in screen coordinates, is
    // where Paste lays the dialog over the frame picture.
    const wxPoint at = dialog->ClientToScreen(wxPoint(0, 0)) - frame->ClientToScreen(wxPoint(0, 0));
    picture.Paste(top, at.x, at.y);
    EXPECT_FALSE(capture::SavePng(picture, name).empty());
}

// result holds the window's result code and values maps each grid name in column 0 to its text in
// column 1. boldName is the last bold row's name and boldRows counts the bold rows.
struct Solution {
    int result = 0;
    std::map<wxString, wxString> values;
    wxString boldName;
    int boldRows = 0;
};

/// Solve All with the solution window shown for real; an optional step
/// runs in the window before it is closed.
Solution SolveAll(const wxString& picture, const std::function<void(WinSolutionOutput*)>& inWindow = {}) {
    Solution seen;
    // The answer is queued for the next modal dialog. Its work runs through CallAfter, so it
    // happens only once the dialog is processing events.
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window);
        dialog->CallAfter([&, dialog, window] {
            if (window) {
                // The wait lasts until the solve reports ResultSolved, and its result is not
                // checked. The code is then read regardless, so a timeout shows up as a wrong
                // result.
                guitest::PumpUntil([window] { return window->GetResultCode() == WinSolutionOutput::ResultSolved; });
                guitest::Settle();
                seen.result = window->GetResultCode();
                wxGrid* grid = window->GetGrid();
                for (int row = 0; row < grid->GetNumberRows(); ++row) {
                    // A name that appears twice keeps only its last row's value.
                    seen.values[grid->GetCellValue(row, 0)] = grid->GetCellValue(row, 1);
                    if (grid->GetCellFont(row, 0).GetWeight() == wxFONTWEIGHT_BOLD) {
                        ++seen.boldRows;
                        seen.boldName = grid->GetCellValue(row, 0);
                    }
                }
                if (!picture.empty())
                    SaveOver(dialog, picture);
                if (inWindow)
                    inWindow(window);
            }
            // The window is closed through its Close button's event rather than with EndModal, so
            // its own close handling runs.
            wxCommandEvent close(wxEVT_BUTTON, WinSolutionOutput::ID_CLOSE);
            close.SetEventObject(dialog->FindWindow(WinSolutionOutput::ID_CLOSE));
            dialog->GetEventHandler()->ProcessEvent(close);
        });
        return wxID_NONE;
    });
    RunCommand(ids::ModelSolveAll);
    // With nothing pending, the queued answer was used, which proves the solution window actually
    // opened.
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    return seen;
}

// These tests share one run of the program and depend on their order. The drag below changes the
// numbers that the second Solve All expects.
TEST(EndToEnd, TheSampleNamedOnTheCommandLineOpens) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(wxS("Orvex UVR"), frame->GetTitle());
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    EXPECT_TRUE(wxFileName(frame->GetModelFile().GetUserPath()).SameAs(UserPath()))
        << frame->GetModelFile().GetUserPath();
    ASSERT_FALSE(model->GetName().empty());
    EXPECT_EQ(model->GetName(), frame->GetCaptionBar()->GetLeftText());
    KZTreeCtrl* tree = frame->GetTree();
    ASSERT_TRUE(tree->GetRootItem().IsOk());
    EXPECT_EQ(model->GetName(), tree->GetItemText(tree->GetRootItem()));
    // The open model must have exactly one working copy, named with the "~OVX" prefix.
    const std::vector<wxString> copies = apprun::WorkingCopies();
    ASSERT_EQ(1u, copies.size());
    EXPECT_TRUE(wxFileName(copies[0]).GetFullName().StartsWith(wxS("~OVX")));
    EXPECT_TRUE(apprun::Boxes().Messages().empty());

    // The screenshot waits until the splash window has gone, so the splash does not cover the
    // frame.
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }));
    guitest::Settle();
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("e2e_open")).empty());
}

TEST(EndToEnd, SolveAllGivesTheSamplesNumbers) {
    ASSERT_NE(nullptr, OpenModel());
    const Solution seen = SolveAll(wxString());
    EXPECT_EQ(WinSolutionOutput::ResultSolved, seen.result);
    // These are the sample's values before the drag.
    EXPECT_EQ(wxS("100.000"), seen.values.at(wxS("Riverside Apartment")));
    EXPECT_EQ(wxS("0.000"), seen.values.at(wxS("Hilltop House")));
    EXPECT_EQ(wxS("83.204"), seen.values.at(wxS("Maple Street Cottage")));
    EXPECT_EQ(1, seen.boldRows);
    EXPECT_EQ(wxS("Riverside Apartment"), seen.boldName);
}

TEST(EndToEnd, APointerDragPinsTheCottageAt100OnTheCommuteRating) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    Criterion* commute = apprun::FindCriterion(model, wxS("Commute"), true);
    ASSERT_NE(nullptr, commute);
    ASSERT_EQ(1u, commute->GetMeasurementCount());
    ASSERT_TRUE(frame->GetController().OpenEditor(commute->GetMeasurement(0), true));
    wxAuiNotebook* pages = frame->GetContentNotebook();
    ASSERT_GE(pages->GetSelection(), 0);
    EXPECT_EQ(wxS("Commute:Commute rating"), pages->GetPageText(static_cast<size_t>(pages->GetSelection())));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    frame->Raise();
    guitest::Settle();

    Position* cottage = ruler->FindPositionByName(wxS("Maple Street Cottage"));
    ASSERT_NE(nullptr, cottage);
    const RulerRect rect = ruler->LabelRect(cottage);
    // The drop is offset from the label's centre by the distance from the cottage's pixel to the
    // pixel of value 100. For example, a cottage at 400 with 100 at 560 gives a drop 160 pixels to
    // the right.
    const wxPoint grab(rect.x + rect.width / 2, rect.y + rect.height / 2);
    const wxPoint drop(grab.x + ruler->ValueToPixel(100) - ruler->PositionToPixel(cottage), grab.y);
    // The cottage must lie below 100 so the drag goes right, and the drop must stay inside the
    // ruler's client area.
    ASSERT_GT(drop.x, grab.x);
    ASSERT_LT(drop.x, ruler->GetClientSize().x);

    // A real pointer: pressed on the label, moved in steps, released at 100.
    wxUIActionSimulator pointer;
    const wxPoint from = ruler->ClientToScreen(grab);
    const wxPoint to = ruler->ClientToScreen(drop);
    pointer.MouseMove(from);
    guitest::Settle();
    pointer.MouseDown();
    guitest::Settle();
    for (int step = 1; step <= 10; ++step) {
        // Ten integer steps; with the 160 pixel example, step 5 moves 80 pixels.
        pointer.MouseMove(from.x + (to.x - from.x) * step / 10, from.y);
        guitest::Settle();
    }
    guitest::Settle();
    pointer.MouseUp();
    // The release is handled asynchronously, so the check waits until the ruler marks itself
    // modified.
    guitest::PumpUntil([&] { return ruler->IsModified(); });
    guitest::Settle();

    EXPECT_TRUE(ruler->IsModified());
    EXPECT_DOUBLE_EQ(100.0, cottage->GetValue());
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(frame), wxS("e2e_dragged")).empty());
}

TEST(EndToEnd, SolveAllAgainShowsTheCottageRisenAndSavesTheReport) {
    ASSERT_NE(nullptr, OpenModel());
    const wxString report = Folder() + wxS("/Solution report.html");
    const Solution seen = SolveAll(wxS("e2e_solution"), [&](WinSolutionOutput* window) {
        // The chooser is replaced so that Save writes to the report path without showing a file
        // dialog.
        window->SetSaveFileChooser([&](wxWindow*, wxString& path, const wxString&) {
            path = report;
            return true;
        });
        wxCommandEvent save(wxEVT_BUTTON, WinSolutionOutput::ID_SAVE);
        save.SetEventObject(window->FindWindow(WinSolutionOutput::ID_SAVE));
        window->GetEventHandler()->ProcessEvent(save);
    });
    EXPECT_EQ(WinSolutionOutput::ResultSolved, seen.result);
    EXPECT_EQ(wxS("100.000"), seen.values.at(wxS("Maple Street Cottage")));
    // With the cottage pinned at 100 it becomes the best alternative and the only bold row.
    EXPECT_EQ(wxS("84.525"), seen.values.at(wxS("Riverside Apartment")));
    EXPECT_EQ(wxS("0.000"), seen.values.at(wxS("Hilltop House")));
    EXPECT_EQ(1, seen.boldRows);
    EXPECT_EQ(wxS("Maple Street Cottage"), seen.boldName);

    const std::string html = apprun::Bytes(report);
    // The report must start with the UTF-8 byte order mark at offset 0 and contain CRLF line ends.
    EXPECT_EQ(0u, html.find("\xEF\xBB\xBF")) << html.substr(0, 40);
    EXPECT_NE(std::string::npos, html.find("<h1>Orvex Solution Report</h1>"));
    EXPECT_NE(std::string::npos, html.find("\r\n"));
    // Every LF must follow a CR; an LF at position 0 fails because no byte comes before it.
    for (size_t at = html.find('\n'); at != std::string::npos; at = html.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && html[at - 1] == '\r') << "bare LF at " << at;
    EXPECT_NE(std::string::npos, html.find("100.000"));
}

TEST(EndToEnd, ShowRatingsExportsTheMovedRating) {
    ASSERT_NE(nullptr, OpenModel());
    const wxString csv = Folder() + wxS("/Ratings export.csv");
    // Export's file chooser is swapped for one that names the CSV path, and chooser holds what
    // Swap returns for the rest of the test.
    const auto chooser =
        testseam::Swap(SetExportFileChooser, [&](wxWindow*, wxString& path, const wxString&, const wxString&) {
            path = csv;
            return true;
        });
    wxString ratingsCell;
    // The reports dialog reads the Commute cell for the cottage, saves a picture, then presses
    // Export. The export dialog's answer is queued before Export is pressed, so it is ready when
    // that dialog opens from inside the handler.
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* reports = dynamic_cast<WinReports*>(dialog);
        EXPECT_NE(nullptr, reports);
        dialog->CallAfter([&, dialog, reports] {
            guitest::Settle();
            if (reports) {
                wxGrid* grid = reports->GetRatingsGrid();
                // The cell is taken from the row labelled "Default User:Commute rating" and the
                // column labelled with the cottage's name.
                for (int row = 0; row < grid->GetNumberRows(); ++row)
                    for (int col = 0; col < grid->GetNumberCols(); ++col)
                        if (grid->GetCellValue(row, 0) == wxS("Default User:Commute rating") &&
                            grid->GetColLabelValue(col) == wxS("Maple Street Cottage"))
                            ratingsCell = grid->GetCellValue(row, col);
                SaveOver(dialog, wxS("e2e_reports"));
                // The export dialog: Browse takes the chooser's file, OK writes it.
                apprun::Boxes().Then([](wxDialog* exportDialog) {
                    exportDialog->CallAfter([exportDialog] {
                        wxCommandEvent browse(wxEVT_BUTTON, WinExportRatings::ID_BROWSE);
                        browse.SetEventObject(exportDialog->FindWindow(WinExportRatings::ID_BROWSE));
                        exportDialog->GetEventHandler()->ProcessEvent(browse);
                        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                        ok.SetEventObject(exportDialog->FindWindow(wxID_OK));
                        exportDialog->GetEventHandler()->ProcessEvent(ok);
                    });
                    return wxID_NONE;
                });
                wxCommandEvent exportButton(wxEVT_BUTTON, WinReports::ID_EXPORT);
                exportButton.SetEventObject(dialog->FindWindow(WinReports::ID_EXPORT));
                dialog->GetEventHandler()->ProcessEvent(exportButton);
            }
            dialog->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    });
    RunCommand(ids::ModelShowRatings);
    // Nothing pending means both the reports dialog and the export dialog opened and took their
    // answers.
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    EXPECT_EQ(wxS("100.000"), ratingsCell);
    const std::string text = apprun::Bytes(csv);
    ASSERT_FALSE(text.empty()) << csv;
    // Alternatives across, rulers down: the cottage's column of the Commute row.
    const wxArrayString lines = wxSplit(wxString::FromUTF8(text.c_str()), '\n', '\0');
    wxArrayString header;
    wxArrayString commuteRow;
    for (wxString line : lines) {
        line.Trim();
        if (line.StartsWith(wxS("Ratings,")))
            header = wxSplit(line, ',', '\0');
        else if (line.StartsWith(wxS("Default User:Commute rating,")))
            commuteRow = wxSplit(line, ',', '\0');
    }
    // The cottage's index in the header row is used to pick the same column from the Commute row.
    const int column = header.Index(wxS("Maple Street Cottage"));
    ASSERT_NE(wxNOT_FOUND, column) << text;
    ASSERT_LT(static_cast<size_t>(column), commuteRow.size()) << text;
    EXPECT_EQ(wxS("100.000"), commuteRow[static_cast<size_t>(column)]);
}

TEST(EndToEnd, SaveWritesTheMoveIntoTheUsersFile) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    RunCommand(ids::FileSaveModel);
    guitest::Settle();
    // After a save, no ruler is left marked modified.
    EXPECT_FALSE(frame->AnyRulerModified());
    // Read from a copy: the program keeps its hold on the user's file.
    const wxString copy = testenv::TempDir() + wxS("/saved copy.orvex");
    ASSERT_TRUE(wxCopyFile(UserPath(), copy));
    Model saved;
    // A separate Model opens the copy, so the check does not go through the running program's
    // state.
    ASSERT_EQ(ModelErrorNone, saved.Open(copy));
    EXPECT_DOUBLE_EQ(100.0, CommuteOfCottage(saved));
    saved.Close();
}

TEST(EndToEnd, ExitAsksNothingAndLeavesNoWorkingCopy) {
    ASSERT_NE(nullptr, apprun::Frame());
    // The message count is recorded so that exiting must add no message box.
    const size_t seen = apprun::Boxes().Messages().size();
    // Exit stays enabled without an update handler: the menu sends it as is.
    apprun::Command(ids::FileExit);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Frame() == nullptr; }));
    EXPECT_EQ(seen, apprun::Boxes().Messages().size());
    EXPECT_TRUE(apprun::WorkingCopies().empty());
    // The default model key must point at the user's file after exit.
    EXPECT_TRUE(wxFileName(ReadConfigString(GetDefaultModelKey(), wxString())).SameAs(UserPath()));
    // The recent models as the next start reads them.
    ModelConnectionManager connections;
    // Passing false to wxConfigBase::Get returns the current config without creating a new one.
    connections.SetConfig(wxConfigBase::Get(false));
    wxFileHistory recent;
    connections.LoadFileHistory(recent);
    ASSERT_GE(recent.GetCount(), 1u);
    EXPECT_TRUE(wxFileName(recent.GetHistoryFile(0)).SameAs(UserPath())) << recent.GetHistoryFile(0);
}

} // namespace

// The program starts with the user's path as its argument. Before init, the folder is created and
// the sample copied there, and init is refused when the copy fails.
apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(UserPath().utf8_str())};
    options.beforeInit = [] {
        wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (!wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), UserPath()))
            return false;
        return true;
    };
    return options;
}
