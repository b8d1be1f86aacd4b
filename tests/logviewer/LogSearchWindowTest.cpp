// The log search window against a scripted framework: the conditions it sends for a search, a
// page, a sort and a column filter, what it shows of the replies, the capture and clip of a row,
// the backups, the calendar and the user switch.
#include "ui/LogSearch/LocalLogWidget.h"

#include "QtTestSupport.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "JSONStruct/JsonText.h"
#include "host/InProcessHost.h"
#include "ipcbridge/IpcBridge.h"
#include "logical/Communication/IpcBridgePackage.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "JSONStruct/LogRecords.h"
#include "keel/Error.h"
#include "keel/FileUtil.h"
#include "keel/LogCapture.h"
#include "keel/Singleton.h"
#include "tessera/ConfigMgr.h"
#include "tessera/Delegates.h"
#include "ui/LogFile/LoadLogFile.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "ui/LogSearch/LogBackup.h"
#include "logdata/ClientLogModel.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/ChaseDialog.h"
#include "vexaguitoolkit/LineEdits.h"
#include "vexaguitoolkit/MutilColumnFilterProxyModel.h"
#include "vexaguitoolkit/NepaliCalendar.h"
#include "ui/Widgets/ProcessUtil.h"
#include "vexaguitoolkit/RangeDateTimeEdit.h"
#include "vexaguitoolkit/SnapShotDialog.h"
#include "vexaguitoolkit/TableViews.h"
#include "vexaguitoolkit/CalendarManager.h"
#include "vexaguitoolkit/ItemDataRole.h"
#include "vexaguitoolkit/ObjectSingleton.h"
#include "viewdeck/LocalLogManager.h"
#include "viewdeck/PermissionManager.h"
#include "viewdeck/Translations.h"
#include "ui/Widgets/InformationMgr.h"
#include "support/ScratchFolder.h"

#include <cJSON.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTest>
#include <QTimeEdit>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using courier::RequestKind;
using logviewertest::logEntry;
using logviewertest::ShippedTexts;
using logviewertest::takeNotices;
using Strings = std::vector<std::string>;

std::string printed(const protocol::IJSONStruct& record)
{
    cJSON* json = record.ToJson();
    char* text = cJSON_PrintUnformatted(json);
    std::string result = text;
    cJSON_free(text);
    cJSON_Delete(json);
    return result;
}

// The framework as the tests script it: answers each of the log viewer's requests by its URL with
// the reply data set for it, or fails it; keeps every request body. Called from the GUI thread
// and from the search worker.
class ScriptedFramework : public courier::IHTTPClient {
public:
    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bodies[params.url].push_back(params.body);
        const auto failure = m_failing.find(params.url);
        if (failure != m_failing.end() && failure->second != 0) {
            Keel::Error::SetLastError(Keel::Error::ErrorCode(67, failure->second));
            return false;
        }
        const auto refusal = m_refusals.find(params.url);
        if (refusal != m_refusals.end()) {
            // As the IPC client hands on a reply with a failure code: its body, false, the code.
            rsp.headers["Content-Type"] = courier::kJsonContentType;
            rsp.body = "{\"code\": \"60-10\", \"msg\": \"" + refusal->second + "\"}";
            Keel::Error::SetLastError(Keel::Error::ErrorCode(60, 10));
            return false;
        }
        rsp.headers["Content-Type"] = courier::kJsonContentType;
        rsp.body = "{\"code\": \"0-0\", \"msg\": \"\", \"data\": " + m_replies[params.url] + "}";
        return true;
    }

    void answer(RequestKind kind, const protocol::IJSONStruct& data)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[courier::route(kind).path] = printed(data);
    }
    // Fails kind as the IPC link does, with its error number (1015: no answer in time; 1008: the
    // link broke), or answers it again.
    void fail(RequestKind kind, bool failing, int error = 1015)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failing[courier::route(kind).path] = failing ? error : 0;
    }
    // Answers kind with a failure code and message.
    void refuse(RequestKind kind, const std::string& message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusals[courier::route(kind).path] = message;
    }
    size_t count(RequestKind kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bodies[courier::route(kind).path].size();
    }
    // The record sent with the last request of kind as it came, unformatted; empty before any.
    std::string lastSent(RequestKind kind, const char* root)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::vector<std::string>& bodies = m_bodies[courier::route(kind).path];
        if (bodies.empty()) {
            return std::string();
        }
        cJSON* body = cJSON_Parse(bodies.back().c_str());
        char* text = cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(body, root));
        const std::string result = text != nullptr ? text : "";
        cJSON_free(text);
        cJSON_Delete(body);
        return result;
    }
    // The record sent with the last request of kind, parsed back.
    template <class Record>
    Record last(RequestKind kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Record record;
        const std::vector<std::string>& bodies = m_bodies[courier::route(kind).path];
        if (!bodies.empty()) {
            cJSON* root = cJSON_Parse(bodies.back().c_str());
            record.Parse(cJSON_GetObjectItemCaseSensitive(root, record.name()));
            cJSON_Delete(root);
        }
        return record;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_bodies;
    std::map<std::string, std::string> m_replies;
    std::map<std::string, int> m_failing;
    std::map<std::string, std::string> m_refusals;
};

protocol::UserInfo user(int type, const std::string& guid, const std::string& name)
{
    protocol::UserInfo info;
    info.type = type;
    info.guid = guid;
    info.sname = name;
    return info;
}

// A search reply: the entries, the total, the page and the values offered per column.
protocol::LogFilterConditionSupportedData page(std::vector<protocol::LogData> logs, int total, int pageNo)
{
    protocol::LogFilterConditionSupportedData data;
    data.logDataList = std::move(logs);
    data.total = total;
    data.pageNo = pageNo;
    data.pageSize = 100;
    data.logFilterConditionSupported.userNameList = {"admin", "guest"};
    data.logFilterConditionSupported.logTypeList = {"login"};
    data.logFilterConditionSupported.detailList = {"d1", "d2", "d3"};
    return data;
}

// A page as the framework answers a page change: no offered filter values.
protocol::LogFilterConditionSupportedData pageOnly(std::vector<protocol::LogData> logs, int total, int pageNo)
{
    protocol::LogFilterConditionSupportedData data = page(std::move(logs), total, pageNo);
    data.logFilterConditionSupported = protocol::LogFilterConditionSupported();
    return data;
}

// Translates the window's keys it is given, while it lives.
class KeyTranslator : public QTranslator {
public:
    explicit KeyTranslator(std::map<std::string, QString> texts) : m_texts(std::move(texts))
    {
        QCoreApplication::installTranslator(this);
    }
    ~KeyTranslator() override { QCoreApplication::removeTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        const auto found = m_texts.find(source);
        return found != m_texts.end() ? found->second : QString();
    }

private:
    std::map<std::string, QString> m_texts;
};

bool sameSearchIcon(const QVariant& value, const char* resource)
{
    return value.value<QPixmap>().toImage() == QPixmap(resource).toImage();
}

// The client libraries the window writes its operation log and asks its permission through.
void initClientLibraries()
{
    static tessera::CLocalLogDelegate operationLog;
    Keel::CSingleton<ViewDeck::CLocalLogManager>::Instance().init(&operationLog);
    VexaGUIToolkit::CObjectSingleton<ViewDeck::CPermissionManager>::Instance()->init(new tessera::CUserConfigDelegate);
}

// A window over the communication layer, once its user list is in.
std::unique_ptr<Log::CLocalLogWidget> makeWindow()
{
    auto made = std::make_unique<Log::CLocalLogWidget>(Log::courierLogFetches());
    QSignalSpy loaded(made.get(), &Log::CLocalLogWidget::signalUsersLoaded);
    EXPECT_TRUE(loaded.wait(support::kPatienceMs));
    return made;
}

class LogSearchWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initClientLibraries(); }

    void SetUp() override
    {
        VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Gregorian);
        framework = new ScriptedFramework;
        ASSERT_TRUE(courier::CourierInit({framework, nullptr}));
        protocol::UserInfoListData users;
        users.userInfoList = {user(2, "g-guest", "guest"), user(0, "g-admin", "admin"), user(1, "g-op", "operator")};
        framework->answer(RequestKind::AllUserBasicInfo, users);
        framework->answer(RequestKind::SearchFilterLogs, page({logEntry("1", "System Log"), logEntry("2", "Operation Log")}, 2, 1));
        window = makeWindow();
        takeNotices();
    }


    void TearDown() override
    {
        window.reset();
        Keel::ProcessUtil::SetLauncher(nullptr);
        courier::CourierUnInit();
    }

    // Runs a request from the window and waits until its reply is in the table.
    void search()
    {
        QSignalSpy shown(window->model(), &QAbstractItemModel::modelReset);
        window->onSearchBtnClicked();
        ASSERT_TRUE(shown.count() > 0 || shown.wait(support::kPatienceMs));
    }

    protocol::LogCodition lastCondition() { return framework->last<protocol::LogCodition>(RequestKind::SearchFilterLogs); }

    QStringList shownColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < window->proxy()->rowCount(); ++row) {
            texts << window->proxy()->index(row, column).data().toString();
        }
        return texts;
    }

    ScriptedFramework* framework = nullptr;  // owned by courier
    std::unique_ptr<Log::CLocalLogWidget> window;
};

