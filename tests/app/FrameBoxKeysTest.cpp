// A key typed right after a command, before the box the command opens has
// appeared or in the moment after, before a person can have seen it, never
// answers that box: the box stays up until a key typed once it has been seen
// answers it. Each command is one a user types, each box one that comes up at
// once, with no progress first: the question about a file another program
// changed (Ctrl+S), the refusal of a read-only file (Ctrl+S), the question
// about unsaved changes (Ctrl+N, File > Close), Delete's question and the
// Solution window of a model with a missing rating (Model > Solve All...).
// The keys are sent by a connection of the test's own and timed by the X
// server, 0 to 400 ms after the command, so a busy program cannot change when
// they are typed. Started on a bare display and under a window manager.
#include "BoxAnswers.h"
#include "MenuKeys.h"
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "model/Model.h"
#include "platform/ToolkitFunction.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

// After the toolkit's headers: X11's macros clash with their names.
#include "ServerKeys.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

ServerKeys& Keys() {
    static ServerKeys keys;
    return keys;
}

// The box whose showing is to type a key, the key, and whether it was typed
// before the box came on screen.
wxDialog* g_typeAtShow = nullptr;
KeySym g_keyAtShow = NoSymbol;
bool g_typedAtShow = false;

// GTK has asked for the window to be shown when its map signal runs; the X
// server shows it later.
int TypeAtShow(void*, unsigned count, const void* values, void*) {
    static const auto objectOf = FindToolkitFunction<void* (*)(const void*)>("g_value_get_object");
    static const auto gdkWindowOf = FindToolkitFunction<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xidOf = FindToolkitFunction<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    wxDialog* box = g_typeAtShow;
    if (!box || count == 0 || objectOf(values) != box->GetHandle() || !gdkWindowOf(box->GetHandle()))
        return 1;
    g_typeAtShow = nullptr;
    g_typedAtShow = Keys().TypeBeforeItShows(xidOf(gdkWindowOf(box->GetHandle())), g_keyAtShow);
    return 1;
}

using EmissionHook = int (*)(void*, unsigned, const void*, void*);

// Runs hook at every emission of a widget's signal from now on, whichever
// widget; false when GTK offers no such hook.
bool HookEveryWidget(const char* signal, EmissionHook hook) {
    const auto widgetType = FindToolkitFunction<unsigned long (*)()>("gtk_widget_get_type");
    const auto lookup = FindToolkitFunction<unsigned (*)(const char*, unsigned long)>("g_signal_lookup");
    const auto addHook =
        FindToolkitFunction<unsigned long (*)(unsigned, unsigned, EmissionHook, void*, void (*)(void*))>(
            "g_signal_add_emission_hook");
    if (!widgetType || !lookup || !addHook)
        return false;
    return addHook(lookup(signal, widgetType()), 0, hook, nullptr, nullptr) != 0;
}

bool WatchingShows() {
    static const bool watching = [] {
        const auto objectOf = FindToolkitFunction<void* (*)(const void*)>("g_value_get_object");
        const auto xidOf = FindToolkitFunction<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
        return objectOf && xidOf && HookEveryWidget("map", &TypeAtShow);
    }();
    return watching;
}

// The box whose map event's server time is to be noted, and that time: when
// the X server had put it on screen, at the latest.
wxDialog* g_timeMap = nullptr;
std::optional<unsigned> g_mappedAt;

unsigned ServerTime(wxWindow* window) {
    static const auto gdkWindowOf = FindToolkitFunction<void* (*)(void*)>("gtk_widget_get_window");
    static const auto serverTime = FindToolkitFunction<unsigned (*)(void*)>("gdk_x11_get_server_time");
    return serverTime(gdkWindowOf(window->GetHandle()));
}

int NoteMapTime(void*, unsigned count, const void* values, void*) {
    static const auto objectOf = FindToolkitFunction<void* (*)(const void*)>("g_value_get_object");
    wxDialog* box = g_timeMap;
    if (box && count > 0 && objectOf(values) == box->GetHandle()) {
        g_timeMap = nullptr;
        g_mappedAt = ServerTime(box);
    }
    return 1;
}

