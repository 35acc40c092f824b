// The working copy of a model file and what its saves come to.
#include "model/ModelFile.h"
#include "model/SafeFileCopy.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <vector>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

mode_t ModeOf(const wxString& path) {
    struct stat st {};
    stat(path.fn_str(), &st);
    return st.st_mode & 07777;
}

wxArrayString WorkingCopies() {
    wxArrayString files;
    wxDir::GetAllFiles(wxFileName::GetTempDir(), &files, wxS("~OVX*"), wxDIR_FILES | wxDIR_DIRS);
    return files;
}

struct ModelFileFixture : ::testing::Test {
    void SetUp() override {
        const wxString name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = testenv::TempDir() + wxS("/models-") + name;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        copiesBefore = WorkingCopies().size();
    }
    wxString folder;
    size_t copiesBefore = 0;
};

TEST_F(ModelFileFixture, NewModelIsAPrivateEmptyCopyThatNeedsAPlaceBeforeItSaves) {
    {
        ModelFile file;
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());
        EXPECT_EQ(wxString(), file.GetWorkingPath());
        ASSERT_TRUE(file.NewWorkingCopy());
        const wxString working = file.GetWorkingPath();
        EXPECT_TRUE(wxFileName(working).GetFullName().StartsWith(wxS("~OVX")));
        EXPECT_EQ(0u, wxFileName::GetSize(working).GetValue());
        EXPECT_EQ(0600u, ModeOf(working));
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());

        EXPECT_EQ(ModelFileSave::NoUserFile, file.Save());
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());

        WriteBytes(working, "model bytes");
        const wxString user = folder + wxS("/House.orvex");
        ASSERT_EQ(ModelFileSave::Saved, file.SaveAs(user));
        EXPECT_EQ(user, file.GetDisplayPath());
        EXPECT_EQ("model bytes", ReadBytes(user));
    }
    // The destructor removes the working copy.
    EXPECT_EQ(copiesBefore, WorkingCopies().size());
}

TEST_F(ModelFileFixture, OpenedModelIsEditableEvenFromAReadOnlyFileAndSavesBack) {
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, "original");
    ASSERT_EQ(0, chmod(user.fn_str(), 0444));

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    const wxString working = file.GetWorkingPath();
    EXPECT_EQ(user, file.GetDisplayPath());
    EXPECT_EQ("original", ReadBytes(working));
    EXPECT_EQ(0600u, ModeOf(working));

    ASSERT_EQ(0, chmod(user.fn_str(), 0640));
    WriteBytes(working, "edited");
    ASSERT_EQ(ModelFileSave::Saved, file.Save());
    EXPECT_EQ("edited", ReadBytes(user));
    EXPECT_EQ(0640u, ModeOf(user));
}

TEST_F(ModelFileFixture, FailedOpenLeavesNothingBoundAndNoCopyBehind) {
    const wxString first = folder + wxS("/First.orvex");
    WriteBytes(first, "first");
    const wxString precious = folder + wxS("/Precious.orvex");
    WriteBytes(precious, "precious");

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(first));
    const wxString firstCopy = file.GetWorkingPath();
    ASSERT_TRUE(file.OpenWorkingCopy(precious));
    EXPECT_FALSE(wxFileExists(firstCopy)); // one model after another: no old copy left
    EXPECT_EQ(copiesBefore + 1, WorkingCopies().size());

    struct Case {
        wxString path;
        const char* why;
    };
    const Case cases[] = {{folder + wxS("/Missing.orvex"), "missing"}, {folder, "a folder"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(file.OpenWorkingCopy(c.path)) << c.why;
        EXPECT_EQ(wxString(), file.GetWorkingPath()) << c.why;
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath()) << c.why;
        EXPECT_EQ(copiesBefore, WorkingCopies().size()) << c.why;
    }

    // Nothing bound, so Save needs a new place; the user's file is not
    // overwritten with an empty model, not even when named again.
    EXPECT_EQ(ModelFileSave::NoUserFile, file.Save());
    EXPECT_EQ(ModelFileSave::NoWorkingCopy, file.SaveAs(precious));
    EXPECT_EQ(ModelFileSave::NoWorkingCopy, file.Save());
    EXPECT_EQ("precious", ReadBytes(precious));
}

