// Files handed over by a second copy while the main window is busy: under
// the splash, the toolkit's own message box and file chooser, a ruler's
// context menu, a report's progress, the error box of a failed open, behind
// a flood of silent connections; the warnings a damaged file opens with;
// and a path with a ".." after a link, judged by the file it leads to.
#include "OrvexAppRun.h"
#include "TestFiles.h"
#include "TreeKeys.h"

#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "dialogs/WinAbout.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "platform/InstanceHandOver.h"
#include "tests/model/XmlModelFixture.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"
#include "views/tree/TreeNodeData.h"

#include "FileTriggers.h"
#include "ScopedSeam.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/wxsqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace xmltest;
using InstanceHandOver::HandOverResult;
namespace ids = CommandIds;

wxString Folder() {
    return testenv::TempDir() + wxS("/models");
}
wxString GoodPath() {
    return Folder() + wxS("/Good.orvex");
}
wxString OtherPath() {
    return Folder() + wxS("/Other.orvex");
}
wxString BrokenPath() {
    return Folder() + wxS("/Broken.orvex");
}
wxString NullsPath() {
    return Folder() + wxS("/Nulls.orvex");
}

wxString UserPath() {
    return apprun::Frame()->GetModelFile().GetUserPath();
}

wxString SocketPath() {
    return InstanceHandOver::SocketPath(InstanceHandOver::RuntimeFolder());
}

/// Hands a path over from another thread, as a second copy would, while the
/// loop of whatever is up runs.
HandOverResult HandOver(const wxString& path) {
    std::atomic<bool> done{false};
    HandOverResult result = HandOverResult::NoServer;
    std::thread copy([&] {
        result = InstanceHandOver::SendRequest(SocketPath(), path);
        done = true;
    });
    guitest::PumpUntil([&] { return done.load(); }, "the second copy's answer");
    copy.join();
    return result;
}

/// The line the output pane gets for a hand-over that a later one replaced.
wxString ReplacedLine(const wxString& earlier, const wxString& later) {
    return wxS("The model file '") + earlier + wxS("' was not opened: '") + later +
           wxS("' came after it while Orvex was busy.");
}

/// Keeps the splash's two seconds from running out before the first test:
/// a loaded machine can spend them starting up. The splash's own timer event
/// is kept and handed back when the test lets the time run out.
class SplashClock final : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (!held_ || event.GetEventType() != wxEVT_TIMER || !dynamic_cast<WinAbout*>(event.GetEventObject()))
            return Event_Skip;
        splash_ = static_cast<WinAbout*>(event.GetEventObject());
        expired_.reset(event.Clone());
        return Event_Processed;
    }
    /// The splash goes as its time running out ends it, now or when it does.
    void RunOut() {
        held_ = false;
        if (splash_ && expired_)
            splash_->GetEventHandler()->QueueEvent(expired_.release());
    }

private:
    bool held_ = true;
    wxWeakRef<WinAbout> splash_;
    std::unique_ptr<wxEvent> expired_;
};
SplashClock g_splashClock;

/// The splash is held for its own test alone, whichever tests run.
class SplashHeldForItsTest final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        if (std::string(test.name()) != "TwoHandOversUnderTheSplashOpenTheLastAndNameTheOther")
            g_splashClock.RunOut();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { g_splashClock.RunOut(); }
};

WinAbout* ShownSplash() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* about = dynamic_cast<WinAbout*>(w); about && about->IsShown() && !about->IsBeingDeleted())
            return about;
    return nullptr;
}

/// Ends a box or chooser of the toolkit's own, which no wxDialog call ends:
/// the toolkit is in the process already, only its headers are not.
void Respond(wxDialog* dialog) {
    using ResponseFunction = void (*)(void*, int);
    const auto respond = reinterpret_cast<ResponseFunction>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    ASSERT_NE(nullptr, respond);
    ASSERT_NE(nullptr, dialog->GetHandle());
    const int gtkResponseCancel = -6;
    respond(dialog->GetHandle(), gtkResponseCancel);
}

