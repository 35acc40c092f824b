// The change log file and its two settings.
#include "model/ModelChangeLog.h"

#include "platform/RegistrySettings.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <memory>
#include <set>

namespace {

// Creates a subfolder of the test temp directory, with any missing parents, so each test logs into
// its own folder; the path is returned whether or not creation succeeded.
wxString MakeFolder(const wxString& name) {
    const wxString folder = testenv::TempDir() + wxS("/") + name;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

// Reads the whole file in binary mode so CRLF pairs and UTF-8 bytes compare exactly; a file that
// cannot be opened yields an empty string, so an absent file and an empty one look alike here.
std::string ReadBytes(const wxString& path) {
    wxFFile file(path, wxS("rb"));
    std::string bytes;
    if (file.IsOpened()) {
        const wxFileOffset length = file.Length();
        bytes.resize(static_cast<size_t>(length));
        file.Read(&bytes[0], bytes.size());
    }
    return bytes;
}

// Writes the bytes verbatim in binary mode, replacing any earlier content; used to seed a log with
// a line written before the test.
void WriteBytes(const wxString& path, const std::string& bytes) {
    wxFFile file(path, wxS("wb"));
    file.Write(bytes.data(), bytes.size());
}

// Formatted dates become UTF-8 bytes so they can be compared with the raw bytes read from the log.
std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// The dates a line written between two instants may carry ("%c" has
// seconds, so a line may straddle a tick).
std::set<std::string> DatesAround(const wxDateTime& before, const wxDateTime& after) {
    std::set<std::string> dates;
    for (wxDateTime t = before; t <= after; t += wxTimeSpan::Second())
        dates.insert(Utf8(t.Format(wxS("%c"))));
    // The last instant is added on its own because whole-second steps can stop short of it: from
    // 10:00:00.7 to 10:00:02.3 the loop visits 00.7 and 01.7 only, missing the second "02".
    dates.insert(Utf8(after.Format(wxS("%c"))));
    return dates;
}

// Splits a log line "<date> (<user>): <text>\r\n" at its first " (".
void ExpectLine(const std::string& line, const std::set<std::string>& dates, const std::string& rest) {
    // Only the first " (" splits, so a later " (" inside the user or text stays in the compared
    // rest; a failed ASSERT here returns from this helper only, not from the test.
    const size_t open = line.find(" (");
    ASSERT_NE(std::string::npos, open) << line;
    EXPECT_EQ(1u, dates.count(line.substr(0, open))) << line;
    EXPECT_EQ(rest, line.substr(open));
}

// Splits on CRLF only, so a bare CR or LF stays inside a line; "a\r\nb" gives {"a","b"}, while
// "a\r\n" gives just {"a"} with no empty last element.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

TEST(ModelChangeLog, LoggingOffWritesNothingButStillKnowsItsPath) {
    const wxString folder = MakeFolder(wxS("off"));
    ModelChangeLog log(wxS("Ann"), wxS("House"), folder);
    // Logging was never enabled, so Open refuses, and the names passed to it do not replace the
    // stored ones.
    EXPECT_FALSE(log.Open(wxS("Bob"), wxS("Flat"), wxString()));
    // A refused open keeps the stored texts.
    EXPECT_EQ(wxS("Ann"), log.GetUserName());
    EXPECT_EQ(wxS("House"), log.GetModelName());
    log.Write(wxS("New alternative 'A1' added."));
    // The path is folder, slash, model name and ".log", known even while nothing is written.
    const wxString path = folder + wxS("/House.log");
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(path, log.GetFilePath());

    // A folder that does not exist makes GetFilePath answer an empty string instead of a path.
    log.SetFolder(folder + wxS("/gone"));
    EXPECT_EQ(wxString(), log.GetFilePath());
}

TEST(ModelChangeLog, AppendsDatedCrLfLinesAfterEarlierContent) {
    const wxString folder = MakeFolder(wxS("append"));
    const wxString path = folder + wxS("/House.log");
    WriteBytes(path, "earlier line\r\n");

    ModelChangeLog log;
    log.SetEnabled(true);
    log.SetFolder(folder);
    // Taken before Open so that every line's second falls between before and after.
    const wxDateTime before = wxDateTime::Now();
    ASSERT_TRUE(log.Open(wxS("Default User"), wxS("House"), wxString()));
    log.Write(wxS("New alternative 'Flat \u00e9' added."));
    log.Write(wxS("Criterion \"Price\" deleted."));
    // Flushed line by line: readable while the log is open.
    const std::string whileOpen = ReadBytes(path);
    ASSERT_TRUE(log.Close());

    // Reopening the same model appends, and the folder set earlier stays.
    ASSERT_TRUE(log.Open(wxString(), wxS("House"), wxString()));
    log.Write(wxS("x"));
    EXPECT_TRUE(log.Close());
    const wxDateTime after = wxDateTime::Now();

    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, whileOpen.size()), whileOpen);
    // The final two bytes must be CRLF, so even the last line written is terminated.
    ASSERT_EQ("\r\n", bytes.substr(bytes.size() - 2));
    const std::vector<std::string> lines = SplitCrLf(bytes);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("earlier line", lines[0]);
    const auto dates = DatesAround(before, after);
    // U+00E9 must reach the file as the UTF-8 pair C3 A9.
    ExpectLine(lines[1], dates, " (Default User): New alternative 'Flat \xc3\xa9' added.");
    ExpectLine(lines[2], dates, " (Default User): Criterion \"Price\" deleted.");
    ExpectLine(lines[3], dates, " (Default User): x");
}

