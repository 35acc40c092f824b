// The working copy taken away behind the window's back, while the model is
// open on it: removed by a cleaner of the temporary folder, or another
// file made at its name. The next change puts the model back in a new copy
// from the file the model still holds open, says so once, and Ctrl+S saves
// every change; a save that cannot do that refuses, naming the working
// copy, and leaves the user's file as it was.
#include "OrvexAppRun.h"
#include "SampleCopies.h"

#include "app/MainFrame.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"
#include "WindowCapture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const wxChar* const kPutBackTitle = wxS("Working copy put back");

WinToast* PutBackNotice() {
    for (wxWindow* window : WinToast::GetOpenNotices())
        if (auto* notice = dynamic_cast<WinToast*>(window);
            notice && notice->GetTitleText() && notice->GetTitleText()->GetLabel() == kPutBackTitle)
            return notice;
    return nullptr;
}

int PutBackNotices() {
    int count = 0;
    for (wxWindow* window : WinToast::GetOpenNotices())
        if (auto* notice = dynamic_cast<WinToast*>(window);
            notice && notice->GetTitleText() && notice->GetTitleText()->GetLabel() == kPutBackTitle)
            ++count;
    return count;
}

// How often the output pane holds text.
int TimesInOutput(const wxString& text) {
    const wxString output = apprun::Frame()->GetOutputText()->GetValue();
    int count = 0;
    for (size_t at = output.find(text); at != wxString::npos; at = output.find(text, at + text.length()))
        ++count;
    return count;
}

bool AnyBoxSays(const wxString& text, size_t from) {
    const std::vector<wxString>& messages = apprun::Boxes().Messages();
    for (size_t i = from; i < messages.size(); ++i)
        if (messages[i].Contains(text))
            return true;
    return false;
}

