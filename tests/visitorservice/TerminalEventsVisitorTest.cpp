// A visitor terminal's visitor event (eventType 1602): the visitor record stored, the appointment
// ended, the permissions queued with the real download manager, and the confirmation the
// terminal receives (command 11000).

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Communication/LpcInterface.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Task/VisitorEventConfirmTask.h"
#include "DatabaseSession/AppointmentSession.h"
#include "Logic/PermissionLogic.h"
#include "RefusedWrites.h"
#include "TerminalEventsKit.h"
#include "keel/TimeUtil.h"
#include "support/ScratchFolder.h"

namespace {

using handlertest::columnOf;
using handlertest::insertRow;
using handlertest::rowCount;
using Keel::LogLevel;
using terminaltest::TerminalCommand;

constexpr int kVisitorConfirmCommand = 11000;

std::shared_ptr<protocol::AlarmMessageNotifyData> visitorAlarm(int eventType, const std::string& detail,
                                                          const std::vector<std::string>& images = {})
{
    auto alarm = std::make_shared<protocol::AlarmMessageNotifyData>();
    alarm->alarmContent.eventType = eventType;
    alarm->alarmContent.detail = detail;
    alarm->alarmContent.deviceGuid = "T1";
    alarm->alarmContent.imageGuidList = images;
    return alarm;
}

protocol::VisitorEvent eventOf(const std::string& registerType, const std::string& registerStatus, bool currentEvent)
{
    protocol::VisitorEvent event;
    event.uuid = "U1";
    event.visitorName = "Ann";
    event.sex = "female";
    event.registerType = registerType;
    event.registerStatus = registerStatus;
    event.currentEvent = currentEvent;
    return event;
}

void confirmEvent(const protocol::VisitorEvent& event, const std::vector<std::string>& images = {})
{
    visitorserver::VisitorEventConfirmTask task(visitorAlarm(1602, visitorserver::toJsonString(event), images));
    task.Exec();
}

// The terminal's one confirmation, taken apart.
struct Confirmation {
    protocol::VisitorEventConfirm record;
    bool hasQrCode = false;
};

Confirmation confirmationOf(const std::vector<TerminalCommand>& commands)
{
    Confirmation out;
    EXPECT_EQ(commands.size(), 1u);
    if (commands.empty()) {
        return out;
    }
    EXPECT_EQ(commands[0].device, "T1");
    EXPECT_EQ(commands[0].command, kVisitorConfirmCommand);
    EXPECT_TRUE(protocol::TParseJSONStr(out.record, commands[0].inBuffer)) << commands[0].inBuffer;
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(commands[0].inBuffer);
    out.hasQrCode = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root.get(), "VisitorEventConfirm"),
                                                     "QRCodeInfo") != nullptr;
    return out;
}

void storeRecord(const std::string& id, const std::string& authCode, const std::string& status,
                 const std::string& cardNo = "")
{
    insertRow("VisitorRecord", {{"VisitorRecordID", id}, {"Uuid", "U-" + id}, {"Name", "Stored " + id},
                                {"AuthCode", authCode}, {"RegisterType", "appointment"},
                                {"RegisterStatus", status}, {"CardNo", cardNo}, {"EmployeeNo", "1000000005"}});
}

class TerminalEventsVisitorConcurrency : public terminaltest::TerminalTest {
protected:
    std::vector<std::pair<std::string, int>> downloadsOf(const std::set<std::string>& records, size_t n)
    {
        EXPECT_TRUE(terminaltest::waitForDownloads(log, records, n));
        return terminaltest::takenDownloads(log, records);
    }
};

