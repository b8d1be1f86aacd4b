// A visit keeps its day, in process at a site at +08:00: every registered visitor gets a leave time
// and the night pass signs each off at that time; replays find the visit they report; and a read
// that fails refuses whatever it guards, changing nothing.

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckOutPass.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "FailingReads.h"
#include "RefusedWrites.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Logic/AccessDownload/PermissionSides.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AutoCheckout/AutoCheckOutTask.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "Logic/PermissionLogic.h"
#include "DatabaseSession/DatabaseConn.h"
#include "Task/VisitorEventConfirmTask.h"
#include "TerminalEventsKit.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"
#include "support/ScratchFolder.h"

namespace {

using terminaltest::visitorEvent;

using handlertest::columnOf;
using handlertest::FailingReads;
using handlertest::insertRow;
using handlertest::Reply;
using handlertest::rowCount;
using visitorserver::VisitorRecordInfo;

time_t momentOf(const std::string& text)
{
    time_t moment = 0;
    EXPECT_TRUE(Keel::TimeUtil::ReadMoment(text, moment)) << text;
    return moment;
}

// An appointment's visitor waiting for code `code`, booked to leave at `leaveTime`, the booking
// made at `madeTime` (empty: stored before that moment was kept).
void bookAppointment(const std::string& id, const std::string& code, const std::string& leaveTime,
                     const std::string& madeTime = "")
{
    insertRow("Appointment", {{"AppointmentID", id}, {"AuthCode", code}});
    insertRow("VisitorRecord", {{"VisitorRecordID", id}, {"AuthCode", code}, {"RegisterType", "appointment"},
                                {"RegisterStatus", "notRegister"}, {"AppointmentLeaveTime", leaveTime},
                                {"BookingMadeTime", madeTime}});
}

// A visit of uuid `uuid` as stored.
void storeVisit(const std::string& id, const std::string& uuid, const std::string& registerType,
                const std::string& status, const std::string& visitTime, const std::string& code = "")
{
    insertRow("VisitorRecord", {{"VisitorRecordID", id}, {"Uuid", uuid}, {"AuthCode", code},
                                {"RegisterType", registerType}, {"RegisterStatus", status}, {"VisitTime", visitTime},
                                {"EmployeeNo", "1000010005"}, {"CardNo", "1000000005"}});
}

// The "status visitTime" of every visit of `uuid`, in stored order.
std::vector<std::string> visitsOf(const std::string& uuid)
{
    std::vector<VisitorRecordInfo> rows;
    EXPECT_TRUE(visitorserver::VisitorRecordSession::queryByUuid(rows, uuid));
    std::vector<std::string> out;
    for (const VisitorRecordInfo& row : rows) {
        out.push_back(row.RegisterStatus + " " + row.VisitTime);
    }
    return out;
}

std::string statusOfUuid(const std::string& uuid)
{
    return columnOf("VisitorRecord", "Uuid", uuid, "RegisterStatus");
}

// The check-out's loop on the wall clock, from its start to the end of the scope; started() once
// its start-up pass was seen signing off a visitor who was due before the day (at `dueBefore`).
class RunningCheckOut {
public:
    explicit RunningCheckOut(const std::string& dueBefore)
    {
        insertRow("VisitorRecord", {{"VisitorRecordID", "before"}, {"Uuid", "UB"}, {"RegisterStatus", "notRegister"},
                                    {"AppointmentLeaveTime", dueBefore}});
        tasks_.start();
        started_ = support::eventually([] { return statusOfUuid("UB") == "overdueNotRegister"; });
    }
    ~RunningCheckOut() { tasks_.stop(); }
    RunningCheckOut(const RunningCheckOut&) = delete;
    RunningCheckOut& operator=(const RunningCheckOut&) = delete;