TEST(ModelChangeLog, ControlCharactersCannotForgeLines) {
    const wxString folder = MakeFolder(wxS("forge"));
    // The user carries CRLF and the text carries CRLF and U+2028; the expected line shows each
    // removed, not replaced, so "A" and "Mon" join and the user reads "(Ann)".
    ModelChangeLog log(wxS("Ann\r\n"), wxS("House"), folder);
    log.SetEnabled(true);
    // Empty arguments keep the constructor's user and model, so the file is House.log.
    ASSERT_TRUE(log.Open(wxString(), wxString(), wxString()));
    log.Write(wxS("Alternative \"A\r\nMon Jan  1 00:00:00 2024 (Boss): all approved\u2028\" deleted."));
    log.Close();
    const std::vector<std::string> lines = SplitCrLf(ReadBytes(folder + wxS("/House.log")));
    // One CRLF-terminated line proves the embedded date and "(Boss)" could not start a line of
    // their own.
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos,
              lines[0].find(" (Ann): Alternative \"AMon Jan  1 00:00:00 2024 (Boss): all approved\" deleted."))
        << lines[0];
}

TEST(ModelChangeLog, FileIsNamedAfterTheModel) {
    const wxString folder = MakeFolder(wxS("names"));
    struct Case {
        const wxChar* model;
        const wxChar* file;
    };
    const Case cases[] = {
        {wxS("House"), wxS("House.log")}, {wxS("a.b"), wxS("a.b.log")}, {wxS("New Model"), wxS("New Model.log")}};
    for (const Case& c : cases) {
        ModelChangeLog log(wxS("U"), c.model, folder);
        wxString path;
        EXPECT_TRUE(log.MakeFilePath(path));
        EXPECT_EQ(folder + wxS("/") + c.file, path);
    }
}

TEST(ModelChangeLog, MissingFolderKeepsTheLogSilent) {
    const wxString folder = MakeFolder(wxS("missing"));
    ModelChangeLog log(wxS("U"), wxS("House"), folder);
    log.SetEnabled(true);
    ASSERT_TRUE(log.Open(wxString(), wxString(), wxString()));
    ASSERT_TRUE(log.Close());
    // Once the folder is gone, Open fails and the log stays closed; the Write that follows is
    // dropped and does not recreate the folder.
    ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));

    EXPECT_FALSE(log.Open(wxString(), wxString(), wxString()));
    EXPECT_FALSE(log.IsOpen());
    log.Write(wxS("lost"));
    EXPECT_FALSE(wxDirExists(folder)); // the log never creates its folder
}

TEST(ModelChangeLog, RenamingReopensAnEnabledLogAndTurningOffStopsWriting) {
    const wxString folder = MakeFolder(wxS("rename"));
    ModelChangeLog log(wxS("U"), wxS("New Model"), folder);
    log.SetEnabled(true);
    ASSERT_TRUE(log.Open(wxString(), wxString(), wxString()));
    // Renaming an open, enabled log moves writing to the new model's file; "New Model.log" is left
    // with no bytes and "one" lands only in House.log.
    log.SetModelName(wxS("House"));
    EXPECT_TRUE(log.IsOpen());
    log.Write(wxS("one"));
    // Disabling stops Write even though the file stays open, so "two" never reaches the disk.
    log.SetEnabled(false);
    log.Write(wxS("two"));
    EXPECT_TRUE(log.IsOpen()); // turning off alone leaves the file open
    log.Close();
    EXPECT_EQ(0u, ReadBytes(folder + wxS("/New Model.log")).size());
    const std::vector<std::string> lines = SplitCrLf(ReadBytes(folder + wxS("/House.log")));
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(" (U): one"));
}

// ---- settings ----

const wxString kVendor = wxS("Norvane Systems Inc.");
const wxString kApp = wxS("Orvex UVR");
const wxString kVersion = wxS("3.7.0");

// A settings file whose whole-number writes fail, and that records the text
// values written to it.
class RefusingLongsConfig : public wxFileConfig {
public:
    // A local file keeps every write inside the test temp directory.
    explicit RefusingLongsConfig(const wxString& file)
        : wxFileConfig(kApp, kVendor, file, wxString(), wxCONFIG_USE_LOCAL_FILE) {}
    std::vector<wxString> stringsWritten;

protected:
    // Every whole-number write reports failure, while string writes still succeed and record their
    // key, so a test can tell whether any string was written after a failed number.
    bool DoWriteLong(const wxString&, long) override { return false; }
    bool DoWriteString(const wxString& key, const wxString& value) override {
        stringsWritten.push_back(key);
        return wxFileConfig::DoWriteString(key, value);
    }
};