bool WatchingMapTimes() {
    static const bool watching = [] {
        const auto serverTime = FindToolkitFunction<unsigned (*)(void*)>("gdk_x11_get_server_time");
        return serverTime && HookEveryWidget("map-event", &NoteMapTime);
    }();
    return watching;
}

/// Waits until the box is on screen with the keyboard, or answered first;
/// nothing activates a new window on a bare display, so it does what a
/// window manager does. Whether either came.
bool UpWithTheKeyboard(const wxWeakRef<wxDialog>& box, const std::function<bool()>& answered) {
    static const auto present = FindToolkitFunction<void (*)(void*)>("gtk_window_present");
    return guitest::PumpUntil(
        [&] {
            if (!answered() && box->GetHandle() && !boxanswers::OnScreenWithTheKeyboard(box))
                present(box->GetHandle());
            return answered() || boxanswers::OnScreenWithTheKeyboard(box);
        },
        "the box on screen with the keyboard");
}

/// Ends a box deaf to the keys as its close button would.
void CloseAsItsButtonWould(wxDialog* box, bool messageBox) {
    static const auto respond = FindToolkitFunction<void (*)(void*, int)>("gtk_dialog_response");
    constexpr int kGtkResponseDeleteEvent = -4;
    if (messageBox)
        respond(box->GetHandle(), kGtkResponseDeleteEvent);
    else
        box->EndModal(wxID_CANCEL);
}

/// What became of the box.
struct BoxSeen {
    bool up = false;
    bool answeredEarly = false;
    bool answeredByTheKey = false;
    wxString screenshot;
    // What a solution window said, once it showed.
    wxArrayString said;
};

/// Shows the box for real once every key sent has been typed, as the box
/// of a command slower than the typist is; with atShow, that key is typed
/// once the box is asked for, before it is on screen. Once it is on screen with the
/// keyboard and the keys typed before have all been read, it must still be
/// there; then the key, typed by the user who has read it, answers it. A box
/// deaf to the key is closed as its close button would.
guitest::ModalScript::Answer AnswerOnceShown(int key, BoxSeen* seen, const wxString& picture,
                                             KeySym atShow = NoSymbol) {
    return [key, seen, picture, atShow](wxDialog* box) {
        Keys().Typed();
        g_typeAtShow = atShow != NoSymbol ? box : nullptr;
        g_keyAtShow = atShow;
        g_typedAtShow = false;
        const bool messageBox = box->IsKindOf(wxCLASSINFO(wxMessageDialog));
        const int answers = boxanswers::Count();
        const auto answered = [box, messageBox, answers] {
            return messageBox ? boxanswers::Count() > answers : !box->IsModal();
        };
        box->CallAfter([key, seen, box, messageBox, answered, picture] {
            seen->up = UpWithTheKeyboard(box, answered);
            // A round trip reads every key typed so far.
            guitest::Settle();
            seen->answeredEarly = answered();
            if (!seen->up || seen->answeredEarly)
                return;
            seen->screenshot = guitest::SaveImage(ScreenImage(box->GetScreenRect()), picture);
            if (auto* solution = dynamic_cast<WinSolutionOutput*>(box))
                seen->said = solution->GetMessages();
            if (guitest::WaitUntilSeen(box)) {
                wxUIActionSimulator keys;
                keys.Char(key);
                seen->answeredByTheKey = guitest::PumpUntil(answered, "the key to answer the box");
            }
            if (!seen->answeredByTheKey)
                CloseAsItsButtonWould(box, messageBox);
        });
        return wxID_NONE;
    };
}

wxString Folder() {
    return testenv::TempDir() + wxS("/models");
}

/// Opens a copy of the sample, changed by the statements, at path with
/// Ctrl+O, the file chosen in its dialog.
bool OpenCopy(const wxString& path, const std::vector<wxString>& statements = {}) {
    MainFrame* frame = apprun::Frame();
    if (!apprun::CopySample(path, statements))
        return false;
    // The model before is not the question here.
    if (apprun::OpenModel() && (apprun::OpenModel()->IsModified() || frame->AnyRulerModified()))
        apprun::Boxes().Then(wxID_NO);
    const auto chooser = apprun::ChooseToOpen(path);
    apprun::PressCtrl('o');
    return guitest::PumpUntil(
        [frame, &path] {
            return frame->GetModelFile().GetUserPath() == path && guitest::FocusWithin(frame->GetTree()) &&
                   !frame->IsBusy();
        },
        "the model open, the keyboard in its tree");
}