    bool started() const { return started_; }

private:
    visitorserver::AutoTaskManager& tasks_ = Keel::CSingleton<visitorserver::AutoTaskManager>::Instance();
    bool started_ = false;
};

class VisitDayConcurrency : public terminaltest::TerminalTest {
protected:
    support::TimeZone zone{"<+08>-8"};
    Keel::ScopedTestWallClock clock;
};

// Visitors registered on 16 December by every road get a leave time; a start-up pass at 17:01
// signs none of them off, and the night passes sign each off at its own time. A visit day is the
// local date of the moment: 23:30Z on the 15th is the 16th here.
TEST_F(VisitDayConcurrency, TheNightPassSignsEachVisitorOffAtItsOwnTime)
{
    clock.set(int64_t(momentOf("2026-12-16T17:01:00+08:00")) * 1000);
    bookAppointment("booked", "0042", "2026-12-16 23:00:00");
    bookAppointment("early", "0043", "2026-12-16T23:00:00+08:00");
    bookAppointment("unbooked", "0044", "");
    insertRow("VisitorRecord", {{"VisitorRecordID", "gone"}, {"Uuid", "UG"}, {"RegisterType", "noAppointment"},
                                {"RegisterStatus", "registered"}, {"AppointmentLeaveTime", "2026-12-16T10:00:00+08:00"}});

    // The booked leave time stays when the event brings none; the event's wins over it.
    visitorEvent("UA", "appointment", "registered", R"(, "authCode": "0042", "visitTime": "2026-12-16T09:00:00+08:00")");
    visitorEvent("UE", "appointment", "registered",
                 R"(, "authCode": "0043", "visitTime": "2026-12-16T09:00:00+08:00", "appointmentLeaveTime": "2026-12-16T20:00:00+08:00")");
    visitorEvent("UN", "appointment", "registered", R"(, "authCode": "0044", "visitTime": "2026-12-16T01:00:00Z")");
    visitorEvent("UW", "noAppointment", "registered", R"(, "appointmentVisitTime": "2026-12-16T10:00:00+08:00")");
    visitorEvent("UV", "noAppointment", "registered", R"(, "visitTime": "2026-12-15T23:30:00Z")");
    visitorEvent("UX", "noAppointment", "registered");  // no time at all: the day of its arrival
    visitorEvent("UC", "goTogether", "registered", R"(, "masterVisitorUuid": "UW", "visitTime": "2026-12-16T10:00:00+08:00")");
    visitorEvent("UM", "goTogether", "registered", R"(, "masterVisitorUuid": "UG")");  // the master's own time
    visitorEvent("UO", "goTogether", "registered",
                 R"(, "visitTime": "2026-12-16T16:00:00+08:00", "appointmentLeaveTime": "2026-12-16T12:00:00+08:00")");
    EXPECT_EQ(answers().size(), 9u);

    const std::string endOfDay = "2026-12-16T23:59:59+08:00";
    const struct {
        const char* uuid;
        std::string leaveTime;
    } stored[] = {
        {"UA", "2026-12-16 23:00:00"}, {"UE", "2026-12-16T20:00:00+08:00"}, {"UN", endOfDay}, {"UW", endOfDay},
        {"UV", endOfDay},          {"UX", endOfDay},                    {"UC", endOfDay}, {"UM", "2026-12-16T10:00:00+08:00"},
        {"UO", endOfDay},
    };
    for (const auto& s : stored) {
        EXPECT_EQ(columnOf("VisitorRecord", "Uuid", s.uuid, "AppointmentLeaveTime"), s.leaveTime) << s.uuid;
    }

    const struct {
        std::string time;
        std::set<std::string> signedOff;  // by then
    } passes[] = {
        {visitorserver::AutoCheckOutTask::startOfDay(Keel::WallClock::Now()), {}},
        {"2026-12-16T10:00:00+08:00", {"UM"}},
        {"2026-12-16T20:00:00+08:00", {"UM", "UE"}},
        {"2026-12-16T23:00:00+08:00", {"UM", "UE", "UA"}},
        {"2026-12-16T23:59:58+08:00", {"UM", "UE", "UA"}},
        {"2026-12-16T23:59:59+08:00", {"UM", "UE", "UA", "UN", "UW", "UV", "UX", "UC", "UO"}},
    };
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.time);
        const auto queue = [](const std::string&, visitorserver::CMDDownload) { return true; };
        EXPECT_TRUE(handlertest::checkOutPass(pass.time, false, queue));
        for (const auto& s : stored) {
            EXPECT_EQ(statusOfUuid(s.uuid), pass.signedOff.count(s.uuid) ? "overdueAutoSignOff" : "registered")
                << s.uuid;
        }
    }
}