TEST_F(LogSearchWindow, HasTheFormsObjectsTextsAndUsersSortedByType)
{
    EXPECT_EQ(window->objectName(), "CLocalLogWidgetClass");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    for (const char* name : {"contentwidget", "m_pLeftWidget", "pTimeLabel", "m_pPushButtonSearch",
                             "m_pLineEditDateRange", "pUserNameLabel", "pLogTyleLabel", "m_pComboBoxUser",
                             "m_pCheckBoxSystemLog", "m_pCheckBoxOperatorLog", "m_widgetGap", "m_pBtnShrink",
                             "m_pRightWidget", "m_pTableLog", "m_pToolBtnLogbackup",
                             "m_pLineEditSearch"}) {
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    }
    EXPECT_EQ(window->findChild<QPushButton*>("m_pPushButtonSearch")->text(), "Search");
    EXPECT_EQ(window->findChild<QPushButton*>("m_pToolBtnLogbackup")->text(), "LogBackups");
    EXPECT_TRUE(window->systemLogBox()->isChecked());
    EXPECT_TRUE(window->operationLogBox()->isChecked());
    EXPECT_TRUE(window->leftWidget()->isEnabled());
    EXPECT_TRUE(window->rightWidget()->isEnabled());
    // The processing dialog's animations of a search and of a backup.
    for (const char* animation : {":/VexaGUIToolkit/Dialog/Images/Dialog/Loading.gif",
                                  ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif"}) {
        EXPECT_TRUE(QMovie(animation).isValid()) << animation;
    }

    QComboBox* users = window->userBox();
    ASSERT_EQ(users->count(), 4);
    EXPECT_EQ(users->itemText(0), "All");
    EXPECT_EQ(users->itemData(0).toString(), "All");
    EXPECT_EQ(users->itemText(1), "admin");
    EXPECT_EQ(users->itemData(1).toString(), "g-admin");
    EXPECT_EQ(users->itemText(2), "operator");
    EXPECT_EQ(users->itemText(3), "guest");

    QDateTime start;
    QDateTime end;
    window->dateRange()->GetDateTimeRange(start, end);
    EXPECT_EQ(start, QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    EXPECT_EQ(end, QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

TEST_F(LogSearchWindow, ASearchForAllUsersSendsTheWholeQueryAndShowsTheFirstPage)
{
    Keel::LogCapture log;
    search();

    const protocol::LogCodition sent = lastCondition();
    EXPECT_TRUE(sent.isQuery);
    EXPECT_EQ(sent.logQueryCondition.userGUIDList, (Strings{"g-admin", "g-op", "g-guest"}));
    EXPECT_EQ(sent.logQueryCondition.logType, 3);
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(sent.logQueryCondition.beginTime, today + "T00:00:00");
    EXPECT_EQ(sent.logQueryCondition.endTime, today + "T23:59:59");
    const protocol::LogFilterCondition& filter = sent.logFilterCondition;
    EXPECT_EQ(filter.pageSize, window->table()->GetPageSize());
    EXPECT_EQ(filter.pageNo, 1);
    EXPECT_FALSE(filter.pageChangeOnly);
    EXPECT_EQ(filter.sortRole, "time");
    EXPECT_TRUE(filter.descending);
    EXPECT_TRUE(filter.userNameList.empty() && filter.detailList.empty() && filter.logTypeList.empty());

    EXPECT_EQ(shownColumn(Log::CClientLogModel::OperationTimeColumn), (QStringList{"time1", "time2"}));
    EXPECT_EQ(window->table()->GetTotal(), 2);
    EXPECT_TRUE(sameSearchIcon(window->model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole),
                         ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg"));
    EXPECT_TRUE(log.has(Keel::LogLevel::Info, "Operation log [1300]."));
}

TEST_F(LogSearchWindow, TheLogKindsAndTheChosenUserMakeTheQuery)
{
    struct Case {
        bool system;
        bool operation;
        int user;  // index in the user box
        int logType;
        Strings guids;
    };
    const Case cases[] = {
        {false, false, 0, 0, {"g-admin", "g-op", "g-guest"}},
        {true, false, 2, 1, {"g-op"}},
        {false, true, 3, 2, {"g-guest"}},
    };
    for (const Case& c : cases) {
        window->systemLogBox()->setChecked(c.system);
        window->operationLogBox()->setChecked(c.operation);
        window->userBox()->setCurrentIndex(c.user);
        search();
        const protocol::LogCodition sent = lastCondition();
        EXPECT_EQ(sent.logQueryCondition.logType, c.logType);
        EXPECT_EQ(sent.logQueryCondition.userGUIDList, c.guids);
    }
}

TEST_F(LogSearchWindow, PagingAndSortingReuseTheLastQuery)
{
    window->userBox()->setCurrentIndex(1);
    search();
    window->userBox()->setCurrentIndex(2);  // not searched yet: no effect on paging
    Keel::LogCapture log;

    framework->answer(RequestKind::SearchFilterLogs, page({logEntry("7", "System Log")}, 250, 3));
    window->onPageInfoChanged(100, 3);
    protocol::LogCodition sent = lastCondition();
    EXPECT_FALSE(sent.isQuery);
    EXPECT_EQ(sent.logQueryCondition.userGUIDList, (Strings{"g-admin"}));
    EXPECT_EQ(sent.logFilterCondition.pageSize, 100);
    EXPECT_EQ(sent.logFilterCondition.pageNo, 3);
    EXPECT_TRUE(sent.logFilterCondition.pageChangeOnly);
    EXPECT_EQ(sent.logFilterCondition.sortRole, "time");
    EXPECT_TRUE(sent.logFilterCondition.descending);
    EXPECT_EQ(shownColumn(0), (QStringList{"time7"}));
    EXPECT_EQ(window->table()->GetPageNo(), 3);

    window->onTableHeaderClicked(3);
    sent = lastCondition();
    EXPECT_FALSE(sent.isQuery);
    EXPECT_EQ(sent.logFilterCondition.sortRole, "subType");
    EXPECT_EQ(sent.logFilterCondition.pageNo, 1);
    EXPECT_FALSE(sent.logFilterCondition.pageChangeOnly);
    EXPECT_EQ(sent.logFilterCondition.descending, window->table()->GetSortOrder() == Qt::DescendingOrder);

    const size_t requests = framework->count(RequestKind::SearchFilterLogs);
    window->onTableHeaderClicked(Log::CClientLogModel::OperationColumn);
    EXPECT_EQ(framework->count(RequestKind::SearchFilterLogs), requests);
    EXPECT_FALSE(log.has(Keel::LogLevel::Info, "Operation log [1300]."));
}

TEST_F(LogSearchWindow, BeforeAnyRowsHeaderClicksAndPopupsDoNothing)
{
    window->onTableHeaderClicked(3);
    window->onHeadPixmapClicked(1);
    EXPECT_EQ(framework->count(RequestKind::SearchFilterLogs), 0u);
    EXPECT_EQ(window->popup(1), nullptr);
}

// The "logCodition" the framework gets, key by key as it is sent.
std::string sentCondition(bool isQuery, const std::string& users, int logType, int pageSize, int pageNo,
                          bool pageChangeOnly, const std::string& sortRole, bool descending,
                          const std::string& detailList = "[]")
{
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
    return "{\"isQuery\":" + flag(isQuery) + ",\"logQueryCondition\":{\"userGUIDList\":" + users +
           ",\"beginTime\":\"" + today + "T00:00:00\",\"endTime\":\"" + today +
           "T23:59:59\",\"logType\":" + std::to_string(logType) + "},\"logFilterCondition\":{\"pageSize\":" +
           std::to_string(pageSize) + ",\"pageNo\":" + std::to_string(pageNo) +
           ",\"pageChangeOnly\":" + flag(pageChangeOnly) + ",\"filterKeyWord\":\"\",\"sortRole\":\"" + sortRole +
           "\",\"descending\":" + flag(descending) +
           ",\"mainTypeList\":[],\"logTypeList\":[],\"operateBeginTime\":\"\",\"operateEndTime\":\"\","
           "\"userNameList\":[],\"deviceNameList\":[],\"deviceCategoryList\":[],\"groupNameList\":[],"
           "\"elementNameList\":[],\"elementTypeList\":[],\"detailList\":" + detailList + "}}";
}

TEST_F(LogSearchWindow, TheFrameworkGetsExactlyTheseConditionsAndTheWindowShowsEachAnswer)
{
    const std::string allUsers = "[\"g-admin\",\"g-op\",\"g-guest\"]";
    const char* const kFilter = ":/VexaGUIToolkit/Tree/Images/Tree/filter.svg";
    const char* const kNoFilter = ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg";
    window->resize(1155, 815);
    window->show();
    VexaGUIToolkit::CHeaderView* header = window->table()->GetTableView()->GetHeaderView();
    const auto choose = [this](const QStringList& keep) {
        window->onHeadPixmapClicked(Log::CClientLogModel::DetailInfoColumn);
        Log::CLogFilterWidget* popup = window->popup(Log::CClientLogModel::DetailInfoColumn);
        for (int row = 0; row < popup->treeView()->rowCount(); ++row) {
            QTableWidgetItem* item = popup->treeView()->item(row, 0);
            item->setCheckState(keep.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
        return popup;
    };

    struct Step {
        const char* name;
        std::function<void()> act;
        protocol::LogFilterConditionSupportedData answer;
        std::string condition;
        QStringList rows;  // column 0 of the rows shown after the answer
        const char* detailIcon;
        QString pager;
        bool searchLogged;  // operation-log code 1300, once
    };
    const Step steps[] = {
        {"a search for all users and both kinds", [this] { window->onSearchBtnClicked(); },
         page({logEntry("1", "System Log"), logEntry("2", "Operation Log")}, 250, 1),
         sentCondition(true, allUsers, 3, 100, 1, false, "time", true), {"time1", "time2"}, kNoFilter,
         "1/3 (250)", true},
        {"a search for neither kind",
         [this] {
             window->systemLogBox()->setChecked(false);
             window->operationLogBox()->setChecked(false);
             window->onSearchBtnClicked();
         },
         page({}, 0, 1), sentCondition(true, allUsers, 0, 100, 1, false, "time", true), {}, nullptr, "1/1 (0)",
         true},
        {"the search again with both kinds",
         [this] {
             window->systemLogBox()->setChecked(true);
             window->operationLogBox()->setChecked(true);
             window->onSearchBtnClicked();
         },
         page({logEntry("1", "System Log"), logEntry("2", "Operation Log")}, 250, 1),
         sentCondition(true, allUsers, 3, 100, 1, false, "time", true), {"time1", "time2"}, kNoFilter,
         "1/3 (250)", true},
        {"page 3 of size 100", [this] { window->onPageInfoChanged(100, 3); },
         pageOnly({logEntry("201", "System Log")}, 250, 3),
         sentCondition(false, allUsers, 3, 100, 3, true, "time", true), {"time201"}, kNoFilter, "3/3 (250)",
         false},
        {"a click on the log-type column's header",
         [header] {
             const int left = header->sectionViewportPosition(Log::CClientLogModel::LogTypeColumn);
             QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(left + 4, header->height() / 2));
         },
         page({logEntry("3", "Operation Log"), logEntry("4", "System Log")}, 250, 1),
         sentCondition(false, allUsers, 3, 100, 1, false, "mainType", false), {"time3", "time4"}, kNoFilter,
         "1/3 (250)", false},
        // A filter keeps the sort in force. A page of the filtered rows names only the query and
        // the page (the framework keeps the sort and the filter of its last search); its reply
        // offers no values, and the popup keeps those it had.
        {"two values of the detail column", [&] { choose({"d1", "d3"})->onConfirmBtnClicked(); },
         page({logEntry("5", "System Log")}, 150, 1),
         sentCondition(false, allUsers, 3, 100, 1, false, "mainType", false, "[\"d1\",\"d3\"]"), {"time5"},
         kFilter, "1/2 (150)", false},
        {"page 2 of the filtered rows", [this] { window->onPageInfoChanged(100, 2); },
         pageOnly({logEntry("6", "System Log")}, 150, 2),
         sentCondition(false, allUsers, 3, 100, 2, true, "time", true), {"time6"}, kFilter, "2/2 (150)", false},
        {"the detail column's reset", [&] { choose({})->onCancelSelect(); },
         page({logEntry("3", "Operation Log"), logEntry("4", "System Log")}, 250, 1),
         sentCondition(false, allUsers, 3, 100, 1, false, "mainType", false), {"time3", "time4"}, kNoFilter,
         "1/3 (250)", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        framework->answer(RequestKind::SearchFilterLogs, step.answer);
        Keel::LogCapture log;
        QSignalSpy shown(window->model(), &QAbstractItemModel::modelReset);
        step.act();
        ASSERT_TRUE(shown.count() > 0 || shown.wait(support::kPatienceMs));
        EXPECT_EQ(framework->lastSent(RequestKind::SearchFilterLogs, "logCodition"), step.condition);
        EXPECT_EQ(shownColumn(Log::CClientLogModel::OperationTimeColumn), step.rows);
        const QVariant icon =
            window->model()->headerData(Log::CClientLogModel::DetailInfoColumn, Qt::Horizontal,
                                        VexaGUIToolkit::HeaderFilterIconRole);
        if (step.detailIcon == nullptr) {
            EXPECT_TRUE(icon.value<QPixmap>().isNull());
        } else {
            EXPECT_TRUE(sameSearchIcon(icon, step.detailIcon));
        }
        EXPECT_EQ(window->findChild<QLabel*>("pagerLabel")->text(), step.pager);
        EXPECT_EQ(log.count(Keel::LogLevel::Info, "Operation log [1300]."), step.searchLogged ? 1u : 0u);
    }
    // The arrow stayed on the column sorted by, and the reset popup offers every value ticked:
    // the values offered before the page, which offered none.
    EXPECT_EQ(header->sortIndicatorSection(), Log::CClientLogModel::LogTypeColumn);
    const VexaGUIToolkit::CTableWidget* detail = window->popup(Log::CClientLogModel::DetailInfoColumn)->treeView();
    QStringList offered;
    for (int row = 0; row < detail->rowCount(); ++row) {
        offered << detail->item(row, 0)->text();
        EXPECT_EQ(detail->item(row, 0)->checkState(), Qt::Checked) << row;
    }
    EXPECT_EQ(offered, (QStringList{"d1", "d2", "d3"}));
    EXPECT_TRUE(detail->IsHeaderChecked());
}

TEST_F(LogSearchWindow, EverySortableColumnShowsItsSortArrowBesideTheFilterIcon)
{
    window->resize(1155, 815);
    window->show();
    search();
    VexaGUIToolkit::CHeaderView* header = window->table()->GetTableView()->GetHeaderView();
    // A section as drawn, its filter icon blanked, so only what lies beside the icon counts.
    const auto section = [&](int column) {
        const QRect place(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
        QImage image = header->viewport()->grab(place).toImage();
        QRect icon = header->filterIconRect(column).translated(-place.x(), 0);
        QPainter(&image).fillRect(icon, Qt::black);
        return image;
    };
    for (int column = Log::CClientLogModel::UserNameColumn; column <= Log::CClientLogModel::DetailInfoColumn;
         ++column) {
        SCOPED_TRACE(column);
        window->table()->GetTableView()->scrollTo(window->proxy()->index(0, column));
        ASSERT_FALSE(header->filterIconRect(column).isEmpty());
        header->setSortIndicator(Log::CClientLogModel::OperationTimeColumn, Qt::DescendingOrder);
        const QImage unsorted = section(column);
        header->setSortIndicator(column, Qt::DescendingOrder);
        EXPECT_NE(section(column), unsorted) << "no arrow beside the filter icon";
    }
}

TEST_F(LogSearchWindow, APopupOpenedWithoutAButtonLeavesItsColumnUnfiltered)
{
    search();
    window->onHeadPixmapClicked(Log::CClientLogModel::UserNameColumn);
    window->popup(Log::CClientLogModel::UserNameColumn)->treeView()->item(0, 0)->setCheckState(Qt::Unchecked);
    window->popup(Log::CClientLogModel::UserNameColumn)->hide();  // a click outside
    window->onHeadPixmapClicked(Log::CClientLogModel::DetailInfoColumn);
    window->popup(Log::CClientLogModel::DetailInfoColumn)->onConfirmBtnClicked();
    const protocol::LogCodition sent = lastCondition();
    EXPECT_EQ(sent.logFilterCondition.detailList, (Strings{"d1", "d2", "d3"}));
    EXPECT_TRUE(sent.logFilterCondition.userNameList.empty());
    EXPECT_TRUE(window->model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole).isValid());
    EXPECT_TRUE(sameSearchIcon(window->model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole),
                         ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg"));

    // A new search drops the popups and the filters.
    search();
    EXPECT_EQ(window->popup(Log::CClientLogModel::DetailInfoColumn), nullptr);
    window->onTableHeaderClicked(Log::CClientLogModel::UserNameColumn);
    EXPECT_TRUE(lastCondition().logFilterCondition.detailList.empty());
}

TEST_F(LogSearchWindow, AFailedRequestLeavesTheTableAndSaysSoWithTheFrameworksReason)
{
    search();
    framework->fail(RequestKind::SearchFilterLogs, true);
    const std::pair<std::function<void()>, QString> requests[] = {
        {[this] { window->onPageInfoChanged(100, 2); }, "ThePageRequestFailed"},
        {[this] { window->onSearchBtnClicked(); }, "TheSearchFailed"},
        {[this] { window->onTableHeaderClicked(Log::CClientLogModel::UserNameColumn); },
         "TheFilterOrSortRequestFailed"},
    };
    for (const auto& [request, failed] : requests) {
        SCOPED_TRACE(failed.toStdString());
        request();
        EXPECT_EQ(shownColumn(0), (QStringList{"time1", "time2"}));
        EXPECT_EQ(window->table()->GetPageNo(), 1);
        EXPECT_EQ(window->table()->GetSortColumn(), Log::CClientLogModel::OperationTimeColumn);
        EXPECT_EQ(takeNotices(),
                  QStringList{failed + "\nTheFrameworkDidNotAnswerInTime\nTheTableStillShowsThePreviousResult"});
    }
    framework->fail(RequestKind::SearchFilterLogs, false);
    framework->refuse(RequestKind::SearchFilterLogs, "the log store is being rebuilt");
    window->onPageInfoChanged(100, 2);
    EXPECT_EQ(takeNotices(), QStringList{"ThePageRequestFailed\nthe log store is being rebuilt\n"
                                         "TheTableStillShowsThePreviousResult"});
    framework->fail(RequestKind::SearchFilterLogs, true, 1008);  // the link broke
    window->onPageInfoChanged(100, 2);
    EXPECT_EQ(takeNotices(), QStringList{"ThePageRequestFailed\nTheConnectionToTheFrameworkIsLost\n"
                                         "TheTableStillShowsThePreviousResult"});
}

TEST(LogNotice, WrapsWithinTheScreenStaysByItsLengthAndClosesOnAClick)
{
    using ViewDeck::CInformationMgr;
    EXPECT_EQ(CInformationMgr::noticeMs("Done."), 4000 + 5 * 60);
    EXPECT_EQ(CInformationMgr::noticeMs(QString(1000, 'x')), 30000);

    QStringList words;
    for (int word = 0; word < 60; ++word) {
        words << "word" + QString::number(word);
    }
    CInformationMgr::ShowInformationAtScreenRightBottom(words.join(' '), nullptr, false, false, false);
    QWidget* notice = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "CInformationNotice" && widget->isVisible()) {
            notice = widget;
        }
    }
    ASSERT_NE(notice, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(notice->frameGeometry())) << "the notice runs off the screen";
    EXPECT_LE(notice->width(), CInformationMgr::kWidestNotice);
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(LogSearchWindow, AFailedPageSizeChangePutsTheBoxBackToTheSizeOfTheRowsShown)
{
    framework->answer(RequestKind::SearchFilterLogs, page({logEntry("1", "System Log")}, 1000, 1));
    search();
    auto* sizes = window->table()->findChild<QComboBox*>("pagerPageSize");
    framework->fail(RequestKind::SearchFilterLogs, true);
    const int fiveHundred = sizes->findData(500);
    sizes->setCurrentIndex(fiveHundred);
    emit sizes->activated(fiveHundred);
    EXPECT_EQ(lastCondition().logFilterCondition.pageSize, 500);  // asked for, and failed
    EXPECT_EQ(sizes->currentData().toInt(), 100);
    EXPECT_EQ(window->findChild<QLabel*>("pagerLabel")->text(), "1/10 (1000)");
    takeNotices();

    // The next page is the one after the rows shown, at their size.
    framework->fail(RequestKind::SearchFilterLogs, false);
    framework->answer(RequestKind::SearchFilterLogs, pageOnly({logEntry("101", "System Log")}, 1000, 2));
    window->table()->findChild<QPushButton*>("pagerNext")->click();
    EXPECT_EQ(lastCondition().logFilterCondition.pageSize, 100);
    EXPECT_EQ(lastCondition().logFilterCondition.pageNo, 2);
    EXPECT_EQ(shownColumn(0), QStringList{"time101"});
}

TEST_F(LogSearchWindow, ASearchWindowPopupOffersOkOnlyWhileAValueIsTicked)
{
    search();
    window->onHeadPixmapClicked(Log::CClientLogModel::DetailInfoColumn);
    Log::CLogFilterWidget* popup = window->popup(Log::CClientLogModel::DetailInfoColumn);
    VexaGUIToolkit::CTableWidget* list = popup->treeView();
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    for (int row = 0; row < list->rowCount(); ++row) {
        list->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
    const size_t requests = framework->count(RequestKind::SearchFilterLogs);
    popup->onConfirmBtnClicked();  // as a click would, were it offered
    EXPECT_EQ(framework->count(RequestKind::SearchFilterLogs), requests);

    list->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    list->item(1, 0)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));  // "All"
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    popup->onConfirmBtnClicked();
    EXPECT_EQ(lastCondition().logFilterCondition.detailList, (Strings{"d1", "d2", "d3"}));

    // The log-file window's popups keep confirming with nothing ticked (every row hidden).
    Log::CLogFilterWidget filePopup(1, nullptr);
    filePopup.setItems({"a", "b"});
    filePopup.treeView()->item(0, 0)->setCheckState(Qt::Unchecked);
    filePopup.treeView()->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(filePopup.confirmButton()->isEnabled());
}

// The ticks of the detail column's popup, in row order.
QStringList ticked(Log::CLogFilterWidget* popup)
{
    QStringList texts;
    for (int row = 0; row < popup->treeView()->rowCount(); ++row) {
        if (popup->treeView()->item(row, 0)->checkState() == Qt::Checked) {
            texts << popup->treeView()->item(row, 0)->text();
        }
    }
    return texts;
}

// A filter the framework did not apply leaves the rows as they were, so the popup shows the filter
// those rows were filtered by; OK pressed "to keep what is shown" asks for exactly that.
TEST_F(LogSearchWindow, AFailedFilterPutsThePopupsTicksBackToTheFilterInForce)
{
    search();
    const int detail = Log::CClientLogModel::DetailInfoColumn;
    const auto confirm = [&](const QStringList& keep) {
        window->onHeadPixmapClicked(detail);
        Log::CLogFilterWidget* popup = window->popup(detail);
        for (int row = 0; row < popup->treeView()->rowCount(); ++row) {
            QTableWidgetItem* item = popup->treeView()->item(row, 0);
            item->setCheckState(keep.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
        popup->onConfirmBtnClicked();
        return popup;
    };
    struct Case {
        const char* name;
        QStringList inForce;  // the filter the rows are shown with (none: empty)
        QString popup;        // the ticks after the failed choice
        const char* icon;
    };
    const Case cases[] = {
        {"without a filter", {}, "d1,d2,d3", ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg"},
        {"with d1 and d3", {"d1", "d3"}, "d1,d3", ":/VexaGUIToolkit/Tree/Images/Tree/filter.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.inForce.isEmpty()) {
            confirm(c.inForce);
        }
        framework->fail(RequestKind::SearchFilterLogs, true);
        Log::CLogFilterWidget* popup = confirm({"d2"});
        EXPECT_EQ(ticked(popup).join(',').toStdString(), c.popup.toStdString());
        EXPECT_TRUE(sameSearchIcon(window->model()->headerData(detail, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole),
                                   c.icon));
        takeNotices();
        framework->fail(RequestKind::SearchFilterLogs, false);
        window->onHeadPixmapClicked(detail);
        window->popup(detail)->onConfirmBtnClicked();
        QStringList sent;
        for (const std::string& value : lastCondition().logFilterCondition.detailList) {
            sent << QString::fromStdString(value);
        }
        EXPECT_EQ(sent.join(',').toStdString(), c.popup.toStdString());
    }
}

// Shows the window and makes it the active one, so that its widgets can take the keyboard focus.
void activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, support::kPatienceMs));
}

TEST_F(LogSearchWindow, TabWalksTheControlsAsTheyAreDrawnWithTheTableAsOneStop)
{
    framework->answer(RequestKind::SearchFilterLogs,
                      page({logEntry("1", "System Log"), logEntry("2", "System Log"), logEntry("3", "System Log")},
                           1000, 1));
    search();  // rows in the table, and a pager with pages after the first
    activate(window.get());
    const std::pair<const QWidget*, const char*> controls[] = {
        {window->dateRange(), "range"},
        {window->userBox(), "user"},
        {window->operationLogBox(), "Operation Log"},
        {window->systemLogBox(), "System Log"},
        {window->searchButton(), "Search"},
        {window->findChild<QPushButton*>("m_pToolBtnLogbackup"), "Back Up"},
        {window->findChild<VexaGUIToolkit::CFilterLineEdit*>("m_pLineEditSearch"), "search line"},
        {window->table()->GetTableView(), "table"},
        {window->table()->findChild<QWidget*>("pagerBar"), "pager"},
        {window->table()->findChild<QComboBox*>("pagerPageSize"), "pager"},
    };
    const auto control = [&](const QWidget* focused) -> std::string {
        for (const auto& [widget, name] : controls) {
            if (widget == focused || widget->isAncestorOf(focused)) {
                return name;
            }
        }
        return "other: " + (focused != nullptr ? focused->objectName().toStdString() : std::string("none"));
    };
    QWidget* first = window->dateRange()->findChild<QLineEdit*>();
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited{control(QApplication::focusWidget())};
    int tableStops = 0;
    // Round the whole chain once, back to the range (a few presses more than it has stops).
    for (int press = 0; press < 40 && (visited.size() < 2 || visited.back() != "range"); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const std::string now = control(QApplication::focusWidget());
        tableStops += now == "table" ? 1 : 0;
        if (now != visited.back()) {
            visited.push_back(now);
        }
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"range", "user", "Operation Log", "System Log", "Search", "Back Up",
                                                 "search line", "table", "pager", "range"}));
    EXPECT_EQ(tableStops, 1);
}

// A control drawn with the keyboard focus, and a disabled one, look unlike the same control
// enabled without it: a keyboard user sees where he is, and what he cannot press.
TEST_F(LogSearchWindow, FocusAndDisabledStatesAreDrawn)
{
    search();
    activate(window.get());
    window->onHeadPixmapClicked(Log::CClientLogModel::DetailInfoColumn);
    Log::CLogFilterWidget* popup = window->popup(Log::CClientLogModel::DetailInfoColumn);
    ASSERT_NE(popup, nullptr);
    Log::CLogBackup backup(window.get());
    backup.show();
    QWidget* const controls[] = {
        window->searchButton(),
        window->findChild<QPushButton*>("m_pToolBtnLogbackup"),
        window->systemLogBox(),
        window->operationLogBox(),
        popup->confirmButton(),
        popup->resetButton(),
        backup.findChild<QPushButton*>("confirmButton"),
    };
    for (QWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->objectName().toStdString());
        QApplication::setActiveWindow(control->window());
        control->clearFocus();
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_NE(control->grab().toImage(), plain) << "no focus mark";
        control->clearFocus();
        control->setEnabled(false);
        EXPECT_NE(control->grab().toImage(), plain) << "looks enabled";
        control->setEnabled(true);
    }
    popup->hide();
}

TEST_F(LogSearchWindow, OpensWithinTheScreensAvailableArea)
{
    // The offscreen screen (800 x 600) is smaller than the form (1155 x 815).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(area.width(), 1155);
    Log::CLocalLogWidget opened(Log::courierLogFetches());
    opened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened, support::kPatienceMs));
    EXPECT_TRUE(area.contains(opened.frameGeometry()));
    for (const QWidget* part : {static_cast<const QWidget*>(opened.searchButton()),
                                opened.table()->findChild<const QWidget*>("pagerBar")}) {
        EXPECT_TRUE(area.contains(QRect(part->mapToGlobal(QPoint()), part->size()))) << part->objectName().toStdString();
    }
}

// WCAG's contrast of two colours (1 to 21).
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(LogSearchWindow, TheUserListsItemsAreReadable)
{
    window->resize(1155, 815);
    window->show();
    QComboBox* users = window->userBox();
    users->setCurrentIndex(1);
    users->showPopup();
    QAbstractItemView* list = users->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QImage drawn = list->viewport()->grab().toImage();
    for (int row = 0; row < users->count(); ++row) {
        SCOPED_TRACE(row);
        // The item's background is its commonest colour; its text the colour farthest from it.
        const QRect item = list->visualRect(list->model()->index(row, 0)) & drawn.rect();
        ASSERT_FALSE(item.isEmpty());
        std::map<QRgb, int> colours;
        for (int y = item.top(); y <= item.bottom(); ++y) {
            for (int x = item.left(); x <= item.right(); ++x) {
                ++colours[drawn.pixel(x, y)];
            }
        }
        const QRgb background =
            std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        double best = 1;
        for (const auto& colour : colours) {
            best = std::max(best, contrast(QColor(colour.first), QColor(background)));
        }
        EXPECT_GE(best, 4.5) << users->itemText(row).toStdString();
    }
    users->hidePopup();
}

TEST_F(LogSearchWindow, TheSearchLineFiltersTheShownPageLiterally)
{
    protocol::LogData dotted = logEntry("3", "System Log");
    dotted.detailInfo = "a.b (x)";
    framework->answer(RequestKind::SearchFilterLogs,
                      page({logEntry("1", "System Log"), logEntry("2", "Operation Log"), dotted}, 3, 1));
    search();
    window->findChild<VexaGUIToolkit::CFilterLineEdit*>("m_pLineEditSearch")->setText("  TIME2 ");
    EXPECT_EQ(shownColumn(0), (QStringList{"time2"}));
    window->findChild<VexaGUIToolkit::CFilterLineEdit*>("m_pLineEditSearch")->setText("a.b (");
    EXPECT_EQ(shownColumn(0), (QStringList{"time3"}));
    window->findChild<VexaGUIToolkit::CFilterLineEdit*>("m_pLineEditSearch")->setText("");
    EXPECT_EQ(shownColumn(0).size(), 3);
}

class LogSearchWindowFiles : public LogSearchWindow {
protected:
    void SetUp() override
    {
        LogSearchWindow::SetUp();
        ASSERT_TRUE(dir.isValid());
        protocol::LogData both = logEntry("1", "System Log");
        both.pictureFileGUID = "capture-1";
        both.videoFileGUID = "clip-1";
        protocol::LogData clip = logEntry("2", "Operation Log");
        clip.videoFileGUID = "clip-2";
        framework->answer(RequestKind::SearchFilterLogs, page({both, clip}, 2, 1));
        search();
        Keel::ProcessUtil::SetLauncher([this](const std::string& program, const Strings& arguments) {
            launched.push_back(Strings{program});
            launched.back().insert(launched.back().end(), arguments.begin(), arguments.end());
            return true;
        });
    }

    void answerPath(const std::string& path)
    {
        protocol::LocalFileResultData found;
        found.localFileResult.path = path;
        framework->answer(RequestKind::LocalFile, found);
    }

    void clickOperation(int row)
    {
        const QModelIndex index = window->proxy()->index(row, Log::CClientLogModel::OperationColumn);
        emit window->table()->GetTableView()->SignalClicked(index, VexaGUIToolkit::PixmapClickRole);
    }

    QTemporaryDir dir;
    std::vector<Strings> launched;  // each start: the program, then its arguments
};

TEST_F(LogSearchWindowFiles, ARowWithACaptureShowsItAndPlaysNoClip)
{
    const QString picture = dir.filePath("capture.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    answerPath(picture.toStdString());

    clickOperation(0);

    const protocol::LocalFile asked = framework->last<protocol::LocalFile>(RequestKind::LocalFile);
    EXPECT_EQ(asked.type, 0);
    EXPECT_EQ(asked.guid, "capture-1");
    ASSERT_NE(window->snapshotDialog(), nullptr);
    EXPECT_TRUE(window->snapshotDialog()->isVisible());
    EXPECT_EQ(window->snapshotDialog()->snapFile(), picture);
    EXPECT_TRUE(launched.empty());
    window->snapshotDialog()->close();
}

TEST_F(LogSearchWindowFiles, AClipRowStartsThePlayerWithTheLanguageAndThePathWhole)
{
    tessera::ConfigParams params;
    params.language = 1;
    Keel::CSingleton<tessera::CConfigMgr>::Instance().init(params);
    answerPath("/clips/a \"best\" clip.mp4");

    clickOperation(1);

    const protocol::LocalFile asked = framework->last<protocol::LocalFile>(RequestKind::LocalFile);
    EXPECT_EQ(asked.type, 1);
    EXPECT_EQ(asked.guid, "clip-2");
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (Strings{Keel::FileUtil::GetCurExeDir() + "../Player\\Player.exe", "1", "0",
                                    "/clips/a \"best\" clip.mp4"}));
    Keel::CSingleton<tessera::CConfigMgr>::Instance().init(tessera::ConfigParams());
}

TEST_F(LogSearchWindowFiles, AFileThatCannotBeFoundDoesNothingAndALongPathIsPlayedWhole)
{
    framework->fail(RequestKind::LocalFile, true);
    clickOperation(0);
    clickOperation(1);
    EXPECT_EQ(window->snapshotDialog() == nullptr || !window->snapshotDialog()->isVisible(), true);
    EXPECT_TRUE(launched.empty());

    framework->fail(RequestKind::LocalFile, false);
    answerPath(std::string(1100, 'x'));
    clickOperation(1);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), std::string(1100, 'x'));
}

