// The real LogViewer program started by the real framework-host (offscreen): it starts with the
// framework's parameter list, connects, subscribes, says "initFinish", asks for the date and time
// formats, answers the framework's window commands, and ends on "componentUninit", on the
// "clientDisconnected" that the host sends when it stops, or by itself when its framework dies.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommonMethod/UserDataPath.h"
#include "support/ScratchFolder.h"
#include "courier/CourierRoutes.h"
#include "host/HostTestKit.h"

namespace {

namespace fs = std::filesystem;
using hosttest::elements;
using hosttest::text;

const char kNoReplyMs[] = "5000";  // how long the host waits for a reply that must not come
const char kStartupIpcPath[] = "/host/components/Log.C/ipc";

// The folder above the program folders in the build tree: the installation's base folder.
std::string buildRoot()
{
    return fs::path(VS_LOG_VIEWER_PROGRAM).parent_path().parent_path().string() + "/";
}

// The user-data root that the host and the log viewer derive from `usersDir`.
std::string userDataRoot(const std::string& usersDir)
{
    support::Env users("VS_PUBLIC_USERS_DIR", usersDir);
    support::Env homeDrive("HOMEDRIVE", std::nullopt);
    comm_method::CUserDataPath paths;
    EXPECT_TRUE(paths.init(buildRoot(), "Framework.S", -1, -1));
    return paths.rootPath();
}

// The URLs of the typed requests that the log viewer has sent, in arrival order.
std::vector<std::string> requestUrls(const hosttest::GatewayClient& gateway)
{
    std::vector<std::string> urls;
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        if (text(event, "component") == "Log.C" && text(event, "kind") == "request") {
            urls.push_back(text(event, "url"));
        }
    }
    return urls;
}

// The window id of a "getWndHandle" reply; nullopt when the reply is not one.
std::optional<int> windowId(const httplib::Result& reply)
{
    if (!reply || reply->status != 200) {
        return std::nullopt;
    }
    const protocol::JsonPtr root(cJSON_Parse(reply->body.c_str()));
    const cJSON* id = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root.get(), "data"), "wndId");
    return cJSON_IsNumber(id) ? std::optional<int>(id->valueint) : std::nullopt;
}

// The options in the environment variable `name` with `option` added.
std::string withOption(const char* name, const std::string& option)
{
    const char* options = std::getenv(name);
    return std::string(options != nullptr ? options : "") + ":" + option;
}

class LogViewerProgramConcurrency : public ::testing::Test {
protected:
    // Starts framework-host with the log viewer, `list` its parameter list, and waits for the
    // log viewer's "initFinish" and its date and time format request.
    void start(const std::string& list)
    {
        host_.emplace(installation_, std::vector<std::string>{"--runtime-dir", installation_.runtimeDir(),
                                                              "--user-data-root", installation_.usersDir(), "--start",
                                                              VS_LOG_VIEWER_PROGRAM, "--component-args", list,
                                                              "--reply-timeout", kNoReplyMs, "--grace", "20000"});
        gateway_.emplace(installation_.runtimeDir());
        ASSERT_TRUE(support::eventually([&] { return hosttest::initFinishCount(*gateway_) == 1; }));
        const std::string formats = courier::route(courier::RequestKind::DateTimeFormat).path;
        ASSERT_TRUE(support::eventually([&] {
            const std::vector<std::string> urls = requestUrls(*gateway_);
            return !urls.empty() && urls.back() == formats;
        }));
        EXPECT_EQ(requestUrls(*gateway_),
                  (std::vector<std::string>{courier::route(courier::RequestKind::Messages).path, formats}));
    }

    httplib::Result call(const std::string& method, const std::string& data = "{}")
    {
        return gateway_->send("POST", kStartupIpcPath, R"({"method": ")" + method + R"(", "data": )" + data + "}");
    }

    // The host's line on the log viewer's end; empty while the log viewer runs.
    std::string endLine() const
    {
        const std::string hostText = support::readFile(hostLog_);
        const size_t at = hostText.rfind(std::string("Component [") + VS_LOG_VIEWER_PROGRAM + "] (process ");
        const size_t end = at == std::string::npos ? std::string::npos : hostText.find('\n', at);
        return end == std::string::npos ? std::string() : hostText.substr(at, end - at);
    }

