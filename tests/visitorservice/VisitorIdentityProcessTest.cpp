// A visitor is who the record says, end to end: the real VisitorService in a zone east of UTC,
// reached through the real framework-host, with a scripted visitor terminal and an access
// controller that keeps what it is sent. Codes are reused once the pool runs dry, events are
// replayed or come without their keys, stored times are written in every form, and requests come
// outside their bounds.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VisitorSiteKit.h"
#include "keel/TimeUtil.h"
#include "support/ScratchFolder.h"

namespace {

using hosttest::elements;
using hosttest::text;
using support::eventually;
using namespace servicetest;

const char kDoor[] = "ACS1";

class VisitorIdentityProcessConcurrency : public VisitorSiteProcess {
protected:
    VisitorIdentityProcessConcurrency() : VisitorSiteProcess("<+08>-8") {}  // a zone east of UTC
};

// The pool nearly empty, so that a registered visitor's code goes straight to the next
// appointment: every event acts on its own visitor, the other keeps its access, and the log
// carries no code.
TEST_F(VisitorIdentityProcessConcurrency, EventsOfAReusedCodeActOnTheirOwnVisitor)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    accessController(kDoor);
    terminal(kTerminal, R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})", 8000);
    const std::string groupAdded = post(
        kVisitorManagement + "visitor/accessPointGroup",
        R"({"visitAaccessGroupAddParam": {"name": "Lobby", "defaultGroup": 1, "visitObjectAddList": [)"
        R"({"deviceGuid": "ACS1", "objectGuid": "ACS1-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101}]}})");
    ASSERT_EQ(member(groupAdded, "code"), "0-0") << groupAdded;

    // 9,999 appointments take every code but one; Ann takes the last; then there is none.
    std::string fillers;
    for (int i = 0; i < 9999; ++i) {
        fillers += std::string(i == 0 ? "" : ",") + R"({"name": "Filler"})";
    }
    ASSERT_EQ(addAppointments(fillers).size(), 9999u);
    const std::vector<std::string> ann = addAppointments(R"({"name": "Ann", "visitExpectTime": "2096-12-16 09:00"})");
    ASSERT_EQ(ann.size(), 1u);
    const std::string code = ann[0];
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(addAppointments(R"({"name": "Late"})"), std::vector<std::string>{""}) << "no code is free";

    // Ann registers: her appointment ends and frees the code, which Bo's appointment gets.
    visitorEvent("UA", "Ann", "appointment", "registered", code, R"(, "visitTime": "2096-12-16T09:00:00+08:00")");
    EXPECT_EQ(confirmation(0), "success+QR");
    ASSERT_TRUE(eventually([&] { return held(kDoor, "persons", "employeeNo").size() == 1; }));
    const std::string annOnDoor = held(kDoor, "persons", "employeeNo").at(0);
    EXPECT_EQ(addAppointments(R"({"name": "Bo"})"), std::vector<std::string>{code});

    const struct {
        const char* name;
        const char* uuid;
        const char* visitor;
        const char* status;
        const char* authCode;
        const char* answer;
    } events[] = {
        {"Ann's registration replayed", "UA", "Ann", "registered", code.c_str(), "appointmentRegistered"},
        {"Bo registers with the same code", "UB", "Bo", "registered", code.c_str(), "success+QR"},
        {"Bo signs off", "UB", "Bo", "signOff", code.c_str(), "success+QR"},
        {"a registration without a code", "UC", "Cy", "registered", "", "appointmentNotExist"},
    };
    size_t answered = 1;
    for (const auto& e : events) {
        SCOPED_TRACE(e.name);
        visitorEvent(e.uuid, e.visitor, "appointment", e.status, e.authCode);
        EXPECT_EQ(confirmation(answered++), e.answer);
    }
    // Bo came and went; Ann keeps her access; the appointment without a code is still there.
    ASSERT_TRUE(eventually([&] { return downloads().size() >= 3; }));
    EXPECT_TRUE(eventually([&] { return held(kDoor, "persons", "employeeNo") == std::vector<std::string>{annOnDoor}; }));
    EXPECT_EQ(records(R"("name": "Ann")"), std::vector<std::string>{"Ann registered"});
    EXPECT_EQ(records(R"("name": "Bo")"), std::vector<std::string>{"Bo signOff"});
    EXPECT_EQ(records(R"("name": "Late")"), std::vector<std::string>{"Late notRegister"});

    // Times of a filter in other offsets and without seconds find Ann's visit at 09:00+08:00.
    EXPECT_EQ(records(R"("name": "Ann", "visitBeginTime": "2096-12-16T00:00Z", "visitEndTime": "2096-12-16T01:00Z")"),
              std::vector<std::string>{"Ann registered"});
    EXPECT_EQ(records(R"("name": "Ann", "visitBeginTime": "2096-12-15 19:00-05:00", "visitEndTime": "2096-12-15 20:00-05:00")"),
              std::vector<std::string>{"Ann registered"});
    EXPECT_TRUE(records(R"("name": "Ann", "visitBeginTime": "2096-12-15 19:00-05:00", "visitEndTime": "2096-12-15 19:59-05:00")")
                    .empty());

    // Without a uuid: no answer. An overdue status of an unknown register type: answered.
    visitorEvent("", "Nobody", "noAppointment", "registered", "");
    EXPECT_TRUE(eventually([&] {
        return occurrences(serviceLogPath(root_), "confirm visitor event without a uuid") >= 1;
    }));
    visitorEvent("UV", "Vip", "vip", "overdueAutoSignOff", "");
    EXPECT_EQ(confirmation(answered++), "success");
    EXPECT_EQ(inBuffers(kTerminal, 11000).size(), answered) << "the event without a uuid was answered";

    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
    // The log, whole once the service has ended, carries neither the code nor an appointment's
    // employee number.
    const std::string log = support::readFile(serviceLogPath(root_));
    for (const std::string& secret : {"\"" + code + "\"", "[" + code + "]", ":" + code + ",",
                                      std::to_string(1000000000 + std::stoi(code))}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

// The start-up check-out reads every leave time as the moment it names: what is due today stays
// booked, whatever its form; what fell due before today, or has no leave time, is signed off.
TEST_F(VisitorIdentityProcessConcurrency, TheStartUpCheckOutReadsLeaveTimesInEveryForm)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    const time_t now = time(nullptr);
    const std::string today = Keel::TimeUtil::TimeT2StrDate(now);
    const std::string yesterday = Keel::TimeUtil::TimeT2StrDate(now - 86400);
    const struct {
        const char* name;
        std::string leaveTime;
        const char* status;  // after the restart
    } cases[] = {
        {"today-blank", today + " 23:00:00", "notRegister"},
        {"today-utc", today + "T15:00:00Z", "notRegister"},
        {"today-west", yesterday + "T23:00-05:00", "notRegister"},
        {"yesterday", yesterday + "T18:00+08:00", "overdueNotRegister"},
        {"yesterday-local", yesterday + " 23:59", "overdueNotRegister"},
        {"none", "", "overdueNotRegister"},
    };
    std::string elements;
    for (const auto& c : cases) {
        elements += std::string(elements.empty() ? "" : ",") + R"({"name": ")" + c.name +
                    R"(", "leaveExpectTime": ")" + c.leaveTime + "\"}";
    }
    ASSERT_EQ(addAppointments(elements).size(), 6u);

    callMethod(gateway_, "clientDisconnected");
    ASSERT_EQ(service->waitExit(), std::optional<int>(1));
    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway_, 2));
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        expected.push_back(std::string(c.name) + " " + c.status);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(eventually([&] { return records("") == expected; }));
    EXPECT_EQ(records(""), expected);
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

