// The registration, subscription, component-query, permission-item and template-test records.
#include "JSONStruct/RegistrationRecords.h"

#include "RecordText.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using namespace protocol;
using recordtest::Outcome;
using recordtest::roundTrip;

// PermissionItem holds the key set of each of its two bases; both must stay empty.
Outcome roundTripPermissionItem(const char* text) {
    recordtest::Json root = recordtest::parseJson(text);
    const PermissionItem record(root.get());
    const IInboundData& inbound = record;
    const IReturnData& reply = record;
    Outcome outcome{recordtest::printed(inbound), {inbound.presentKeys.begin(), inbound.presentKeys.end()}};
    outcome.keys.insert(reply.presentKeys.begin(), reply.presentKeys.end());
    return outcome;
}

struct RegistrationCase {
    const char* name;
    Outcome (*run)(const char*);
    const char* input;
    const char* output;
    std::set<std::string> keys;
};

const RegistrationCase kRegistrationCases[] = {
    {"ComponentRegisterInfo", &roundTrip<ComponentRegisterInfo>,
     R"({"SUPPORTURLLIST":["/Orbit/v1/a"],"supportMethodList":["getPermCode",3]})",
     R"({"supportUrlList":["/Orbit/v1/a"],"supportMethodList":["getPermCode",""]})",
     {"supportUrlList", "supportMethodList"}},
    {"ComponentRegisterInfo empty lists", &roundTrip<ComponentRegisterInfo>, "{}",
     R"({"supportUrlList":[],"supportMethodList":[]})", {}},
    {"Subscribe records no keys", &roundTrip<Subscribe>, R"({"typeList":["deviceLogin"]})",
     R"({"typeList":["deviceLogin"]})", {}},
    {"PermissionItem records no keys", &roundTripPermissionItem,
     R"({"permissionCode":"P1","Describe":"Visitor Management"})",
     R"({"permissionCode":"P1","describe":"Visitor Management"})", {}},
    {"PermissionItemInfos records no keys", &roundTrip<PermissionItemInfos>,
     R"({"permissionItemList":[{"permissionCode":"P1"},{"describe":"d"}]})",
     R"({"permissionItemList":[{"permissionCode":"P1","describe":""},{"permissionCode":"","describe":"d"}]})",
     {}},
    {"QueryComponentCondition", &roundTrip<QueryComponentCondition>, R"({"Method":"logOff"})",
     R"({"method":"logOff"})", {"method"}},
    {"ComponentIDListData", &roundTrip<ComponentIDListData>, R"({"componentIDList":{"a":"x"}})",
     R"({"componentIDList":["x"]})", {"componentIDList"}},
    {"TemplateTest", &roundTrip<TemplateTest>, R"({"test":"t"})", R"({"test":"t"})", {"test"}},
    {"TemplateTestRspData", &roundTrip<TemplateTestRspData>, R"({"templateTestRsp":{"TEST":"t"}})",
     R"({"templateTestRsp":{"test":"t"}})", {"templateTestRsp"}},
    {"TemplateStateNotifyData", &roundTrip<TemplateStateNotifyData>, R"({"state":7})",
     R"({"state":7})", {"state"}},
};

class Records : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(Records, ReadAndWrite) {
    const RegistrationCase& c = GetParam();
    const Outcome outcome = c.run(c.input);
    EXPECT_EQ(outcome.json, c.output);
    EXPECT_EQ(outcome.keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(RegistrationRecords, Records, ::testing::ValuesIn(kRegistrationCases),
                         [](const ::testing::TestParamInfo<RegistrationCase>& info) {
                             return recordtest::caseName(info.param.name);
                         });

TEST(RegistrationRecords, Names) {
    EXPECT_STREQ(ComponentRegisterInfo().name(), "componentRegisterInfo");
    EXPECT_STREQ(Subscribe().name(), "subscribe");
    EXPECT_STREQ(PermissionItem().name(), "permissionItem");
    EXPECT_STREQ(PermissionItemInfos().name(), "permissionItemInfos");
    EXPECT_STREQ(QueryComponentCondition().name(), "queryComponentCondition");
    EXPECT_STREQ(TemplateTest().name(), "templateTest");
    EXPECT_STREQ(TemplateStateNotifyData().name(), "templateState");
}

TEST(RegistrationRecords, PermissionItemThroughEitherBase) {
    PermissionItem item;
    IInboundData& inbound = item;
    IReturnData& reply = item;

    recordtest::Json first = recordtest::parseJson(R"({"permissionCode":"P1","describe":"a"})");
    inbound.Parse(first.get());
    EXPECT_EQ(item.permissionCode, "P1");
    recordtest::Json second = recordtest::parseJson(R"({"describe":"b"})");
    reply.Parse(second.get());
    EXPECT_EQ(item.permissionCode, "P1");
    EXPECT_EQ(item.describe, "b");

    // One filter behind both bases.
    inbound.items = {"describe"};
    EXPECT_EQ(recordtest::printed(static_cast<const IInboundData&>(item)), R"({"permissionCode":"P1"})");
    EXPECT_EQ(recordtest::printed(static_cast<const IReturnData&>(item)), R"({"permissionCode":"P1"})");

    // Destroyed through either base.
    std::unique_ptr<IReturnData> owned(new PermissionItem(item));
    std::unique_ptr<IInboundData> alsoOwned(new PermissionItem(item));
    EXPECT_EQ(static_cast<PermissionItem*>(owned.get())->describe, "b");
    EXPECT_EQ(static_cast<PermissionItem*>(alsoOwned.get())->describe, "b");
}

TEST(RegistrationRecords, TemplateTestCheckAllowsAtMost64Bytes) {
    std::string twoByte32;  // 32 times é, two bytes each in UTF-8, the local code page
    for (int i = 0; i < 32; ++i) {
        twoByte32 += "\xC3\xA9";
    }
    struct CheckCase {
        std::string test;
        bool ok;
    };
    const CheckCase cases[] = {
        {"", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {twoByte32, true},
        {twoByte32 + "a", false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.test.size());
        TemplateTest record;
        record.test = c.test;
        std::string error = "untouched";
        EXPECT_EQ(record.Check(error), c.ok);
        EXPECT_EQ(error, c.ok ? "untouched" : "test length exceeds 64 bytes.");
    }
}

}  // namespace