/// Criteria, alternatives and a rating: a tree with nodes of every kind.
void BuildGood(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"), wxS("Near the river"));
    Alternative* flat = AddAlternative(model, wxS("Flat"), wxS("Top floor"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    AddCriterion(model, model.GetRootCriterion(), wxS("Size"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
}

/// Every node of the tree, depth first.
std::vector<wxTreeItemId> Nodes(KZTreeCtrl* tree) {
    std::vector<wxTreeItemId> nodes;
    std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
        nodes.push_back(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            walk(child);
    };
    if (tree->GetRootItem().IsOk())
        walk(tree->GetRootItem());
    return nodes;
}

// First of all, while the start-up splash is still up: of two files handed
// over then, the later opens once the splash has gone and the earlier is
// named in the output pane.
TEST(FrameHandOver, TwoHandOversUnderTheSplashOpenTheLastAndNameTheOther) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, ShownSplash()) << "the splash went before the first test";
    const wxString before = UserPath();
    EXPECT_EQ(HandOverResult::Delivered, HandOver(GoodPath()));
    EXPECT_EQ(HandOverResult::Delivered, HandOver(OtherPath()));
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->GetPendingDrop() == OtherPath() || UserPath() != before; }));
    EXPECT_NE(nullptr, ShownSplash());
    EXPECT_EQ(before, UserPath()) << "opened under the splash";

    g_splashClock.RunOut();
    ASSERT_TRUE(guitest::PumpUntil([&] { return UserPath() == OtherPath(); }));
    EXPECT_EQ(nullptr, ShownSplash());
    EXPECT_TRUE(frame->GetPendingDrop().empty());
    const wxString output = frame->GetOutputText()->GetValue();
    EXPECT_TRUE(output.Contains(ReplacedLine(GoodPath(), OtherPath()))) << output;
}

TEST(FrameHandOver, WaitsUnderTheToolkitsOwnBoxAndChooser) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->GetModel());
    ASSERT_FALSE(frame->IsBusy());

    // Not inside an open, close or save: only the modal window holds it.
    struct Case {
        const char* what;
        std::function<void()> show;
        wxString handed;
        int hooks; // the chooser is announced twice: as itself and as a dialog
    };
    const Case cases[] = {
        {"message box", [] { wxMessageBox(wxS("Busy"), wxS("Orvex UVR"), wxOK, apprun::Frame()); }, GoodPath(), 1},
        {"file chooser",
         [] {
             wxFileDialog chooser(apprun::Frame(), wxS("Choose"), Folder());
             chooser.ShowModal();
         },
         OtherPath(), 2},
    };
    for (const Case& c : cases) {
        const wxString before = UserPath();
        bool heldUnder = false;
        apprun::Boxes().Then([&](wxDialog* dialog) {
            dialog->CallAfter([&, dialog] {
                EXPECT_TRUE(frame->IsBusy()) << c.what;
                EXPECT_EQ(HandOverResult::Delivered, HandOver(c.handed)) << c.what;
                guitest::PumpUntil([&] { return frame->GetPendingDrop() == c.handed; }, "the held hand-over");
                guitest::Settle();
                heldUnder = UserPath() == before;
                Respond(dialog);
            });
            return wxID_NONE; // shown for real
        });
        for (int i = 1; i < c.hooks; ++i)
            apprun::Boxes().Then([](wxDialog*) { return wxID_NONE; });
        c.show();
        EXPECT_TRUE(heldUnder) << c.what << ": the model was replaced under it";
        EXPECT_TRUE(guitest::PumpUntil([&] { return UserPath() == c.handed; })) << c.what;
        EXPECT_TRUE(frame->GetPendingDrop().empty()) << c.what;
    }
}