// A registration with an appointment needs a visitor of that code who has not come yet.
TEST_F(TerminalEventsVisitorConcurrency, AnAppointmentThatIsNotWaitingIsRefusedWithoutQrCodeOrChange)
{
    const struct {
        const char* name;
        std::vector<std::string> storedStatuses;  // of visitor records with code 0042
        const char* result;
    } cases[] = {
        {"no visitor of the code", {}, "appointmentNotExist"},
        {"every visitor of the code registered", {"registered", "registered"}, "appointmentRegistered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        storeRecord("R9", "1111", "notRegister");  // another appointment's visitor
        for (size_t i = 0; i < c.storedStatuses.size(); ++i) {
            storeRecord("R" + std::to_string(i), "0042", c.storedStatuses[i]);
        }
        insertRow("Appointment", {{"AppointmentID", "R0"}, {"AuthCode", "0042"}});
        protocol::VisitorEvent event = eventOf("appointment", "registered", true);
        event.authCode = "0042";

        confirmEvent(event);

        const Confirmation answer = confirmationOf(framework->commands());
        EXPECT_EQ(answer.record.uuid, "U1");
        EXPECT_EQ(answer.record.result, c.result);
        EXPECT_FALSE(answer.hasQrCode);
        EXPECT_EQ(rowCount("VisitorRecord"), static_cast<int>(c.storedStatuses.size()) + 1);
        EXPECT_EQ(rowCount("VisitorRecord", "Name", "Ann"), 0);
        EXPECT_EQ(rowCount("Appointment"), 1);
        EXPECT_TRUE(log.has(LogLevel::Info, "struVisitorEvent.strAuthCode:[***]"));
        EXPECT_EQ(log.count(LogLevel::Info, "CMD_ADD  VisitorEvent, struInfo.strGuid[R0]"), 0u);
    }
}

// The visitor of the appointment registers now: card number, QR code, appointment ended and
// announced, permissions downloaded.
TEST_F(TerminalEventsVisitorConcurrency, AnAppointmentVisitorRegisteringGetsACardAndEndsTheAppointment)
{
    for (const bool qrCode : {true, false}) {
        SCOPED_TRACE(qrCode ? "QR code enabled" : "QR code disabled");
        reset();
        terminaltest::NotificationLink link;
        ASSERT_TRUE(link.connected());
        const std::string id = qrCode ? "A-qr" : "A-plain";
        storeRecord(id, "0042", "notRegister");
        storeRecord("taken", "0099", "registered", "1000000000");  // holds the first card number
        insertRow("Appointment", {{"AppointmentID", id}, {"AuthCode", "0042"}});
        insertRow("Appointment", {{"AppointmentID", "other"}, {"AuthCode", "0099"}});
        protocol::VisitorEvent event = eventOf("appointment", "registered", true);
        event.authCode = "0042";
        event.orCodeEnabled = qrCode;

        confirmEvent(event);

        const Confirmation answer = confirmationOf(framework->commands());
        EXPECT_EQ(answer.record.result, "success");
        ASSERT_TRUE(answer.hasQrCode);
        EXPECT_EQ(answer.record.qrCodeInfo.cardNo, qrCode ? "1000000001" : "");
        EXPECT_EQ(answer.record.qrCodeInfo.valid, 10080);
        EXPECT_EQ(answer.record.qrCodeInfo.times, 4);

        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "CardNo"), "1000000001");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "RegisterStatus"), "registered");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "State"), "1");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "Name"), "Ann");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "Uuid"), "U1");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "AuthType"), qrCode ? "2" : "");
        EXPECT_EQ(rowCount("Appointment", "AuthCode", "0042"), 0);
        EXPECT_EQ(rowCount("Appointment", "AuthCode", "0099"), 1);
        ASSERT_TRUE(link.waitFor("appointmentDeleted", 1));
        EXPECT_EQ(link.dataOf("appointmentDeleted"), std::vector<std::string>{R"({"authCode":"0042"})"});
        EXPECT_EQ(downloadsOf({id}, 1), (std::vector<std::pair<std::string, int>>{{id, 1}}));
        EXPECT_TRUE(log.has(LogLevel::Info, "CMD_ADD  VisitorEvent, struInfo.strGuid[" + id + "]"));
        EXPECT_TRUE(log.has(LogLevel::Info, "VisitorEvent, struInfo.strGuid[" + id + "]"));
    }
}

