// The real LogViewer on a real X display (Xvfb), started by the real framework-host: a synthetic
// mouse click on the search button (xdotool) sends a search that the host answers from its log
// store, and a click on the pager's next button, which is enabled only once the first page and
// its total are shown, fetches the next page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDate>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/LogRecords.h"
#include "QtTestSupport.h"
#include "support/ScratchFolder.h"
#include "courier/CourierRoutes.h"
#include "host/HostTestKit.h"
#include "ui/LogSearch/LocalLogWidget.h"

namespace {

namespace fs = std::filesystem;
using hosttest::elements;
using hosttest::text;

// An X server of its own for the test, on the first free display (Xvfb picks it and writes its
// number to a pipe); stopped at the end.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& output)
    {
        int ends[2];
        if (::pipe(ends) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        m_server.emplace("/usr/bin/Xvfb",
                         std::vector<std::string>{"-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x900x24",
                                                  "-nolisten", "tcp"},
                         std::vector<std::string>{}, output);
        ::close(ends[1]);
        std::string number;
        const auto end = std::chrono::steady_clock::now() + support::kPatience;
        char c = 0;
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready{ends[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) {
                continue;
            }
            if (::read(ends[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(ends[0]);
        if (!number.empty()) {
            m_name = ":" + number;
        }
    }
    ~VirtualDisplay()
    {
        if (m_server) {
            m_server->signal(SIGTERM);
            m_server->waitExit();
        }
    }

    // ":N", or empty when the server did not start.
    const std::string& name() const { return m_name; }

private:
    std::optional<hosttest::ChildProcess> m_server;
    std::string m_name;
};

// Runs xdotool on the display; its output.
std::string xdotool(const std::string& display, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    process.setProcessEnvironment(environment);
    process.start("xdotool", arguments);
    if (!process.waitForFinished(support::kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "xdotool did not end";
        return std::string();
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

void click(const std::string& display, const std::string& window, const QPoint& at)
{
    xdotool(display, {"mousemove", "--window", QString::fromStdString(window), QString::number(at.x()),
                      QString::number(at.y()), "click", "1"});
}

// The "logCodition" of every search the log viewer has sent, in arrival order.
std::vector<protocol::LogCodition> searches(const hosttest::GatewayClient& gateway)
{
    const std::string url = courier::route(courier::RequestKind::SearchFilterLogs).path;
    std::vector<protocol::LogCodition> sent;
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        if (text(event, "component") == "Log.C" && text(event, "kind") == "request" && text(event, "url") == url) {
            const protocol::JsonPtr body(cJSON_Parse(text(event, "body").c_str()));
            protocol::LogCodition condition;
            condition.Parse(cJSON_GetObjectItemCaseSensitive(body.get(), "logCodition"));
            sent.push_back(condition);
        }
    }
    return sent;
}

// The store: 150 operation logs of today (the window's default range), and one user.
std::string storeJson()
{
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    std::string logs;
    for (int i = 0; i < 150; ++i) {
        char time[16];
        std::snprintf(time, sizeof(time), "T10:%02d:%02d", i / 60, i % 60);
        logs += std::string(logs.empty() ? "" : ",") + "{\"time\": \"" + today + time +
                "\", \"userName\": \"admin\", \"mainType\": \"Operation Log\", \"logType\": \"Login\", "
                "\"detailInfo\": \"entry " + std::to_string(i) + "\"}";
    }
    return "{\"logDataList\": [" + logs + "], \"userInfoList\": [{\"guid\": \"U1\", \"sname\": \"admin\", \"type\": 0}]}";
}

// Where the search button and the pager's next button are in a search window of the given
// size: the same window made here, laid out the same way.
struct Places {
    QPoint search;
    QPoint next;
};

Places placesIn(const QSize& size)
{
    Log::CLocalLogWidget window;
    window.resize(size);
    window.show();
    const auto* search = window.findChild<QPushButton*>("m_pPushButtonSearch");
    const auto* next = window.findChild<QPushButton*>("pagerNext");
    Places places{search->mapTo(&window, search->rect().center()), next->mapTo(&window, next->rect().center())};
    window.hide();
    return places;
}

TEST(LogViewerOnScreen, AClickOnSearchShowsTheFirstPageAndTheNextButtonFetchesTheSecond)
{
    hosttest::Installation installation;
    VirtualDisplay display(installation.dir() + "/xvfb.out");
    ASSERT_FALSE(display.name().empty()) << support::readFile(installation.dir() + "/xvfb.out");
    support::Env onDisplay("DISPLAY", display.name());
    support::Env xcb("QT_QPA_PLATFORM", std::string("xcb"));

    hosttest::HostProcess host(installation, {"--runtime-dir", installation.runtimeDir(), "--user-data-root",
                                              installation.usersDir(), "--start", VS_LOG_VIEWER_PROGRAM,
                                              "--component-args", "BlueSkin 1 2 0 0 0", "--grace", "20000"});
    const hosttest::GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(support::eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    const httplib::Result loaded = gateway.send("POST", "/host/logs", storeJson());
    ASSERT_TRUE(loaded && loaded->status == 200);

    // The framework asks for the window and shows it.
    const httplib::Result handle = gateway.send("POST", "/host/components/Log.C/ipc",
                                                R"({"method": "getWndHandle", "data": {"type": 0, "id": "LogSearch"}})");
    ASSERT_TRUE(handle && handle->status == 200);
    const protocol::JsonPtr answer(cJSON_Parse(handle->body.c_str()));
    const cJSON* id = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(answer.get(), "data"), "wndId");
    ASSERT_TRUE(cJSON_IsNumber(id)) << handle->body;
    const std::string window = std::to_string(static_cast<long long>(id->valuedouble));
    const httplib::Result shown = gateway.send("POST", "/host/components/Log.C/ipc",
                                               R"({"method": "showWnd", "data": {"type": 0, "id": "LogSearch"}})");
    ASSERT_TRUE(shown && shown->status == 200);
    ASSERT_TRUE(support::eventually(
        [&] { return xdotool(display.name(), {"search", "--onlyvisible", "--name", "^Form$"}).find(window) != std::string::npos; }));
    const Places places = placesIn(QSize(1155, 815));

    click(display.name(), window, places.search);
    ASSERT_TRUE(support::eventually([&] { return searches(gateway).size() == 1; }));
    const protocol::LogCodition first = searches(gateway).front();
    EXPECT_TRUE(first.isQuery);
    EXPECT_EQ(first.logQueryCondition.userGUIDList, std::vector<std::string>{"U1"});
    EXPECT_EQ(first.logFilterCondition.pageNo, 1);
    EXPECT_EQ(first.logFilterCondition.pageSize, 100);

    // The next button works only once the first page and the total (150) are shown; clicks that
    // come earlier (the processing dialog is modal) do nothing.
    const auto end = std::chrono::steady_clock::now() + support::kPatience;
    bool paged = false;
    while (!paged && std::chrono::steady_clock::now() < end) {
        click(display.name(), window, places.next);
        // A click that found the button enabled has sent its request by the time the host
        // answers the next look; one that did not is simply repeated.
        for (int look = 0; look < 50 && !paged; ++look) {
            paged = searches(gateway).size() >= 2;
            if (!paged) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ASSERT_TRUE(paged);
    const protocol::LogCodition second = searches(gateway).back();
    EXPECT_FALSE(second.isQuery);
    EXPECT_TRUE(second.logFilterCondition.pageChangeOnly);
    EXPECT_EQ(second.logFilterCondition.pageNo, 2);
    EXPECT_EQ(second.logFilterCondition.pageSize, 100);
}

}  // namespace
