// A model file someone switched to SQLite's write-ahead log with the sqlite3
// shell: an item added in the window, Ctrl+S and the close button must leave
// every change in the user's file itself, with nothing beside it.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/wxsqlite3.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

const wxString kNewName = wxS("Lakeside Cottage");

// The alternatives the sample held before the switch, read while reading
// still left nothing beside the file.
std::string g_sampleAlternatives;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Lakeside.orvex");
}

// The header's write and read versions: 1 for a rollback journal, 2 for a
// write-ahead log.
std::pair<int, int> JournalBytes(const wxString& path) {
    const std::string bytes = testfiles::ReadBytes(path);
    if (bytes.size() < 100)
        return {-1, -1};
    return {static_cast<unsigned char>(bytes[18]), static_cast<unsigned char>(bytes[19])};
}

// What a user's "sqlite3 file 'PRAGMA journal_mode=WAL'" does: the mode is
// kept in the header, and the last close takes the log away.
bool SwitchToWal(const wxString& path) {
    wxSQLite3Database db;
    db.Open(path);
    wxString mode;
    {
        wxSQLite3ResultSet rs = db.ExecuteQuery(wxS("PRAGMA journal_mode=WAL"));
        if (rs.NextRow())
            mode = rs.GetString(0);
    }
    db.Close();
    return mode == wxS("wal");
}

TEST(FrameWalMode, ANewAlternativeSavedWithKeysIsInTheUsersFileAfterTheCloseButton) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(ModelPath(), frame->GetModelFile().GetUserPath());
    // Open in the window, the user's file is still as the shell left it.
    ASSERT_EQ(std::make_pair(2, 2), JournalBytes(ModelPath()));
    ASSERT_EQ("", testfiles::SideFilesBeside(ModelPath()));
    const size_t before = model->GetAlternativeCount();
    ASSERT_EQ(std::to_string(before), g_sampleAlternatives);

    // F4 from the tree, where the open leaves the keyboard, and the name
    // typed where the tree asks for it.
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(kNewName));

    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(frame); }, "the keyboard in the main window"));
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_TRUE(guitest::PumpUntil([&] { return !model->IsModified(); }, "the model saved"));
    capture::SavePng(capture::ClientImage(frame), wxS("wal_mode_saved"));

    // The close button: nothing is left unsaved, so nothing is asked.
    const size_t seen = apprun::Boxes().Messages().size();
    frame->Close();
    ASSERT_TRUE(guitest::PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); }, "the window closed"));
    EXPECT_EQ(seen, apprun::Boxes().Messages().size()) << "asked: " << apprun::Boxes().Messages().back();

    // Looked at before SQLite opens the file, which could make side files
    // of its own for a file still in log mode.
    EXPECT_EQ("", testfiles::SideFilesBeside(ModelPath()));
    EXPECT_EQ(std::make_pair(1, 1), JournalBytes(ModelPath()));
    EXPECT_EQ(std::to_string(before + 1), testfiles::Rows(ModelPath(), "SELECT COUNT(*) FROM Alternative"));
    EXPECT_EQ("1", testfiles::Rows(ModelPath(), "SELECT COUNT(*) FROM Alternative WHERE Name = 'Lakeside Cottage'"));
    EXPECT_EQ("ok", testfiles::Rows(ModelPath(), "PRAGMA integrity_check"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        if (!apprun::CopySample(ModelPath()))
            return false;
        g_sampleAlternatives = testfiles::Rows(ModelPath(), "SELECT COUNT(*) FROM Alternative");
        if (SwitchToWal(ModelPath()) && JournalBytes(ModelPath()) == std::make_pair(2, 2) &&
            testfiles::SideFilesBeside(ModelPath()).empty())
            return true;
        fprintf(stderr, "the sample could not be switched to a write-ahead log and left alone\n");
        return false;
    };
    return options;
}