// A walk-in who is new to the service gets a record of its own, valid to the end of the visit day.
TEST_F(TerminalEventsVisitorConcurrency, ANewWalkInIsStoredUntilTheEndOfItsVisitDay)
{
    insertRow("VisitorRecord", {{"VisitorRecordID", "old"}, {"Uuid", "U-old"}, {"EmployeeNo", "1000000000"}});
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G2"}, {"GroupName", "Garage"}});
    protocol::VisitorEvent event = eventOf("noAppointment", "registered", true);
    event.cardNo = "555";
    event.phoneNo = "0123";
    event.appointmentVisitTime = "2021-05-03T09:00:00+08:00";
    event.appointmentLeaveTime = "2021-05-03T12:00:00+08:00";
    protocol::VisitorRight lobby;
    lobby.uuid = "G1";
    protocol::VisitorRight garage;
    garage.uuid = "G2";
    protocol::VisitorRight gone;
    gone.uuid = "G9";
    event.visitorRightList = {lobby, gone, garage, lobby};

    confirmEvent(event, {"pic-7"});

    const std::string id = columnOf("VisitorRecord", "Uuid", "U1", "VisitorRecordID");
    EXPECT_EQ(id.size(), 32u);
    // The end of the visit day in the local zone, as the check-out writes its moments.
    struct tm end {};
    end.tm_year = 121;
    end.tm_mon = 4;
    end.tm_mday = 3;
    end.tm_hour = 23;
    end.tm_min = 59;
    end.tm_sec = 59;
    end.tm_isdst = -1;
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "AppointmentLeaveTime"),
              Keel::TimeUtil::TimeT2LocalTimeStrISO(mktime(&end)));
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "AccessGroupGuid"), "G1;G2");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "CardNo"), "555");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "EmployeeNo"), "1000010000");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "Gender"), "2");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "Phone"), "0123");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "FaceImageUrl"), "pic-7");
    EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "AuthType"), "1,3");
    EXPECT_FALSE(columnOf("VisitorRecord", "Uuid", "U1", "UpdateTime").empty());
    const Confirmation answer = confirmationOf(framework->commands());
    EXPECT_EQ(answer.record.result, "success");
    EXPECT_EQ(answer.record.qrCodeInfo.cardNo, "555");
    EXPECT_EQ(downloadsOf({id}, 1), (std::vector<std::pair<std::string, int>>{{id, 1}}));
}

// Every registered companion has a leave time: the event's, else its master's stored one, else the
// end of its local visit day; without a master always the end of its visit day (the site is at
// +08:00 and the visit time in UTC falls on the next local day).
TEST_F(TerminalEventsVisitorConcurrency, ACompanionsLeaveTimeIsTheEventsElseItsMastersElseTheEndOfItsVisitDay)
{
    support::TimeZone zone("<+08>-8");
    struct Case {
        const char* name;
        const char* master;
        const char* masterLeaveTime;  // stored for the master U0; nullptr: no master record
        const char* eventLeaveTime;
        const char* expected;
    };
    const Case cases[] = {
        {"the event's", "U0", "2021-05-03T15:00:00+08:00", "2021-05-03T12:00:00+08:00", "2021-05-03T12:00:00+08:00"},
        {"the master's", "U0", "2021-05-03T15:00:00+08:00", "", "2021-05-03T15:00:00+08:00"},
        {"a master without one", "U0", "", "", "2021-05-04T23:59:59+08:00"},
        {"a master not stored", "U0", nullptr, "", "2021-05-04T23:59:59+08:00"},
        {"no master", "", nullptr, "2021-05-03T12:00:00+08:00", "2021-05-04T23:59:59+08:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.masterLeaveTime != nullptr) {
            insertRow("VisitorRecord", {{"VisitorRecordID", "M"}, {"Uuid", "U0"}, {"RegisterType", "noAppointment"},
                                        {"RegisterStatus", "registered"}, {"AppointmentLeaveTime", c.masterLeaveTime}});
        }
        protocol::VisitorEvent event = eventOf("goTogether", "registered", false);
        event.masterVisitorUuid = c.master;
        event.visitTime = "2021-05-03T16:30:00Z";
        event.appointmentLeaveTime = c.eventLeaveTime;

        confirmEvent(event);

        EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "AppointmentLeaveTime"), c.expected);
        EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "MasterVisitorUuid"), c.master);
        EXPECT_EQ(confirmationOf(framework->commands()).record.qrCodeInfo.cardNo, "");  // not a current event
    }
}