TEST_F(LogSearchWindowFiles, BackupsAreWrittenByTheirExtensionAndReported)
{
    framework->answer(RequestKind::LogBackup, page({logEntry("1", "System Log"), logEntry("2", "Alarm")}, 2, 1));
    struct Case {
        const char* file;
        const char* notice;
        bool fromWriter;  // the notice comes with the writer's result
        bool logged;      // operation-log code 1400
        bool written;
    };
    const Case cases[] = {
        {"backup.XML", "BackupingSucceeded", true, true, true},
        {"backup.csv", "BackupingSucceeded", true, true, true},
        {"backup.txt", "TheFormatIsNotSupported", false, false, false},
        {"missing/backup.xml", "TheFolderCannotBeWritten %1", false, false, false},
        {"missing/backup.csv", "TheFolderCannotBeWritten %1", false, false, false},
    };
    // The folder's text names the folder.
    KeyTranslator folderText(std::map<std::string, QString>{{"TheFolderCannotBeWritten", "TheFolderCannotBeWritten %1"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Keel::LogCapture log;
        QSignalSpy writerDone(window.get(), &Log::CLocalLogWidget::signalStopChase);
        const QString path = dir.filePath(c.file);
        window->onLogBackUp(path);
        if (c.fromWriter) {
            ASSERT_TRUE(writerDone.count() > 0 || writerDone.wait(support::kPatienceMs));
        }
        QStringList notices = takeNotices();
        notices.replaceInStrings(QString(QChar(0x200B)), QString());  // the places a long path may wrap
        EXPECT_EQ(notices, QStringList{QString(c.notice).replace("%1", QFileInfo(path).absolutePath())});
        EXPECT_EQ(log.has(Keel::LogLevel::Info, "Operation log [1400]."), c.logged);
        EXPECT_EQ(QFile::exists(path), c.written);
    }
    QFile xml(dir.filePath("backup.XML"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray written = xml.readAll();
    EXPECT_TRUE(written.contains("<OperationTime>time1</OperationTime>"));
    EXPECT_FALSE(written.contains("time2"));  // not a system or an operation log
}

// Checks a CSV backup with Python's csv module: argv[2] holds the entries' fields as JSON lists;
// a cell that a spreadsheet would run as a formula must come behind a "'".
const char kPythonCsvCheck[] = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
expected = json.load(open(sys.argv[2], encoding='utf-8'))
plain = lambda cell: "'" + cell if cell[:1] in ("=", "+", "-", "@", "\t", "\r", "'") else cell
want = [[plain(cell) for cell in row] for row in expected]
if rows[0] != ["Client Log"] + [""] * 10 or rows[1][0] != "OperationTime" or rows[2:] != want:
    print(json.dumps(rows, ensure_ascii=False))
    sys.exit(1)
)";

// Runs program with arguments; its exit code, and its output in output.
int run(const QString& program, const QStringList& arguments, QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(support::kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST_F(LogSearchWindowFiles, ABackupReadsBackFieldForFieldInTheLogFileWindowAndOtherTools)
{
    const std::vector<std::string> tricky = {
        "door 1, reader 2", "say \"hi\", \"bye\"", "two\nlines", "blank\n\nline",
        "windows\r\nbreak", "\xE5\xBC\xA0\xE4\xB8\x89 \xC3\xA9\xC3\xA8", "=1+2", "-5", "@cmd", "\tcmd", "\r=cmd",
        "'quoted", ",", "\"",
    };
    std::vector<protocol::LogData> logs;
    for (size_t i = 0; i < tricky.size(); ++i) {
        protocol::LogData log = logEntry(std::to_string(i), "Operation Log");
        log.userName = tricky[i];
        log.detailInfo = tricky[(i + 1) % tricky.size()];
        log.elementName = tricky[(i + 2) % tricky.size()];
        log.time = "2026-01-0" + std::to_string(i % 9 + 1) + " " + tricky[(i + 3) % tricky.size()];
        log.videoFileGUID = "clip," + std::to_string(i);
        logs.push_back(log);
    }
    logs.push_back(logEntry("last", "Operation Log"));
    framework->answer(RequestKind::LogBackup, page(logs, static_cast<int>(logs.size()), 1));
    const auto fields = [](const protocol::LogData& log) {
        return Strings{log.time,       log.userName,    log.mainType,    log.logType,
                       log.deviceName, log.deviceCategory, log.groupName, log.elementName,
                       log.elementType, log.detailInfo};
    };

    for (const char* name : {"backup.csv", "backup.xml"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        QSignalSpy written(window.get(), &Log::CLocalLogWidget::signalStopChase);
        window->onLogBackUp(path);
        ASSERT_TRUE(written.count() > 0 || written.wait(support::kPatienceMs));
        EXPECT_EQ(takeNotices(), QStringList{"BackupingSucceeded"});

        Log::CLoadLogFile reader;
        ASSERT_TRUE(reader.openLogFile(path));
        ASSERT_EQ(reader.model()->rowCount(), static_cast<int>(logs.size()));
        for (int row = 0; row < reader.model()->rowCount(); ++row) {
            Strings shown;
            for (int column = 0; column <= Log::CClientLogModel::DetailInfoColumn; ++column) {
                shown.push_back(reader.model()->index(row, column).data().toString().toStdString());
            }
            EXPECT_EQ(shown, fields(logs[row])) << "row " << row;
        }
    }

    // The same files as other tools read them.
    cJSON* expected = cJSON_CreateArray();
    for (const protocol::LogData& log : logs) {
        Strings row = fields(log);
        std::swap(row[6], row[9]);  // the file's order: Detail, GroupName, ObjectName, ObjectType
        std::rotate(row.begin() + 7, row.begin() + 9, row.end());
        row.push_back("ClipFileID#" + log.videoFileGUID + "CaptureID#" + log.pictureFileGUID);
        cJSON* cells = cJSON_CreateArray();
        for (const std::string& cell : row) {
            cJSON_AddItemToArray(cells, cJSON_CreateString(cell.c_str()));
        }
        cJSON_AddItemToArray(expected, cells);
    }
    char* text = cJSON_PrintUnformatted(expected);
    QFile expectedFile(dir.filePath("expected.json"));
    ASSERT_TRUE(expectedFile.open(QIODevice::WriteOnly));
    expectedFile.write(text);
    expectedFile.close();
    cJSON_free(text);
    cJSON_Delete(expected);

    QString output;
    EXPECT_EQ(run("python3", {"-c", kPythonCsvCheck, dir.filePath("backup.csv"), expectedFile.fileName()}, output), 0)
        << output.toStdString();
    EXPECT_EQ(run("xmllint", {"--noout", dir.filePath("backup.xml")}, output), 0) << output.toStdString();
}

TEST_F(LogSearchWindowFiles, AFailedBackupRequestWritesNothingAndSaysWhyAndTheWayOut)
{
    const char kTooLarge[] = "the result is too large to send at once; narrow the search";
    framework->fail(RequestKind::LogBackup, true);
    for (const char* name : {"backup.xml", "backup.csv", "too-large.xml"}) {
        SCOPED_TRACE(name);
        const bool refused = QString(name).startsWith("too-large");
        if (refused) {
            framework->fail(RequestKind::LogBackup, false);
            framework->refuse(RequestKind::LogBackup, kTooLarge);
        }
        Keel::LogCapture log;
        window->onLogBackUp(dir.filePath(name));
        // Narrowing the search is the way out of a refusal (a result too large), not of a store
        // that does not answer.
        const QString notice = refused ? "BackupFailed\n" + QString(kTooLarge) + "\nTheBackupTakesTheLastSearchsFilters"
                                       : QString("BackupFailed\nTheFrameworkDidNotAnswerInTime");
        EXPECT_EQ(takeNotices(), QStringList{notice});
        EXPECT_FALSE(QFile::exists(dir.filePath(name)));
        EXPECT_TRUE(log.has(Keel::LogLevel::Info, "Operation log [1400]."));
    }
}

TEST_F(LogSearchWindow, ABackupWithoutRowsOnlySaysSo)
{
    window->onBackupBtnClicked();
    EXPECT_EQ(takeNotices(), QStringList{"NoLogToBackup"});
    EXPECT_EQ(framework->count(RequestKind::LogBackup), 0u);
}

// Enter or Return on a focused button presses it as Space does: Back Up Logs (no rows: the notice
// says so) and Search (a search is sent).
TEST_F(LogSearchWindow, EnterOnAFocusedButtonPressesIt)
{
    QPushButton* backup = window->findChild<QPushButton*>("m_pToolBtnLogbackup");
    QTest::keyClick(backup, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(takeNotices(), QStringList{"NoLogToBackup"});
    const size_t searches = framework->count(RequestKind::SearchFilterLogs);
    QTest::keyClick(window->searchButton(), Qt::Key_Return);
    EXPECT_EQ(framework->count(RequestKind::SearchFilterLogs), searches + 1);
}

TEST(LogBackupDialog, OpensWithTheFocusInThePathBox)
{
    Log::CLogBackup dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, support::kPatienceMs));
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == dialog.pathBox() || focused == dialog.pathBox()->lineEdit())
        << (focused != nullptr ? focused->objectName().toStdString() : std::string("no focus"));
}

TEST(LogBackupDialog, EnterBacksUp)
{
    Log::CLogBackup dialog;
    QSignalSpy accepted(&dialog, &Log::CLogBackup::signalAccepted);
    dialog.show();
    dialog.pathBox()->setEditText("/tmp/backup.xml");
    dialog.pathBox()->setFocus();
    QTest::keyClick(dialog.pathBox(), Qt::Key_Return);
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toString(), "/tmp/backup.xml");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(LogBackupDialog, AcceptsAPathOfAtMost260Characters)
{
    struct Case {
        int length;
        const char* refusal;  // null: accepted
    };
    const Case cases[] = {{0, "FilePathCannotBeEmpty"}, {260, nullptr}, {261, "TheFilePathIsTooLong"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Log::CLogBackup dialog;
        QSignalSpy accepted(&dialog, &Log::CLogBackup::signalAccepted);
        const QString path = c.length == 0 ? QString() : "/" + QString(c.length - 5, 'p') + ".xml";
        dialog.pathBox()->setEditText(path);
        dialog.onAccepted();
        if (c.refusal == nullptr) {
            ASSERT_EQ(accepted.count(), 1);
            EXPECT_EQ(accepted.at(0).at(0).toString(), path);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_EQ(dialog.lastRefusal(), c.refusal);
        }
    }
}

TEST_F(LogSearchWindow, TheThaiCalendarShowsBuddhistYearsAndSearchesGregorianOnes)
{
    const QDate today = QDate::currentDate();
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::ThaiBuddhist);
    EXPECT_EQ(window->calendarMode(), VexaGUIToolkit::ThaiBuddhist);
    QDateTime start;
    QDateTime end;
    window->dateRange()->GetDateTimeRange(start, end);
    EXPECT_EQ(start, QDateTime(today.addYears(543), QTime(0, 0, 0)));
    EXPECT_EQ(window->dateRange()->maximumDate(), QDate(2593, 12, 31));

    protocol::LogData dated = logEntry("1", "System Log");
    dated.time = "2024-05-06 07:08:09";
    framework->answer(RequestKind::SearchFilterLogs, page({dated}, 1, 1));
    search();
    EXPECT_EQ(lastCondition().logQueryCondition.beginTime, today.toString(Qt::ISODate).toStdString() + "T00:00:00");
    EXPECT_EQ(shownColumn(0), QStringList{"2567-05-06 07:08:09"});

    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Gregorian);
    window->dateRange()->GetDateTimeRange(start, end);
    EXPECT_EQ(end, QDateTime(today, QTime(23, 59, 59)));
    EXPECT_EQ(window->dateRange()->maximumDate(), QDate(2050, 12, 31));
}

TEST_F(LogSearchWindow, TheNepaliCalendarShowsAndTakesNepaliDatesAndSearchesGregorianOnes)
{
    VexaGUIToolkit::CRangeDateTimeEdit* range = window->dateRange();
    range->SetDateTimeRange(QDateTime(QDate(2025, 11, 25), QTime(0, 0, 0)),
                            QDateTime(QDate(2025, 11, 25), QTime(23, 59, 59)));
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Nepali);
    EXPECT_EQ(window->calendarMode(), VexaGUIToolkit::Nepali);
    ASSERT_TRUE(range->isNepali());
    EXPECT_EQ(range->rangeText(), "2082-08-09 - 2082-08-09");
    EXPECT_EQ(range->maximumDateNepal(), (VexaGUIToolkit::NepaliDate{2090, 12, 30}));
    EXPECT_EQ(range->minimumDateNepal(), (VexaGUIToolkit::NepaliDate{2000, 1, 1}));

    // A date typed into the start's fields: Mangsir 1, at 06:30.
    auto* start = range->findChild<VexaGUIToolkit::CNepaliDateTimeEdit*>("rangeStartNepali");
    ASSERT_NE(start, nullptr);
    start->findChild<QSpinBox*>("nepaliDay")->setValue(1);
    start->findChild<QTimeEdit*>("nepaliTime")->setTime(QTime(6, 30, 0));
    EXPECT_EQ(range->rangeText(), "2082-08-01 06:30:00 - 2082-08-09 23:59:59");

    protocol::LogData dated = logEntry("1", "System Log");
    dated.time = "2025-11-25 07:08:09";
    protocol::LogData beyond = logEntry("2", "System Log");
    beyond.time = "2045-01-01 00:00:00";
    framework->answer(RequestKind::SearchFilterLogs, page({dated, beyond}, 2, 1));
    search();
    EXPECT_EQ(lastCondition().logQueryCondition.beginTime, "2025-11-17T06:30:00");
    EXPECT_EQ(lastCondition().logQueryCondition.endTime, "2025-11-25T23:59:59");
    EXPECT_EQ(shownColumn(0), (QStringList{"2082-08-09 07:08:09", "2045-01-01 00:00:00"}));

    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Gregorian);
    EXPECT_FALSE(range->isNepali());
    QDateTime begin;
    QDateTime end;
    range->GetDateTimeRange(begin, end);
    EXPECT_EQ(begin, QDateTime(QDate(2025, 11, 17), QTime(6, 30, 0)));
    EXPECT_EQ(end, QDateTime(QDate(2025, 11, 25), QTime(23, 59, 59)));
    EXPECT_EQ(range->maximumDate(), QDate(2050, 12, 31));
}

TEST_F(LogSearchWindow, TheNepaliCalendarAtStartShowsToday)
{
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Nepali);
    window = makeWindow();
    const QString today = VexaGUIToolkit::QDateToNepal(QDate::currentDate()).toString();
    ASSERT_TRUE(window->dateRange()->isNepali());
    EXPECT_EQ(window->dateRange()->rangeText(), today + " - " + today);
    search();
    EXPECT_EQ(lastCondition().logQueryCondition.beginTime,
              QDate::currentDate().toString(Qt::ISODate).toStdString() + "T00:00:00");
}

