// The model connection manager: the recent-files history and the default
// model in the configuration store, connection settings, error texts, name
// checks, and the server operations, which the file store refuses without
// leaving anything behind.
#include "ODBCLayerConnection.h"
#include "RecordingODBCConnection.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/ConfigAccess.h"
#include "platform/ConfigStore.h"
#include "storage/ConnectionSettings.h"
#include "storage/ModelConnectionManager.h"

#include "WxPrinters.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using Statements = std::vector<wxString>;

// A per-user store kept at the version path, as the application keeps it,
// and made the global store that the database key is read from.
class ConfigFixture : public ::testing::Test {
protected:
    // Any settings file left from an earlier run is removed first, so each test starts from an
    // empty store. The store's path is set to the version group before it is handed over, so
    // relative keys such as "Settings/Database Key" land below "/3.7.0". It is then made the
    // global store (the previous global is deleted) and given to the manager, so the global config
    // functions and the manager see the same object.
    void SetUp() override {
        const wxString path = testenv::TempDir() + wxS("/settings.conf");
        // Without this, entries from a previous run would be loaded into the new store and change
        // what the history and settings tests find.
        if (wxFileName::FileExists(path))
            wxRemoveFile(path);
        config_ = new wxFileConfig(wxS("Orvex"), wxS("Norvane"), path);
        config_->SetPath(wxS("/3.7.0"));
        // wxConfigBase::Set returns the previous global store, which is deleted here; from now on
        // the global store, not the fixture, owns config_.
        delete wxConfigBase::Set(config_);
        manager_.SetConfig(config_);
    }
    // The connection is cleared first because some tests hand the manager a layer that is a local
    // of the test body, and that layer no longer exists by the time TearDown runs.
    void TearDown() override {
        manager_.SetConnection(nullptr);
        // Set(nullptr) hands back config_ itself, and deleting it also makes wxFileConfig write
        // its contents to the file.
        delete wxConfigBase::Set(nullptr);
    }

    // Deleted through the global store in TearDown, never by the fixture directly.
    wxFileConfig* config_ = nullptr;
    ModelConnectionManager manager_;
};

// ---------------------------------------------------------------------------
// Keys and settings

TEST(ConnectionKeys, DefaultModelKeySettingsPathAndNameLimits) {
    // The default-model key is relative and is resolved against the store's current path; the
    // settings path below is absolute and already includes the version group.
    EXPECT_EQ(wxString(wxS("Settings/Default Model")), GetDefaultModelKey());
    EXPECT_EQ(wxString(wxS("/3.7.0/Settings/")), ModelConnectionManager::GetSettingsPath());
    EXPECT_EQ(32, MaxAdminNameLength);
    // Kind 1 allows 30 characters and kind 5 allows 16. Kinds 4, 6 and 0 all give 32, the same as
    // the administration limit.
    EXPECT_EQ(30, MaxModelNameLength(1));
    EXPECT_EQ(32, MaxModelNameLength(4));
    EXPECT_EQ(16, MaxModelNameLength(5));
    EXPECT_EQ(32, MaxModelNameLength(6));
    EXPECT_EQ(32, MaxModelNameLength(0));
}

