// The working copy of a model file and what its saves come to.
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/SafeFileCopy.h"
#include "storage/DBManager.h"
#include "storage/StoreTransaction.h"
#include "storage/PrivateFolder.h"

#include "CrashVfs.h"
#include "HeldWriter.h"
#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ctime>
#include <functional>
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
    // Its change time tells a change of mode from a write that kept the
    // modification time: either is asked about.
    ASSERT_EQ(ModelFileSave::Changed, file.Save());
    file.AcceptChangedFile();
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

namespace {

// A model with enough pages that a small cache spills part of a commit
// into the file before the commit ends, built once.
const wxString& RatedModel() {
    static const wxString path = [] {
        const wxString built = testenv::TempDir() + wxS("/Rated.orvex");
        {
            Model model;
            EXPECT_EQ(ModelErrorNone, model.Open(built));
            Criterion* price = model.CreateCriterion(model.GetRootCriterion(), wxS("Price"), wxString());
            EXPECT_NE(nullptr, price);
            EXPECT_NE(nullptr,
                      model.CreateMeasurement(price, wxS("Prices"), wxString(), MeasurementRating, false, nullptr));
            model.Close();
        }
        testfiles::Sql(built, {"BEGIN",
                               "INSERT INTO Alternative(Name, Comments, Type) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                               "ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT 'House ' || i, '', 0 FROM n",
                               "INSERT INTO RulerValues(RulerID, AlternativeID, Val) SELECT (SELECT ID FROM Ruler), "
                               "ID, ID % 101 FROM Alternative",
                               "COMMIT"});
        return built;
    }();
    return path;
}

wxString CopyOfRatedModel(const wxString& path) {
    EXPECT_TRUE(wxCopyFile(RatedModel(), path, true));
    return path;
}

// What the model holds, as SQLite opens the file: a hot journal beside it
// is rolled back first.
std::string Content(const wxString& path) {
    return testfiles::Rows(path, "SELECT (SELECT count(*) FROM Alternative) || ' ' || (SELECT count(*) FROM "
                                 "RulerValues) || ' ' || (SELECT total(Val) FROM RulerValues)");
}

// What a writer killed in the middle of deleting half the values leaves:
// part of the delete in the file, what the file was in the journal.
void LeaveHotJournal(const wxString& path) {
    const char* const halfDelete = "PRAGMA cache_size=5; BEGIN; DELETE FROM RulerValues WHERE rowid % 2 = 0; COMMIT;";
    ASSERT_TRUE(crashvfs::KillChildWriting(std::string(path.utf8_str()), halfDelete, 3));
    ASSERT_TRUE(wxFileExists(path + wxS("-journal")));
    ASSERT_NE("3000", testfiles::RowCountAsItLies(path, "RulerValues"))
        << "the file alone must not hold the committed state";
}

bool IsThere(const wxString& path) {
    struct stat st {};
    return lstat(path.fn_str(), &st) == 0;
}

// Makes writes past the given size fail with EFBIG, as in a full folder,
// until the scope ends.
testseam::Restore LimitFileSize(rlim_t bytes) {
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    return testseam::Restore([saved, handler] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    });
}

