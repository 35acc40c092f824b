// The main window where the file system refuses a write, a sync or a read
// of the working copy: the refused change is the only one lost, the box
// names the folder or the file and the system's reason, and a copy that no
// longer reads is kept for the next start rather than thrown away.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"

#include "SampleCopies.h"
#include "TreeKeys.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

wxString Prefix(const wxString& folder, const wxString& reason) {
    return wxS("Unable to create the new alternative.  The change could not be written in the folder '") + folder +
           wxS("', where the model is worked on.  ") + reason + wxS(".  ");
}

wxString ReadPrefix(const wxString& file, const wxString& reason) {
    return wxS("Unable to create the new alternative.  The working copy '") + file +
           wxS("', where the model is worked on, could not be read.  ") + reason + wxS(".  ");
}

enum class Files { Plain, Failing };

// With Failing, the faults the test sets reach the copy's files.
bool OpenSampleCopy(const wxString& name, Files files, wxString& path) {
    return OpenCopyOfSample(name, path, [files] {
        if (files == Files::Failing)
            crashvfs::Install();
    });
}

// F4 from the tree, the one change the file system is set to refuse; true
// once a box has said something.
bool RefusedF4(MainFrame* frame, size_t& boxes) {
    boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    if (!guitest::PumpUntil([frame] { return guitest::FocusWithin(frame->GetTree()); }, "the keyboard in the tree"))
        return false;
    wxUIActionSimulator keys;
    keys.Char(WXK_F4);
    return guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
}