// Signing off a stored walk-in changes only its status and removes its permissions, also when
// the terminal merely passes the sign-off on.
TEST_F(TerminalEventsVisitorConcurrency, ASignOffChangesTheStatusAndRemovesThePermissions)
{
    insertRow("VisitorRecord", {{"VisitorRecordID", "W1"}, {"Uuid", "U1"}, {"Name", "Ann"}, {"Phone", "0123"},
                                {"RegisterType", "noAppointment"}, {"RegisterStatus", "registered"}, {"State", 1},
                                {"CardNo", "777"}, {"EmployeeNo", "1000000003"}});
    protocol::VisitorEvent event = eventOf("noAppointment", "signOff", false);
    event.visitorName = "Someone else";
    event.phoneNo = "9999";
    event.leaveTime = "2021-05-03T17:00:00+08:00";

    confirmEvent(event);

    EXPECT_EQ(rowCount("VisitorRecord"), 1);
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "RegisterStatus"), "signOff");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "State"), "2");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "LeaveTime"), "2021-05-03T17:00:00+08:00");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "Name"), "Ann");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "Phone"), "0123");
    EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "CardNo"), "777");
    EXPECT_EQ(downloadsOf({"W1"}, 1), (std::vector<std::pair<std::string, int>>{{"W1", 0}}));
    EXPECT_TRUE(log.has(LogLevel::Info, "CMD_DELETE  VisitorEvent, struInfo.strGuid[W1]"));
    EXPECT_EQ(confirmationOf(framework->commands()).record.result, "success");
}

// What the automatic check-out signed off is answered as it is and left alone.
TEST_F(TerminalEventsVisitorConcurrency, AnOverdueStatusIsConfirmedWithoutQrCodeOrChange)
{
    for (const char* status : {"overdueAutoSignOff", "overdueNotRegister"}) {
        SCOPED_TRACE(status);
        reset();
        insertRow("VisitorRecord", {{"VisitorRecordID", "W1"}, {"Uuid", "U1"}, {"Name", "Ann"},
                                    {"RegisterStatus", status}});
        confirmEvent(eventOf("noAppointment", status, true));

        const Confirmation answer = confirmationOf(framework->commands());
        EXPECT_EQ(answer.record.result, "success");
        EXPECT_FALSE(answer.hasQrCode);
        EXPECT_EQ(rowCount("VisitorRecord"), 1);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "RegisterStatus"), status);
        EXPECT_TRUE(log.has(LogLevel::Info, "VisitorEvent, struInfo.strGuid[]"));
        EXPECT_EQ(log.count(LogLevel::Info, "CMD_ADD  VisitorEvent, struInfo.strGuid[W1]"), 0u);
    }
}

// Without groups in the event the visitor gets the default group, or none.
TEST_F(TerminalEventsVisitorConcurrency, AnEventWithoutGroupsTakesTheDefaultGroup)
{
    for (const bool withDefault : {true, false}) {
        SCOPED_TRACE(withDefault ? "a default group" : "no default group");
        reset();
        insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}, {"DefaultGroup", 0}});
        insertRow("VisitAccessGroup",
                  {{"AccessGroupGuid", "G2"}, {"GroupName", "Hall"}, {"DefaultGroup", withDefault ? 1 : 0}});
        confirmEvent(eventOf("noAppointment", "notRegister", false));
        EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "AccessGroupGuid"), withDefault ? "G2" : "");
    }
}

// An unreachable terminal is logged; what was stored and queued stays.
TEST_F(TerminalEventsVisitorConcurrency, AnUnreachableTerminalIsLoggedAndTheChangesStand)
{
    framework->setUnreachable("T1");
    confirmEvent(eventOf("noAppointment", "registered", true));

    const std::string id = columnOf("VisitorRecord", "Uuid", "U1", "VisitorRecordID");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(log.has(LogLevel::Error, "confirm visitor event failed, device[T1], error[60-5003]"));
    EXPECT_EQ(framework->commands().size(), 1u);  // never repeated
    EXPECT_EQ(downloadsOf({id}, 1), (std::vector<std::pair<std::string, int>>{{id, 1}}));
}