// A right click on a ruler opens its context menu, whose loop runs events
// until it closes: a file handed over then waits, and the ruler and its
// menu stay over the model they were made for.
TEST(FrameHandOver, UnderARulersContextMenuTheHandOverWaitsForTheMenuToClose) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(frame->OpenModelFile(GoodPath()));
    Model* model = frame->GetModel();
    Criterion* cost = model->GetRootCriterion()->FindChildByName(wxS("Cost"));
    ASSERT_TRUE(cost && cost->GetMeasurementCount() > 0);
    ASSERT_TRUE(frame->GetController().OpenEditor(cost->GetMeasurement(0), true));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    ASSERT_TRUE(guitest::PumpUntil([&] { return ruler->GetScaleWidth() > 0 && ruler->IsShownOnScreen(); }));
    guitest::Settle();

    bool menuSeen = false;
    bool menuClosed = false;
    bool heldUnder = false;
    auto underTheMenu = [&](wxMenuEvent& event) {
        event.Skip();
        if (!event.IsPopup() || menuSeen)
            return;
        menuSeen = true;
        ruler->CallAfter([&] {
            EXPECT_TRUE(frame->IsBusy());
            EXPECT_EQ(HandOverResult::Delivered, HandOver(OtherPath()));
            guitest::PumpUntil([&] { return frame->GetPendingDrop() == OtherPath() || UserPath() != GoodPath(); },
                               "the held hand-over");
            guitest::Settle();
            heldUnder = UserPath() == GoodPath() && frame->GetModel() == model &&
                        frame->GetController().GetCurrentEditor() == ruler;
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
    };
    auto closed = [&](wxMenuEvent& event) {
        event.Skip();
        menuClosed = menuClosed || (menuSeen && event.IsPopup());
    };
    ruler->Bind(wxEVT_MENU_OPEN, underTheMenu);
    ruler->Bind(wxEVT_MENU_CLOSE, closed);
    const wxPoint middle(ruler->GetClientSize().x / 2, ruler->GetClientSize().y / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(ruler->ClientToScreen(middle));
    guitest::Settle();
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    const wxWeakRef<RulerView> alive(ruler);
    ASSERT_TRUE(guitest::PumpUntil([&] { return menuClosed; }, "the menu shown and closed"));
    // The held open may have run already, closing the ruler's page.
    if (alive) {
        ruler->Unbind(wxEVT_MENU_OPEN, underTheMenu);
        ruler->Unbind(wxEVT_MENU_CLOSE, closed);
    }
    EXPECT_TRUE(heldUnder) << "the model was replaced under the menu";

    EXPECT_TRUE(guitest::PumpUntil([&] { return UserPath() == OtherPath(); }));
    EXPECT_TRUE(frame->GetPendingDrop().empty());
    EXPECT_EQ(wxS("Other"), frame->GetModel()->GetName());
}

/// Runs an action once, from inside the first event that a shown progress
/// dialog with the given words in its message handles.
class UnderProgress : public wxEventFilter {
public:
    UnderProgress(const wxString& words, std::function<void()> action) : words_(words), action_(std::move(action)) {
        wxEvtHandler::AddFilter(this);
    }
    ~UnderProgress() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* dialog = window ? dynamic_cast<wxGenericProgressDialog*>(wxGetTopLevelParent(window)) : nullptr;
        if (action_ && dialog && dialog->IsShown() && dialog->GetMessage().Contains(words_))
            std::exchange(action_, nullptr)();
        return Event_Skip;
    }
    bool Ran() const { return !action_; }

private:
    wxString words_;
    std::function<void()> action_;
};

// The report reads the model under a progress dialog that lets events run
// before the report itself is modal: a file handed over then waits for the
// report to close.
TEST(FrameHandOver, DuringTheReportsProgressTheHandOverWaitsForTheReportToClose) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(frame->OpenModelFile(GoodPath()));
    frame->GetModel()->SetWeightsStale(false);
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);

    // The server's thread hands the path to this one whenever the loop next
    // runs, and the progress runs it: the hand-over arrives here as it does
    // then, from inside an event the progress let through.
    bool heldAtOnce = false;
    UnderProgress handOver(wxS("report"), [&] {
        const wxString other = OtherPath();
        frame->OpenDroppedFiles(wxArrayString(1, &other));
        heldAtOnce = frame->GetPendingDrop() == OtherPath() && UserPath() == GoodPath();
    });
    bool heldUnder = false;
    apprun::Boxes().Then([&](wxDialog* report) {
        report->CallAfter([&, report] {
            guitest::Settle();
            heldUnder = frame->GetPendingDrop() == OtherPath() && UserPath() == GoodPath();
            report->EndModal(wxID_CANCEL);
        });
        return wxID_NONE; // shown for real
    });
    ASSERT_TRUE(apprun::Command(ids::ModelShowRatings));
    ASSERT_TRUE(handOver.Ran()) << "no progress was shown";
    EXPECT_TRUE(heldAtOnce) << "the model was replaced under the progress";
    EXPECT_TRUE(heldUnder) << "the model was replaced under the report";
    EXPECT_EQ(0u, apprun::Boxes().Pending());

    EXPECT_TRUE(guitest::PumpUntil([&] { return UserPath() == OtherPath(); }));
    EXPECT_TRUE(frame->GetPendingDrop().empty());
}

