// The real LogViewer on a real X display (Xvfb), started by the real framework-host: a synthetic
// mouse click on the search button (xdotool) sends a search that the host answers from its log
// store, and a click on the pager's next button, which is enabled only once the first page and
// its total are shown, fetches the next page; after a sort click and a column filter, the next
// page shows filtered rows in the sorted order (read by clicking each row's clip icon: the player
// stand-in records the clip it was started for); a second search finds the first one's
// operation-log entry.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDate>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/LogRecords.h"
#include "QtTestSupport.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"
#include "courier/CourierRoutes.h"
#include "host/HostTestKit.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "ui/LogSearch/LocalLogWidget.h"
#include "logdata/ClientLogModel.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/MutilColumnFilterProxyModel.h"
#include "vexaguitoolkit/TableViews.h"

namespace {

namespace fs = std::filesystem;
using hosttest::elements;
using hosttest::text;

// An X server of its own for the test, on the first free display (Xvfb picks it and writes its
// number to a pipe), its screen as given ("WIDTHxHEIGHTxDEPTH"); stopped at the end.
class VirtualDisplay {
public:
    VirtualDisplay(const std::string& output, const char* screen)
    {
        int ends[2];
        if (::pipe(ends) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        m_server.emplace("/usr/bin/Xvfb",
                         std::vector<std::string>{"-displayfd", std::to_string(ends[1]), "-screen", "0", screen,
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

// The store's users, by the entry number modulo 3.
const char* const kUsers[] = {"admin", "guard", "operator"};

// The store: 300 operation logs of today (the window's default range), entry i of the user
// kUsers[i % 3], "Login" for an even i and "Logout" for an odd one, with the clip "/clips/<i>.mp4";
// the three users.
std::string storeJson()
{
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    std::string logs;
    std::string clips;
    for (int i = 0; i < 300; ++i) {
        char time[16];
        std::snprintf(time, sizeof(time), "T10:%02d:%02d", i / 60, i % 60);
        const char* type = i % 2 == 0 ? "Login" : "Logout";
        const std::string number = std::to_string(i);
        const char* comma = logs.empty() ? "" : ",";
        logs += std::string(comma) + "{\"time\": \"" + today + time + "\", \"userName\": \"" + kUsers[i % 3] +
                "\", \"mainType\": \"Operation Log\", \"logType\": \"" + type + "\", \"detailInfo\": \"entry " +
                number + "\", \"videoFileGUID\": \"V" + number + "\"}";
        clips += std::string(comma) + "{\"type\": 1, \"guid\": \"V" + number + "\", \"path\": \"/clips/" + number +
                 ".mp4\"}";
    }
    return "{\"logDataList\": [" + logs + "], \"localFileList\": [" + clips +
           "], \"userInfoList\": [{\"guid\": \"U1\", \"sname\": \"admin\", \"type\": 0}, "
           "{\"guid\": \"U2\", \"sname\": \"guard\", \"type\": 1}, {\"guid\": \"U3\", \"sname\": \"operator\", \"type\": 2}]}";
}

// The search window's size in these tests: wide enough to show every column.
const QSize kWindowSize(2200, 815);

// Where the controls are in a filter popup of the given values.
struct PopupPlaces {
    std::vector<QPoint> rows;
    QPoint confirm;
};

PopupPlaces popupPlaces(const std::vector<std::string>& values)
{
    Log::CLogFilterWidget popup(Log::CClientLogModel::LogDescriptionColumn, nullptr);
    popup.setItems(values);
    popup.show();
    const VexaGUIToolkit::CTableWidget* list = popup.treeView();
    PopupPlaces places;
    for (int row = 0; row < list->rowCount(); ++row) {
        places.rows.push_back(list->viewport()->mapTo(&popup, list->visualItemRect(list->item(row, 0)).center()));
    }
    places.confirm = popup.confirmButton()->mapTo(&popup, popup.confirmButton()->rect().center());
    popup.hide();
    return places;
}

// Where the controls are in a search window of the given size, with rows (so with filter icons
// and clip icons): the same window made here, laid out the same way.
struct Places {
    QPoint search;
    QPoint next;
    QPoint userNameHeader;   // the user-name column's label (a sort click)
    QPoint logTypeFilter;    // the filter icon of the log-description column (its "logTypeList")
    std::vector<QPoint> clipIcons;  // the Operation cells of the first rows
};

Places placesIn(const QSize& size)
{
    Log::CLocalLogWidget window{Log::LogFetches()};  // for its layout only: it fetches nothing
    window.resize(size);
    std::vector<protocol::LogData> rows(3);
    for (protocol::LogData& row : rows) {
        row.videoFileGUID = "V";
    }
    window.model()->setLogData(rows);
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
    VexaGUIToolkit::CTableView* view = window.table()->GetTableView();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const QRect cell = view->visualRect(window.proxy()->index(row, Log::CClientLogModel::OperationColumn));
        EXPECT_TRUE(view->viewport()->rect().contains(cell)) << "the Operation column is not shown whole";
        places.clipIcons.push_back(inWindow(view->viewport(), cell.center()));
    }
    window.hide();
    return places;
}

// The clips the player stand-in was started for, from its record, each once, in the order of
// their first start.
std::vector<std::string> playedClips(const std::string& record)
{
    std::vector<std::string> clips;
    if (!fs::exists(record)) {
        return clips;
    }
    // A line the player is still writing is not read.
    const QStringList lines =
        QString::fromStdString(support::wholeLines(support::readFile(record))).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const protocol::JsonPtr started(cJSON_Parse(line.toStdString().c_str()));
        if (!started) {
            continue;
        }
        const std::vector<const cJSON*> arguments =
            elements(cJSON_GetObjectItemCaseSensitive(started.get(), "arguments"));
        const std::string clip = arguments.empty() ? std::string() : cJSON_GetStringValue(arguments.back());
        if (std::find(clips.begin(), clips.end(), clip) == clips.end()) {
            clips.push_back(clip);
        }
    }
    return clips;
}

// The real program on its own X display with a screen of the given size, started by the real
// framework-host with a store of 300 operation logs of today (two log types, alternating), its
// search window shown (startAndShow).
class ViewerOnDisplay : public ::testing::Test {
protected:
    explicit ViewerOnDisplay(const char* screen) : display{installation.dir() + "/xvfb.out", screen} {}

    void startAndShow()
    {
        ASSERT_FALSE(display.name().empty()) << support::readFile(installation.dir() + "/xvfb.out");
        onDisplay.emplace("DISPLAY", display.name());
        xcb.emplace("QT_QPA_PLATFORM", std::string("xcb"));
        playerRecord.emplace("VS_PLAYER_RECORD", installation.dir() + "/player.jsonl");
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
    }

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

    hosttest::Installation installation;
    VirtualDisplay display;
    std::optional<support::Env> onDisplay;
    std::optional<support::Env> xcb;
    std::optional<support::Env> playerRecord;
    std::optional<hosttest::HostProcess> host;
    std::optional<hosttest::GatewayClient> gateway;
    std::string window;
};

// On a screen wide enough for every column, the search window made that wide.
class LogViewerOnScreen : public ViewerOnDisplay {
protected:
    LogViewerOnScreen() : ViewerOnDisplay("2400x900x24") {}

    void SetUp() override
    {
        startAndShow();
        if (HasFatalFailure()) {
            return;
        }
        const QString width = QString::number(kWindowSize.width());
        const QString height = QString::number(kWindowSize.height());
        xdotool(display.name(), {"windowsize", QString::fromStdString(window), width, height});
        ASSERT_TRUE(support::eventually([&] {
            return xdotool(display.name(), {"getwindowgeometry", QString::fromStdString(window)})
                       .find(QString("Geometry: %1x%2").arg(width, height).toStdString()) != std::string::npos;
        }));
        places = placesIn(kWindowSize);
    }

    std::vector<protocol::LogCodition> sent() const { return searches(*gateway); }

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

    // Opens the log-description column's filter popup; its window id, empty when it did not open.
    std::string openLogTypePopup()
    {
        std::string popup;
        if (!clickUntil(places.logTypeFilter, [&] { return !(popup = visibleWindows("^Frame$")).empty(); })) {
            return std::string();
        }
        return popup.substr(0, popup.find('\n'));
    }

    void clickIn(const std::string& popup, const QPoint& at)
    {
        xdotool(display.name(), {"mousemove", "--window", QString::fromStdString(popup), QString::number(at.x()),
                                 QString::number(at.y()), "click", "1"});
    }

    // Waits until the viewer has told the framework of `count` operations.
    bool operationsLogged(size_t count) const
    {
        return support::eventually([&] {
            size_t logged = 0;
            const protocol::JsonPtr notifications = gateway->getJson("/host/notifications");
            for (const cJSON* entry : elements(notifications.get())) {
                logged += text(entry, "component") == "Log.C" && text(entry, "type") == "operationLog" ? 1 : 0;
            }
            return logged >= count;
        });
    }

    // The clips of the first rows shown, read by clicking each row's clip icon.
    std::vector<std::string> clipsOfFirstRows()
    {
        const std::string record = installation.dir() + "/player.jsonl";
        const size_t before = playedClips(record).size();
        for (size_t row = 0; row < places.clipIcons.size(); ++row) {
            if (!clickUntil(places.clipIcons[row], [&] { return playedClips(record).size() > before + row; })) {
                ADD_FAILURE() << "row " << row << " started no player";
                break;
            }
        }
        const std::vector<std::string> clips = playedClips(record);
        return std::vector<std::string>(clips.begin() + static_cast<std::ptrdiff_t>(before), clips.end());
    }

    Places places;
};

TEST_F(LogViewerOnScreen, AClickOnSearchShowsTheFirstPageAndTheNextButtonFetchesTheSecond)
{
    ASSERT_TRUE(clickUntilSent(places.search, 1));  // Search waits for the user list
    const protocol::LogCodition first = sent().front();
    EXPECT_TRUE(first.isQuery);
    EXPECT_EQ(first.logQueryCondition.userGUIDList, (std::vector<std::string>{"U1", "U2", "U3"}));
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
    ASSERT_TRUE(clickUntilSent(places.search, 1));  // Search waits for the user list
    // The search's own operation-log entry is in the store before the sort, so every later
    // request finds it.
    ASSERT_TRUE(operationsLogged(1));
    // Sort by user name (a first click sorts ascending).
    ASSERT_TRUE(clickUntilSent(places.userNameHeader, 2));
    EXPECT_EQ(sent().back().logFilterCondition.sortRole, "userName");
    EXPECT_FALSE(sent().back().logFilterCondition.descending);

    // The log-description popup: all but "Logout" unticked, then OK.
    const PopupPlaces inPopup = popupPlaces({"Log Search", "Login", "Logout"});
    const std::string popup = openLogTypePopup();
    ASSERT_FALSE(popup.empty());
    for (int row : {0, 1}) {
        clickIn(popup, inPopup.rows[row]);
        xdotool(display.name(), {"key", "space"});
    }
    clickIn(popup, inPopup.confirm);
    ASSERT_TRUE(support::eventually([&] { return sent().size() == 3; }));
    EXPECT_EQ(sent().back().logFilterCondition.logTypeList, std::vector<std::string>{"Logout"});

    // The next page: the 150 logouts sorted by user name are 50 of each user, so the second page
    // holds the operator's (entries 5, 11, 17, ...); unsorted it would mix the users, unfiltered
    // it would hold the guard's.
    ASSERT_TRUE(clickUntilSent(places.next, 4));
    EXPECT_TRUE(sent().back().logFilterCondition.pageChangeOnly);
    EXPECT_EQ(sent().back().logFilterCondition.pageNo, 2);
    const std::vector<std::string> clips = clipsOfFirstRows();
    ASSERT_EQ(clips.size(), places.clipIcons.size());
    for (const std::string& clip : clips) {
        const int entry = std::stoi(clip.substr(std::string("/clips/").size()));
        EXPECT_EQ(entry % 6, 5) << clip << ": not an operator's logout";
    }
}

TEST_F(LogViewerOnScreen, ASecondSearchFindsTheFirstAsAnOperationLogEntry)
{
    ASSERT_TRUE(clickUntilSent(places.search, 1));  // Search waits for the user list
    // The viewer tells the framework of the search once it has its answer.
    ASSERT_TRUE(operationsLogged(1));

    ASSERT_TRUE(clickUntilSent(places.search, 2));
    EXPECT_TRUE(sent().back().isQuery);
    // The log-description popup offers what the second search found: the first search's entry
    // with the others; OK with every value ticked asks for them all.
    const std::string popup = openLogTypePopup();
    ASSERT_FALSE(popup.empty());
    clickIn(popup, popupPlaces({"Log Search", "Login", "Logout"}).confirm);
    ASSERT_TRUE(support::eventually([&] { return sent().size() == 3; }));
    EXPECT_EQ(sent().back().logFilterCondition.logTypeList,
              (std::vector<std::string>{"Log Search", "Login", "Logout"}));
}

// The window's place on the screen, as the X server has it ("Position: X,Y" and "Geometry: WxH").
QRect windowGeometry(const std::string& described)
{
    const QString text = QString::fromStdString(described);
    const QRegularExpressionMatch position = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(text);
    const QRegularExpressionMatch size = QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(text);
    if (!position.hasMatch() || !size.hasMatch()) {
        return QRect();
    }
    return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

// On a screen smaller than the form (1155 x 815), the search window opens whole within it, so
// Search and the pager are on the screen (there is no window manager: the screen is all available).
class LogViewerOnSmallScreen : public ViewerOnDisplay {
protected:
    LogViewerOnSmallScreen() : ViewerOnDisplay("1024x768x24") {}
};

TEST_F(LogViewerOnSmallScreen, TheSearchWindowOpensWithinTheScreen)
{
    startAndShow();
    ASSERT_FALSE(HasFatalFailure());
    const std::string described = xdotool(display.name(), {"getwindowgeometry", QString::fromStdString(window)});
    const QRect frame = windowGeometry(described);
    ASSERT_FALSE(frame.isEmpty()) << described;
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(frame)) << described;
}

}  // namespace
