// A model saved where the start's notice leads a user: a child run opens
// the working copy that a killed run left, from the notice, and saves it
// with File > Save Model As beside that copy, in the killed run's private
// folder. The next start, a week on, sweeps the copy and keeps the user's
// model and the folder it lies in. The user's own folders named as the
// program names its private ones are not touched either.
#include "MenuKeys.h"
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/WinToast.h"
#include "model/ModelFile.h"
#include "storage/PrivateFolder.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utime.h>
#include <vector>

extern char** environ;

namespace {

const char* const kChildVariable = "ORVEX_SWEEP_CHILD";
const char* const kLeftCopyVariable = "ORVEX_SWEEP_LEFT_COPY";
const char* const kChildTest = "FrameSweep.AChildSavesTheLeftCopyAsTheNoticeAdvises";

bool IsChild() {
    return std::getenv(kChildVariable) != nullptr;
}

wxString g_leftCopy; // the working copy a killed run left

wxString LeftFolder() {
    return wxFileName(g_leftCopy).GetPath();
}

wxString Recovered() {
    return LeftFolder() + wxS("/recovered.orvex");
}

// The user's own folders: one as the user made it, one that names
// a process that has ended, as the program's own would.
std::vector<wxString> UsersFolders() {
    static std::vector<wxString> folders;
    if (folders.empty()) {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        folders = {wxFileName::GetTempDir() + wxS("/orvex-2024-drafts"),
                   wxFileName::GetTempDir() + wxString::Format(wxS("/orvex-%ld-drafts"), static_cast<long>(child))};
    }
    return folders;
}

TEST(FrameSweep, AChildSavesTheLeftCopyAsTheNoticeAdvises) {
    if (!IsChild())
        GTEST_SKIP() << "the part of the child run";
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() != nullptr; }, "the kept work's notice"));
    WinToast* notice = apprun::KeptWorkNotice();
    wxString message = notice->GetMessageText()->GetLabel();
    message.Replace(wxS("\n"), wxS(" "));
    EXPECT_NE(wxNOT_FOUND, message.Find(wxFileName(g_leftCopy).GetFullName())) << message;
    // Only copies of killed runs: the notice says they go after a week.
    EXPECT_NE(wxNOT_FOUND, message.Find(wxS("Each copy is removed a week after its last change."))) << message;
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(guitest::PumpUntil([notice] { return notice->IsActive(); }, "the notice to take the keyboard"));
    guitest::Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() == nullptr; }, "the notice put away"));

    {
        const auto chooser = apprun::ChooseToOpen(g_leftCopy);
        apprun::PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil(
            [frame] { return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == g_leftCopy; },
            "the left copy open"));
    }

    // Save Model As offers the user's documents, not the private folder the
    // copy lies in; the user goes there all the same.
    wxString offered;
    {
        const auto chooser = testseam::Swap(SetSaveModelFileChooser,
                                            [&](wxWindow*, wxString& path, const wxString& folder, const wxString&) {
                                                offered = folder;
                                                path = LeftFolder() + wxS("/recovered");
                                                return true;
                                            });
        ASSERT_TRUE(ChooseFromMenuBar('f', {wxS("Save Model As...")}));
        ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->GetModelFile().GetUserPath() == Recovered(); },
                                       "the model saved as recovered.orvex"));
    }
    EXPECT_EQ(wxStandardPaths::Get().GetDocumentsDir(), offered);
    EXPECT_EQ("ok", testfiles::Rows(Recovered(), "PRAGMA integrity_check"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FrameSweep, TheUsersModelAndFoldersOutliveTheNextStartsSweep) {
    if (IsChild())
        GTEST_SKIP() << "the part of the start after the child";
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    // The copy, a week old, was swept and said to be; nothing else was.
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    guitest::Settle();
    EXPECT_EQ(nullptr, apprun::KeptWorkNotice());
    EXPECT_FALSE(wxFileName::FileExists(g_leftCopy));
    const wxString output = frame->GetOutputText()->GetValue();
    EXPECT_NE(wxNOT_FOUND, output.Find(wxS("Removed the working copy of model 'Sample"))) << output;

    ASSERT_TRUE(wxFileName::FileExists(Recovered()));
    EXPECT_EQ("ok", testfiles::Rows(Recovered(), "PRAGMA integrity_check"));
    EXPECT_TRUE(PrivateFolder::IsMarked(LeftFolder()));
    for (const wxString& folder : UsersFolders()) {
        wxFFile notes(folder + wxS("/notes.txt"), wxS("rb"));
        wxString text;
        EXPECT_TRUE(notes.IsOpened() && notes.ReadAll(&text)) << folder;
        EXPECT_EQ(wxS("the user's notes"), text) << folder;
    }

    // Opened and saved again, the user's model stays where the user put it.
    {
        const auto chooser = apprun::ChooseToOpen(Recovered());
        apprun::PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil(
            [frame] { return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == Recovered(); },
            "the recovered model open"));
    }
    EXPECT_EQ("ok", testfiles::Rows(frame->GetModelFile().GetWorkingPath(), "PRAGMA integrity_check"));
}

// A run that was killed with a copy of the sample open: the program's own
// code makes its private folder and working copy, in a child that ends.
bool PlantKilledRun() {
    const wxString sample = testenv::Root() + wxS("/Sample.orvex");
    if (!apprun::CopySample(sample))
        return false;
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        ModelFile file;
        if (!file.OpenWorkingCopy(sample))
            _exit(2);
        const std::string path(file.GetWorkingPath().utf8_str());
        _exit(write(ends[1], path.data(), path.size()) == static_cast<ssize_t>(path.size()) ? 0 : 3);
    }
    close(ends[1]);
    std::string path;
    char buffer[512];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof(buffer))) > 0;)
        path.append(buffer, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    g_leftCopy = wxString::FromUTF8(path.c_str());
    return !g_leftCopy.empty() && wxFileName::FileExists(g_leftCopy);
}

bool PlantUsersFolders() {
    for (const wxString& folder : UsersFolders()) {
        if (!wxFileName::Mkdir(folder, 0700) ||
            !wxFFile(folder + wxS("/notes.txt"), wxS("w")).Write(wxS("the user's notes")))
            return false;
    }
    return true;
}

// Runs the child part of this scenario in the same folders, to its end.
bool RunChild() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    variables.push_back(std::string(kChildVariable) + "=1");
    variables.push_back(std::string(kLeftCopyVariable) + "=" + std::string(g_leftCopy.utf8_str()));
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
            fprintf(stderr, "the child run never ended\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the child run failed (status %d)\n", status);
        return false;
    }
    return true;
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    if (IsChild()) {
        options.beforeInit = [] {
            g_leftCopy = wxString::FromUTF8(std::getenv(kLeftCopyVariable));
            return true;
        };
        return options;
    }
    options.beforeInit = [] {
        if (!PlantKilledRun() || !PlantUsersFolders() || !RunChild())
            return false;
        if (!wxFileName::FileExists(Recovered())) {
            fprintf(stderr, "the child saved no recovered.orvex\n");
            return false;
        }
        // A week and a day later.
        const time_t then = std::time(nullptr) - 8 * 24 * 60 * 60;
        const utimbuf stamp{then, then};
        return utime(g_leftCopy.fn_str(), &stamp) == 0;
    };
    return options;
}
