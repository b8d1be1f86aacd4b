// The automatic check-out: one sign-off pass (statuses, queued removals, appointments, the
// notification), the pass waiting for a download in progress without holding the database, and
// the task's passes at start and every night, driven by the test clock.

#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AutoCheckout/AutoCheckOutTask.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "keel/WallClock.h"
#include "TerminalEventsKit.h"
#include "keel/Clock.h"
#include "keel/TimeUtil.h"

namespace {

using handlertest::columnOf;
using handlertest::insertRow;
using handlertest::rowCount;
using visitorserver::AutoCheckOutTask;
using visitorserver::CMDDownload;
using Downloads = std::vector<std::pair<std::string, int>>;

// The local moment `days` after the day of `now` at hh:mm:ss.
time_t localMoment(time_t now, int days, int hour, int minute, int second)
{
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_mday += days;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return mktime(&local);
}

std::string iso(time_t t)
{
    return Keel::TimeUtil::TimeT2LocalTimeStrISO(t);
}

void storeVisitor(const std::string& id, const std::string& status, const std::string& leaveTime,
                  const std::string& authCode = "")
{
    insertRow("VisitorRecord", {{"VisitorRecordID", id}, {"Uuid", "U-" + id}, {"RegisterStatus", status},
                                {"AppointmentLeaveTime", leaveTime}, {"LeaveTime", "before"},
                                {"UpdateTime", "before"}});
    if (!authCode.empty()) {
        insertRow("Appointment", {{"AppointmentID", id}, {"AuthCode", authCode}});
    }
}

std::string statusOf(const std::string& id)
{
    return columnOf("VisitorRecord", "VisitorRecordID", id, "RegisterStatus");
}

// ---- one pass -----------------------------------------------------------------------------------

class AutoCheckOutPass : public terminaltest::TerminalTest {
protected:
    // Runs a pass at `time` with the removals recorded instead of queued.
    Downloads signOff(const std::string& time, bool notify)
    {
        Downloads queued;
        AutoCheckOutTask::signOff(time, notify,
                                  [&](const std::string& id, CMDDownload cmd) { queued.emplace_back(id, cmd); });
        return queued;
    }
};

// At today's midnight: what was due before is signed off, registered visitors lose their
// permissions, their appointments end; today's and settled visitors stay.
TEST_F(AutoCheckOutPass, OverdueVisitorsAreSignedOffAndTheirAppointmentsEnd)
{
    const time_t now = time(nullptr);
    const std::string midnight = AutoCheckOutTask::startOfDay(now);
    ASSERT_EQ(midnight, iso(localMoment(now, 0, 0, 0, 0)));
    const std::string yesterday = iso(localMoment(now, -1, 18, 0, 0));
    storeVisitor("came", "registered", yesterday, "0042");
    storeVisitor("never", "notRegister", yesterday, "0043");
    storeVisitor("today", "registered", iso(localMoment(now, 0, 18, 0, 0)), "0044");
    storeVisitor("left", "signOff", yesterday);
    storeVisitor("late", "overdueAutoSignOff", yesterday);
    storeVisitor("open", "registered", "");

    terminaltest::NotificationLink link;
    ASSERT_TRUE(link.connected());
    EXPECT_EQ(signOff(midnight, false), (Downloads{{"came", 0}, {"open", 0}}));

    const struct {
        const char* id;
        const char* status;
        bool changed;
    } expected[] = {
        {"came", "overdueAutoSignOff", true}, {"never", "overdueNotRegister", true}, {"open", "overdueAutoSignOff", true},
        {"today", "registered", false},       {"left", "signOff", false},            {"late", "overdueAutoSignOff", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(statusOf(e.id), e.status);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", e.id, "UpdateTime"), e.changed ? midnight : "before");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", e.id, "LeaveTime"), e.changed ? midnight : "before");
    }
    EXPECT_EQ(rowCount("Appointment"), 1);
    EXPECT_EQ(rowCount("Appointment", "AppointmentID", "today"), 1);

    // A second pass finds nothing more; with notification it still sends none.
    EXPECT_TRUE(signOff(midnight, true).empty());
    EXPECT_FALSE(log.has(Keel::LogLevel::Info, "Websocket Notify Success.Type[appointmentDeleted]"));

    // The night pass of the same day: one notification with an empty code.
    EXPECT_EQ(signOff(iso(localMoment(now, 0, 23, 59, 58)), true), (Downloads{{"today", 0}}));
    EXPECT_EQ(statusOf("today"), "overdueAutoSignOff");
    EXPECT_EQ(rowCount("Appointment"), 0);
    ASSERT_TRUE(link.waitFor("appointmentDeleted", 1));
    EXPECT_EQ(link.dataOf("appointmentDeleted"), std::vector<std::string>{R"({"authCode":""})"});
}

// ---- a pass while a record is being downloaded ----------------------------------------------

class AutoCheckOutConcurrency : public terminaltest::TerminalTest {};