/// Another program's change to the model file at path.
void ChangeAsAnotherProgram(const wxString& path) {
    testfiles::Sql(path, {"UPDATE Alternative SET Name = Name || ' (theirs)' WHERE rowid = (SELECT min(rowid) FROM "
                          "Alternative)"});
}

/// What Return chose at the question about a file another program changed:
/// No, its default, so their file, whose bytes were file, stays as it is.
void ExpectTheirFileKept(const wxString& asked, const std::string& file, const wxString& path, const Model* model) {
    EXPECT_TRUE(asked.Contains(wxS("was changed by another program"))) << asked;
    EXPECT_TRUE(file == apprun::Bytes(path));
    EXPECT_TRUE(model->IsModified());
}

/// What Return chose at the question about unsaved changes: Yes, so the
/// model was saved to path, a new file in place of the one at inode, with
/// name the one alternative there whose name is like typedLike.
void ExpectSavedFirst(const wxString& asked, ino_t inode, const wxString& path, const wxString& name,
                      const std::string& typedLike) {
    EXPECT_EQ(wxS("Save changes before closing?"), asked);
    EXPECT_NE(inode, testfiles::InodeOf(path));
    EXPECT_EQ(name.utf8_string(),
              testfiles::Rows(path, ("SELECT Name FROM Alternative WHERE Name LIKE '" + typedLike + "'").c_str()));
}

/// Waits for the keyboard in the main window, as the keys typed are aimed
/// there.
bool KeyboardInTheWindow() {
    MainFrame* frame = apprun::Frame();
    const bool managed = std::getenv("ORVEX_WINDOW_MANAGER") != nullptr;
    return guitest::PumpUntil([&] { return guitest::FocusWithin(frame) && (!managed || frame->IsActive()); },
                              "the keyboard in the main window");
}

/// Opens the menu of that letter with keys and walks down to the entry,
/// leaving it highlighted for Return to choose.
bool MenuEntryHighlighted(int letter, const wxString& entry) {
    MenuSigns signs;
    wxUIActionSimulator keys;
    keys.Char(letter, wxMOD_ALT);
    if (!guitest::PumpUntil([&] { return signs.opened > 0; }, "the menu"))
        return false;
    for (int sent = 0; sent < kMostKeys && signs.highlighted != entry; ++sent) {
        const int highlights = signs.highlights;
        keys.Char(WXK_DOWN);
        if (!guitest::PumpUntil([&] { return signs.highlights > highlights; }, "Down to move in the menu"))
            return false;
    }
    return signs.highlighted == entry;
}

/// What became of a box the command opened at once, with Return on its way.
struct MomentSeen {
    // Whether the box was looked at, on screen or already answered.
    bool done = false;
    bool up = false;
    // By the Return typed after the command, or by the one typed once the box
    // had been on screen long enough.
    bool answeredEarly = false;
    bool answeredLater = false;
    // Server times: the command's key, and the box's map event.
    unsigned commandAt = 0;
    std::optional<unsigned> mappedAt;
};