TEST_F(ModelFileFixture, WorkingCopiesLieInAFolderOnlyThisProcessReaches) {
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, "model");
    struct MakeCase {
        const char* what;
        std::function<bool(ModelFile&)> make;
    };
    const MakeCase cases[] = {
        {"opened",
         [&](ModelFile& file) {
             return file.OpenWorkingCopy(user);
         }},
        {"new",
         [](ModelFile& file) {
             return file.NewWorkingCopy();
         }},
    };
    for (const MakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFile file;
        ASSERT_TRUE(c.make(file));
        const wxFileName working(file.GetWorkingPath());
        const wxFileName privateFolder(working.GetPath());
        EXPECT_EQ(wxFileName::GetTempDir(), privateFolder.GetPath());
        EXPECT_TRUE(
            privateFolder.GetFullName().StartsWith(wxString::Format(wxS("orvex-%ld-"), static_cast<long>(getpid()))))
            << privateFolder.GetFullName();
        struct stat st {};
        ASSERT_EQ(0, lstat(privateFolder.GetFullPath().fn_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(0700u, st.st_mode & 07777);
        EXPECT_EQ(getuid(), st.st_uid);
        for (const wxString& path : {working.GetFullPath(), SideOf(working.GetFullPath())}) {
            ASSERT_EQ(0, lstat(path.fn_str(), &st)) << path;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
            EXPECT_EQ(0600u, st.st_mode & 07777) << path;
        }
    }
}

// Whoever plants a link in the private folder where a copy's journal would
// go gets nothing written through it, whether it names a file or nothing.
TEST_F(ModelFileFixture, ALinkPlantedInThePrivateFolderIsNotFollowed) {
    ModelFile file;
    ASSERT_TRUE(file.NewWorkingCopy());
    const wxString journal = file.GetWorkingPath() + wxS("-journal");
    struct LinkCase {
        const char* what;
        wxString target;
        bool targetThere;
    };
    const LinkCase cases[] = {
        {"a dangling link", folder + wxS("/not-yet"), false},
        {"a link to a file of the user's", folder + wxS("/precious"), true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.targetThere)
            WriteBytes(c.target, "the user's bytes");
        ASSERT_EQ(0, symlink(c.target.fn_str(), journal.fn_str()));
        errno = 0;
        const int fd = PrivateFolder::CreateFile(journal);
        const int error = errno;
        EXPECT_EQ(-1, fd);
        EXPECT_EQ(EEXIST, error);
        if (fd >= 0)
            close(fd);
        if (c.targetThere) {
            EXPECT_EQ("the user's bytes", ReadBytes(c.target));
        } else {
            EXPECT_FALSE(IsThere(c.target));
        }
        ASSERT_EQ(0, unlink(journal.fn_str()));
    }
}

// A run that ended without closing, as the program itself leaves it: a
// child makes its private folder in parent and its working copy of user
// there, and ends. Answers the copy.
wxString CopyOfAnEndedRun(const wxString& parent, const wxString& user) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return wxString();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        wxSetEnv(wxS("TMPDIR"), parent);
        ModelFile file;
        if (!file.OpenWorkingCopy(user))
            _exit(2);
        const std::string path(file.GetWorkingPath().utf8_str());
        const bool written = write(pipeEnds[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
        // Ended without closing: nothing of the copy is removed.
        _exit(written ? 0 : 3);
    }
    close(pipeEnds[1]);
    std::string path;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        path.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return wxString();
    return wxString::FromUTF8(path.c_str());
}

// A start clears from the private folders of ended runs only the names the
// program makes there: old working copies with their side files and
// journals, and side files whose copy went. Anything else stays, and keeps
// its folder: a model the user saved there, as the notice's advice leads
// one to. A folder that only bears the program's name (the user's own, or
// an earlier version's without the mark) is the program's for no more than
// those names; the folders of running programs, of other owners, and
// whatever a link names elsewhere are not touched.
TEST_F(ModelFileFixture, LeftPrivateFoldersLoseOnlyTheProgramsOwnNames) {
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    const wxString dead = wxString::Format(wxS("%ld"), static_cast<long>(ended));
    const wxString mine = wxString::Format(wxS("%ld"), static_cast<long>(getpid()));
    const wxString user = folder + wxS("-models/House.orvex");
    ASSERT_TRUE(wxFileName::Mkdir(wxFileName(user).GetPath(), 0700));
    WriteBytes(user, "the model");

    // Two runs that ended with a copy open; the user saved a model beside
    // the first's copy.
    const wxString copy = CopyOfAnEndedRun(folder, user);
    const wxString alone = CopyOfAnEndedRun(folder, user);
    ASSERT_FALSE(copy.empty());
    ASSERT_FALSE(alone.empty());
    const wxString copyFolder = wxFileName(copy).GetPath();
    const wxString aloneFolder = wxFileName(alone).GetPath();
    ASSERT_TRUE(PrivateFolder::IsMarked(copyFolder));
    const wxString mark = copyFolder + wxS("/") + PrivateFolder::MarkName();
    const wxString oldForm = folder + wxS("/orvex-") + dead + wxS("-OldFrm");
    const wxString oldCopy = oldForm + wxS("/~OVX") + dead + wxS("-Ab12Cd");
    const wxString elsewhere = folder + wxS("-elsewhere");

    enum class Kind { Folder, File, Link };
    struct Entry {
        wxString path;
        Kind kind;
        std::string content; // the link's target for a link
        long ageSeconds;
        bool staysAWeek; // after a sweep that removes copies older than a week
        bool staysAll;   // after a sweep that removes every copy
    };
    const long week = 7L * 24 * 60 * 60;
    const std::vector<Entry> entries = {
        {elsewhere, Kind::Folder, "", 0, true, true},
        {elsewhere + wxS("/model"), Kind::File, "someone's file", 0, true, true},
        {elsewhere + wxS("/~OVX") + dead + wxS("-Zz99Yy"), Kind::File, "someone's copy", 2 * week, true, true},
        {copy + wxS("-journal"), Kind::File, "journal", 0, true, false},
        {copyFolder + wxS("/recovered.orvex"), Kind::File, "the user's model", 0, true, true},
        {copyFolder + wxS("/recovered.orvex-journal"), Kind::File, "the user's journal", 0, true, true},
        {copyFolder + wxS("/notes.txt"), Kind::File, "the user's notes", 0, true, true},
        {copyFolder + wxS("/~OVX") + dead + wxS("-Gone99-journal"), Kind::File, "lone journal", 0, false, false},
        {copyFolder + wxS("/.~OVX") + dead + wxS("-Gone98.model"), Kind::File, "/home/u/Gone.orvex", 0, false, false},
        // A save killed while it judged a journal beside the user's file.
        {copyFolder + wxS("/~OVXCheck-") + dead + wxS("-Chk001"), Kind::File, "a save's check copy", 0, false, false},
        {copyFolder + wxS("/~OVXCheck-") + dead + wxS("-Chk001-journal"), Kind::File, "its journal", 0, false, false},
        {copyFolder + wxS("/~OVXCheck-") + mine + wxS("-Chk002"), Kind::File, "a running save's", 0, true, true},
        // An earlier version's folder bears no mark: its copies are judged
        // as ever, and nothing else in it is the program's to remove.
        {oldForm, Kind::Folder, "", 0, true, true},
        {oldCopy, Kind::File, "unsaved work", 0, true, false},
        {SideOf(oldCopy), Kind::File, "/home/u/Models/Flat.orvex", 0, true, false},
        {oldForm + wxS("/model"), Kind::File, "a file named as a check's copy", 0, true, true},
        // The user's own folders, named as the program names its own.
        {folder + wxS("/orvex-2024-drafts"), Kind::Folder, "", 0, true, true},
        {folder + wxS("/orvex-2024-drafts/notes.txt"), Kind::File, "the user's notes", 0, true, true},
        {folder + wxS("/orvex-") + dead + wxS("-drafts"), Kind::Folder, "", 0, true, true},
        {folder + wxS("/orvex-") + dead + wxS("-drafts/notes.txt"), Kind::File, "the user's notes", 0, true, true},
        {folder + wxS("/orvex-") + dead + wxS("-drafts/.hidden"), Kind::File, "the user's", 0, true, true},
        // The older form of a check's folder: no mark, so no name in it is
        // proved the program's.
        {folder + wxS("/orvex-check-Xy12Zz"), Kind::Folder, "", 10 * 60, true, true},
        {folder + wxS("/orvex-check-Xy12Zz/model"), Kind::File, "a check's copy", 0, true, true},
        {folder + wxS("/orvex-") + mine + wxS("-Mine01"), Kind::Folder, "", 0, true, true},
        {folder + wxS("/orvex-") + mine + wxS("-Mine01/~OVX") + dead + wxS("-Gone97-journal"), Kind::File,
         "a running run's", 0, true, true},
        // Others may enter it: no folder this program made.
        {folder + wxS("/orvex-") + dead + wxS("-Open77"), Kind::Folder, "", 0, true, true},
        {folder + wxS("/orvex-") + dead + wxS("-Open77/model"), Kind::File, "someone's file", 0, true, true},
        {folder + wxS("/orvex-") + dead + wxS("-LinkAa"), Kind::Link, std::string(elsewhere.fn_str()), 0, true, true},
    };
    for (const Entry& e : entries) {
        switch (e.kind) {
            case Kind::Folder:
                ASSERT_EQ(0, mkdir(e.path.fn_str(), 0700)) << e.path;
                break;
            case Kind::File:
                WriteBytes(e.path, e.content);
                break;
            case Kind::Link:
                ASSERT_EQ(0, symlink(e.content.c_str(), e.path.fn_str())) << e.path;
                break;
        }
    }
    ASSERT_EQ(0, chmod(wxString(folder + wxS("/orvex-") + dead + wxS("-Open77")).fn_str(), 0755));
    // Last, as making a file changes its folder's time.
    for (const Entry& e : entries) {
        if (e.ageSeconds == 0)
            continue;
        const time_t when = std::time(nullptr) - e.ageSeconds;
        const utimbuf stamp{when, when};
        ASSERT_EQ(0, utime(e.path.fn_str(), &stamp)) << e.path;
    }
    const auto paths = [](const std::vector<LeftWorkingCopy>& copies) {
        std::vector<wxString> listed;
        for (const LeftWorkingCopy& c : copies)
            listed.push_back(c.path);
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    std::vector<wxString> expected = {copy, alone, oldCopy};
    std::sort(expected.begin(), expected.end());

    const std::vector<LeftWorkingCopy> left = ModelFile::SweepLeftWorkingCopies(folder, week);
    EXPECT_EQ(expected, paths(left));
    for (const LeftWorkingCopy& c : left) {
        EXPECT_EQ(c.path == oldCopy ? wxS("Flat") : wxS("House"), c.modelName) << c.path;
        EXPECT_FALSE(c.removed) << c.path;
    }
    for (const Entry& e : entries)
        EXPECT_EQ(e.staysAWeek, IsThere(e.path)) << e.path;
    for (const wxString& path : {copy, SideOf(copy), alone, SideOf(alone), mark})
        EXPECT_TRUE(IsThere(path)) << path;
    EXPECT_EQ("journal", ReadBytes(copy + wxS("-journal")));

    const std::vector<LeftWorkingCopy> all = ModelFile::SweepLeftWorkingCopies(folder, -1);
    EXPECT_EQ(expected, paths(all));
    for (const LeftWorkingCopy& c : all)
        EXPECT_TRUE(c.removed) << c.path;
    for (const Entry& e : entries)
        EXPECT_EQ(e.staysAll, IsThere(e.path)) << e.path;
    for (const wxString& path : {copy, SideOf(copy), alone, SideOf(alone)})
        EXPECT_FALSE(IsThere(path)) << path;
    // The user's model keeps its folder, still the program's by its mark;
    // a folder with nothing but the mark goes.
    EXPECT_TRUE(PrivateFolder::IsMarked(copyFolder));
    EXPECT_FALSE(IsThere(aloneFolder));
    EXPECT_EQ("the user's model", ReadBytes(copyFolder + wxS("/recovered.orvex")));
    EXPECT_EQ("someone's copy", ReadBytes(elsewhere + wxS("/~OVX") + dead + wxS("-Zz99Yy")));

    // A later sweep finds nothing more to take.
    EXPECT_TRUE(ModelFile::SweepLeftWorkingCopies(folder, -1).empty());
    EXPECT_EQ("the user's notes", ReadBytes(copyFolder + wxS("/notes.txt")));
}

// Two machines that share a temporary folder see each other's private
// folders, whose process ids mean nothing on the other machine. A save's
// check copy names its machine: this machine's goes once its process has
// ended, another machine's only once nothing has written it for the time no
// running save leaves it alone; the earlier form, which names no machine, is
// judged as it always was.
TEST_F(ModelFileFixture, ASweepTakesAnotherMachinesCheckCopyOnlyOnceItIsOld) {
    const wxString dead = wxString::Format(wxS("%ld"), static_cast<long>(EndedProcess()));
    const wxString mine = wxString::Format(wxS("%ld"), static_cast<long>(getpid()));
    const wxString host = HostTag();
    ASSERT_FALSE(host.empty());
    // A private folder whose process is not one of this machine's.
    const wxString shared = folder + wxS("/orvex-") + dead + wxS("-Share1");
    ASSERT_EQ(0, mkdir(shared.fn_str(), 0700));
    WriteBytes(shared + wxS("/") + PrivateFolder::MarkName(), "");
    const auto check = [&](const wxString& owner) {
        return shared + wxS("/~OVXCheck-") + owner;
    };
    const long old = 10 * 60;
    struct CheckCase {
        const char* what;
        wxString path;
        long ageSeconds;
        bool stays;
    };
    const std::vector<CheckCase> cases = {
        {"this machine's, running", check(mine + wxS("@") + host + wxS("+Chk001")), old, true},
        {"this machine's, ended", check(dead + wxS("@") + host + wxS("+Chk002")), 0, false},
        {"another machine's, young", check(dead + wxS("@") + host + wxS("-2+Chk003")), 0, true},
        {"another machine's journal, young", check(dead + wxS("@elsewhere+Chk004-journal")), 0, true},
        {"another machine's, old", check(dead + wxS("@elsewhere+Chk005")), old, false},
        {"the earlier form, ended", check(dead + wxS("-Chk006")), 0, false},
        {"the earlier form, running", check(mine + wxS("-Chk007")), old, true},
    };
    for (const CheckCase& c : cases) {
        WriteBytes(c.path, "a check's copy");
        const time_t when = std::time(nullptr) - c.ageSeconds;
        const utimbuf stamp{when, when};
        ASSERT_EQ(0, utime(c.path.fn_str(), &stamp)) << c.what;
    }
    EXPECT_TRUE(ModelFile::SweepLeftWorkingCopies(folder, 7L * 24 * 60 * 60).empty());
    for (const CheckCase& c : cases)
        EXPECT_EQ(c.stays, IsThere(c.path)) << c.what;
    EXPECT_TRUE(PrivateFolder::IsMarked(shared));
}

std::string BytesIfThere(const wxString& path) {
    return IsThere(path) ? ReadBytes(path) : std::string("nothing");
}

// An open that cannot make its working copy says where and why, and leaves
// nothing behind: not in the user's folder, not in the temporary one.
TEST_F(ModelFileFixture, OpenThatCannotMakeItsCopyNamesTheFolderAndTheSystemsReason) {
    const wxString noRoom = testfiles::FolderWithNoRoomBelow(folder + wxS("/deep"));
    const wxString closed = folder + wxS("/closed");
    ASSERT_TRUE(wxFileName::Mkdir(closed, 0500));
    const rlim_t limit = 64 * 1024;

    struct OpenCase {
        const char* what;
        std::function<void(const wxString& user)> make;
        wxString temporaryFolder; // empty: the usual one
        rlim_t fileSizeLimit;     // 0: none
        int systemError;
        bool needsAUserBoundByPermissions;
    };
    const auto model = [](const wxString& user) {
        CopyOfRatedModel(user);
    };
    const OpenCase cases[] = {
        {"a temporary folder whose path leaves no room for a name", model, noRoom, 0, ENAMETOOLONG, false},
        {"a temporary folder nobody may write", model, closed, 0, EACCES, true},
        {"a full temporary folder, a model", model, wxString(), limit, EFBIG, false},
        {"a full temporary folder, a model a killed commit left",
         [](const wxString& user) {
             CopyOfRatedModel(user);
             LeaveHotJournal(user);
         },
         wxString(), limit, EFBIG, false},
        {"a full temporary folder, a file of other bytes",
         [](const wxString& user) { WriteBytes(user, std::string(4 * limit, 'x')); }, wxString(), limit, EFBIG, false},
    };
    const bool root = geteuid() == 0;
    int index = 0;
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAUserBoundByPermissions && root)
            continue;
        const wxString user = folder + wxString::Format(wxS("/Case%d.orvex"), ++index);
        c.make(user);
        ASSERT_GT(wxFileName::GetSize(user).GetValue(), static_cast<wxULongLong_t>(limit));
        const std::string bytes = ReadBytes(user);
        const std::string journal = BytesIfThere(user + wxS("-journal"));

        ModelFile file;
        bool opened = false;
        {
            const auto keptTemporaryFolder = testseam::KeepEnv(wxS("TMPDIR"));
            if (!c.temporaryFolder.empty()) {
                wxSetEnv(wxS("TMPDIR"), c.temporaryFolder);
                // The toolkit takes another folder for one that is not there,
                // which would put the copy outside the test's own.
                ASSERT_EQ(c.temporaryFolder, wxFileName::GetTempDir());
            }
            const testseam::Restore limited =
                c.fileSizeLimit ? LimitFileSize(c.fileSizeLimit) : testseam::Restore(nullptr);
            opened = file.OpenWorkingCopy(user);
        }
        EXPECT_FALSE(opened);
        const FileSetError& error = file.GetLastError();
        EXPECT_EQ(FileSetFailure::WriteCopy, error.failure);
        if (!c.temporaryFolder.empty())
            EXPECT_EQ(c.temporaryFolder, error.path);
        else
            EXPECT_EQ(PrivateFolder::Path(), wxFileName(error.path).GetPath()) << error.path;
        EXPECT_EQ(c.systemError, error.systemError) << error.path;
        EXPECT_EQ(wxString(), file.GetWorkingPath());
        EXPECT_EQ(copiesBefore, WorkingCopies().size());
        EXPECT_EQ(bytes, ReadBytes(user));
        EXPECT_EQ(journal, BytesIfThere(user + wxS("-journal")));
    }
    chmod(closed.fn_str(), 0700);
}