// An event that cannot be read, of a register type the service does not know, without the
// visitor's uuid or with a text beyond the routes' bounds gets no answer and changes nothing; an
// overdue status is answered whatever the register type says.
TEST_F(TerminalEventsVisitorConcurrency, UnreadableEventsUnknownRegisterTypesAndEmptyUuids)
{
    visitorserver::VisitorEventConfirmTask unreadable(visitorAlarm(1602, R"({"EmployeeAuthEvent": {"uuid": "U1"}})"));
    unreadable.Exec();
    EXPECT_TRUE(log.has(LogLevel::Error,
                        R"(confirm visitor event json parse failed, json[{"EmployeeAuthEvent": {"uuid": "U1"}}])"));
    EXPECT_TRUE(framework->commands().empty());

    const struct {
        const char* name;
        const char* registerType;
        const char* registerStatus;
        const char* uuid;
        const char* error;  // the Error line; empty: answered "success" without a QR code
        size_t nameChars;   // a name of this many characters; 0: "Ann"
    } cases[] = {
        {"unknown register type", "vip", "registered", "U1", "confirm visitor event RegisterType error, [vip]", 0},
        {"overdue status of an unknown register type", "vip", "overdueAutoSignOff", "U1", "", 0},
        {"walk-in without uuid", "noAppointment", "registered", "",
         "confirm visitor event without a uuid, registerType[noAppointment]; nothing is changed and no answer sent", 0},
        {"companion sign-off without uuid", "goTogether", "signOff", "",
         "confirm visitor event without a uuid, registerType[goTogether]; nothing is changed and no answer sent", 0},
        {"appointment sign-off without uuid", "appointment", "signOff", "",
         "confirm visitor event without a uuid, registerType[appointment]; nothing is changed and no answer sent", 0},
        {"a name beyond the routes' bound", "noAppointment", "registered", "U1",
         "confirm visitor event refused, reason[name is longer than 256 characters.]; nothing is changed and no "
         "answer sent",
         257},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        insertRow("VisitorRecord", {{"VisitorRecordID", "R1"}, {"Uuid", ""}, {"Name", "Stored"},
                                    {"AuthCode", "0042"}, {"RegisterType", "noAppointment"},
                                    {"RegisterStatus", "registered"}});
        protocol::VisitorEvent event = eventOf(c.registerType, c.registerStatus, true);
        event.uuid = c.uuid;
        event.authCode = "0042";
        if (c.nameChars != 0) {
            event.visitorName = std::string(c.nameChars, 'n');
        }
        confirmEvent(event);

        EXPECT_EQ(rowCount("VisitorRecord"), 1);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "R1", "Name"), "Stored");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "R1", "RegisterStatus"), "registered");
        if (*c.error != 0) {
            EXPECT_EQ(log.count(LogLevel::Error, c.error), 1u);
            EXPECT_TRUE(framework->commands().empty());
        } else {
            const Confirmation answer = confirmationOf(framework->commands());
            EXPECT_EQ(answer.record.result, "success");
            EXPECT_FALSE(answer.hasQrCode);
        }
    }
}

// Codes are reused: an appointment event whose code names no visitor in the status it moves
// from changes no record of that code, ends no appointment, queues nothing and is not answered
// "success" (the terminal reports it again).
TEST_F(TerminalEventsVisitorConcurrency, AnAppointmentEventWithoutItsVisitorChangesNothing)
{
    const struct {
        const char* name;
        const char* status;  // of the event
    } cases[] = {
        {"a sign-off with no registered visitor of the code", "signOff"},
        {"a record passed on with no waiting visitor of the code", "notRegister"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        storeRecord("earlier", "0042", "overdueAutoSignOff");
        insertRow("Appointment", {{"AppointmentID", "next"}, {"AuthCode", "0042"}});
        if (std::string(c.status) == "notRegister") {
            storeRecord("registered", "0042", "registered");
        }
        protocol::VisitorEvent event = eventOf("appointment", c.status, true);
        event.authCode = "0042";

        confirmEvent(event);

        EXPECT_EQ(rowCount("VisitorRecord", "Name", "Ann"), 0);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "earlier", "RegisterStatus"), "overdueAutoSignOff");
        EXPECT_EQ(rowCount("Appointment"), 1);
        EXPECT_TRUE(log.has(LogLevel::Error, std::string("confirm visitor event found no appointment visitor to "
                                                         "update, registerStatus[") + c.status + "]"));
        EXPECT_EQ(log.count(LogLevel::Info, "CMD_DELETE  VisitorEvent, struInfo.strGuid[earlier]"), 0u);
        EXPECT_TRUE(framework->commands().empty());
    }
}