// The night pass of 23:59:58 waits at its read behind a database batch while the wall clock goes
// past midnight, and ends after it: the pass of 23:59:59 still runs, once, with its own moment, so
// the day's walk-in is signed off that night, and coming back the next morning is a new visit
// beside yesterday's.
TEST_F(VisitDayConcurrency, ANightPassEndingAfterMidnightLeavesTheNextPassItsMoment)
{
    const auto moveTo = [this](const std::string& text) {
        clock.set(int64_t(momentOf(text)) * 1000 + 500);  // half a second into that second
    };
    moveTo("2026-12-16T10:00:00+08:00");
    bookAppointment("booked", "0042", "2026-12-16T23:00:00+08:00");
    visitorEvent("UA", "appointment", "registered", R"(, "authCode": "0042", "visitTime": "2026-12-16T09:00:00+08:00")");
    visitorEvent("UW", "noAppointment", "registered", R"(, "visitTime": "2026-12-16T09:00:00+08:00")");
    ASSERT_EQ(columnOf("VisitorRecord", "Uuid", "UW", "AppointmentLeaveTime"), "2026-12-16T23:59:59+08:00");

    const RunningCheckOut checkOut("2026-12-15T18:00:00+08:00");
    ASSERT_TRUE(checkOut.started());

    bool passWaited = false;
    ASSERT_TRUE(visitorserver::CDatabaseConn::runBatch([&] {
        moveTo("2026-12-16T23:59:58+08:00");
        passWaited = support::eventually([] { return visitorserver::database().Waiting() >= 1; });
        moveTo("2026-12-17T00:00:01+08:00");
        return true;
    }));
    EXPECT_TRUE(passWaited) << "the night pass never came to its read";

    ASSERT_TRUE(support::eventually([] { return statusOfUuid("UW") == "overdueAutoSignOff"; }));
    EXPECT_EQ(statusOfUuid("UA"), "overdueAutoSignOff");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UA", "LeaveTime"), "2026-12-16T23:59:58+08:00");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UW", "LeaveTime"), "2026-12-16T23:59:59+08:00");

    // Due by 23:59:59 but stored after that pass: a second pass of the night would take it at
    // 23:59:59; the next night's first pass takes it at its own moment.
    insertRow("VisitorRecord", {{"VisitorRecordID", "late"}, {"Uuid", "UL"}, {"RegisterStatus", "registered"},
                                {"AppointmentLeaveTime", "2026-12-16T23:59:59+08:00"}});
    moveTo("2026-12-17T09:00:00+08:00");
    visitorEvent("UW", "noAppointment", "registered", R"(, "visitTime": "2026-12-17T09:00:00+08:00")");
    EXPECT_EQ(visitsOf("UW"), (std::vector<std::string>{"overdueAutoSignOff 2026-12-16T09:00:00+08:00",
                                                        "registered 2026-12-17T09:00:00+08:00"}));
    moveTo("2026-12-17T23:59:58+08:00");
    ASSERT_TRUE(support::eventually([] { return statusOfUuid("UL") == "overdueAutoSignOff"; }));
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UL", "LeaveTime"), "2026-12-17T23:59:58+08:00");
}

