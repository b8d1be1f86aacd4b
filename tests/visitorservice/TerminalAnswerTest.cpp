// A visitor terminal's events are answered as soon as their records are stored and their
// downloads queued: a record whose controller is held does not hold up the answers of later
// walk-ins, whose downloads then run in the order they were queued.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Communication/LpcInterface.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "TerminalEventsKit.h"
#include "Task/VisitorEventConfirmTask.h"

namespace {

using handlertest::insertRow;
using Downloads = std::vector<std::pair<std::string, int>>;

constexpr int kVisitorEventConfirm = 11000;

void walkIn(const std::string& uuid)
{
    protocol::VisitorEvent event;
    event.uuid = uuid;
    event.visitorName = "Walk-in " + uuid;
    event.registerType = "noAppointment";
    event.registerStatus = "registered";
    event.currentEvent = true;
    event.appointmentVisitTime = "2026-12-16T09:00:00+08:00";
    auto alarm = std::make_shared<protocol::AlarmMessageNotifyData>();
    alarm->alarmContent.eventType = 1602;
    alarm->alarmContent.detail = visitorserver::toJsonString(event);
    alarm->alarmContent.deviceGuid = "T1";
    visitorserver::VisitorEventConfirmTask(alarm).Exec();
}

std::string recordOf(const std::string& uuid)
{
    return handlertest::columnOf("VisitorRecord", "Uuid", uuid, "VisitorRecordID");
}

class TerminalAnswerConcurrency : public terminaltest::TerminalTest {};

TEST_F(TerminalAnswerConcurrency, WalkInsAreAnsweredWhileADownloadIsHeldAndTheirDownloadsFollowInOrder)
{
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}, {"DefaultGroup", 1}});
    insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", "G1"}, {"DeviceGuid", "D1"}, {"DoorNo", 1}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "busy"}, {"RegisterStatus", "registered"}, {"AccessGroupGuid", "G1"}});

    // The controller of "busy" is held at its first request, so that record stays in progress.
    terminaltest::Gate& device = deviceGate;
    framework->setCapabilityGate(&device);
    EXPECT_TRUE(Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().addDownload("busy",
                                                                                        visitorserver::CMD_ADD));
    ASSERT_TRUE(device.waitReached());

    const std::vector<std::string> visitors = {"U1", "U2", "U3", "U4"};
    for (const std::string& uuid : visitors) {
        walkIn(uuid);  // returns once answered
    }
    size_t answers = 0;
    for (const terminaltest::TerminalCommand& command : framework->commands()) {
        answers += command.command == kVisitorEventConfirm && command.device == "T1" ? 1 : 0;
    }
    EXPECT_EQ(answers, visitors.size());
    RowKit::CSQLite3Recordset marked;
    ASSERT_TRUE(visitorserver::database().execute(
        "SELECT COUNT(DISTINCT VisitorRecordID) FROM PermissionMark WHERE VisitorRecordID <> 'busy'", marked));
    EXPECT_EQ(static_cast<size_t>(marked.GetInt(0)), visitors.size());  // "busy" still in flight, the walk-ins marked

    device.open();
    std::set<std::string> records{"busy"};
    Downloads expected{{"busy", visitorserver::CMD_ADD}};
    for (const std::string& uuid : visitors) {
        records.insert(recordOf(uuid));
        expected.emplace_back(recordOf(uuid), visitorserver::CMD_ADD);
    }
    ASSERT_TRUE(terminaltest::waitForDownloads(log, records, expected.size()));
    EXPECT_EQ(terminaltest::takenDownloads(log, records), expected);
}

}  // namespace
