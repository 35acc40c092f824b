// The working copy written into in place behind the window's back, keeping
// its name and inode: another model copied over it, or a few of its pages
// overwritten with noise. Neither F4 nor Ctrl+S may write anything of it
// over the user's file: each says so in a box, and the file stays byte for
// byte as it was.
#include "OrvexAppRun.h"
#include "SampleCopies.h"

#include "BoxAnswers.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "views/tree/KZTreeCtrl.h"

#include "MenuKeys.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <chrono>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {

const char* const kOtherName = "Only in the other model";

// With no window manager nothing gives the main window the keyboard back
// once a box has gone: done here as one would.
bool KeyboardInTheWindow() {
    static const auto present = FindToolkitFunction<void (*)(void*)>("gtk_window_present");
    MainFrame* frame = apprun::Frame();
    return guitest::PumpUntil(
        [frame] {
            if (!guitest::FocusWithin(frame) && frame->GetHandle())
                present(frame->GetHandle());
            return guitest::FocusWithin(frame) && !frame->IsBusy();
        },
        "the keyboard in the main window");
}

// With the keyboard in its tree.
bool OpenSampleCopy(const wxString& name, wxString& path) {
    MainFrame* frame = apprun::Frame();
    return KeyboardInTheWindow() && OpenCopyOfSample(name, path) &&
           guitest::PumpUntil([frame] { return guitest::FocusWithin(frame->GetTree()) && !frame->IsBusy(); },
                              "the keyboard in the tree");
}

// Another program's model file: the sample with one alternative renamed.
std::string OtherModelBytes() {
    const wxString other = ModelsFolder() + wxS("/Other.orvex");
    if (!wxFileExists(other)) {
        EXPECT_TRUE(apprun::CopySample(other, {wxString::Format(wxS("UPDATE Alternative SET Name = '%s' WHERE ID = "
                                                                    "(SELECT min(ID) FROM Alternative)"),
                                                                kOtherName)}));
    }
    return apprun::Bytes(other);
}

// As cp does: the same file, truncated and written anew.
void OverwriteInPlace(const wxString& path, const std::string& bytes) {
    const int fd = open(path.fn_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
}

// Four pages after the header's own, written with noise where they lie.
void NoiseIntoPages(const wxString& path) {
    const std::string bytes = apprun::Bytes(path);
    ASSERT_GT(bytes.size(), 100u);
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    ASSERT_GE(bytes.size(), 6 * pageSize);
    std::mt19937 random(81);
    std::string noise(4 * pageSize, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xff);
    const int fd = open(path.fn_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(static_cast<ssize_t>(noise.size()),
              pwrite(fd, noise.data(), noise.size(), static_cast<off_t>(pageSize) * 2));
    close(fd);
}

// What SQLite answers about the file, or why it could not: a damaged file
// fails its case, and the cases after it still run.
std::string Answer(const wxString& path, const std::string& sql) {
    try {
        return testfiles::Rows(path, sql.c_str());
    } catch (const wxSQLite3Exception& e) {
        return "not read: " + std::string(e.GetMessage().utf8_str());
    }
}

/// What became of a box shown for real.
struct BoxSeen {
    bool answered = false;
    wxString screenshot;
};

// The box shows for real. Once it is on screen with the keyboard, and has
// been for as long as a person needs to see it, its picture is taken and
// Return, typed on the display, answers it.
guitest::ModalScript::Answer ReadAndAnswer(BoxSeen* seen, const wxString& picture) {
    return [seen, picture](wxDialog* box) {
        const int answers = boxanswers::Count();
        box->CallAfter([seen, box, answers, picture] {
            static const auto present = FindToolkitFunction<void (*)(void*)>("gtk_window_present");
            const auto answered = [answers] {
                return boxanswers::Count() > answers;
            };
            std::chrono::steady_clock::time_point shown{};
            const bool read = guitest::PumpUntil(
                [&] {
                    if (answered())
                        return true;
                    if (!boxanswers::OnScreenWithTheKeyboard(box)) {
                        if (box->GetHandle())
                            present(box->GetHandle());
                        shown = {};
                        return false;
                    }
                    const auto now = std::chrono::steady_clock::now();
                    if (shown == std::chrono::steady_clock::time_point{})
                        shown = now;
                    return now - shown >= std::chrono::milliseconds(150);
                },
                "the box on screen long enough to be read");
            if (!read || answered())
                return;
            guitest::Settle();
            // The whole screen: the toolkit's own box does not tell the
            // program where it lies.
            seen->screenshot = guitest::SaveImage(ScreenImage(wxGetClientDisplayRect()), picture);
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
            seen->answered = guitest::PumpUntil(answered, "Return to answer the box");
        });
        return wxID_NONE;
    };
}

// The key sent to the main window; waits until a box was shown, read and
// answered, and answers what it said.
wxString BoxAfterKey(int key, int modifiers, const wxString& picture) {
    MainFrame* frame = apprun::Frame();
    EXPECT_TRUE(KeyboardInTheWindow());
    const size_t boxes = apprun::Boxes().Messages().size();
    BoxSeen seen;
    apprun::Boxes().Then(ReadAndAnswer(&seen, picture));
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
    if (!guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes && seen.answered; }, "a box"))
        return wxString();
    EXPECT_FALSE(seen.screenshot.empty());
    EXPECT_TRUE(guitest::PumpUntil([frame] { return !frame->IsBusy(); }, "the window free again"));
    return apprun::Boxes().Messages().back();
}