// Administration values go under AdminConnections/<admin name> and model values under
// ModelConnections/<model name>, both below the settings path. Each setter reports success.
TEST_F(ConfigFixture, ConnectionSettingsLiveBelowTheirGroups) {
    ConnectionSettings settings(config_, wxS("OVXADMmain"), wxS("OVXVLMplan"));
    EXPECT_TRUE(settings.SetAdminType(6));
    EXPECT_TRUE(settings.SetAdminAddress(wxS("db.example.org")));
    EXPECT_TRUE(settings.SetAdminUsername(wxS("admin")));
    EXPECT_TRUE(settings.SetModelAdminConnName(wxS("main")));
    EXPECT_TRUE(settings.SetModelUsername(wxS("anna")));

    struct Key {
        const wchar_t* key;
        const wchar_t* value;
    };
    // These keys are absolute, so they are read without depending on the store's current path;
    // "(missing)" as the default tells an absent key apart from an empty value.
    const Key keys[] = {
        {L"/3.7.0/Settings/AdminConnections/OVXADMmain/Type", L"6"},
        {L"/3.7.0/Settings/AdminConnections/OVXADMmain/Address", L"db.example.org"},
        {L"/3.7.0/Settings/AdminConnections/OVXADMmain/Username", L"admin"},
        {L"/3.7.0/Settings/ModelConnections/OVXVLMplan/AdminConnName", L"main"},
        {L"/3.7.0/Settings/ModelConnections/OVXVLMplan/Username", L"anna"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(wxString(k.value), config_->Read(k.key, wxS("(missing)"))) << k.key;
    EXPECT_EQ(6, settings.GetAdminType());
    EXPECT_EQ(wxString(wxS("db.example.org")), settings.GetAdminAddress());
    EXPECT_EQ(wxString(wxS("anna")), settings.GetModelUsername());
    EXPECT_EQ(wxString(wxS("admin")), settings.GetAdminUsername());
    EXPECT_EQ(wxString(wxS("main")), settings.GetModelAdminConnName());

    // A kind of 0 and an empty address are not written: the old values stay.
    EXPECT_TRUE(settings.SetAdminType(0));
    // The setter still returns true even though nothing is written.
    EXPECT_TRUE(settings.SetAdminAddress(wxString()));
    EXPECT_EQ(6, settings.GetAdminType());
    EXPECT_EQ(wxString(wxS("db.example.org")), settings.GetAdminAddress());

    // Deleting the model group leaves the administration group alone, and each group can be
    // deleted separately.
    EXPECT_TRUE(settings.DeleteModelGroup());
    EXPECT_FALSE(config_->HasGroup(wxS("/3.7.0/Settings/ModelConnections/OVXVLMplan")));
    EXPECT_TRUE(config_->HasGroup(wxS("/3.7.0/Settings/AdminConnections/OVXADMmain")));
    EXPECT_TRUE(settings.DeleteAdminGroup());
    EXPECT_FALSE(config_->HasGroup(wxS("/3.7.0/Settings/AdminConnections/OVXADMmain")));

    // Without a store, the getters give 0 or empty text, and every setter or delete returns false.
    // This includes SetAdminType(0), which returns true when a store is present.
    ConnectionSettings none(nullptr, wxS("a"), wxS("m"));
    EXPECT_EQ(0, none.GetAdminType());
    EXPECT_TRUE(none.GetModelUsername().empty());
    EXPECT_TRUE(none.GetAdminUsername().empty());
    EXPECT_TRUE(none.GetModelAdminConnName().empty());
    EXPECT_FALSE(none.SetAdminUsername(wxS("x")));
    EXPECT_FALSE(none.SetAdminType(0));
    EXPECT_FALSE(none.DeleteModelGroup());
}

// The default server is kept under "Settings/Default Server" below the version path. A manager
// that was never given a store cannot write it and reads it as empty.
TEST_F(ConfigFixture, DefaultServer) {
    EXPECT_TRUE(manager_.GetDefaultServer().empty());
    EXPECT_TRUE(manager_.SetDefaultServer(wxS("db.example.org")));
    EXPECT_EQ(wxString(wxS("db.example.org")), config_->Read(wxS("/3.7.0/Settings/Default Server")));
    EXPECT_EQ(wxString(wxS("db.example.org")), manager_.GetDefaultServer());
    ModelConnectionManager unset;
    EXPECT_FALSE(unset.SetDefaultServer(wxS("x")));
    EXPECT_TRUE(unset.GetDefaultServer().empty());
}

// ---------------------------------------------------------------------------
// File history

TEST_F(ConfigFixture, SavingTheHistoryDropsStaleEntries) {
    // Nine entries are written although the history holds only four, so saving must remove the
    // entries beyond what it writes.
    for (int n = 1; n <= 9; ++n)
        config_->Write(wxString::Format(wxS("/3.7.0/Settings/file%d"), n),
                       wxString::Format(wxS("/models/m%d.orvex"), n));
    // A group named like a history entry, which saving must also remove.
    config_->Write(wxS("/3.7.0/Settings/file12/stray"), wxS("x"));
    // An unrelated key in the same group must survive the save.
    config_->Write(wxS("/3.7.0/Settings/Other"), wxS("kept"));

    wxFileHistory history(4);
    // Loading takes only as many entries as the history holds, in key order (file1 to file4), and
    // restores the store's path to "/3.7.0" afterwards.
    manager_.LoadFileHistory(history);
    ASSERT_EQ(4u, history.GetCount());
    EXPECT_EQ(wxString(wxS("/models/m1.orvex")), history.GetHistoryFile(0));
    EXPECT_EQ(wxString(wxS("/3.7.0")), config_->GetPath());

    // Index 1 holds m2, so m1, m3 and m4 are left.
    history.RemoveFileFromHistory(1);
    // Saving writes the three remaining files as file1 to file3 and clears everything after them.
    // file4 reads as empty, and no entry or group file5 to file19 is left, which covers the stray
    // file12 group. The path is restored once more.
    manager_.SaveFileHistory(history);
    EXPECT_EQ(wxString(wxS("/3.7.0")), config_->GetPath());
    EXPECT_EQ(wxString(wxS("/models/m1.orvex")), config_->Read(wxS("/3.7.0/Settings/file1")));
    EXPECT_EQ(wxString(wxS("/models/m3.orvex")), config_->Read(wxS("/3.7.0/Settings/file2")));
    EXPECT_EQ(wxString(wxS("/models/m4.orvex")), config_->Read(wxS("/3.7.0/Settings/file3")));
    EXPECT_TRUE(config_->Read(wxS("/3.7.0/Settings/file4")).empty());
    for (int n = 5; n <= 19; ++n) {
        EXPECT_FALSE(config_->HasEntry(wxString::Format(wxS("/3.7.0/Settings/file%d"), n))) << n;
        EXPECT_FALSE(config_->HasGroup(wxString::Format(wxS("/3.7.0/Settings/file%d"), n))) << n;
    }
    EXPECT_EQ(wxString(wxS("kept")), config_->Read(wxS("/3.7.0/Settings/Other")));

    // What was saved loads back, and it reached the file.
    wxFileHistory reloaded(4);
    // Three entries come back from what was just saved.
    manager_.LoadFileHistory(reloaded);
    EXPECT_EQ(3u, reloaded.GetCount());
    // A second store opened on the same file reads the saved entry, so the save reached the disk
    // while the fixture's store is still alive.
    wxFileConfig onDisk(wxS("Orvex"), wxS("Norvane"), testenv::TempDir() + wxS("/settings.conf"));
    EXPECT_EQ(wxString(wxS("/models/m4.orvex")), onDisk.Read(wxS("/3.7.0/Settings/file3")));
}

// Removal distinguishes "A" from "a" but also matches "/models/./B.orvex" to the stored B. The
// default model is cleared only when its own path is removed.
TEST_F(ConfigFixture, RemovingFromTheHistoryComparesPathsExactly) {
    const wchar_t* entries[] = {L"/models/A.orvex", L"/models/a.orvex", L"/models/B.orvex"};
    for (int n = 0; n < 3; ++n)
        config_->Write(wxString::Format(wxS("/3.7.0/Settings/file%d"), n + 1), entries[n]);
    // The default model is set to A so that each step can show whether a removal touched it.
    config_->Write(wxS("/3.7.0/Settings/Default Model"), wxS("/models/A.orvex"));
    wxFileHistory history(4);
    manager_.LoadFileHistory(history);
    ASSERT_EQ(3u, history.GetCount());

    struct Step {
        const wchar_t* path;
        std::vector<wxString> left;
        const wchar_t* defaultModel;
    };
    const Step steps[] = {
        {L"/models/a.orvex", {wxS("/models/A.orvex"), wxS("/models/B.orvex")}, L"/models/A.orvex"},
        {L"/models/missing.orvex", {wxS("/models/A.orvex"), wxS("/models/B.orvex")}, L"/models/A.orvex"},
        {L"/models/./B.orvex", {wxS("/models/A.orvex")}, L"/models/A.orvex"},
        {L"/models/A.orvex", {}, L""},
    };
    // Each step starts from the history left by the step before. The last step empties the history
    // and writes the default model as an empty value rather than deleting it, since the read gives
    // "" and not "(missing)".
    for (const Step& step : steps) {
        manager_.RemoveFromHistory(history, step.path);
        std::vector<wxString> left;
        for (size_t i = 0; i < history.GetCount(); ++i)
            left.push_back(history.GetHistoryFile(i));
        EXPECT_EQ(step.left, left) << step.path;
        EXPECT_EQ(wxString(step.defaultModel), config_->Read(GetDefaultModelKey(), wxS("(missing)"))) << step.path;
    }

    // Without a store only the history changes.
    ModelConnectionManager unset;
    wxFileHistory other(4);
    // The store still lists all three files here, so RemoveFromHistory above changed only the
    // in-memory history and the default-model key, not the saved file entries.
    manager_.LoadFileHistory(other);
    ASSERT_EQ(3u, other.GetCount());
    // A manager without a store still removes the matching entry from the history passed in.
    unset.RemoveFromHistory(other, wxS("/models/a.orvex"));
    EXPECT_EQ(2u, other.GetCount());
}

// This uses the store the application creates, and checks that saved values containing a line
// break, backslashes and quotes keep one entry per line and read back unchanged.
TEST(PathSettings, LineBreaksAndBackslashesInValuesSurviveTheUserStore) {
    const wxString odd = testenv::TempDir() + wxS("/two\nlines\\and \"quotes\".orvex");
    const wxString plain = testenv::TempDir() + wxS("/plain.orvex");
    // Any file left from a previous run is removed, so the checks below see only what this test
    // writes.
    const wxString file = ConfigStore::UserFilePath(wxS("Vendor"), wxS("Paths"));
    if (wxFileName::FileExists(file))
        wxRemoveFile(file);
    {
        // Inside this block the store is global and is written to its file when Set(nullptr)
        // deletes it at the end.
        wxFileConfig* store = ConfigStore::CreateUserStore(wxS("Vendor"), wxS("Paths"));
        store->SetPath(wxS("/3.7.0"));
        delete wxConfigBase::Set(store);
        ModelConnectionManager manager;
        manager.SetConfig(store);
        wxFileHistory history(4);
        history.AddFileToHistory(plain);
        // wxFileHistory puts the newest file at index 0, so odd is first and plain second.
        history.AddFileToHistory(odd);
        manager.SaveFileHistory(history);
        // WriteConfigString writes through the global store, relative to its "/3.7.0" path.
        ASSERT_TRUE(WriteConfigString(GetDefaultModelKey(), odd));
        ASSERT_TRUE(WriteConfigString(wxS("Settings/Folder"), wxS("C:\\Models")));
        delete wxConfigBase::Set(nullptr);
    }
    // Every line of the file is a group or a key with its value.
    const wxString text = wxString::FromUTF8(testfiles::ReadBytes(file));
    // Escape character 0 makes wxSplit treat backslashes as ordinary text. A raw newline inside a
    // value would leave a line that is neither a group header nor a key with "=".
    for (const wxString& line : wxSplit(text, '\n', 0))
        EXPECT_TRUE(line.empty() || line.StartsWith(wxS("[")) || line.Contains(wxS("="))) << line;

    // A fresh store reads the file back, so the values below come from disk and not from memory.
    wxFileConfig* store = ConfigStore::CreateUserStore(wxS("Vendor"), wxS("Paths"));
    store->SetPath(wxS("/3.7.0"));
    delete wxConfigBase::Set(store);
    ModelConnectionManager manager;
    manager.SetConfig(store);
    wxFileHistory history(4);
    manager.LoadFileHistory(history);
    ASSERT_EQ(2u, history.GetCount());
    EXPECT_EQ(odd, history.GetHistoryFile(0));
    EXPECT_EQ(plain, history.GetHistoryFile(1));
    EXPECT_EQ(odd, ReadConfigString(GetDefaultModelKey(), wxString()));
    EXPECT_EQ(wxS("C:\\Models"), ReadConfigString(wxS("Settings/Folder"), wxString()));
    delete wxConfigBase::Set(nullptr);
}

// ---------------------------------------------------------------------------
// Errors and names

TEST(ConnectionErrors, TextsWithAndWithoutTheConnectorsMessage) {
    struct Case {
        int code;
        const wchar_t* text;
    };
    // Codes 0, 12 and 16 have no text of their own. With no connector message set, they give an
    // empty string.
    const Case cases[] = {
        {1, L"The specified model name is too long."},
        {2, L"A model connection by that name already exists."},
        {3, L"The model name is empty."},
        {4, L"Could not create the model ODBC connection."},
        {5, L"Could not remove the model ODBC connection."},
        {6, L"Could not create the administration ODBC connection."},
        {7, L"Could not remove the administration ODBC connection."},
        {8, L"Could not create the model database."},
        {9, L"Could not remove the model database."},
        {10, L"Could not create the model user."},
        {11, L"Could not remove the model user."},
        {13, L"Could not open the administration connection."},
        {14, L"There is no administration connection opened, and an administration connection is "
             L"required for this operation."},
        {15, L"The model data could not be initialized.  Ensure that administration privileges allow "
             L"data to be written in the model."},
        {0, L""},
        {12, L""},
        {16, L""},
    };
    ModelConnectionManager manager;
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.text), manager.ErrorText(c.code)) << c.code;

    // Once a connector message is stored, it is appended to the code's text after two spaces and a
    // fixed lead-in. Code 12, which has no text of its own, then gives only that appended part.
    manager.SetError(8, wxS("\"permission denied\""));
    EXPECT_EQ(8, manager.GetError());
    EXPECT_EQ(wxString(wxS("Could not create the model database.  The error reported by the database "
                           "connector is:\n\n\"permission denied\"")),
              manager.ErrorText(8));
    EXPECT_EQ(wxString(wxS("  The error reported by the database connector is:\n\n\"permission denied\"")),
              manager.ErrorText(12));
}