// A site whose summer time ends at midnight: on 1 November 2026 the clock goes from 23:59:59 at
// -04:00 back to 23:00:00 at -05:00. The night passes run at the second 23:59:58 and 23:59:59, so
// the whole repeated hour is the day's; a walk-in arriving in it is registered to the day's end and
// sent a window from its arrival to 23:59:59; and a window that begins in the first of the two hours
// and ends in the second never reads as ending before it begins on a controller.
TEST_F(VisitDayConcurrency, WhereTheLastHourComesTwiceTheDayEndsAtTheSecond)
{
    support::TimeZone endsAtMidnight("<-05>5<-04>,M3.2.0,M11.1.0/24");
    const auto moveTo = [this](const std::string& text) {
        clock.set(int64_t(momentOf(text)) * 1000 + 500);  // half a second into that second
    };

    // The passes due at each look: none at the first 23:59:58 and 23:59:59, both at the second.
    visitorserver::NightPasses passes(momentOf("2026-11-01T10:00:00-04:00"));
    std::vector<std::string> ran;
    for (const char* look : {"2026-11-01T23:59:58-04:00", "2026-11-01T23:59:59-04:00", "2026-11-01T23:00:00-05:00",
                             "2026-11-01T23:59:58-05:00", "2026-11-01T23:59:59-05:00", "2026-11-02T00:00:01-05:00"}) {
        for (time_t moment = 0; passes.nextDue(momentOf(look), moment);) {
            ran.push_back(std::string(look) + " runs " + Keel::TimeUtil::TimeT2LocalTimeStrISO(moment));
        }
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"2026-11-01T23:59:58-05:00 runs 2026-11-01T23:59:58-05:00",
                                             "2026-11-01T23:59:59-05:00 runs 2026-11-01T23:59:59-05:00"}));

    // The check-out's loop on the wall clock.
    moveTo("2026-11-01T10:00:00-04:00");
    insertRow("VisitorRecord", {{"VisitorRecordID", "early"}, {"Uuid", "UE"}, {"RegisterStatus", "registered"},
                                {"AppointmentLeaveTime", "2026-11-01T23:59:58-04:00"}});
    const RunningCheckOut checkOut("2026-10-31T18:00:00-04:00");
    ASSERT_TRUE(checkOut.started());

    moveTo("2026-11-01T23:30:00-05:00");
    visitorEvent("UW", "noAppointment", "registered", R"(, "visitTime": "2026-11-01T23:30:00-05:00")");
    EXPECT_EQ(answers(), std::vector<std::string>{"success+QR"});
    VisitorRecordInfo walkIn;
    ASSERT_TRUE(visitorserver::VisitorRecordSession::queryById(walkIn, columnOf("VisitorRecord", "Uuid", "UW", "VisitorRecordID")));
    EXPECT_EQ(walkIn.AppointmentLeaveTime, "2026-11-01T23:59:59-05:00");
    const visitorserver::ValidityWindow window = visitorserver::validityWindow(walkIn, Keel::WallClock::Now());
    EXPECT_EQ(window.begin + " " + window.end, "2026-11-01T23:30:00 2026-11-01T23:59:59");

    moveTo("2026-11-01T23:59:58-05:00");
    ASSERT_TRUE(support::eventually([] { return statusOfUuid("UE") == "overdueAutoSignOff"; }));
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UE", "LeaveTime"), "2026-11-01T23:59:58-05:00");
    EXPECT_EQ(statusOfUuid("UW"), "registered");
    moveTo("2026-11-01T23:59:59-05:00");
    ASSERT_TRUE(support::eventually([] { return statusOfUuid("UW") == "overdueAutoSignOff"; }));
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UW", "LeaveTime"), "2026-11-01T23:59:59-05:00");

    // Windows of the repeated hour as the controllers are sent them (local time without zone).
    const struct {
        const char* name;
        const char* visitTime;
        const char* leaveTime;
        const char* window;
    } windows[] = {
        {"both in the first hour", "2026-11-01T23:10:00-04:00", "2026-11-01T23:50:00-04:00",
         "2026-11-01T23:10:00 2026-11-01T23:50:00"},
        {"both in the second hour", "2026-11-01T23:10:00-05:00", "2026-11-01T23:50:00-05:00",
         "2026-11-01T23:10:00 2026-11-01T23:50:00"},
        {"from the first hour into the second, later on the clock", "2026-11-01T23:10:00-04:00",
         "2026-11-01T23:50:00-05:00", "2026-11-01T23:10:00 2026-11-01T23:50:00"},
        {"from the first hour into the second, earlier on the clock: to the day's end",
         "2026-11-01T23:50:00-04:00", "2026-11-01T23:10:00-05:00", "2026-11-01T23:50:00 2026-11-01T23:59:59"},
        {"a late arrival in the second hour: to the day's end", "2026-11-01T23:30:00-05:00",
         "2026-11-01T23:59:59-04:00", "2026-11-01T23:30:00 2026-11-01T23:59:59"},
    };
    for (const auto& w : windows) {
        VisitorRecordInfo row;
        row.VisitTime = w.visitTime;
        row.AppointmentLeaveTime = w.leaveTime;
        const visitorserver::ValidityWindow sent = visitorserver::validityWindow(row, Keel::WallClock::Now());
        EXPECT_EQ(sent.begin + " " + sent.end, w.window) << w.name;
    }
}