wxString SaveRefusal(const wxString& working) {
    return wxString::Format(wxS("The model was not saved: another program wrote into its working copy '%s' since "
                                "the model's last change, so the copy no longer holds the model as you left it.  The "
                                "model file has not been changed.  To go on from the model as last saved, close the "
                                "model without saving it and open the model file again."),
                            working);
}

wxString ChangeRefusal(const wxString& working) {
    return wxString::Format(wxS("The change was not made.  Another program wrote into the working copy '%s', where "
                                "the model is worked on, since the model's last change, so it no longer holds the "
                                "model as you left it.  Nothing more is written into it, and the model file has not "
                                "been changed.  To go on from the model as last saved, close the model without saving "
                                "it and open the model file again."),
                            working);
}

// The copy written into after F4, before Ctrl+S; or after a save, while the
// window is idle, before the next F4. Every F4 and Ctrl+S after that is
// refused with a box, and the user's file keeps its bytes.
TEST(FrameRewrittenCopy, NothingWrittenIntoTheCopyByAnotherReachesTheUsersFile) {
    ASSERT_TRUE(boxanswers::Start());
    MainFrame* frame = apprun::Frame();
    enum class When { BeforeSave, WhileIdle };
    enum class How { AnotherModel, NoiseInPages };
    struct Case {
        const char* what;
        When when;
        How how;
    };
    const Case cases[] = {
        {"another model copied over it between F4 and Ctrl+S", When::BeforeSave, How::AnotherModel},
        {"another model copied over it while idle, before the next F4", When::WhileIdle, How::AnotherModel},
        {"four pages overwritten with noise between F4 and Ctrl+S", When::BeforeSave, How::NoiseInPages},
        {"four pages overwritten with noise while idle, before the next F4", When::WhileIdle, How::NoiseInPages},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++index;
        wxString path;
        ASSERT_TRUE(OpenSampleCopy(wxString::Format(wxS("Rewritten%d.orvex"), index), path));
        const wxString working = frame->GetModelFile().GetWorkingPath();
        const std::string other = OtherModelBytes();
        const wxString mine = wxString::Format(wxS("Mine %d"), index);
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(mine));
        if (c.when == When::WhileIdle) {
            ASSERT_TRUE(apprun::SaveWithKeys(path));
        }
        const std::string before = apprun::Bytes(path);
        const auto userFileAsItWas = [&] {
            EXPECT_EQ(before, apprun::Bytes(path));
            EXPECT_EQ("0",
                      Answer(path, std::string("SELECT count(*) FROM Alternative WHERE Name = '") + kOtherName + "'"));
            EXPECT_EQ("ok", Answer(path, "PRAGMA quick_check"));
        };

        if (c.how == How::AnotherModel)
            OverwriteInPlace(working, other);
        else
            NoiseIntoPages(working);
        ASSERT_EQ(working, frame->GetModelFile().GetWorkingPath());

        if (c.when == When::WhileIdle) {
            const size_t alternatives = apprun::OpenModel()->GetAlternativeCount();
            EXPECT_EQ(ChangeRefusal(working),
                      BoxAfterKey(WXK_F4, wxMOD_NONE, wxString::Format(wxS("rewritten_copy_change_%d"), index)));
            EXPECT_EQ(alternatives, apprun::OpenModel()->GetAlternativeCount());
            userFileAsItWas();
        }
        EXPECT_EQ(SaveRefusal(working),
                  BoxAfterKey('s', wxMOD_CONTROL, wxString::Format(wxS("rewritten_copy_save_%d"), index)));
        userFileAsItWas();
        // Asked again, the save still refuses: nothing of the copy is ever
        // taken for the model.
        EXPECT_EQ(SaveRefusal(working),
                  BoxAfterKey('s', wxMOD_CONTROL, wxString::Format(wxS("rewritten_copy_save_again_%d"), index)));
        userFileAsItWas();
        EXPECT_EQ(c.when == When::BeforeSave, apprun::OpenModel()->IsModified());
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return Options();
}
