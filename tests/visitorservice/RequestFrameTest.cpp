// The frame every route shares refuses, before the route stores anything, a body whose record
// member is not an object, a body that is not UTF-8 or holds a NUL, a list of records with an
// element that is not an object, a text over its bound and an expected time that is no time.
#include <string>

#include <gtest/gtest.h>

#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "Logic/VisitorRecordLogic.h"
#include "RouteTestKit.h"

namespace {

using handlertest::Reply;

class RequestFrameTest : public handlertest::RouteTest {};

// Each row: a route, the root key of its record, and a body that stores something.
struct Route {
    const char* name;
    const char* rootKey;
    std::string (*send)(const std::string& body);
};

std::string setBasicSetting(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CBasicSettingLogic>::Instance().setBasicSetting(reply, body);
    return reply;
}

std::string addAccessPointGroup(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance().addAccessPointGroup(reply, body);
    return reply;
}

std::string modifyAccessPointGroup(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance().modifyAccessPointGroup(
        reply, body, "0123456789ABCDEF0123456789ABCDEF");
    return reply;
}

const Route kRoutes[] = {
    {"basic setting", "basicSetting", &setBasicSetting},
    {"access point group add", "visitAaccessGroupAddParam", &addAccessPointGroup},
    {"access point group modify", "visitAccessGroupModifyParam", &modifyAccessPointGroup},
};

int rows(const char* table)
{
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(handlertest::database().execute(std::string("SELECT COUNT(*) FROM ") + table, records));
    return records.GetInt(0);
}

TEST_F(RequestFrameTest, ARecordMemberThatIsNotAnObjectIsRefusedAndStoresNothing)
{
    for (const Route& route : kRoutes) {
        for (const std::string value : {"null", "5", "[]", "\"text\"", "true"}) {
            SCOPED_TRACE(std::string(route.name) + ": " + value);
            const int settings = rows("BasicSetting");
            const int groups = rows("VisitAccessGroup");
            const int doors = rows("VisitAccessGroupDoor");
            const Reply answer(route.send(std::string("{\"") + route.rootKey + "\": " + value + "}"));
            EXPECT_EQ(answer.code, "31-3");
            EXPECT_EQ(answer.msg, std::string("Input Parameters Is Invalid.") + route.rootKey + " is not an object.");
            EXPECT_EQ(rows("BasicSetting"), settings);
            EXPECT_EQ(rows("VisitAccessGroup"), groups);
            EXPECT_EQ(rows("VisitReason"), 0);
            EXPECT_EQ(rows("VisitAccessGroupDoor"), doors);
        }
    }
}

std::string addAppointment(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CAppointmentLogic>::Instance().addAppointment(reply, body);
    return reply;
}

std::string modifyAppointment(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CAppointmentLogic>::Instance().modifyAppointment(reply, body, "A1");
    return reply;
}

std::string queryVisitorRecord(const std::string& body)
{
    std::string reply;
    Keel::CSingleton<visitorserver::CVisitorRecordLogic>::Instance().queryVisitorRecord(reply, body);
    return reply;
}

// `count` copies of `text`.
std::string times(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

TEST_F(RequestFrameTest, BodiesOutsideTheirBoundsAreRefusedNamingWhatAndStoreNothing)
{
    handlertest::insertRow("Appointment", {{"AppointmentID", "A1"}, {"Name", "Stored"}});
    const struct {
        const char* name;
        std::string (*send)(const std::string& body);
        std::string body;
        const char* refusal;  // after "Input Parameters Is Invalid."; empty: accepted
    } cases[] = {
        {"appointment list with a number", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"name": "Ann"}, 1]}})",
         "appointmentList holds an element that is not an object."},
        {"appointment list of texts", &addAppointment, R"({"addAppointment": {"appointmentList": ["Ann"]}})",
         "appointmentList holds an element that is not an object."},
        {"door list with null", &addAccessPointGroup,
         R"({"visitAaccessGroupAddParam": {"name": "Lobby", "visitObjectAddList": [null]}})",
         "visitObjectAddList holds an element that is not an object."},
        {"door list of a modify with a number", &modifyAccessPointGroup,
         R"({"visitAccessGroupModifyParam": {"name": "Lobby", "objectModifyList": [7]}})",
         "objectModifyList holds an element that is not an object."},
        {"visit reasons with a text", &setBasicSetting, R"({"basicSetting": {"visitReasonList": ["x"]}})",
         "visitReasonList holds an element that is not an object."},
        {"a name of 256 characters", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"name": ")" + times("\u00e9", 256) + R"("}]}})", ""},
        {"a name of 257 characters", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"name": "Ann"}, {"name": ")" + times("a", 257) + R"("}]}})",
         "appointmentList[1].name is longer than 256 characters."},
        {"a remark of 2049 characters", &modifyAppointment,
         R"({"modifyAppointment": {"remark": ")" + times("r", 2049) + R"("}})",
         "remark is longer than 2048 characters."},
        {"a group name of 257 characters", &addAccessPointGroup,
         R"({"visitAaccessGroupAddParam": {"name": ")" + times("g", 257) + R"("}})",
         "name is longer than 256 characters."},
        {"an expected time that is no time", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"visitExpectTime": "tomorrow"}]}})",
         "appointmentList[0].visitExpectTime is not a time."},
        {"a modified leave time in month 13", &modifyAppointment,
         R"({"modifyAppointment": {"leaveExpectTime": "2026-13-01T18:00+08:00"}})", "leaveExpectTime is not a time."},
        {"expected times in every readable form", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"visitExpectTime": "2026-12-16 09:00", )"
         R"("leaveExpectTime": "2026-12-16T18:00:00Z"}, {"visitExpectTime": "", "leaveExpectTime": ""}, )"
         R"({"visitExpectTime": "2026-12-16t09:00:00+0800", "leaveExpectTime": "2026-12-16T18:00:00.5+08"}]}})",
         ""},
        {"filter times with short offsets and a lower-case t", &queryVisitorRecord,
         R"({"queryVisitorRecordCondition": {"visitBeginTime": "2026-12-16t00:00:00z", )"
         R"("visitEndTime": "2026-12-17T00:00:00+0800", "leaveBeginTime": "2026-12-16T00:00-05"}})",
         ""},
        {"a filter end that is no time", &queryVisitorRecord,
         R"({"queryVisitorRecordCondition": {"visitBeginTime": "2026-12-16", "visitEndTime": "2026-12-17"}})",
         "visitBeginTime is not a time."},
        {"a name that is not UTF-8", &addAppointment,
         "{\"addAppointment\": {\"appointmentList\": [{\"name\": \"Ann\xff\xfe\"}]}}",
         "the body is not UTF-8 text."},
        {"a name with an escaped NUL", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"name": "Ann\u0000Bo"}]}})", "the body holds a NUL character."},
        {"a body with a NUL byte", &addAccessPointGroup,
         std::string(R"({"visitAaccessGroupAddParam": {"name": "Lobby"}})") + std::string(1, '\0') + "trailing",
         "the body holds a NUL character."},
        {"an escaped backslash before u0000 is text", &addAppointment,
         R"({"addAppointment": {"appointmentList": [{"name": "C:\\u0000"}]}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int appointments = rows("Appointment");
        const int records = rows("VisitorRecord");
        const int groups = rows("VisitAccessGroup");
        const int reasons = rows("VisitReason");
        const Reply answer(c.send(c.body));
        if (*c.refusal == 0) {
            EXPECT_EQ(answer.code, "0-0") << answer.msg;
            continue;
        }
        EXPECT_EQ(answer.code, "31-3");
        EXPECT_EQ(answer.msg, std::string("Input Parameters Is Invalid.") + c.refusal);
        EXPECT_EQ(rows("Appointment"), appointments);
        EXPECT_EQ(rows("VisitorRecord"), records);
        EXPECT_EQ(rows("VisitAccessGroup"), groups);
        EXPECT_EQ(rows("VisitReason"), reasons);
        EXPECT_EQ(handlertest::columnOf("Appointment", "AppointmentID", "A1", "Name"), "Stored");
    }
}

}  // namespace
