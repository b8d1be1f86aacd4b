// Records of the visitor terminals (events, answers, configuration) and of the service's own
// notifications: the texts the service sends, and what it reads from terminal texts.
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "JSONStruct/VisitorTerminalConfigRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace protocol;
using recordtest::printed;
using recordtest::roundTrip;

VisitorRight right(const char* uuid, const char* remark) {
    VisitorRight r;
    r.uuid = uuid;
    r.remark = remark;
    return r;
}

// The filter that the service gives every entry of a right list.
VisitorRight listedRight(const char* uuid, const char* remark) {
    VisitorRight r = right(uuid, remark);
    r.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    r.items = {"remark", "uuid"};
    return r;
}

VisitorEventConfirm confirm() {
    VisitorEventConfirm c;
    c.uuid = "u1";
    c.result = "success";
    c.qrCodeInfo.cardNo = "1000000000";
    c.qrCodeInfo.valid = 10080;
    c.qrCodeInfo.times = 4;
    return c;
}

struct Written {
    const char* name;
    std::string (*build)();
    const char* output;
};

const Written kWritten[] = {
    {"default visitor writes only the flag and the number",
     [] { return printed(Visitor()); },
     R"({"ORCodeEnabled":false,"entourageNum":0})"},
    {"default visitor event writes all 28 keys",
     [] { return printed(VisitorEvent()); },
     R"({"uuid":"","mastervisitoruuid":"","name":"","sex":"","certificateType":"","IDNum":"",)"
     R"("authCode":"","phoneNo":"","cardNo":"","ORCodeEnabled":false,"registerType":"",)"
     R"("entourageNum":0,"registerStatus":"","reason":"","visitTime":"","leaveTime":"",)"
     R"("appointmentVisitTime":"","appointmentLeaveTime":"","receptionistName":"",)"
     R"("receptionistDepartment":"","plateNo":"","company":"","belongings":"","address":"",)"
     R"("remark":"","VisitorRightList":[],"currentEvent":false,)"
     R"("VisitorImage":{"resourcesContentType":"","resourcesContent":""}})"},
    {"right without remark, default filter", [] { return printed(right("g1", "")); },
     R"({"uuid":"g1"})"},
    {"right without remark, listed filter", [] { return printed(listedRight("g1", "")); },
     R"({"uuid":"g1"})"},
    {"empty right, listed filter", [] { return printed(listedRight("", "")); }, "{}"},
    {"right whose filter keeps uuid only",
     [] {
         VisitorRight r = listedRight("g1", "Lobby");
         r.items = {"uuid"};
         return printed(r);
     },
     R"({"uuid":"g1"})"},
    {"right list without groups", [] { return printed(VisitorRightListCfg()); },
     R"({"VisitorRightList":[]})"},
    {"right list as sent, each entry with its own filter",
     [] {
         VisitorRightListCfg cfg;
         cfg.visitorRightList.push_back(listedRight("g1", "Lobby"));
         cfg.visitorRightList.push_back(listedRight("g2", ""));
         return printed(cfg);
     },
     R"({"VisitorRightList":[{"uuid":"g1","remark":"Lobby"},{"uuid":"g2"}]})"},
    {"advanced parameters as sent",
     [] {
         VisitorAdvanceParamCfg cfg;
         cfg.autoSyncInfoEnabled = cfg.visitorAppointEnabled = cfg.currentEventConfirmEnabled = true;
         cfg.items = {"autoSyncInfoTimeInterval"};
         return printed(cfg);
     },
     R"({"autoSyncInfoEnabled":true,"visitorAppointEnabled":true,"currentEventConfirmEnabled":true})"},
    {"default advanced parameters", [] { return printed(VisitorAdvanceParamCfg()); },
     R"({"autoSyncInfoEnabled":false,"autoSyncInfoTimeInterval":0,"visitorAppointEnabled":false,)"
     R"("currentEventConfirmEnabled":false})"},
    {"default right configuration result", [] { return printed(VisitorRightConfigResultData()); },
     R"({"visitorRightConfigResult":{"rightListResult":[]}})"},
    {"default result of one terminal", [] { return printed(RightListResult()); },
     R"({"guid":"","ip":"","port":0,"result":0,"code":""})"},
    {"confirm with the QR code", [] { return printed(confirm()); },
     R"({"uuid":"u1","result":"success","QRCodeInfo":{"cardNo":"1000000000","valid":10080,"times":4}})"},
    {"confirm without the QR code",
     [] {
         VisitorEventConfirm c = confirm();
         c.result = "appointmentNotExist";
         c.items = {"QRCodeInfo"};
         return printed(c);
     },
     R"({"uuid":"u1","result":"appointmentNotExist"})"},
    {"employee card answer",
     [] {
         EmployeeAuthEventConfirm c;
         c.uuid = "e1";
         c.visitorRegeiterEnabled = true;
         return printed(c);
     },
     R"({"uuid":"e1","visitorRegeiterEnabled":true})"},
    {"search answer without visitors",
     [] {
         VisitorInfoSearchEventConfirm c;
         c.searchID = "s1";
         c.responseStatusStrg = "NO MATCH";
         return printed(c);
     },
     R"({"searchID":"s1","responseStatusStrg":"NO MATCH","numOfMatches":0,"totalMatches":0})"},
    {"search answer with one visitor",
     [] {
         Visitor v;
         v.uuid = "v1";
         v.visitorName = "Ann";
         v.sex = "female";
         v.certificateType = "ID";
         v.entourageNum = 2;
         v.registerStatus = "registered";
         v.visitorRightList.push_back(right("g1", "Lobby"));
         VisitorInfoSearchEventConfirm c;
         c.searchID = "s1";
         c.responseStatusStrg = "OK";
         c.numOfMatches = c.totalMatches = 1;
         c.visitorInfo.push_back(v);
         return printed(c);
     },
     R"({"searchID":"s1","responseStatusStrg":"OK","numOfMatches":1,"totalMatches":1,)"
     R"("VisitorInfo":[{"uuid":"v1","name":"Ann","sex":"female","certificateType":"ID",)"
     R"("ORCodeEnabled":false,"entourageNum":2,"registerStatus":"registered",)"
     R"("VisitorRightList":[{"uuid":"g1","remark":"Lobby"}]}]})"},
    {"download ended on every device",
     [] {
         DownloadPermissionNotifyData n;
         n.guid = "r1";
         n.accessGroup = "Lobby,Lab";
         n.result = 1;
         return printed(n);
     },
     R"({"guid":"r1","accessgroup":"Lobby,Lab","result":1})"},
    {"default appointment deletion", [] { return printed(AppointmentDeleteNotifyData()); },
     R"({"authCode":""})"},
    {"default group device change", [] { return printed(GroupDeviceChangedNotifyData()); },
     R"({"accessGroupList":[]})"},
};

