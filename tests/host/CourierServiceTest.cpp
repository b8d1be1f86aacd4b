#include "host/CourierService.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/PassThroughRecords.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/CourierRecords.h"
#include "courier/CourierRoutes.h"
#include "host/FrameworkNotification.h"
#include "host/SimulatedDevices.h"
#include "JSONStruct/PersonRecords.h"
#include "JSONStruct/WebSocket.h"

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
    case RequestKind::AccessTotalCapability:
        return R"({"deviceGuid": "ACS1", "capabilityQuery": {"capability": "AccessControl"}})";
    case RequestKind::AccessAcsCapability:
        return R"({"deviceGuid": "ACS1", "capabilityQuery": {"capability": "AcsAbility"}})";
    case RequestKind::PicStorage:
        return R"({"picStorageSource": {"picUrl": "pic://faces/R1"}})";
    case RequestKind::DeviceList:
        return R"({"deviceQueryCondition": {"queryType": 2, "deviceCategoryFilterList": [108]}})";
    case RequestKind::SearchFilterLogs:
        return R"({"logCodition": {"isQuery": true, "logQueryCondition": {"logType": 3}}})";
    case RequestKind::LogBackup:
    case RequestKind::AllUserBasicInfo:
    case RequestKind::DateTimeFormat:
        return R"({"condition": {}})";
    case RequestKind::LocalFile:
        return R"({"localFile": {"type": 1, "guid": "CLIP1"}})";
    case RequestKind::FindPersonByCardNo:
        return R"({"cardQueryCondition": {"personnelInfo": true, "queryType": "basic", "cardNo": "C100"}})";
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
        // What the capability, picture and device-list rows find.
        std::string error;
        devices_.setCapability("ACS1", "AccessControl", {{}, R"({"AccessControl": {"isSupportUserInfo": "true"}})"});
        devices_.setCapability("ACS1", "AcsAbility", {{}, R"({"AcsAbility": {"doorNo": {"min": 1, "max": 2}}})"});
        devices_.setPicture("pic://faces/R1", "AAEC");
        // What the card-owner row finds.
        protocol::personnelcommon::PersonnelResp person;
        EXPECT_TRUE(frameworkhost::parsePerson(
            R"({"basic": {"guid": "P1", "effectiveTime": "2026-01-01T00:00:00+08:00"}, "cardList": [{"no": "C100"}]})",
            person, error));
        EXPECT_TRUE(persons_.addPerson(person, error)) << error;
        // What the local-file row finds.
        EXPECT_TRUE(logs_.load(R"({"localFileList": [{"type": 1, "guid": "CLIP1", "path": "/videos/clip1.mp4"}]})", error));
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
    frameworkhost::CLogStore logs_;
    frameworkhost::CPersonDirectory persons_;
    frameworkhost::CReceivedCommands received_;
    CCourierService service_{registry_, devices_, logs_, persons_, received_};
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

    // The device received every request that reached it, answered or not, in order; a request to
    // a device the host does not simulate reached nobody.
    std::vector<std::pair<std::string, int32_t>> received;
    for (const frameworkhost::ReceivedCommand& command : received_.of("VT1")) {
        received.emplace_back(command.route, command.command);
    }
    EXPECT_EQ(received, (std::vector<std::pair<std::string, int32_t>>{{"batch", 8201},
                                                                       {"batch", 0},
                                                                       {"batch", 8201},
                                                                       {"batch", 8201},
                                                                       {"batch", 8204},
                                                                       {"command", 11000},
                                                                       {"batch", 8201}}));
    EXPECT_NE(received_.of("VT1")[5].request.find("\"command\":\t11000"), std::string::npos);
    EXPECT_TRUE(received_.of("NOSUCH").empty());
    EXPECT_TRUE(received_.of("").empty());
}

