#include "Communication/ExitWindow.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "keel/LogCapture.h"
#include "support/Patience.h"

namespace {

using Keel::LogLevel;

// The Info lines that `capture` holds, in order, joined by "|".
std::string infoLines(const Keel::LogCapture& capture)
{
    std::string lines;
    for (const Keel::LogRecord& record : capture.records()) {
        if (record.level == LogLevel::Info) {
            lines += record.message + "|";
        }
    }
    return lines;
}

// Returns once `capture` holds the Info line `message`, or (a failure) after the tests' patience.
void awaitLine(const Keel::LogCapture& capture, const std::string& message)
{
    EXPECT_TRUE(support::eventually([&] { return capture.has(LogLevel::Info, message); })) << message;
}

TEST(ExitLatchTest, WakeupBeforeTheWaitEndsItAtOnce)
{
    Keel::LogCapture capture;
    visitorserver::wakeupExit();
    visitorserver::wakeupExit();  // several wake-ups are one exit
    visitorserver::waitExit();
    const std::string lines = infoLines(capture);
    EXPECT_EQ(lines.substr(lines.find("waitExit begin")),
              "waitExit begin|WindowProc WM_USER+1|WindowProc WM_CLOSE WM_DESTROY.|waitExit end|");
    EXPECT_EQ(lines.find("wakeupExit begin|wakeupExit end id:"), 0u);
}

TEST(ExitLatchConcurrency, WakeupFromAnotherThreadEndsTheWait)
{
    Keel::LogCapture capture;
    std::thread framework([&] {
        awaitLine(capture, "waitExit begin");
        visitorserver::wakeupExit();
    });
    visitorserver::waitExit();
    framework.join();
    const std::string waiter = std::to_string(::syscall(SYS_gettid));
    EXPECT_TRUE(capture.has(LogLevel::Info, "wakeupExit end id:" + waiter));
    EXPECT_TRUE(capture.has(LogLevel::Info, "WindowProc WM_USER+1"));
    EXPECT_TRUE(capture.has(LogLevel::Info, "waitExit end"));
}

// The framework's side of the communication layer: logs each request it is given.
class LoggingFramework : public courier::IHTTPClient {
public:
    bool request(courier::RspInfos&, const courier::RequestParams& params, bool) override
    {
        const bool logoff = params.body.find("\"pc logoff\"") != std::string::npos;
        LOG_INFO("framework got %s%s", params.url.c_str(), logoff ? " for pc logoff" : "");
        return false;  // the answer is not used
    }
};

// In a child process: the service waits, and `sig` comes from another thread during the wait.
// The child prints its log lines.
void waitForSignalAndExit(int sig)
{
    Keel::LogCapture capture;
    courier::CourierInit({new LoggingFramework, nullptr});
    std::thread sender([&] {
        awaitLine(capture, "waitExit begin");
        ::kill(::getpid(), sig);
    });
    visitorserver::waitExit();
    sender.join();
    std::fprintf(stderr, "%s\n", infoLines(capture).c_str());
    std::exit(0);
}

TEST(ExitLatchDeathTest, TerminationSignalTakesTheSessionEndPathAndEndsTheWait)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        EXPECT_EXIT(waitForSignalAndExit(sig), ::testing::ExitedWithCode(0),
                    std::string("waitExit begin\\|WindowProc WM_QUERYENDSESSION\\.\\|framework got ") +
                        courier::route(courier::RequestKind::GetComponentID).path +
                        " for pc logoff\\|WindowProc WM_ENDSESSION\\.\\|WindowProc WM_CLOSE WM_DESTROY\\.\\|"
                        "waitExit end\\|");
    }
}

TEST(ExitLatchDeathTest, SignalBeforeTheWaitIsKept)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            visitorserver::installExitSignals();
            ::raise(SIGTERM);  // during start-up
            visitorserver::waitExit();
            std::fprintf(stderr, "ended cleanly\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "ended cleanly");
}

}  // namespace