TEST_F(LogSearchWindow, ARangeTheNepaliTableDoesNotReachStaysGregorian)
{
    VexaGUIToolkit::CRangeDateTimeEdit* range = window->dateRange();
    range->SetDateTimeRange(QDateTime(QDate(2045, 1, 1), QTime(0, 0, 0)),
                            QDateTime(QDate(2045, 1, 2), QTime(23, 59, 59)));
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Nepali);
    EXPECT_EQ(window->calendarMode(), VexaGUIToolkit::Nepali);
    EXPECT_FALSE(range->isNepali());
    EXPECT_EQ(range->rangeText(), "2045-01-01 - 2045-01-02");
    search();
    EXPECT_EQ(lastCondition().logQueryCondition.beginTime, "2045-01-01T00:00:00");
    EXPECT_EQ(lastCondition().logQueryCondition.endTime, "2045-01-02T23:59:59");
}

TEST_F(LogSearchWindow, ASwitchBetweenTheNepaliAndTheThaiCalendarConvertsNothing)
{
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Nepali);
    const QString nepaliRange = window->dateRange()->rangeText();
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::ThaiBuddhist);
    EXPECT_EQ(window->calendarMode(), VexaGUIToolkit::ThaiBuddhist);
    // The range keeps its Nepali dates, and a search still sends them as Gregorian ones.
    EXPECT_EQ(window->dateRange()->rangeText(), nepaliRange);
    search();
    EXPECT_EQ(lastCondition().logQueryCondition.beginTime, today + "T00:00:00");

    // From the Thai calendar to the Nepali one and back to the Gregorian one.
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Gregorian);
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::ThaiBuddhist);
    const QString thaiRange = window->dateRange()->rangeText();
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Nepali);
    EXPECT_EQ(window->dateRange()->rangeText(), thaiRange);
    search();
    EXPECT_EQ(lastCondition().logQueryCondition.endTime, today + "T23:59:59");
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Gregorian);
    QDateTime start;
    QDateTime end;
    window->dateRange()->GetDateTimeRange(start, end);
    EXPECT_EQ(start, QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
}

