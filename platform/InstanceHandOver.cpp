/*
 * Lets a second copy of the program hand a file path to the copy already running for the same
 * user, over a Unix socket in a private folder. RuntimeFolder and SocketPath locate the socket.
 * SendRequest builds the bytes with MakeRequest, connects without blocking, checks the peer's uid,
 * sends, and reads a three-byte reply. InstanceServer binds the socket under a restrictive umask
 * and starts a worker thread that polls a stop pipe, the listener and up to MaxPendingConnections
 * clients, judges each request with CheckRequest and answers it. Accepted paths are queued to the
 * GUI thread with CallAfter; Stop writes to the pipe, joins the thread and removes the socket
 * file.
 */
#include "platform/InstanceHandOver.h"

#include "platform/UserFolders.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A request is this verb, then the path, then a zero byte; the length leaves out the array's own
// terminator, so it is 5.
const char kRequestVerb[] = "OPEN ";
const size_t kRequestVerbLength = sizeof(kRequestVerb) - 1;
// SendRequest compares replies whole, so each reply is exactly these three bytes, line break
// included.
const char kAccepted[] = "OK\n";
const char kRefused[] = "NO\n";
const wxChar* const kSocketName = wxS("orvex-uvr.socket");
const wxChar* const kCacheFolderName = wxS("orvex-uvr");
// How long the running copy waits for the rest of a request whose peer
// already passed the uid check; other connections are read meanwhile.
const int kServerReadMs = 1000;