TEST(ConnectionNames, ValidatingNewNames) {
    struct Case {
        wxString name;
        int kind;
        bool admin;
        bool valid;
        int error;
        int remaining;
    };
    // The remaining count is the limit minus the length. For example, 20 characters at kind 5
    // (limit 16) give -4 and error 1, and 20 characters at kind 6 (limit 32) give 12. With admin
    // set, the 32 limit applies even at kind 5. The emoji counts as two, so 2 + 14 meets the 16
    // limit exactly. An empty name gives error 3 and leaves the count untouched.
    const Case cases[] = {
        {wxString('a', 20), 5, false, false, 1, -4},
        {wxString('a', 16), 5, false, true, 0, 0},
        {wxString('a', 30), 1, false, true, 0, 0},
        {wxString('a', 31), 1, false, false, 1, -1},
        {wxString('a', 20), 6, false, true, 0, 12},
        {wxString('a', 20), 5, true, true, 0, 12},
        {wxString('a', 33), 6, true, false, 1, -1},
        {wxString(wxS("\U0001F600")) + wxString('a', 14), 5, false, true, 0, 0},
        {wxString(), 5, false, false, 3, 99},
    };
    ModelConnectionManager manager;
    for (const Case& c : cases) {
        // The count is preset to 99 so the test can see when validation does not write it.
        int remaining = 99;
        EXPECT_EQ(c.valid, manager.ValidateModelName(c.name, c.kind, c.admin, &remaining)) << c.name;
        // A valid name leaves the error at 0, so validation resets any earlier error.
        EXPECT_EQ(c.error, manager.GetError()) << c.name;
        EXPECT_EQ(c.remaining, remaining) << c.name;
    }
    // The remaining-count output can be left out.
    EXPECT_TRUE(manager.ValidateModelName(wxS("plan"), 5, false));

    // With neither a connection nor a store, the lookups find nothing and encoding and decoding
    // return the name unchanged.
    wxString name(wxS("plan"));
    EXPECT_FALSE(manager.ConnectionExists(name, false));
    EXPECT_EQ(wxString(wxS("plan")), manager.EncodeConnectionName(name, true));
    EXPECT_EQ(wxString(wxS("plan")), manager.DecodeConnectionName(name, false));
    wxArrayString names(1, &name);
    EXPECT_EQ(0, manager.GetServerNames(names));
    // The array held one name before this call, so GetModelNames clears it even when it finds
    // nothing.
    manager.GetModelNames(names, wxS("server"));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(manager.GetModelServer(wxS("plan")).empty());
    EXPECT_TRUE(manager.GetAdminUser(wxS("main")).empty());
    manager.SetLoginUser(wxS("anna"));
    // The login user set just above reads back empty.
    EXPECT_TRUE(manager.GetLoginUser().empty());
}