// A good model handed over (twice) while the failed open's error box is up
// opens after OK, and the failed open's clean-up leaves it alone.
TEST(FrameHandOver, UnderAFailedOpensBoxTheLastHandOverOpensAfterOK) {
    // The broken file's trigger refuses its new user.
    const auto triggers = filetriggers::AllowInEveryFile();
    MainFrame* frame = apprun::Frame();
    const size_t seen = apprun::Boxes().Messages().size();
    bool heldUnder = false;
    apprun::Boxes().Then([&](wxDialog* box) {
        box->CallAfter([&, box] {
            EXPECT_EQ(HandOverResult::Delivered, HandOver(OtherPath()));
            EXPECT_EQ(HandOverResult::Delivered, HandOver(GoodPath()));
            guitest::PumpUntil([&] { return frame->GetPendingDrop() == GoodPath(); }, "the later hand-over held");
            guitest::Settle();
            heldUnder = frame->GetModelFile().GetUserPath() != GoodPath();
            Respond(box);
        });
        return wxID_NONE;
    });
    EXPECT_FALSE(frame->OpenModelFile(BrokenPath()));
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Unable to open the model."), apprun::Boxes().Messages().back());
    EXPECT_TRUE(heldUnder);

    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->GetModel() && UserPath() == GoodPath(); }));
    guitest::Settle();
    // One box in all: the replaced hand-over opened nothing, and is named.
    EXPECT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_TRUE(frame->GetOutputText()->GetValue().Contains(ReplacedLine(OtherPath(), GoodPath())));
    Model* model = frame->GetModel();
    EXPECT_EQ(wxS("Good"), model->GetName());
    EXPECT_EQ(wxS("Good"), frame->GetCaptionBar()->GetLeftText());
    KZTreeCtrl* tree = frame->GetTree();
    ASSERT_TRUE(tree->GetRootItem().IsOk());
    EXPECT_EQ(wxS("Good"), tree->GetItemText(tree->GetRootItem()));
    tree->ExpandAll();
    guitest::Settle();
    const std::vector<wxTreeItemId> nodes = Nodes(tree);
    ASSERT_GT(nodes.size(), 5u);

    // Hover and click every node for real, then ask each for its tooltip:
    // the nodes must belong to the model that is open.
    int tooltips = 0;
    auto count = [&](wxTreeEvent& event) {
        ++tooltips;
        event.Skip();
    };
    tree->Bind(wxEVT_TREE_ITEM_GETTOOLTIP, count);
    wxUIActionSimulator mouse;
    for (const wxTreeItemId& node : nodes) {
        wxRect rect;
        if (!tree->GetBoundingRect(node, rect, true))
            continue;
        mouse.MouseMove(tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
        guitest::Settle();
        mouse.MouseClick();
        guitest::Settle();
        ASSERT_EQ(model, frame->GetModel());
    }
    for (const wxTreeItemId& node : nodes) {
        wxTreeEvent tooltip(wxEVT_TREE_ITEM_GETTOOLTIP, tree, node);
        tree->GetEventHandler()->ProcessEvent(tooltip);
        TreeNodeData* data = tree->GetNodeData(node);
        if (data && data->GetItem()) {
            EXPECT_EQ(data->GetItem()->GetComments(), tooltip.GetLabel()) << tree->GetItemText(node);
        }
    }
    tree->Unbind(wxEVT_TREE_ITEM_GETTOOLTIP, count);
    EXPECT_GT(tooltips, static_cast<int>(nodes.size()));
    EXPECT_TRUE(tree->GetSelection().IsOk());
    guitest::SaveScreenshot(frame, wxS("handover_after_failed_open"));
}