// F4 that a full disk, a quota, a read-only file system or a failing disk
// refuses, at a write or at a sync of the working copy's files (its journal
// first, its own pages at the commit), or that one failing read meets: the
// model stays open on the same copy with every earlier unsaved change, the
// box gives the reason of the file that failed, and the next change and
// Ctrl+S save them all.
TEST(FrameRefusedWrite, AChangeTheFileSystemRefusesCostsOnlyThatChange) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Refused.orvex"), Files::Failing, path));
    const size_t stored = apprun::OpenModel()->GetAlternativeCount();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const wxString folder = wxFileName(working).GetPath();
    const std::string name(wxFileName(working).GetFullName().utf8_str());

    const wxString spaceTail = wxS("The model's other changes are kept: free some space there, then try again.");
    const wxString keptTail = wxS("The model's other changes are kept.");
    using crashvfs::Files;
    using crashvfs::Refused;
    struct Case {
        Refused call;
        int error;
        Files files;
        const char* what;
        wxString tail;
    };
    const Case cases[] = {
        {Refused::Write, ENOSPC, Files::Any, "a full disk at a write", spaceTail},
        {Refused::Write, EDQUOT, Files::Any, "a quota at a write", spaceTail},
        {Refused::Write, EROFS, Files::Any, "a read-only file system at a write", keptTail},
        {Refused::Write, EIO, Files::Any, "an I/O error at a write", keptTail},
        {Refused::Sync, ENOSPC, Files::Any, "a full disk at a sync", spaceTail},
        {Refused::Sync, EDQUOT, Files::Any, "a quota at a sync", spaceTail},
        {Refused::Sync, EROFS, Files::Any, "a read-only file system at a sync", keptTail},
        {Refused::Sync, EIO, Files::Any, "an I/O error at a sync", keptTail},
        {Refused::Write, EDQUOT, Files::Database, "a quota at the copy's own page", spaceTail},
        {Refused::Write, EIO, Files::Database, "an I/O error at the copy's own page", keptTail},
        {Refused::Sync, EDQUOT, Files::Database, "a quota at the copy's own sync", spaceTail},
        {Refused::Sync, EIO, Files::Database, "an I/O error at the copy's own sync", keptTail},
        {Refused::Write, EROFS, Files::Journal, "a read-only journal after the copy's own refusals", keptTail},
        {Refused::Read, EIO, Files::Database, "one read of the copy failing", keptTail},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One change written while the file system takes it, and not saved.
        const wxString earlier = wxString::Format(wxS("Kept %d"), ++index);
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(earlier));
        const size_t alternatives = apprun::OpenModel()->GetAlternativeCount();

        crashvfs::RefuseAt(c.call, 1, c.error, name, false, c.files);
        size_t boxes = 0;
        const bool said = RefusedF4(frame, boxes);
        crashvfs::StopRefusing();
        EXPECT_TRUE(crashvfs::HasRefused());
        ASSERT_TRUE(said);
        const wxString reason = wxSysErrorMsgStr(c.error);
        const wxString prefix = c.call == Refused::Read ? ReadPrefix(working, reason) : Prefix(folder, reason);
        EXPECT_EQ(std::string((prefix + c.tail).utf8_str()), std::string(apprun::Boxes().Messages().back().utf8_str()));
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
        EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
        EXPECT_EQ(alternatives, apprun::OpenModel()->GetAlternativeCount());
        EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(earlier));
        EXPECT_TRUE(apprun::OpenModel()->IsModified());
    }
    // The next change goes through, and Ctrl+S saves it with all the earlier.
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("After")));
    ASSERT_TRUE(apprun::SaveWithKeys(path));
    EXPECT_EQ(std::to_string(stored + std::size(cases) + 1), testfiles::Rows(path, "SELECT count(*) FROM Alternative"));
    EXPECT_EQ("1", testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name = 'Kept 1'"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A name typed over F4's new alternative is written in a commit of its own,
// where SQLite keeps the system's reason only with the file that failed:
// the box still gives that reason, and the model stays open on its copy
// with the earlier unsaved change.
TEST(FrameRefusedWrite, ARefusedRenameGivesTheReasonOfTheFileThatFailed) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Renamed.orvex"), Files::Failing, path));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const wxString folder = wxFileName(working).GetPath();
    const std::string name(wxFileName(working).GetFullName().utf8_str());
    KZTreeCtrl* tree = frame->GetTree();

    using crashvfs::Files;
    using crashvfs::Refused;
    const wxString spaceTail = wxS("The model's other changes are kept: free some space there, then try again.");
    const wxString keptTail = wxS("The model's other changes are kept.");
    struct Case {
        Refused call;
        int error;
        const char* what;
        wxString tail;
    };
    const Case cases[] = {
        {Refused::Write, EDQUOT, "a quota at the copy's own page", spaceTail},
        {Refused::Write, EIO, "an I/O error at the copy's own page", keptTail},
        {Refused::Sync, EDQUOT, "a quota at the copy's own sync", spaceTail},
        {Refused::Sync, EIO, "an I/O error at the copy's own sync", keptTail},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString earlier = wxString::Format(wxS("Before rename %d"), ++index);
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(earlier));
        ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"));
        const size_t alternatives = apprun::OpenModel()->GetAlternativeCount();
        wxUIActionSimulator keys;
        keys.Char(WXK_F4);
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
                return apprun::OpenModel()->GetAlternativeCount() == alternatives + 1 && tree->GetEditControl() &&
                       wxWindow::FindFocus() == tree->GetEditControl();
            },
            "F4's new alternative in the name editor"));

        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        crashvfs::RefuseAt(c.call, 1, c.error, name, false, Files::Database);
        keys.Text("Refused");
        keys.Char(WXK_RETURN);
        const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
        crashvfs::StopRefusing();
        EXPECT_TRUE(crashvfs::HasRefused());
        ASSERT_TRUE(said);
        EXPECT_EQ(
            std::string((wxS("Unable to modify the alternative.  The change could not be written in the folder '") +
                         folder + wxS("', where the model is worked on.  ") + wxSysErrorMsgStr(c.error) + wxS(".  ") +
                         c.tail)
                            .utf8_str()),
            std::string(apprun::Boxes().Messages().back().utf8_str()));
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
        EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
        EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(earlier));
        EXPECT_EQ(nullptr, apprun::OpenModel()->FindAlternative(wxS("Refused")));
        EXPECT_TRUE(apprun::OpenModel()->IsModified());
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A ruler's page reads its values from the working copy as it opens: one
// read failing there costs the page, not the unsaved change made before,
// and Return opens the page once the read goes through again.
TEST(FrameRefusedWrite, AReadThatFailsOnceAsAPageOpensCostsNoEarlierChange) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Paged.orvex"), Files::Failing, path));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const std::string name(wxFileName(working).GetFullName().utf8_str());
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Unsaved before the page")));

    wxString ruler;
    ASSERT_NO_FATAL_FAILURE(EndSelectsTheLastNode(ruler));

    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    crashvfs::RefuseAt(crashvfs::Refused::Read, 1, EIO, name, false, crashvfs::Files::Database);
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
    crashvfs::StopRefusing();
    EXPECT_TRUE(crashvfs::HasRefused());
    ASSERT_TRUE(said);
    EXPECT_EQ(std::string((wxS("The working copy '") + working +
                           wxS("', where the model is worked on, could not be read.  ") + wxSysErrorMsgStr(EIO) +
                           wxS(".  The model's other changes are kept."))
                              .utf8_str()),
              std::string(apprun::Boxes().Messages().back().utf8_str()));
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
    EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
    EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(wxS("Unsaved before the page")));
    EXPECT_TRUE(apprun::OpenModel()->IsModified());

    // The same keys again, now that the copy reads.
    ASSERT_NO_FATAL_FAILURE(EndAndReturnOpenThePageAgain(ruler));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Every label the tree holds, at any depth.
