#include "ipcbridge/IpcClient.h"
#include "ipcbridge/IpcServer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "IpcTestKit.h"
#include "keel/Clock.h"
#include "keel/LogCapture.h"
#include "support/Sanitizers.h"

namespace fs = std::filesystem;
using ipctest::kServer;
using ipctest::kServiceIdentity;

namespace {

// A socket connected to this test's server that says nothing; -1 when it cannot connect.
int ConnectSilently(const std::string& dir)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir + "/" + kServer;
    std::strcpy(address.sun_path, path.c_str());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    return fd;
}

// Whether the server closed the connection: reading finds the end of the stream. Closes fd.
bool ClosedByServer(int fd)
{
    char byte = 0;
    const bool closed = ::recv(fd, &byte, 1, 0) == 0;
    ::close(fd);
    return closed;
}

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
    const int fd = ConnectSilently(dir_.path());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ClosedByServer(fd));
    EXPECT_TRUE(host.handler.Events("connect").empty());
    EXPECT_TRUE(host.handler.Events("refused").empty());
}

// Runs `body` in a child process, which ends with body's result: 0, or the step that went wrong.
void ExpectChildSucceeds(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the server's process ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that went wrong";
}

// The address space the process has mapped, in bytes.
rlim_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// Limits the process's address space and parks threads until no further thread can start; undone
// at the end of the scope. Meant for a child process: the limit holds for every thread in it.
class NoRoomForThreads {
public:
    NoRoomForThreads()
    {
        pthread_attr_t attributes;
        size_t threadStack = 0;
        if (::pthread_getattr_default_np(&attributes) != 0 ||
            ::pthread_attr_getstacksize(&attributes, &threadStack) != 0) {
            return;
        }
        ::pthread_attr_destroy(&attributes);
        ::getrlimit(RLIMIT_AS, &before_);
        rlimit tight = before_;
        tight.rlim_cur = MappedBytes() + threadStack / 2;
        if (::setrlimit(RLIMIT_AS, &tight) != 0) {
            return;
        }
        limited_ = true;
        // Threads that wait here take the stacks the C library keeps for reuse, until none can start.
        constexpr size_t kMostParked = 64;
        const std::shared_future<void> released = release_.get_future().share();
        parked_.reserve(kMostParked);
        while (!full_ && parked_.size() < kMostParked) {
            try {
                parked_.emplace_back([released] { released.wait(); });
            } catch (const std::system_error&) {
                full_ = true;
            }
        }
    }

    ~NoRoomForThreads()
    {
        if (limited_) {
            ::setrlimit(RLIMIT_AS, &before_);
        }
        release_.set_value();
        for (std::thread& thread : parked_) {
            thread.join();
        }
    }

    bool full() const { return full_; }

private:
    rlimit before_{};
    bool limited_ = false;
    bool full_ = false;
    std::promise<void> release_;
    std::vector<std::thread> parked_;
};

// Run in a child process: a server with no room left for another thread's stack drops the peer it
// accepted, and serves the next one once there is room again. Gives 0, or the number of the step
// that went wrong.
int ServeWhileNoThreadCanStart(const std::string& dir)
{
    ipctest::TestServer host;
    if (!host.started) {
        return 1;
    }
    {
        NoRoomForThreads starved;
        if (!starved.full()) {
            return 2;
        }
        const int fd = ConnectSilently(dir);
        if (fd < 0 || !ClosedByServer(fd)) {
            return 3;
        }
    }
    ipcbridge::CIpcClient client;
    return client.Init(kServiceIdentity, true) && client.ConnectToServer(kServer) ? 0 : 4;
}

// Run in a child process: a server that cannot start its accepting thread says so and leaves
// nothing behind, so the same name can be served once there is room. Gives 0, or the failed step.
int StartWhileNoThreadCanStart()
{
    ipcbridge::ServerOptions options;
    options.serverNames = {kServer};
    ipctest::RecordingHandler handler;
    ipcbridge::CIpcServer server;
    handler.server = &server;
    {
        NoRoomForThreads starved;
        if (!starved.full()) {
            return 1;
        }
        if (server.Start(options, handler) || ipcbridge::GetLPCLastError() != ipcbridge::kLpcConnectFailed) {
            return 2;
        }
    }
    if (!server.Start(options, handler)) {
        return 3;
    }
    ipcbridge::CIpcClient client;
    const bool connected = client.Init(kServiceIdentity, true) && client.ConnectToServer(kServer);
    client.Uninit();
    server.Stop();
    return connected ? 0 : 4;
}