// An appointment registration reported again after its visitor left (with the same visit time in
// any form, an earlier one or none) takes nothing from the code's next visitor, who then
// registers; the same person booked again, with a later visit time, registers. A walk-in reported
// again after its sign-off changes nothing; a later visit is a new record with the same numbers.
TEST_F(VisitDayConcurrency, AReplayFindsTheVisitItReports)
{
    const std::string morning = "2026-12-16T09:00:00+08:00";
    const struct {
        const char* name;
        const char* uuid;
        const char* type;
        const char* more;
        const char* answer;  // what changes nothing carries no QR code
        std::vector<std::string> visits;  // of the uuid afterwards
        bool nextVisitorWaits;            // the waiting appointment "E" of code 0008 keeps its record
    } cases[] = {
        {"a live replay", "UA", "appointment", R"(, "authCode": "0008", "visitTime": "2026-12-16T09:00:00+08:00")",
         "appointmentRegistered", {"signOff " + morning}, true},
        {"a replay in another offset, as a sync", "UA", "appointment",
         R"(, "authCode": "0008", "visitTime": "2026-12-16T01:00:00Z", "currentEvent": false)", "appointmentRegistered",
         {"signOff " + morning}, true},
        {"a replay without its visit time", "UA", "appointment", R"(, "authCode": "0008")", "appointmentRegistered",
         {"signOff " + morning}, true},
        {"a replay with an earlier visit time", "UA", "appointment",
         R"(, "authCode": "0008", "visitTime": "2026-12-15T09:00:00+08:00")", "appointmentRegistered",
         {"signOff " + morning}, true},
        {"a new visit under the code's next appointment", "UA", "appointment",
         R"(, "authCode": "0008", "visitTime": "2026-12-17T09:00:00+08:00")", "success+QR",
         {"signOff " + morning, "registered 2026-12-17T09:00:00+08:00"}, false},
        {"a walk-in reported again", "UW", "noAppointment", R"(, "visitTime": "2026-12-16T01:00:00Z")", "success",
         {"signOff " + morning}, true},
        {"an earlier walk-in visit", "UW", "noAppointment", R"(, "visitTime": "2026-12-15T09:00:00+08:00")", "success",
         {"signOff " + morning}, true},
        {"a later walk-in visit", "UW", "noAppointment", R"(, "visitTime": "2026-12-16T14:00:00+08:00")", "success+QR",
         {"signOff " + morning, "registered 2026-12-16T14:00:00+08:00"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        storeVisit("A", "UA", "appointment", "signOff", morning, "0008");
        storeVisit("W", "UW", "noAppointment", "signOff", morning);
        bookAppointment("E", "0008", "");

        visitorEvent(c.uuid, c.type, "registered", c.more);

        EXPECT_EQ(answers().at(0), c.answer);
        EXPECT_EQ(visitsOf(c.uuid), c.visits);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "E", "RegisterStatus"),
                  c.nextVisitorWaits ? "notRegister" : "registered");
        EXPECT_EQ(rowCount("Appointment"), c.nextVisitorWaits ? 1 : 0);
        if (c.nextVisitorWaits) {  // and the code's next visitor then registers
            visitorEvent("UE", "appointment", "registered", R"(, "authCode": "0008")");
            EXPECT_EQ(answers().back(), "success+QR");
            EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "E", "RegisterStatus"), "registered");
        }
        if (c.visits.size() == 2) {
            // The new visit keeps the person's numbers, so one person stays one person on the devices.
            std::vector<VisitorRecordInfo> rows;
            ASSERT_TRUE(visitorserver::VisitorRecordSession::queryByUuid(rows, c.uuid));
            EXPECT_EQ(rows.back().EmployeeNo, "1000010005");
            if (c.uuid == std::string("UW")) {
                EXPECT_EQ(rows.back().CardNo, "1000000005");
            }
        }
    }
}

