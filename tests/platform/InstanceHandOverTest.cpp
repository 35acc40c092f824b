// The pieces of the single-instance hand-over that need no event loop: the
// private folder, the peer's uid, the one request there is, and the second
// copy's side against servers that answer, stay silent or are not there.
#include "platform/InstanceHandOver.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using InstanceHandOver::HandOverResult;
using InstanceHandOver::RequestCheck;

mode_t ModeOf(const wxString& path) {
    struct stat info;
    return lstat(path.fn_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

/// A listening Unix socket of the test's own, answering as it is told.
class RawServer {
public:
    explicit RawServer(const wxString& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.fn_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(0, bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        EXPECT_EQ(0, listen(fd_, 4));
    }
    ~RawServer() {
        if (thread_.joinable())
            thread_.join();
        close(fd_);
        unlink(path_.fn_str());
    }
    /// Accepts one connection, keeps what it reads, sends the reply (none
    /// when empty) and, when told to hold, keeps the connection open until
    /// Release (or a safety deadline no sound client waits for).
    void AnswerOnce(const std::string& reply, bool hold = false) {
        thread_ = std::thread([this, reply, hold] {
            const int connection = accept(fd_, nullptr, nullptr);
            char buffer[8192];
            const ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
            if (n > 0)
                received.assign(buffer, static_cast<size_t>(n));
            if (!reply.empty())
                send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            if (hold) {
                std::unique_lock<std::mutex> lock(mutex_);
                heldToDeadline = !released_.wait_for(lock, std::chrono::seconds(60), [this] { return release_; });
            }
            close(connection);
        });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }
    void Join() { thread_.join(); }

    std::string received;
    bool heldToDeadline = false;

private:
    wxString path_;
    int fd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

TEST(InstanceHandOver, PeerUidIsCheckedOnTheSocketItself) {
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    EXPECT_TRUE(InstanceHandOver::PeerHasUid(pair[0], geteuid()));
    EXPECT_FALSE(InstanceHandOver::PeerHasUid(pair[0], geteuid() + 1));
    close(pair[0]);
    close(pair[1]);
    // Not a socket: nothing to ask, so no peer passes.
    const int file = open("/dev/null", O_RDONLY);
    EXPECT_FALSE(InstanceHandOver::PeerHasUid(file, geteuid()));
    close(file);
}

TEST(InstanceHandOver, RequestsCarryOnlyAnAbsoluteExistingRegularFile) {
    const wxString model = testfiles::NewPath(wxS("my model.orvex"));
    testfiles::WriteBytes(model, "x");
    const std::string tooLong(InstanceHandOver::MaxPathBytes() + 1, 'a');
    struct Case {
        std::string request;
        RequestCheck check;
    };
    const Case cases[] = {
        {InstanceHandOver::MakeRequest(model), RequestCheck::Accepted},
        {InstanceHandOver::MakeRequest(wxString()), RequestCheck::Accepted}, // "nothing"
        {"OPEN " + std::string(model.utf8_str()), RequestCheck::Incomplete},
        {InstanceHandOver::MakeRequest(wxS("my model.orvex")), RequestCheck::NotAbsolute},
        {InstanceHandOver::MakeRequest(model + wxS(".missing")), RequestCheck::NotARegularFile},
        {InstanceHandOver::MakeRequest(testenv::TempDir()), RequestCheck::NotARegularFile},
        {InstanceHandOver::MakeRequest(wxS("/dev/null")), RequestCheck::NotARegularFile},
        {std::string("SHOW ") + std::string(model.utf8_str()) + '\0', RequestCheck::Malformed},
        {InstanceHandOver::MakeRequest(model) + "OPEN", RequestCheck::Malformed},
        {std::string("OPEN /tmp/\xff\xfe", 12) + '\0', RequestCheck::Malformed},
        {"OPEN /" + tooLong + '\0', RequestCheck::TooLong},
        {"OPEN /" + tooLong, RequestCheck::TooLong},
    };
    for (const Case& c : cases) {
        wxString path = wxS("untouched");
        EXPECT_EQ(static_cast<int>(c.check), static_cast<int>(InstanceHandOver::CheckRequest(c.request, path)))
            << c.request.substr(0, 80);
        if (c.check != RequestCheck::Accepted) {
            EXPECT_EQ(wxS("untouched"), path);
        }
    }
    wxString path;
    ASSERT_EQ(RequestCheck::Accepted, InstanceHandOver::CheckRequest(InstanceHandOver::MakeRequest(model), path));
    EXPECT_EQ(model, path);
    // A path that cannot travel is not sent at all.
    EXPECT_EQ(std::string(), InstanceHandOver::MakeRequest(wxS("/") + wxString(tooLong)));
}

TEST(InstanceHandOver, RuntimeFolderIsPrivateToTheUser) {
    const auto keptRuntime = testseam::KeepEnv(wxS("XDG_RUNTIME_DIR"));
    const auto keptCache = testseam::KeepEnv(wxS("XDG_CACHE_HOME"));
    const wxString runtime = testenv::Root() + wxS("/runtime-0700");
    ASSERT_EQ(0, mkdir(runtime.fn_str(), 0700));
    wxSetEnv(wxS("XDG_RUNTIME_DIR"), runtime);
    EXPECT_EQ(runtime, InstanceHandOver::RuntimeFolder());

    // A runtime folder others may enter, or none at all: a 0700 folder in
    // the cache, closed again when someone opened it up.
    const wxString open = testenv::Root() + wxS("/runtime-0755");
    ASSERT_EQ(0, mkdir(open.fn_str(), 0755));
    const wxString cache = testenv::Root() + wxS("/cache");
    wxSetEnv(wxS("XDG_CACHE_HOME"), cache);
    for (const wxString& value : {open, wxString(wxS("relative/runtime")), wxString()}) {
        if (value.empty())
            wxUnsetEnv(wxS("XDG_RUNTIME_DIR"));
        else
            wxSetEnv(wxS("XDG_RUNTIME_DIR"), value);
        EXPECT_EQ(cache + wxS("/orvex-uvr"), InstanceHandOver::RuntimeFolder()) << value;
        EXPECT_EQ(0700u, ModeOf(cache + wxS("/orvex-uvr")));
        chmod((cache + wxS("/orvex-uvr")).fn_str(), 0777);
    }
    EXPECT_EQ(cache + wxS("/orvex-uvr"), InstanceHandOver::RuntimeFolder());
    EXPECT_EQ(0700u, ModeOf(cache + wxS("/orvex-uvr")));

    // Without XDG_CACHE_HOME the cache is ~/.cache.
    wxUnsetEnv(wxS("XDG_CACHE_HOME"));
    EXPECT_EQ(testenv::HomeDir() + wxS("/.cache/orvex-uvr"), InstanceHandOver::RuntimeFolder());

    // A link in its place, even to a private folder, is not used.
    wxSetEnv(wxS("XDG_CACHE_HOME"), cache);
    ASSERT_TRUE(wxRmdir(cache + wxS("/orvex-uvr")));
    ASSERT_EQ(0, symlink(runtime.fn_str(), (cache + wxS("/orvex-uvr")).fn_str()));
    EXPECT_EQ(wxString(), InstanceHandOver::RuntimeFolder());
}

TEST(InstanceHandOver, SecondCopyHearsWhatBecameOfItsRequest) {
    const wxString socketPath = InstanceHandOver::SocketPath(testenv::Root());
    const wxString model = testfiles::NewPath(wxS("model.orvex"));
    testfiles::WriteBytes(model, "x");

    // Nobody listens: nothing is handed over.
    EXPECT_EQ(HandOverResult::NoServer, InstanceHandOver::SendRequest(socketPath, model));

    struct Case {
        const char* reply;
        HandOverResult result;
    };
    const Case cases[] = {
        {"OK\n", HandOverResult::Delivered},
        {"NO\n", HandOverResult::Refused},
        {"", HandOverResult::NoAnswer}, // closes without a word
        {"MAYBE\n", HandOverResult::NoAnswer},
    };
    for (const Case& c : cases) {
        RawServer server(socketPath);
        server.AnswerOnce(c.reply);
        EXPECT_EQ(c.result, InstanceHandOver::SendRequest(socketPath, model)) << c.reply;
        server.Join();
        EXPECT_EQ(InstanceHandOver::MakeRequest(model), server.received);
    }

    // A server that never answers costs the second copy its timeout, no more:
    // the request gives up while the server still holds the connection open.
    RawServer silent(socketPath);
    silent.AnswerOnce(std::string(), true);
    EXPECT_EQ(HandOverResult::NoAnswer, InstanceHandOver::SendRequest(socketPath, model, 300));
    silent.Release();
    silent.Join();
    EXPECT_FALSE(silent.heldToDeadline) << "the request waited for the server to hang up";
}

} // namespace