// Codes are reused: visitor A registered under "0042" long ago, appointment B holds "0042" now.
// Each event acts on its own visitor: B's registration on B, A's replayed registration on
// nobody, each sign-off on its sender; an event without a code on nobody. A sign-off of B before
// B came cannot be kept for B's registration while A carries the code: it is not answered.
TEST_F(TerminalEventsVisitorConcurrency, EventsOfAReusedCodeActOnTheirOwnVisitor)
{
    const struct {
        const char* name;
        const char* uuid;
        const char* authCode;
        const char* status;
        const char* result;      // the answer's result; "" no answer
        const char* changed;     // the record that took the event; "" none
        const char* appointment;  // "kept" or "ended"
    } cases[] = {
        {"B registers", "UB", "0042", "registered", "success", "B", "ended"},
        {"A's registration replayed", "UA", "0042", "registered", "appointmentRegistered", "", "kept"},
        {"A signs off", "UA", "0042", "signOff", "success", "A", "kept"},
        {"a sign-off of B before B came", "UB", "0042", "signOff", "", "", "kept"},
        {"a registration without a code", "UB", "", "registered", "appointmentNotExist", "", "kept"},
        {"a sign-off without a code", "UA", "", "signOff", "appointmentNotExist", "", "kept"},
    };
    auto& pool = Keel::CSingleton<visitorserver::AppointmentManager>::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        insertRow("VisitorRecord", {{"VisitorRecordID", "A"}, {"Uuid", "UA"}, {"Name", "A"}, {"AuthCode", "0042"},
                                    {"RegisterType", "appointment"}, {"RegisterStatus", "registered"}});
        insertRow("VisitorRecord", {{"VisitorRecordID", "B"}, {"Uuid", ""}, {"Name", "B"}, {"AuthCode", "0042"},
                                    {"RegisterType", "appointment"}, {"RegisterStatus", "notRegister"}});
        insertRow("VisitorRecord", {{"VisitorRecordID", "W"}, {"Uuid", "UW"}, {"Name", "W"}, {"AuthCode", ""},
                                    {"RegisterType", "appointment"}, {"RegisterStatus", "notRegister"}});
        insertRow("Appointment", {{"AppointmentID", "B"}, {"AuthCode", "0042"}});
        insertRow("Appointment", {{"AppointmentID", "W"}, {"AuthCode", ""}});
        // Every code taken, so that the one code the event frees, if any, is the next one drawn.
        ASSERT_TRUE(pool.initAuthCodePool());
        while (!pool.allocAuthCode().empty()) {
        }
        protocol::VisitorEvent event = eventOf("appointment", c.status, true);
        event.uuid = c.uuid;
        event.authCode = c.authCode;

        confirmEvent(event);

        if (*c.result == 0) {
            EXPECT_TRUE(framework->commands().empty());
        } else {
            EXPECT_EQ(confirmationOf(framework->commands()).record.result, c.result);
        }
        const std::string changed = c.changed;
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "A", "RegisterStatus"),
                  changed == "A" ? "signOff" : "registered");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "B", "RegisterStatus"),
                  changed == "B" ? "registered" : "notRegister");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "B", "Uuid"), changed == "B" ? "UB" : "");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W", "RegisterStatus"), "notRegister");
        EXPECT_EQ(rowCount("VisitorRecord", "Name", "Ann"), changed == "B" ? 1 : 0);  // a sign-off writes its status only
        const bool ended = std::string(c.appointment) == "ended";
        EXPECT_EQ(rowCount("Appointment"), ended ? 1 : 2);
        EXPECT_EQ(rowCount("Appointment", "AppointmentID", "W"), 1) << "an empty code deletes nothing";
        EXPECT_EQ(pool.allocAuthCode(), ended ? "0042" : "") << "the code is freed with its appointment only";
        if (!changed.empty()) {
            EXPECT_EQ(downloadsOf({changed}, 1),
                      (std::vector<std::pair<std::string, int>>{{changed, changed == "A" ? 0 : 1}}));
        }
    }
    ASSERT_TRUE(pool.initAuthCodePool());
}

