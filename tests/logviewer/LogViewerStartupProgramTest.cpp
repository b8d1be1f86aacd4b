// The real LogViewer program started by the real framework-host (offscreen): it starts with the
// framework's parameter list, connects, subscribes, says "initFinish", asks for the date and time
// formats, answers a window command, and ends on the "clientDisconnected" that the host sends
// when it stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommonMethod/UserDataPath.h"
#include "commonmethod/ScratchFolder.h"
#include "courier/CourierRoutes.h"
#include "host/HostTestKit.h"

namespace {

namespace fs = std::filesystem;
using hosttest::elements;
using hosttest::text;

// The folder above the program folders in the build tree: the installation's base folder.
std::string buildRoot()
{
    return fs::path(VS_LOG_VIEWER_PROGRAM).parent_path().parent_path().string() + "/";
}

// The user-data root that the host and the log viewer derive from `usersDir`.
std::string userDataRoot(const std::string& usersDir)
{
    scratch::Env users("VS_PUBLIC_USERS_DIR", usersDir);
    scratch::Env homeDrive("HOMEDRIVE", std::nullopt);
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

TEST(LogViewerProgramConcurrency, StartsThroughTheHostAnswersAWindowCommandAndEndsOnDisconnect)
{
    hosttest::Installation installation;
    // In a sanitizer build: the offscreen platform of Qt 5 does not free its screen when the
    // application object goes, and fontconfig keeps its own memory; neither is a finding of ours.
    // Whole allocation stacks let the leak check tell them apart.
    const std::string suppressions = installation.dir() + "/lsan.supp";
    std::ofstream(suppressions) << "leak:libqoffscreen.so\nleak:libfontconfig.so\n";
    scratch::Env lsan("LSAN_OPTIONS", "suppressions=" + suppressions);
    const char* asan = std::getenv("ASAN_OPTIONS");
    scratch::Env fullStacks("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":fast_unwind_on_malloc=0");
    scratch::Env offscreen("QT_QPA_PLATFORM", std::string("offscreen"));

    const std::string root = userDataRoot(installation.usersDir());
    const std::string hostLog = root + "Log/Framework.S/Framework.S.txt";
    const std::string viewerLog = root + "Log/Log.C/Log.C.txt";
    {
        hosttest::HostProcess host(installation, {"--runtime-dir", installation.runtimeDir(), "--user-data-root",
                                                  installation.usersDir(), "--start", VS_LOG_VIEWER_PROGRAM,
                                                  "--component-args", "BlueSkin 1 2 0 0 1", "--grace", "20000"});
        const hosttest::GatewayClient gateway(installation.runtimeDir());
        ASSERT_TRUE(hosttest::eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
        const std::string formats = courier::route(courier::RequestKind::DateTimeFormat).path;
        ASSERT_TRUE(hosttest::eventually([&] {
            const std::vector<std::string> urls = requestUrls(gateway);
            return !urls.empty() && urls.back() == formats;
        }));
        EXPECT_EQ(requestUrls(gateway),
                  (std::vector<std::string>{courier::route(courier::RequestKind::Messages).path, formats}));

        const httplib::Result reply = gateway.send("POST", "/host/components/Log.C/ipc",
                                                   R"({"method": "getWndHandle", "data": {"type": 0, "id": "LogSearch"}})");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
        const protocol::JsonPtr answer(cJSON_Parse(reply->body.c_str()));
        EXPECT_TRUE(cJSON_IsNumber(cJSON_GetObjectItemCaseSensitive(
            cJSON_GetObjectItemCaseSensitive(answer.get(), "data"), "wndId")))
            << reply->body;

        host.signal(SIGTERM);  // the host sends "clientDisconnected" and waits for the log viewer
        EXPECT_EQ(host.waitExit(), std::optional<int>(0));
    }
    // The host saw the log viewer end by itself, with the event loop's status.
    const std::string hostText = hosttest::readFile(hostLog);
    const size_t at = hostText.rfind(std::string("Component [") + VS_LOG_VIEWER_PROGRAM + "] (process ");
    ASSERT_NE(at, std::string::npos) << hostText;
    const std::string endLine = hostText.substr(at, hostText.find('\n', at) - at);
    EXPECT_NE(endLine.find("ended with status 0."), std::string::npos) << endLine;

    const std::string viewerText = hosttest::readFile(viewerLog);
    size_t from = 0;
    for (const char* line : {"InitSysParameter:list-BlueSkin 1 2 0 0 1,skin-BlueSkin,lan-1,vers-2",
                             "Failed to load ClientCommSkin.", "LoadStyle Success.", "InitGuiToolKit Success.",
                             "InitManager Success.", "initCalendarType Success.", "initDateTimeFormat Success.",
                             "UninitBase Success."}) {
        from = viewerText.find(line, from);
        ASSERT_NE(from, std::string::npos) << "[" << line << "] missing or out of order in:\n" << viewerText;
    }
}

}  // namespace