void CollectLabels(KZTreeCtrl* tree, const wxTreeItemId& item, std::set<wxString>& labels) {
    labels.insert(tree->GetItemText(item));
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        CollectLabels(tree, child, labels);
}

std::set<wxString> TreeLabels(KZTreeCtrl* tree) {
    std::set<wxString> labels;
    if (tree->GetRootItem().IsOk())
        CollectLabels(tree, tree->GetRootItem(), labels);
    return labels;
}

// A disk that fails one read of the working copy in the middle of a change,
// as F4 makes the alternative or as Return writes the name typed over it:
// SQLite reports that read as a damaged file, yet the model stays open on
// its copy, the tree keeps every alternative typed before, the box names
// the copy and the disk's reason, and Ctrl+S saves every one of them.
TEST(FrameRefusedWrite, AReadTheDiskFailsDuringAChangeKeepsEveryEarlierChange) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Misread.orvex"), Files::Failing, path));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const std::string name(wxFileName(working).GetFullName().utf8_str());
    KZTreeCtrl* tree = frame->GetTree();
    const wxString unread = wxS("', where the model is worked on, could not be read.  ") + wxSysErrorMsgStr(EIO) +
                            wxS(".  The model's other changes are kept.");

    enum class Step { NewAlternative, TypedName };
    struct Case {
        Step step;
        const char* what;
        wxString text;
    };
    const Case cases[] = {
        {Step::NewAlternative, "a read failing as F4 makes the alternative",
         wxS("Unable to create the new alternative.  The working copy '") + working + unread},
        {Step::TypedName, "a read failing as Return writes the typed name",
         wxS("Unable to modify the alternative.  The working copy '") + working + unread},
    };
    std::vector<wxString> typed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two changes the disk takes, not saved.
        for (int i = 0; i < 2; ++i) {
            typed.push_back(wxString::Format(wxS("Typed %zu"), typed.size() + 1));
            ASSERT_TRUE(apprun::NewAlternativeWithKeys(typed.back()));
        }
        Model* model = apprun::OpenModel();
        ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"));
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        wxUIActionSimulator keys;
        if (c.step == Step::TypedName) {
            const size_t alternatives = model->GetAlternativeCount();
            keys.Char(WXK_F4);
            ASSERT_TRUE(guitest::PumpUntil(
                [&] {
                    return model->GetAlternativeCount() == alternatives + 1 && tree->GetEditControl() &&
                           wxWindow::FindFocus() == tree->GetEditControl();
                },
                "F4's new alternative in the name editor"));
            crashvfs::RefuseAt(crashvfs::Refused::Read, 1, EIO, name, false, crashvfs::Files::Database);
            keys.Text("Never named");
            keys.Char(WXK_RETURN);
        } else {
            crashvfs::RefuseAt(crashvfs::Refused::Read, 1, EIO, name, false, crashvfs::Files::Database);
            keys.Char(WXK_F4);
        }
        const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
        crashvfs::StopRefusing();
        EXPECT_TRUE(crashvfs::HasRefused());
        ASSERT_TRUE(said);
        EXPECT_EQ(std::string(c.text.utf8_str()), std::string(apprun::Boxes().Messages().back().utf8_str()));
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
        guitest::Settle();
        // The same model on the same copy, never opened again from the file.
        EXPECT_EQ(model, apprun::OpenModel());
        EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
        EXPECT_TRUE(model->IsModified());
        const std::set<wxString> labels = TreeLabels(tree);
        for (const wxString& earlier : typed) {
            EXPECT_NE(nullptr, model->FindAlternative(earlier)) << earlier;
            EXPECT_EQ(1u, labels.count(earlier)) << earlier;
        }
        EXPECT_EQ(0u, labels.count(wxS("Never named")));
    }
    ASSERT_TRUE(apprun::SaveWithKeys(path));
    for (const wxString& earlier : typed)
        EXPECT_EQ(
            "1",
            testfiles::Rows(
                path,
                ("SELECT count(*) FROM Alternative WHERE Name = '" + std::string(earlier.utf8_str()) + "'").c_str()))
            << earlier;
    EXPECT_EQ("0", testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name = 'Never named'"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// The permission checks that root skips, off for this thread until the
// scope ends, so that a file of mode 000 cannot be read here either.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = ok_ && syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutReadOverride() {
        if (ok_)
            syscall(SYS_capset, &header_, saved_);
    }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;
    bool Ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool ok_ = false;
};

