// The notify-centre observers: which notification starts which task on the steal pool, the
// access controller's login task, and the doors of a removed device.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CommonMethod/NotifyCenterManager.h"
#include "Communication/LpcInterface.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/DeviceNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Logic/AccessDownload/OberverNotifyManager.h"
#include "Logic/AccessDownload/VisitorNotifyCenterManager.h"
#include "Task/AccessLoginTask.h"
#include "Task/NotifyTasks.h"
#include "TerminalEventsKit.h"
#include "keel/MessageLoop.h"

namespace {

using comm_method::INotifyCenterManagerObserver;
using handlertest::insertRow;
using handlertest::rowCount;
using Keel::LogLevel;

std::shared_ptr<protocol::AlarmMessageNotifyData> observedAlarm(int eventType, const std::string& detail,
                                                          const std::string& terminal)
{
    auto alarm = std::make_shared<protocol::AlarmMessageNotifyData>();
    alarm->alarmContent.eventType = eventType;
    alarm->alarmContent.detail = detail;
    alarm->alarmContent.deviceGuid = terminal;
    return alarm;
}

std::shared_ptr<protocol::DeviceLoginNotifyData> loginOf(const std::string& guid, int category)
{
    auto login = std::make_shared<protocol::DeviceLoginNotifyData>();
    login->guid = guid;
    login->deviceCategory = category;
    return login;
}

std::string employeeCardOf(const std::string& uuid)
{
    protocol::EmployeeAuthEvent event;
    event.uuid = uuid;
    event.cardNo = "C1";
    return visitorserver::toJsonString(event);
}

// The records marked on the controller, in id order.
std::vector<std::string> markedOn(const std::string& device)
{
    std::vector<std::string> ids;
    RowKit::CSQLite3Recordset rows;
    EXPECT_TRUE(handlertest::database().execute(
        "SELECT VisitorRecordID FROM PermissionMark WHERE DeviceGuid = ? ORDER BY 1", {device}, rows));
    for (; !rows.IsEOF(); rows.Next()) {
        ids.push_back(rows.GetString(0));
    }
    return ids;
}

void storeFailure(const std::string& record, const std::string& device, int downloadType)
{
    insertRow("FailStatusRecord", {{"VisitorRecordID", record}, {"DeviceGuid", device}, {"FailType", 3},
                                   {"ErrorCode", "60-5003"}, {"DownloadType", downloadType}});
}

// ---- the access controller's login ----------------------------------------------------------

// The lanes stay stopped: what a login marks is looked at, not worked off.
class TerminalEventsLoginConcurrency : public terminaltest::TerminalTest {
protected:
    void SetUp() override
    {
        terminaltest::TerminalTest::SetUp();
        Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().stop();
    }
};

// The controller's lane compares again every pair of it that failed, removals (L1, L3) and adds
// (L2) alike; another controller's failures are not this login's affair.
TEST_F(TerminalEventsLoginConcurrency, AControllerThatLogsInHasItsFailedPairsComparedAgain)
{
    storeFailure("L1", "ACS1", 0);
    storeFailure("L2", "ACS1", 1);  // an addition that did not reach it
    insertRow("VisitorRecord", {{"VisitorRecordID", std::string("L2")}, {"RegisterStatus", std::string("registered")}});
    storeFailure("L3", "ACS1", 0);
    storeFailure("L4", "ACS2", 0);  // another controller's
    visitorserver::CAccessLoginTask(std::string("ACS1")).Exec();

    EXPECT_TRUE(log.has(LogLevel::Info, "CAccessLoginTask DeviceGuid:[ACS1]"));
    EXPECT_EQ(markedOn("ACS1"), (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_TRUE(markedOn("ACS2").empty());
}

TEST_F(TerminalEventsLoginConcurrency, AControllerWithoutFailedPairsHasNothingCompared)
{
    storeFailure("L2", "ACS2", 1);
    visitorserver::CAccessLoginTask(std::string("ACS1")).Exec();
    EXPECT_TRUE(log.has(LogLevel::Info, "CAccessLoginTask DeviceGuid:[ACS1]"));
    EXPECT_TRUE(markedOn("ACS1").empty());
}

// ---- the terminal-event observer ------------------------------------------------------------

class TerminalEventsObserverConcurrency : public terminaltest::TerminalTest {
protected:
    void SetUp() override
    {
        terminaltest::TerminalTest::SetUp();
        Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().stop();  // marks are looked at
        Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().start(8);
        Keel::CSingleton<visitorserver::VisitorNotifyCenterManager>::Instance().setTaskPosters(
            visitorserver::notifyTaskPosters());  // as start-up gives them
    }
    void TearDown() override
    {
        Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().stop();
        terminaltest::TerminalTest::TearDown();
    }

    static void deliver(const std::string& type, std::shared_ptr<protocol::IWebsocketData> data)
    {
        Keel::CSingleton<visitorserver::VisitorNotifyCenterManager>::Instance().updateNotify({type, std::move(data)});
    }

    // The (terminal, command) pairs received, sorted.
    std::vector<std::pair<std::string, int>> received() const
    {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& command : framework->commands()) {
            out.emplace_back(command.device, command.command);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Each event type and device category starts its tasks; everything else starts none.
TEST_F(TerminalEventsObserverConcurrency, EachNotificationStartsItsTasks)
{
    storeFailure("L1", "ACS1", 0);
    protocol::VisitorInfoSearchEvent search;
    search.searchID = "S1";

    // Nothing: unknown event types, an alarm without content, unknown categories, other types,
    // a payload of another class.
    deliver("alarmMessage", observedAlarm(1605, employeeCardOf("E0"), "T0"));
    deliver("alarmMessage", std::make_shared<protocol::AlarmMessageNotifyData>());
    deliver("deviceLogin", loginOf("T0", 1));
    deliver("deviceAdded", loginOf("T0", 108));
    deliver("alarmMessage", loginOf("T0", 108));
    deliver("deviceLogin", observedAlarm(1603, employeeCardOf("E0"), "T0"));
    deliver("deviceLogin", nullptr);
    EXPECT_TRUE(log.has(LogLevel::Info, "deviceLogin DeviceGuid:[T0],DeviceType:[1]"));

    // One task each.
    deliver("alarmMessage", observedAlarm(1602, R"({"VisitorEvent": {"uuid": "U1", "registerType": "noAppointment", "registerStatus": "overdueAutoSignOff"}})", "T1"));
    deliver("alarmMessage", observedAlarm(1603, employeeCardOf("E1"), "T2"));
    deliver("alarmMessage", observedAlarm(1604, visitorserver::toJsonString(search), "T3"));
    deliver("deviceLogin", loginOf("T4", 108));
    deliver("deviceLogin", loginOf("ACS1", 102));

    const std::vector<std::pair<std::string, int>> expected{
        {"T1", 11000}, {"T2", 11001}, {"T3", 11002}, {"T4", 11003}, {"T4", 11004}};
    ASSERT_TRUE(framework->waitForCommands(expected.size()));
    ASSERT_TRUE(support::eventually([] { return markedOn("ACS1") == std::vector<std::string>{"L1"}; }));
    EXPECT_TRUE(log.has(LogLevel::Info, "deviceLogin DeviceGuid:[T4],DeviceType:[108]"));
    EXPECT_TRUE(log.has(LogLevel::Info, "deviceLogin DeviceGuid:[ACS1],DeviceType:[102]"));
    EXPECT_TRUE(log.has(LogLevel::Info, "CAccessLoginTask DeviceGuid:[ACS1]"));

    // Tasks that were started wrongly would have answered by the time the pool has stopped.
    Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().stop();
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(markedOn("ACS1"), std::vector<std::string>{"L1"});
}

// The whole road from the notify centre: the event record lives on with the task after everybody
// else has let it go.
TEST_F(TerminalEventsObserverConcurrency, ATerminalEventKeepsItsRecordUntilItsTaskHasRun)
{
    auto& loop = Keel::CMessageLoopForNotify::Instance();
    loop.Start();
    auto& centre = Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance();
    auto& observer = Keel::CSingleton<visitorserver::VisitorNotifyCenterManager>::Instance();
    centre.addObserver(&observer);

    centre.addNotify(observedAlarm(1603, employeeCardOf("E7"), "T7"));  // the only reference is the centre's
    ASSERT_TRUE(framework->waitForCommands(1));
    const auto commands = framework->commands();
    EXPECT_EQ(commands[0].device, "T7");
    protocol::EmployeeAuthEventConfirm answer;
    ASSERT_TRUE(protocol::TParseJSONStr(answer, commands[0].inBuffer));
    EXPECT_EQ(answer.uuid, "E7");

    centre.removeObserver(&observer);
    EXPECT_TRUE(terminaltest::drainNotifyLoop());
    loop.Stop();
}

// ---- the device-removal observer ----------------------------------------------------------

class TerminalEventsDeviceRemoval : public terminaltest::TerminalTest {};

TEST_F(TerminalEventsDeviceRemoval, ARemovedDeviceLeavesEveryGroupAndNothingElseChanges)
{
    for (const auto& door : std::vector<std::pair<const char*, const char*>>{
             {"G1", "D1"}, {"G1", "D2"}, {"G2", "D1"}, {"G2", "D3"}}) {
        insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", door.first}, {"DeviceGuid", door.second}, {"DoorNo", 1}});
    }
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
    auto& observer = Keel::CSingleton<visitorserver::COberverNotifyManager>::Instance();
    auto removed = std::make_shared<protocol::DeviceRemovedNotifyData>();
    removed->guid = "D1";

    // Other types, another class and no payload change nothing.
    observer.updateNotify({"deviceAdded", removed});
    observer.updateNotify({"deviceRemoved", loginOf("D1", 102)});
    observer.updateNotify({"deviceRemoved", nullptr});
    EXPECT_EQ(rowCount("VisitAccessGroupDoor"), 4);

    observer.updateNotify({"deviceRemoved", removed});
    EXPECT_EQ(rowCount("VisitAccessGroupDoor", "DeviceGuid", "D1"), 0);
    EXPECT_EQ(rowCount("VisitAccessGroupDoor"), 2);
    EXPECT_EQ(rowCount("VisitAccessGroup"), 1);
}

}  // namespace