// ---------------------------------------------------------------------------
// Server operations on the file store

TEST_F(ConfigFixture, ServerOperationsFailWithoutLeavingFiles) {
    // The database key and the model's username are written relative to "/3.7.0". The username
    // must be unchanged at the end of the test.
    config_->Write(wxS("Settings/Database Key"), wxS("k"));
    config_->Write(wxS("Settings/ModelConnections/plan/Username"), wxS("anna"));
    // The test runs in an empty directory of its own, so any file an operation creates in the
    // working directory shows up in the check at the end.
    const wxString folder = testenv::TempDir() + wxS("/cwd");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString previous = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(folder));

    struct Case {
        const char* operation;
        std::function<bool()> run;
        int error;
    };
    wxArrayString models;
    // Opening the administration connection fails with 13. Database operations need an open
    // administration connection and fail with 14. The other operations fail with their own create
    // or remove codes, and RemoveModel reports 11.
    const Case cases[] = {
        {"OpenAdminConnection",
         [&] { return manager_.OpenAdminConnection(wxS("DefaultConnection"), wxS("sa"), wxS("pw")); }, 13},
        {"CreateModelDatabase", [&] { return manager_.CreateModelDatabase(wxS("plan")); }, 14},
        {"DropModelDatabase", [&] { return manager_.DropModelDatabase(wxS("plan")); }, 14},
        {"CreateAdminConnection",
         [&] { return manager_.CreateAdminConnection(wxS("main"), 6, wxS("host"), wxString()); }, 6},
        {"AddDefaultAdminConnection", [&] { return manager_.AddDefaultAdminConnection(5, wxS("host")); }, 6},
        {"RemoveAdminConnection", [&] { return manager_.RemoveAdminConnection(wxS("main")); }, 7},
        {"CreateModelConnection", [&] { return manager_.CreateModelConnection(wxS("plan"), wxS("main")); }, 4},
        {"RemoveConnection", [&] { return manager_.RemoveConnection(wxS("plan")); }, 5},
        {"CreateModelUsers", [&] { return manager_.CreateModelUsers(wxS("plan")); }, 10},
        {"DropModelUsers", [&] { return manager_.DropModelUsers(wxS("plan")); }, 11},
        {"RemoveModel", [&] { return manager_.RemoveModel(wxS("plan")); }, 11},
        {"InitializeModel",
         [&] { return manager_.InitializeModel(wxS("plan"), wxS("owner"), wxS("pw"), WeightingModeDefault); }, 15},
    };
    for (const Case& c : cases) {
        // The error is reset before each operation, so the code checked next comes from that call
        // alone.
        manager_.SetError(0);
        EXPECT_FALSE(c.run()) << c.operation;
        EXPECT_EQ(c.error, manager_.GetError()) << c.operation;
    }
    // A kind of 0 or an empty address is also refused.
    EXPECT_FALSE(manager_.AddDefaultAdminConnection(0, wxS("host")));
    EXPECT_FALSE(manager_.AddDefaultAdminConnection(5, wxString()));
    EXPECT_FALSE(manager_.IsAdminConnectionOpen());
    // Closing when nothing is open must not fail.
    manager_.CloseAdminConnection();
    EXPECT_FALSE(manager_.SyncServerModels(models, wxS("host")));
    EXPECT_TRUE(models.empty());
    manager_.RemoveServerConnections(wxS("host"));

    // Nothing was opened, so nothing was created: no file named after a
    // connection or a model, and the connection's settings are untouched.
    wxArrayString files;
    // wxDIR_DIRS and wxDIR_HIDDEN make the check also see subdirectories and hidden entries.
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    EXPECT_TRUE(files.empty()) << files.size();
    EXPECT_EQ(wxString(wxS("anna")), config_->Read(wxS("Settings/ModelConnections/plan/Username")));
    wxSetWorkingDirectory(previous);
}

