// Keys typed right after Return, as a quick typist sends them: the whole line
// End, Up, Up, Return, Tab, 33, Return, Ctrl+S goes out at once, before the
// program has handled any of it. Return opens the rating page while the rest
// wait in the queue; they must reach the page the open put the keyboard on,
// whatever order the window manager's focus events come in. The progress
// shows over every open, as a loaded machine brings it up over the page's:
// what is typed while it shows is kept for the page. Started on a copy of
// the sample, on a bare display and under a window manager.
//
// Keys typed ahead never answer a box the user has not seen: typed while a
// save or an open waits for another program, or held across a page's
// opening ahead of a key that asks a question, the box that comes up waits
// for what is typed once it shows.
#include "BoxAnswers.h"
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "platform/ToolkitFunction.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "HeldWriter.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

/// The item's value on "Price rating" as the saved file holds it.
std::string StoredPrice(const wxString& item, const wxString& path = ModelPath()) {
    const wxString sql = wxS("SELECT v.Val FROM RulerValues v JOIN Ruler r ON r.ID = v.RulerID JOIN Alternative a ON "
                             "a.ID = v.AlternativeID WHERE r.Name = 'Price rating' AND a.Name = '") +
                         item + wxS("'");
    return testfiles::Rows(path, sql.utf8_str());
}

/// The texts of the progress dialogs that took the keyboard: one that does
/// is what the keys typed while it shows are aimed at, and they would go
/// with it.
class ProgressFocusWatch : public wxEventFilter {
public:
    ProgressFocusWatch() { wxEvtHandler::AddFilter(this); }
    ~ProgressFocusWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive())
            if (auto* dialog = wxDynamicCast(event.GetEventObject(), wxGenericProgressDialog))
                taken_.push_back(dialog->GetMessage());
        return Event_Skip;
    }
    const std::vector<wxString>& Taken() const { return taken_; }

private:
    std::vector<wxString> taken_;
};

/// What became of a box that a key typed once it showed was to answer.
struct BoxSeen {
    bool up = false;
    bool answeredEarlier = false;
    bool answeredByTheKey = false;
};

/// Shows the box for real; once it is on screen with the keyboard, all that
/// was queued before has run and it has been up long enough to be read,
/// presses key there, as a user who has read it does. A box deaf to the key is answered as a click on its close
/// button would.
guitest::ModalScript::Answer PressOnceShown(int key, BoxSeen* seen) {
    return [key, seen](wxDialog* box) {
        const int answers = boxanswers::Count();
        box->CallAfter([key, seen, box, answers] {
            // Nothing activates a new window on a bare display: do what a
            // window manager does.
            static const auto present = FindToolkitFunction<void (*)(void*)>("gtk_window_present");
            seen->up = guitest::PumpUntil(
                [&] {
                    if (boxanswers::Count() == answers && box->GetHandle() && !boxanswers::OnScreenWithTheKeyboard(box))
                        present(box->GetHandle());
                    return boxanswers::Count() > answers || boxanswers::OnScreenWithTheKeyboard(box);
                },
                "the box on screen with the keyboard");
            guitest::Settle();
            seen->answeredEarlier = boxanswers::Count() > answers;
            if (!seen->up || seen->answeredEarlier)
                return;
            if (guitest::WaitUntilSeen(box)) {
                wxUIActionSimulator keys;
                keys.Char(key);
                seen->answeredByTheKey =
                    guitest::PumpUntil([&] { return boxanswers::Count() > answers; }, "the key to answer");
            }
            static const auto respond = FindToolkitFunction<void (*)(void*, int)>("gtk_dialog_response");
            constexpr int kGtkResponseDeleteEvent = -4;
            if (!seen->answeredByTheKey)
                respond(box->GetHandle(), kGtkResponseDeleteEvent);
        });
        return wxID_NONE;
    };
}

wxWindow* ShownProgress() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
            return window;
    return nullptr;
}

/// Types the keys once, the first time a progress dialog shows.
class TypeUnderProgress {
public:
    explicit TypeUnderProgress(std::vector<int> keys) : keys_(std::move(keys)) {
        watch_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (typed_ || !ShownProgress())
                return;
            typed_ = true;
            wxUIActionSimulator typist;
            for (int key : keys_)
                typist.Char(key);
        });
        watch_.Start(10);
    }
    bool Typed() const { return typed_; }

