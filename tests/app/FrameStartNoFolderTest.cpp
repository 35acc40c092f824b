// A start without a file where no private folder can be made: the new
// model it would begin with cannot be, and a box says where and why.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cerrno>

namespace {

wxString g_noRoom;
wxString g_kept;

TEST(FrameStartNoFolder, AStartWithoutAFileSaysWhyThereIsNoNewModel) {
    // The start opens its new model once the window is up.
    const bool said = guitest::PumpUntil([] { return !apprun::Boxes().Messages().empty(); }, "a box");
    wxSetEnv(wxS("TMPDIR"), g_kept);
    ASSERT_TRUE(said);
    ASSERT_NE(nullptr, apprun::Frame());
    const std::vector<wxString>& messages = apprun::Boxes().Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(wxS("A new model could not be made: its working copy could not be made in the folder '") + g_noRoom +
                  wxS("'.  ") + wxSysErrorMsgStr(ENAMETOOLONG),
              messages[0]);
    EXPECT_EQ(nullptr, apprun::OpenModel());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        g_kept = wxFileName::GetTempDir();
        g_noRoom = testfiles::FolderWithNoRoomBelow(testenv::TempDir() + wxS("/deep"));
        wxSetEnv(wxS("TMPDIR"), g_noRoom);
        apprun::Boxes().Then(wxID_OK);
        return wxFileName::GetTempDir() == g_noRoom;
    };
    return options;
}
