// Work killed in the middle of a commit: a child run of this scenario
// deletes a rated criterion and is killed at a write of the delete's commit.
// Its working copy, named by the next start's notice, opens as SQLite
// recovers it, the last committed state: nothing the delete took is gone.
// A user's file cut short by a killed commit opens the same way.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/WinToast.h"
#include "model/Criterion.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "storage/DatabaseFileSet.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const kChildVariable = "ORVEX_CRASH_CHILD";
const char* const kChildTest = "FrameCrash.AChildIsKilledInTheCommitOfADelete";

bool IsChild() {
    return std::getenv(kChildVariable) != nullptr;
}

wxString ModelPath() {
    return testenv::Root() + wxS("/House.orvex");
}

// Criteria, ratings and every value: what the delete takes away.
std::string Content(const wxString& path) {
    return testfiles::Rows(path, "SELECT (SELECT group_concat(ID || ' ' || Name, ', ') FROM Criterion) || ' / ' || "
                                 "(SELECT group_concat(ID || ' ' || CriterionID, ', ') FROM Ruler) || ' / ' || "
                                 "(SELECT count(*) || ' ' || total(Val) FROM RulerValues)");
}

std::string g_committed; // the model as its last commit left it
wxString g_leftCopy;     // the working copy the killed child left

TEST(FrameCrash, AChildIsKilledInTheCommitOfADelete) {
    if (!IsChild())
        GTEST_SKIP() << "the part of the killed child";
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    Criterion* size = apprun::FindCriterion(model, wxS("Size"), true);
    ASSERT_NE(nullptr, size);
    ASSERT_GT(size->GetMeasurementCount(), 0u);
    apprun::SelectNodeInTree(wxTreeItemId(size->GetTreeItemId().GetID()));
    apprun::Boxes().Then(wxID_YES);
    // Page 1 and one more page of the commit reach the file, the rest never.
    crashvfs::KillAtWrite(3, "~OVX");
    wxUIActionSimulator keys;
    keys.Char(WXK_DELETE);
    guitest::PumpUntil([] { return false; }, "the kill in the delete's commit");
    FAIL() << "the delete made " << crashvfs::WritesSoFar() << " writes to the working copy";
}

// Runs the child part of this scenario in the same folders and waits until
// it is killed.
bool RunKilledChild() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    variables.push_back(std::string(kChildVariable) + "=1");
    variables.push_back(std::string(testenv::kSharedRootVariable) + "=" + std::string(testenv::Root().utf8_str()));
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(&variable[0]);
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + kChildTest;
    char* argv[] = {&program[0], &filter[0], nullptr};

    const pid_t child = fork();
    if (child == 0) {
        execve("/proc/self/exe", argv, envp.data());
        _exit(127);
    }
    if (child < 0)
        return false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            fprintf(stderr, "the child was never killed at its write\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        fprintf(stderr, "the child ended with status %d instead of its kill\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    std::vector<wxString> copies;
    for (const wxString& path : apprun::WorkingCopies())
        if (ModelFile::IsWorkingCopyName(wxFileName(path).GetFullName()))
            copies.push_back(path);
    if (copies.size() != 1) {
        fprintf(stderr, "the child left %zu working copies\n", copies.size());
        return false;
    }
    g_leftCopy = copies[0];
    // The state this scenario is about: a hot journal beside the copy.
    if (!DatabaseFileSet(g_leftCopy).HasSideContent()) {
        fprintf(stderr, "no journal beside the copy the child left\n");
        return false;
    }
    return true;
}

