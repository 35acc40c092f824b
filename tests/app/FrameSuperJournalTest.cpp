// A commit across attached databases killed at its commit point leaves the
// model's hot journal ending with the name of its super-journal, and anyone
// can write another name there: a user's file (empty or not), a FIFO, a
// folder, a link, a file nobody may read, or nothing. Opened with Ctrl+O, the model is what
// SQLite recovers from a copy of the same files; saved with Ctrl+S, the
// user's file is settled as SQLite settles that copy, and the model is
// saved. The same journal put beside the working copy while the model is
// open is played by the connection the model works on, at the next F4.
// Every way the file at the name is only looked at: never opened, read,
// changed or removed, and the window never waits on it.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "model/SafeFileCopy.h"
#include "views/tree/KZTreeCtrl.h"

#include "SuperJournal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using superjournal::Named;

const char* const kAlternatives = "SELECT ID, Name FROM Alternative ORDER BY ID";
const char* const kNames = "SELECT Name FROM Alternative ORDER BY Name";

std::string Narrow(const wxString& path) {
    return std::string(path.fn_str());
}

wxString Wide(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}

wxString StartPath() {
    return testenv::TempDir() + wxS("/Start.orvex");
}

// A folder of the case's own, for the step's index-th case.
std::string CaseFolder(const char* step, int index) {
    return Narrow(testenv::TempDir()) + "/" + step + std::to_string(index);
}

// A copy of the sample in a folder of the case's own.
bool CopySampleInto(const std::string& folder, std::string& model) {
    model = folder + "/Model.orvex";
    return wxFileName::Mkdir(Wide(folder), 0700, wxPATH_MKDIR_FULL) && apprun::CopySample(Wide(model));
}

// That copy chosen in Ctrl+O's file dialog, as a user opens it.
void OpenCopyWithCtrlO(const std::string& folder, std::string& user) {
    ASSERT_TRUE(CopySampleInto(folder, user));
    const wxString model = Wide(user);
    MainFrame* frame = apprun::Frame();
    const auto chooser = apprun::ChooseToOpen(model);
    apprun::PressCtrl('o');
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == model; },
                                   "the model open"));
}

// Another program renames every alternative in one commit with a database
// of its own, killed at its commit point.
superjournal::Staged KillCommitNaming(Named named, const std::string& model) {
    return superjournal::KillCommitNaming(named, model, "UPDATE m.Alternative SET Name = 'Sold ' || Name");
}

/// Where SQLite's own recovery of a copy of the files leaves them: what the
/// program must come to. Empty when it could not be made.
std::string RecoveredBySQLite(const superjournal::NamedCase& c, const std::string& user,
                              const superjournal::Staged& staged, const std::string& folder) {
    const auto bound = superjournal::BindRootFor(c.named);
    if (bound && !bound->Bound()) {
        ADD_FAILURE() << "the unreadable file could not be kept from root here";
        return std::string();
    }
    return superjournal::RecoveredCopy(user, c.named, staged.superJournal, folder + "/sqlite");
}