// A write of the event that the database refuses (a full disk, a locked file): the batch is
// undone, one Error line, no answer, and the appointment keeps its code.
TEST_F(TerminalEventsVisitorConcurrency, AFailedWriteUndoesTheEventAndLeavesTheTerminalUnanswered)
{
    const struct {
        const char* name;
        const char* operation;
        const char* table;
        const char* registerType;
        const char* status;
    } cases[] = {
        {"the registration's record update", "UPDATE", "VisitorRecord", "appointment", "registered"},
        {"the registration's appointment delete", "DELETE", "Appointment", "appointment", "registered"},
        {"an appointment sign-off", "UPDATE", "VisitorRecord", "appointment", "signOff"},
        {"a new walk-in's insert", "INSERT", "VisitorRecord", "noAppointment", "registered"},
    };
    auto& pool = Keel::CSingleton<visitorserver::AppointmentManager>::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const bool signOff = std::string(c.status) == "signOff";
        insertRow("VisitorRecord", {{"VisitorRecordID", "B"}, {"Uuid", signOff ? "U1" : ""}, {"Name", "B"},
                                    {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                                    {"RegisterStatus", signOff ? "registered" : "notRegister"}});
        insertRow("Appointment", {{"AppointmentID", "B"}, {"AuthCode", "0042"}});
        ASSERT_TRUE(pool.initAuthCodePool());
        while (!pool.allocAuthCode().empty()) {
        }
        protocol::VisitorEvent event = eventOf(c.registerType, c.status, true);
        event.authCode = "0042";
        {
            handlertest::RefusedWrites refused(c.operation, c.table);
            confirmEvent(event);
        }

        EXPECT_TRUE(framework->commands().empty());
        EXPECT_EQ(rowCount("VisitorRecord"), 1);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "B", "Name"), "B");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "B", "RegisterStatus"),
                  signOff ? "registered" : "notRegister");
        EXPECT_EQ(rowCount("Appointment", "AuthCode", "0042"), 1);
        EXPECT_EQ(pool.allocAuthCode(), "");
        size_t notStored = 0;
        for (const Keel::LogRecord& line : log.records()) {
            notStored += line.message.find("confirm visitor event not stored") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(notStored, 1u);
        EXPECT_EQ(log.count(LogLevel::Info, "CMD_ADD  VisitorEvent, struInfo.strGuid[B]"), 0u);
    }
    ASSERT_TRUE(pool.initAuthCodePool());
}

// A walk-in or companion reported again keeps the person and card numbers it was downloaded
// with; a new card number is drawn only for one that has none.
TEST_F(TerminalEventsVisitorConcurrency, AVisitorReportedAgainKeepsItsNumbers)
{
    for (const char* type : {"noAppointment", "goTogether"}) {
        SCOPED_TRACE(type);
        reset();
        insertRow("VisitorRecord", {{"VisitorRecordID", "W1"}, {"Uuid", "U1"}, {"RegisterType", type},
                                    {"RegisterStatus", "registered"}, {"CardNo", "1000000007"},
                                    {"EmployeeNo", "1000000003"}});
        protocol::VisitorEvent event = eventOf(type, "registered", true);
        event.orCodeEnabled = true;

        confirmEvent(event);

        EXPECT_EQ(rowCount("VisitorRecord"), 1);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "CardNo"), "1000000007");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "EmployeeNo"), "1000000003");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", "W1", "Name"), "Ann");
        EXPECT_EQ(confirmationOf(framework->commands()).record.qrCodeInfo.cardNo, "1000000007");
        EXPECT_EQ(downloadsOf({"W1"}, 1), (std::vector<std::pair<std::string, int>>{{"W1", 1}}));
    }
}

