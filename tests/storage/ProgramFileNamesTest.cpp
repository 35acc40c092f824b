// The program's own names read back, the forms earlier versions left among
// them, and the name file read only when it is the user's own plain file.
#include "storage/ProgramFileNames.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace names = ProgramFileNames;
using names::NameKind;

// Forks a child that exits at once and reaps it, so the returned number belongs to a process that
// has ended and left no zombie behind.
long EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

// Parses hand-written names against their expected fields, then checks that names this process
// builds read back with its own process number, and with the host tag only where the pattern
// carries one.
TEST(ProgramFileNames, EachNameIsReadBackWithItsOwnerAndMachine) {
    struct NameCase {
        const wchar_t* name;
        NameKind kind;
        long pid;
        const wchar_t* host;
        const wchar_t* copyName;
    };
    // Each case gives the expected kind, process number, host and copied name. A name that fits no
    // form is expected as Other with 0 and empty text, for example "~OVX123-Ab12Cd-journal" or a
    // check copy whose host part is empty.
    const NameCase cases[] = {
        {L"orvex-123-Ab12Cd", NameKind::PrivateFolder, 123, L"", L""},
        {L"orvex-check-Ab12Cd", NameKind::CheckFolder, 0, L"", L""},
        // The form alone: a user's folder may have it, which the mark tells.
        {L"orvex-2024-drafts", NameKind::PrivateFolder, 2024, L"", L""},
        {L"orvex-2024-notes", NameKind::Other, 0, L"", L""},
        {L"orvex-check-drafts2", NameKind::Other, 0, L"", L""},
        {L"~OVX123-Ab12Cd", NameKind::WorkingCopy, 123, L"", L""},
        {L"~OVX123-Ab12Cd.orvex", NameKind::KeptCopy, 123, L"", L""},
        {L"~OVX123-Ab12Cd-journal", NameKind::Other, 0, L"", L""},
        {L"~OVXq1w2e3", NameKind::Other, 0, L"", L""},
        {L"~OVX-Ab12Cd.orvex", NameKind::Other, 0, L"", L""},
        {L".~OVX123-Ab12Cd.model", NameKind::NameFile, 123, L"", L"~OVX123-Ab12Cd"},
        {L".~OVX123-Ab12Cd.orvex.model", NameKind::NameFile, 123, L"", L"~OVX123-Ab12Cd.orvex"},
        {L".~OVXq1w2e3.model", NameKind::Other, 0, L"", L""},
        // A check copy names its machine; earlier ones did not.
        {L"~OVXCheck-123@box-2.lan+Ab12Cd", NameKind::CheckCopy, 123, L"box-2.lan", L""},
        {L"~OVXCheck-123@box+Ab12Cd-journal", NameKind::CheckCopy, 123, L"box", L""},
        {L"~OVXCheck-123-Ab12Cd", NameKind::CheckCopy, 123, L"", L""},
        {L"~OVXCheck-123-Ab12Cd-journal", NameKind::Other, 0, L"", L""},
        {L"~OVXCheck-x@box+Ab12Cd", NameKind::Other, 0, L"", L""},
        {L"~OVXCheck-123@+Ab12Cd", NameKind::Other, 0, L"", L""},
        {L".~OVXSave.123@box+Ab12Cd", NameKind::Temporary, 123, L"box", L""},
        {L".~OVXSave.123@box+", NameKind::Temporary, 0, L"", L""},
        {L".~OVXSave.House.orvex.Yz34Ab", NameKind::Temporary, 0, L"", L""},
        {L".~OVXSaveEf78Gh", NameKind::Temporary, 0, L"", L""},
        {L".~OVXSaveIj90Kl.orvex", NameKind::Other, 0, L"", L""},
        {L"House.orvex", NameKind::Other, 0, L"", L""},
    };
    // Each check streams the name, so a failure shows which case broke.
    for (const NameCase& c : cases) {
        const names::ParsedName parsed = names::Parse(c.name);
        EXPECT_EQ(c.kind, parsed.kind) << c.name;
        EXPECT_EQ(c.pid, parsed.pid) << c.name;
        EXPECT_EQ(wxString(c.host), parsed.host) << c.name;
        EXPECT_EQ(wxString(c.copyName), parsed.copyName) << c.name;
    }

    // What this process makes reads back as this process's, on this machine.
    const wxString host = names::HostTag();
    // The made check-copy and temporary names must carry this tag, so an empty tag would let the
    // host comparison below pass vacuously.
    ASSERT_FALSE(host.empty());
    const long self = static_cast<long>(getpid());
    struct MadeCase {
        wxString path;
        NameKind kind;
        bool hasHost;
    };
    // Each path is built under /tmp. The hasHost flag marks the two patterns that embed HostTag.
    const MadeCase made[] = {
        {names::PrivateFolderPattern(wxS("/tmp")), NameKind::PrivateFolder, false},
        {names::WorkingCopyStem(wxS("/tmp")) + wxS("Ab12Cd"), NameKind::WorkingCopy, false},
        {names::NameFileOf(names::WorkingCopyStem(wxS("/tmp")) + wxS("Ab12Cd")), NameKind::NameFile, false},
        {names::CheckCopyPattern(wxS("/tmp")), NameKind::CheckCopy, true},
        {names::OwnedTemporaryPattern(wxS("/tmp")), NameKind::Temporary, true},
    };
    for (const MadeCase& m : made) {
        // Parse is given only the final path component, so "/tmp" never reaches it.
        const names::ParsedName parsed = names::Parse(wxFileName(m.path).GetFullName());
        EXPECT_EQ(m.kind, parsed.kind) << m.path;
        EXPECT_EQ(self, parsed.pid) << m.path;
        EXPECT_EQ(m.hasHost ? host : wxString(), parsed.host) << m.path;
        // A last-written time of 0 is as old as it gets, yet the run has not ended because this
        // process is alive. This shows that a live process here outweighs age.
        EXPECT_FALSE(names::HasRunEnded(parsed, 0)) << m.path;
    }
}

