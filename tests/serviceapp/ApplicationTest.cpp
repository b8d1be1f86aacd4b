// The service's application object run in the test process against the host run in-process: the
// command line, start-up, and the order of shut-down as seen by a request still under way.
// (One CApplication start per process: its services are process-wide.)
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "App/Application.h"
#include "CommonMethod/MessageLoopForCronTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "CommonMethod/UserDataPath.h"
#include "Communication/Cmd/CmdManager.h"
#include "Communication/LpcInterface.h"
#include "JSONStruct/RegistrationRecords.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "support/ScratchFolder.h"
#include "host/Host.h"
#include "host/HostTestKit.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/FileUtil.h"
#include "keel/LogCapture.h"
#include "keel/MessageLoop.h"
#include "keel/ThreadProbe.h"

namespace {

using Keel::LogLevel;

const std::string kTemplateTests = "/Orbit/v1/template/tests";

// argv as the framework gives it: program, host process, component number, "<language> <more>".
struct CommandLine {
    explicit CommandLine(std::vector<std::string> args) : texts(std::move(args))
    {
        for (std::string& text : texts) {
            pointers.push_back(&text[0]);
        }
        pointers.push_back(nullptr);
        argc = static_cast<int>(texts.size());
    }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    int argc = 0;
};

TEST(ApplicationCommandLine, TheLanguageIsTheFirstOfAtLeastTwoWordsOfTheFourthArgument)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        LogLevel level;
        std::string line;
    } cases[] = {
        {"three arguments", {"VisitorService", "1", "1"}, LogLevel::Error, "Intput Error.Argc[3]"},
        {"one word", {"VisitorService", "1", "1", "5"}, LogLevel::Error, "Main Input Param Error."},
        {"two words", {"VisitorService", "1", "1", "5 x"}, LogLevel::Info, "Language Type:[5]."},
        {"blanks and tabs", {"VisitorService", "1", "1", "  12\t0 9 "}, LogLevel::Info, "Language Type:[12]."},
        {"no number", {"VisitorService", "1", "1", "en x"}, LogLevel::Info, "Language Type:[0]."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keel::LogCapture log;
        CommandLine line(c.args);
        visitorserver::CApplication app(line.argc, line.pointers.data());
        EXPECT_TRUE(log.has(c.level, c.line));
        EXPECT_EQ(log.records().size(), 1u);
    }
}

// Reads one byte from fd, waiting at most the patience of the tests; 0 when none came.
char readByte(int fd)
{
    pollfd readable{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&readable, 1, support::kPatienceMs) == 1 && ::read(fd, &byte, 1) == 1 ? byte : 0;
}

// The check that ends a service whose framework is gone, asked of the framework's process id (the
// service's argv[1]). A process plays the framework and starts one that plays the service, which
// answers 'h' (there) or 'g' (gone) for: the test process (no parent of the service, running), the
// framework (running), a process of its own that it has ended and collected; then for the
// framework killed and not yet collected, and collected.
TEST(ApplicationFramework, IsGoneOnceNoProcessOfItsIdRunsAnyMore)
{
    int toService[2];
    int fromService[2];
    ASSERT_EQ(::pipe(toService), 0);
    ASSERT_EQ(::pipe(fromService), 0);
    const pid_t test = ::getpid();
    const pid_t framework = ::fork();
    ASSERT_GE(framework, 0);
    if (framework == 0) {
        if (::fork() == 0) {
            const pid_t started = ::getppid();
            const pid_t ended = ::fork();
            if (ended == 0) {
                ::_exit(0);
            }
            const auto answer = [&](pid_t pid) {
                const char gone = visitorserver::frameworkGone(pid) ? 'g' : 'h';
                return ::write(fromService[1], &gone, 1) == 1;
            };
            char go = 0;
            const bool answered = answer(test) && answer(started) && ::waitpid(ended, nullptr, 0) == ended &&
                                  answer(ended) && ::read(toService[0], &go, 1) == 1 && answer(started) &&
                                  ::read(toService[0], &go, 1) == 1 && answer(started);
            ::_exit(answered ? 0 : 1);
        }
        for (;;) {
            ::pause();  // until killed
        }
    }
    ::close(fromService[1]);
    ::close(toService[0]);
    std::string answers;
    for (int i = 0; i < 3; ++i) {
        answers += readByte(fromService[0]);
    }
    ::kill(framework, SIGKILL);
    siginfo_t ended{};
    ::waitid(P_PID, static_cast<id_t>(framework), &ended, WEXITED | WNOWAIT);  // ended, not collected
    (void)!::write(toService[1], "x", 1);
    answers += readByte(fromService[0]);
    int status = 0;
    ::waitpid(framework, &status, 0);
    (void)!::write(toService[1], "x", 1);
    answers += readByte(fromService[0]);
    ::close(fromService[0]);
    ::close(toService[1]);
    EXPECT_EQ(answers, "hhggg") << "the test process, the framework, a process ended, the framework ended, "
                                   "collected";
}

