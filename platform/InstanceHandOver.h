// One running copy per user: where its lock files and socket live, and the
// hand-over of a model path from a second copy to the running one.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace InstanceHandOver {

/// The per-user folder of the single-instance lock files and the socket:
/// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may
/// enter, else "orvex-uvr" under the cache folder ($XDG_CACHE_HOME or
/// ~/.cache), made and kept at mode 0700. Empty when neither can be had.
wxString RuntimeFolder();

/// The socket of the running copy in that folder.
wxString SocketPath(const wxString& folder);

/// Whether the process at the other end of a connected Unix socket runs as
/// `uid` (SO_PEERCRED); false when that cannot be asked.
bool PeerHasUid(int fd, uid_t uid);

/// The longest path a request may carry, in bytes; longer paths are refused.
size_t MaxPathBytes();

/// The one request there is: "OPEN " and the path in UTF-8, ended by a zero
/// byte; an empty path asks for nothing. Empty when the path cannot be sent
/// (too long).
std::string MakeRequest(const wxString& path);

/// Why a request was taken or refused.
enum class RequestCheck {
    Accepted,        ///< a path to open (or nothing, for an empty path)
    Incomplete,      ///< no terminating zero byte yet
    Malformed,       ///< not an "OPEN " request, or bytes after its end
    TooLong,         ///< more than MaxPathBytes of path
    NotAbsolute,     ///< a relative path
    NotARegularFile, ///< missing, a folder, or anything but a plain file
};

/// Reads a whole request; `path` is set only when it is accepted.
RequestCheck CheckRequest(const std::string& bytes, wxString& path);

/// What became of a hand-over.
enum class HandOverResult {
    Delivered, ///< the running copy took the request
    Refused,   ///< the running copy refused it
    NoServer,  ///< nobody (of this user) listens: nothing was handed over
    NoAnswer,  ///< connected, but no reply came in time
};

/// Connects to the running copy's socket, sends one request and waits for
/// its reply, all within `timeoutMs`. Plain POSIX calls: it needs no event
/// loop, so a copy that is about to exit can use it from OnInit.
HandOverResult SendRequest(const wxString& socketPath, const wxString& path, int timeoutMs = 3000);

} // namespace InstanceHandOver

/// The running copy's end of the hand-over: a Unix socket that only this
/// user can reach. Connections are read and answered on a thread of its own,
/// several at once, so a peer that connects and sends nothing neither holds
/// the window nor keeps a later copy waiting; an accepted path reaches the
/// callback later, on the GUI thread, through the event loop.
class InstanceServer : public wxEvtHandler {
public:
    /// Receives an accepted absolute path of an existing regular file.
    using OpenCallback = std::function<void(const wxString&)>;

    explicit InstanceServer(OpenCallback open);
    /// Stops the thread, stops listening and removes the socket file.
    ~InstanceServer() override;

    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    /// Listens at socketPath. A socket file left there by a copy that died
    /// is replaced (the caller holds the single-instance lock, so no live
    /// copy listens); anything else in the way makes it fail.
    bool Listen(const wxString& socketPath);
    bool IsListening() const { return listenFd_ >= 0; }

    /// How many connections are read at once; when more arrive, the one
    /// that has waited longest is refused.
    static size_t MaxPendingConnections();

private:
    /// The thread: accepts, reads and answers until told to stop.
    void Run();
    void Stop();

    OpenCallback open_;
    int listenFd_ = -1;
    // Written to by the destructor to wake the thread.
    int stopFds_[2] = {-1, -1};
    std::thread worker_;
    wxString socketPath_;
};