TEST(FrameSuperJournal, AModelOpenedBesideAJournalNamingAFileIsWhatSQLiteRecoversAndTheFileIsLeftAlone) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, apprun::OpenModel());
    int index = 0;
    for (const superjournal::NamedCase& c : superjournal::NamedCases()) {
        SCOPED_TRACE(c.what);
        const std::string folder = CaseFolder("open", ++index);
        std::string user;
        ASSERT_TRUE(CopySampleInto(folder, user));
        const std::string sound = superjournal::Rows(user, kAlternatives);
        const superjournal::Staged staged = KillCommitNaming(c.named, user);
        ASSERT_FALSE(staged.superJournal.empty());
        const std::string before = superjournal::StateOf(staged.named);
        const wxString model = Wide(user);

        const std::string reference = RecoveredBySQLite(c, user, staged, folder);
        ASSERT_FALSE(reference.empty());
        const std::string expected = superjournal::Rows(reference, kAlternatives);

        superjournal::Watch watch(staged.named);
        ASSERT_TRUE(watch.Watching());
        const size_t boxes = apprun::Boxes().Messages().size();
        {
            const auto bound = superjournal::BindRootFor(c.named);
            const auto chooser = apprun::ChooseToOpen(model);
            apprun::PressCtrl('o');
            ASSERT_TRUE(guitest::PumpUntil(
                [&] {
                    return apprun::Boxes().Messages().size() > boxes ||
                           (apprun::OpenModel() && frame->GetModelFile().GetUserPath() == model);
                },
                "the model open"));
        }
        EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
        EXPECT_EQ("", watch.Seen());
        EXPECT_EQ(before, superjournal::StateOf(staged.named));
        EXPECT_EQ(c.played, expected == sound) << expected;
        ASSERT_EQ(model, frame->GetModelFile().GetUserPath());
        EXPECT_EQ(expected, superjournal::Rows(Narrow(frame->GetModelFile().GetWorkingPath()), kAlternatives));
        // As the window shows it.
        Model* opened = apprun::OpenModel();
        std::vector<std::string> shown;
        for (size_t i = 0; i < opened->GetAlternativeCount(); ++i)
            shown.push_back(opened->GetAlternative(i)->GetName().utf8_string());
        std::sort(shown.begin(), shown.end());
        std::string shownNames;
        for (const std::string& name : shown)
            shownNames += name + "\n";
        EXPECT_EQ(superjournal::Rows(reference, kNames), shownNames);
    }
}

TEST(FrameSuperJournal, ASaveSettlesAJournalNamingAFileAsSQLiteDoesAndLeavesTheFileAlone) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    int index = 0;
    for (const superjournal::NamedCase& c : superjournal::NamedCases()) {
        SCOPED_TRACE(c.what);
        const std::string folder = CaseFolder("save", ++index);
        std::string user;
        ASSERT_NO_FATAL_FAILURE(OpenCopyWithCtrlO(folder, user));
        const wxString model = Wide(user);
        Model* opened = apprun::OpenModel();
        const size_t alternatives = opened->GetAlternativeCount();
        const wxString added = wxString::Format(wxS("Boathouse %d"), index);
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(added));

        // Another program's commit, killed while the model is open.
        const std::string sound = superjournal::Rows(user, kAlternatives);
        const superjournal::Staged staged = KillCommitNaming(c.named, user);
        ASSERT_FALSE(staged.superJournal.empty());
        const std::string before = superjournal::StateOf(staged.named);

        const std::string reference = RecoveredBySQLite(c, user, staged, folder);
        ASSERT_FALSE(reference.empty());
        const std::string expected = superjournal::Rows(reference, kAlternatives);

        superjournal::Watch watch(staged.named);
        ASSERT_TRUE(watch.Watching());
        // The user's file as the save leaves it settled, just before the
        // model takes its place.
        std::string settled;
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_YES);
        {
            const auto hook = testseam::Swap(SetSaveStepHook, SaveStepHook([&](SaveStep step) {
                                                 if (step == SaveStep::OldFileSettled)
                                                     settled = superjournal::Rows(user, kAlternatives);
                                             }));
            const auto bound = superjournal::BindRootFor(c.named);
            ASSERT_TRUE(guitest::PumpUntil([frame] { return guitest::FocusWithin(frame); }, "the keyboard back"));
            ASSERT_TRUE(apprun::SaveWithKeys(model));
        }
        ASSERT_EQ(boxes + 1, apprun::Boxes().Messages().size());
        EXPECT_TRUE(apprun::Boxes().Messages().back().StartsWith(wxS("The model file '") + model +
                                                                 wxS("' was changed by another program")))
            << apprun::Boxes().Messages().back();
        EXPECT_EQ("", watch.Seen());
        EXPECT_EQ(before, superjournal::StateOf(staged.named));
        EXPECT_EQ(c.played, expected == sound) << expected;
        EXPECT_EQ(expected, settled);
        ASSERT_TRUE(guitest::PumpUntil([&] { return !opened->IsModified(); }, "the model saved"));
        EXPECT_EQ(std::to_string(alternatives + 1),
                  testfiles::Rows(model, "SELECT COUNT(*) FROM Alternative WHERE Name NOT LIKE 'Sold %'"));
        const std::string countAdded = "SELECT COUNT(*) FROM Alternative WHERE Name = '" + added.utf8_string() + "'";
        EXPECT_EQ("1", testfiles::Rows(model, countAdded.c_str()));
        EXPECT_EQ("ok", testfiles::Rows(model, "PRAGMA integrity_check"));
        EXPECT_EQ("", testfiles::SideFilesBeside(model));
    }
}

