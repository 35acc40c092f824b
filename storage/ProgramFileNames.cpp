/*
 * Makes and reads back the names the program gives its files and folders, and judges whether the
 * run behind a name has ended. Each pattern carries this process's id, and for check copies and
 * temporaries also HostTag, so Parse can later recover the kind, process and machine of what a run
 * left. Parse narrows the name and lets ParseNarrow test the prefixes in a fixed order.
 * HasRunEnded combines IsRunning and HostTag with the file's age, and ReadNameFile reads a name
 * file only through OpenOwnRegularFile.
 */
#include "storage/ProgramFileNames.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ProgramFileNames {

namespace {

std::string Narrow(const wxString& text) {
    return std::string(text.fn_str());
}

wxString Wide(const std::string& text) {
    return wxString(text.c_str(), *wxConvFileName);
}

bool StartsWith(const std::string& text, const std::string& prefix, std::string* rest = nullptr) {
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    if (rest)
        *rest = text.substr(prefix.size());
    return true;
}

bool EndsWith(const std::string& text, const std::string& suffix, std::string* bare = nullptr) {
    if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    if (bare)
        *bare = text.substr(0, text.size() - suffix.size());
    return true;
}

bool AllDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool AllLettersOrDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

long PidOf(const std::string& digits) {
    // At most nine digits always fit a long, so stol cannot overflow; "0" or an empty text gives
    // 0, which callers read as no process.
    if (!AllDigits(digits) || digits.size() > 9)
        return 0;
    const long pid = std::stol(digits);
    return pid > 0 ? pid : 0;
}

// "<pid>-<letters or digits>", the form without a machine.
long LocalPid(const std::string& rest) {
    // The first dash splits off the id: "42-Ab12" gives 42, while "42-" or "42-Ab.orvex" gives 0
    // because the part after the dash must be plain letters or digits.
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || !AllLettersOrDigits(rest.substr(dash + 1)))
        return 0;
    return PidOf(rest.substr(0, dash));
}

// "<pid>@<host>+<tail>": the tail is the random part and whatever SQLite
// adds to a database's name. False for any other form.
bool OwnerAndHost(const std::string& rest, long& pid, std::string& host) {
    const size_t at = rest.find('@');
    if (at == std::string::npos)
        return false;
    const size_t plus = rest.find('+', at + 1);
    // Rejects an empty host ("42@+x") and an empty tail ("42@box+"). The host ends at the first
    // '+', which HostTag never puts inside a host.
    if (plus == std::string::npos || plus == at + 1 || plus + 1 >= rest.size())
        return false;
    pid = PidOf(rest.substr(0, at));
    host = rest.substr(at + 1, plus - at - 1);
    return pid > 0;
}

// Earlier saves lost the prefix's final dot: that prefix without it and six
// letters or digits.
bool IsEarlierTemporary(const std::string& name) {
    // Drops the prefix's last character: ".~OVXSave" plus exactly six letters or digits, as in
    // ".~OVXSaveAb12Cd".
    std::string stem = Narrow(TemporaryPrefix());
    stem.pop_back();
    std::string rest;
    return StartsWith(name, stem, &rest) && rest.size() == 6 && AllLettersOrDigits(rest);
}

ParsedName ParseNarrow(const std::string& name) {
    ParsedName parsed;
    std::string rest;
    std::string host;
    long pid = 0;
    // The order of tests matters: a temporary also starts with ".", so it must be caught before
    // the name-file test, and "~OVXCheck-" also starts with the working-copy prefix.
    if (StartsWith(name, Narrow(TemporaryPrefix()), &rest)) {
        parsed.kind = NameKind::Temporary;
        if (OwnerAndHost(rest, pid, host)) {
            parsed.pid = pid;
            parsed.host = Wide(host);
        }
    } else if (IsEarlierTemporary(name)) {
        parsed.kind = NameKind::Temporary;
    } else if (StartsWith(name, Narrow(CheckCopyPrefix()), &rest)) {
        if (OwnerAndHost(rest, pid, host)) {
            parsed = ParsedName{NameKind::CheckCopy, pid, Wide(host), wxString()};
        } else if ((pid = LocalPid(rest)) > 0) {
            parsed = ParsedName{NameKind::CheckCopy, pid, wxString(), wxString()};
        }
    } else if (StartsWith(name, Narrow(WorkingCopyPrefix()), &rest)) {
        std::string bare;
        // A kept copy fails the first test because its tail holds a dot: "42-Ab12.orvex" fails,
        // then loses ".orvex" and parses as "42-Ab12".
        if ((pid = LocalPid(rest)) > 0)
            parsed = ParsedName{NameKind::WorkingCopy, pid, wxString(), wxString()};
        else if (EndsWith(rest, Narrow(KeptSuffix()), &bare) && (pid = LocalPid(bare)) > 0)
            parsed = ParsedName{NameKind::KeptCopy, pid, wxString(), wxString()};
    } else if (StartsWith(name, ".", &rest) && EndsWith(rest, Narrow(NameFileSuffix()), &rest)) {
        // ".~OVX42-Ab12.model" leaves "~OVX42-Ab12", which parses as a working copy of process 42.
        // Any other inner kind leaves the name as Other.
        const ParsedName copy = ParseNarrow(rest);
        if (copy.kind == NameKind::WorkingCopy || copy.kind == NameKind::KeptCopy)
            parsed = ParsedName{NameKind::NameFile, copy.pid, wxString(), Wide(rest)};
    } else if (StartsWith(name, Narrow(CheckFolderPrefix()), &rest)) {
        if (rest.size() == 6)
            parsed.kind = NameKind::CheckFolder;
    } else if (StartsWith(name, Narrow(PrivateFolderPrefix()), &rest)) {
        const size_t dash = rest.find('-');
        // The id, a dash, then exactly the six characters mkdtemp fills in: "42-Ab12Cd" has its
        // dash at 2 and a size of 9.
        if (dash != std::string::npos && rest.size() == dash + 7 && (pid = PidOf(rest.substr(0, dash))) > 0)
            parsed = ParsedName{NameKind::PrivateFolder, pid, wxString(), wxString()};
    }
    return parsed;
}

} // namespace