// What lies beside a file is judged before anything is copied: a journal
// beside a file that is no database is no reason to refuse it as anything
// but that, and a journal that cannot be read is named with the reason.
TEST_F(ModelFileFixture, CheckNamesTheSideFileThatCannotBeRead) {
    struct CheckCase {
        const char* what;
        std::function<void(const wxString& path)> make;
        ModelFileKind kind;
        bool namesTheJournal;
        int systemError;
        bool needsAUserBoundByPermissions;
    };
    const CheckCase cases[] = {
        {"a text file with a journal beside it",
         [](const wxString& path) {
             WriteBytes(path, "House, 40\nFlat, 70\n");
             WriteBytes(path + wxS("-journal"), "journal bytes");
         },
         ModelFileKind::NotAModel, false, 0, false},
        {"a folder named as the journal of a model",
         [](const wxString& path) {
             CopyOfRatedModel(path);
             ASSERT_TRUE(wxFileName::Mkdir(path + wxS("-journal")));
         },
         ModelFileKind::SideFileUnreadable, true, EISDIR, false},
        {"a hot journal that may not be read",
         [](const wxString& path) {
             CopyOfRatedModel(path);
             LeaveHotJournal(path);
             ASSERT_EQ(0, chmod(wxString(path + wxS("-journal")).fn_str(), 0));
         },
         ModelFileKind::SideFileUnreadable, true, EACCES, true},
    };
    const bool root = geteuid() == 0;
    int index = 0;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = folder + wxString::Format(wxS("/Case%d.orvex"), ++index);
        if (c.needsAUserBoundByPermissions && root)
            continue;
        c.make(path);
        const std::string bytes = ReadBytes(path);
        const ModelFileCheck check = CheckModelFile(path);
        EXPECT_EQ(c.kind, check.kind);
        EXPECT_EQ(c.namesTheJournal ? path + wxS("-journal") : wxString(), check.sidePath);
        EXPECT_EQ(c.systemError, check.systemError);
        EXPECT_EQ(bytes, ReadBytes(path));
        EXPECT_TRUE(IsThere(path + wxS("-journal")));
    }
}