TEST_F(CourierService, TheCardOwnerComesFromThePersonDirectory)
{
    const std::string url = courier::route(RequestKind::FindPersonByCardNo).path;
    const auto lookUp = [&](const char* cardNo, bool withPerson, protocol::personnelcommon::CardInfowithPguidData& out) {
        protocol::personnelcommon::CardQueryCondition condition;
        condition.personnelInfo = withPerson;
        condition.queryType = "basic";
        condition.cardNo = cardNo;
        protocol::ReturnData reply(std::shared_ptr<protocol::IReturnData>(&out, [](protocol::IReturnData*) {}));
        EXPECT_TRUE(reply.Parse(service_.answer(peer_, url, protocol::ToRootedJsonString(condition, condition.name())).body));
        return protocol::ErrorCode2Str(reply.code);
    };

    protocol::personnelcommon::CardInfowithPguidData found;
    EXPECT_EQ(lookUp("C100", true, found), "0-0");
    EXPECT_EQ(found.cardInfowithPguid.personnelGUID, "P1");
    EXPECT_EQ(found.cardInfowithPguid.card.no, "C100");
    EXPECT_EQ(found.personnelResp.basic.effectiveTime, "2026-01-01T00:00:00+08:00");
    protocol::personnelcommon::CardInfowithPguidData bare;
    EXPECT_EQ(lookUp("C100", false, bare), "0-0");
    EXPECT_EQ(bare.cardInfowithPguid.personnelGUID, "P1");
    EXPECT_EQ(bare.personnelResp.basic.guid, "") << "the person's data only when asked for";
    protocol::personnelcommon::CardInfowithPguidData none;
    EXPECT_EQ(lookUp("C999", true, none), "60-9");
    EXPECT_EQ(lookUp("", true, none), "60-9");

    struct Row {
        const char* name;
        const char* body;
        bool accepted;
    };
    const Row rows[] = {
        {"no basic data", R"({"cardList": [{"no": "C200"}]})", false},
        {"no guid", R"({"basic": {"name": "x"}, "cardList": [{"no": "C200"}]})", false},
        {"a card without a number", R"({"basic": {"guid": "P2"}, "cardList": [{"type": 1}]})", false},
        {"another person's card", R"({"basic": {"guid": "P2"}, "cardList": [{"no": "C100"}]})", false},
        {"the same person again, with a new card", R"({"basic": {"guid": "P1"}, "cardList": [{"no": "C101"}]})", true},
        {"the freed card for someone else", R"({"basic": {"guid": "P2"}, "cardList": [{"no": "C100"}]})", true},
    };
    for (const Row& row : rows) {
        protocol::personnelcommon::PersonnelResp person;
        std::string error;
        const bool accepted = frameworkhost::parsePerson(row.body, person, error) && persons_.addPerson(person, error);
        EXPECT_EQ(accepted, row.accepted) << row.name;
        EXPECT_EQ(error.empty(), row.accepted) << row.name;
    }
    protocol::personnelcommon::CardInfowithPguidData moved;
    EXPECT_EQ(lookUp("C100", false, moved), "0-0");
    EXPECT_EQ(moved.cardInfowithPguid.personnelGUID, "P2");
    protocol::personnelcommon::CardInfowithPguidData kept;
    EXPECT_EQ(lookUp("C101", false, kept), "0-0");
    EXPECT_EQ(kept.cardInfowithPguid.personnelGUID, "P1");
}

TEST_F(CourierService, ALogReplyOverTheIpcFrameIsAnsweredWithAFailure)
{
    std::string entries;
    for (int n = 0; n < 8; ++n) {
        entries += std::string(n == 0 ? "" : ",") + R"({"mainType": "System Log", "detailInfo": ")" +
                   std::string(1000, 'x') + "\"}";
    }
    std::string error;
    ASSERT_TRUE(logs_.load(R"({"logDataList": [)" + entries + "]}", error)) << error;
    const std::string searchUrl = courier::route(RequestKind::SearchFilterLogs).path;
    const std::string backupUrl = courier::route(RequestKind::LogBackup).path;
    const std::string search = bodyOf(RequestKind::SearchFilterLogs);
    const std::string backup = bodyOf(RequestKind::LogBackup);
    ASSERT_EQ(::setenv("VS_IPC_MAX_FRAME", "8192", 1), 0);
    const std::string tooLarge = codeOf(service_.answer(peer_, backupUrl, backup).body);
    const std::string tooLargeSearch = codeOf(service_.answer(peer_, searchUrl, search).body);
    ::unsetenv("VS_IPC_MAX_FRAME");
    EXPECT_EQ(tooLarge, "60-10");
    EXPECT_EQ(tooLargeSearch, "60-10");
    EXPECT_EQ(codeOf(service_.answer(peer_, backupUrl, backup).body), "0-0");
}