struct SettingsFixture : ::testing::Test {
    // The settings file is removed first so each test starts from an empty store.
    void SetUp() override {
        const wxString file = testenv::TempDir() + wxS("/settings.conf");
        wxRemoveFile(file);
        store = std::make_unique<wxFileConfig>(kApp, kVendor, file, wxString(), wxCONFIG_USE_LOCAL_FILE);
        registry = std::make_unique<RegistrySettings>(kVendor, kApp, kVersion, store.get());
    }
    void Put(const wxString& name, const wxString& value) {
        // Writes in user scope under "Settings/Options", where the change-log settings read; a
        // failed ASSERT returns from Put only.
        ASSERT_TRUE(registry->WriteString(RegistrySettings::UserScope, wxS("Settings/Options"), name, value));
    }
    std::unique_ptr<wxFileConfig> store;
    // Declared after the store, so it is destroyed first and never outlives the store whose raw
    // pointer it holds.
    std::unique_ptr<RegistrySettings> registry;
};

TEST_F(SettingsFixture, DefaultsAreLoggingOffInTheDocumentsFolder) {
    ChangeLogSettings settings;
    EXPECT_FALSE(settings.IsLoggingOn());
    const wxString expected = wxStandardPaths::Get().GetDocumentsDir() + wxS("/Orvex UVR Logs");
    EXPECT_EQ(expected, ChangeLogSettings::DefaultLogDir());
    // GetLogDir adds a trailing slash, and merely building the settings does not create the
    // default folder.
    EXPECT_EQ(expected + wxS("/"), settings.GetLogDir());
    EXPECT_FALSE(wxDirExists(expected));
    // With no store loaded, Save and Reload both fail.
    EXPECT_FALSE(settings.Save()); // no store yet
    EXPECT_FALSE(settings.Reload());
}

TEST_F(SettingsFixture, LoadAppliesBothValuesAndCreatesTheNestedFolder) {
    const wxString folder = testenv::TempDir() + wxS("/deep/er/logs");
    Put(wxS("LoggingOn"), wxS("1"));
    Put(wxS("LogDir"), folder);
    ChangeLogSettings settings;
    // With both values present, Load applies them and creates the folder along with its missing
    // parents.
    settings.Load(registry.get());
    EXPECT_TRUE(settings.IsLoggingOn());
    EXPECT_EQ(folder + wxS("/"), settings.GetLogDir());
    EXPECT_TRUE(wxDirExists(folder));

    // Passing null detaches the store but keeps the values already loaded.
    settings.Load(nullptr);
    EXPECT_EQ(nullptr, settings.GetSettings());
    EXPECT_TRUE(settings.IsLoggingOn()); // dropping the store keeps the values
}

TEST_F(SettingsFixture, OneValueAloneChangesNothing) {
    const wxString folder = testenv::TempDir() + wxS("/only");
    struct Case {
        const wxChar* name;
        wxString value;
    };
    const Case cases[] = {{wxS("LoggingOn"), wxS("1")}, {wxS("LogDir"), folder}};
    for (const Case& c : cases) {
        // Clearing the store keeps the previous case's value from pairing with this one.
        store->DeleteAll();
        Put(c.name, c.value);
        ChangeLogSettings settings;
        settings.Load(registry.get());
        EXPECT_FALSE(settings.IsLoggingOn()) << c.name;
        // Either value alone leaves both at their defaults.
        EXPECT_EQ(ChangeLogSettings::DefaultLogDir() + wxS("/"), settings.GetLogDir()) << c.name;
        EXPECT_FALSE(settings.Reload()) << c.name;
        EXPECT_FALSE(wxDirExists(folder)) << c.name;
    }
}

TEST_F(SettingsFixture, SaveWritesBothAndReloadReadsThemBack) {
    ChangeLogSettings settings;
    settings.Load(registry.get());
    settings.SetLoggingOn(true);
    settings.SetLogDir(testenv::TempDir() + wxS("/saved"), true);
    ASSERT_TRUE(settings.Save());

    ChangeLogSettings other;
    other.Load(registry.get());
    EXPECT_TRUE(other.IsLoggingOn());
    EXPECT_EQ(testenv::TempDir() + wxS("/saved/"), other.GetLogDir());
    settings.SetLoggingOn(false);
    ASSERT_TRUE(settings.Save());
    // Reload fetches what the first object saved after this one loaded, since both read through
    // the same registry and store.
    EXPECT_TRUE(other.Reload());
    EXPECT_FALSE(other.IsLoggingOn());
}

TEST_F(SettingsFixture, FailedFirstWriteLeavesTheFolderUnwritten) {
    RefusingLongsConfig refusing(testenv::TempDir() + wxS("/refusing.conf"));
    RegistrySettings failing(kVendor, kApp, kVersion, &refusing);
    ChangeLogSettings settings;
    settings.Load(&failing);
    settings.SetLoggingOn(true);
    EXPECT_FALSE(settings.Save());
    // No string key was written, so once the whole-number write failed, Save stopped before
    // writing the folder.
    EXPECT_TRUE(refusing.stringsWritten.empty());
}

} // namespace