// Run in a child process while another process serves: a client that cannot start its delivery
// thread fails to connect, and connects once there is room. Gives 0, or the failed step.
int ConnectWhileNoThreadCanStart()
{
    ipcbridge::CIpcClient client;
    if (!client.Init(kServiceIdentity, true)) {
        return 1;
    }
    {
        NoRoomForThreads starved;
        if (!starved.full()) {
            return 2;
        }
        if (client.ConnectToServer(kServer) || ipcbridge::GetLPCLastError() != ipcbridge::kLpcConnectFailed) {
            return 3;
        }
    }
    const bool connected = client.ConnectToServer(kServer);
    client.Uninit();
    return connected ? 0 : 4;
}

// Serves kServer from a process of its own until the end of the scope, so that a child process can
// starve itself of threads without starving the server.
class ServerProcess {
public:
    ServerProcess()
    {
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            int result = 1;
            {
                ipctest::TestServer host;
                char byte = host.started ? 1 : 0;
                (void)!::write(ready[1], &byte, 1);
                while (::read(done[0], &byte, 1) > 0) {
                }
                result = host.started ? 0 : 1;
            }
            ::_exit(result);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char byte = 0;
        started_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
        ::close(ready[0]);
    }

    ~ServerProcess()
    {
        ::close(done_);
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return started_; }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool started_ = false;
};

TEST_F(IpcServerConcurrency, PeerThatGetsNoThreadIsDroppedAndTheServerGoesOn)
{
    if (support::kUnderSanitizer) {
        GTEST_SKIP() << "the sanitizer runtimes need more address space than this test leaves";
    }
    ExpectChildSucceeds([&] { return ServeWhileNoThreadCanStart(dir_.path()); });
}

TEST_F(IpcServerConcurrency, NoThreadForTheServerOrTheClientFailsCleanlyAndLaterStartsWork)
{
    if (support::kUnderSanitizer) {
        GTEST_SKIP() << "the sanitizer runtimes need more address space than this test leaves";
    }
    ExpectChildSucceeds([] { return StartWhileNoThreadCanStart(); });
    ServerProcess server;
    ASSERT_TRUE(server.started());
    ExpectChildSucceeds([] { return ConnectWhileNoThreadCanStart(); });
}

// Waits until `capture` holds `n` lines of `text` at Warn; false after the patience.
bool WaitForWarnings(const Keel::LogCapture& capture, const std::string& text, size_t n)
{
    return support::eventually([&] { return capture.count(Keel::LogLevel::Warn, text) >= n; });
}

// Run in a child process, whose file limit it lowers: while no file can be opened the server keeps
// the pending peer waiting, trying again and again but warning once a minute only; once a file is
// free it takes the peer on. Gives 0, or the number of the step that went wrong.
int ServeWhileNoFileCanOpen(const std::string& dir)
{
    const std::string warning = "Failed to accept an IPC peer on [" + std::string(kServer) + "]: " +
                                std::strerror(EMFILE) + ".";
    Keel::LogCapture capture;
    Keel::ScopedTestClock clock;
    ipcbridge::ServerOptions options;
    options.handshakeTimeoutMs = 100;
    ipctest::TestServer host(options);
    if (!host.started) {
        return 1;
    }
    rlimit before{};
    ::getrlimit(RLIMIT_NOFILE, &before);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 16;
    if (lowestFree < 0 || ::setrlimit(RLIMIT_NOFILE, &tight) != 0) {
        return 2;
    }
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        fillers.push_back(fd);
    }
    const bool filled = fillers.size() >= 2;  // one to close now, one once the warnings are seen
    if (filled) {
        ::close(fillers.back());  // room for the peer's end, none for the server's
        fillers.pop_back();
    }
    const int peer = filled ? ConnectSilently(dir) : -1;
    int step = 0;
    if (peer < 0) {
        step = 3;
    } else if (!WaitForWarnings(capture, warning, 1)) {
        step = 4;
    } else {
        // Each try reads the clock once: wait for a few more tries.
        const int64_t triesSoFar = clock.reads();
        if (!support::eventually([&] { return clock.reads() >= triesSoFar + 3; })) {
            step = 8;
        } else if (capture.count(Keel::LogLevel::Warn, warning) != 1) {
            step = 5;
        }
        clock.advance(60 * 1000);
        if (step == 0 && !WaitForWarnings(capture, warning, 2)) {
            step = 6;
        }
        ::close(fillers.back());
        fillers.pop_back();
        if (!ClosedByServer(peer) && step == 0) {  // taken on, then dropped for saying nothing
            step = 7;
        }
    }
    for (const int fd : fillers) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    return step;
}

TEST_F(IpcServerConcurrency, PeerWaitsWhileNoFileCanOpenAndTheWarningIsNotRepeated)
{
    // The sanitizer runtimes need descriptors of their own for their reports and bookkeeping;
    // with every descriptor taken they misreport, so this runs in the plain build only.
    if (support::kUnderSanitizer) {
        GTEST_SKIP() << "needs a process without sanitizer runtimes";
    }
    ExpectChildSucceeds([&] { return ServeWhileNoFileCanOpen(dir_.path()); });
}

}  // namespace
