// A start without a file where the temporary folder has no room for the
// new model it would begin with: no private folder can be made below it
// (a name too long), or the folder is full. A box says where and why. The
// case comes from ORVEX_START_FOLDER ("full", or the long name by default).
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "storage/PrivateFolder.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace {

wxString g_noRoom;
wxString g_kept;
bool g_full = false;
bool g_mounted = false;
std::string g_filler;

// Lets go of the small file system however the test ends.
struct Unmount {
    ~Unmount() {
        if (!g_mounted)
            return;
        unlink(g_filler.c_str());
        umount2(g_noRoom.fn_str(), MNT_DETACH);
    }
};

TEST(FrameStartNoFolder, AStartWithoutAFileSaysWhyThereIsNoNewModel) {
    const Unmount unmount;
    if (g_full && !g_mounted)
        GTEST_SKIP() << "no small file system to fill: mount failed";
    // The start opens its new model once the window is up.
    const bool said = guitest::PumpUntil([] { return !apprun::Boxes().Messages().empty(); }, "a box");
    // A full folder still takes the private folder, only not the model's
    // first pages.
    const wxString folder = g_full ? PrivateFolder::Path() : g_noRoom;
    wxSetEnv(wxS("TMPDIR"), g_kept);
    ASSERT_TRUE(said);
    ASSERT_NE(nullptr, apprun::Frame());
    const std::vector<wxString>& messages = apprun::Boxes().Messages();
    ASSERT_EQ(1u, messages.size());
    if (g_full) {
        EXPECT_TRUE(folder.StartsWith(g_noRoom)) << folder;
    }
    EXPECT_EQ(wxS("A new model could not be made: its working copy could not be made in the folder '") + folder +
                  wxS("'.  ") + wxSysErrorMsgStr(g_full ? ENOSPC : ENAMETOOLONG),
              messages[0]);
    EXPECT_EQ(nullptr, apprun::OpenModel());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        g_kept = wxFileName::GetTempDir();
        const char* folderCase = std::getenv("ORVEX_START_FOLDER");
        g_full = folderCase && std::strcmp(folderCase, "full") == 0;
        if (g_full) {
            // A small file system of its own, which only the superuser may mount.
            g_noRoom = testenv::TempDir() + wxS("/small");
            wxFileName::Mkdir(g_noRoom, 0700, wxPATH_MKDIR_FULL);
            g_mounted = mount("tmpfs", g_noRoom.fn_str(), "tmpfs", 0, "size=2m,mode=0700") == 0;
            if (g_mounted)
                g_filler = testfiles::FillFileSystem(g_noRoom, 0);
        } else {
            g_noRoom = testfiles::FolderWithNoRoomBelow(testenv::TempDir() + wxS("/deep"));
        }
        wxSetEnv(wxS("TMPDIR"), g_noRoom);
        if (!g_full || g_mounted)
            apprun::Boxes().Then(wxID_OK);
        return wxFileName::GetTempDir() == g_noRoom;
    };
    return options;
}