TEST_F(ModelFileFixture, CloseRemovesTheCopyAndToleratesItsAbsence) {
    ModelFile file;
    ASSERT_TRUE(file.NewWorkingCopy());
    const wxString working = file.GetWorkingPath();
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(wxFileExists(working));

    ASSERT_TRUE(file.NewWorkingCopy());
    wxRemoveFile(file.GetWorkingPath());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(wxString(), file.GetWorkingPath());
    EXPECT_EQ(wxString(), file.GetUserPath());
}

TEST_F(ModelFileFixture, FailedSaveAsStaysBoundToTheChoice) {
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, "original");
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    WriteBytes(file.GetWorkingPath(), "edited");

    const wxString elsewhere = folder + wxS("/gone/Elsewhere.orvex");
    EXPECT_EQ(ModelFileSave::WriteFailed, file.SaveAs(elsewhere));
    // Bound to the chosen place: the next Save tries it again, and the
    // working copy is untouched.
    EXPECT_EQ(elsewhere, file.GetDisplayPath());
    EXPECT_EQ("edited", ReadBytes(file.GetWorkingPath()));
    EXPECT_EQ(ModelFileSave::WriteFailed, file.Save());
    EXPECT_EQ("original", ReadBytes(user));
}

TEST_F(ModelFileFixture, SaveThatFailsHalfWayKeepsTheUserFileAndTheWorkingCopy) {
    const wxString user = folder + wxS("/House.orvex");
    const std::string original(4000, 'o');
    WriteBytes(user, original);
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    const std::string edited(400 * 1024, 'e');
    WriteBytes(file.GetWorkingPath(), edited);

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const ModelFileSave result = file.Save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(ModelFileSave::WriteFailed, result);
    EXPECT_EQ(original, ReadBytes(user));
    EXPECT_EQ(edited, ReadBytes(file.GetWorkingPath()));
    wxArrayString left;
    EXPECT_EQ(1u, wxDir::GetAllFiles(folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN));

    // Once there is room again the same Save goes through.
    EXPECT_EQ(ModelFileSave::Saved, file.Save());
    EXPECT_EQ(edited, ReadBytes(user));
}

TEST_F(ModelFileFixture, ReadOnlyFileIsLeftAloneAndAnotherPlaceSaves) {
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, "original");
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    WriteBytes(file.GetWorkingPath(), "edited");

    // No write bit for anybody: kept even where a rename could replace it.
    ASSERT_EQ(0, chmod(user.fn_str(), 0444));
    EXPECT_TRUE(ModelFile::IsReadOnly(user));
    EXPECT_EQ(ModelFileSave::ReadOnly, file.Save());
    EXPECT_EQ("original", ReadBytes(user));
    EXPECT_EQ(0444u, ModeOf(user));

    const wxString copy = folder + wxS("/My House.orvex");
    EXPECT_FALSE(ModelFile::IsReadOnly(copy));
    ASSERT_EQ(ModelFileSave::Saved, file.SaveAs(copy));
    EXPECT_EQ("edited", ReadBytes(copy));
    EXPECT_FALSE(ModelFile::IsReadOnly(copy));
}

TEST_F(ModelFileFixture, NameOfTheLongestLengthSaves) {
    // 250 bytes: the temporary file of the save must not add to it.
    const wxString user = folder + wxS("/") + wxString(wxS('m'), 244) + wxS(".orvex");
    ASSERT_EQ(250u, wxFileName(user).GetFullName().length());
    ModelFile file;
    ASSERT_TRUE(file.NewWorkingCopy());
    WriteBytes(file.GetWorkingPath(), "first");
    ASSERT_EQ(ModelFileSave::Saved, file.SaveAs(user));
    WriteBytes(file.GetWorkingPath(), "second");
    ASSERT_EQ(ModelFileSave::Saved, file.Save());
    EXPECT_EQ("second", ReadBytes(user));
    wxArrayString left;
    EXPECT_EQ(1u, wxDir::GetAllFiles(folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN));
}