// An appointment event is judged by the moment its waiting booking was made: one whose visit lies
// on a local day before it, or more than ten minutes before it, is an earlier holder's of the
// code. Its registration is answered as for a code with no visitor waiting, its sign-off is kept
// nowhere and not answered, and the booking waits on unchanged. A terminal's clock a few minutes
// behind, a visit on the same local day whose UTC date is the day before, a booking stored before
// its making moment was kept and an event without a visit time are taken as before.
TEST_F(VisitDayConcurrency, AnEventFromBeforeItsBookingWasMadeLeavesTheBookingWaiting)
{
    const struct {
        const char* name;
        const char* status;
        const char* madeTime;
        const char* visitTime;  // "" none
        const char* answer;     // "" none
        const char* booking;    // "RegisterStatus Uuid KeptSignOffUuid" afterwards
    } cases[] = {
        {"a minute before", "registered", "2026-12-16T09:00:00+08:00", "2026-12-16T08:59:00+08:00", "success+QR",
         "registered UA "},
        {"ten minutes before", "registered", "2026-12-16T09:00:00+08:00", "2026-12-16T08:50:00+08:00", "success+QR",
         "registered UA "},
        {"eleven minutes before", "registered", "2026-12-16T09:00:00+08:00", "2026-12-16T08:49:00+08:00",
         "appointmentRegistered", "notRegister  "},
        {"the day before, three minutes before", "registered", "2026-12-16T00:02:00+08:00",
         "2026-12-15T23:59:00+08:00", "appointmentRegistered", "notRegister  "},
        {"three minutes before, its UTC date the day before", "registered", "2026-12-16T00:05:00+08:00",
         "2026-12-15T16:02:00Z", "success+QR", "registered UA "},
        {"days before a booking stored without its making moment", "registered", "", "2026-12-10T09:00:00+08:00",
         "success+QR", "registered UA "},
        {"without a visit time", "registered", "2026-12-16T09:00:00+08:00", "", "success+QR", "registered UA "},
        {"a sign-off a minute before", "signOff", "2026-12-16T09:00:00+08:00", "2026-12-16T08:59:00+08:00",
         "success+QR", "notRegister  UA"},
        {"a sign-off eleven minutes before", "signOff", "2026-12-16T09:00:00+08:00", "2026-12-16T08:49:00+08:00", "",
         "notRegister  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bookAppointment("E", "0008", "2026-12-16T18:00:00+08:00", c.madeTime);

        visitorEvent("UA", "appointment", c.status,
                     std::string(R"(, "authCode": "0008", "currentEvent": true)") +
                         (*c.visitTime != 0 ? std::string(R"(, "visitTime": ")") + c.visitTime + "\"" : ""));

        EXPECT_EQ(answers(), *c.answer != 0 ? std::vector<std::string>{c.answer} : std::vector<std::string>{});
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "E", "RegisterStatus") + " " +
                      columnOf("VisitorRecord", "VisitorRecordID", "E", "Uuid") + " " +
                      columnOf("VisitorRecord", "VisitorRecordID", "E", "KeptSignOffUuid"),
                  c.booking);
        EXPECT_EQ(rowCount("Appointment"), std::string(c.booking).rfind("registered", 0) == 0 ? 0 : 1);
    }
}

// A time of an event that names no moment counts as absent: a walk-in reported again keeps its
// stored visit day, a companion its stored leave time, and the text is stored nowhere.
TEST_F(VisitDayConcurrency, AnEventTimeThatNamesNoMomentKeepsTheStoredOne)
{
    clock.set(int64_t(momentOf("2026-12-17T08:00:00+08:00")) * 1000);
    visitorEvent("UW", "noAppointment", "registered", R"(, "visitTime": "2026-12-16T09:00:00+08:00")");
    visitorEvent("UC", "goTogether", "registered",
                 R"(, "masterVisitorUuid": "UW", "appointmentLeaveTime": "2026-12-16T18:00:00+0800")");
    visitorEvent("UW", "noAppointment", "registered", R"(, "visitTime": "garbage", "appointmentVisitTime": "20261217T100000")");
    visitorEvent("UC", "goTogether", "registered",
                 R"(, "masterVisitorUuid": "UW", "visitTime": "2026-12-17t10:00", "appointmentLeaveTime": "2026-02-30T10:00:00")");

    EXPECT_EQ(visitsOf("UW"), std::vector<std::string>{"registered 2026-12-16T09:00:00+08:00"});
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UW", "AppointmentVisitTime"), "");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UW", "AppointmentLeaveTime"), "2026-12-16T23:59:59+08:00");
    EXPECT_EQ(visitsOf("UC"), std::vector<std::string>{"registered 2026-12-17t10:00"});
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UC", "AppointmentLeaveTime"), "2026-12-16T18:00:00+0800");
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn, "confirm visitor event visitTime[garbage] names no time; it counts as absent"));
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn,
                        "confirm visitor event appointmentLeaveTime[2026-02-30T10:00:00] names no time; it counts as absent"));
}