TEST_F(LogSearchWindow, AUserSwitchReloadsTheUsersOnTheGuiThread)
{
    protocol::UserInfoListData users;
    users.userInfoList = {user(0, "g-new", "newcomer")};
    framework->answer(RequestKind::AllUserBasicInfo, users);
    QSignalSpy reloaded(window->userBox(), &QComboBox::currentTextChanged);
    std::thread notifyLoop([this] { window->updateSwitchUser(Log::CSwitchUserMgrObserver::Param{1}); });
    notifyLoop.join();
    while (window->userBox()->count() != 2 && reloaded.wait(support::kPatienceMs)) {
    }
    ASSERT_EQ(window->userBox()->count(), 2);
    EXPECT_EQ(window->userBox()->itemText(1), "newcomer");
    EXPECT_TRUE(window->leftWidget()->isEnabled());
}

TEST_F(LogSearchWindow, TheShrinkButtonFoldsTheQueryAwayAndBack)
{
    window->onShrinkBtnClicked();
    EXPECT_TRUE(window->leftWidget()->isHidden());
    EXPECT_TRUE(window->shrinkButton()->styleSheet().contains("SepShow_nor.svg"));
    window->onShrinkBtnClicked();
    EXPECT_FALSE(window->leftWidget()->isHidden());
    EXPECT_TRUE(window->shrinkButton()->styleSheet().contains("SepHide_nor.svg"));
}

