// The real LogViewer on a real X display (Xvfb), started by the real framework-host: a synthetic
// mouse click on the search button (xdotool) sends a search that the host answers from its log
// store, and a click on the pager's next button, which is enabled only once the first page and
// its total are shown, fetches the next page; after a sort click and a column filter, the next
// page asks for the same sort and filter.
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
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/LogRecords.h"
#include "QtTestSupport.h"
#include "support/ScratchFolder.h"
#include "courier/CourierRoutes.h"
#include "host/HostTestKit.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "ui/LogSearch/LocalLogWidget.h"
#include "ui/LogTable/ClientLogModel.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/TableViews.h"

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

// The store: 300 operation logs of today (the window's default range), "Login" and "Logout" in
// turn, and one user.
std::string storeJson()
{
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    std::string logs;
    for (int i = 0; i < 300; ++i) {
        char time[16];
        std::snprintf(time, sizeof(time), "T10:%02d:%02d", i / 60, i % 60);
        const char* type = i % 2 == 0 ? "Login" : "Logout";
        logs += std::string(logs.empty() ? "" : ",") + "{\"time\": \"" + today + time +
                "\", \"userName\": \"admin\", \"mainType\": \"Operation Log\", \"logType\": \"" + type + "\", "
                "\"detailInfo\": \"entry " + std::to_string(i) + "\"}";
    }
    return "{\"logDataList\": [" + logs + "], \"userInfoList\": [{\"guid\": \"U1\", \"sname\": \"admin\", \"type\": 0}]}";
}

// Where the controls are in a search window of the given size, with rows (so with filter icons):
// the same window made here, laid out the same way; and in a filter popup of two values.
struct Places {
    QPoint search;
    QPoint next;
    QPoint userNameHeader;   // the user-name column's label (a sort click)
    QPoint logTypeFilter;    // the filter icon of the log-description column (its "logTypeList")
    QPoint popupFirstRow;    // in the popup
    QPoint popupConfirm;     // in the popup
};

Places placesIn(const QSize& size)
{
    Log::CLocalLogWidget window;
    window.resize(size);
    window.model()->showFilterIcons();
    window.show();
    const auto* search = window.findChild<QPushButton*>("m_pPushButtonSearch");
    const auto* next = window.findChild<QPushButton*>("pagerNext");
    VexaGUIToolkit::CHeaderView* header = window.table()->GetTableView()->GetHeaderView();
    const auto inWindow = [&](const QWidget* widget, const QPoint& at) { return widget->mapTo(&window, at); };
    Places places;
    places.search = inWindow(search, search->rect().center());
    places.next = inWindow(next, next->rect().center());
    places.userNameHeader = inWindow(
        header->viewport(),
        QPoint(header->sectionViewportPosition(Log::CClientLogModel::UserNameColumn) + 8, header->height() / 2));
    places.logTypeFilter =
        inWindow(header->viewport(), header->filterIconRect(Log::CClientLogModel::LogDescriptionColumn).center());
    window.hide();

    Log::CLogFilterWidget popup(Log::CClientLogModel::LogDescriptionColumn, nullptr);
    popup.setItems({"Login", "Logout"});
    popup.show();
    const VexaGUIToolkit::CTableWidget* list = popup.treeView();
    const QRect first = list->visualItemRect(list->item(0, 0));
    places.popupFirstRow = list->viewport()->mapTo(&popup, QPoint(first.center().x(), first.center().y()));
    places.popupConfirm = popup.confirmButton()->mapTo(&popup, popup.confirmButton()->rect().center());
    popup.hide();
    return places;
}