// A folder where SQLite keeps the journal would make the saved file one
// that no SQLite program opens: the save refuses before writing anything.
TEST_F(ModelFileFixture, SaveRefusesAFolderWhereTheJournalGoes) {
    const wxString user = CopyOfRatedModel(folder + wxS("/House.orvex"));
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    testfiles::Sql(file.GetWorkingPath(), {"DELETE FROM RulerValues WHERE rowid % 2 = 0"});
    const wxString inTheWay = user + wxS("-journal");
    ASSERT_TRUE(wxFileName::Mkdir(inTheWay));
    const std::string bytes = ReadBytes(user);

    EXPECT_EQ(ModelFileSave::WriteFailed, file.Save());
    EXPECT_EQ(FileSetFailure::SideFileInWay, file.GetLastError().failure);
    EXPECT_EQ(inTheWay, file.GetLastError().path);
    EXPECT_EQ(bytes, ReadBytes(user));
    EXPECT_TRUE(wxDirExists(inTheWay));
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        EXPECT_FALSE(name.StartsWith(SaveTempFilePrefix)) << name;
}

// A copy whose last commit was killed is kept with the journal that holds
// its committed state; a move that cannot complete leaves the pair whole
// where it was, and nothing half at the new place.
TEST_F(ModelFileFixture, KeepMovesTheCopyWithItsJournal) {
    const wxString user = CopyOfRatedModel(folder + wxS("/House.orvex"));
    struct KeepCase {
        const char* what;
        bool nameTaken;
    };
    const KeepCase cases[] = {{"moved", false}, {"a file already at the kept name", true}};
    int index = 0;
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        const wxString working = file.GetWorkingPath();
        const std::string committed = Content(working);
        LeaveHotJournal(working);
        const std::string copyBytes = ReadBytes(working);
        const std::string journalBytes = ReadBytes(working + wxS("-journal"));

        const wxString kept = folder + wxString::Format(wxS("/kept%d"), ++index);
        const wxString keptName = kept + wxS("/") + wxFileName(working).GetFullName() + wxS(".orvex");
        if (c.nameTaken) {
            ASSERT_TRUE(wxFileName::Mkdir(kept, 0700));
            WriteBytes(keptName, "another file");
        }
        const wxString path = file.Keep(kept);
        if (!c.nameTaken) {
            EXPECT_EQ(keptName, path);
            EXPECT_EQ(journalBytes, ReadBytes(keptName + wxS("-journal")));
            EXPECT_FALSE(IsThere(working));
            EXPECT_FALSE(IsThere(working + wxS("-journal")));
            EXPECT_EQ(committed, Content(keptName));
            EXPECT_EQ("ok", testfiles::Rows(keptName, "PRAGMA integrity_check"));
        } else {
            EXPECT_EQ(working, path);
            EXPECT_EQ(copyBytes, ReadBytes(working));
            EXPECT_EQ(journalBytes, ReadBytes(working + wxS("-journal")));
            EXPECT_FALSE(IsThere(keptName + wxS("-journal")));
            EXPECT_EQ("another file", ReadBytes(keptName));
            EXPECT_EQ(committed, Content(working));
            for (const wxString& gone : {working + wxS("-journal"), SideOf(working), working})
                if (IsThere(gone))
                    wxRemoveFile(gone);
        }
    }
}