// Notes every text that is asked to be translated, and translates none.
class RecordingTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        asked.emplace(context, source);
        return QString();
    }

    mutable std::set<std::pair<std::string, std::string>> asked;
};

TEST_F(LogSearchWindow, EveryWindowTextIsTranslatedInBothShippedLanguages)
{
    // The texts of the forms, as the windows ask for them, and the messages they show.
    RecordingTranslator recorder;
    QCoreApplication::installTranslator(&recorder);
    {
        Log::CLocalLogWidget search(Log::courierLogFetches());
        Log::CLoadLogFile file;
        Log::CLogFilterWidget popup(1, nullptr);
        Log::CLogBackup backup;
    }
    QCoreApplication::removeTranslator(&recorder);
    std::set<std::pair<std::string, std::string>> texts = recorder.asked;
    texts.erase({"QGuiApplication", "QT_LAYOUT_DIRECTION"});  // Qt's own question to a new translator
    const std::pair<const char*, const char*> messages[] = {
        {"Log::CLocalLogWidget", "Processing"},
        {"Log::CLocalLogWidget", "NoLogToBackup"},
        {"Log::CLocalLogWidget", "TheFormatIsNotSupported"},
        {"Log::CLocalLogWidget", "TheFileIsOpenedPleaseCloseItAndTryAgain"},
        {"Log::CLocalLogWidget", "OpeningFileFailed"},
        {"Log::CLocalLogWidget", "BackupingSucceeded"},
        {"Log::CLocalLogWidget", "BackupFailed"},
        {"Log::CLocalLogWidget", "UnknownError"},
        {"Log::CLocalLogWidget", "TheBackupFileCouldNotBeWritten"},
        {"Log::CLocalLogWidget", "TheBackupFileCouldNotBeWrittenTheDiskIsFull"},
        {"Log::CLocalLogWidget", "ThePageDoesNotExist"},
        {"Log::CLocalLogWidget", "TheLogStoreDidNotAnswerInTime"},
        {"Log::CLocalLogWidget", "TheUserBoxOffersAllUntilTheFrameworkSendsTheUserListAgain"},
        {"Log::CLocalLogWidget", "TheSearchFailed"},
        {"Log::CLocalLogWidget", "ThePageRequestFailed"},
        {"Log::CLocalLogWidget", "TheFilterOrSortRequestFailed"},
        {"Log::CLocalLogWidget", "TheTableStillShowsThePreviousResult"},
        {"Log::CLocalLogWidget", "TheBackupTakesTheLastSearchsFilters"},
        {"Log::CLocalLogWidget", "TheFrameworkDidNotAnswerInTime"},
        {"Log::CLocalLogWidget", "RequestError"},
        {"Log::CLocalLogWidget", "TheConnectionToTheFrameworkIsLost"},
        {"Log::CLocalLogWidget", "TheFolderCannotBeWritten"},
        {"Log::CLocalLogWidget", "Cancel"},
        {"Log::CLocalLogWidget", "TheBackupWasCancelled"},
        {"Log::CLocalLogWidget", "TheUserListCouldNotBeFetched"},
        {"Log::CLocalLogWidget", "TheUserBoxKeepsTheUsersShownBefore"},
        {"Log::CLoadLogFile", "OpenLogFile"},
        {"Log::CLoadLogFile", "LogFile"},
        {"Log::CLoadLogFile", "Processing"},
        {"Log::CLoadLogFile", "LogFileFormatMismatch"},
        {"Log::CLoadLogFile", "OpeningFileFailed"},
        {"Log::CLoadLogFile", "ThePageDoesNotExist"},
        {"Log::CCSVLogController", "PleaseSelectTheFileToImport"},
        {"Log::CCSVLogController", "ReadingFileFailed"},
        {"Log::CCSVParser", "Processing"},
        {"QObject", "Error"},
        {"Log::CLogBackup", "SelectLogFileForBackup"},
        {"Log::CLogBackup", "FilePathCannotBeEmpty"},
        {"Log::CLogBackup", "TheFilePathIsTooLong"},
    };
    for (const auto& [context, source] : messages) {
        texts.emplace(context, source);
    }
    ASSERT_TRUE(texts.count({"Log::CClientLogModel", "OperationTime"}) > 0);
    ASSERT_TRUE(texts.count({"CLocalLogWidgetClass", "LogBackups"}) > 0);

    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        const logviewertest::ShippedTexts shipped(language);
        const QList<QTranslator*>& translators = shipped.translators();
        ASSERT_FALSE(translators.isEmpty());
        for (const auto& text : texts) {
            const std::string& context = text.first;
            const std::string& source = text.second;
            const bool translated = std::any_of(translators.begin(), translators.end(), [&](QTranslator* t) {
                return !t->translate(context.c_str(), source.c_str()).isEmpty();
            });
            EXPECT_TRUE(translated) << context << " / " << source;
        }
    }
}