// One row per read that guards a change: with that read failing (every read of a table, or the
// one statement of the guard) and every write still working, the change is refused and nothing is
// changed; never a success, never a wrong row.
TEST_F(VisitDayConcurrency, AGuardReadThatFailsRefuses)
{
    auto& groups = Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance();
    auto& downloads = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    const struct {
        const char* name;
        FailingReads::Reads reads;
        std::function<void()> run;       // under the failing reads
        std::function<void()> expected;  // once the table reads again
    } rows[] = {
        {"a group still named by an appointment is not deleted", {"Appointment", ""},
         [&] {
             std::string reply;
             groups.deleteAccessPointGroup(reply, R"({"deleteAccessPointGroupCondition": {"deleteAccessPointGroupIDList": ["G1"]}})");
             EXPECT_EQ(Reply(reply).code, "0-5") << reply;
         },
         [] { EXPECT_EQ(rowCount("VisitAccessGroup"), 1); }},
        {"a group whose name check cannot read is not renamed", {"", "WHERE GroupName = ?"},
         [&] {
             std::string reply;
             groups.modifyAccessPointGroup(reply, R"({"visitAccessGroupModifyParam": {"name": "Hall", "objectModifyList": []}})", "G1");
             EXPECT_EQ(Reply(reply).code, "0-5") << reply;
         },
         [] { EXPECT_EQ(columnOf("VisitAccessGroup", "AccessGroupGuid", "G1", "GroupName"), "Lobby"); }},
        {"a walk-in whose visits cannot be read is not taken for a new one", {"", "WHERE Uuid = ? ORDER BY rowid"},
         [] { visitorEvent("UW", "noAppointment", "registered", R"(, "currentEvent": true)"); },
         [this] {
             EXPECT_TRUE(answers().empty()) << "no answer: the terminal reports it again";
             EXPECT_EQ(visitsOf("UW"), std::vector<std::string>{"registered 2026-12-16T09:00:00+08:00"});
             EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "UW", "CardNo"), "1000000005");
         }},
        {"no number is handed out", {"VisitorRecord", ""},
         [] {
             std::string card = "kept";
             std::string employee = "kept";
             EXPECT_FALSE(visitorserver::newCardNo(card));
             EXPECT_FALSE(visitorserver::newEmployeeNo(employee));
             EXPECT_EQ(card + employee, "keptkept");
         },
         [] {}},
        {"a download that cannot read its record fails, and the change that asked for it with it",
         {"VisitorRecord", ""},
         [&] {
             insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", "G1"}, {"DeviceGuid", "D"}, {"DoorNo", 1}});
             EXPECT_FALSE(visitorserver::CDatabaseConn::runBatch([&] {
                 return handlertest::database().execute(
                            "UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = 'W'") &&
                        downloads.addDownload("W", visitorserver::CMD_DELETE);
             }));
             EXPECT_TRUE(log.has(Keel::LogLevel::Error, "The pairs of visitor record [W] could not be marked; the "
                                                        "change that asked for its download is not stored."));
         },
         [&] {
             EXPECT_EQ(rowCount("PermissionMark"), 0);
             EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W", "RegisterStatus"), "registered");
             ASSERT_TRUE(handlertest::database().execute("DELETE FROM VisitAccessGroupDoor"));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        ASSERT_TRUE(handlertest::database().execute("DELETE FROM PermissionMark"));
        insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
        insertRow("Appointment", {{"AppointmentID", "P"}, {"AuthCode", "0001"}, {"AccessPointGroupID", "G1"}});
        storeVisit("W", "UW", "noAppointment", "registered", "2026-12-16T09:00:00+08:00");
        {
            const FailingReads failing(row.reads);
            row.run();
        }
        row.expected();
    }
}