// Requests outside their bounds are refused whole, naming what, and store nothing.
TEST_F(VisitorIdentityProcessConcurrency, RequestsOutsideTheirBoundsStoreNothing)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    const std::string group = member(
        post(kVisitorManagement + "visitor/accessPointGroup", R"({"visitAaccessGroupAddParam": {"name": "Lobby"}})"),
        "code");
    ASSERT_EQ(group, "0-0");
    std::string ones;
    for (int i = 0; i < 10000; ++i) {
        ones += std::string(i == 0 ? "" : ",") + "1";
    }
    const struct {
        const char* name;
        std::string path;
        std::string body;
        std::string method;
        const char* msg;
    } cases[] = {
        {"10,000 ones", kAppointmentRoute, R"({"addAppointment": {"appointmentList": [)" + ones + "]}}", "",
         "Input Parameters Is Invalid.appointmentList holds an element that is not an object."},
        {"a name of 100,000 characters", kAppointmentRoute,
         R"({"addAppointment": {"appointmentList": [{"name": ")" + std::string(100000, 'n') + R"("}]}})", "",
         "Input Parameters Is Invalid.appointmentList[0].name is longer than 256 characters."},
        {"a name that is not UTF-8", kAppointmentRoute,
         "{\"addAppointment\": {\"appointmentList\": [{\"name\": \"\xc3\x28\"}]}}", "",
         "Input Parameters Is Invalid.the body is not UTF-8 text."},
        {"a group delete with an unknown id", kVisitorManagement + "visitor/accessPointGroup",
         R"({"deleteAccessPointGroupCondition": {"deleteAccessPointGroupIDList": [")" + std::string(32, 'f') + "\"]}}",
         "POST_DELETE", "Input Parameters Is Invalid.access point group not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = post(c.path, c.body, c.method);
        EXPECT_EQ(member(answer, "code"), "31-3") << answer.substr(0, 300);
        EXPECT_EQ(member(answer, "msg"), c.msg);
    }
    EXPECT_EQ(appointmentTotal(), 0);
    EXPECT_TRUE(records("").empty());
    const std::string groups = post(kVisitorManagement + "visitor/accessPointGroup", "{}", "POST_GET");
    EXPECT_NE(groups.find("\"Lobby\""), std::string::npos) << groups;
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
