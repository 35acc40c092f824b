// The desktop's logout: SIGTERM ends the program as Close does but without
// a question, even with a message box up, and the rulers' edits stay in the
// working copy for the next start.
#include "OrvexAppRun.h"

#include "app/Application.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "platform/InstanceHandOver.h"
#include "platform/ProductSettingsKeys.h"
#include "tests/model/XmlModelFixture.h"
#include "views/rulers/RulerView.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace xmltest;

wxString WorkPath() {
    return testenv::TempDir() + wxS("/models/Work.orvex");
}

void BuildWork(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
}

Measurement* Price(Model* model) {
    Criterion* cost = model->GetRootCriterion()->FindChildByName(wxS("Cost"));
    return cost && cost->GetMeasurementCount() > 0 ? cost->GetMeasurement(0) : nullptr;
}

/// The value the file at path holds for House on the Price ruler; NaN when
/// it cannot be read.
double HouseValueIn(const wxString& path) {
    Model model;
    if (model.Open(path) != 0 || !model.GetRootCriterion())
        return std::nan("");
    Criterion* cost = apprun::FindCriterion(&model, wxS("Cost"), true);
    Measurement* price = cost && cost->GetMeasurementCount() > 0 ? cost->GetMeasurement(0) : nullptr;
    double value = std::nan("");
    EXPECT_NE(nullptr, price) << path;
    if (price) {
        model.LoadPositions(price);
        for (size_t i = 0; i < price->GetPositionCount(); ++i)
            if (Position* p = price->GetPosition(i); p && p->GetItemName() == wxS("House"))
                value = p->GetValue();
        EXPECT_GT(price->GetPositionCount(), 0u) << path;
    }
    model.Close();
    return value;
}

/// The lock files of the single-instance names in the per-user folder.
size_t LockFiles() {
    wxArrayString files;
    wxDir::GetAllFiles(InstanceHandOver::RuntimeFolder(), &files, wxS("*Orvex*"), wxDIR_FILES | wxDIR_HIDDEN);
    return files.size();
}

TEST(FrameEndSignal, SigtermUnderAMessageBoxKeepsTheRulersEditsAndEndsTheLoopWithZero) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(frame->GetController().OpenEditor(Price(model), true));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    guitest::Settle();

    // A drag, as the user makes it, leaves House elsewhere on the ruler,
    // unsaved.
    Position* house = ruler->FindPositionByName(wxS("House"));
    ASSERT_NE(nullptr, house);
    const RulerRect rect = ruler->LabelRect(house);
    const wxPoint p(rect.x + rect.width / 2, rect.y + rect.height / 2);
    for (const auto& step : {std::make_pair(wxEVT_LEFT_DOWN, 0), std::make_pair(wxEVT_MOTION, 15),
                             std::make_pair(wxEVT_MOTION, 60), std::make_pair(wxEVT_LEFT_UP, 60)}) {
        wxMouseEvent event(step.first);
        event.m_x = p.x + step.second;
        event.m_y = p.y;
        event.m_leftDown = step.first != wxEVT_LEFT_UP;
        event.SetEventObject(ruler);
        ruler->GetEventHandler()->ProcessEvent(event);
    }
    ASSERT_TRUE(ruler->IsModified());
    const double moved = ruler->FindPositionByName(wxS("House"))->GetValue();
    ASSERT_NE(40.0, moved);

    const wxString working = frame->GetModelFile().GetWorkingPath();
    const std::string userBytes = apprun::Bytes(WorkPath());
    const wxString socket = InstanceHandOver::SocketPath(InstanceHandOver::RuntimeFolder());
    ASSERT_TRUE(wxFileName::Exists(socket, wxFILE_EXISTS_ANY));
    ASSERT_GT(LockFiles(), 0u);

    // New Model asks about the unsaved ruler; the logout comes while the
    // real box is up, and nobody answers it.
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then([](wxDialog*) {
        kill(getpid(), SIGTERM);
        return static_cast<int>(wxID_NONE);
    });
    frame->CallAfter([] { apprun::Command(CommandIds::FileNewModel); });

    // The program's own main loop, as at a real logout; a safety net stops
    // it should it never end.
    const int status = apprun::RunUntilTheProgramEnds();
    EXPECT_EQ(0, status);
    EXPECT_TRUE(wxGetApp().IsEnding());

    // One question, cancelled; nothing asked after it.
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());
    // The window was closed; the toolkit deletes it once its loop has let go.
    guitest::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, "every window to go");
    EXPECT_EQ(nullptr, apprun::Frame());

    // The user's file is as it was; the working copy holds the drag, with
    // the side file that names the model for the next start, both kept out
    // of the temporary folder that a boot may empty.
    EXPECT_EQ(userBytes, apprun::Bytes(WorkPath()));
    EXPECT_FALSE(wxFileName::FileExists(working));
    const wxString kept = testenv::StateHome() + wxS("/orvex-uvr/") + wxFileName(working).GetFullName() + wxS(".orvex");
    ASSERT_TRUE(wxFileName::FileExists(kept));
    const wxFileName name(kept);
    EXPECT_TRUE(wxFileName::FileExists(name.GetPathWithSep() + wxS(".") + name.GetFullName() + wxS(".model")));
    wxArrayString left;
    wxDir::GetAllFiles(testenv::TempDir(), &left, wxS("*OVX*"), wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_TRUE(left.IsEmpty()) << left[0];
    EXPECT_NEAR(moved, HouseValueIn(kept), 1e-9);
    EXPECT_NEAR(40.0, HouseValueIn(WorkPath()), 1e-9);

    // No socket and no lock: the next start is a first copy.
    EXPECT_FALSE(wxFileName::Exists(socket, wxFILE_EXISTS_ANY));
    EXPECT_EQ(0u, LockFiles());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(WorkPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(WorkPath(), BuildWork);
        return wxFileName::FileExists(WorkPath());
    };
    return options;
}