private:
    std::vector<int> keys_;
    wxTimer watch_;
    bool typed_ = false;
};

// A change another program holds in its cache: the file cannot be replaced.
const char* const kHeldRenames = "BEGIN IMMEDIATE; UPDATE Alternative SET Name = Name || ' (never committed)'";
// The same spilled into the file under its write lock: it cannot be read.
const char* const kSpillingRenames =
    "PRAGMA cache_size=5; BEGIN; UPDATE Alternative SET Name = Name || ' (never committed)'; CREATE TABLE Pad(x); "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO Pad SELECT "
    "randomblob(1000) FROM n";

} // namespace

TEST(FrameKeysAhead, KeysTypedRightAfterReturnReachThePageAndCtrlSSavesThem) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->GetModel() && !frame->IsBusy(); }, "the model open"));
    KZTreeCtrl* tree = frame->GetTree();
    // Where a user starts typing: the window shows the tree with the
    // keyboard, the window manager has given the window the keyboard.
    const bool managed = std::getenv("ORVEX_WINDOW_MANAGER") != nullptr;
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree) && (!managed || frame->IsActive()); },
                                   "the keyboard in the tree"));
    ASSERT_EQ("85.0", StoredPrice(wxS("Hilltop House")));
    const ino_t before = testfiles::InodeOf(ModelPath());

    // No wait between the keys: none is handled before the last is sent.
    ProgressFocusWatch progressFocus;
    wxUIActionSimulator keys;
    const int kLine[] = {WXK_END, WXK_UP, WXK_UP, WXK_RETURN, WXK_TAB, '3', '3', WXK_RETURN};
    for (int key : kLine)
        keys.Char(key);
    keys.Char('s', wxMOD_CONTROL);

    const bool saved =
        guitest::PumpUntil([&] { return testfiles::InodeOf(ModelPath()) != before; }, "Ctrl+S to save the model");
    const RulerView* ruler = frame->GetController().GetCurrentEditor();
    EXPECT_TRUE(ruler && ruler->GetMeasurement() && ruler->GetMeasurement()->GetName() == wxS("Price rating"))
        << "Return did not open the Price rating page";
    const wxWindow* focus = wxWindow::FindFocus();
    ASSERT_TRUE(saved) << "the keyboard is in " << (focus ? focus->GetName() : wxString("nothing"));
    guitest::Settle();
    EXPECT_EQ("33.0", StoredPrice(wxS("Hilltop House")));
    EXPECT_EQ("40.0", StoredPrice(wxS("Maple Street Cottage")));
    EXPECT_EQ("25.0", StoredPrice(wxS("Riverside Apartment")));
    EXPECT_FALSE(frame->GetModel()->IsModified());
    EXPECT_FALSE(frame->AnyRulerModified());
    for (const wxString& message : progressFocus.Taken())
        ADD_FAILURE() << "the progress \"" << message << "\" took the keyboard from the page";
}

