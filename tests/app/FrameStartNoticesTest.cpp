// What a start finds left by earlier ones: the working copies that logouts
// kept and killed sessions left are named in a notice, and a machine-wide
// installation folder emptied since is passed over for the program's own.
#include "OrvexAppRun.h"

#include "app/Application.h"
#include "app/MainFrame.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "platform/ConfigStore.h"
#include "platform/InstallFolder.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>
#include <wx/html/helpctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>

#include <ctime>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

wxString g_leftCopy;                // planted before start-up
std::vector<wxString> g_keptCopies; // what logouts kept, planted before start-up
std::vector<wxString> g_loneSides;  // side files of copies the user deleted
constexpr int kKeptCount = 30;

wxString KeptFolder() {
    return testenv::StateHome() + wxS("/orvex-uvr");
}

wxString SideFileOf(const wxString& copy) {
    const wxFileName name(copy);
    return name.GetPathWithSep() + wxS(".") + name.GetFullName() + wxS(".model");
}

wxString StaleFolder() {
    return testenv::TempDir() + wxS("/uninstalled/share/orvex-uvr");
}

/// The id of a process that has ended: a working copy named with it
/// belongs to nobody.
long EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<long>(child);
}

/// A working copy as a session that was ended leaves it, with the side file
/// that names the user's model.
bool PlantLeftCopy() {
    const wxString temp = wxFileName::GetTempDir();
    g_leftCopy = temp + wxString::Format(wxS("/~OVX%ld-Ab12Cd"), EndedProcess());
    apprun::BuildModel(g_leftCopy, [](Model&) {});
    return wxFileName::FileExists(g_leftCopy) &&
           wxFFile(SideFileOf(g_leftCopy), wxS("w")).Write(wxS("/home/someone/Kitchen Plans.orvex"));
}

/// What deleting a copy, as the notice asks, leaves: its hidden side file,
/// in the kept folder and in the temporary one.
bool PlantLoneSideFiles() {
    for (const wxString& copy : {KeptFolder() + wxString::Format(wxS("/~OVX%ld-Gone01.orvex"), EndedProcess()),
                                 wxFileName::GetTempDir() + wxString::Format(wxS("/~OVX%ld-Gone02"), EndedProcess())}) {
        g_loneSides.push_back(SideFileOf(copy));
        if (!wxFFile(g_loneSides.back(), wxS("w")).Write(wxS("/home/someone/Shed.orvex")))
            return false;
    }
    return true;
}

/// Copies that logouts kept, more than a notice could show whole; the first
/// was kept 8 days ago.
bool PlantKeptCopies() {
    const wxString folder = KeptFolder();
    if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    for (int i = 0; i < kKeptCount; ++i) {
        const wxString path = folder + wxString::Format(wxS("/~OVX%ld-Kp%04d.orvex"), EndedProcess(), i);
        apprun::BuildModel(path, [](Model&) {});
        if (!wxFFile(SideFileOf(path), wxS("w")).Write(wxString::Format(wxS("/home/someone/Garden %d.orvex"), i)))
            return false;
        g_keptCopies.push_back(path);
    }
    const time_t eightDaysAgo = std::time(nullptr) - 8 * 24 * 60 * 60;
    const utimbuf stamp{eightDaysAgo, eightDaysAgo};
    return utime(g_keptCopies[0].fn_str(), &stamp) == 0;
}

/// The machine-wide file of an earlier installation whose folder has since
/// been emptied (a guide is left, the book is not).
bool RecordStaleOverride() {
    if (!wxFileName::Mkdir(StaleFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
        !wxFFile(StaleFolder() + wxS("/Quick.pdf"), wxS("w")).Write(wxS("%PDF-1.4\n")))
        return false;
    wxFFile file(ConfigStore::MachineFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName), wxS("w"));
    return file.Write(wxS("[3.7.0/Regular]\nInstall Path=") + StaleFolder() + wxS("\n"));
}

