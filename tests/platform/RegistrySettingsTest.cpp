#include "platform/ConfigStore.h"
#include "platform/RegistrySettings.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <memory>

namespace {

const wxString kVendor = wxS("Norvane Systems Inc.");
const wxString kApp = wxS("Orvex UVR");
const wxString kVersion = wxS("3.7.0");

// The application's global store as start-up makes it.
struct StoreFixture : ::testing::Test {
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    void Open() {
        store.reset(ConfigStore::CreateUserStore(kVendor, kApp));
        wxConfigBase::Set(store.get());
        store->SetPath(wxS("/") + kVersion);
        settings = std::make_unique<RegistrySettings>(kVendor, kApp, kVersion, store.get());
    }
    void Close() {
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
    EXPECT_TRUE(store->HasGroup(wxS("/3.7.0/Settings/UI Settings")));
    long width = 0;
    EXPECT_TRUE(settings->ReadLong(RegistrySettings::UserScope, wxS("Settings/UI Settings"), wxS("width"), width));
    EXPECT_EQ(800, width);

    EXPECT_EQ(wxS("HKEY_CURRENT_USER\\Software\\Norvane Systems Inc.\\Orvex UVR\\3.7.0\\Settings\\Options\\"),
              RegistrySettings::NormalizeKeyPath(settings->GetKeyPath(RegistrySettings::UserScope) +
                                                 wxS("/Settings/Options")));
    EXPECT_EQ(wxS("a\\b\\"), RegistrySettings::NormalizeKeyPath(wxS("a/b/")));
    EXPECT_EQ(wxS("HKEY_LOCAL_MACHINE\\Software\\Norvane Systems Inc./Orvex UVR/3.7.0"),
              settings->GetKeyPath(RegistrySettings::MachineScope));
    EXPECT_EQ(wxS("/3.7.0/Settings/"), settings->GetHelpConfigPath());
}

TEST_F(StoreFixture, MissingValuesAnswerFalseAndLeaveOutputs) {
    wxString text = wxS("unchanged");
    long number = 42;
    EXPECT_FALSE(settings->ReadString(RegistrySettings::UserScope, wxS("Settings/Options"), wxS("LogDir"), text));
    EXPECT_EQ(wxS("unchanged"), text);
    EXPECT_FALSE(settings->ReadLong(RegistrySettings::UserScope, wxS("Nowhere"), wxS("LoggingOn"), number));
    EXPECT_EQ(0, number);
    EXPECT_EQ(wxString(), settings->GetInstallPath());
}

TEST_F(StoreFixture, MachineScopeIsReadOnly) {
    // The installer's file below XDG_CONFIG_DIRS.
    const wxString path = ConfigStore::MachineFilePath(kVendor, kApp);
    ASSERT_TRUE(path.StartsWith(testenv::ConfigDirs()));
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxTextFile file;
    ASSERT_TRUE(file.Create(path));
    file.AddLine(wxS("[3.7.0/Regular]"));
    file.AddLine(wxS("Install Path=/opt/orvex"));
    ASSERT_TRUE(file.Write());

    EXPECT_EQ(wxS("/opt/orvex"), settings->GetInstallPath());
    EXPECT_FALSE(
        settings->WriteString(RegistrySettings::MachineScope, wxS("Regular"), wxS("Install Path"), wxS("/elsewhere")));
    EXPECT_FALSE(settings->WriteLong(7, wxS("Regular"), wxS("Other"), 3));
    EXPECT_EQ(wxS("/opt/orvex"), settings->GetInstallPath());
    // A machine-wide value is not a per-user one.
    wxString user;
    EXPECT_FALSE(settings->ReadString(RegistrySettings::UserScope, wxS("Regular"), wxS("Install Path"), user));
}

} // namespace
