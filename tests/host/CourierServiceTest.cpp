#include "host/CourierService.h"

#include <gtest/gtest.h>

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/CourierRoutes.h"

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
    }
    return "";
}

class CourierService : public ::testing::Test {
protected:
    CourierService()
    {
        peer_.id = 7;
        peer_.component = "VisitorManagement.S";
        peer_.accepted = true;
        registry_.addComponent(peer_);
    }

    // The code of a reply text.
    static std::string codeOf(const std::string& reply)
    {
        protocol::ReturnData parsed;
        EXPECT_TRUE(parsed.Parse(reply)) << reply;
        return protocol::ErrorCode2Str(parsed.code);
    }

    CRegistry registry_;
    CCourierService service_{registry_};
    ipcbridge::PeerInfo peer_;
};

TEST_F(CourierService, AnswersEveryRowOfTheUrlTableWithSuccessAndItsEffect)
{
    for (const courier::Route& row : courier::kRoutes) {
        EXPECT_EQ(codeOf(service_.answer(peer_, row.path, bodyOf(row.kind))), "0-0") << row.name;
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
    ASSERT_TRUE(reply.Parse(service_.answer(peer_, query.path, bodyOf(RequestKind::GetComponentID))));
    EXPECT_EQ(list->componentIDList, std::vector<std::string>{"VisitorManagement.S"});
}

TEST_F(CourierService, AnswersBadBodiesAndUnknownUrlsWithFailureCodes)
{
    for (const courier::Route& row : courier::kRoutes) {
        for (const std::string body : {"", "not json", "{\"wrongRoot\": {}}"}) {
            EXPECT_EQ(codeOf(service_.answer(peer_, row.path, body)), "60-3") << row.name << " " << body;
        }
    }
    EXPECT_EQ(codeOf(service_.answer(peer_, "/Orbit/v1/framework/unknown", "{}")), "60-4");
    EXPECT_EQ(codeOf(service_.answer(peer_, "", "{}")), "60-4");
    EXPECT_TRUE(registry_.components().at(0).urls.empty());
}

}  // namespace
