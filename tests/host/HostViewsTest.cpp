#include "host/HostViews.h"
#include "host/SimulatedDevice.h"
#include "JSONStruct/JsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace frameworkhost;

// The view's text with its layout taken out, so that a row shows every key, value and order.
std::string compact(const std::string& view)
{
    const protocol::JsonPtr json(cJSON_Parse(view.c_str()));
    char* text = cJSON_PrintUnformatted(json.get());
    const std::string out = text != nullptr ? text : "<not JSON>";
    cJSON_free(text);
    return out;
}

HostEvent event(uint64_t seq, EventKind kind, bool accepted, const std::string& url, const std::string& method,
                const std::string& body)
{
    HostEvent made;
    made.seq = seq;
    made.component = "VisitorManagement.S";
    made.kind = kind;
    made.accepted = accepted;
    made.url = url;
    made.method = method;
    made.body = body;
    return made;
}

HostEvent answerEvent(uint64_t seq, const std::string& url, const std::string& device, uint64_t request,
                      const std::string& body)
{
    HostEvent made = event(seq, EventKind::Answer, false, url, "", body);
    made.device = device;
    made.request = request;
    return made;
}

ComponentEntry component(const std::string& name, std::vector<std::string> texts,
                         std::vector<PermissionEntry> permissions)
{
    ComponentEntry entry;
    entry.component = name;
    entry.connection = 7;
    entry.pid = 4242;
    entry.urls = texts;
    entry.methods = texts;
    entry.permissionItems = std::move(permissions);
    entry.subscriptions = texts;
    return entry;
}

struct ViewCase {
    const char* name;
    std::string view;
    const char* expected;
};

// Every key the gateway's /host/ views answer with, in the order they are written; clients and
// the log viewer's tests read them by these names.
TEST(HostViews, AnswerTheirKeysAndValuesInOrder)
{
    DeviceScript script;
    script.command = 8200;
    script.replies.resize(2);
    script.delayMs = 15;

    const ViewCase cases[] = {
        {"events: accepted only for a connect, request only for an answer, url, method and device only when set, "
         "seq past 32 bits",
         eventsJson({event(1, EventKind::Connect, true, "", "", ""),
                     event(2, EventKind::Connect, false, "", "", ""),
                     event(3, EventKind::Request, true, "/Orbit/v1/test", "POST", "{\"a\": 1}"),
                     answerEvent(4, "/Orbit/v1/test", "ACS1", 3, "{\"code\": \"0-0\"}"),
                     event(5000000000ull, EventKind::Disconnect, false, "", "", "")}),
         R"([{"seq":1,"component":"VisitorManagement.S","kind":"connect","accepted":true,"body":""},)"
         R"({"seq":2,"component":"VisitorManagement.S","kind":"connect","accepted":false,"body":""},)"
         R"({"seq":3,"component":"VisitorManagement.S","kind":"request","url":"/Orbit/v1/test","method":"POST",)"
         R"("body":"{\"a\": 1}"},)"
         R"({"seq":4,"component":"VisitorManagement.S","kind":"answer","url":"/Orbit/v1/test","device":"ACS1",)"
         R"("request":3,"body":"{\"code\": \"0-0\"}"},)"
         R"({"seq":5000000000,"component":"VisitorManagement.S","kind":"disconnect","body":""}])"},
        {"no events", eventsJson({}), "[]"},
        {"notifications",
         notificationsJson({{4, "VisitorManagement.S", "initFinish", "{}"}}),
         R"([{"seq":4,"component":"VisitorManagement.S","type":"initFinish","body":"{}"}])"},
        {"registrations, empty lists included",
         registrationsJson({component("A", {"/a", "/b"}, {{"visitor", "Visitors"}}), component("B", {}, {})}),
         R"([{"component":"A","connection":7,"pid":4242,"urls":["/a","/b"],"methods":["/a","/b"],)"
         R"("permissionItems":[{"permissionCode":"visitor","describe":"Visitors"}],"subscriptions":["/a","/b"]},)"
         R"({"component":"B","connection":7,"pid":4242,"urls":[],"methods":[],"permissionItems":[],)"
         R"("subscriptions":[]}])"},
        {"typed-request switch", switchJson({"/Orbit/v1/typed", AnswerMode::Late, 250}),
         R"({"url":"/Orbit/v1/typed","answer":"late","delayMs":250})"},
        {"typed-request switch that never answers", switchJson({"/u", AnswerMode::Never, 0}),
         R"({"url":"/u","answer":"never","delayMs":0})"},
        {"delivery", deliveryJson("alarmMessage", {"A", "B"}), R"({"type":"alarmMessage","deliveredTo":["A","B"]})"},
        {"delivery to no one", deliveryJson("deviceLogin", {}), R"({"type":"deviceLogin","deliveredTo":[]})"},
        {"device script", deviceScriptJson("ACS1", script), R"({"guid":"ACS1","command":8200,"replies":2,"delayMs":15})"},
        {"texts in key order", textsJson({{"guid", "ACS1"}, {"capability", "AccessControl"}}),
         R"({"capability":"AccessControl","guid":"ACS1"})"},
        {"error", errorJson("no component answers [/x]"), R"({"error":"no component answers [/x]"})"},
    };
    for (const ViewCase& c : cases) {
        EXPECT_EQ(compact(c.view), c.expected) << c.name;
    }
}

// A stateful device's contents: each list's members, the face's size in bytes.
TEST(HostViews, DeviceContentsShowEveryMember)
{
    DeviceProfile profile;
    ASSERT_TRUE(deviceProfile("person-face", profile));
    CSimulatedDevice device(profile);
    const std::pair<int32_t, const char*> items[] = {
        {8201, R"({"UserInfo": {"employeeNo": "E1", "name": "Visitor", "doorRight": "1",
                   "Valid": {"beginTime": "2026-01-01T08:00:00", "endTime": "2026-01-01T18:00:00"}}})"},
        {8204, R"({"CardInfo": {"cardNo": "C1", "employeeNo": "E1"}})"},
        {8210, R"({"FPID": "E1", "faceData": "AAAA"})"},
    };
    for (const auto& [command, inBuffer] : items) {
        protocol::BatchPassThroughReq request;
        request.command = command;
        protocol::BatchSendData item;
        item.id = "R1";
        item.inBuffer = inBuffer;
        request.batchSendDataList.push_back(item);
        ASSERT_EQ(device.answerBatch(request).outcome, DeviceAnswer::Replied) << command;
    }
    EXPECT_EQ(device.contents(),
              R"({"profile":"person-face","persons":[{"employeeNo":"E1","name":"Visitor","doorRight":"1",)"
              R"("beginTime":"2026-01-01T08:00:00","endTime":"2026-01-01T18:00:00"}],)"
              R"("cards":[{"cardNo":"C1","employeeNo":"E1","name":"Visitor"}],)"
              R"("faces":[{"owner":"person:E1","bytes":3}]})");
}

}  // namespace