// The permission checks that root skips, off for this thread until the
// scope ends, so that a folder of mode 0500 refuses a new file here too.
class WithoutWriteOverride {
public:
    WithoutWriteOverride() {
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = ok_ && syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutWriteOverride() {
        if (ok_)
            syscall(SYS_capset, &header_, saved_);
    }
    WithoutWriteOverride(const WithoutWriteOverride&) = delete;
    WithoutWriteOverride& operator=(const WithoutWriteOverride&) = delete;
    bool Ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool ok_ = false;
};

// F4 and a name, the copy taken away, F4 and another name, Ctrl+S: the
// second change is written, the user's file holds both alternatives, the
// window said once what happened, and nothing was said to be read-only.
// What another program put at the old name stays there.
TEST(FrameTakenCopy, AWorkingCopyTakenAwayCostsNothing) {
    MainFrame* frame = apprun::Frame();
    struct Case {
        const char* what;
        bool emptyFileMade;
    };
    const Case cases[] = {
        {"the copy removed", false},
        {"the copy removed and an empty file made at its name", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++index;
        wxString path;
        ASSERT_TRUE(OpenCopyOfSample(wxString::Format(wxS("Taken%d.orvex"), index), path));
        const long long stored = std::stoll(testfiles::Rows(path, "SELECT count(*) FROM Alternative"));
        const wxString working = frame->GetModelFile().GetWorkingPath();
        const size_t boxes = apprun::Boxes().Messages().size();
        const wxString first = wxString::Format(wxS("First %d"), index);
        const wxString second = wxString::Format(wxS("Second %d"), index);
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(first));

        ASSERT_EQ(0, unlink(working.fn_str()));
        if (c.emptyFileMade)
            testfiles::WriteBytes(working, "");

        ASSERT_TRUE(apprun::NewAlternativeWithKeys(second));
        ASSERT_TRUE(guitest::PumpUntil([] { return PutBackNotices() == 1; }, "the notice of the copy put back"));
        ASSERT_TRUE(guitest::PumpUntil(
            [] {
                return PutBackNotice()->IsShownOnScreen() &&
                       PutBackNotice()->GetPosition() == PutBackNotice()->GetTarget();
            },
            "the notice in its place"));
        guitest::Settle();
        EXPECT_FALSE(capture::SavePng(capture::ClientImage(PutBackNotice()),
                                      wxString::Format(wxS("taken_copy_notice_%d"), index))
                         .empty());
        const wxString moved = frame->GetModelFile().GetWorkingPath();
        EXPECT_NE(working, moved);
        const wxString what = c.emptyFileMade
                                  ? wxString::Format(wxS("Another program put a file of its own where the working "
                                                         "copy '%s' was"),
                                                     working)
                                  : wxString::Format(wxS("Another program removed the working copy '%s'"), working);
        EXPECT_EQ(1, TimesInOutput(what));
        EXPECT_EQ(1, TimesInOutput(moved));

        ASSERT_TRUE(apprun::SaveWithKeys(path));
        EXPECT_EQ(std::to_string(stored + 2), testfiles::Rows(path, "SELECT count(*) FROM Alternative"));
        EXPECT_EQ(std::string((first + wxS("\n") + second).utf8_str()),
                  testfiles::Rows(path, std::string("SELECT Name FROM Alternative WHERE Name IN ('" +
                                                    std::string(first.utf8_str()) + "', '" +
                                                    std::string(second.utf8_str()) + "') ORDER BY ID")
                                            .c_str()));
        EXPECT_FALSE(apprun::OpenModel()->IsModified());
        // Said once: the save found the copy in place.
        EXPECT_EQ(1, TimesInOutput(what));
        EXPECT_EQ(1, PutBackNotices());
        EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
        EXPECT_FALSE(AnyBoxSays(wxS("readonly"), boxes));
        EXPECT_FALSE(AnyBoxSays(wxS("read-only"), boxes));
        EXPECT_EQ(c.emptyFileMade, wxFileExists(working));
        if (c.emptyFileMade) {
            EXPECT_EQ(0, wxFileName::GetSize(working).GetValue());
        }
        WinToast::CloseAll();
        ASSERT_TRUE(guitest::PumpUntil([] { return PutBackNotices() == 0; }, "the notice closed"));
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// The copy removed and an empty file made at its name, where no new copy
// can be made: Ctrl+S refuses with a box that names the working copy, and
// the user's file stays byte for byte as it was.
TEST(FrameTakenCopy, ASaveThatCannotPutTheCopyBackRefusesAndNamesIt) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenCopyOfSample(wxS("Refused.orvex"), path));
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Not lost")));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const wxString privateFolder = wxFileName(working).GetPath();
    const std::string before = apprun::Bytes(path);

    ASSERT_EQ(0, unlink(working.fn_str()));
    testfiles::WriteBytes(working, "");
    ASSERT_EQ(0, chmod(privateFolder.fn_str(), 0500));
    const size_t boxes = apprun::Boxes().Messages().size();
    {
        WithoutWriteOverride noOverride;
        ASSERT_TRUE(noOverride.Ok());
        apprun::Boxes().Then(wxID_OK);
        apprun::PressCtrl('s');
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box"));
    }
    chmod(privateFolder.fn_str(), 0700);
    EXPECT_EQ(boxes + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxString::Format(wxS("The model was not saved: another file now lies where its working copy '%s' "
                                   "was, and it is not the model.  The model file has not been changed."),
                               working),
              apprun::Boxes().Messages().back());
    EXPECT_EQ(before, apprun::Bytes(path));
    EXPECT_EQ(0, wxFileName::GetSize(working).GetValue());
    EXPECT_TRUE(apprun::OpenModel()->IsModified());
    EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(wxS("Not lost")));

    // With room again, the next Ctrl+S puts the copy back and saves it all.
    ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->IsBusy(); }, "the box gone"));
    ASSERT_TRUE(apprun::SaveWithKeys(path));
    EXPECT_EQ("1", testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name = 'Not lost'"));
    EXPECT_EQ(0, wxFileName::GetSize(working).GetValue());
    WinToast::CloseAll();
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return Options();
}