TEST_F(ModelFileFixture, WorkingCopyCarriesTheProcessAndNamesItsModelBeside) {
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, std::string(300 * 1024, 'h'));
    ModelFile file;
    wxFileOffset lastCopied = 0, lastTotal = 0;
    int calls = 0;
    ASSERT_TRUE(file.OpenWorkingCopy(user, [&](wxFileOffset copied, wxFileOffset total) {
        EXPECT_GE(copied, lastCopied);
        lastCopied = copied;
        lastTotal = total;
        ++calls;
    }));
    EXPECT_GT(calls, 1);
    EXPECT_EQ(300 * 1024, lastCopied);
    EXPECT_EQ(300 * 1024, lastTotal);

    const wxFileName working(file.GetWorkingPath());
    EXPECT_TRUE(working.GetFullName().StartsWith(wxString::Format(wxS("~OVX%ld-"), static_cast<long>(getpid()))));
    const wxString side = working.GetPathWithSep() + wxS(".") + working.GetFullName() + wxS(".model");
    EXPECT_EQ(std::string(user.utf8_str()), ReadBytes(side));
    // Alive: a copy of this process is never listed.
    EXPECT_TRUE(ModelFile::SweepLeftWorkingCopies(working.GetPath(), 0).empty());
    EXPECT_TRUE(wxFileExists(working.GetFullPath()));

    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(wxFileExists(working.GetFullPath()));
    EXPECT_FALSE(wxFileExists(side));
}

// This machine's name as the save writes it into a temporary's name.
wxString HostTag() {
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return wxString();
    wxString tag;
    for (const char* c = name; *c && tag.length() < 64; ++c)
        tag += (isalnum(static_cast<unsigned char>(*c)) || *c == '.' || *c == '-') ? *c : '-';
    return tag;
}

pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return child;
}

// A save killed before its rename leaves a temporary named after its process
// beside the model. Once that process is gone, the next open or save of a
// model in that folder removes it, whatever its age; one whose process still
// runs stays, however old. A name without a process of this machine is
// judged by its age alone, and another user's temporary is never touched.
TEST_F(ModelFileFixture, TemporariesOfKilledSavesGoAtTheNextOpenOrSave) {
    const pid_t dead = EndedProcess();
    ASSERT_GT(dead, 0);
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t alive = fork();
    if (alive == 0) {
        close(ready[1]);
        char byte = 0;
        // Runs until the test closes its end of the pipe.
        while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    ASSERT_GT(alive, 0);
    close(ready[0]);

    const wxString host = HostTag();
    ASSERT_FALSE(host.empty());
    const wxString prefix = wxString(SaveTempFilePrefix);
    auto owned = [&](pid_t pid, const wxString& machine) {
        return prefix + wxString::Format(wxS("%ld@"), static_cast<long>(pid)) + machine + wxS("+");
    };
    struct TempCase {
        wxString name;
        long ageSeconds;
        bool otherUser;
        bool removed;
    };
    const std::vector<TempCase> cases = {
        {owned(dead, host) + wxS("Ab12Cd"), 0, false, true},
        {owned(dead, host) + wxS("Ef34Gh"), 3600, false, true},
        {owned(alive, host) + wxS("Ij56Kl"), 24 * 3600, false, false},
        {owned(getpid(), host) + wxS("Mn78Op"), 3600, false, false},
        {owned(dead, wxS("elsewhere")) + wxS("Qr90St"), 0, false, false},
        {owned(dead, wxS("elsewhere")) + wxS("Uv12Wx"), 3600, false, true},
        // A machine whose name begins with this one's is another machine.
        {owned(dead, host + wxS("-2")) + wxS("Kl12Mn"), 0, false, false},
        // What SQLite left beside a killed save's temporary goes with it.
        {owned(dead, host) + wxS("Op34Qr-journal"), 0, false, true},
        {prefix + wxS("House.orvex.Yz34Ab"), 0, false, false},
        {prefix + wxS("House.orvex.Cd56Ef"), 3600, false, true},
        // Earlier saves named their temporaries without the prefix's dot.
        {wxS(".~OVXSaveEf78Gh"), 0, false, false},
        {wxS(".~OVXSaveIj90Kl"), 3600, false, true},
        {wxS(".~OVXSaveIj90Kl.orvex"), 3600, false, false},
        {owned(dead, host) + wxS("Gh78Ij"), 3600, true, false},
    };
    const bool root = geteuid() == 0;
    const wxString user = folder + wxS("/House.orvex");
    enum class Trigger { Open, Save };
    for (Trigger trigger : {Trigger::Open, Trigger::Save}) {
        SCOPED_TRACE(trigger == Trigger::Open ? "open" : "save");
        WriteBytes(user, "model");
        auto plant = [&] {
            for (const TempCase& c : cases) {
                const wxString path = folder + wxS("/") + c.name;
                WriteBytes(path, "part of a save");
                const time_t when = std::time(nullptr) - c.ageSeconds;
                const utimbuf stamp{when, when};
                ASSERT_EQ(0, utime(path.fn_str(), &stamp));
                if (c.otherUser && root) {
                    ASSERT_EQ(0, chown(path.fn_str(), 4321, 4321));
                }
            }
        };
        ModelFile file;
        if (trigger == Trigger::Open) {
            plant();
            ASSERT_TRUE(file.OpenWorkingCopy(user));
        } else {
            ASSERT_TRUE(file.OpenWorkingCopy(user));
            plant();
            // The save's own temporary carries this process and machine.
            wxString own;
            ASSERT_EQ(ModelFileSave::Saved, file.Save([&](wxFileOffset, wxFileOffset) {
                wxDir dir(folder);
                wxString name;
                for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more;
                     more = dir.GetNext(&name))
                    if (name.StartsWith(owned(getpid(), host)) && !name.EndsWith(wxS("Mn78Op")))
                        own = name;
            }));
            EXPECT_EQ(owned(getpid(), host).length() + 6, own.length()) << own;
        }
        for (const TempCase& c : cases) {
            // Without root the other user's case is this user's and fresh.
            const bool removed = c.otherUser && !root ? true : c.removed;
            const wxString path = folder + wxS("/") + c.name;
            EXPECT_EQ(removed, !wxFileExists(path)) << c.name;
            if (wxFileExists(path))
                wxRemoveFile(path);
        }
    }
    close(ready[1]);
    waitpid(alive, nullptr, 0);
}