// Peers that connect and say nothing, more than are read at once, neither
// hold the window nor keep a second copy's file out.
TEST(FrameHandOver, AFloodOfSilentConnectionsLetsASecondCopyThrough) {
    MainFrame* frame = apprun::Frame();
    ASSERT_EQ(GoodPath(), UserPath());
    std::vector<int> silent;
    for (size_t i = 0; i < 200; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketPath().fn_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))) << i;
        silent.push_back(fd);
    }
    EXPECT_EQ(HandOverResult::Delivered, HandOver(OtherPath()));
    EXPECT_TRUE(guitest::PumpUntil([&] { return UserPath() == OtherPath(); }));
    ASSERT_NE(nullptr, frame->GetModel());
    EXPECT_EQ(wxS("Other"), frame->GetModel()->GetName());
    for (int fd : silent)
        close(fd);
}

// Each warning of the file is a line in the output pane, and one notice
// gives their count; a sound file opens without either.
TEST(FrameHandOver, OpenWarningsGoToTheOutputPaneWithOneNotice) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(frame->OpenModelFile(NullsPath()));
    ASSERT_NE(nullptr, frame->GetModel());
    const wxArrayString& warnings = frame->GetModel()->GetOpenWarnings();
    ASSERT_EQ(1u, warnings.GetCount());
    EXPECT_EQ(wxS("The rating \"Price\" holds values that cannot be read; they are treated as missing."), warnings[0]);
    const wxString output = frame->GetOutputText()->GetValue();
    EXPECT_TRUE(output.Contains(wxS(": ") + warnings[0] + wxS("\n"))) << output;
    EXPECT_TRUE(frame->IsOutputPaneShown());
    guitest::Settle();
    ASSERT_EQ(1u, WinToast::GetOpenNotices().GetCount());
    auto* notice = dynamic_cast<WinToast*>(WinToast::GetOpenNotices().GetFirst()->GetData());
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ(wxS("Model opened with warnings"), notice->GetTitleText()->GetLabel());
    wxString message = notice->GetMessageText()->GetLabel();
    message.Replace(wxS("\n"), wxS(" ")); // wrapped to the notice's width
    EXPECT_EQ(wxS("The model opened with 1 warning. It is listed in the output pane."), message);
    guitest::PumpUntil([&] { return notice->GetPosition() == notice->GetTarget(); }, "the notice in place");
    guitest::SaveScreenshot(frame, wxS("handover_open_warnings"));
    guitest::SaveScreenshot(notice, wxS("handover_open_warnings_notice"));

    ASSERT_TRUE(frame->OpenModelFile(GoodPath()));
    guitest::Settle();
    EXPECT_TRUE(WinToast::GetOpenNotices().IsEmpty());
    EXPECT_FALSE(frame->GetOutputText()->GetValue().Contains(wxS("cannot be read")));
}