    // The process id of the log viewer that the host started (0 when it has none).
    int viewerPid() const
    {
        const protocol::JsonPtr registrations = gateway_->getJson("/host/registrations");
        for (const cJSON* entry : elements(registrations.get())) {
            const cJSON* pid = cJSON_GetObjectItemCaseSensitive(entry, "pid");
            if (text(entry, "component") == "Log.C" && cJSON_IsNumber(pid)) {
                return pid->valueint;
            }
        }
        return 0;
    }

    // Stops the host, which sends "clientDisconnected" to a log viewer still running, and checks
    // that both ended with status 0.
    void stop()
    {
        host_->signal(SIGTERM);
        EXPECT_EQ(host_->waitExit(), std::optional<int>(0));
        host_.reset();
        EXPECT_NE(endLine().find("ended with status 0."), std::string::npos) << endLine();
    }

    // Expects `lines` in the log viewer's log, in this order.
    void expectViewerLog(const std::vector<std::string>& lines) const
    {
        const std::string viewerText = support::readFile(viewerLog_);
        size_t from = 0;
        for (const std::string& line : lines) {
            from = viewerText.find(line, from);
            ASSERT_NE(from, std::string::npos) << "[" << line << "] missing or out of order in:\n" << viewerText;
        }
    }

    hosttest::Installation installation_;
    // In a sanitizer build: the offscreen platform of Qt 5 does not free its screen when the
    // application object goes, and fontconfig keeps its own memory; neither is a finding of ours.
    // Whole allocation stacks let the leak check tell them apart.
    const std::string suppressions_ = installation_.dir() + "/lsan.supp";
    const bool suppressionsWritten_ =
        static_cast<bool>(std::ofstream(suppressions_) << "leak:libqoffscreen.so\nleak:libfontconfig.so\n");
    support::Env lsan_{"LSAN_OPTIONS", "suppressions=" + suppressions_};
    support::Env fullStacks_{"ASAN_OPTIONS", withOption("ASAN_OPTIONS", "fast_unwind_on_malloc=0")};
    // In a ThreadSanitizer build: the program's queued signals go through Qt's event queue, which
    // QMutex guards with futexes that ThreadSanitizer does not see, so it reports each hand-over
    // between a pool thread and the GUI thread inside Qt Core. The suppressions hold only for the
    // log viewer (the option is read when a process starts); the relay's own code is checked
    // in-process by LogViewerRelayConcurrency.
    const std::string raceSuppressions_ = installation_.dir() + "/tsan.supp";
    const bool raceSuppressionsWritten_ = static_cast<bool>(std::ofstream(raceSuppressions_) << "race:libQt5Core.so\n");
    support::Env tsan_{"TSAN_OPTIONS", withOption("TSAN_OPTIONS", "suppressions=" + raceSuppressions_)};
    support::Env offscreen_{"QT_QPA_PLATFORM", std::string("offscreen")};
    const std::string root_ = userDataRoot(installation_.usersDir());
    const std::string hostLog_ = root_ + "Log/Framework.S/Framework.S.txt";
    const std::string viewerLog_ = root_ + "Log/Log.C/Log.C.txt";
    std::optional<hosttest::HostProcess> host_;
    std::optional<hosttest::GatewayClient> gateway_;
};

TEST_F(LogViewerProgramConcurrency, StartsThroughTheHostAnswersAWindowCommandAndEndsOnDisconnect)
{
    start("BlueSkin 1 2 0 0 1");
    EXPECT_TRUE(windowId(call("getWndHandle", R"({"type": 0, "id": "LogSearch"})")).has_value());
    stop();
    expectViewerLog({"InitSysParameter:list-BlueSkin 1 2 0 0 1,skin-BlueSkin,lan-1,vers-2",
                     "Failed to load ClientCommSkin.", "LoadStyle Success.", "InitGuiToolKit Success.",
                     "InitManager Success.", "initCalendarType Success.", "initDateTimeFormat Success.",
                     "UninitBase Success."});
}

