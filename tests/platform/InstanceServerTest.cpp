// The running copy's socket under a real event loop: second copies (threads
// here) hand paths over, the answer comes at once, the path reaches the
// callback only later through the loop, and the socket is private.
#include "platform/InstanceHandOver.h"

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using InstanceHandOver::HandOverResult;

struct InstanceServerTest : ::testing::Test {
    void SetUp() override {
        socketPath = InstanceHandOver::SocketPath(InstanceHandOver::RuntimeFolder());
        model = testfiles::NewPath(wxS("a model.orvex"));
        testfiles::WriteBytes(model, "x");
    }

    /// Sends from another thread, as a second copy would, while the loop runs.
    HandOverResult Send(const wxString& path) {
        std::atomic<bool> done{false};
        HandOverResult result = HandOverResult::NoServer;
        std::thread copy([&] {
            result = InstanceHandOver::SendRequest(socketPath, path);
            done = true;
        });
        guitest::PumpUntil([&] { return done.load(); });
        copy.join();
        return result;
    }

    /// Sends raw bytes and answers the reply.
    std::string SendRaw(const std::string& bytes) {
        std::atomic<bool> done{false};
        std::string reply;
        std::thread copy([&] {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.fn_str(), sizeof(address.sun_path) - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
                send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                char buffer[16];
                const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n > 0)
                    reply.assign(buffer, static_cast<size_t>(n));
            }
            close(fd);
            done = true;
        });
        guitest::PumpUntil([&] { return done.load(); });
        copy.join();
        return reply;
    }

    wxString socketPath;
    wxString model;
    std::vector<wxString> opened;
};

TEST_F(InstanceServerTest, HandsOverAnExistingFileAndRefusesTheRest) {
    InstanceServer server([&](const wxString& path) { opened.push_back(path); });
    ASSERT_TRUE(server.Listen(socketPath));
    struct stat info;
    ASSERT_EQ(0, lstat(socketPath.fn_str(), &info));
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(0u, info.st_mode & 077) << "others may reach the socket";

    EXPECT_EQ(HandOverResult::Delivered, Send(model));
    guitest::PumpUntil([&] { return !opened.empty(); });
    EXPECT_EQ(std::vector<wxString>{model}, opened);

    // Asking for nothing is answered and opens nothing; every refusal
    // leaves the callback alone.
    opened.clear();
    EXPECT_EQ(HandOverResult::Delivered, Send(wxString()));
    EXPECT_EQ(HandOverResult::Refused, Send(wxS("a model.orvex")));
    EXPECT_EQ(HandOverResult::Refused, Send(model + wxS(".gone")));
    EXPECT_EQ(HandOverResult::Refused, Send(testenv::TempDir()));
    EXPECT_EQ("NO\n", SendRaw("GET / HTTP/1.0\r\n\r\n"));
    EXPECT_EQ("NO\n", SendRaw("OPEN /" + std::string(InstanceHandOver::MaxPathBytes() + 10, 'a')));
    // Half a request: refused when the peer stops sending.
    EXPECT_EQ("NO\n", SendRaw("OPEN " + std::string(model.utf8_str())));
    guitest::Settle();
    EXPECT_TRUE(opened.empty());
}

// Peers that connect and send nothing are read side by side, away from the
// loop: more of them than are read at once neither delay a second copy past
// its own deadline nor starve the loop, and each is refused in the end.
TEST_F(InstanceServerTest, SilentConnectionsNeitherHoldTheLoopNorALaterCopy) {
    std::vector<int> silent;
    {
        InstanceServer server([&](const wxString& path) { opened.push_back(path); });
        ASSERT_TRUE(server.Listen(socketPath));
        for (size_t i = 0; i < InstanceServer::MaxPendingConnections() * 3; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.fn_str(), sizeof(address.sun_path) - 1);
            ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))) << i;
            silent.push_back(fd);
        }
        EXPECT_EQ(HandOverResult::Delivered, Send(model));
        EXPECT_TRUE(guitest::PumpUntil([&] { return !opened.empty(); }));
        EXPECT_EQ(std::vector<wxString>{model}, opened);
        // The oldest were pushed out by the later ones, the last ones ran
        // out of time: all were told no.
        for (int fd : {silent.front(), silent.back()}) {
            char reply[16] = {};
            EXPECT_EQ(3, recv(fd, reply, sizeof(reply), 0));
            EXPECT_STREQ("NO\n", reply);
        }
        // Stopping with connections still open and unread.
        const int late = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.fn_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(0, connect(late, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        silent.push_back(late);
    }
    EXPECT_FALSE(wxFileExists(socketPath));
    for (int fd : silent)
        close(fd);
}

TEST_F(InstanceServerTest, ReplacesADeadCopysSocketButNothingElseAndCleansUp) {
    {
        InstanceServer first([](const wxString&) {});
        ASSERT_TRUE(first.Listen(socketPath));
        // Only one server per object.
        EXPECT_FALSE(first.Listen(socketPath));
    }
    EXPECT_FALSE(wxFileExists(socketPath)) << "the socket file outlived its server";

    // A copy that died left its socket behind: the next one takes its place.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.fn_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(0, bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    close(stale);
    {
        InstanceServer next([&](const wxString& path) { opened.push_back(path); });
        ASSERT_TRUE(next.Listen(socketPath));
        EXPECT_EQ(HandOverResult::Delivered, Send(model));
    }

    // A plain file in its place is not removed.
    testfiles::WriteBytes(socketPath, "mine");
    InstanceServer blocked([](const wxString&) {});
    EXPECT_FALSE(blocked.Listen(socketPath));
    EXPECT_EQ("mine", testfiles::ReadBytes(socketPath));
    EXPECT_EQ(HandOverResult::NoServer, Send(model));
}

} // namespace