// Another program's commit killed on a copy of the working copy leaves a
// journal that undoes it; put beside the working copy while the model is
// open, it is hot there and changes nothing when played. It names the
// case's file beside the user's model.
superjournal::Staged JournalBesideWorkingCopy(Named named, const wxString& working, const std::string& folder) {
    const std::string scratch = folder + "/Scratch.orvex";
    testfiles::WriteBytes(Wide(scratch), testfiles::ReadBytes(working));
    superjournal::Staged staged = KillCommitNaming(named, scratch);
    if (!staged.superJournal.empty())
        testfiles::WriteBytes(working + wxS("-journal"), testfiles::ReadBytes(Wide(scratch + "-journal")));
    return staged;
}

TEST(FrameSuperJournal, F4BesideAJournalAtTheWorkingCopyNamingAFileLeavesTheFileAlone) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    int index = 0;
    for (const superjournal::NamedCase& c : superjournal::NamedCases()) {
        if (c.named != Named::UsersFile && c.named != Named::Fifo)
            continue;
        SCOPED_TRACE(c.what);
        const std::string folder = CaseFolder("held", ++index);
        std::string user;
        ASSERT_NO_FATAL_FAILURE(OpenCopyWithCtrlO(folder, user));
        const wxString model = Wide(user);
        Model* opened = apprun::OpenModel();
        const size_t alternatives = opened->GetAlternativeCount();
        const wxString working = frame->GetModelFile().GetWorkingPath();
        const std::string sound = superjournal::Rows(Narrow(working), kAlternatives);

        const superjournal::Staged staged = JournalBesideWorkingCopy(c.named, working, folder);
        ASSERT_FALSE(staged.superJournal.empty());
        ASSERT_TRUE(wxFileName::FileExists(working + wxS("-journal")));
        const std::string before = superjournal::StateOf(staged.named);
        superjournal::Watch watch(staged.named);
        ASSERT_TRUE(watch.Watching());

        // Played, the journal wrote into the working copy behind the model:
        // the change is refused as made into a copy another program wrote.
        const std::string userBefore = apprun::Bytes(model);
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        ASSERT_TRUE(guitest::PumpUntil([frame] { return guitest::FocusWithin(frame->GetTree()) && !frame->IsBusy(); },
                                       "the keyboard in the tree"));
        wxUIActionSimulator keys;
        keys.Char(WXK_F4);
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "F4's box"));
        EXPECT_NE(wxString::npos, apprun::Boxes().Messages().back().find(
                                      wxS("Another program wrote into the working copy '") + working + wxS("'")))
            << apprun::Boxes().Messages().back();
        ASSERT_TRUE(guitest::PumpUntil([frame] { return !frame->IsBusy(); }, "the window free again"));
        EXPECT_EQ("", watch.Seen());
        EXPECT_FALSE(wxFileName::FileExists(working + wxS("-journal")));
        EXPECT_EQ(alternatives, opened->GetAlternativeCount());
        EXPECT_EQ(userBefore, apprun::Bytes(model));
        EXPECT_EQ(sound, superjournal::Rows(user, kAlternatives));
        // Read last: a look at its bytes is itself seen.
        EXPECT_EQ("", watch.Seen());
        EXPECT_EQ(before, superjournal::StateOf(staged.named));
    }
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return StartOnSampleCopy(StartPath());
}