// A request that a delegate-pool worker holds while shut-down begins, and what it finds when it
// goes on.
class HeldRequest : public comm_method::CNetTask {
public:
    struct Findings {
        std::atomic<bool> ran{false};
        std::atomic<bool> routeFound{false};
        std::atomic<bool> notified{false};
    };

    HeldRequest(probe::Gate& gate, Findings& findings) : CNetTask("held request"), gate_(gate), findings_(findings) {}

    void Exec() override
    {
        gate_.pass();
        visitorserver::CCmdManager::Callback callback = nullptr;
        findings_.routeFound = Keel::CSingleton<visitorserver::CCmdManager>::Instance().findHttpCallback(
            callback, kTemplateTests);
        protocol::TemplateStateNotifyData state;
        state.state = 10;
        findings_.notified = visitorserver::TWebsocket(state);
        findings_.ran = true;
    }

private:
    probe::Gate& gate_;
    Findings& findings_;
};

class ServiceShutdownConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameworkhost::HostOptions options;
        options.runtimeDir = installation_.runtimeDir();
        options.userDataRoot = installation_.usersDir();
        options.replyTimeoutMs = 10000;
        std::string error;
        ASSERT_TRUE(host_.Start(options, error)) << error;
        // As main sets the service up: its user-data paths beside the build's maintain folder.
        ASSERT_TRUE(Keel::CSingleton<comm_method::CUserDataPath>::Instance().init(
            Keel::FileUtil::GetCurExeDir() + "../", "VisitorManagement.S", -1, -1));
    }
    void TearDown() override { host_.Stop(); }

    hosttest::Installation installation_;
    support::Env users_{"VS_PUBLIC_USERS_DIR", installation_.usersDir()};
    support::Env socketDir_{"VS_IPC_DIR", installation_.runtimeDir()};
    support::Env token_{"VS_IPC_TOKEN", std::nullopt};
    support::Env homeDrive_{"HOMEDRIVE", std::nullopt};
    frameworkhost::CHost host_;
};

// Shut-down stops the intake first and releases the tables and the link only after the workers
// have stopped: a request under way when it begins still finds its route and the link, while a
// call arriving meanwhile is no longer taken.
TEST_F(ServiceShutdownConcurrency, ARequestUnderWayFindsEveryServiceUntilTheWorkersHaveStopped)
{
    Keel::LogCapture log;
    // The test process stands for the framework.
    CommandLine line({"VisitorService", std::to_string(::getpid()), "1", "0 x"});
    visitorserver::CApplication app(line.argc, line.pointers.data());
    ASSERT_TRUE(app.init());
    EXPECT_FALSE(app.init());  // once only
    EXPECT_TRUE(log.has(LogLevel::Info, "Init CmdManager Success."));
    hosttest::GatewayClient gateway(installation_.runtimeDir());
    httplib::Result served = gateway.send("POST", kTemplateTests, "{}", {{"X-Method", "POST_GET"}});
    ASSERT_TRUE(served);
    EXPECT_NE(served->body.find("\"3-3\""), std::string::npos) << served->body;

    probe::Gate gate;
    HeldRequest::Findings findings;
    ASSERT_TRUE(Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().post(new HeldRequest(gate, findings)));
    ASSERT_TRUE(gate.awaitArrivals(1));

    std::thread stopping([&] { app.uninit(); });
    // The cron loop and the check-out loop stop before the pools; once both are down, shut-down
    // waits in the delegate pool's stop for the held request.
    auto& cron = Keel::CSingleton<comm_method::CMessageLoopForCronTask>::Instance();
    auto& autoTasks = Keel::CSingleton<visitorserver::AutoTaskManager>::Instance();
    const bool threadsDown = support::eventually([&] { return !cron.IsRunning() && !autoTasks.IsRunning(); });
    EXPECT_TRUE(threadsDown);
    EXPECT_TRUE(log.has(LogLevel::Info, "Lpc Intake Stopped."));
    // The link is still up, but a new call is dropped unanswered.
    httplib::Result late = gateway.send("POST", kTemplateTests, R"({"templateTest": {"test": "too late"}})");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 504);
    EXPECT_FALSE(findings.ran.load());
    gate.open();
    stopping.join();

    EXPECT_TRUE(findings.ran.load());
    EXPECT_TRUE(findings.routeFound.load());
    EXPECT_TRUE(findings.notified.load());
    EXPECT_FALSE(log.has(LogLevel::Error, "Failed to ipchub::Notify. LastError: [1001]."));
    // Afterwards everything is down: tables empty, link released, notify loop stopped.
    visitorserver::CCmdManager::Callback callback = nullptr;
    EXPECT_FALSE(Keel::CSingleton<visitorserver::CCmdManager>::Instance().findHttpCallback(callback, kTemplateTests));
    EXPECT_FALSE(ipcbridge::Notify(ipcbridge::tag_LPCNotifyData()));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), 1001);
    EXPECT_FALSE(Keel::CMessageLoopForNotify::Instance().IsRunning());
    EXPECT_TRUE(log.has(LogLevel::Info, "App Uninit Success."));
}

}  // namespace