/// Shows the box for real, at once, as the program does. Once it is on screen
/// with the keyboard and the Return sent after the command has been typed and
/// read, notes whether that answered it; if not, Return typed once the box
/// has been seen must. A box deaf to it is closed as its close button would.
guitest::ModalScript::Answer AnswerAfterTheReturnSent(MomentSeen* seen) {
    return [seen](wxDialog* dialog) {
        // The command runs in the handling of its key.
        static const auto eventTime = FindToolkitFunction<unsigned (*)()>("gtk_get_current_event_time");
        seen->commandAt = eventTime();
        g_timeMap = dialog;
        g_mappedAt.reset();
        const bool messageBox = dialog->IsKindOf(wxCLASSINFO(wxMessageDialog));
        const int answers = boxanswers::Count();
        // A box answered at once may be gone before its own queue runs.
        wxTheApp->CallAfter([seen, box = wxWeakRef<wxDialog>(dialog), messageBox, answers] {
            const auto answered = [&] {
                return !box || (messageBox ? boxanswers::Count() > answers : !box->IsModal());
            };
            seen->up = UpWithTheKeyboard(box, answered);
            Keys().Typed();
            guitest::Settle();
            seen->mappedAt = g_mappedAt;
            g_timeMap = nullptr;
            seen->answeredEarly = answered();
            if (seen->up && !seen->answeredEarly && guitest::WaitUntilSeen(box)) {
                wxUIActionSimulator keys;
                keys.Char(WXK_RETURN);
                seen->answeredLater = guitest::PumpUntil(answered, "Return to answer the box once seen");
            }
            if (!answered())
                CloseAsItsButtonWould(box, messageBox);
            seen->done = true;
        });
        return wxID_NONE;
    };
}

} // namespace

