/*
 * Tests how per-user settings, machine-wide settings and the install path are resolved over a
 * file-backed config store. The fixture opens the per-user store, makes it wxConfigBase's global
 * object, moves it to the version group and wraps it in a RegistrySettings, so user-scope reads
 * and writes go through the same object other code sees as global. Machine-scope values come from
 * a separate file looked up along XDG_CONFIG_DIRS and are never writable. The install path takes a
 * machine-file override only when it names a folder holding the help book, and otherwise falls
 * back to the program's own folder. The last test checks how the content folder is found from a
 * program's location.
 */
#include "platform/ConfigStore.h"
#include "platform/InstallFolder.h"
#include "platform/RegistrySettings.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <memory>

namespace {

// The vendor and application names shape both file paths and expected key paths, and the version
// is the top group that every user-scope key lives under.
const wxString kVendor = wxS("Norvane Systems Inc.");
const wxString kApp = wxS("Orvex UVR");
const wxString kVersion = wxS("3.7.0");

// A content folder that holds a help book, as an installation leaves it.
wxString BookFolder(const wxString& name) {
    const wxString folder = testenv::Root() + wxS("/books/") + name;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Orvex.htb is the file whose presence makes a folder acceptable as an install-path override.
    wxFile(folder + wxS("/Orvex.htb"), wxFile::write).Write(wxS("book"));
    return folder;
}

// The application's global store as start-up makes it.
struct StoreFixture : ::testing::Test {
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    void Open() {
        // The unique_ptr takes ownership of the raw store that CreateUserStore returns.
        store.reset(ConfigStore::CreateUserStore(kVendor, kApp));
        // Made global so code reading wxConfigBase::Get sees the same object as the settings.
        wxConfigBase::Set(store.get());
        // Relative keys then land under /3.7.0, for example Settings/Options/LogDir becomes
        // /3.7.0/Settings/Options/LogDir.
        store->SetPath(wxS("/") + kVersion);
        settings = std::make_unique<RegistrySettings>(kVendor, kApp, kVersion, store.get());
    }
    void Close() {
        // Torn down in reverse order: the settings hold a raw pointer to the store, and the global
        // pointer must be cleared before the store it names is deleted.
        settings.reset();
        wxConfigBase::Set(nullptr);
        store.reset();
    }
    std::unique_ptr<wxFileConfig> store;
    std::unique_ptr<RegistrySettings> settings;
};

TEST_F(StoreFixture, UserValuesRoundTripAndSurviveReopening) {
    using S = RegistrySettings;
    EXPECT_TRUE(settings->WriteString(S::UserScope, wxS("Settings/Options"), wxS("LogDir"), wxS("/tmp/logs")));
    EXPECT_TRUE(settings->WriteLong(S::UserScope, wxS("Settings/Options"), wxS("LoggingOn"), 1));

    // Written at once: a second store reading the file sees the values.
    ASSERT_TRUE(wxFileName::FileExists(ConfigStore::UserFilePath(kVendor, kApp)));

    // Reopening builds a fresh store, so the reads below can only succeed from what was saved to
    // the file.
    Close();
    Open();
    wxString dir;
    long on = -1;
    EXPECT_TRUE(settings->ReadString(S::UserScope, wxS("Settings/Options"), wxS("LogDir"), dir));
    EXPECT_EQ(wxS("/tmp/logs"), dir);
    EXPECT_TRUE(settings->ReadLong(S::UserScope, wxS("Settings/Options"), wxS("LoggingOn"), on));
    EXPECT_EQ(1, on);
}

TEST_F(StoreFixture, UserScopeSharesTheGlobalStore) {
    EXPECT_TRUE(
        settings->WriteString(RegistrySettings::UserScope, wxS("Settings/Options"), wxS("LogDir"), wxS("/a/b")));
    // Seen through the global store, relative to its version path.
    wxConfigBase* global = wxConfigBase::Get(false);
    // Get(false) returns the current global without creating one, so this checks that the
    // fixture's store really is the global.
    ASSERT_EQ(store.get(), global);
    EXPECT_EQ(wxS("/a/b"), global->Read(wxS("Settings/Options/LogDir"), wxString()));

    // And the reverse.
    global->Write(wxS("Settings/Default Model"), wxS("/m/x.orvex"));
    wxString model;
    EXPECT_TRUE(settings->ReadString(RegistrySettings::UserScope, wxS("Settings"), wxS("Default Model"), model));
    EXPECT_EQ(wxS("/m/x.orvex"), model);
}

TEST_F(StoreFixture, SectionsNestAndTrailingSlashIsHarmless) {
    ASSERT_TRUE(
        settings->WriteString(RegistrySettings::UserScope, wxS("Settings/UI Settings/"), wxS("width"), wxS("800")));
    // The trailing slash adds no empty group: the section nests under the version group.
    EXPECT_TRUE(store->HasGroup(wxS("/3.7.0/Settings/UI Settings")));
    long width = 0;
    EXPECT_TRUE(settings->ReadLong(RegistrySettings::UserScope, wxS("Settings/UI Settings"), wxS("width"), width));
    EXPECT_EQ(800, width);

    // NormalizeKeyPath turns each slash into a backslash and ends the path with exactly one
    // backslash, so "a/b/" gives "a\\b\\" rather than a doubled separator.
    EXPECT_EQ(wxS("HKEY_CURRENT_USER\\Software\\Norvane Systems Inc.\\Orvex UVR\\3.7.0\\Settings\\Options\\"),
              RegistrySettings::NormalizeKeyPath(settings->GetKeyPath(RegistrySettings::UserScope) +
                                                 wxS("/Settings/Options")));
    EXPECT_EQ(wxS("a\\b\\"), RegistrySettings::NormalizeKeyPath(wxS("a/b/")));
    // The machine-scope key path is returned as is, so the slashes joining vendor, app and version
    // stay unconverted.
    EXPECT_EQ(wxS("HKEY_LOCAL_MACHINE\\Software\\Norvane Systems Inc./Orvex UVR/3.7.0"),
              settings->GetKeyPath(RegistrySettings::MachineScope));
    EXPECT_EQ(wxS("/3.7.0/Settings/"), settings->GetHelpConfigPath());
}

TEST_F(StoreFixture, MissingValuesAnswerFalseAndLeaveOutputs) {
    wxString text = wxS("unchanged");
    long number = 42;
    // The string output keeps its old value on a miss, while the long output is expected to be
    // reset to 0.
    EXPECT_FALSE(settings->ReadString(RegistrySettings::UserScope, wxS("Settings/Options"), wxS("LogDir"), text));
    EXPECT_EQ(wxS("unchanged"), text);
    EXPECT_FALSE(settings->ReadLong(RegistrySettings::UserScope, wxS("Nowhere"), wxS("LoggingOn"), number));
    EXPECT_EQ(0, number);
    // With no machine file and no own install path set, the install path is empty.
    EXPECT_EQ(wxString(), settings->GetInstallPath());
}

TEST_F(StoreFixture, MachineScopeIsReadOnly) {
    // The installer's file below XDG_CONFIG_DIRS.
    const wxString path = ConfigStore::MachineFilePath(kVendor, kApp);
    ASSERT_TRUE(path.StartsWith(testenv::ConfigDirs()));
    // The group [3.7.0/Regular] is the version group plus the Regular section that machine-scope
    // reads name.
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxTextFile file;
    ASSERT_TRUE(file.Create(path));
    file.AddLine(wxS("[3.7.0/Regular]"));
    const wxString opt = BookFolder(wxS("opt"));
    file.AddLine(wxS("Install Path=") + opt);
    ASSERT_TRUE(file.Write());

    EXPECT_EQ(opt, settings->GetInstallPath());
    EXPECT_FALSE(
        settings->WriteString(RegistrySettings::MachineScope, wxS("Regular"), wxS("Install Path"), wxS("/elsewhere")));
    // An unknown scope number such as 7 is refused like the machine scope.
    EXPECT_FALSE(settings->WriteLong(7, wxS("Regular"), wxS("Other"), 3));
    EXPECT_EQ(opt, settings->GetInstallPath());
    // A machine-wide value is not a per-user one.
    wxString user;
    // The same section and key in user scope reads the per-user file, which does not hold it.
    EXPECT_FALSE(settings->ReadString(RegistrySettings::UserScope, wxS("Regular"), wxS("Install Path"), user));
}

void WriteMachineFile(const wxString& dir, const wxString& installPath) {
    // The machine file is dir/vendor/app.conf, the location that MachineFilePath is expected to
    // report.
    const wxString path = dir + wxS("/") + kVendor + wxS("/") + kApp + wxS(".conf");
    ASSERT_TRUE(wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // Truncated, so a second call replaces the first.
    wxFile file(path, wxFile::write);
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(file.Write(wxS("[3.7.0/Regular]\nInstall Path=") + installPath + wxS("\n"), wxConvUTF8));
}

// Desktops put folders of their own before the system's: the machine file
// is looked for in every folder, in order.
TEST_F(StoreFixture, MachineFileIsFoundInAnyFolderOfXdgConfigDirs) {
    const auto keptDirs = testseam::KeepEnv(wxS("XDG_CONFIG_DIRS"));
    const wxString root = testenv::Root();
    const wxString kde = root + wxS("/home/.config/kdedefaults");
    const wxString ubuntu = root + wxS("/xdg-ubuntu");
    const wxString system = root + wxS("/system");
    // Only the system folder gets a machine file at first, so every case whose folder list
    // includes it expects its book folder.
    const wxString fromSystem = BookFolder(wxS("from system"));
    const wxString fromUbuntu = BookFolder(wxS("from ubuntu"));
    WriteMachineFile(system, fromSystem);

    struct DirsCase {
        wxString dirs;
        wxString expected;
    };
    // In the third case, the empty and relative entries are skipped before the absolute one. In
    // the last case, no listed folder holds the file, so the own path is expected.
    const DirsCase cases[] = {
        {kde + wxS(":") + system, fromSystem},
        {ubuntu + wxS(":") + system, fromSystem},
        {wxS("::relative/xdg:") + system, fromSystem},
        {kde + wxS(":") + ubuntu, wxS("/own")},
    };
    // Set before the loop so the last case has a fallback to return.
    settings->SetOwnInstallPath(wxS("/own"));
    for (const auto& c : cases) {
        wxSetEnv(wxS("XDG_CONFIG_DIRS"), c.dirs);
        EXPECT_EQ(c.expected, settings->GetInstallPath()) << c.dirs;
    }

    // The first folder holding the file wins.
    WriteMachineFile(ubuntu, fromUbuntu);
    // Both the desktop folder and the system folder could answer, but the earlier one in the list
    // holding a file is used.
    wxSetEnv(wxS("XDG_CONFIG_DIRS"), kde + wxS(":") + ubuntu + wxS(":") + system);
    EXPECT_EQ(fromUbuntu, settings->GetInstallPath());
    EXPECT_TRUE(ConfigStore::MachineFilePath(kVendor, kApp).StartsWith(ubuntu));
    // Where no folder holds it, the path names the first absolute folder.
    wxSetEnv(wxS("XDG_CONFIG_DIRS"), wxS("relative:") + kde);
    EXPECT_TRUE(ConfigStore::MachineFilePath(kVendor, kApp).StartsWith(kde + wxS("/")));
}

TEST_F(StoreFixture, OwnInstallPathServesWhenNoMachineFileNamesOne) {
    settings->SetOwnInstallPath(wxS("/own/share/orvex-uvr"));
    EXPECT_EQ(wxS("/own/share/orvex-uvr"), settings->GetInstallPath());
    // An empty value in the file is no override.
    WriteMachineFile(testenv::ConfigDirs(), wxString());
    EXPECT_EQ(wxS("/own/share/orvex-uvr"), settings->GetInstallPath());
    const wxString choice = BookFolder(wxS("admin choice"));
    WriteMachineFile(testenv::ConfigDirs(), choice);
    EXPECT_EQ(choice, settings->GetInstallPath());
}

// An override left by an earlier installation, naming a folder that no
// longer holds the help book, is passed over for the program's own folder.
TEST_F(StoreFixture, AnOverrideWithoutTheHelpBookIsPassedOver) {
    const wxString own = BookFolder(wxS("own"));
    settings->SetOwnInstallPath(own);
    const wxString emptied = testenv::Root() + wxS("/books/emptied");
    ASSERT_TRUE(wxFileName::Mkdir(emptied, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The folder has content, but not Orvex.htb, so it cannot serve as an override.
    wxFile(emptied + wxS("/Quick.pdf"), wxFile::write).Write(wxS("%PDF-1.4"));
    const wxString held = BookFolder(wxS("held"));
    struct OverrideCase {
        const char* what;
        wxString value;
        wxString used;
        wxString passedOver;
    };
    // Each case gives the value written to the machine file, the path expected in use, and the
    // value expected to be reported as passed over. The report is empty when the override is used
    // or absent. A path to the book file itself is refused because it names a file, not a folder.
    const OverrideCase cases[] = {
        {"a folder that is gone", wxS("/no/such/folder"), own, wxS("/no/such/folder")},
        {"a folder without the book", emptied, own, emptied},
        {"the book itself, not its folder", held + wxS("/Orvex.htb"), own, held + wxS("/Orvex.htb")},
        {"a folder with the book", held, held, wxString()},
        {"no value", wxString(), own, wxString()},
    };
    for (const OverrideCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call truncates the file, so every case sees only its own value.
        WriteMachineFile(testenv::ConfigDirs(), c.value);
        EXPECT_EQ(c.used, settings->GetInstallPath());
        EXPECT_EQ(c.passedOver, settings->GetPassedOverInstallPath());
    }
}

// The content folder seen from the program: installed (lib/orvex-uvr beside
// share/orvex-uvr) and built (bin beside share/orvex-uvr).
TEST(InstallFolderTest, ContentIsFoundFromTheProgramsPlace) {
    const wxString root = testenv::Root() + wxS("/trees");
    // The installed layout is built from the two build-supplied directory macros, and the built
    // layout puts bin beside share/orvex-uvr.
    const wxString installed = root + wxS("/prefix/") + ORVEX_TEST_CONTENT_DIR;
    const wxString built = root + wxS("/build/share/orvex-uvr");
    for (const wxString& dir : {installed, built, root + wxS("/bare/lib/orvex-uvr")})
        ASSERT_TRUE(wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));

    EXPECT_EQ(installed, InstallFolder::FindFor(root + wxS("/prefix/") + ORVEX_TEST_PROGRAM_DIR + wxS("/Orvex")));
    EXPECT_EQ(built, InstallFolder::FindFor(root + wxS("/build/bin/Orvex")));
    // Nothing beside the program: never a made-up folder below the tree.
    EXPECT_FALSE(InstallFolder::FindFor(root + wxS("/bare/lib/orvex-uvr/Orvex")).StartsWith(root));
    // This test program is built beside the staged content.
    EXPECT_TRUE(wxFileName::FileExists(InstallFolder::Find() + wxS("/Copyright.txt"))) << InstallFolder::Find();
}

} // namespace