// No dialog is up in the middle of an open, yet the model is half replaced:
// a drop that comes then (here from the output pane being emptied on the
// way) waits for the open to end.
TEST(FrameHandOver, ADropInTheMiddleOfAnOpenWaitsForItsEnd) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(frame->OpenModelFile(GoodPath()));
    bool heldInside = false;
    bool dropped = false;
    auto drop = [&](wxCommandEvent& event) {
        event.Skip();
        if (dropped)
            return;
        dropped = true;
        const wxString other = OtherPath();
        frame->OpenDroppedFiles(wxArrayString(1, &other));
        heldInside = frame->GetPendingDrop() == OtherPath();
    };
    frame->GetOutputText()->Bind(wxEVT_TEXT, drop);
    EXPECT_TRUE(frame->OpenModelFile(NullsPath()));
    frame->GetOutputText()->Unbind(wxEVT_TEXT, drop);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(heldInside);
    EXPECT_EQ(NullsPath(), UserPath());
    EXPECT_TRUE(guitest::PumpUntil([&] { return UserPath() == OtherPath(); }));
    EXPECT_TRUE(frame->GetPendingDrop().empty());
}

/// The startup-notification messages sent on the display while it lives,
/// read on a connection of its own.
class StartupInfoWatch {
public:
    StartupInfoWatch() : display_(XOpenDisplay(nullptr)) {
        if (!display_)
            return;
        begin_ = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
        more_ = XInternAtom(display_, "_NET_STARTUP_INFO", False);
        XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
        XSync(display_, False);
        reader_ = std::thread([this] { Read(); });
    }
    ~StartupInfoWatch() {
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        if (display_)
            XCloseDisplay(display_);
    }
    bool IsOk() const { return display_ != nullptr; }
    std::vector<std::string> Messages() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return complete_;
    }

private:
    void Read() {
        pollfd watched{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != ClientMessage || event.xclient.format != 8)
                    continue;
                const XClientMessageEvent& part = event.xclient;
                if (part.message_type != begin_ && part.message_type != more_)
                    continue;
                std::string& text = partial_[part.window];
                if (part.message_type == begin_)
                    text.clear();
                // Up to 20 bytes a part; the message ends with its NUL.
                for (int i = 0; i < 20; ++i) {
                    if (part.data.b[i] == '\0') {
                        const std::lock_guard<std::mutex> lock(mutex_);
                        complete_.push_back(text);
                        partial_.erase(part.window);
                        break;
                    }
                    text += part.data.b[i];
                }
            }
            poll(&watched, 1, 20);
        }
    }

    Display* display_ = nullptr;
    Atom begin_ = 0;
    Atom more_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::map<Window, std::string> partial_;
    std::mutex mutex_;
    std::vector<std::string> complete_;
};

/// Starts the program as a launcher does, with a startup id; answers its
/// process id.
pid_t Launch(const wxString& file, const char* startupId) {
    const std::string program = ORVEX_PROGRAM;
    const std::string path(file.utf8_str());
    const pid_t child = fork();
    if (child == 0) {
        setenv("DESKTOP_STARTUP_ID", startupId, 1);
        execl(program.c_str(), program.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

/// The id of a process that has ended: a working copy named with it
/// belongs to nobody.
long EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

// A second start from the desktop: it hands over a copy a killed session
// left (named as a working copy, not "*.orvex") and ends the launcher's busy
// feedback before it exits; the running window's question about its
// unsaved model names that model.
TEST(FrameHandOver, ASecondStartHandsOverAKeptCopyAndEndsTheLaunchFeedback) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(frame->OpenModelFile(GoodPath()));
    frame->GetModel()->SetModified(true);
    const wxString left = testenv::TempDir() + wxString::Format(wxS("/~OVX%ld-Hd0001"), EndedProcess());
    ASSERT_TRUE(wxCopyFile(OtherPath(), left));

    StartupInfoWatch watch;
    ASSERT_TRUE(watch.IsOk());
    wxString asked;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            asked = box->GetMessage() + wxS("|") + box->GetExtendedMessage();
        return static_cast<int>(wxID_NO);
    });
    const char* id = "orvex-second-start_TIME0";
    const pid_t second = Launch(left, id);
    ASSERT_GT(second, 0);
    int status = 0;
    pid_t ended = 0;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            if (ended == 0)
                ended = waitpid(second, &status, WNOHANG);
            return ended == second && UserPath() == left;
        },
        "the second start to end and its file to open"));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(0, WEXITSTATUS(status));
    EXPECT_EQ(wxS("Save changes before closing?|The model '") + GoodPath() + wxS("' has changes that are not saved."),
              asked);

    const std::string removal = std::string("remove: ID=\"") + id + "\"";
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            for (const std::string& message : watch.Messages())
                if (message == removal)
                    return true;
            return false;
        },
        "the startup-complete message"));
}

