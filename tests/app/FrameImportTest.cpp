// File > Import in the main window: the import dialog shown for real, its
// button clicked, the warning answered. A failed import leaves no line in the
// output pane for the items it took back; a big import runs under its
// progress dialog with the windows painted.
#include "ImportKeys.h"
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ProgressWatch.h"
#include "ScopedSeam.h"

#include "app/Application.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/WinImportModel.h"
#include "model/Model.h"
#include "tests/model/XmlModelFixture.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace xmltest;
using importkeys::ImportThroughWindow;
namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Imports.orvex");
}

/// House, and Cost rated with it.
void BuildImports(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}});
}

/// An export of count alternatives named with prefix; then, under Cost, a
/// child criterion (refused on a rated Cost) or a rating of every one.
wxString WriteExport(const wxString& name, const wxString& prefix, int count, bool childOfCost) {
    wxString text = wxS("<Model VLM_XML_Version=\"2.0\">\n");
    for (int i = 0; i < count; ++i)
        text << wxString::Format(wxS("<Alternative Name=\"%s%05d\" Type=\"0\"><Comment/></Alternative>\n"), prefix, i);
    text << wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>\n");
    if (childOfCost) {
        text << wxS("<Criterion Name=\"Cost\" IsPreferenceIncreasing=\"0\"><Comment/>"
                    "<Criterion Name=\"Parts\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion></Criterion>\n");
    } else {
        text << wxS("<Criterion Name=\"Size\" IsPreferenceIncreasing=\"1\"><Comment/>\n")
             << wxS("<Measurement Name=\"Sizes\" Type=\"0\" DecisionMaker=\"Default User\"><Comment/>\n");
        for (int i = 0; i < count; ++i)
            text << wxString::Format(wxS("<RulerValue Name=\"%s%05d\" Value=\"%d\"/>\n"), prefix, i, i % 101);
        text << wxS("</Measurement></Criterion>\n");
    }
    text << wxS("</Criterion></Model>\n");
    const wxString path = testenv::TempDir() + wxS("/") + name + wxS(".orvexexp");
    wxFFile file(path, wxS("wb"));
    EXPECT_TRUE(file.IsOpened() && file.Write(text, wxConvUTF8));
    return path;
}

wxString PaneText() {
    return apprun::Frame()->GetOutputText()->GetValue();
}

// The rated Cost refuses a child after 3,001 alternatives have gone in: the
// import is taken back whole, and so are its lines. One that stands then
// adds its lines, in order.
TEST(FrameImport, AFailedImportLeavesNoLinesOfItsItems) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame->GetModel());
    const wxString before = PaneText();
    const bool wasModified = frame->GetModel()->IsModified();

    const wxString refused = WriteExport(wxS("Refused"), wxS("New"), 3001, true);
    ASSERT_TRUE(ImportThroughWindow(refused, {wxID_OK}));
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(wasModified, model->IsModified()); // taken back whole, flags included
    EXPECT_EQ(1u, model->GetAlternativeCount());
    EXPECT_EQ(nullptr, model->FindAlternative(wxS("New03000")));
    EXPECT_EQ(1u, frame->GetTree()->GetChildrenCount(frame->GetTree()->GetAlternativesNode(), false));
    EXPECT_EQ(wxNOT_FOUND, PaneText().Find(wxS("'New0"))) << PaneText().Right(300);
    EXPECT_EQ(before, PaneText());

    const wxString kept = WriteExport(wxS("Kept"), wxS("Barn"), 2, false);
    ASSERT_TRUE(ImportThroughWindow(kept, {}));
    EXPECT_NE(nullptr, frame->GetModel()->FindAlternative(wxS("Barn00001")));
    const wxString pane = PaneText();
    const int first = pane.Find(wxS("New alternative 'Barn00000' added."));
    const int second = pane.Find(wxS("New alternative 'Barn00001' added."));
    EXPECT_NE(wxNOT_FOUND, first) << pane;
    EXPECT_LT(first, second) << pane;
    EXPECT_EQ(wxNOT_FOUND, pane.Find(wxS("'New0")));
}

TEST(FrameImport, ABigImportRunsUnderItsProgressWithTheWindowsPainted) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame->GetModel());
    const size_t alternatives = frame->GetModel()->GetAlternativeCount();
    const wxString big = WriteExport(wxS("Big"), wxS("Alt"), 30000, false);
    PicturedProgressWatch watch;
    ASSERT_TRUE(ImportThroughWindow(big, {}));
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(alternatives + 30000, model->GetAlternativeCount());
    EXPECT_EQ(alternatives + 30000, frame->GetTree()->GetChildrenCount(frame->GetTree()->GetAlternativesNode(), false));
    EXPECT_NE(wxNOT_FOUND, PaneText().Find(wxS("New alternative 'Alt29999' added.\n")));
    // The progress dialog disabled the window under it: the keyboard is
    // back where it was, in the tree.
    EXPECT_TRUE(guitest::PumpUntil([frame] { return wxWindow::FindFocus() == frame->GetTree(); },
                                   "the keyboard back in the tree"));
    EXPECT_GT(watch.dialogPaints, 0) << "no progress was shown";
    EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
    EXPECT_TRUE(watch.message.StartsWith(wxS("Importing '"))) << watch.message;
    ASSERT_TRUE(watch.pictured);
    EXPECT_FALSE(guitest::SaveImage(watch.picture, wxS("FrameImportProgress")).empty());
    // The screen's context goes stale after its first use: the window's own.
    EXPECT_FALSE(guitest::SaveScreenshot(frame, wxS("FrameImportDone")).empty());
}

/// Sends the desktop's logout once the progress dialog has shown a while.
class SignalUnderProgress : public ProgressWatch {
public:
    int FilterEvent(wxEvent& event) override {
        const int result = ProgressWatch::FilterEvent(event);
        if (!sent && dialogPaints > 2) {
            sent = true;
            kill(getpid(), SIGTERM);
        }
        return result;
    }
    bool sent = false;
};

// The logout during a big import: the import stops and is taken back whole
// (the work before it is what is kept), and the program ends. It ends the
// program, so it runs last.
TEST(FrameImport, TheEndSignalStopsABigImportAndTakesItBack) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame->GetModel());
    const size_t alternatives = frame->GetModel()->GetAlternativeCount();
    const wxString big = WriteExport(wxS("Ended"), wxS("End"), 30000, false);
    SignalUnderProgress watch;
    bool checked = false;
    frame->CallAfter([&] {
        // Inside the program's main loop, as at a real logout: the end waits
        // for this handler, and the import dialog is cancelled under it.
        ImportThroughWindow(big, {}, false);
        ASSERT_TRUE(watch.sent);
        ASSERT_NE(nullptr, frame->GetModel());
        EXPECT_EQ(alternatives, frame->GetModel()->GetAlternativeCount());
        EXPECT_EQ(nullptr, frame->GetModel()->FindAlternative(wxS("End00000")));
        EXPECT_EQ(wxNOT_FOUND, PaneText().Find(wxS("'End0")));
        checked = true;
    });
    const int status = apprun::RunUntilTheProgramEnds();
    EXPECT_TRUE(checked);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(wxGetApp().IsEnding());
    guitest::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, "every window to go");
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), &BuildImports);
        return true;
    };
    options.args = {std::string(ModelPath().utf8_str())};
    return options;
}