// Ctrl+S and Ctrl+O of a file another program is writing, with keys typed
// while the step waits: the refusal stays up until a key typed once it
// shows answers it, and the model stays as it was.
TEST(FrameKeysAhead, KeysTypedWhileASaveOrAnOpenWaitsNeverAnswerTheBoxItEndsIn) {
    ASSERT_TRUE(boxanswers::Start());
    MainFrame* frame = apprun::Frame();
    enum class Step { Save, Open };
    struct Case {
        const char* what;
        Step step;
        const char* writer;
        std::vector<int> typed;
    };
    const Case cases[] = {
        {"Return during a save's wait", Step::Save, kHeldRenames, {WXK_RETURN}},
        {"Up Up during a save's wait", Step::Save, kHeldRenames, {WXK_UP, WXK_UP}},
        {"Up Return during an open's wait", Step::Open, kSpillingRenames, {WXK_UP, WXK_RETURN}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = testenv::TempDir() + wxString::Format(wxS("/Held%d.orvex"), ++index);
        ASSERT_TRUE(apprun::CopySample(path));
        if (c.step == Step::Save) {
            if (apprun::OpenModel() && (apprun::OpenModel()->IsModified() || frame->AnyRulerModified()))
                apprun::Boxes().Then(wxID_NO);
            ASSERT_TRUE(frame->OpenModelFile(path));
            ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxString::Format(wxS("Typed ahead %d"), index)));
        }
        Model* model = apprun::OpenModel();
        testfiles::HeldWriter writer(path, c.writer);
        ASSERT_TRUE(writer.Holding());
        const std::string file = apprun::Bytes(path);

        BoxSeen seen;
        size_t boxes = apprun::Boxes().Messages().size();
        // The open asks first about the unsaved change of the case before.
        if (c.step == Step::Open && model && (model->IsModified() || frame->AnyRulerModified())) {
            apprun::Boxes().Then(wxID_NO);
            ++boxes;
        }
        apprun::Boxes().Then(PressOnceShown(WXK_RETURN, &seen));
        TypeUnderProgress typist(c.typed);
        {
            const auto chooser = apprun::ChooseToOpen(path);
            apprun::PressCtrl(c.step == Step::Save ? 's' : 'o');
            ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the refusal"));
        }
        EXPECT_TRUE(typist.Typed());
        EXPECT_TRUE(seen.up);
        EXPECT_FALSE(seen.answeredEarlier) << "the refusal was answered by a key typed before it showed";
        EXPECT_TRUE(seen.answeredByTheKey) << "the refusal did not answer Return";
        const wxString busy =
            (c.step == Step::Save ? wxS("The model was not saved: the model file '") : wxS("The model file '")) + path +
            wxS("' is being written by another program.  Try again when it is done.");
        EXPECT_EQ(busy, apprun::Boxes().Messages().back());
        EXPECT_TRUE(file == apprun::Bytes(path)) << "the model file was written";
        if (c.step == Step::Save) {
            EXPECT_EQ(model, apprun::OpenModel());
            EXPECT_TRUE(model->IsModified());
        }
        // The box had the keyboard; a window manager gives it back to the
        // window once the box goes, and a bare display has none.
        frame->Raise();
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// The line typed at once from the tree: Return opens the rating page under
// its progress, the value follows, and Ctrl+N, handed on once the page is
// open, asks whether to save. The question answers the key typed once it
// shows: Escape keeps the model as it is, Return saves it.
TEST(FrameKeysAhead, AQuestionAskedByAKeyTypedAheadAnswersTheKeysTypedOnceItShows) {
    ASSERT_TRUE(boxanswers::Start());
    MainFrame* frame = apprun::Frame();
    struct Case {
        int answer;
        const char* value;
        bool saved;
    };
    const Case cases[] = {
        {WXK_ESCAPE, "44", false},
        {WXK_RETURN, "55", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == WXK_ESCAPE ? "Escape" : "Return");
        const wxString path = testenv::TempDir() + wxString::Format(wxS("/Asked%d.orvex"), ++index);
        ASSERT_TRUE(apprun::CopySample(path));
        if (apprun::OpenModel() && (apprun::OpenModel()->IsModified() || frame->AnyRulerModified()))
            apprun::Boxes().Then(wxID_NO);
        ASSERT_TRUE(frame->OpenModelFile(path));
        Model* model = apprun::OpenModel();
        KZTreeCtrl* tree = frame->GetTree();
        ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree) && !frame->IsBusy(); },
                                       "the keyboard in the tree"));

        BoxSeen seen;
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(PressOnceShown(c.answer, &seen));
        wxUIActionSimulator keys;
        const int kLine[] = {WXK_END, WXK_UP, WXK_UP, WXK_RETURN, WXK_TAB, c.value[0], c.value[1], WXK_RETURN};
        for (int key : kLine)
            keys.Char(key);
        keys.Char('n', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the question"));
        EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());
        EXPECT_TRUE(seen.up);
        EXPECT_FALSE(seen.answeredEarlier);
        EXPECT_TRUE(seen.answeredByTheKey) << "the question did not answer the key typed once it showed";
        frame->Raise();
        guitest::Settle();
        if (c.saved) {
            EXPECT_EQ(std::string(c.value) + ".0", StoredPrice(wxS("Hilltop House"), path));
            EXPECT_NE(path, frame->GetModelFile().GetUserPath());
        } else {
            EXPECT_EQ(model, apprun::OpenModel());
            EXPECT_EQ(path, frame->GetModelFile().GetUserPath());
            EXPECT_TRUE(model->IsModified() || frame->AnyRulerModified());
        }
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        // The window is disabled under the progress while the page opens,
        // and the keys typed ahead reach it then.
        ProgressShower::SetDelayMilliseconds(0);
        return apprun::CopySample(ModelPath());
    };
    return options;
}