/// A folder of this user that nobody else may enter or list.
bool IsPrivateFolder(const wxString& folder) {
    // lstat, not stat, so a symbolic link is judged as the link itself and fails the directory
    // test.
    struct stat info;
    if (folder.empty() || lstat(folder.fn_str(), &info) != 0)
        return false;
    // Mask 077 covers every group and other permission bit, and any one of them set rejects the
    // folder.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

/// Milliseconds left until the deadline, never below 0.
int Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline already past gives 0, so poll returns at once; a negative timeout would make it
    // wait forever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

/// Waits for the events on fd until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        // The remaining time is recomputed on each pass, so a wait interrupted by a signal still
        // ends at the original deadline.
        const int ready = poll(&entry, 1, Remaining(deadline));
        if (ready > 0)
            return (entry.revents & (events | POLLHUP)) != 0;
        // ready == 0 is the timeout; errno is only read when poll failed, and only EINTR loops
        // again.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

/// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor closes nothing.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

namespace InstanceHandOver {

wxString RuntimeFolder() {
    // The runtime folder is used only when it passes the private-folder test; otherwise a folder
    // under the cache base is prepared.
    const wxString runtime = UserFolders::AbsoluteEnv(wxS("XDG_RUNTIME_DIR"));
    if (IsPrivateFolder(runtime))
        return runtime;

    const wxString cache = UserFolders::Base(wxS("XDG_CACHE_HOME"), wxS(".cache"));
    {
        // Failure to create the cache base stays silent; the final private-folder check decides
        // the result.
        wxLogNull quiet;
        wxFileName::Mkdir(cache, 0700, wxPATH_MKDIR_FULL);
    }
    const wxString folder = cache + wxS("/") + kCacheFolderName;
    // The result is ignored: an existing folder is fine, and whatever is at this path is checked
    // just below.
    mkdir(folder.fn_str(), 0700);
    // A folder of ours that someone opened up is closed again; a folder of
    // someone else (or a link to one) is never used.
    struct stat info;
    // Only a real directory owned by this user is tightened; a link or a foreign folder is left
    // alone and then fails the final check.
    if (lstat(folder.fn_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077) != 0)
        chmod(folder.fn_str(), 0700);
    return IsPrivateFolder(folder) ? folder : wxString();
}

wxString SocketPath(const wxString& folder) {
    return folder + wxS("/") + kSocketName;
}

bool PeerHasUid(int fd, uid_t uid) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // The returned length is checked as well, so a short answer is never read as credentials.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return false;
    return credentials.uid == uid;
}

size_t MaxPathBytes() {
    return PATH_MAX;
}

std::string MakeRequest(const wxString& path) {
    const wxScopedCharBuffer bytes = path.utf8_str();
    // The limit counts UTF-8 bytes, not characters, so a path with many multibyte characters
    // reaches it sooner.
    if (bytes.length() > MaxPathBytes())
        return std::string();
    std::string request(kRequestVerb);
    request.append(bytes.data(), bytes.length());
    // The zero byte marks the end, which lets CheckRequest tell a finished request from one still
    // arriving.
    request.push_back('\0');
    return request;
}

RequestCheck CheckRequest(const std::string& bytes, wxString& path) {
    const size_t end = bytes.find('\0');
    if (end == std::string::npos)
        return bytes.size() > kRequestVerbLength + MaxPathBytes() ? RequestCheck::TooLong : RequestCheck::Incomplete;
    // The zero byte must be the last byte and the verb must match, so trailing bytes after the
    // terminator are refused.
    if (end + 1 != bytes.size() || bytes.compare(0, kRequestVerbLength, kRequestVerb) != 0)
        return RequestCheck::Malformed;
    const std::string raw = bytes.substr(kRequestVerbLength, end - kRequestVerbLength);
    if (raw.size() > MaxPathBytes())
        return RequestCheck::TooLong;
    // An empty path is a valid request that opens nothing; path is cleared so the caller sees no
    // file.
    if (raw.empty()) {
        path.clear();
        return RequestCheck::Accepted;
    }
    // raw is not empty here, so empty text after conversion can only come from bytes that FromUTF8
    // rejects.
    const wxString text = wxString::FromUTF8(raw.data(), raw.size());
    if (text.empty())
        return RequestCheck::Malformed; // not UTF-8
    // A relative path would resolve against the running copy's own working folder, so only
    // absolute paths pass.
    if (raw[0] != '/')
        return RequestCheck::NotAbsolute;
    struct stat info;
    // stat follows links, so a link to a regular file is accepted; folders, devices and missing
    // files are refused.
    if (stat(raw.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return RequestCheck::NotARegularFile;
    path = text;
    return RequestCheck::Accepted;
}

HandOverResult SendRequest(const wxString& socketPath, const wxString& path, int timeoutMs) {
    const std::string request = MakeRequest(path);
    // A path too long to send is reported as refused, without contacting the server at all.
    if (request.empty())
        return HandOverResult::Refused;
    // One deadline covers connect, send and receive together, so the total wait never exceeds
    // timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const wxScopedCharBuffer name = socketPath.fn_str();
    // sun_path must keep room for the terminating zero that the value-initialised address
    // supplies; a name that would fill it is treated as no server.
    if (name.length() == 0 || name.length() >= sizeof(address.sun_path))
        return HandOverResult::NoServer;
    std::memcpy(address.sun_path, name.data(), name.length());

    // The socket is non-blocking, so connect, send and recv can each be bounded by the deadline
    // through WaitFor.
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return HandOverResult::NoServer;
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // EINPROGRESS or EAGAIN mean the connection is still pending: the code waits for
        // writability, then SO_ERROR tells whether it succeeded.
        if (errno != EINPROGRESS && errno != EAGAIN)
            return HandOverResult::NoServer;
        int error = 0;
        socklen_t length = sizeof(error);
        if (!WaitFor(socket.Get(), POLLOUT, deadline) ||
            getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return HandOverResult::NoServer;
    }
    // The path goes only to a copy run by this same user.
    if (!PeerHasUid(socket.Get(), geteuid()))
        return HandOverResult::NoServer;

    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(socket.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        // A zero-byte send or a transient error falls through and waits until the socket can take
        // more.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return HandOverResult::NoAnswer;
        if (!WaitFor(socket.Get(), POLLOUT, deadline))
            return HandOverResult::NoAnswer;
    }

    std::string reply;
    char buffer[16];
    // Reading stops at the first line break or once 16 bytes have arrived, which is enough for
    // either three-byte reply.
    while (reply.find('\n') == std::string::npos && reply.size() < sizeof(buffer)) {
        const ssize_t n = recv(socket.Get(), buffer, sizeof(buffer), 0);
        if (n > 0) {
            reply.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // End of stream or a hard error ends the loop, and whatever arrived so far is judged
        // below.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
        if (!WaitFor(socket.Get(), POLLIN, deadline))
            break;
    }
    // Only an exact match counts, so a partial or padded reply becomes NoAnswer.
    if (reply == kAccepted)
        return HandOverResult::Delivered;
    if (reply == kRefused)
        return HandOverResult::Refused;
    return HandOverResult::NoAnswer;
}

} // namespace InstanceHandOver

namespace {

/// One connection being read: its bytes so far and when it must be done.
struct PendingConnection {
    // Owned by the worker thread: it is closed by finish or at the end of Run.
    int fd = -1;
    std::string request;
    // Set at accept to now plus kServerReadMs; a connection that reaches it unanswered is refused.
    std::chrono::steady_clock::time_point deadline;
};

// Sends the reply without blocking; the connection is closed right after, whether or not the send
// went through.
void Answer(int fd, bool accepted) {
    const char* reply = accepted ? kAccepted : kRefused;
    // Three bytes always fit an empty socket buffer.
    send(fd, reply, std::strlen(reply), MSG_DONTWAIT | MSG_NOSIGNAL);
}

} // namespace

InstanceServer::InstanceServer(OpenCallback open) : open_(std::move(open)) {}

InstanceServer::~InstanceServer() {
    Stop();
}

size_t InstanceServer::MaxPendingConnections() {
    return 32;
}

// Wakes the worker by writing one byte to the stop pipe, which Run polls first. EINTR retries the
// write so the join does not wait on a thread that was never woken.
void InstanceServer::Stop() {
    if (worker_.joinable()) {
        const char stop = 's';
        while (write(stopFds_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        worker_.join();
    }
    // Runs even when Listen failed partway, closing whichever pipe ends exist and resetting them
    // to -1.
    for (int& fd : stopFds_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        // The socket file is removed only when this object was listening, so a file another copy
        // bound is left in place.
        unlink(socketPath_.fn_str());
    }
}

bool InstanceServer::Listen(const wxString& socketPath) {
    // A server that is already listening refuses a second Listen rather than starting another
    // thread.
    if (listenFd_ >= 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const wxScopedCharBuffer name = socketPath.fn_str();
    if (name.length() == 0 || name.length() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.data(), name.length());
    struct stat info;
    // A leftover socket file is unlinked so bind can succeed; any other kind of file in the way is
    // kept and Listen fails.
    if (lstat(name.data(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || unlink(name.data()) != 0)
            return false;
    }

    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        return false;
    // Nobody but this user may connect, from the moment the file exists.
    const mode_t previous = umask(077);
    const bool bound = bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // umask is process-wide, so the previous mask is restored right after bind.
    umask(previous);
    if (!bound)
        return false;
    // On failure the bound file is unlinked, and the listener is closed by FileDescriptor on
    // return.
    if (listen(listener.Get(), SOMAXCONN) != 0 || pipe2(stopFds_, O_CLOEXEC) != 0) {
        unlink(name.data());
        return false;
    }
    // Released only once every step has succeeded, so each earlier return still closes the
    // listener.
    listenFd_ = listener.Release();
    socketPath_ = socketPath;
    // The thread starts last, after listenFd_ and stopFds_ are set, because Run reads them without
    // locking.
    worker_ = std::thread([this] { Run(); });
    return true;
}

void InstanceServer::Run() {
    using Clock = std::chrono::steady_clock;
    std::vector<PendingConnection> pending;
    // Answers, closes and erases one entry. Callers walk the list from the back, so an erase never
    // shifts an entry they have not visited yet.
    auto finish = [&pending](size_t index, bool accepted) {
        Answer(pending[index].fd, accepted);
        close(pending[index].fd);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
    };

    for (;;) {
        // Rebuilt on every pass: index 0 is the stop pipe, 1 is the listener, and i + 2 is pending
        // connection i.
        std::vector<pollfd> watched{{stopFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const PendingConnection& connection : pending) {
            watched.push_back({connection.fd, POLLIN, 0});
            next = std::min(next, connection.deadline);
        }
        // With nothing pending, poll waits without limit; otherwise it wakes by the earliest
        // deadline, waiting at least 1 ms.
        const int wait = next == Clock::time_point::max() ? -1 : std::max(1, Remaining(next));
        if (poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR)
            break;
        // Any event on the stop pipe ends the thread, including an error or a hang-up.
        if (watched[0].revents != 0)
            break;

        // Read what came; the request comes at once after the connection,
        // and a peer that sends too much, too little or too slowly is refused.
        for (size_t i = pending.size(); i-- > 0;) {
            // Only entries above i have been erased so far, so watched[i + 2] still belongs to
            // pending[i].
            if (watched[i + 2].revents == 0)
                continue;
            InstanceHandOver::RequestCheck check = InstanceHandOver::RequestCheck::Incomplete;
            wxString path;
            char buffer[1024];
            ssize_t n = 0;
            // Reads until the request is judged or the socket has nothing more to give; each chunk
            // re-checks the whole buffer gathered so far.
            while (check == InstanceHandOver::RequestCheck::Incomplete &&
                   (n = recv(pending[i].fd, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
                pending[i].request.append(buffer, static_cast<size_t>(n));
                check = InstanceHandOver::CheckRequest(pending[i].request, path);
            }
            // Still incomplete with no more data for now: the connection stays and waits for more
            // bytes or its deadline.
            if (check == InstanceHandOver::RequestCheck::Incomplete && n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // Any other outcome, whether a verdict, end of stream or read error, answers and
            // closes the connection now.
            const bool accepted = check == InstanceHandOver::RequestCheck::Accepted;
            finish(i, accepted);
            if (accepted && !path.empty() && open_) {
                // Opening may show dialogs: it runs on the GUI thread, and
                // the second copy has its answer already.
                OpenCallback open = open_;
                // The lambda keeps its own copies of the callback and the path, because path is
                // local to this pass.
                CallAfter([open, path] { open(path); });
            }
        }
        // Expiry is checked after reading, so a connection whose last bytes arrived in this pass
        // is still judged on them.
        const Clock::time_point now = Clock::now();
        for (size_t i = pending.size(); i-- > 0;)
            if (pending[i].deadline <= now)
                finish(i, false);

        // Accepts every waiting connection; on the non-blocking listener, accept4 fails once the
        // queue is empty, which ends the loop.
        if (watched[1].revents != 0) {
            for (;;) {
                const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                // Another user's process gets no answer at all.
                if (!InstanceHandOver::PeerHasUid(fd, geteuid())) {
                    close(fd);
                    continue;
                }
                // At the limit, the entry at index 0, the oldest because new entries are appended,
                // is refused to make room.
                if (pending.size() >= MaxPendingConnections())
                    finish(0, false);
                pending.push_back({fd, std::string(), Clock::now() + std::chrono::milliseconds(kServerReadMs)});
            }
        }
    }
    // On stop, connections still pending are closed without any answer.
    for (const PendingConnection& connection : pending)
        close(connection.fd);
}