// Another program's row, as it would write it.
const char* const kTheirRow = "INSERT INTO Alternative(Name, Comments, Type) VALUES ('Theirs', '', 0)";

std::string TheirRows(const wxString& path) {
    return testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name = 'Theirs'");
}

// A commit in log mode that stays in the log: the program that wrote it
// does not fold it into the file as it closes.
void CommitInLog(const wxString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.utf8_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// What another program does to the user's file between the open and the
// save: a change of its, or a file put in its place, stays until the user
// agrees to replace it; what changes nothing committed is saved over as
// ever, and so are the program's own saves.
TEST_F(ModelFileFixture, ASaveLeavesAFileAnotherProgramChangedUntilToldToReplaceIt) {
    struct ChangeCase {
        const char* what;
        std::function<void(const wxString& path)> beforeOpen;
        std::function<void(const wxString& path)> afterOpen;
        bool changed;
    };
    const auto nothing = [](const wxString&) {
    };
    const ChangeCase cases[] = {
        {"it commits a change", nothing, [](const wxString& path) { testfiles::Sql(path, {kTheirRow}); }, true},
        {"it puts another file in its place", nothing,
         [](const wxString& path) {
             const wxString other = path + wxS(".new");
             ASSERT_TRUE(wxCopyFile(path, other));
             testfiles::Sql(other, {kTheirRow});
             ASSERT_TRUE(wxRenameFile(other, path));
         },
         true},
        {"it commits into the log of a file in log mode",
         [](const wxString& path) { CommitInLog(path, "UPDATE Alternative SET Comments = 'logged' WHERE ID = 1"); },
         [](const wxString& path) { CommitInLog(path, kTheirRow); }, true},
        {"it only reads the file", nothing,
         [](const wxString& path) { EXPECT_NE("0", testfiles::Rows(path, "SELECT count(*) FROM Alternative")); },
         false},
        {"it removes the file", nothing, [](const wxString& path) { ASSERT_TRUE(wxRemoveFile(path)); }, false},
        {"nothing, but the open recovered the file from a journal", LeaveHotJournal, nothing, false},
    };
    int index = 0;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString user = CopyOfRatedModel(folder + wxString::Format(wxS("/House%d.orvex"), ++index));
        c.beforeOpen(user);
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        testfiles::Sql(file.GetWorkingPath(), {"UPDATE Alternative SET Name = 'Ours' WHERE ID = 2"});
        c.afterOpen(user);
        const auto ours = [&] {
            return testfiles::Rows(user, "SELECT count(*) FROM Alternative WHERE Name = 'Ours'");
        };

        if (c.changed) {
            EXPECT_EQ(ModelFileSave::Changed, file.Save());
            EXPECT_EQ(FileSetFailure::Changed, file.GetLastError().failure);
            EXPECT_EQ("1", TheirRows(user));
            EXPECT_EQ("0", ours());
            // Asked again while the user has not said to replace it.
            EXPECT_EQ(ModelFileSave::Changed, file.Save());
            file.AcceptChangedFile();
        }
        EXPECT_EQ(ModelFileSave::Saved, file.Save());
        EXPECT_EQ("0", TheirRows(user));
        EXPECT_EQ("1", ours());
        EXPECT_EQ("ok", testfiles::Rows(user, "PRAGMA integrity_check"));
        // The program's own last save is what the next one compares with.
        EXPECT_EQ(ModelFileSave::Saved, file.Save());
    }
}