// Ctrl+S reads the working copy: one that cannot be read is named as what
// it is, with the system's reason, and the model stays open with its change.
TEST(FrameRefusedWrite, ASaveThatCannotReadTheWorkingCopyNamesIt) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Unread.orvex"), Files::Plain, path));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Not saved")));
    const std::string before = apprun::Bytes(path);

    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    {
        WithoutReadOverride noOverride;
        ASSERT_TRUE(noOverride.Ok());
        ASSERT_EQ(0, chmod(working.fn_str(), 0));
        apprun::PressCtrl('S');
        const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
        chmod(working.fn_str(), 0600);
        ASSERT_TRUE(said);
    }
    EXPECT_EQ(std::string((wxS("The model was not saved: its working copy '") + working +
                           wxS("' cannot be read.  The model file has not been changed.  ") + wxSysErrorMsgStr(EACCES))
                              .utf8_str()),
              std::string(apprun::Boxes().Messages().back().utf8_str()));
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
    EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
    EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(wxS("Not saved")));
    EXPECT_TRUE(apprun::OpenModel()->IsModified());
    EXPECT_EQ(before, apprun::Bytes(path));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// The next flush of a file in g_refusedFolder other than g_sparedFile fails
// with g_refusedFlush, as a disk that fails or a quota that runs out answers
// the writes it took in.
std::atomic<int> g_refusedFlush{0};
std::string g_refusedFolder;
std::string g_sparedFile;

} // namespace

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (const int error = g_refusedFlush.load(); error != 0) {
        char target[4096];
        const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        const std::string name(target, length > 0 ? static_cast<size_t>(length) : 0);
        if (name.rfind(g_refusedFolder + "/", 0) == 0 && name != g_sparedFile && g_refusedFlush.exchange(0) != 0) {
            errno = error;
            return -1;
        }
    }
    return real(fd);
}