// This machine's names by whether their process runs, another machine's by
// their age alone, and names without a process by their age.
TEST(ProgramFileNames, ARunHasEndedByItsProcessHereAndByAgeElsewhere) {
    const long dead = EndedProcess();
    const long self = static_cast<long>(getpid());
    const wxString host = names::HostTag();
    const time_t now = std::time(nullptr);
    const time_t young = now;
    // "young" is now, and "old" lies a minute past kLeftRunSeconds, so the two sit on either side
    // of the age limit.
    const time_t old = now - names::kLeftRunSeconds - 60;
    struct RunCase {
        const char* what;
        names::ParsedName name;
        time_t lastWritten;
        bool ended;
    };
    // The other-machine rows pair the dead process with a young time and the live one with an old
    // time. Only age can then explain each answer. host + "-2" is a tag that differs from this
    // machine's.
    const RunCase cases[] = {
        {"this machine's, running, old", {NameKind::CheckCopy, self, host, {}}, old, false},
        {"this machine's, ended, young", {NameKind::CheckCopy, dead, host, {}}, young, true},
        {"another machine's, young", {NameKind::CheckCopy, dead, host + wxS("-2"), {}}, young, false},
        {"another machine's, old", {NameKind::CheckCopy, self, wxS("elsewhere"), {}}, old, true},
        {"no machine named, running", {NameKind::WorkingCopy, self, {}, {}}, old, false},
        {"no machine named, ended", {NameKind::WorkingCopy, dead, {}, {}}, young, true},
        {"no process named, young", {NameKind::Temporary, 0, {}, {}}, young, false},
        {"no process named, old", {NameKind::Temporary, 0, {}, {}}, old, true},
    };
    for (const RunCase& c : cases)
        EXPECT_EQ(c.ended, names::HasRunEnded(c.name, c.lastWritten)) << c.what;
}