TEST(FrameworkNotification, TheFrameworksOwnTypesGoOutAsTheirWholeRecord)
{
    struct Row {
        const char* name;
        const char* body;
        const char* type;     // nullptr: refused
        const char* present;  // a text the envelope sent must hold
    };
    const Row rows[] = {
        {"a login gets every member, exact keys", R"({"guid": "N1", "type": "deviceLogin", "data": {"guid": "VT1"}})",
         "deviceLogin", "\"loginID\":\t-1"},
        {"the envelope keeps its guid", R"({"guid": "N1", "type": "deviceRemoved", "data": {"guid": "ACS1"}})",
         "deviceRemoved", "\"guid\":\t\"N1\""},
        {"an alarm's detail stays a text",
         R"({"type": "alarmMessage", "data": {"alarmContent": {"eventType": 1602, "detail": "{\"VisitorEvent\": {}}"}}})",
         "alarmMessage", "\"detail\":\t\"{\\\"VisitorEvent\\\": {}}\""},
        {"a test's own type goes out as it came", R"({"guid": "G1", "type": "ComponentAPing", "data": [1]})",
         "ComponentAPing", "[1]"},
        {"not an object", "[]", nullptr, nullptr},
        {"no type", R"({"data": {}})", nullptr, nullptr},
        {"a framework type with other data", R"({"type": "deviceLogin", "data": "VT1"})", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        frameworkhost::PushedNotification pushed;
        std::string error;
        const bool read = frameworkhost::readNotification(row.body, pushed, error);
        ASSERT_EQ(read, row.type != nullptr) << row.name;
        if (read) {
            EXPECT_EQ(pushed.type, row.type) << row.name;
            EXPECT_NE(pushed.envelope.find(row.present), std::string::npos) << row.name << "\n" << pushed.envelope;
        } else {
            EXPECT_FALSE(error.empty()) << row.name;
        }
    }

    // A missing guid is made; a device that logged in is in the device list.
    frameworkhost::PushedNotification login;
    std::string error;
    ASSERT_TRUE(frameworkhost::readNotification(
        R"({"type": "deviceLogin", "data": {"guid": "VT1", "deviceCategory": 108, "loginIp": "10.0.0.9", "loginPort": 8000}})",
        login, error));
    protocol::WebSocketNotifyData sent;
    ASSERT_TRUE(sent.Parse(login.envelope));
    EXPECT_EQ(sent.guid.size(), 32u);
    frameworkhost::CSimulatedDevices devices;
    frameworkhost::applyNotification(login, devices);
    const std::vector<protocol::DeviceResponse> listed = devices.listing({108});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].guid, "VT1");
    EXPECT_EQ(listed[0].loginIp, "10.0.0.9");
    EXPECT_EQ(listed[0].loginPort, 8000);

    // A removed device leaves the list; another removal, or one of an unknown device, changes nothing.
    frameworkhost::PushedNotification removed;
    for (const char* guid : {"VT1", "VT1", "VT9"}) {
        ASSERT_TRUE(frameworkhost::readNotification(
            std::string(R"({"type": "deviceRemoved", "data": {"guid": ")") + guid + "\"}}", removed, error));
        frameworkhost::applyNotification(removed, devices);
        EXPECT_TRUE(devices.listing({}).empty()) << guid;
    }
}