TEST_F(ModelFileFixture, CopiesOfEndedRunsAreListedAndTheOldOnesRemoved) {
    // A process id that has certainly ended: a child that was waited for.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));

    const wxString dead = wxString::Format(wxS("%ld"), static_cast<long>(child));
    const wxString recent = folder + wxS("/~OVX") + dead + wxS("-Ab12Cd");
    const wxString old = folder + wxS("/~OVX") + dead + wxS("-Zz99Yy");
    const wxString mine = folder + wxString::Format(wxS("/~OVX%ld-Mine01"), static_cast<long>(getpid()));
    const wxString unknown = folder + wxS("/~OVXq1w2e3"); // made before copies named their process
    for (const wxString& path : {recent, old, mine, unknown})
        WriteBytes(path, "copy");
    WriteBytes(folder + wxS("/.~OVX") + dead + wxS("-Ab12Cd.model"), "/home/u/Models/House.orvex");
    WriteBytes(folder + wxS("/.~OVX") + dead + wxS("-Zz99Yy.model"), "/home/u/Models/Flat.orvex");
    WriteBytes(old + wxS("-journal"), "journal");
    const time_t eightDaysAgo = std::time(nullptr) - 8 * 24 * 60 * 60;
    const utimbuf stamp{eightDaysAgo, eightDaysAgo};
    ASSERT_EQ(0, utime(old.fn_str(), &stamp));

    const std::vector<LeftWorkingCopy> left = ModelFile::SweepLeftWorkingCopies(folder, 7L * 24 * 60 * 60);
    ASSERT_EQ(2u, left.size());
    for (const LeftWorkingCopy& copy : left) {
        if (copy.path == recent) {
            EXPECT_EQ(wxS("House"), copy.modelName);
            EXPECT_FALSE(copy.removed);
            EXPECT_TRUE(wxFileExists(recent));
        } else {
            EXPECT_EQ(old, copy.path);
            EXPECT_EQ(wxS("Flat"), copy.modelName);
            EXPECT_EQ(eightDaysAgo, copy.time.GetTicks());
            EXPECT_TRUE(copy.removed);
        }
    }
    EXPECT_FALSE(wxFileExists(old));
    EXPECT_FALSE(wxFileExists(old + wxS("-journal")));
    EXPECT_FALSE(wxFileExists(folder + wxS("/.~OVX") + dead + wxS("-Zz99Yy.model")));
    EXPECT_TRUE(wxFileExists(mine));
    EXPECT_TRUE(wxFileExists(unknown));
}

} // namespace