// The download manager holds its queue while a record's devices work, and they write to the
// database. A pass that queued its removals inside its database batch would wait for the
// manager while holding the database the manager waits for: the removals are queued only once
// the batch has committed, and the pass finishes when the download in progress does.
TEST_F(AutoCheckOutConcurrency, APassWaitsForTheDownloadInProgressWithoutHoldingTheDatabase)
{
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
    insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", "G1"}, {"DeviceGuid", "D1"}, {"DoorNo", 1}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "busy"}, {"RegisterStatus", "registered"},
                                {"AccessGroupGuid", "G1"}, {"AppointmentLeaveTime", "2999-01-01T00:00:00+00:00"}});
    storeVisitor("gone", "registered", "2000-01-01T00:00:00+00:00", "0042");

    // The device of "busy" is held at its first request, so the manager holds its queue.
    terminaltest::Gate device;
    framework->setCapabilityGate(&device);
    auto& downloads = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    downloads.addDownload("busy", visitorserver::CMD_ADD);
    ASSERT_TRUE(device.waitReached());

    std::promise<void> queueing;
    const auto queue = [&](const std::string& id, CMDDownload cmd) {
        queueing.set_value();
        downloads.addDownload(id, cmd);  // waits for "busy"
    };
    std::promise<void> passed;
    std::thread pass([&] {
        AutoCheckOutTask::signOff(iso(time(nullptr)), false, queue);
        passed.set_value();
    });
    const bool queued = queueing.get_future().wait_for(support::kPatience) == std::future_status::ready;
    device.open();
    if (!queued || passed.get_future().wait_for(support::kPatience) != std::future_status::ready) {
        pass.detach();  // stuck for good: the pass and the download wait for each other
        FAIL() << "the pass and the download in progress deadlocked";
    }
    pass.join();
    EXPECT_EQ(statusOf("gone"), "overdueAutoSignOff");
    ASSERT_TRUE(terminaltest::waitForDownloads(log, {"busy", "gone"}, 2));
    EXPECT_EQ(terminaltest::takenDownloads(log, {"busy", "gone"}), (Downloads{{"busy", 1}, {"gone", 0}}));
    EXPECT_EQ(rowCount("Appointment"), 0);
}

// The task: the start-up pass signs off what fell due before today; every night in the last
// seconds of the day the night pass signs off that day's visitors and notifies once.
TEST_F(AutoCheckOutConcurrency, TheTaskSignsOffAtStartAndEveryNight)
{
    Keel::ScopedTestWallClock clock;
    const time_t today = localMoment(Keel::WallClock::Now(), 0, 10, 0, 0);
    const auto moveTo = [&clock](time_t moment) {
        // Half a second into the second, so the wall clock reads that second.
        clock.set(static_cast<int64_t>(moment) * 1000 + 500);
    };
    moveTo(today);
    storeVisitor("yesterday", "registered", iso(localMoment(today, -1, 18, 0, 0)), "0041");
    storeVisitor("today", "registered", iso(localMoment(today, 0, 18, 0, 0)), "0042");
    storeVisitor("tomorrow", "notRegister", iso(localMoment(today, 1, 18, 0, 0)), "0043");
    terminaltest::NotificationLink link;
    ASSERT_TRUE(link.connected());
    const std::set<std::string> records{"yesterday", "today", "tomorrow"};
    auto& autoTasks = Keel::CSingleton<visitorserver::AutoTaskManager>::Instance();
    const auto gone = [](const char* id) { return [id] { return rowCount("Appointment", "AppointmentID", id) == 0; }; };

    autoTasks.start();
    ASSERT_TRUE(support::eventually(gone("yesterday")));
    const std::string midnight = iso(localMoment(today, 0, 0, 0, 0));
    EXPECT_EQ(statusOf("yesterday"), "overdueAutoSignOff");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "yesterday", "LeaveTime"), midnight);
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "yesterday", "UpdateTime"), midnight);
    EXPECT_EQ(statusOf("today"), "registered");

    moveTo(localMoment(today, 0, 23, 59, 58));
    ASSERT_TRUE(support::eventually(gone("today")));
    EXPECT_EQ(statusOf("today"), "overdueAutoSignOff");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "today", "LeaveTime"), iso(localMoment(today, 0, 23, 59, 58)));
    EXPECT_EQ(statusOf("tomorrow"), "notRegister");
    ASSERT_TRUE(link.waitFor("appointmentDeleted", 1));

    moveTo(localMoment(today, 1, 23, 59, 59));
    ASSERT_TRUE(support::eventually(gone("tomorrow")));
    EXPECT_EQ(statusOf("tomorrow"), "overdueNotRegister");
    ASSERT_TRUE(link.waitFor("appointmentDeleted", 2));

    autoTasks.stop();  // joins the task: every pass it ran has ended
    // The start-up pass notifies nothing, and a later pass of the same night finds nothing new.
    EXPECT_EQ(log.count(Keel::LogLevel::Info, "Websocket Notify Success.Type[appointmentDeleted]"), 2u);
    ASSERT_TRUE(terminaltest::waitForDownloads(log, records, 2));
    EXPECT_EQ(terminaltest::takenDownloads(log, records), (Downloads{{"yesterday", 0}, {"today", 0}}));
}

// A pass that finds its task stopped between two records stores nothing of itself (shut-down
// does not wait for a pass over every overdue visitor): no status changes, nothing queued.
TEST_F(AutoCheckOutConcurrency, APassStoppedBetweenRecordsStoresNothing)
{
    storeVisitor("first", "registered", "2000-01-01T00:00:00+00:00", "0041");
    storeVisitor("second", "notRegister", "2000-01-01T00:00:00+00:00", "0042");
    auto stop = std::make_shared<AutoCheckOutTask::StopFlag>();
    stop->set();
    AutoCheckOutTask task(stop);
    task.Run();  // its start-up pass meets the stop at its first record
    EXPECT_EQ(statusOf("first"), "registered");
    EXPECT_EQ(statusOf("second"), "notRegister");
    EXPECT_EQ(rowCount("Appointment", "AppointmentID", "first"), 1);
    EXPECT_EQ(rowCount("DownloadQueue", "VisitorRecordID", "first"), 0);
}

}  // namespace