namespace {

// Ctrl+S whose new copy, beside the model file, the disk refuses: the box
// names that copy and the system's reason instead of asking for a writable
// folder, the model file stays as it was, and the model keeps its change.
TEST(FrameRefusedWrite, ASaveWhoseNewCopyTheDiskRefusesNamesIt) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Unwritten.orvex"), Files::Plain, path));
    const std::string before = apprun::Bytes(path);
    g_refusedFolder = std::string(ModelsFolder().utf8_str());
    g_sparedFile = std::string(path.utf8_str());

    for (const int error : {EIO, EDQUOT}) {
        SCOPED_TRACE(error);
        const wxString change = wxString::Format(wxS("Unwritten %d"), error);
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(change));
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        g_refusedFlush = error;
        apprun::PressCtrl('S');
        const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
        const bool refused = g_refusedFlush.exchange(0) == 0;
        ASSERT_TRUE(said);
        EXPECT_TRUE(refused);
        const std::string text(apprun::Boxes().Messages().back().utf8_str());
        const std::string start(
            (wxS("The model was not saved: its new copy '") + ModelsFolder() + wxS("/")).utf8_str());
        const std::string end(
            (wxS("' could not be written.  The model file has not been changed.  ") + wxSysErrorMsgStr(error))
                .utf8_str());
        EXPECT_EQ(0u, text.rfind(start, 0)) << text;
        EXPECT_TRUE(text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) << text;
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
        EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(change));
        EXPECT_TRUE(apprun::OpenModel()->IsModified());
        EXPECT_EQ(before, apprun::Bytes(path));
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A disk that fails a write and then reads nothing back: the copy can no
// longer be read, so the model opens again from its file, and the copy,
// with the unsaved change, waits among the kept copies for the next start.
TEST(FrameRefusedWrite, AWorkingCopyThatNoLongerReadsIsKeptForTheNextStart) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Unreadable.orvex"), Files::Failing, path));
    const size_t stored = apprun::OpenModel()->GetAlternativeCount();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const std::string name(wxFileName(working).GetFullName().utf8_str());
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Unsaved")));
    ASSERT_TRUE(ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder()).empty());

    crashvfs::RefuseAt(crashvfs::Refused::Write, 1, EIO, name, true);
    size_t boxes = 0;
    const bool said = RefusedF4(frame, boxes);
    ASSERT_TRUE(said);
    EXPECT_EQ(Prefix(wxFileName(working).GetPath(), wxSysErrorMsgStr(EIO)) +
                  wxS("The working copy can no longer be read: the model is opened again from its file, and the "
                      "working copy, with the changes not saved, is kept to be offered at the next start."),
              apprun::Boxes().Messages().back());
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return apprun::OpenModel() && frame->GetModelFile().GetWorkingPath() != working && !frame->IsBusy(); },
        "the model open again"));
    crashvfs::StopRefusing();
    EXPECT_EQ(path, frame->GetModelFile().GetUserPath());
    EXPECT_EQ(stored, apprun::OpenModel()->GetAlternativeCount());
    EXPECT_FALSE(wxFileName::FileExists(working));

    // What the next start offers: the copy, named for its model, holding
    // the change that was never saved.
    const std::vector<LeftWorkingCopy> kept = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder());
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(wxS("Unreadable"), kept[0].modelName);
    EXPECT_EQ("1", testfiles::Rows(kept[0].path, "SELECT count(*) FROM Alternative WHERE Name = 'Unsaved'"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A disk that fails a read in the middle of F4 and then reads nothing: the
// copy, which SQLite now calls damaged, is kept with the alternative typed
// before and offered at the next start, and the box names the copy and
// the disk's reason.
TEST(FrameRefusedWrite, ACopyWhoseReadsFailForGoodIsKeptWithItsChanges) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Unread for good.orvex"), Files::Failing, path));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const std::string name(wxFileName(working).GetFullName().utf8_str());
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Typed before the fault")));
    const size_t keptBefore = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder()).size();

    crashvfs::RefuseAt(crashvfs::Refused::Read, 1, EIO, name, true, crashvfs::Files::Database);
    size_t boxes = 0;
    const bool said = RefusedF4(frame, boxes);
    ASSERT_TRUE(said);
    EXPECT_EQ(ReadPrefix(working, wxSysErrorMsgStr(EIO)) +
                  wxS("The working copy can no longer be read: the model is opened again from its file, and the "
                      "working copy, with the changes not saved, is kept to be offered at the next start."),
              apprun::Boxes().Messages().back());
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return apprun::OpenModel() && frame->GetModelFile().GetWorkingPath() != working && !frame->IsBusy(); },
        "the model open again"));
    crashvfs::StopRefusing();
    EXPECT_EQ(path, frame->GetModelFile().GetUserPath());

    std::vector<LeftWorkingCopy> kept = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder());
    ASSERT_EQ(keptBefore + 1, kept.size());
    const auto found = std::find_if(
        kept.begin(), kept.end(), [](const LeftWorkingCopy& copy) { return copy.modelName == wxS("Unread for good"); });
    ASSERT_NE(kept.end(), found);
    EXPECT_EQ("1",
              testfiles::Rows(found->path, "SELECT count(*) FROM Alternative WHERE Name = 'Typed before the fault'"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Pages of the working copy damaged on the disk under the open model (the
// values of every ruler overwritten, and the file's change counter moved
// so that SQLite reads them anew): SQLite calls the copy damaged as Return
// opens a ruler's page. The copy is read whole again and fails, so it is
// neither worked on further nor saved over the user's file: it is kept,
// with the alternative typed before, for the next start.
TEST(FrameRefusedWrite, ACopyDamagedOnTheDiskIsKeptWithItsChanges) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Damaged under.orvex"), Files::Plain, path));
    const std::string before = apprun::Bytes(path);
    const wxString working = frame->GetModelFile().GetWorkingPath();
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Typed before the damage")));
    const size_t keptBefore = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder()).size();

    const long pageSize = std::stol(testfiles::Rows(working, "PRAGMA page_size"));
    const std::string roots = testfiles::Rows(
        working,
        "SELECT rootpage FROM sqlite_master WHERE name IN ('RulerValues', 'WeightRulerValues', 'DMRulerValues')");
    ASSERT_FALSE(roots.empty());
    {
        wxFFile file(working, "r+b");
        ASSERT_TRUE(file.IsOpened());
        const std::string garbage(static_cast<size_t>(pageSize), '\xff');
        size_t start = 0;
        while (start < roots.size()) {
            const size_t end = std::min(roots.find('\n', start), roots.size());
            const long page = std::stol(roots.substr(start, end - start));
            ASSERT_TRUE(file.Seek((page - 1) * pageSize));
            ASSERT_EQ(garbage.size(), file.Write(garbage.data(), garbage.size()));
            start = end + 1;
        }
        unsigned char counter[4] = {};
        ASSERT_TRUE(file.Seek(24) && file.Read(counter, 4) == 4);
        counter[3] = static_cast<unsigned char>(counter[3] + 1);
        ASSERT_TRUE(file.Seek(24) && file.Write(counter, 4) == 4);
    }

    KZTreeCtrl* tree = frame->GetTree();
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"));
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    wxUIActionSimulator keys;
    keys.Char(WXK_END);
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box"));
    EXPECT_EQ(wxS("The working copy '") + working +
                  wxS("', where the model is worked on, is damaged.  The working copy can no longer be read: the "
                      "model is opened again from its file, and the working copy, with the changes not saved, is "
                      "kept to be offered at the next start."),
              apprun::Boxes().Messages().back());
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return apprun::OpenModel() && frame->GetModelFile().GetWorkingPath() != working && !frame->IsBusy(); },
        "the model open again"));
    EXPECT_EQ(path, frame->GetModelFile().GetUserPath());
    EXPECT_EQ(before, apprun::Bytes(path));

    ASSERT_NO_FATAL_FAILURE(ExpectOneMoreKeptCopyHolding(keptBefore, wxS("Damaged under"), "Typed before the damage"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return Options();
}
