#include "host/CourierService.h"

#include <gtest/gtest.h>

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/PassThroughRecords.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/CourierRoutes.h"
#include "host/SimulatedDevices.h"

namespace {

using courier::RequestKind;
using frameworkhost::CCourierService;
using frameworkhost::CRegistry;

// A body of the request kind as the communication layer sends it.
std::string bodyOf(RequestKind kind)
{
    switch (kind) {
    case RequestKind::ComponentRegister: {
        protocol::ComponentRegisterInfo info;
        info.supportUrlList = {"/Orbit/v1/visitorManagement/visitor/appointment/<guid>"};
        info.supportMethodList = {"getPermCode", "clientDisconnected"};
        return protocol::ToRootedJsonString(info, info.name());
    }
    case RequestKind::PermissionRegister: {
        protocol::PermissionItemInfos infos;
        protocol::PermissionItem item;
        item.permissionCode = "945292288";
        item.describe = "Visitor Management";
        infos.permissionItemList.push_back(item);
        return protocol::ToRootedJsonString(infos, infos.name());
    }
    case RequestKind::GetComponentID: {
        protocol::QueryComponentCondition condition;
        condition.method = "pc logoff";
        return protocol::ToRootedJsonString(condition, condition.name());
    }
    case RequestKind::Messages: {
        protocol::Subscribe subscribe;
        subscribe.typeList = {"deviceLogin", "alarmMessage", "deviceRemoved"};
        return protocol::ToRootedJsonString(subscribe, subscribe.name());
    }
    case RequestKind::AccessBatchPassThrough:
        return R"({"deviceGuid": "ACS1", "batchPassThroughReq": {"command": 8201}})";
    case RequestKind::AccessDagPassThrough:
    case RequestKind::VisitorDagPassThrough:
        return R"({"deviceGuid": "ACS1", "dagPassThroughReq": {"command": 2250, "inBuffer": "2"}})";
    }
    return "";
}

// A script of device replies, each a code text and a "data" text ("" for none).
frameworkhost::DeviceScript script(int command, const std::vector<std::pair<const char*, std::string>>& replies,
                                   int delayMs = 0)
{
    frameworkhost::DeviceScript out;
    out.command = command;
    out.delayMs = delayMs;
    for (const auto& [code, data] : replies) {
        out.replies.push_back({protocol::Str2ErrorCode(code), data});
    }
    return out;
}

class CourierService : public ::testing::Test {
protected:
    CourierService()
    {
        peer_.id = 7;
        peer_.component = "VisitorManagement.S";
        peer_.accepted = true;
        registry_.addComponent(peer_);
        // What the rows' device requests find: one reply for the batch, one for each single command.
        devices_.setScript("ACS1", script(8201, {{"0-0", "{}"}}));
        devices_.setScript("ACS1", script(2250, {{"0-0", "{}"}, {"0-0", "{}"}}));
    }

    // The code of a reply text.
    static std::string codeOf(const std::string& reply)
    {
        protocol::ReturnData parsed;
        EXPECT_TRUE(parsed.Parse(reply)) << reply;
        return protocol::ErrorCode2Str(parsed.code);
    }