class TerminalRecordsWritten : public ::testing::TestWithParam<Written> {};

TEST_P(TerminalRecordsWritten, AsSent) {
    EXPECT_EQ(GetParam().build(), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Records, TerminalRecordsWritten, ::testing::ValuesIn(kWritten),
                         recordtest::rowName<Written>);

const recordtest::ReadCase kRead[] = {
    {"visitor keeps its own and its master's GUID", &roundTrip<Visitor>,
     R"({"UUID":"a","masterVisitorUuid":"b","entourageNum":"3","VisitorRightList":[{}]})",
     R"({"uuid":"a","masterVisitorUuid":"b","ORCodeEnabled":false,"entourageNum":0,"VisitorRightList":[{}]})",
     {"uuid", "masterVisitorUuid", "entourageNum", "VisitorRightList"}},
    {"employee card in capitals", &roundTrip<EmployeeAuthEvent>, R"({"UUID":"e","CARDNO":"123"})",
     R"({"uuid":"e","cardNo":"123"})", {"uuid", "cardNo"}},
    {"search statuses read as strings", &roundTrip<VisitorInfoSearchEvent>,
     R"({"searchid":"s","registerStatus":["registered",5],"idnum":"x"})",
     R"({"searchID":"s","uuid":"","IDNum":"x","authCode":"","phoneNo":"","cardNo":"",)"
     R"("registerStatus":["registered",""],"startTime":"","endTime":""})",
     {"searchID", "IDNum", "registerStatus"}},
    {"terminal results take defaults per element", &roundTrip<VisitorRightConfigResultData>,
     R"({"visitorRightConfigResult":{"rightListResult":[{"ip":"a","port":8000},1]}})",
     R"({"visitorRightConfigResult":{"rightListResult":[{"guid":"","ip":"a","port":8000,"result":0,"code":""},)"
     R"({"guid":"","ip":"","port":0,"result":0,"code":""}]}})",
     {"visitorRightConfigResult"}},
    {"result as text and fractional port", &roundTrip<RightListResult>,
     R"({"result":"1","port":80.7})", R"({"guid":"","ip":"","port":80,"result":0,"code":""})",
     {"result", "port"}},
    {"group device change list of strings", &roundTrip<GroupDeviceChangedNotifyData>,
     R"({"accessGroupList":["x",1]})", R"({"accessGroupList":["x",""]})", {"accessGroupList"}},
};

class TerminalRecordsRead : public ::testing::TestWithParam<recordtest::ReadCase> {};

TEST_P(TerminalRecordsRead, ReadsAndWrites) { recordtest::expectRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Records, TerminalRecordsRead, ::testing::ValuesIn(kRead),
                         recordtest::rowName<recordtest::ReadCase>);

// A registration as a terminal reports it (the event text of an "alarmMessage"), with keys in
// the terminal's own letter cases.
TEST(TerminalRecords, VisitorEventFromTerminal) {
    VisitorEvent event;
    ASSERT_TRUE(TParseJSONStr(
        event,
        R"({"VisitorEvent":{"uuid":"u1","masterVisitorUuid":"m1","Name":"Ann","IDNUM":"X1",)"
        R"("ORCodeEnabled":true,"entourageNum":2,"registerStatus":"registered",)"
        R"("VisitorRightList":[{"uuid":"g1"},{"UUID":"g2"}],"currentEvent":1,)"
        R"("visitorImage":{"resourcesContentType":"jpg","resourcesContent":"AAAA"}}})"));
    EXPECT_EQ(event.masterVisitorUuid, "m1");
    EXPECT_EQ(event.visitorName, "Ann");
    EXPECT_EQ(event.idNum, "X1");
    EXPECT_TRUE(event.orCodeEnabled);
    EXPECT_EQ(event.entourageNum, 2);
    ASSERT_EQ(event.visitorRightList.size(), 2u);
    EXPECT_EQ(event.visitorRightList[1].uuid, "g2");
    EXPECT_TRUE(event.currentEvent);
    EXPECT_EQ(event.visitorImage.resourcesContent, "AAAA");
    EXPECT_EQ(event.presentKeys.count("mastervisitoruuid"), 1u);

    // Written back in the event's own spelling.
    const std::string text = printed(event);
    EXPECT_NE(text.find(R"("uuid":"u1","mastervisitoruuid":"m1","name":"Ann")"), std::string::npos)
        << text;
}

}  // namespace