// In a shared temporary folder anyone may put anything under a name file's
// name: only the user's own plain file is read, and nothing waits.
TEST(ProgramFileNames, ANameFileIsReadOnlyWhenItIsTheUsersOwnPlainFile) {
    // The process number in the folder name keeps concurrent runs apart. mkdir must return 0, so a
    // leftover folder of that name fails the test.
    const wxString folder = wxFileName::GetTempDir() + wxString::Format(wxS("/names-%ld"), static_cast<long>(getpid()));
    ASSERT_EQ(0, mkdir(folder.fn_str(), 0700));
    // Returns true only when fopen worked, every byte was written and fclose succeeded.
    const auto write = [](const wxString& path, const std::string& bytes) {
        FILE* file = std::fopen(path.fn_str(), "wb");
        const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return file && std::fclose(file) == 0 && written;
    };
    // A valid name file, used as the target of the Link case, so that refusing the link shows
    // links are not followed even to good content.
    const wxString target = folder + wxS("/target");
    ASSERT_TRUE(write(target, "/home/u/Linked.orvex"));
    // Exactly kNameFileMaxBytes bytes still read. The case with one byte more must be refused.
    const std::string longest(static_cast<size_t>(names::kNameFileMaxBytes), 'a');

    enum class Plant { File, Pipe, Link, LinkToDevice, Folder, Sparse, OtherOwner };
    struct ReadCase {
        const char* what;
        Plant plant;
        std::string content;
        bool read;
    };
    const ReadCase cases[] = {
        {"a name file", Plant::File, "/home/u/Models/Flat \xc3\xa9.orvex", true},
        {"an empty one", Plant::File, "", true},
        {"the longest allowed", Plant::File, longest, true},
        {"one byte longer", Plant::File, longest + "a", false},
        {"a pipe nobody writes to", Plant::Pipe, "", false},
        {"a link to a name file", Plant::Link, "", false},
        {"a link to an endless device", Plant::LinkToDevice, "", false},
        {"a folder", Plant::Folder, "", false},
        {"a sparse gigabyte", Plant::Sparse, "/home/u/Big.orvex", false},
        {"another user's file", Plant::OtherOwner, "/home/other/Planted.orvex", false},
    };
    // Giving a file to another owner needs root, so without root the OtherOwner case is skipped.
    const bool root = geteuid() == 0;
    int n = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plant == Plant::OtherOwner && !root)
            continue;
        // Each case plants a fresh, numbered entry in name-file form, so no plant meets an earlier
        // one.
        const wxString path = folder + wxString::Format(wxS("/.~OVX%d-Ab12Cd.model"), ++n);
        switch (c.plant) {
            case Plant::File:
            case Plant::OtherOwner:
            case Plant::Sparse:
                ASSERT_TRUE(write(path, c.content));
                if (c.plant == Plant::OtherOwner) {
                    ASSERT_EQ(0, chown(path.fn_str(), 4321, 4321));
                }
                if (c.plant == Plant::Sparse) {
                    // Extends the file to 1 << 30 = 1073741824 bytes of holes. Its text is short,
                    // but its size is far past the limit.
                    ASSERT_EQ(0, truncate(path.fn_str(), 1L << 30));
                }
                break;
            case Plant::Pipe:
                // A FIFO with no writer. Passing this case without hanging shows the reader does
                // not block on open or read.
                ASSERT_EQ(0, mkfifo(path.fn_str(), 0600));
                break;
            case Plant::Link:
                ASSERT_EQ(0, symlink(target.fn_str(), path.fn_str()));
                break;
            case Plant::LinkToDevice:
                // The link points to an endless source, so a reader that followed it with no size
                // check would never finish.
                ASSERT_EQ(0, symlink("/dev/zero", path.fn_str()));
                break;
            case Plant::Folder:
                ASSERT_EQ(0, mkdir(path.fn_str(), 0700));
                break;
        }
        // A preset value shows that a refused read leaves the output empty and that a successful
        // read replaces it.
        wxString user = wxS("left over");
        EXPECT_EQ(c.read, names::ReadNameFile(path, user));
        // Expected text is the content decoded as UTF-8, so the first case's two-byte é must come
        // back as one character.
        EXPECT_EQ(c.read ? wxString::FromUTF8(c.content.data(), c.content.size()) : wxString(), user);
        // Left as it was.
        struct stat st {};
        // lstat does not follow links, so success shows the planted entry itself is still there
        // after the read.
        EXPECT_EQ(0, lstat(path.fn_str(), &st));
    }
}

} // namespace