TEST_F(LogViewerProgramConcurrency, AnswersTheFrameworksCommandsAndEndsOnComponentUninit)
{
    start("BlueSkin 1 2 0 0 1");
    std::vector<std::string> subscriptions;
    const protocol::JsonPtr registrations = gateway_->getJson("/host/registrations");
    for (const cJSON* entry : elements(registrations.get())) {
        if (text(entry, "component") == "Log.C") {
            for (const cJSON* type : elements(cJSON_GetObjectItemCaseSensitive(entry, "subscriptions"))) {
                subscriptions.push_back(type->valuestring);
            }
        }
    }
    EXPECT_EQ(subscriptions, std::vector<std::string>{"LogUpdateUserInfo"});

    const std::optional<int> search = windowId(call("getWndHandle", R"({"type": 0, "id": "LogSearch"})"));
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(windowId(call("getWndHandle", R"({"type": 0, "id": "LogSearch"})")), search);

    const httplib::Result unknown = call("getWndHandle", R"({"type": 0, "id": "Elsewhere"})");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 504) << unknown->body;

    struct Case {
        const char* method;
        const char* data;
    };
    for (const Case& c : {Case{"showWnd", R"({"type": 1, "id": "OpenLogFileWID"})"},
                          Case{"calendartype", R"({"CalendarType": 2})"}}) {
        const httplib::Result reply = call(c.method, c.data);
        ASSERT_TRUE(reply) << c.method;
        EXPECT_EQ(reply->status, 200) << c.method;
        EXPECT_EQ(reply->body, "") << c.method;
    }

    const httplib::Result uninit = call("componentUninit");
    ASSERT_TRUE(uninit);
    EXPECT_NE(uninit->status, 200) << "no reply is sent";
    ASSERT_TRUE(support::eventually([&] { return !endLine().empty(); })) << "the log viewer still runs";
    EXPECT_NE(endLine().find("ended with status 0."), std::string::npos) << endLine();
    stop();
    expectViewerLog({"Get window id Error.", "UninitBase Success."});
}

TEST_F(LogViewerProgramConcurrency, AShortParameterListStartsWithTheDefaultsAndAWarning)
{
    start("BlueSkin 1 2");
    EXPECT_TRUE(windowId(call("getWndHandle", R"({"id": "LogSearch"})")).has_value());
    stop();
    expectViewerLog({"InitSysParameter:list-BlueSkin 1 2,skin-BlackRedSkin,lan-0,vers-0",
                     "initDateTimeFormat Success.", "UninitBase Success."});
    const std::string viewerText = support::readFile(viewerLog_);
    const size_t at = viewerText.find("The parameter list [BlueSkin 1 2] has fewer than 6 items. The defaults are used.");
    ASSERT_NE(at, std::string::npos) << viewerText;
    const size_t lineStart = viewerText.rfind('\n', at) + 1;  // npos + 1: the first line
    EXPECT_NE(viewerText.substr(lineStart, at - lineStart).find("WARN"), std::string::npos) << viewerText;
}

// A framework that dies (SIGKILL) leaves no log viewer behind: the viewer ends by itself as on
// "clientDisconnected", and a framework started again runs the only viewer, its own.
TEST_F(LogViewerProgramConcurrency, AKilledFrameworkLeavesNoViewerAndTheNextOneRunsTheOnlyViewer)
{
    start("BlueSkin 1 2 0 0 1");
    const int killedFrameworksViewer = viewerPid();
    ASSERT_GT(killedFrameworksViewer, 0);
    host_->signal(SIGKILL);
    EXPECT_EQ(host_->waitExit(), std::nullopt);
    host_.reset();
    // The viewer is no child of the test: it is gone once its pid is.
    if (!support::eventually([&] { return ::kill(killedFrameworksViewer, 0) != 0 && errno == ESRCH; })) {
        ::kill(killedFrameworksViewer, SIGKILL);  // left to nobody otherwise
        FAIL() << "the log viewer still runs";
    }
    expectViewerLog({"The link to the framework ended; the log viewer ends as on \"clientDisconnected\".",
                     "UninitBase Success."});

    // The dead host's gateway files are stale: the next host writes its own.
    fs::remove(installation_.runtimeDir() + "/gateway.addr");
    start("BlueSkin 1 2 0 0 1");
    const int viewer = viewerPid();
    EXPECT_GT(viewer, 0);
    EXPECT_NE(viewer, killedFrameworksViewer);
    stop();
}

}  // namespace
