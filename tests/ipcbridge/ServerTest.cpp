#include "ipcbridge/IpcClient.h"
#include "ipcbridge/IpcServer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "IpcTestKit.h"

namespace fs = std::filesystem;
using ipctest::kServer;
using ipctest::kServiceIdentity;

namespace {

class IpcServerConcurrency : public ::testing::Test {
protected:
    ipctest::ScopedSocketDir dir_;
};

TEST_F(IpcServerConcurrency, SocketDirectoryMustBeOwnerOnly)
{
    const fs::path root = dir_.path();
    fs::create_directory(root / "open");
    ::chmod((root / "open").c_str(), 0755);
    fs::create_directory(root / "target");
    ::chmod((root / "target").c_str(), 0700);
    fs::create_directory_symlink(root / "target", root / "link");
    std::ofstream(root / "file") << "x";

    struct Case {
        const char* name;
        std::string dir;
        bool starts;
    };
    const Case cases[] = {
        {"missing, made with its parents", (root / "new" / "ipc").string(), true},
        {"open to others", (root / "open").string(), false},
        {"a link to a good directory", (root / "link").string(), false},
        {"a file", (root / "file").string(), false},
        {"relative", "relative/ipc", false},
    };
    for (const Case& c : cases) {
        ipcbridge::ServerOptions options;
        options.socketDir = c.dir;
        ipctest::TestServer host(options);
        EXPECT_EQ(host.started, c.starts) << c.name;
        if (!c.starts) {
            EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcSocketDir) << c.name;
            continue;
        }
        struct stat info {};
        ASSERT_EQ(::lstat(c.dir.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
    }

    // The client refuses a directory that others can enter, too.
    ::setenv("VS_IPC_DIR", (root / "open").c_str(), 1);
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(client.Init(kServiceIdentity, true));
    EXPECT_FALSE(client.ConnectToServer(kServer));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcSocketDir);
}

TEST_F(IpcServerConcurrency, ServerNameIsTakenOnlyByALiveServer)
{
    const fs::path socket = fs::path(dir_.path()) / kServer;
    {
        ipctest::TestServer first;
        ASSERT_TRUE(first.started);
        ipctest::TestServer second;
        EXPECT_FALSE(second.started);
        EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcAddressInUse);
        EXPECT_TRUE(fs::exists(socket));  // the refused server left the live one's socket alone
    }
    EXPECT_FALSE(fs::exists(socket));  // Stop removes its socket

    // A socket left behind by a server that died is replaced.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    {
        ipctest::TestServer host;
        EXPECT_TRUE(host.started);
    }

    // Any other file under that name is not touched.
    std::ofstream(socket) << "not a socket";
    ipctest::TestServer host;
    EXPECT_FALSE(host.started);
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcAddressInUse);
    EXPECT_TRUE(fs::is_regular_file(socket));
}

TEST_F(IpcServerConcurrency, ServesSeveralNamesAndEndsEveryConnectionOnStop)
{
    const std::string logViewerServer = "Vexa-Orbit_ClientFramework_IpcHub_5D0E8B14C27A49F3A61E09D7B35C8E20";
    ipcbridge::ServerOptions options;
    options.serverNames = {kServer, logViewerServer};
    ipctest::TestServer host(options);
    ASSERT_TRUE(host.started);

    ipcbridge::CIpcClient service;
    ASSERT_TRUE(service.Init(kServiceIdentity, true));
    ASSERT_TRUE(service.ConnectToServer(kServer));
    ipcbridge::CIpcClient viewer;
    ASSERT_TRUE(viewer.Init("Log.C_A3C95E07B18D4F26E90C7A5D3B61F842", false));
    ASSERT_TRUE(viewer.ConnectToServer(logViewerServer));

    const auto peers = host.server.Peers();
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_EQ(peers[0].component, "VisitorManagement.S");
    EXPECT_EQ(peers[0].serverName, kServer);
    EXPECT_EQ(peers[1].component, "Log.C");
    EXPECT_EQ(peers[1].serverName, logViewerServer);
    EXPECT_EQ(peers[1].pid, static_cast<int>(::getpid()));
    EXPECT_EQ(peers[1].uid, ::geteuid());

    host.server.Stop();
    EXPECT_EQ(host.handler.Events("disconnect").size(), 2u);
    EXPECT_TRUE(host.server.Peers().empty());
    ipcbridge::tag_LPCCallBackData call;
    EXPECT_FALSE(host.server.Call(peers[0].id, call));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcNotInitialised);
    host.server.Stop();  // stopping again does nothing
}

TEST_F(IpcServerConcurrency, PeerThatNeverIntroducesItselfIsDropped)
{
    ipcbridge::ServerOptions options;
    options.handshakeTimeoutMs = 100;
    ipctest::TestServer host(options);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir_.path() + "/" + kServer;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

    timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);  // the server closed the connection
    ::close(fd);
    EXPECT_TRUE(host.handler.Events("connect").empty());
    EXPECT_TRUE(host.handler.Events("refused").empty());
}

}  // namespace