TEST(FrameBoxKeys, AKeyTypedRightAfterTheCommandNeverAnswersTheBoxItOpens) {
    ASSERT_TRUE(Keys().Ready()) << "no X connection of the test's own";
    ASSERT_TRUE(boxanswers::Start());
    ASSERT_TRUE(WatchingShows());
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));

    enum class Box { ChangedFile, ReadOnly, UnsavedChanges, Solution };
    struct Case {
        const char* what;
        Box box;
        // What a quick typist sends after the command: the key that would
        // answer the box unseen.
        KeySym early;
        // What the user types once it shows.
        int answer;
    };
    const Case cases[] = {
        {"Ctrl+S over a file another program changed, Return", Box::ChangedFile, XK_Return, WXK_RETURN},
        {"Ctrl+S over a read-only file, Escape", Box::ReadOnly, XK_Escape, WXK_RETURN},
        {"Ctrl+N with unsaved changes, Escape", Box::UnsavedChanges, XK_Escape, WXK_RETURN},
        // The window closes by Escape or its Close button; Return there
        // goes to the control with the keyboard.
        {"Solve All with a missing rating, Escape", Box::Solution, XK_Escape, WXK_ESCAPE},
    };
    struct When {
        const char* what;
        // After the command; none: once the box was asked for, before it
        // appeared.
        std::optional<unsigned long> delay;
    };
    const When kWhen[] = {
        {"0 ms after the command", 0},
        {"30 ms after the command", 30},
        {"100 ms after the command", 100},
        {"once the box was asked for, before it appeared", std::nullopt},
    };

    int index = 0;
    for (const Case& c : cases) {
        for (const When& when : kWhen) {
            SCOPED_TRACE(testing::Message() << c.what << " " << when.what);
            ++index;
            const wxString path = Folder() + wxString::Format(wxS("/Box%d.orvex"), index);
            const wxString name = wxString::Format(wxS("Typed %d"), index);
            std::vector<wxString> statements;
            if (c.box == Box::Solution)
                statements.push_back(wxS("DELETE FROM RulerValues WHERE RulerID = (SELECT ID FROM Ruler WHERE Name = "
                                         "'Price rating') AND AlternativeID = (SELECT ID FROM Alternative WHERE Name = "
                                         "'Hilltop House')"));
            ASSERT_TRUE(OpenCopy(path, statements));
            Model* model = apprun::OpenModel();
            if (c.box != Box::Solution) {
                ASSERT_TRUE(apprun::NewAlternativeWithKeys(name));
            }
            if (c.box == Box::ChangedFile)
                ChangeAsAnotherProgram(path);
            if (c.box == Box::ReadOnly) {
                ASSERT_EQ(0, chmod(path.fn_str(), 0444));
            }
            const std::string file = apprun::Bytes(path);
            const ino_t inode = testfiles::InodeOf(path);

            int chosen = 0;
            const auto chooser = testseam::Swap(SetSaveModelFileChooser,
                                                [&chosen](wxWindow*, wxString&, const wxString&, const wxString&) {
                                                    ++chosen;
                                                    return false;
                                                });
            BoxSeen seen;
            const size_t boxes = apprun::Boxes().Messages().size();
            apprun::Boxes().Then(AnswerOnceShown(c.answer, &seen, wxString::Format(wxS("box_keys_%d"), index),
                                                 when.delay ? NoSymbol : c.early));
            ASSERT_TRUE(KeyboardInTheWindow());
            if (c.box == Box::Solution) {
                ASSERT_TRUE(MenuEntryHighlighted('m', wxS("Solve All...")));
                Keys().Type(XK_Return, 0);
            } else {
                Keys().Type(c.box == Box::UnsavedChanges ? XK_n : XK_s, 0, XK_Control_L);
            }
            if (when.delay)
                Keys().Type(c.early, *when.delay);
            ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the box"));
            ASSERT_TRUE(guitest::PumpUntil([&] { return seen.answeredEarly || seen.answeredByTheKey || !seen.up; },
                                           "the box's end"));
            // The toolkit's message box may be on screen by the time GTK
            // says it maps it, and then no key is typed; the Solution window
            // is shown by the program, which asks the X server to show it
            // only after.
            if (!when.delay && c.box == Box::Solution) {
                EXPECT_TRUE(g_typedAtShow) << "the box was on screen before the key could be typed";
            }
            // A box answered before it was on screen ends before it shows.
            EXPECT_TRUE(seen.up) << "the box ended before it was on screen";
            EXPECT_FALSE(seen.answeredEarly) << "the box was answered by a key typed before it appeared";
            EXPECT_TRUE(seen.answeredByTheKey) << "the box did not answer the key typed once it showed";
            guitest::Settle();
            const wxString asked = apprun::Boxes().Messages()[boxes];
            // What Return chose.
            switch (c.box) {
                case Box::ChangedFile:
                    ExpectTheirFileKept(asked, file, path, model);
                    break;
                case Box::ReadOnly:
                    EXPECT_TRUE(asked.Contains(wxS("is read-only and was not replaced"))) << asked;
                    // Yes: the user is asked where to save instead.
                    EXPECT_EQ(1, chosen);
                    EXPECT_TRUE(file == apprun::Bytes(path));
                    chmod(path.fn_str(), 0644);
                    break;
                case Box::UnsavedChanges:
                    // And a new model in its place.
                    ExpectSavedFirst(asked, inode, path, name, "Typed %");
                    EXPECT_NE(path, frame->GetModelFile().GetUserPath());
                    break;
                case Box::Solution:
                    // It named the missing rating.
                    EXPECT_NE(wxNOT_FOUND,
                              seen.said.Index(wxS("Missing alternatives on path Criteria\\Price:  Hilltop House")))
                        << wxJoin(seen.said, '|');
                    EXPECT_EQ(model, apprun::OpenModel());
                    EXPECT_FALSE(frame->IsBusy());
                    break;
            }
            // A window manager gives the keyboard back to the window once
            // the box goes; a bare display has none to do so.
            frame->Raise();
        }
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FrameBoxKeys, AKeyTypedInTheBoxsFirstMomentNeverAnswersIt) {
    ASSERT_TRUE(Keys().Ready()) << "no X connection of the test's own";
    ASSERT_TRUE(boxanswers::Start());
    ASSERT_TRUE(WatchingMapTimes());
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));

    // Each box comes up at once, with no progress first.
    enum class Box { ChangedFile, CloseChanged, Delete };
    struct Command {
        const char* what;
        Box box;
    };
    const Command commands[] = {
        {"Ctrl+S over a file another program changed", Box::ChangedFile},
        {"File > Close with unsaved changes", Box::CloseChanged},
        {"Delete on an alternative", Box::Delete},
    };
    struct Return {
        // After the command's key, by the X server's clock.
        unsigned long delay;
        // Whether it answers the box, which comes up within some 70 ms.
        bool answers;
    };
    const Return returns[] = {{30, false}, {60, false}, {100, false}, {400, true}};
    // Near the edge the times taken here and the program's own can differ by
    // a round trip to the server.
    constexpr int kUnsure = 10;
    // A box slow to come up on a busy machine has not been seen by the late
    // Return: that case goes again.
    constexpr int kTries = 5;

    int index = 0;
    for (const Command& c : commands)
        for (const Return& r : returns) {
            bool shown = false;
            for (int attempt = 0; attempt < kTries && !shown; ++attempt) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", Return " << r.delay << " ms after, try " << attempt + 1);
                ++index;
                const wxString path = Folder() + wxString::Format(wxS("/Moment%d.orvex"), index);
                const wxString name = wxString::Format(wxS("Moment %d"), index);
                ASSERT_TRUE(OpenCopy(path));
                Model* model = apprun::OpenModel();
                ASSERT_TRUE(apprun::NewAlternativeWithKeys(name));
                if (c.box == Box::ChangedFile)
                    ChangeAsAnotherProgram(path);
                const std::string file = apprun::Bytes(path);
                const ino_t inode = testfiles::InodeOf(path);

                MomentSeen seen;
                const size_t boxes = apprun::Boxes().Messages().size();
                apprun::Boxes().Then(AnswerAfterTheReturnSent(&seen));
                ASSERT_TRUE(KeyboardInTheWindow());
                switch (c.box) {
                    case Box::ChangedFile:
                        Keys().Type(XK_s, 0, XK_Control_L, false);
                        break;
                    case Box::CloseChanged:
                        ASSERT_TRUE(MenuEntryHighlighted('f', wxS("Close")));
                        Keys().Type(XK_Return, 0, NoSymbol, false);
                        break;
                    case Box::Delete: {
                        KZTreeCtrl* tree = frame->GetTree();
                        ASSERT_TRUE(guitest::FocusWithin(tree));
                        ASSERT_EQ(name, tree->GetItemText(tree->GetSelection()));
                        Keys().Type(XK_Delete, 0, NoSymbol, false);
                        break;
                    }
                }
                Keys().Type(XK_Return, r.delay);
                ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "the box"));
                ASSERT_TRUE(guitest::PumpUntil([&] { return seen.done; }, "the box's end"));
                ASSERT_TRUE(seen.up) << "the box never came on screen";
                ASSERT_NE(0u, seen.commandAt) << "the box came from no key's handling";
                ASSERT_TRUE(seen.mappedAt) << "no map event for the box";
                // How long the box had been on screen when Return came.
                const int up = static_cast<int>(seen.commandAt + r.delay - *seen.mappedAt);
                const bool tooSoon = up < static_cast<int>(guitest::kSeenMs) - kUnsure;
                const bool seenBy = up >= static_cast<int>(guitest::kSeenMs) + kUnsure;
                SCOPED_TRACE(testing::Message()
                             << "mapped " << *seen.mappedAt - seen.commandAt << " ms after the command");
                if (tooSoon) {
                    EXPECT_FALSE(seen.answeredEarly) << "answered by Return " << up << " ms after it appeared";
                    EXPECT_TRUE(seen.answeredLater) << "deaf to Return typed once it was seen";
                } else if (seenBy) {
                    EXPECT_TRUE(seen.answeredEarly) << "deaf to Return " << up << " ms after it appeared";
                }
                guitest::Settle();
                const wxString asked = apprun::Boxes().Messages()[boxes];
                // What Return chose, whichever Return it was.
                switch (c.box) {
                    case Box::ChangedFile:
                        ExpectTheirFileKept(asked, file, path, model);
                        break;
                    case Box::CloseChanged:
                        // And closed.
                        ExpectSavedFirst(asked, inode, path, name, "Moment %");
                        EXPECT_EQ(nullptr, apprun::OpenModel());
                        break;
                    case Box::Delete:
                        EXPECT_TRUE(asked.StartsWith(wxS("Are you sure you want to delete the alternative"))) << asked;
                        // Yes: gone.
                        EXPECT_EQ(nullptr, model->FindAlternative(name));
                        break;
                }
                frame->Raise();
                shown = r.answers ? seenBy : tooSoon;
            }
            EXPECT_TRUE(shown) << c.what << ", Return " << r.delay << " ms after: in " << kTries
                               << " tries the box never came up quickly enough to show it";
        }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

apprun::Options apprun::ScenarioOptions() {
    return Options();
}