TEST(FrameCrash, TheCopyOfAWindowKilledMidCommitOpensFromTheNoticeAsItsLastCommit) {
    if (IsChild())
        GTEST_SKIP() << "the part of the start after the kill";
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_FALSE(g_leftCopy.empty());
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() != nullptr; }, "the kept work's notice"));
    WinToast* notice = apprun::KeptWorkNotice();
    wxString message = notice->GetMessageText()->GetLabel();
    message.Replace(wxS("\n"), wxString());
    EXPECT_NE(wxNOT_FOUND, message.Find(wxFileName(g_leftCopy).GetFullName())) << message;
    // Read once the splash has gone, and put away with Escape.
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(guitest::PumpUntil([notice] { return notice->IsActive(); }, "the notice to take the keyboard"));
    guitest::Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() == nullptr; }, "the notice put away"));

    // Opened as the notice says: File > Open of the copy it names.
    const size_t boxes = apprun::Boxes().Messages().size();
    {
        const auto chooser = apprun::ChooseToOpen(g_leftCopy);
        apprun::PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil(
            [frame] { return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == g_leftCopy; },
            "the kept copy open"));
    }
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size()) << apprun::Boxes().Messages().back();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    EXPECT_EQ("", testfiles::SideFilesBeside(working));
    EXPECT_EQ(g_committed, Content(working));
    EXPECT_EQ("ok", testfiles::Rows(working, "PRAGMA integrity_check"));
    Criterion* size = apprun::FindCriterion(apprun::OpenModel(), wxS("Size"), true);
    ASSERT_NE(nullptr, size);
    EXPECT_GT(size->GetMeasurementCount(), 0u);

    // Saved over, the copy keeps no journal that would play the killed
    // delete onto it.
    ASSERT_TRUE(apprun::SaveWithKeys(g_leftCopy));
    EXPECT_EQ("", testfiles::SideFilesBeside(g_leftCopy));
    EXPECT_EQ(g_committed, Content(g_leftCopy));
    EXPECT_EQ("ok", testfiles::Rows(g_leftCopy, "PRAGMA integrity_check"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

wxString CutPath() {
    return testenv::Root() + wxS("/House grown.orvex");
}

std::string g_cutCommitted; // the grown file's last committed state
std::string g_cutBytes;     // the grown file as the kill left it

// A user's file whose writer was killed just after the first page of a
// commit that grew it: shorter than its header says, with the journal that
// explains it. File > Open takes it as SQLite recovers it, and the user's
// file stays as it is until Ctrl+S writes the model over it.
TEST(FrameCrash, AFileCutShortByAKilledCommitOpensByFileOpenAsItsLastCommit) {
    if (IsChild())
        GTEST_SKIP() << "the part of the start after the kill";
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_FALSE(g_cutBytes.empty());
    const size_t boxes = apprun::Boxes().Messages().size();
    {
        const auto chooser = apprun::ChooseToOpen(CutPath());
        apprun::PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil(
            [frame] { return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == CutPath(); },
            "the grown file open"));
    }
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size()) << apprun::Boxes().Messages().back();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    EXPECT_EQ(g_cutCommitted, Content(working));
    EXPECT_EQ("ok", testfiles::Rows(working, "PRAGMA integrity_check"));
    EXPECT_EQ(g_cutBytes, apprun::Bytes(CutPath()));
    EXPECT_TRUE(DatabaseFileSet(CutPath()).HasSideContent());

    ASSERT_TRUE(apprun::SaveWithKeys(CutPath()));
    EXPECT_EQ("", testfiles::SideFilesBeside(CutPath()));
    EXPECT_EQ(g_cutCommitted, Content(CutPath()));
    EXPECT_EQ("ok", testfiles::Rows(CutPath(), "PRAGMA integrity_check"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    if (IsChild()) {
        options.args = {std::string(ModelPath().utf8_str())};
        // Under every connection from the start, counting nothing yet.
        options.beforeInit = [] {
            crashvfs::KillAtWrite(0, "~OVX");
            return true;
        };
        return options;
    }
    options.beforeInit = [] {
        if (!apprun::CopySample(ModelPath()) || !apprun::CopySample(CutPath()))
            return false;
        g_committed = Content(ModelPath());
        g_cutCommitted = Content(CutPath());
        const char* grow = "BEGIN; CREATE TABLE Pad(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 300) INSERT INTO Pad SELECT randomblob(1000) FROM n; COMMIT;";
        if (!crashvfs::KillChildWriting(std::string(CutPath().utf8_str()), grow, 2) ||
            !DatabaseFileSet(CutPath()).HasSideContent())
            return false;
        g_cutBytes = apprun::Bytes(CutPath());
        return RunKilledChild();
    };
    return options;
}