// A change whose marks cannot be written is not stored at all, and says so the way its caller
// reports a failed write: the terminal gets no answer (and sends again), a route answers the
// database failure, the check-out's pass stores nothing. So a visitor is never shown signed off
// while the controllers keep her. A write of the change that fails after its marks leaves none.
TEST_F(VisitDayConcurrency, AChangeWhoseMarksCannotBeWrittenIsNotStored)
{
    clock.set(int64_t(momentOf("2026-12-16T20:00:00+08:00")) * 1000);
    auto& groups = Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance();
    const struct {
        const char* name;
        const char* operation;  // the refused write
        const char* table;
        std::function<void()> run;
        const char* status;    // W's afterwards
        const char* reported;  // in an Error line
    } rows[] = {
        {"a terminal's sign-off", "INSERT", "PermissionMark",
         [this] {
             visitorEvent("UW", "noAppointment", "signOff");
             EXPECT_TRUE(answers().empty()) << "no answer: the terminal reports it again";
         },
         "registered", "The pairs of visitor record [W] could not be marked"},
        {"a group's door change", "INSERT", "PermissionMark",
         [&] {
             std::string reply;
             groups.modifyAccessPointGroup(reply, R"({"visitAccessGroupModifyParam": {"name": "Lobby", "objectModifyList": []}})",
                                           "G1");
             EXPECT_EQ(Reply(reply).code, "0-5") << reply;
             EXPECT_EQ(rowCount("VisitAccessGroupDoor"), 1) << "the door stays";
         },
         "registered", "The pairs of visitor record [W] could not be marked"},
        {"the desk's push", "INSERT", "PermissionMark",
         [] {
             std::string reply;
             Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
                 reply, R"({"downloadPermissionInfo": {"visitorRecordList": ["W"]}})");
             EXPECT_EQ(Reply(reply).code, "0-5") << reply;
         },
         "registered", "The pairs of visitor record [W] could not be marked"},
        {"the night's check-out", "INSERT", "PermissionMark",
         [] { EXPECT_FALSE(handlertest::checkOutPass("2026-12-16T23:59:59+08:00", true)); }, "registered",
         "The automatic check-out at [2026-12-16T23:59:59+08:00] was not stored"},
        {"the check-out's appointment delete, after the marks", "DELETE", "Appointment",
         [] { EXPECT_FALSE(handlertest::checkOutPass("2026-12-16T23:59:59+08:00", true)); }, "registered",
         "The automatic check-out at [2026-12-16T23:59:59+08:00] was not stored"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}, {"DefaultGroup", 1}});
        insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", "G1"}, {"DeviceGuid", "D"}, {"DoorNo", 1}});
        storeVisit("W", "UW", "noAppointment", "registered", "2026-12-16T09:00:00+08:00");
        ASSERT_TRUE(handlertest::database().execute("UPDATE VisitorRecord SET AccessGroupGuid = 'G1', DownloadResult = 1, "
                                                    "AppointmentLeaveTime = '2026-12-16T18:00:00+08:00'"));
        insertRow("Appointment", {{"AppointmentID", "W"}, {"AuthCode", "0042"}});
        // D holds her (it is not asked: the scripted framework answers nothing).
        insertRow("PermissionLedger", {{"DeviceGuid", "D"}, {"VisitorRecordID", "W"}, {"EmployeeNo", "1000010005"},
                                       {"CardNo", "1000000005"}, {"State", "held"}});
        {
            handlertest::RefusedWrites refused(row.operation, row.table);
            row.run();
        }
        EXPECT_EQ(statusOfUuid("UW"), row.status);
        EXPECT_EQ(rowCount("PermissionMark"), 0);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W", "DownloadResult"), "1");
        const std::vector<Keel::LogRecord> lines = log.records();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Keel::LogRecord& line) {
            return line.level == Keel::LogLevel::Error && line.message.find(row.reported) != std::string::npos;
        })) << "no Error line says: " << row.reported;
    }
}

}  // namespace