ParsedName Parse(const wxString& fullName) {
    return ParseNarrow(Narrow(fullName));
}

bool IsRunning(long pid) {
    if (pid <= 0)
        return false;
    // EPERM: alive, but another user's; ESRCH: gone.
    return pid == static_cast<long>(getpid()) || kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool HasRunEnded(const ParsedName& name, time_t lastWritten, long maxAgeSeconds) {
    // For example, with the default 300 seconds, a name from another host last written 400 seconds
    // ago counts as ended.
    if (name.pid > 0 && (name.host.empty() || name.host == HostTag()))
        return !IsRunning(name.pid);
    return std::time(nullptr) - lastWritten > maxAgeSeconds;
}

wxString HostTag() {
    char name[256] = {};
    // One byte is held back so the name always ends in a zero byte, even if it was cut short. A
    // failing call gives an empty tag, which then matches only names that carry no host.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return wxString();
    std::string tag;
    for (const char* c = name; *c && tag.size() < 64; ++c) {
        const bool plain =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' || *c == '-';
        // Any other character becomes '-', and the tag stops at 64 characters.
        tag += plain ? *c : '-';
    }
    return Wide(tag);
}

const wxChar* PrivateFolderPrefix() {
    return wxS("orvex-");
}

const wxChar* CheckFolderPrefix() {
    return wxS("orvex-check-");
}

wxString PrivateFolderPattern(const wxString& parent) {
    return parent + wxS("/") + PrivateFolderPrefix() + wxString::Format(wxS("%ld-XXXXXX"), static_cast<long>(getpid()));
}

const wxChar* MarkName() {
    return wxS(".orvex-private");
}

const wxChar* WorkingCopyPrefix() {
    return wxS("~OVX");
}

wxString WorkingCopyStem(const wxString& folder) {
    return folder + wxS("/") + WorkingCopyPrefix() + wxString::Format(wxS("%ld-"), static_cast<long>(getpid()));
}

const wxChar* KeptSuffix() {
    return wxS(".orvex");
}

const wxChar* NameFileSuffix() {
    return wxS(".model");
}

wxString NameFileOf(const wxString& copyPath) {
    const size_t slash = copyPath.rfind('/');
    if (slash == wxString::npos)
        return wxS(".") + copyPath + NameFileSuffix();
    // "/tmp/f/~OVX42-Ab12" becomes "/tmp/f/.~OVX42-Ab12.model", and a bare name gets the same dot
    // and suffix.
    return copyPath.substr(0, slash + 1) + wxS(".") + copyPath.substr(slash + 1) + NameFileSuffix();
}

int OpenOwnRegularFile(const wxString& path, struct stat& st) {
    // O_NONBLOCK: opening a pipe nobody writes to would wait for good.
    const int fd = open(Narrow(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The check is made on the descriptor already opened, so it concerns the very file that will
    // be read, not whatever the name points to later.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

bool ReadNameFile(const wxString& path, wxString& userPath) {
    userPath.clear();
    struct stat st {};
    const int fd = OpenOwnRegularFile(path, st);
    if (fd < 0)
        return false;
    // One more byte than allowed tells a file that grew past the limit.
    std::vector<char> bytes(static_cast<size_t>(kNameFileMaxBytes) + 1);
    size_t got = 0;
    bool ok = true;
    // Stops at end of file, on a read error, or once the buffer holds the limit plus one byte; an
    // interrupted read is tried again.
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (!ok || got > static_cast<size_t>(kNameFileMaxBytes))
        return false;
    userPath = wxString::FromUTF8(bytes.data(), got);
    return true;
}

const wxChar* CheckCopyPrefix() {
    return wxS("~OVXCheck-");
}

wxString CheckCopyPattern(const wxString& folder) {
    return folder + wxS("/") + CheckCopyPrefix() + wxString::Format(wxS("%ld@"), static_cast<long>(getpid())) +
           HostTag() + wxS("+XXXXXX");
}

const wxChar* TemporaryPrefix() {
    return wxS(".~OVXSave.");
}

wxString OwnedTemporaryPattern(const wxString& folder) {
    return folder + wxS("/") + TemporaryPrefix() + wxString::Format(wxS("%ld@"), static_cast<long>(getpid())) +
           HostTag() + wxS("+XXXXXX");
}

} // namespace ProgramFileNames