// Capabilities and listings are a device's standing answers; pictures are kept by address.
TEST_F(CourierService, DevicesAnswerCapabilitiesListingsAndPictures)
{
    const std::string accessControl = courier::route(RequestKind::AccessTotalCapability).path;
    const std::string acsAbility = courier::route(RequestKind::AccessAcsCapability).path;
    const std::string picture = courier::route(RequestKind::PicStorage).path;
    const std::string deviceList = courier::route(RequestKind::DeviceList).path;
    devices_.setCapability("OFF1", "AccessControl", {{60, 13001}, ""});
    devices_.setScript("VT1", script(11000, {}));
    protocol::DeviceResponse terminal;
    terminal.deviceCategory = 108;
    terminal.loginIp = "10.0.0.5";
    terminal.loginPort = 8000;
    devices_.setListing("VT1", terminal);
    protocol::DeviceResponse controller;
    controller.deviceCategory = 102;
    devices_.setListing("ACS1", controller);

    struct Row {
        const char* name;
        std::string url;
        std::string body;
        const char* code;
    };
    const Row rows[] = {
        {"the same answer again", accessControl, bodyOf(RequestKind::AccessTotalCapability), "0-0"},
        {"a device that cannot be reached", accessControl,
         R"({"deviceGuid": "OFF1", "capabilityQuery": {"capability": "AccessControl"}})", "60-13001"},
        {"a capability the device has no answer for", acsAbility,
         R"({"deviceGuid": "OFF1", "capabilityQuery": {"capability": "AcsAbility"}})", "60-6"},
        {"an unknown device", acsAbility, R"({"deviceGuid": "NOSUCH", "capabilityQuery": {}})", "60-5"},
        {"an unknown picture", picture, R"({"picStorageSource": {"picUrl": "pic://none"}})", "60-8"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(codeOf(service_.answer(peer_, row.url, row.body).body), row.code) << row.name;
    }

    auto ability = std::make_shared<courier::AcsAbilityCapabilityData>();
    ASSERT_TRUE(protocol::ReturnData(ability).Parse(service_.answer(peer_, acsAbility, bodyOf(RequestKind::AccessAcsCapability)).body));
    EXPECT_EQ(ability->acsAbility.doorNo.max, 2);

    auto stored = std::make_shared<courier::PictureData>();
    ASSERT_TRUE(protocol::ReturnData(stored).Parse(service_.answer(peer_, picture, bodyOf(RequestKind::PicStorage)).body));
    EXPECT_EQ(stored->pictureData, "AAEC");

    // Only the listed devices of the asked categories; none asked: every listed device.
    auto listed = std::make_shared<protocol::DeviceResponseListData>();
    ASSERT_TRUE(protocol::ReturnData(listed).Parse(service_.answer(peer_, deviceList, bodyOf(RequestKind::DeviceList)).body));
    ASSERT_EQ(listed->deviceResponseList.size(), 1u);
    EXPECT_EQ(listed->deviceResponseList[0].guid, "VT1");
    EXPECT_EQ(listed->deviceResponseList[0].loginIp, "10.0.0.5");
    EXPECT_EQ(listed->deviceResponseList[0].loginPort, 8000);
    listed->deviceResponseList.clear();
    ASSERT_TRUE(protocol::ReturnData(listed).Parse(
        service_.answer(peer_, deviceList, R"({"deviceQueryCondition": {"queryType": 2}})").body));
    EXPECT_EQ(listed->deviceResponseList.size(), 2u);
}

TEST(DeviceInventory, TheGatewaysBodiesAreReadOrRefused)
{
    std::string capability;
    frameworkhost::ScriptedReply reply;
    std::string error;
    ASSERT_TRUE(frameworkhost::parseCapabilityAnswer(
        R"({"capability": "AcsAbility", "code": "60-13001", "data": {"AcsAbility": {}}})", capability, reply, error))
        << error;
    EXPECT_EQ(capability, "AcsAbility");
    EXPECT_EQ(reply.code, Keel::Error::ErrorCode(60, 13001));
    EXPECT_EQ(reply.data, "{\n\t\"AcsAbility\":\t{\n\t}\n}");
    for (const char* body : {"", "[]", R"({"code": "0-0"})", R"({"capability": "Door"})",
                             R"({"capability": "AccessControl", "code": "busy"})",
                             R"({"capability": "AccessControl", "data": []})"}) {
        EXPECT_FALSE(frameworkhost::parseCapabilityAnswer(body, capability, reply, error)) << body;
    }

    protocol::DeviceResponse listing;
    ASSERT_TRUE(frameworkhost::parseListing(R"({"deviceCategory": 108, "loginPort": 8000})", listing, error));
    EXPECT_EQ(listing.deviceCategory, 108);
    EXPECT_FALSE(frameworkhost::parseListing("[1]", listing, error));

    std::string url;
    std::string base64;
    ASSERT_TRUE(frameworkhost::parsePicture(R"({"picUrl": "pic://1", "pictureData": "AAEC"})", url, base64, error));
    EXPECT_EQ(url, "pic://1");
    EXPECT_EQ(base64, "AAEC");
    for (const char* body : {"{}", R"({"picUrl": "pic://1"})", R"({"picUrl": "pic://1", "pictureData": "A*"})"}) {
        EXPECT_FALSE(frameworkhost::parsePicture(body, url, base64, error)) << body;
    }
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