// The real program on its own X display, started by the real framework-host with a store of
// 300 operation logs of today (two log types, alternating), its search window shown.
class LogViewerOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.name().empty()) << support::readFile(installation.dir() + "/xvfb.out");
        onDisplay.emplace("DISPLAY", display.name());
        xcb.emplace("QT_QPA_PLATFORM", std::string("xcb"));
        host.emplace(installation, std::vector<std::string>{"--runtime-dir", installation.runtimeDir(),
                                                            "--user-data-root", installation.usersDir(), "--start",
                                                            VS_LOG_VIEWER_PROGRAM, "--component-args",
                                                            "BlueSkin 1 2 0 0 0", "--grace", "20000"});
        gateway.emplace(installation.runtimeDir());
        ASSERT_TRUE(support::eventually([&] { return hosttest::initFinishCount(*gateway) == 1; }));
        const httplib::Result loaded = gateway->send("POST", "/host/logs", storeJson());
        ASSERT_TRUE(loaded && loaded->status == 200);

        // The framework asks for the window and shows it.
        const httplib::Result handle = gateway->send(
            "POST", "/host/components/Log.C/ipc", R"({"method": "getWndHandle", "data": {"type": 0, "id": "LogSearch"}})");
        ASSERT_TRUE(handle && handle->status == 200);
        const protocol::JsonPtr answer(cJSON_Parse(handle->body.c_str()));
        const cJSON* id =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(answer.get(), "data"), "wndId");
        ASSERT_TRUE(cJSON_IsNumber(id)) << handle->body;
        window = std::to_string(static_cast<long long>(id->valuedouble));
        const httplib::Result shown = gateway->send("POST", "/host/components/Log.C/ipc",
                                                    R"({"method": "showWnd", "data": {"type": 0, "id": "LogSearch"}})");
        ASSERT_TRUE(shown && shown->status == 200);
        ASSERT_TRUE(support::eventually([&] { return visibleWindows("^Form$").find(window) != std::string::npos; }));
        places = placesIn(QSize(1155, 815));
    }

    std::vector<protocol::LogCodition> sent() const { return searches(*gateway); }

    // The ids of the visible windows named by the pattern, one a line.
    std::string visibleWindows(const char* pattern) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display.name()));
        process.setProcessEnvironment(environment);
        process.start("xdotool", {"search", "--onlyvisible", "--name", pattern});
        process.waitForFinished(support::kPatienceMs);
        return process.readAllStandardOutput().toStdString();  // exit code 1: none found
    }

    // Clicks at a place of the search window until done() holds: a click that comes while the
    // processing dialog is up, or before the rows are shown, does nothing and is simply repeated.
    // True when done() came to hold within the one patience.
    bool clickUntil(const QPoint& at, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + support::kPatience;
        while (std::chrono::steady_clock::now() < end) {
            click(display.name(), window, at);
            // A click that found its target has had its effect by the time the host (or the
            // X server) answers a few more looks; one that did not is repeated.
            for (int look = 0; look < 50; ++look) {
                if (done()) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return done();
    }

    bool clickUntilSent(const QPoint& at, size_t count)
    {
        return clickUntil(at, [&] { return sent().size() >= count; });
    }

    hosttest::Installation installation;
    VirtualDisplay display{installation.dir() + "/xvfb.out"};
    std::optional<support::Env> onDisplay;
    std::optional<support::Env> xcb;
    std::optional<hosttest::HostProcess> host;
    std::optional<hosttest::GatewayClient> gateway;
    std::string window;
    Places places;
};

TEST_F(LogViewerOnScreen, AClickOnSearchShowsTheFirstPageAndTheNextButtonFetchesTheSecond)
{
    click(display.name(), window, places.search);
    ASSERT_TRUE(support::eventually([&] { return sent().size() == 1; }));
    const protocol::LogCodition first = sent().front();
    EXPECT_TRUE(first.isQuery);
    EXPECT_EQ(first.logQueryCondition.userGUIDList, std::vector<std::string>{"U1"});
    EXPECT_EQ(first.logFilterCondition.pageNo, 1);
    EXPECT_EQ(first.logFilterCondition.pageSize, 100);

    // The next button works only once the first page and the total are shown.
    ASSERT_TRUE(clickUntilSent(places.next, 2));
    const protocol::LogCodition second = sent().back();
    EXPECT_FALSE(second.isQuery);
    EXPECT_TRUE(second.logFilterCondition.pageChangeOnly);
    EXPECT_EQ(second.logFilterCondition.pageNo, 2);
    EXPECT_EQ(second.logFilterCondition.pageSize, 100);
}

TEST_F(LogViewerOnScreen, APageOfASortedFilteredResultKeepsTheSortAndTheFilter)
{
    click(display.name(), window, places.search);
    ASSERT_TRUE(support::eventually([&] { return sent().size() == 1; }));
    // Sort by user name (a first click sorts ascending).
    ASSERT_TRUE(clickUntilSent(places.userNameHeader, 2));
    EXPECT_EQ(sent().back().logFilterCondition.sortRole, "userName");
    EXPECT_FALSE(sent().back().logFilterCondition.descending);

    // The log-description popup: its first value unticked, then OK.
    std::string popup;
    ASSERT_TRUE(clickUntil(places.logTypeFilter, [&] { return !(popup = visibleWindows("^Frame$")).empty(); }));
    popup = popup.substr(0, popup.find('\n'));
    const auto inPopup = [&](const QPoint& at) {
        xdotool(display.name(), {"mousemove", "--window", QString::fromStdString(popup), QString::number(at.x()),
                                 QString::number(at.y()), "click", "1"});
    };
    inPopup(places.popupFirstRow);
    xdotool(display.name(), {"key", "space"});
    inPopup(places.popupConfirm);
    ASSERT_TRUE(support::eventually([&] { return sent().size() == 3; }));
    const protocol::LogFilterCondition filtered = sent().back().logFilterCondition;
    EXPECT_EQ(filtered.logTypeList.size(), 1u);
    EXPECT_EQ(filtered.sortRole, "userName");
    EXPECT_FALSE(filtered.descending);

    // The next page of it: the same sort and filter go along.
    ASSERT_TRUE(clickUntilSent(places.next, 4));
    const protocol::LogFilterCondition paged = sent().back().logFilterCondition;
    EXPECT_TRUE(paged.pageChangeOnly);
    EXPECT_EQ(paged.pageNo, 2);
    EXPECT_EQ(paged.logTypeList, filtered.logTypeList);
    EXPECT_EQ(paged.sortRole, "userName");
    EXPECT_FALSE(paged.descending);
}

}  // namespace