namespace {

wxString SideOf(const wxString& path) {
    const wxFileName name(path);
    return name.GetPathWithSep() + wxS(".") + name.GetFullName() + wxS(".model");
}

dev_t DeviceOf(const wxString& path) {
    struct stat st {};
    return stat(path.fn_str(), &st) == 0 ? st.st_dev : 0;
}

// A logout keeps the work out of the temporary folder, which a boot may
// empty, and a start lists it there however old, removing nothing.
TEST_F(ModelFileFixture, KeptCopiesMoveOutOfTheTemporaryFolderAndStayHoweverOld) {
    struct KeepCase {
        const char* what;
        wxString base; // below which the kept folder is made
    };
    std::vector<KeepCase> cases = {{"the same file system", folder + wxS("/state")}};
    // Across file systems the move is a copy: tried where this machine has
    // a second one beside the temporary folder.
    if (wxDirExists(wxS("/dev/shm")) && DeviceOf(wxS("/dev/shm")) != DeviceOf(folder))
        cases.push_back({"another file system", wxString::Format(wxS("/dev/shm/orvex-kept-%ld"), (long)getpid())});

    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString kept = c.base + wxS("/deeper/orvex-uvr");
        const wxString user = folder + wxS("/Kitchen Plans.orvex");
        WriteBytes(user, "the saved model");
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        const wxString working = file.GetWorkingPath();
        WriteBytes(working, "the saved model, and unsaved work");
        WriteBytes(working + wxS("-journal"), "journal");

        const wxString path = file.Keep(kept);
        EXPECT_EQ(kept + wxS("/") + wxFileName(working).GetFullName() + wxS(".orvex"), path);
        EXPECT_EQ(wxString(), file.GetWorkingPath());
        EXPECT_EQ("the saved model, and unsaved work", ReadBytes(path));
        EXPECT_EQ(std::string(user.utf8_str()), ReadBytes(SideOf(path)));
        EXPECT_EQ(0600u, ModeOf(path));
        EXPECT_EQ(0700u, ModeOf(kept));
        // Nothing of it is left where a boot would take it.
        for (const wxString& gone : {working, SideOf(working), working + wxS("-journal")})
            EXPECT_FALSE(wxFileExists(gone)) << gone;
        EXPECT_EQ("the saved model", ReadBytes(user));
        EXPECT_TRUE(ModelFile::IsWorkingCopyName(wxFileName(path).GetFullName()));

        // A month later, among other files, it is still listed and still there.
        const time_t monthAgo = std::time(nullptr) - 30 * 24 * 60 * 60;
        const utimbuf stamp{monthAgo, monthAgo};
        ASSERT_EQ(0, utime(path.fn_str(), &stamp));
        WriteBytes(kept + wxS("/notes.orvex"), "not a kept copy");
        const std::vector<LeftWorkingCopy> listed = ModelFile::ListKeptCopies(kept);
        ASSERT_EQ(1u, listed.size());
        EXPECT_EQ(path, listed[0].path);
        EXPECT_EQ(wxS("Kitchen Plans"), listed[0].modelName);
        EXPECT_EQ(monthAgo, listed[0].time.GetTicks());
        EXPECT_FALSE(listed[0].removed);
        EXPECT_TRUE(wxFileExists(path));
        wxFileName::Rmdir(c.base, wxPATH_RMDIR_RECURSIVE);
    }
}

TEST_F(ModelFileFixture, KeepingKeepsOnlyWorkThatIsNotSaved) {
    const wxString kept = folder + wxS("/kept");
    const wxString user = folder + wxS("/Flat.orvex");
    WriteBytes(user, "the model as saved");

    // Marked modified, but byte for byte the user's file: nothing to keep.
    ModelFile same;
    ASSERT_TRUE(same.OpenWorkingCopy(user));
    const wxString sameCopy = same.GetWorkingPath();
    EXPECT_EQ(wxString(), same.Keep(kept));
    EXPECT_FALSE(wxFileExists(sameCopy));
    EXPECT_FALSE(wxFileExists(SideOf(sameCopy)));
    EXPECT_TRUE(ModelFile::ListKeptCopies(kept).empty());

    // A new model has no file to equal: its work is kept, named "New Model".
    ModelFile fresh;
    ASSERT_TRUE(fresh.NewWorkingCopy());
    const wxString path = fresh.Keep(kept);
    ASSERT_FALSE(path.empty());
    const std::vector<LeftWorkingCopy> listed = ModelFile::ListKeptCopies(kept);
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(wxS("New Model"), listed[0].modelName);

    // Where the folder cannot be made the copy stays in the temporary
    // folder, where the next start still finds it.
    const wxString blocked = folder + wxS("/blocked");
    WriteBytes(blocked, "a file in the way");
    ModelFile stuck;
    ASSERT_TRUE(stuck.OpenWorkingCopy(user));
    WriteBytes(stuck.GetWorkingPath(), "unsaved");
    const wxString working = stuck.GetWorkingPath();
    EXPECT_EQ(working, stuck.Keep(blocked + wxS("/orvex-uvr")));
    EXPECT_EQ("unsaved", ReadBytes(working));
    EXPECT_TRUE(wxFileExists(SideOf(working)));
    wxRemoveFile(working);
    wxRemoveFile(SideOf(working));
}