// Another program in the middle of a change when Ctrl+S comes: whether it
// commits while the save waits or after the save gave up waiting, the next
// save finds its commit and leaves it.
TEST_F(ModelFileFixture, AChangeCommittedWhileASaveWaitedOrAfterItGaveUpIsNotSavedOver) {
    struct WaitCase {
        const char* what;
        bool commitWhileWaiting;
    };
    const WaitCase cases[] = {{"committed while the save waits", true}, {"committed after the save gave up", false}};
    int index = 0;
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString user = CopyOfRatedModel(folder + wxString::Format(wxS("/Waited%d.orvex"), ++index));
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        testfiles::HeldWriter writer(user, "BEGIN IMMEDIATE; INSERT INTO Alternative(Name, Comments, Type) VALUES "
                                           "('Theirs', '', 0)");
        ASSERT_TRUE(writer.Holding());
        int waits = 0;
        const ModelFileSave first = file.Save([&](wxFileOffset, wxFileOffset total) {
            if (total != kWaitingForOtherProgram || ++waits != 1 || !c.commitWhileWaiting)
                return;
            EXPECT_TRUE(writer.Commit());
        });
        EXPECT_GT(waits, 0) << "the wait was not told as one";
        if (c.commitWhileWaiting) {
            EXPECT_EQ(ModelFileSave::Changed, first);
        } else {
            EXPECT_EQ(ModelFileSave::WriteFailed, first);
            EXPECT_EQ(FileSetFailure::Writing, file.GetLastError().failure);
            EXPECT_TRUE(writer.Commit());
            EXPECT_EQ(ModelFileSave::Changed, file.Save());
        }
        EXPECT_EQ("1", TheirRows(user));
        file.AcceptChangedFile();
        EXPECT_EQ(ModelFileSave::Saved, file.Save());
        EXPECT_EQ("0", TheirRows(user));
    }
}

// Save As is the user's own choice of a file to replace: it asks nothing
// here (the chooser asked), and from then on that file is the one compared.
TEST_F(ModelFileFixture, SaveAsReplacesWhatItIsGivenAndThenGuardsTheNewFile) {
    const wxString user = CopyOfRatedModel(folder + wxS("/House.orvex"));
    const wxString other = CopyOfRatedModel(folder + wxS("/Other.orvex"));
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    testfiles::Sql(other, {kTheirRow});
    EXPECT_EQ(ModelFileSave::Saved, file.SaveAs(other));
    EXPECT_EQ("0", TheirRows(other));
    testfiles::Sql(other, {kTheirRow});
    EXPECT_EQ(ModelFileSave::Changed, file.Save());
    EXPECT_EQ("1", TheirRows(other));
}

// What lies at a working copy's name once another program took it, and
// what the save must find wrong there.
struct TakenName {
    const char* what;
    std::function<void(const wxString& working)> take;
    WorkingCopyFault fault;
};

void Unlink(const wxString& path) {
    ASSERT_EQ(0, unlink(path.fn_str()));
}

const TakenName kTakenNames[] = {
    {"removed", [](const wxString& working) { Unlink(working); }, WorkingCopyFault::Gone},
    {"an empty file made at its name",
     [](const wxString& working) {
         Unlink(working);
         WriteBytes(working, "");
     },
     WorkingCopyFault::OtherFile},
    {"a file that is no database at its name",
     [](const wxString& working) {
         Unlink(working);
         WriteBytes(working, "notes of another program");
     },
     WorkingCopyFault::OtherFile},
    {"a database without the model's tables at its name",
     [](const wxString& working) {
         Unlink(working);
         testfiles::Sql(working, {"CREATE TABLE Notes(Text)", "INSERT INTO Notes VALUES('theirs')"});
     },
     WorkingCopyFault::OtherFile},
    {"another model's file at its name",
     [](const wxString& working) {
         Unlink(working);
         ASSERT_TRUE(wxCopyFile(RatedModel(), working, false));
         testfiles::Sql(working, {"INSERT INTO Alternative (Name, Type) VALUES ('Theirs', 0)"});
     },
     WorkingCopyFault::OtherFile},
};

// Whether this process still has a file open whose name was path.
bool HoldsOpen(const wxString& path) {
    wxArrayString links;
    wxDir::GetAllFiles(wxS("/proc/self/fd"), &links, wxEmptyString, wxDIR_FILES);
    const std::string name(path.fn_str());
    for (const wxString& link : links) {
        char target[PATH_MAX] = {};
        const ssize_t got = readlink(link.fn_str(), target, sizeof(target) - 1);
        if (got > 0 && std::string(target, static_cast<size_t>(got)).rfind(name, 0) == 0)
            return true;
    }
    return false;
}

// The working copy removed, or another file put at its name, while the
// model is open on it: the save that reads it by that name would put what
// lies there now (an empty file, another program's) in place of the user's
// model. It refuses, naming the copy; the user's file and whatever lies at
// the copy's name stay byte for byte, and closing leaves the latter there.
TEST_F(ModelFileFixture, ASaveNeverPutsWhatIsNotTheOpenModelInPlaceOfTheUsersFile) {
    // What is not there is read and removed as nothing.
    wxLogNull quiet;
    for (const TakenName& c : kTakenNames) {
        SCOPED_TRACE(c.what);
        const wxString user = CopyOfRatedModel(folder + wxS("/House.orvex"));
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        const wxString working = file.GetWorkingPath();
        {
            Model model;
            ASSERT_EQ(ModelErrorNone, model.Open(working));
            ASSERT_NE(nullptr, model.CreateAlternative(wxS("Unsaved"), wxString(), false));
            c.take(working);
            const std::string saved = ReadBytes(user);
            const std::string theirs = ReadBytes(working);

            EXPECT_EQ(ModelFileSave::NotTheModel, file.Save());
            EXPECT_EQ(c.fault, file.GetWorkingCopyFault());
            EXPECT_EQ(working, file.GetLastError().path);
            EXPECT_TRUE(saved == ReadBytes(user)) << "the user's file was written";
            EXPECT_TRUE(theirs == ReadBytes(working)) << "what lies at the copy's name was written";
            EXPECT_EQ("", testfiles::SideFilesBeside(user));
        }
        const bool wasThere = wxFileExists(working);
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(wasThere, wxFileExists(working));
        wxRemoveFile(working);
    }
}