// A second start hands the sample over: once it has opened, under the
// progress dialog too, the keyboard is in its tree, where End and Return
// open the last node's page.
TEST(FrameHandOver, AHandedOverFileOpensWithTheKeyboardInTheTree) {
    MainFrame* frame = apprun::Frame();
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    if (frame->GetModel() && frame->GetModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    const wxString sample = Folder() + wxS("/House Purchase.orvex");
    ASSERT_TRUE(wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), sample));
    const pid_t second = Launch(sample, "orvex-keyboard_TIME0");
    ASSERT_GT(second, 0);
    pid_t ended = 0;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            if (ended == 0)
                ended = waitpid(second, nullptr, WNOHANG);
            return ended == second && UserPath() == sample && !frame->IsBusy();
        },
        "the second start to end and its file to open"));
    apprun::Boxes().DropPending();
    guitest::Settle();
    EndAndReturnOpenTheLastPage(wxS("Size rating"));
}

// lx/link -> a/b: to the kernel lx/link/../m.orvex is lx/a/m.orvex, while
// its text with the ".." dropped names lx/m.orvex, another model.
wxString LinkFolder() {
    return Folder() + wxS("/lx");
}
wxString UpperPath() {
    return LinkFolder() + wxS("/m.orvex");
}
wxString LowerPath() {
    return LinkFolder() + wxS("/a/m.orvex");
}
const wxChar* const kThroughLink = wxS("link/../m.orvex");
// A file the window takes no model from: handed over after another, it
// shows when the one before it has been dealt with.
wxString NotesPath() {
    return Folder() + wxS("/notes.txt");
}

wxString RealPath(const wxString& path) {
    char* real = realpath(path.fn_str(), nullptr);
    const wxString answer = real ? wxString(real, wxConvFile) : wxString();
    free(real);
    return answer;
}