// The window over the real link to an in-process framework-host and its log store (one system log
// of today by "admin"), with the host's faults: a store that answers late or never, a store
// loaded anew under the rows shown.
class LogSearchWindowHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initClientLibraries(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_host.started);
        Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().start(8, 0, 0);
        Keel::CSingleton<Log::CIpcBridgePackage>::Instance().Init();
        load(R"({"logDataList": [{"time": ")" + today() + R"( 10:00:00", "userName": "admin",
                 "mainType": "System Log"}], "userInfoList": [{"guid": "U1", "sname": "admin"}]})");
    }
    void TearDown() override
    {
        ipcbridge::SetInvokeCallBack(nullptr, nullptr);
        Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().stop();
        courier::CourierUnInit();
        ipcbridge::Uninit();
        // A fetch a test gave up waiting for fails with the link: none outlives its test.
        QThreadPool::globalInstance()->waitForDone();
    }

    static std::string today() { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

    // Loads the store (POST /host/logs).
    void load(const std::string& store)
    {
        const httplib::Result loaded = m_host.gateway->send("POST", "/host/logs", store);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->status, 200) << loaded->body;
    }
    // The bodies of the requests of kind the host has received from the log viewer, in order.
    std::vector<std::string> received(RequestKind kind) const
    {
        std::vector<std::string> bodies;
        const protocol::JsonPtr events = m_host.gateway->getJson("/host/events");
        for (const cJSON* event : hosttest::elements(events.get())) {
            if (hosttest::text(event, "component") == "Log.C" && hosttest::text(event, "kind") == "request" &&
                hosttest::text(event, "url") == courier::route(kind).path) {
                bodies.push_back(hosttest::text(event, "body"));
            }
        }
        return bodies;
    }
    // From now on the host answers kind as `how` says ("late" by delayMs, or "never").
    void answer(RequestKind kind, const char* how, int delayMs = 0)
    {
        ASSERT_EQ(m_host.gateway
                      ->send("POST", "/host/test/typed-request",
                             R"({"url": ")" + std::string(courier::route(kind).path) + R"(", "answer": ")" + how +
                                 R"(", "delayMs": )" + std::to_string(delayMs) + "}")
                      ->status,
                  200);
    }

    support::Env m_token{"VS_IPC_TOKEN", std::string(hosttest::kToken)};
    hosttest::InProcessHost m_host;
};

// A store that answers after the window has stopped waiting (0.3 s): each click sends one
// request, never a second copy to a store that is already slow.
class LogSearchWindowLateStore : public LogSearchWindowHost {
protected:
    // From now on the host answers kind 1.5 s late.
    void answerLate(RequestKind kind) { answer(kind, "late", 1500); }

    support::Env m_searchWait{"VS_LOG_REQUEST_TIMEOUT_MS", "300"};
    support::Env m_backupWait{"VS_LOG_BACKUP_TIMEOUT_MS", "300"};
};

TEST_F(LogSearchWindowLateStore, EachClickSendsOneRequest)
{
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    window->onSearchBtnClicked();
    ASSERT_EQ(window->model()->rowCount(), 1);
    ASSERT_EQ(received(RequestKind::SearchFilterLogs).size(), 1u);

    answerLate(RequestKind::SearchFilterLogs);
    window->onSearchBtnClicked();
    EXPECT_EQ(received(RequestKind::SearchFilterLogs).size(), 2u);
    window->onPageInfoChanged(window->table()->GetPageSize(), 1);
    EXPECT_EQ(received(RequestKind::SearchFilterLogs).size(), 3u);
    EXPECT_EQ(takeNotices().size(), 2);

    // The backup first tells the framework the rows shown again (answered at once), then fetches.
    answerLate(RequestKind::LogBackup);
    QTemporaryDir dir;
    window->onLogBackUp(dir.filePath("backup.csv"));
    EXPECT_EQ(received(RequestKind::SearchFilterLogs).size(), 4u);
    EXPECT_EQ(received(RequestKind::LogBackup).size(), 1u);
    EXPECT_EQ(takeNotices(), QStringList{"BackupFailed\nTheFrameworkDidNotAnswerInTime"});
}

// The page a search request asked for, from its body as the host received it.
int pageAsked(const std::string& body)
{
    const protocol::JsonPtr root(cJSON_Parse(body.c_str()));
    const cJSON* filter = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root.get(), "logCodition"),
                                                           "logFilterCondition");
    const cJSON* pageNo = cJSON_GetObjectItemCaseSensitive(filter, "pageNo");
    return cJSON_IsNumber(pageNo) ? pageNo->valueint : -1;
}

// A store of count system logs of today by "admin", entry i at the i-th second of the day.
std::string systemLogs(int count)
{
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    std::string logs;
    for (int i = 0; i < count; ++i) {
        char time[16];
        std::snprintf(time, sizeof(time), " %02d:%02d:%02d", i / 3600, i / 60 % 60, i % 60);
        logs += std::string(i == 0 ? "" : ",") + R"({"time": ")" + today + time +
                R"(", "userName": "admin", "mainType": "System Log"})";
    }
    return R"({"logDataList": [)" + logs + "]}";
}