// A registration a terminal passed on ("currentEvent" false) is stored without a card number and
// asks for nothing. The desk's push, or the same visit reported live, gives it its numbers as a
// live registration would (the smallest card number no record and no controller holds) and asks
// for its download; a later live report keeps them. A live report of an appointment's visit is
// still answered as the replay it is.
TEST_F(TerminalEventsVisitorConcurrency, AVisitPassedOnGetsItsNumbersWhenPushedOrReportedLive)
{
    const struct {
        const char* name;
        const char* type;
        bool push;
        const char* answer;  // to the live report
    } cases[] = {
        {"a walk-in pushed", "noAppointment", true, "success"},
        {"a companion reported live", "goTogether", false, "success"},
        {"an appointment's visitor pushed", "appointment", true, "appointmentRegistered"},
        {"an appointment's visitor reported live", "appointment", false, "appointmentRegistered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // A controller may still hold the first card number for a visitor who is gone.
        insertRow("PermissionLedger", {{"DeviceGuid", "D"}, {"VisitorRecordID", "gone"}, {"CardNo", "1000000000"},
                                       {"State", "held"}});
        insertRow("Appointment", {{"AppointmentID", "B"}, {"AuthCode", "0042"}});
        insertRow("VisitorRecord", {{"VisitorRecordID", "B"}, {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                                    {"RegisterStatus", "notRegister"}, {"EmployeeNo", "1000000042"}});
        protocol::VisitorEvent event = eventOf(c.type, "registered", false);
        event.authCode = "0042";
        event.visitTime = "2026-12-16T09:00:00+08:00";
        confirmEvent(event);
        const std::string id = columnOf("VisitorRecord", "Uuid", "U1", "VisitorRecordID");
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "RegisterStatus"), "registered");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "CardNo"), "");
        const std::string employeeNo = columnOf("VisitorRecord", "VisitorRecordID", id, "EmployeeNo");
        EXPECT_FALSE(employeeNo.empty());
        EXPECT_EQ(log.count(LogLevel::Info, "CMD_ADD  VisitorEvent, struInfo.strGuid[" + id + "]"), 0u);

        if (c.push) {
            std::string reply;
            Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
                reply, R"({"downloadPermissionInfo": {"visitorRecordList": [")" + id + R"("]}})");
            EXPECT_EQ(handlertest::Reply(reply).code, "0-0") << reply;
            EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "CardNo"), "1000000001");
        }
        event.currentEvent = true;
        confirmEvent(event);

        const std::vector<TerminalCommand> answers = framework->commands();
        ASSERT_EQ(answers.size(), 2u);
        protocol::VisitorEventConfirm live;
        ASSERT_TRUE(protocol::TParseJSONStr(live, answers[1].inBuffer)) << answers[1].inBuffer;
        EXPECT_EQ(live.result, c.answer);
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "CardNo"), "1000000001");
        EXPECT_EQ(columnOf("VisitorRecord", "VisitorRecordID", id, "EmployeeNo"), employeeNo);
        EXPECT_EQ(rowCount("VisitorRecord", "Uuid", "U1"), 1);
        const size_t asked = log.count(LogLevel::Info, "CMD_ADD  VisitorEvent, struInfo.strGuid[" + id + "]");
        const bool answeredAsReplay = std::string(c.answer) == "appointmentRegistered";
        EXPECT_EQ(asked, c.push && answeredAsReplay ? 0u : 1u) << "the push asked for it already";
    }
}

// The face picture named by the terminal is a picture-store key; a path or an address is none.
TEST_F(TerminalEventsVisitorConcurrency, OnlyAPictureStoreKeyBecomesTheFace)
{
    const struct {
        const char* reference;
        const char* stored;
    } cases[] = {
        {"5D0E8B14C27A49F3A61E09D7B35C8E20", "5D0E8B14C27A49F3A61E09D7B35C8E20"},
        {"pic_7-a", "pic_7-a"},
        {"/etc/passwd", ""},
        {"../faces/1", ""},
        {"http://10.0.0.1/face.jpg", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        reset();
        confirmEvent(eventOf("noAppointment", "notRegister", false), {c.reference});
        EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "FaceImageUrl"), c.stored);
        EXPECT_EQ(columnOf("VisitorRecord", "Uuid", "U1", "AuthType"), *c.stored != 0 ? "3" : "");
    }
}

}  // namespace