    CRegistry registry_;
    frameworkhost::CSimulatedDevices devices_;
    CCourierService service_{registry_, devices_};
    ipcbridge::PeerInfo peer_;
};

TEST_F(CourierService, AnswersEveryRowOfTheUrlTableWithSuccessAndItsEffect)
{
    for (const courier::Route& row : courier::kRoutes) {
        EXPECT_EQ(codeOf(service_.answer(peer_, row.path, bodyOf(row.kind)).body), "0-0") << row.name;
    }
    const frameworkhost::ComponentEntry entry = registry_.components().at(0);
    EXPECT_EQ(entry.urls, (std::vector<std::string>{"/Orbit/v1/visitorManagement/visitor/appointment/<guid>"}));
    EXPECT_EQ(entry.methods, (std::vector<std::string>{"getPermCode", "clientDisconnected"}));
    ASSERT_EQ(entry.permissionItems.size(), 1u);
    EXPECT_EQ(entry.permissionItems[0].permissionCode, "945292288");
    EXPECT_EQ(entry.permissionItems[0].describe, "Visitor Management");
    EXPECT_EQ(entry.subscriptions, (std::vector<std::string>{"deviceLogin", "alarmMessage", "deviceRemoved"}));

    // The component query answers with the connected components.
    const courier::Route& query = courier::route(RequestKind::GetComponentID);
    auto list = std::make_shared<protocol::ComponentIDListData>();
    protocol::ReturnData reply(list);
    ASSERT_TRUE(reply.Parse(service_.answer(peer_, query.path, bodyOf(RequestKind::GetComponentID)).body));
    EXPECT_EQ(list->componentIDList, std::vector<std::string>{"VisitorManagement.S"});
}

TEST_F(CourierService, AnswersBadBodiesAndUnknownUrlsWithFailureCodes)
{
    for (const courier::Route& row : courier::kRoutes) {
        for (const std::string body : {"", "not json", "{\"wrongRoot\": {}}"}) {
            EXPECT_EQ(codeOf(service_.answer(peer_, row.path, body).body), "60-3") << row.name << " " << body;
        }
    }
    EXPECT_EQ(codeOf(service_.answer(peer_, "/Orbit/v1/framework/unknown", "{}").body), "60-4");
    EXPECT_EQ(codeOf(service_.answer(peer_, "", "{}").body), "60-4");
    EXPECT_TRUE(registry_.components().at(0).urls.empty());
}

TEST_F(CourierService, ADeviceAnswersFromItsScriptInOrderAndThenFails)
{
    const std::string batchUrl = courier::route(RequestKind::AccessBatchPassThrough).path;
    const std::string dagUrl = courier::route(RequestKind::VisitorDagPassThrough).path;
    devices_.setScript("VT1", script(8201,
                                     {{"0-0", R"({"batchPassThroughRsp": {"guid": "B1", "isFinish": false}})"},
                                      {"60-5003", ""}},
                                     40));
    const std::string batch = R"({"deviceGuid": "VT1", "batchPassThroughReq": {"command": 8201}})";

    auto opened = std::make_shared<protocol::BatchPassThroughRspData>();
    protocol::ReturnData first(opened);
    const frameworkhost::CourierAnswer answer = service_.answer(peer_, batchUrl, batch);
    ASSERT_TRUE(first.Parse(answer.body));
    EXPECT_EQ(protocol::ErrorCode2Str(first.code), "0-0");
    EXPECT_EQ(opened->batchPassThroughRsp.guid, "B1");
    EXPECT_EQ(answer.delayMs, 40);

    struct Row {
        const char* name;
        std::string url;
        std::string body;
        const char* code;
        int delayMs;
    };
    const Row rows[] = {
        {"a follow-up on the batch guid, the command left out", batchUrl,
         R"({"deviceGuid": "VT1", "batchPassThroughReq": {"guid": "B1"}})", "60-5003", 40},
        {"the replies are used up", batchUrl, batch, "60-6", 40},
        {"a follow-up on a batch guid the device never gave", batchUrl,
         R"({"deviceGuid": "VT1", "batchPassThroughReq": {"guid": "B9", "command": 8201}})", "60-6", 0},
        {"a command without a script", batchUrl, R"({"deviceGuid": "VT1", "batchPassThroughReq": {"command": 8204}})",
         "60-6", 0},
        {"a single command without a script", dagUrl,
         R"({"deviceGuid": "VT1", "dagPassThroughReq": {"command": 11000}})", "60-6", 0},
        {"an unknown device", batchUrl, R"({"deviceGuid": "NOSUCH", "batchPassThroughReq": {"command": 8201}})",
         "60-5", 0},
        {"no device named", dagUrl, R"({"dagPassThroughReq": {"command": 11000}})", "60-5", 0},
    };
    for (const Row& row : rows) {
        const frameworkhost::CourierAnswer next = service_.answer(peer_, row.url, row.body);
        EXPECT_EQ(codeOf(next.body), row.code) << row.name;
        EXPECT_EQ(next.delayMs, row.delayMs) << row.name;
    }

    // A new script for the command starts over.
    devices_.setScript("VT1", script(8201, {{"0-0", ""}}));
    EXPECT_EQ(codeOf(service_.answer(peer_, batchUrl, batch).body), "0-0");
}

TEST(DeviceScript, IsReadFromTheGatewaysBody)
{
    frameworkhost::DeviceScript read;
    std::string error;
    ASSERT_TRUE(frameworkhost::parseDeviceScript(
        R"({"command": 8201, "replies": [{"data": {"batchPassThroughRsp": {"guid": "B1"}}}, {"code": "60-5003"}],
            "delayMs": 25})",
        read, error))
        << error;
    EXPECT_EQ(read.command, 8201);
    EXPECT_EQ(read.delayMs, 25);
    ASSERT_EQ(read.replies.size(), 2u);
    EXPECT_EQ(read.replies[0].code, Keel::Error::ErrorCode(0, 0));
    EXPECT_NE(read.replies[0].data.find("\"B1\""), std::string::npos);
    EXPECT_EQ(read.replies[1].code, Keel::Error::ErrorCode(60, 5003));
    EXPECT_EQ(read.replies[1].data, "");

    struct Bad {
        const char* name;
        const char* body;
    };
    const Bad bad[] = {
        {"not JSON", "script"},
        {"not an object", "[1]"},
        {"no command", R"({"replies": []})"},
        {"a command as text", R"({"command": "8201"})"},
        {"replies not an array", R"({"command": 1, "replies": {}})"},
        {"a reply not an object", R"({"command": 1, "replies": ["0-0"]})"},
        {"a code that is no code text", R"({"command": 1, "replies": [{"code": "offline"}]})"},
        {"a code with one number", R"({"command": 1, "replies": [{"code": "60"}]})"},
        {"a negative code", R"({"command": 1, "replies": [{"code": "-1-5"}]})"},
        {"a code as a number", R"({"command": 1, "replies": [{"code": 0}]})"},
        {"data not an object", R"({"command": 1, "replies": [{"data": "x"}]})"},
        {"a negative delay", R"({"command": 1, "delayMs": -1})"},
        {"a delay as text", R"({"command": 1, "delayMs": "5"})"},
    };
    for (const Bad& row : bad) {
        error.clear();
        EXPECT_FALSE(frameworkhost::parseDeviceScript(row.body, read, error)) << row.name;
        EXPECT_FALSE(error.empty()) << row.name;
    }
}

}  // namespace