// Where the copy's name still leads to the file but what it holds is no
// model any more (emptied, or written over where it lies), the window's
// filter refuses the save as the name's check does.
TEST_F(ModelFileFixture, ASaveRefusesAWorkingCopyThatNoLongerHoldsTheModel) {
    const wxString noTables = folder + wxS("/Notes.db");
    testfiles::Sql(noTables, {"CREATE TABLE Notes(Text)"});
    struct Case {
        const char* what;
        std::string bytes;
        WorkingCopyFault fault;
    };
    const Case cases[] = {
        {"emptied where it lies", std::string(), WorkingCopyFault::NotADatabase},
        {"written over with bytes that are no database", std::string(4096, 'x'), WorkingCopyFault::NotADatabase},
        {"written over with a database without the model's tables", ReadBytes(noTables), WorkingCopyFault::NoModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString user = CopyOfRatedModel(folder + wxS("/House.orvex"));
        ModelFile file;
        file.SetSavedCopyFilter([&file](const wxString& copy) { return file.IsModelCopy(copy); });
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        EXPECT_EQ(ModelFileSave::Saved, file.Save());
        const std::string saved = ReadBytes(user);
        WriteBytes(file.GetWorkingPath(), c.bytes);
        EXPECT_TRUE(file.IsWorkingCopyInPlace());
        EXPECT_EQ(ModelFileSave::NotTheModel, file.Save());
        EXPECT_EQ(c.fault, file.GetWorkingCopyFault());
        EXPECT_EQ(file.GetWorkingPath(), file.GetLastError().path);
        EXPECT_TRUE(saved == ReadBytes(user)) << "the user's file was written";
    }
}

// The model still holds its file open when another program removes the
// working copy or puts a file at its name: the model is written from that
// handle into a new private copy, the model's connection moves there and
// lets the old file go, every change is kept, the next change is written
// and the save puts them all in the user's file. The old name and what
// lies there are not touched; it is put back once.
TEST_F(ModelFileFixture, AWorkingCopyTakenAwayIsPutBackFromTheFileTheModelHoldsOpen) {
    wxLogNull quiet;
    for (const TakenName& c : kTakenNames) {
        SCOPED_TRACE(c.what);
        const wxString user = CopyOfRatedModel(folder + wxS("/House.orvex"));
        const std::string stored = testfiles::Rows(user, "SELECT count(*) FROM Alternative");
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        const wxString old = file.GetWorkingPath();
        wxString moved;
        {
            Model model;
            ASSERT_EQ(ModelErrorNone, model.Open(old));
            ASSERT_NE(nullptr, model.CreateAlternative(wxS("Before"), wxString(), false));
            c.take(old);
            const bool theirsThere = wxFileExists(old);
            const std::string theirs = ReadBytes(old);

            EXPECT_EQ(WorkingCopyFollow::PutBack, FollowWorkingCopy(file, model));
            moved = file.GetWorkingPath();
            EXPECT_NE(old, moved);
            EXPECT_EQ(wxFileName(old).GetPath(), wxFileName(moved).GetPath());
            EXPECT_TRUE(ModelFile::IsWorkingCopyName(wxFileName(moved).GetFullName()));
            EXPECT_EQ(0600u, ModeOf(moved));
            EXPECT_TRUE(file.IsWorkingCopyInPlace());
            EXPECT_FALSE(HoldsOpen(old));
            EXPECT_EQ(WorkingCopyFollow::InPlace, FollowWorkingCopy(file, model));
            EXPECT_EQ(theirsThere, wxFileExists(old));
            EXPECT_TRUE(theirs == ReadBytes(old)) << "what lies at the old name was written";

            ASSERT_NE(nullptr, model.CreateAlternative(wxS("After"), wxString(), false));
            EXPECT_EQ(ModelFileSave::Saved, file.Save());
            EXPECT_EQ(std::to_string(std::stoi(stored) + 2), testfiles::Rows(user, "SELECT count(*) FROM Alternative"));
            EXPECT_EQ(
                "Before\nAfter",
                testfiles::Rows(user, "SELECT Name FROM Alternative WHERE Name IN ('Before', 'After') ORDER BY ID"));
        }
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(wxFileExists(moved));
        wxRemoveFile(old);
    }
}

// Writes into the working copy where it lies, keeping its name and inode.
void WriteInPlace(const wxString& path, const std::string& bytes, off_t at, bool truncate = false) {
    const int fd = open(path.fn_str(), O_WRONLY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), pwrite(fd, bytes.data(), bytes.size(), at));
    close(fd);
}