/// Starts the program from the folder with the argument as given.
pid_t LaunchIn(const wxString& folder, const wxString& argument) {
    const std::string program = ORVEX_PROGRAM;
    const std::string where(folder.fn_str());
    const std::string path(argument.fn_str());
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(where.c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

/// Whether the open model is the one with the alternative of that name.
bool OpenModelHas(const wxString& name) {
    Model* model = apprun::OpenModel();
    return model && model->FindAlternative(name);
}

// A path with a ".." after a link, from a second start in another folder or
// handed over as it is: the running window compares the file the kernel
// opens for it with the open model's. The same file is left open as it is,
// unsaved changes and all; another file opens, and its "Save changes?"
// comes first.
TEST(FrameHandOver, APathWithALinkIsComparedByTheFileItLeadsTo) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    enum class Way { SecondStart, HandedAsItIs };
    struct Case {
        const char* what;
        Way way;
        wxString open;
        wxString opened; // the user path after; the open one when nothing opens
    };
    const wxString asItIs = LinkFolder() + wxS("/") + kThroughLink;
    const Case kCases[] = {
        {"a second start, another file", Way::SecondStart, UpperPath(), RealPath(LowerPath())},
        {"a second start, the open file", Way::SecondStart, LowerPath(), LowerPath()},
        {"handed as it is, another file", Way::HandedAsItIs, UpperPath(), asItIs},
        {"handed as it is, the open file", Way::HandedAsItIs, LowerPath(), LowerPath()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (frame->GetModel())
            frame->GetModel()->SetModified(false);
        ASSERT_TRUE(frame->OpenModelFile(c.open));
        ASSERT_TRUE(guitest::PumpUntil([&] { return UserPath() == c.open && !frame->IsBusy(); }, "the model open"));
        frame->GetModel()->SetModified(true);
        const size_t asked = apprun::Boxes().Messages().size();
        const bool opens = c.opened != c.open;
        // Only an open asks about the unsaved model; a box for the same file
        // fails the test as unexpected.
        if (opens)
            apprun::Boxes().Then(wxID_NO);

        if (c.way == Way::SecondStart) {
            const pid_t second = LaunchIn(LinkFolder(), kThroughLink);
            ASSERT_GT(second, 0);
            pid_t ended = 0;
            ASSERT_TRUE(guitest::PumpUntil(
                [&] {
                    if (ended == 0)
                        ended = waitpid(second, nullptr, WNOHANG);
                    return ended == second;
                },
                "the second start to end"));
        } else {
            EXPECT_EQ(HandOverResult::Delivered, HandOver(asItIs));
        }
        if (opens) {
            EXPECT_TRUE(guitest::PumpUntil([&] { return UserPath() == c.opened && !frame->IsBusy(); },
                                           "the handed file to open"))
                << UserPath();
            EXPECT_TRUE(OpenModelHas(wxS("Lower")));
            EXPECT_EQ(asked + 1, apprun::Boxes().Messages().size());
        } else {
            // The window deals with what it is handed in turn: once the file
            // handed after has been dealt with, so has this one.
            EXPECT_EQ(HandOverResult::Delivered, HandOver(NotesPath()));
            bool through = false;
            wxTheApp->CallAfter([&through] { through = true; });
            ASSERT_TRUE(guitest::PumpUntil([&] { return through && !frame->IsBusy(); }, "the hand-overs dealt with"));
            EXPECT_EQ(c.open, UserPath());
            EXPECT_TRUE(frame->GetModel() && frame->GetModel()->IsModified()) << "opened anew";
            EXPECT_EQ(asked, apprun::Boxes().Messages().size());
        }
        EXPECT_TRUE(frame->GetPendingDrop().empty());
        apprun::Boxes().DropPending();
    }
    if (frame->GetModel())
        frame->GetModel()->SetModified(false);
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        wxEvtHandler::AddFilter(&g_splashClock);
        ::testing::UnitTest::GetInstance()->listeners().Append(new SplashHeldForItsTest);
        apprun::BuildModel(GoodPath(), BuildGood);
        apprun::BuildModel(OtherPath(), [](Model& model) { AddAlternative(model, wxS("Only")); });
        // A sound file that no user may log into: "Unable to open the model."
        apprun::BuildModel(BrokenPath(), BuildGood);
        testfiles::Sql(BrokenPath(), {"UPDATE DecisionMaker SET Name = 'Someone else'",
                                      "CREATE TRIGGER NoNewUsers BEFORE INSERT ON DecisionMaker "
                                      "BEGIN SELECT RAISE(ABORT, 'no new users'); END"});
        // A value that is NULL, as a NaN is stored.
        apprun::BuildModel(NullsPath(), BuildGood);
        testfiles::Sql(NullsPath(), {"UPDATE RulerValues SET Val = NULL WHERE AlternativeID = "
                                     "(SELECT ID FROM Alternative WHERE Name = 'House')"});
        if (!wxFileName::Mkdir(LinkFolder() + wxS("/a/b"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
            symlink("a/b", wxString(LinkFolder() + wxS("/link")).fn_str()) != 0)
            return false;
        apprun::BuildModel(UpperPath(), [](Model& model) { AddAlternative(model, wxS("Upper")); });
        apprun::BuildModel(LowerPath(), [](Model& model) { AddAlternative(model, wxS("Lower")); });
        wxFile notes;
        if (!notes.Create(NotesPath()) || !notes.Write(wxS("not a model\n")))
            return false;
        return !::testing::Test::HasFailure();
    };
    return options;
}