// With a connection but no database key in the store, user creation fails with
// ConnectionErrorCreateUser before any statement is sent.
TEST_F(ConfigFixture, ModelLoginsNeedADatabaseKey) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    ODBCLayerConnection layer(&db);
    manager_.SetConnection(&layer);
    EXPECT_FALSE(manager_.CreateModelUsers(wxS("OVXVLMplan")));
    EXPECT_EQ(ConnectionErrorCreateUser, manager_.GetError());
    EXPECT_TRUE(db.Statements().empty());
}

// Each of the three logins gets an sp_addlogin followed by an sp_adduser, with a COMMIT before
// each statement. The second and third login names replace "VLM" with "DM0" and "RO0", so
// "OVXVLMplan" gives "OVXDM0plan" and "OVXRO0plan". The single quote in the key is doubled inside
// the SQL literal.
TEST_F(ConfigFixture, ModelLoginsOnSQLServer) {
    const wxString key = wxS("Key'Secret");
    config_->Write(wxS("Settings/Database Key"), key);
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    ODBCLayerConnection layer(&db);
    manager_.SetConnection(&layer);

    ASSERT_TRUE(manager_.CreateModelUsers(wxS("OVXVLMplan")));
    // Creating the users also records the model name as the database name.
    EXPECT_EQ(wxString(wxS("OVXVLMplan")), manager_.GetDatabaseName());
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("sp_addlogin OVXVLMplan, 'Key''Secret'"), wxS("COMMIT"),
                          wxS("sp_adduser OVXVLMplan"), wxS("COMMIT"), wxS("sp_addlogin OVXDM0plan, 'Key''Secret'"),
                          wxS("COMMIT"), wxS("sp_adduser OVXDM0plan"), wxS("COMMIT"),
                          wxS("sp_addlogin OVXRO0plan, 'Key''Secret'"), wxS("COMMIT"), wxS("sp_adduser OVXRO0plan")}),
              db.Statements());

    // The second login fails: creation stops there with the connector's
    // message, which the private log held without the key.
    db.ClearTranscript();
    // The statements sent are COMMIT, the first addlogin, COMMIT, the first adduser, COMMIT and
    // the failing second addlogin, which makes six, and nothing follows. The connector message is
    // stored without its "[SQL Server]" prefix and wrapped in quotes.
    db.Fail(wxS("sp_addlogin OVXDM0plan"), wxS("42000"), wxS("[SQL Server]The server principal already exists."));
    EXPECT_FALSE(manager_.CreateModelUsers(wxS("OVXVLMplan")));
    EXPECT_EQ(ConnectionErrorCreateUser, manager_.GetError());
    EXPECT_EQ(wxString(wxS("\"The server principal already exists.\"")), manager_.GetConnectorMessage());
    EXPECT_EQ(6u, db.Statements().size());
    ASSERT_FALSE(layer.LogSnapshots().empty());
    // Every log written during the run had mode 0600, did not contain the key, and no longer
    // exists once the call returns.
    for (const auto& shot : layer.LogSnapshots()) {
        EXPECT_EQ(0600u, shot.mode) << shot.path;
        EXPECT_FALSE(shot.text.Contains(wxS("Secret"))) << shot.text;
        EXPECT_FALSE(wxFileName::Exists(shot.path)) << shot.path;
    }
    // Together the logs must hold both the statements sent and the connector's error message.
    bool statementsLogged = false;
    bool messageLogged = false;
    for (const auto& shot : layer.LogSnapshots()) {
        statementsLogged = statementsLogged || shot.text.Contains(wxS("sp_adduser OVXVLMplan"));
        messageLogged = messageLogged || shot.text.Contains(wxS("principal already exists"));
    }
    EXPECT_TRUE(statementsLogged);
    EXPECT_TRUE(messageLogged);

    db.ClearTranscript();
    // Only the first drop fails, yet all 15 statements for the three logins are still sent. The
    // call still returns false with ConnectionErrorRemoveUser.
    db.Fail(wxS("sp_dropuser OVXVLMplan"));
    EXPECT_FALSE(manager_.DropModelUsers(wxS("OVXVLMplan")));
    EXPECT_EQ(ConnectionErrorRemoveUser, manager_.GetError());
    EXPECT_EQ(15u, db.Statements().size()) << "all three logins are dropped";
}

} // namespace