size_t PageSizeOf(const std::string& bytes) {
    return bytes.size() < 18 ? 0 : (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
}

// Someone else writes into the working copy where it lies, in every way a
// file changes under its name, while the model is open on it: the save puts
// nothing of it in place of the user's file, and no change is written into
// it. The model's own changes, however many, pass.
TEST_F(ModelFileFixture, OnlyWhatTheModelItselfWroteIsSavedOrWrittenOn) {
    wxLogNull quiet;
    const wxString otherPath = folder + wxS("/Other.orvex");
    ASSERT_TRUE(wxCopyFile(RatedModel(), otherPath, true));
    testfiles::Sql(otherPath, {"INSERT INTO Alternative (Name, Type) VALUES ('Theirs', 0)"});
    const std::string other = ReadBytes(otherPath);
    struct Case {
        const char* what;
        std::function<void(const wxString& working)> write;
        WorkingCopyFault fault;
    };
    const Case cases[] = {
        {"nobody else", [](const wxString&) {}, WorkingCopyFault::None},
        {"another model copied over it, as cp does",
         [&](const wxString& working) { WriteInPlace(working, other, 0, true); }, WorkingCopyFault::Rewritten},
        // The header alone does not tell: the file's times do.
        {"another model with the copy's own header copied over it",
         [&](const wxString& working) {
             std::string theirs = other;
             const std::string mine = ReadBytes(working);
             theirs.replace(24, 16, mine.substr(24, 16));
             WriteInPlace(working, theirs, 0, true);
         },
         WorkingCopyFault::Rewritten},
        {"four pages overwritten with noise",
         [](const wxString& working) {
             const size_t page = PageSizeOf(ReadBytes(working));
             std::string noise(4 * page, '\0');
             for (size_t i = 0; i < noise.size(); ++i)
                 noise[i] = static_cast<char>((i * 7919u + 13u) & 0xff);
             WriteInPlace(working, noise, static_cast<off_t>(2 * page));
         },
         WorkingCopyFault::Rewritten},
        {"the header's change counter moved on",
         [](const wxString& working) { WriteInPlace(working, std::string("\x7f\x7f\x7f\x7f", 4), 24); },
         WorkingCopyFault::Rewritten},
        {"cut to half its length",
         [](const wxString& working) {
             ASSERT_EQ(0, truncate(working.fn_str(), wxFileName::GetSize(working).GetValue() / 2));
         },
         WorkingCopyFault::Rewritten},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString user = CopyOfRatedModel(folder + wxString::Format(wxS("/House%d.orvex"), ++index));
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        const wxString working = file.GetWorkingPath();
        Model model;
        ASSERT_EQ(ModelErrorNone, model.Open(working));
        // As the main window wires them.
        file.SetSavedCopyFilter([&file](const wxString& copy) { return file.IsModelCopy(copy); });
        file.SetOwnWritesCheck([&model] { return model.IsFileAsLeft(); });
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(nullptr, model.CreateAlternative(wxString::Format(wxS("Mine %d"), i), wxString(), false));
        const std::string saved = ReadBytes(user);

        c.write(working);
        const std::string written = ReadBytes(working);
        const bool rewritten = c.fault != WorkingCopyFault::None;
        EXPECT_EQ(!rewritten, model.IsFileAsLeft());
        const Alternative* next = model.CreateAlternative(wxS("Next"), wxString(), false);
        EXPECT_EQ(rewritten, next == nullptr);
        if (rewritten) {
            EXPECT_EQ(ModelErrorCopyRewritten, model.GetLastError());
            EXPECT_FALSE(model.HasAccessError());
            EXPECT_TRUE(model.GetErrorText().Contains(working)) << model.GetErrorText();
            EXPECT_TRUE(written == ReadBytes(working)) << "a change was written into the rewritten copy";
            EXPECT_EQ(ModelFileSave::NotTheModel, file.Save());
            EXPECT_EQ(c.fault, file.GetWorkingCopyFault());
            EXPECT_EQ(working, file.GetLastError().path);
            EXPECT_TRUE(saved == ReadBytes(user)) << "the user's file was written";
            EXPECT_EQ(ModelFileSave::NotTheModel, file.SaveAs(folder + wxS("/Elsewhere.orvex")));
            EXPECT_FALSE(wxFileExists(folder + wxS("/Elsewhere.orvex")));
            EXPECT_TRUE(written == ReadBytes(working)) << "the save wrote into the rewritten copy";
        } else {
            EXPECT_EQ(ModelFileSave::Saved, file.Save());
            EXPECT_EQ("4", testfiles::Rows(user, "SELECT count(*) FROM Alternative WHERE Name LIKE 'Mine %' OR "
                                                 "Name = 'Next'"));
        }
        model.Close();
        file.Close();
    }
}

// What nobody's write is seen to have made: a page the disk spoilt, or a
// unit of work whose commit meets a copy rewritten while it ran. The save's
// check reads the whole copy it is about to put in place, and the commit is
// taken back before any of it reaches the file.
TEST_F(ModelFileFixture, ADamagedCopyIsNeverSavedAndARewrittenOneNeverCommittedInto) {
    wxLogNull quiet;
    {
        SCOPED_TRACE("pages spoilt with no write seen");
        const wxString user = CopyOfRatedModel(folder + wxS("/Spoilt.orvex"));
        ModelFile file;
        file.SetSavedCopyFilter([&file](const wxString& copy) { return file.IsModelCopy(copy); });
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        const std::string saved = ReadBytes(user);
        std::string bytes = ReadBytes(file.GetWorkingPath());
        const size_t page = PageSizeOf(bytes);
        for (size_t at = 2 * page; at < 6 * page; ++at)
            bytes[at] = static_cast<char>((at * 31u) & 0xff);
        WriteInPlace(file.GetWorkingPath(), bytes, 0);
        EXPECT_EQ(ModelFileSave::NotTheModel, file.Save());
        EXPECT_EQ(WorkingCopyFault::Damaged, file.GetWorkingCopyFault());
        EXPECT_FALSE(file.GetLastError().detail.empty());
        EXPECT_TRUE(saved == ReadBytes(user)) << "the user's file was written";
        file.Close();
    }
    {
        SCOPED_TRACE("rewritten while a unit of work was open");
        const wxString user = CopyOfRatedModel(folder + wxS("/Unit.orvex"));
        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(user));
        Model model;
        ASSERT_EQ(ModelErrorNone, model.Open(file.GetWorkingPath()));
        DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
        const wxString working = file.GetWorkingPath();
        {
            StoreTransaction unit(connection);
            ASSERT_TRUE(unit.IsActive());
            ASSERT_TRUE(connection->ExecSql(wxS("INSERT INTO Alternative (Name, Type) VALUES ('In the unit', 0)")));
            WriteInPlace(working, std::string("\x7f\x7f\x7f\x7f", 4), 24);
            const std::string written = ReadBytes(working);
            EXPECT_FALSE(unit.Commit());
            EXPECT_TRUE(written == ReadBytes(working)) << "the unit was committed into the rewritten copy";
        }
        EXPECT_TRUE(model.WasFileRewritten());
        model.Close();
        file.Close();
    }
}

} // namespace