// Paging at 550 of 600 pages, the store is purged to 3,000 entries: ">" asks for page 551, which
// the store answers empty, and the window shows the last page that holds rows, by its number.
TEST_F(LogSearchWindowHost, APageAnsweredPastTheLastShowsTheLastPageWithItsOwnNumber)
{
    load(systemLogs(60000));
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    window->onSearchBtnClicked();
    auto* typed = window->table()->findChild<QLineEdit*>("pagerPageEdit");
    QTest::keyClicks(typed, "550");
    QTest::keyClick(typed, Qt::Key_Return);
    ASSERT_EQ(window->table()->GetPageNo(), 550);

    load(systemLogs(3000));
    const size_t asked = received(RequestKind::SearchFilterLogs).size();
    window->table()->findChild<QPushButton*>("pagerNext")->click();
    std::vector<int> pages;
    const std::vector<std::string> bodies = received(RequestKind::SearchFilterLogs);
    for (size_t at = asked; at < bodies.size(); ++at) {
        pages.push_back(pageAsked(bodies[at]));
    }
    EXPECT_EQ(pages, (std::vector<int>{551, 30}));
    EXPECT_EQ(window->findChild<QLabel*>("pagerLabel")->text().toStdString(), "30/30 (3000)");
    ASSERT_EQ(window->model()->rowCount(), 100);
    // Newest first: the last page holds the first hundred seconds of the day.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(window->model()->index(0, 0).data().toString().toStdString(), (today + " 00:01:39").toStdString());
    EXPECT_EQ(window->model()->index(99, 0).data().toString().toStdString(), (today + " 00:00:00").toStdString());
    EXPECT_TRUE(takeNotices().isEmpty());

    // A page typed past the last asks nothing and says so.
    const ShippedTexts english;
    const size_t before = received(RequestKind::SearchFilterLogs).size();
    QTest::keyClicks(typed, "31");
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(takeNotices(), QStringList{"There is no page 31: the last page is 30."});
    EXPECT_EQ(received(RequestKind::SearchFilterLogs).size(), before);
}

// The backup's wait set long, the store never answering: Cancel and Escape each end the wait
// before it runs out, leave no file (the entries, should they come, are dropped) and say so, and
// that the store may still be preparing the backup, so that a search can fail meanwhile.
TEST_F(LogSearchWindowHost, ABackupTheStoreNeverAnswersIsCancelledByCancelOrEscapeBeforeItsWaitRunsOut)
{
    const ShippedTexts english;
    const int wait = 2 * support::kPatienceMs;
    support::Env backupWait("VS_LOG_BACKUP_TIMEOUT_MS", std::to_string(wait));
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    window->onSearchBtnClicked();
    ASSERT_GT(window->model()->rowCount(), 0);
    answer(RequestKind::LogBackup, "never");
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* file;
        std::function<void(VexaGUIToolkit::CChaseDialog*)> cancel;
    };
    const Case cases[] = {
        {"Cancel", "cancelled.xml",
         [](VexaGUIToolkit::CChaseDialog* dialog) { dialog->findChild<QPushButton*>("chaseCancel")->click(); }},
        {"Escape", "escaped.csv",
         [](VexaGUIToolkit::CChaseDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t asked = received(RequestKind::LogBackup).size();
        // The user cancels once the store holds the backup's request.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = window->findChild<VexaGUIToolkit::CChaseDialog*>();
            if (dialog != nullptr && dialog->isVisible() && received(RequestKind::LogBackup).size() > asked) {
                user.stop();
                c.cancel(dialog);
            }
        });
        user.start(10);
        QElapsedTimer waited;
        waited.start();
        window->onLogBackUp(dir.filePath(c.file));
        EXPECT_LT(waited.elapsed(), wait) << "the wait ran out";
        EXPECT_FALSE(user.isActive()) << "the processing dialog never showed";
        EXPECT_EQ(window->findChild<VexaGUIToolkit::CChaseDialog*>(), nullptr);
        EXPECT_EQ(takeNotices(), QStringList{"The backup was cancelled. No file was written. The log store may still "
                                             "be preparing it; a search can fail until it is done."});
        EXPECT_FALSE(QFile::exists(dir.filePath(c.file)));
    }
}

// The program told to end ("clientDisconnected" quits the event loop) while a backup waits for a
// store that never answers: the wait ends at once, not when it runs out.
TEST_F(LogSearchWindowHost, TheProgramsEndDuringABackupsWaitEndsTheWaitAtOnce)
{
    const int wait = 2 * support::kPatienceMs;
    support::Env backupWait("VS_LOG_BACKUP_TIMEOUT_MS", std::to_string(wait));
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    window->onSearchBtnClicked();
    answer(RequestKind::LogBackup, "never");
    QTemporaryDir dir;
    QElapsedTimer waited;
    bool returned = false;
    QTimer::singleShot(0, window.get(), [&] {
        waited.start();
        window->onLogBackUp(dir.filePath("backup.xml"));
        returned = true;
    });
    QTimer framework;
    QObject::connect(&framework, &QTimer::timeout, [&] {
        if (!received(RequestKind::LogBackup).empty()) {
            framework.stop();
            QCoreApplication::quit();  // what the program does on "clientDisconnected"
        }
    });
    framework.start(10);
    QCoreApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_LT(waited.elapsed(), wait) << "the wait ran out";
    EXPECT_FALSE(QFile::exists(dir.filePath("backup.xml")));
    takeNotices();
}

// The user list fetched again (a user switch) while the store stalls: Search acts on the users
// shown, the fetch is sent once, and when it fails the box keeps its users and the user picked,
// and a notice says why.
TEST_F(LogSearchWindowHost, SearchActsWhileTheUserListIsFetchedAgainAndAFailedFetchKeepsTheUsersAndSaysWhy)
{
    // Long enough for the search a loaded machine answers; the stalled fetch fails after it.
    support::Env requestWait("VS_LOG_REQUEST_TIMEOUT_MS", "4000");
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    window->userBox()->setCurrentIndex(1);
    ASSERT_EQ(window->userBox()->currentText(), "admin");
    answer(RequestKind::AllUserBasicInfo, "never");
    QSignalSpy loaded(window.get(), &Log::CLocalLogWidget::signalUsersLoaded);
    window->onUpdateUsers();

    ASSERT_TRUE(window->searchButton()->isEnabled());
    window->searchButton()->click();
    const std::vector<std::string> searches = received(RequestKind::SearchFilterLogs);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_NE(searches[0].find("\"U1\""), std::string::npos) << searches[0];
    EXPECT_EQ(window->model()->rowCount(), 1);

    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(support::kPatienceMs));
    ASSERT_EQ(window->userBox()->count(), 2);
    EXPECT_EQ(window->userBox()->currentText(), "admin");
    EXPECT_EQ(takeNotices(), QStringList{"TheUserListCouldNotBeFetched\nTheLogStoreDidNotAnswerInTime\n"
                                         "TheUserBoxKeepsTheUsersShownBefore"});
    EXPECT_EQ(received(RequestKind::AllUserBasicInfo).size(), 2u) << "a fetch was sent again";
}

// Before the first user list is in, "All" would name nobody: Search is disabled (and drawn so,
// FocusAndDisabledStatesAreDrawn) and sends nothing. A window closed meanwhile does not wait for
// the fetch.
TEST_F(LogSearchWindowHost, BeforeTheFirstUserListSearchIsDisabledAndClosingTheWindowDoesNotWaitForIt)
{
    const int wait = 10000;  // the longest the setting takes
    support::Env requestWait("VS_LOG_REQUEST_TIMEOUT_MS", std::to_string(wait));
    answer(RequestKind::AllUserBasicInfo, "never");
    auto window = std::make_unique<Log::CLocalLogWidget>(Log::courierLogFetches());
    EXPECT_FALSE(window->searchButton()->isEnabled());
    window->onSearchBtnClicked();
    EXPECT_TRUE(received(RequestKind::SearchFilterLogs).empty());
    ASSERT_TRUE(support::eventually([&] { return received(RequestKind::AllUserBasicInfo).size() == 1; }));

    QElapsedTimer closing;
    closing.start();
    window.reset();
    EXPECT_LT(closing.elapsed(), wait) << "the window waited for the user list";
}

// The first user list not answered in time: the box offers "All" alone, Search is enabled, and
// the notice says why and what follows (the list is not asked for again until the framework
// sends a change, so it offers no "try again").
TEST_F(LogSearchWindowHost, AFailedFirstUserListSaysTheBoxOffersAllUntilTheFrameworkSendsTheListAgain)
{
    support::Env requestWait("VS_LOG_REQUEST_TIMEOUT_MS", "300");
    answer(RequestKind::AllUserBasicInfo, "never");
    const ShippedTexts english;
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    EXPECT_EQ(takeNotices(), QStringList{"The user list could not be fetched.\nThe log store did not answer in time.\n"
                                         "The user box offers All until the framework sends the user list again."});
    ASSERT_EQ(window->userBox()->count(), 1);
    EXPECT_EQ(window->userBox()->currentText(), "All");
    EXPECT_TRUE(window->searchButton()->isEnabled());
    EXPECT_EQ(received(RequestKind::AllUserBasicInfo).size(), 1u);
}

// A backup to a disk too small for it, over no file and over an earlier backup of the same name
// (3,000 entries, the disk 64 KiB): no file of the backup's is left, the earlier one is as it
// was, and the notice says the disk is full.
TEST_F(LogSearchWindowHost, ABackupThatDoesNotFitTheDiskLeavesNoFileAndAnEarlierOneAsItWas)
{
    support::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here (needs the privilege to mount a tmpfs)";
    }
    load(systemLogs(3000));
    std::unique_ptr<Log::CLocalLogWidget> window = makeWindow();
    window->onSearchBtnClicked();
    ASSERT_GT(window->model()->rowCount(), 0);
    const std::string earlier = "Client Log,,,,,,,,,,\r\nan earlier backup\r\n";
    support::writeFile(disk("/earlier.csv"), earlier);
    const ShippedTexts english;
    for (const char* name : {"new.xml", "new.csv", "earlier.csv"}) {
        SCOPED_TRACE(name);
        window->onLogBackUp(QString::fromStdString(disk("/") + name));
        EXPECT_EQ(takeNotices(), QStringList{"The backup file could not be written: the disk is full. An earlier file "
                                             "of that name is left as it was. Free some space or choose another "
                                             "disk, and back up again."});
        EXPECT_EQ(QDir(QString::fromStdString(disk())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"earlier.csv"});
    }
    EXPECT_EQ(support::readFile(disk("/earlier.csv")), earlier);
}

}  // namespace