TEST(FrameStartNotices, EveryKeptCopyIsNamedInANoticeOnTheScreenAndNoneIsOpenedOrRemoved) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() != nullptr; }, "the kept copy's notice"));
    WinToast* notice = apprun::KeptWorkNotice();
    const wxString message = notice->GetMessageText()->GetLabel();
    // Wrapped for the notice's width: the path's words, not its line.
    wxString unwrapped = message;
    unwrapped.Replace(wxS("\n"), wxString());
    EXPECT_NE(wxNOT_FOUND, message.Find(wxS("'Kitchen Plans'"))) << message;
    EXPECT_NE(wxNOT_FOUND, unwrapped.Find(wxFileName(g_leftCopy).GetFullName())) << message;
    for (int i = 0; i < kKeptCount; ++i) {
        EXPECT_NE(wxNOT_FOUND, message.Find(wxString::Format(wxS("'Garden %d'"), i))) << i;
        EXPECT_NE(wxNOT_FOUND, unwrapped.Find(wxFileName(g_keptCopies[i]).GetFullName())) << i;
    }
    // Where to find them, for a user who would delete one: the kept folder
    // is hidden. (Wrapping turns a space into a line's end.)
    wxString spaced = message;
    spaced.Replace(wxS("\n"), wxS(" "));
    EXPECT_NE(wxNOT_FOUND, spaced.Find(wxS("The copies are in the folders '") + KeptFolder() + wxS("' and '") +
                                       wxFileName(g_leftCopy).GetPath() + wxS("'.")))
        << message;
    // What becomes of them: the copy a killed run left in the temporary
    // folder is swept after a week, the ones logouts kept are not.
    EXPECT_NE(wxNOT_FOUND, spaced.Find(wxS("A copy in the temporary folder is removed a week after its last change; "
                                           "the others stay until you delete them.")))
        << message;
    // Once it has slid in and paints again: the heading on the screen,
    // the list scrolled inside it.
    ASSERT_TRUE(
        guitest::PumpUntil([notice] { return notice->IsShown() && !notice->IsFrozen(); }, "the notice to slide in"));
    guitest::Settle();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(notice->GetScreenRect())) << notice->GetScreenRect().y;
    EXPECT_TRUE(screen.Contains(notice->GetTitleText()->GetScreenRect()));
    guitest::SaveImage(guitest::ClientImage(notice), wxS("kept_copy_notice"));

    // Named, not opened: a new model is open and every copy stays as it was,
    // the one kept 8 days ago too.
    ASSERT_NE(nullptr, frame->GetModel());
    EXPECT_EQ(wxString(), frame->GetModelFile().GetUserPath());
    EXPECT_NE(g_leftCopy, frame->GetModelFile().GetWorkingPath());
    EXPECT_TRUE(wxFileName::FileExists(g_leftCopy));
    for (const wxString& kept : g_keptCopies) {
        EXPECT_TRUE(wxFileName::FileExists(kept)) << kept;
        EXPECT_TRUE(wxFileName::FileExists(SideFileOf(kept))) << kept;
    }
    EXPECT_TRUE(wxFileName::FileExists(SideFileOf(g_leftCopy)));
    // The side files of copies the user deleted are gone.
    for (const wxString& side : g_loneSides)
        EXPECT_FALSE(wxFileName::FileExists(side)) << side;
    EXPECT_NE(wxNOT_FOUND, frame->GetOutputText()->GetValue().Find(g_leftCopy));
    EXPECT_NE(wxNOT_FOUND, frame->GetOutputText()->GetValue().Find(g_keptCopies[0]));

    // It has the keyboard: Escape puts it away and the tree, which had the
    // keyboard before, has it again: Down moves its selection.
    KZTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId selected = tree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    ASSERT_TRUE(guitest::PumpUntil([notice] { return notice->IsActive(); }, "the notice to take the keyboard"));
    // Read once the splash has gone, as a user reads it.
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    guitest::Settle();
    ASSERT_TRUE(notice->IsActive());
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() == nullptr; }, "Escape to close the notice"));
    EXPECT_TRUE(guitest::PumpUntil([frame] { return frame->IsActive(); }, "the window to have the keyboard"));
    keys.Char(WXK_DOWN);
    EXPECT_TRUE(guitest::PumpUntil([&] { return tree->GetSelection() != selected; }, "Down to move the selection"));
    EXPECT_EQ(tree->GetNextVisible(selected), tree->GetSelection());
}

TEST(FrameStartNotices, AStaleInstallFolderOverrideIsPassedOverAndTheHelpHasItsBook) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    const wxString own = InstallFolder::Find();
    ASSERT_TRUE(wxFileName::FileExists(own + wxS("/Orvex.htb"))) << own;
    EXPECT_EQ(own, wxGetApp().GetRegistrySettings()->GetInstallPath());
    EXPECT_EQ(StaleFolder(), wxGetApp().GetRegistrySettings()->GetPassedOverInstallPath());

    // F1's window gets the program's own book.
    ASSERT_NE(nullptr, frame->GetHelpController());
    const wxHtmlBookRecArray& books = frame->GetHelpController()->GetHelpData()->GetBookRecArray();
    ASSERT_EQ(1u, books.size());
    EXPECT_NE(wxNOT_FOUND, books[0].GetBasePath().Find(own + wxS("/Orvex.htb"))) << books[0].GetBasePath();

    const wxString output = frame->GetOutputText()->GetValue();
    EXPECT_NE(wxNOT_FOUND, output.Find(wxS("The machine-wide settings name the installation folder '") + StaleFolder() +
                                       wxS("', which does not hold the help book Orvex.htb; it was "
                                           "passed over for '") +
                                       own + wxS("'.")))
        << output;
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        return PlantLeftCopy() && PlantKeptCopies() && PlantLoneSideFiles() && RecordStaleOverride();
    };
    return options;
}