// The user deletes a kept copy as the notice asks; its hidden side file
// goes at the next start, and nothing that still has its copy, or a running
// program, or is not a side file of ours.
TEST_F(ModelFileFixture, SideFilesWhoseCopyIsGoneAreRemoved) {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    const wxString dead = wxString::Format(wxS("/~OVX%ld-"), static_cast<long>(child));
    const wxString running = wxString::Format(wxS("/~OVX%ld-"), static_cast<long>(getpid()));

    struct SideCase {
        const char* what;
        wxString copy; // its side file is planted; the copy only when kept
        bool copyThere;
        bool sideRemoved;
    };
    const SideCase cases[] = {
        {"a kept copy deleted", folder + dead + wxS("Gone01.orvex"), false, true},
        {"a copy left in the temporary folder deleted", folder + dead + wxS("Gone02"), false, true},
        {"a kept copy still there", folder + dead + wxS("Here01.orvex"), true, false},
        {"a copy of a running program, moved away", folder + running + wxS("Moved1"), false, false},
        {"a copy named by no process", folder + wxS("/~OVXq1w2e3"), false, false},
        {"a model that is no working copy", folder + wxS("/House.orvex"), false, false},
    };
    for (const SideCase& c : cases) {
        WriteBytes(SideOf(c.copy), "/home/u/Models/House.orvex");
        if (c.copyThere)
            WriteBytes(c.copy, "copy");
    }
    // A link in our name is not ours to judge.
    const wxString linked = folder + dead + wxS("Link01.orvex");
    ASSERT_EQ(0, symlink("/etc/hostname", SideOf(linked).fn_str()));

    EXPECT_EQ(2, ModelFile::RemoveLoneSideFiles(folder));
    for (const SideCase& c : cases) {
        EXPECT_EQ(!c.sideRemoved, wxFileExists(SideOf(c.copy))) << c.what;
        EXPECT_EQ(c.copyThere, wxFileExists(c.copy)) << c.what;
    }
    struct stat st {};
    EXPECT_EQ(0, lstat(SideOf(linked).fn_str(), &st));
    EXPECT_EQ(0, ModelFile::RemoveLoneSideFiles(folder + wxS("/no such folder")));
}

TEST(ModelFileNames, TheKeptFolderFollowsTheStateHome) {
    const wxString home = wxGetHomeDir();
    struct FolderCase {
        const char* what;
        const wchar_t* state; // null: unset
        wxString expected;
    };
    const FolderCase cases[] = {
        {"set", L"/var/tmp/someone/state", wxS("/var/tmp/someone/state/orvex-uvr")},
        {"unset", nullptr, home + wxS("/.local/state/orvex-uvr")},
        {"relative, which counts as unset", L"state", home + wxS("/.local/state/orvex-uvr")},
        {"empty", L"", home + wxS("/.local/state/orvex-uvr")},
    };
    {
        const auto kept = testseam::KeepEnv(wxS("XDG_STATE_HOME"));
        for (const FolderCase& c : cases) {
            if (c.state)
                wxSetEnv(wxS("XDG_STATE_HOME"), c.state);
            else
                wxUnsetEnv(wxS("XDG_STATE_HOME"));
            EXPECT_EQ(c.expected, ModelFile::KeptCopiesFolder()) << c.what;
        }
    }
    // The tests' own, never the user's.
    EXPECT_TRUE(ModelFile::KeptCopiesFolder().StartsWith(testenv::Root())) << ModelFile::KeptCopiesFolder();

    struct NameCase {
        const wchar_t* name;
        bool copy;
    };
    const NameCase names[] = {
        {L"~OVX123-Ab12Cd", true},        {L"~OVX123-Ab12Cd.orvex", true}, {L"~OVXq1w2e3", false},
        {L"~OVX123-Ab12Cd.model", false}, {L"House.orvex", false},         {L"~OVX-Ab12Cd.orvex", false},
    };
    for (const NameCase& n : names)
        EXPECT_EQ(n.copy, ModelFile::IsWorkingCopyName(n.name)) << n.name;
}

} // namespace
