// The records of the visitor routes (appointments, basic settings, access-point groups, visitor
// records, permissions). Every case reads a text whose keys come in other letter cases and whose
// values are partly of the wrong JSON type, writes the record back unformatted and compares the
// whole text, so keys, member order and JSON types are checked at once.
#include "JSONStruct/AccessPointGroupRecords.h"
#include "JSONStruct/AppointmentRecords.h"
#include "JSONStruct/BasicSettingRecords.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PermissionRecords.h"
#include "JSONStruct/VisitorRecordRecords.h"

#include "RecordText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

using namespace protocol;
using recordtest::Outcome;
using recordtest::roundTrip;

struct RouteCase {
    const char* name;
    Outcome (*run)(const char*);
    const char* input;
    std::string output;
    std::set<std::string> keys;
};

// Written forms of members left at their defaults.
const std::string kAppointmentAfterName =
    R"("gender":0,"phone":"","visitExpectTime":"","leaveExpectTime":"","visitReasonID":"",)"
    R"("visitReason":"","receptionistID":"","receptionistName":"","receptionistDepartment":"",)"
    R"("accessPointGroup":"","accompanyingPersonnelNumber":0,"identityType":0,"identityCode":"",)"
    R"("plateCode":"","Company":"","belongings":"","address":"","remark":"")";
const std::string kEmptyDoor =
    R"({"deviceGuid":"","objectGuid":"","objGroupGuid":"","objectName":"","objectNo":0,"objectType":0})";
const std::string kBasicListsAfterGender =
    R"("phone":[],"visitExpectTime":[],"leaveExpectTime":[],"visitReasonID":[],)"
    R"("receptionistID":[],"organization":[],"accessPointGroup":[],"accompanyingPersonnelNumber":[],)"
    R"("identityType":[],"identityCode":[],"plateCode":[],"company":[],"belongings":[],"address":[],)"
    R"("remark":[])";
const std::string kVisitorRecordAfterGroups =
    R"("accompanyingPersonnelNumber":0,"identityType":0,"identityCode":"","plateCode":"",)"
    R"("Company":"","belongings":"","address":"","remark":"","state":0,"ORCodeEnabled":0,)"
    R"("authCode":"","authType":"","appointmentVisitTime":"","appointmentLeaveTime":"",)"
    R"("registerType":"","registerStatus":"","DownloadResult":0})";
const std::string kEmptyVisitorRecord =
    R"({"guid":"","name":"","gender":0,"phone":"","cardNo":"","visitTime":"","leaveTime":"",)"
    R"("visitReasonID":"","visitReasonName":"","orgPath":"","receptionistID":"","receptionistName":"",)"
    R"("visitGroupList":[],)" + kVisitorRecordAfterGroups;

const std::string kConditionBeforeDescending =
    R"({"name":"","State":"","visitBeginTime":"","visitEndTime":"","leaveBeginTime":"",)"
    R"("leaveEndTime":"","pageSize":0,"pageNo":0,"sortRole":"","descending":)";

const char* kDoorInput =
    R"({"DEVICEGUID":"d1","objectguid":"o1","objGroupGuid":7,"ObjectName":"Gate 1","objectNo":"3","objectType":1.5})";
const char* kDoorOutput =
    R"({"deviceGuid":"d1","objectGuid":"o1","objGroupGuid":"","objectName":"Gate 1","objectNo":0,"objectType":1})";
const std::set<std::string> kDoorKeys = {"deviceGuid", "objectGuid", "objGroupGuid", "objectName",
                                         "objectNo", "objectType"};

const RouteCase kRouteCases[] = {
    // ---- appointments ----
    {"Appointment in mixed case with wrong types", &roundTrip<Appointment>,
     R"({"NAME":"Ann","gender":"1","Phone":13,"visitexpecttime":"2024-05-01 09:00",
         "accompanyingPersonnelNumber":2.9,"IDENTITYTYPE":true,"company":"Acme","remark":{}})",
     R"({"name":"Ann","gender":0,"phone":"","visitExpectTime":"2024-05-01 09:00",)"
     R"("leaveExpectTime":"","visitReasonID":"","visitReason":"","receptionistID":"",)"
     R"("receptionistName":"","receptionistDepartment":"","accessPointGroup":"",)"
     R"("accompanyingPersonnelNumber":2,"identityType":1,"identityCode":"","plateCode":"",)"
     R"("Company":"Acme","belongings":"","address":"","remark":""})",
     {"name", "gender", "phone", "visitExpectTime", "accompanyingPersonnelNumber", "identityType",
      "Company", "remark"}},
    {"ModifyAppointment begins with guid", &roundTrip<ModifyAppointment>,
     R"({"Name":"Bob","GUID":"g1","phone":"555"})",
     R"({"guid":"g1","name":"Bob","gender":0,"phone":"555",)"
     R"("visitExpectTime":"","leaveExpectTime":"","visitReasonID":"","visitReason":"",)"
     R"("receptionistID":"","receptionistName":"","receptionistDepartment":"","accessPointGroup":"",)"
     R"("accompanyingPersonnelNumber":0,"identityType":0,"identityCode":"","plateCode":"",)"
     R"("Company":"","belongings":"","address":"","remark":""})",
     {"guid", "name", "phone"}},
    {"AddAppointment entry that is no object gets defaults", &roundTrip<AddAppointment>,
     R"({"AppointmentList":[{"name":"A"},5]})",
     R"({"appointmentList":[{"name":"A",)" + kAppointmentAfterName + R"(},{"name":"",)" +
         kAppointmentAfterName + "}]}",
     {"appointmentList"}},
    {"DeleteAppointment ids from number and text", &roundTrip<DeleteAppointment>,
     R"({"appointmentidlist":[1,"a"]})", R"({"appointmentIDList":["","a"]})", {"appointmentIDList"}},
    {"DeleteAppointment ids from a plain text", &roundTrip<DeleteAppointment>,
     R"({"appointmentIDList":"a"})", R"({"appointmentIDList":[]})", {"appointmentIDList"}},
    {"QueryAppointmentResultCondition numbers", &roundTrip<QueryAppointmentResultCondition>,
     R"({"PAGESIZE":"20","pageno":20.9})", R"({"pageSize":0,"pageNo":20})", {"pageSize", "pageNo"}},
    {"AddAppointmentResult code from a number", &roundTrip<AddAppointmentResult>,
     R"({"Guid":"g","CODE":1234,"msg":"ok"})", R"({"guid":"g","code":"","msg":"ok"})",
     {"guid", "code", "msg"}},
    {"AddAppointmentResultListData empty", &roundTrip<AddAppointmentResultListData>, "{}",
     R"({"addAppointmentResultList":[]})", {}},
    {"AddAppointmentResultListData entries", &roundTrip<AddAppointmentResultListData>,
     R"({"addappointmentresultlist":[{"guid":"a","code":"0421"},{"msg":"m"}]})",
     R"({"addAppointmentResultList":[{"guid":"a","code":"0421","msg":""},{"guid":"","code":"","msg":"m"}]})",
     {"addAppointmentResultList"}},
    // visitReasonName comes after receptionistID; the request's "visitReason" and
    // "accessPointGroup" are no keys of this record.
    {"AppointmentResult order and its own keys", &roundTrip<AppointmentResult>,
     R"({"VisitReasonName":"Meeting","visitReason":"x","accessPointGroup":"x","visitGroupGuid":"vg",
         "receptionistID":"r","AuthCode":"1234","company":"Acme","appointmentID":"a"})",
     R"({"appointmentID":"a","name":"","gender":0,"phone":"","visitExpectTime":"",)"
     R"("leaveExpectTime":"","visitReasonID":"","receptionistID":"r","visitReasonName":"Meeting",)"
     R"("receptionistName":"","receptionistDepartment":"","visitGroupGuid":"vg",)"
     R"("accompanyingPersonnelNumber":0,"identityType":0,"identityCode":"","plateCode":"",)"
     R"("Company":"Acme","belongings":"","address":"","remark":"","authCode":"1234"})",
     {"appointmentID", "receptionistID", "visitReasonName", "visitGroupGuid", "Company", "authCode"}},
    {"QueryAppointmentResultList page", &roundTrip<QueryAppointmentResultList>,
     R"({"Total":"3","pageNo":1,"PageSize":10,"appointmentResultList":{"x":{"authCode":"9"}}})",
     R"({"total":0,"pageNo":1,"pageSize":10,"appointmentResultList":[{"appointmentID":"","name":"",)"
     R"("gender":0,"phone":"","visitExpectTime":"","leaveExpectTime":"","visitReasonID":"",)"
     R"("receptionistID":"","visitReasonName":"","receptionistName":"","receptionistDepartment":"",)"
     R"("visitGroupGuid":"","accompanyingPersonnelNumber":0,"identityType":0,"identityCode":"",)"
     R"("plateCode":"","Company":"","belongings":"","address":"","remark":"","authCode":"9"}]})",
     {"total", "pageNo", "pageSize", "appointmentResultList"}},

    // ---- basic settings and visit reasons ----
    {"BasicSetting with nothing set", &roundTrip<BasicSetting>, "{}",
     R"({"name":[],"gender":[],)" + kBasicListsAfterGender +
         R"(,"appointmentDay":0,"visitReasonList":[]})",
     {}},
    {"BasicSetting lists, day and a new reason", &roundTrip<BasicSetting>,
     R"({"NAME":[1,0],"gender":1,"Company":[1],"appointmentDay":7,"visitReasonList":[{"visitReasonGuid":""}]})",
     R"({"name":[1,0],"gender":[],"phone":[],"visitExpectTime":[],"leaveExpectTime":[],)"
     R"("visitReasonID":[],"receptionistID":[],"organization":[],"accessPointGroup":[],)"
     R"("accompanyingPersonnelNumber":[],"identityType":[],"identityCode":[],"plateCode":[],)"
     R"("company":[1],"belongings":[],"address":[],"remark":[],"appointmentDay":7,)"
     R"("visitReasonList":[{"visitReasonGuid":"","Name":""}]})",
     {"name", "gender", "company", "appointmentDay", "visitReasonList"}},
    {"BasicSetting integer list from mixed values", &roundTrip<BasicSetting>,
     R"({"gender":[1,"2",true,3.7],"AppointmentDay":"7"})",
     R"({"name":[],"gender":[1,0,1,3],)" + kBasicListsAfterGender +
         R"(,"appointmentDay":0,"visitReasonList":[]})",
     {"gender", "appointmentDay"}},
    {"QueryBasicSettingResult takes the earlier of name and Name", &roundTrip<QueryBasicSettingResult>,
     R"({"visitReasonResultList":[{"name":"first","Name":"second","VISITREASONGUID":"g"}],
         "visitReasonList":[{"Name":"x"}]})",
     R"({"name":[],"gender":[],)" + kBasicListsAfterGender +
         R"(,"appointmentDay":0,"visitReasonResultList":[{"visitReasonGuid":"g","Name":"first"}]})",
     {"visitReasonResultList"}},
    {"VisitReason text under lower-case name", &roundTrip<VisitReason>, R"({"name":"Meeting"})",
     R"({"visitReasonGuid":"","Name":"Meeting"})", {"Name"}},
    {"VisitReasonResult text from a number", &roundTrip<VisitReasonResult>,
     R"({"Name":5,"visitReasonGuid":"g"})", R"({"visitReasonGuid":"g","Name":""})",
     {"visitReasonGuid", "Name"}},

    // ---- access-point groups ----
    {"VisitObjectAdd door", &roundTrip<VisitObjectAdd>, kDoorInput, kDoorOutput, kDoorKeys},
    {"ObjectModify door", &roundTrip<ObjectModify>, kDoorInput, kDoorOutput, kDoorKeys},
    {"VistObjectRes door", &roundTrip<VistObjectRes>, kDoorInput, kDoorOutput, kDoorKeys},
    {"VisitAaccessGroupAddParam defaultGroup from true", &roundTrip<VisitAaccessGroupAddParam>,
     R"({"Name":"Lobby","defaultGroup":true,"Description":"d","visitObjectAddList":[{"objectNo":2},"x"]})",
     R"({"name":"Lobby","defaultGroup":1,"description":"d","visitObjectAddList":[)"
     R"({"deviceGuid":"","objectGuid":"","objGroupGuid":"","objectName":"","objectNo":2,"objectType":0},)" +
         kEmptyDoor + "]}",
     {"name", "defaultGroup", "description", "visitObjectAddList"}},
    {"VisitAccessGroupModifyParam description before defaultGroup", &roundTrip<VisitAccessGroupModifyParam>,
     R"({"defaultGroup":"1","DESCRIPTION":"d","name":"Lobby","objectModifyList":[7]})",
     R"({"name":"Lobby","description":"d","defaultGroup":0,"objectModifyList":[)" + kEmptyDoor + "]}",
     {"name", "description", "defaultGroup", "objectModifyList"}},
    {"VisitAccessGroupAddedResult reads code", &roundTrip<VisitAccessGroupAddedResult>,
     R"({"name":"Lobby","accessGroupGuid":"a","code":"0-0"})",
     R"({"name":"Lobby","accessGroupGuid":"a","code":"0-0"})", {"name", "accessGroupGuid", "code"}},
    {"VisitAccessGroupModifyResult ignores code without the blank", &roundTrip<VisitAccessGroupModifyResult>,
     R"({"name":"Lobby","accessGroupGuid":"a","code":"0-0"})",
     R"({"name":"Lobby","accessGroupGuid":"a","code ":""})", {"name", "accessGroupGuid"}},
    {"VisitAccessGroupModifyResult reads code with the blank", &roundTrip<VisitAccessGroupModifyResult>,
     R"({"CODE ":"0-0"})", R"({"name":"","accessGroupGuid":"","code ":"0-0"})", {"code "}},
    {"VisitAccessGroupModifyResultData empty", &roundTrip<VisitAccessGroupModifyResultData>, "{}",
     R"({"visitAccessGroupModifyResult":{"name":"","accessGroupGuid":"","code ":""}})", {}},
    {"VisitAccessGroupQueryResp doors under visit spelling are lost", &roundTrip<VisitAccessGroupQueryResp>,
     R"({"accessGroupGuid":"a","NAME":"Lobby","defaultGroup":1,"visitObjectResList":[{"objectNo":1}]})",
     R"({"accessGroupGuid":"a","name":"Lobby","defaultGroup":1,"description":"","vistObjectResList":[]})",
     {"accessGroupGuid", "name", "defaultGroup"}},
    {"VisitAccessGroupQueryResponseData groups and doors", &roundTrip<VisitAccessGroupQueryResponseData>,
     R"({"VisitAccessGroupQueryResponse":[{"name":"Lobby","VistObjectResList":[{}]}]})",
     R"({"visitAccessGroupQueryResponse":[{"accessGroupGuid":"","name":"Lobby","defaultGroup":0,)"
     R"("description":"","vistObjectResList":[)" + kEmptyDoor + "]}]}",
     {"visitAccessGroupQueryResponse"}},
    {"DeleteAccessPointGroupCondition ids", &roundTrip<DeleteAccessPointGroupCondition>,
     R"({"DeleteAccessPointGroupIDList":["a",2]})", R"({"deleteAccessPointGroupIDList":["a",""]})",
     {"deleteAccessPointGroupIDList"}},
    {"DeleteAccessPointGroupResultData empty", &roundTrip<DeleteAccessPointGroupResultData>, "{}",
     R"({"deleteAccessPointGroupResult":[]})", {}},
    {"DeleteAccessPointGroupResultData keeps list order", &roundTrip<DeleteAccessPointGroupResultData>,
     R"({"deleteAccessPointGroupResult":[{"guid":"a","code":"0-0"},{"GUID":"b","Code":"1-1"}]})",
     R"({"deleteAccessPointGroupResult":[{"guid":"a","code":"0-0"},{"guid":"b","code":"1-1"}]})",
     {"deleteAccessPointGroupResult"}},

    // ---- visitor records ----
    {"QueryVisitorRecordCondition status under lower-case state", &roundTrip<QueryVisitorRecordCondition>,
     R"({"NAME":"Ann","state":"1","VisitBeginTime":"b","pageSize":"20","pageNo":2.5,"sortRole":3,"descending":true})",
     R"({"name":"Ann","State":"1","visitBeginTime":"b","visitEndTime":"","leaveBeginTime":"",)"
     R"("leaveEndTime":"","pageSize":0,"pageNo":2,"sortRole":"","descending":true})",
     {"name", "State", "visitBeginTime", "pageSize", "pageNo", "sortRole", "descending"}},
    {"QueryVisitorRecordCondition descending from 1", &roundTrip<QueryVisitorRecordCondition>,
     R"({"descending":1})",
     kConditionBeforeDescending + R"(true})",
     {"descending"}},
    {"QueryVisitorRecordCondition descending from the text true", &roundTrip<QueryVisitorRecordCondition>,
     R"({"Descending":"true"})",
     kConditionBeforeDescending + R"(false})",
     {"descending"}},
    {"QueryVisitorRecordCondition descending from 2", &roundTrip<QueryVisitorRecordCondition>,
     R"({"descending":2})",
     kConditionBeforeDescending + R"(false})",
     {"descending"}},
    {"VisitGroup", &roundTrip<VisitGroup>, R"({"VisitGroupGuid":"g","visitGroupName":3})",
     R"({"visitGroupGuid":"g","visitGroupName":""})", {"visitGroupGuid", "visitGroupName"}},
    {"VisitorRecordResult with nothing set", &roundTrip<VisitorRecordResult>, "{}",
     kEmptyVisitorRecord, {}},
    {"VisitorRecordResult order, groups and integer flags", &roundTrip<VisitorRecordResult>,
     R"({"OrgPath":"/hq","visitGroupList":[{"visitGroupGuid":"g"},"x"],"State":3,"orcodeenabled":true,
         "downloadresult":"2","visitReasonName":"Meeting","company":"Acme"})",
     R"({"guid":"","name":"","gender":0,"phone":"","cardNo":"","visitTime":"","leaveTime":"",)"
     R"("visitReasonID":"","visitReasonName":"Meeting","orgPath":"/hq","receptionistID":"",)"
     R"("receptionistName":"","visitGroupList":[{"visitGroupGuid":"g","visitGroupName":""},)"
     R"({"visitGroupGuid":"","visitGroupName":""}],"accompanyingPersonnelNumber":0,"identityType":0,)"
     R"("identityCode":"","plateCode":"","Company":"Acme","belongings":"","address":"","remark":"",)"
     R"("state":3,"ORCodeEnabled":1,"authCode":"","authType":"","appointmentVisitTime":"",)"
     R"("appointmentLeaveTime":"","registerType":"","registerStatus":"","DownloadResult":0})",
     {"orgPath", "visitGroupList", "state", "ORCodeEnabled", "DownloadResult", "visitReasonName",
      "Company"}},
    {"QueryVisitorRecordResultListData empty page", &roundTrip<QueryVisitorRecordResultListData>, "{}",
     R"({"queryVisitorRecordResultList":{"total":0,"pageNo":0,"pageSize":0,"visitorRecordResultList":[]}})",
     {}},
    {"QueryVisitorRecordResultListData entry that is no object", &roundTrip<QueryVisitorRecordResultListData>,
     R"({"QueryVisitorRecordResultList":{"TOTAL":1,"visitorRecordResultList":[5]}})",
     R"({"queryVisitorRecordResultList":{"total":1,"pageNo":0,"pageSize":0,"visitorRecordResultList":[)" +
         kEmptyVisitorRecord + "]}}",
     {"queryVisitorRecordResultList"}},

    // ---- permissions and download failures ----
    {"DownloadPermissionInfo ids in capitals", &roundTrip<DownloadPermissionInfo>,
     R"({"VISITORRECORDLIST":["a",1]})", R"({"visitorRecordList":["a",""]})", {"visitorRecordList"}},
    {"DownloadPermissionInfo empty list", &roundTrip<DownloadPermissionInfo>,
     R"({"visitorRecordList":[]})", R"({"visitorRecordList":[]})", {"visitorRecordList"}},
    {"VisitorErrorRecord face failure", &roundTrip<VisitorErrorRecord>,
     R"({"visitorrecordid":"v","DeviceGuid":"d","FAILTYPE":2})",
     R"({"VisitorRecordID":"v","DeviceGuid":"d","FailType":2,"ErrorCode":""})",
     {"VisitorRecordID", "DeviceGuid", "FailType"}},
    {"VisitorErrorRecord type from text", &roundTrip<VisitorErrorRecord>,
     R"({"FailType":"2","ErrorCode":"3-1017"})",
     R"({"VisitorRecordID":"","DeviceGuid":"","FailType":0,"ErrorCode":"3-1017"})",
     {"FailType", "ErrorCode"}},
    {"VisitorErrorRecordResponseData empty", &roundTrip<VisitorErrorRecordResponseData>, "{}",
     R"({"VisitorErrorRecordResponse":{"VisitorErrorRecordList":[]}})", {}},
    {"VisitorErrorRecordResponseData entries", &roundTrip<VisitorErrorRecordResponseData>,
     R"({"visitorErrorRecordResponse":{"visitorErrorRecordList":[{"FailType":1},{"FailType":3}]}})",
     R"({"VisitorErrorRecordResponse":{"VisitorErrorRecordList":[)"
     R"({"VisitorRecordID":"","DeviceGuid":"","FailType":1,"ErrorCode":""},)"
     R"({"VisitorRecordID":"","DeviceGuid":"","FailType":3,"ErrorCode":""}]}})",
     {"VisitorErrorRecordResponse"}},
};

class VisitorRouteRecords : public ::testing::TestWithParam<RouteCase> {};

TEST_P(VisitorRouteRecords, ReadsAndWrites) {
    const RouteCase& c = GetParam();
    const Outcome outcome = c.run(c.input);
    EXPECT_EQ(outcome.json, c.output);
    EXPECT_EQ(outcome.keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Records, VisitorRouteRecords, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                             return recordtest::caseName(info.param.name);
                         });

// Request bodies: each record is read from the member named by its root key, whatever the key's
// letter case, and the root key is exactly the one peers send.
struct RouteBodyCase {
    const char* rootKey;
    Outcome (*read)(const std::string& body, std::string& rootKey);
    const char* value;
    const char* output;
};

template <class R>
Outcome readBody(const std::string& body, std::string& rootKey) {
    R record;
    if (!TParseJSONStr(record, body)) {
        return {"not read", {}};
    }
    rootKey = record.name();
    return {recordtest::printed(record), {record.presentKeys.begin(), record.presentKeys.end()}};
}

const RouteBodyCase kRouteBodies[] = {
    {"addAppointment", &readBody<AddAppointment>, R"({"appointmentList":[]})",
     R"({"appointmentList":[]})"},
    {"modifyAppointment", &readBody<ModifyAppointment>, R"({"guid":"g"})", nullptr},
    {"deleteAppointment", &readBody<DeleteAppointment>, R"({"appointmentIDList":["a"]})",
     R"({"appointmentIDList":["a"]})"},
    {"queryAppointmentResultCondition", &readBody<QueryAppointmentResultCondition>,
     R"({"pageSize":20,"pageNo":1})", R"({"pageSize":20,"pageNo":1})"},
    {"basicSetting", &readBody<BasicSetting>, R"({"appointmentDay":3})", nullptr},
    {"visitAaccessGroupAddParam", &readBody<VisitAaccessGroupAddParam>, R"({"name":"Lobby"})",
     R"({"name":"Lobby","defaultGroup":0,"description":"","visitObjectAddList":[]})"},
    {"visitAccessGroupModifyParam", &readBody<VisitAccessGroupModifyParam>, R"({"name":"Lobby"})",
     R"({"name":"Lobby","description":"","defaultGroup":0,"objectModifyList":[]})"},
    {"deleteAccessPointGroupCondition", &readBody<DeleteAccessPointGroupCondition>,
     R"({"deleteAccessPointGroupIDList":["a"]})", R"({"deleteAccessPointGroupIDList":["a"]})"},
    {"queryVisitorRecordCondition", &readBody<QueryVisitorRecordCondition>, R"({"pageNo":2})",
     nullptr},
    {"downloadPermissionInfo", &readBody<DownloadPermissionInfo>, R"({"visitorRecordList":[]})",
     R"({"visitorRecordList":[]})"},
    // Elements of the bodies above; their root keys name them when they are written alone.
    {"appointment", &readBody<Appointment>, R"({"name":"Ann"})", nullptr},
    {"visitReason", &readBody<VisitReason>, R"({"Name":"Meeting"})",
     R"({"visitReasonGuid":"","Name":"Meeting"})"},
    {"visitObjectAdd", &readBody<VisitObjectAdd>, R"({"objectNo":4})", nullptr},
    {"objectModify", &readBody<ObjectModify>, R"({"objectNo":4})", nullptr},
};

std::string upper(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return out;
}

TEST(VisitorRouteBodies, ReadUnderTheirRootKeyInAnyLetterCase) {
    for (const RouteBodyCase& c : kRouteBodies) {
        for (const std::string& key : {std::string(c.rootKey), upper(c.rootKey)}) {
            std::string rootKey;
            const Outcome outcome =
                c.read("{\"other\":{},\"" + key + "\":" + c.value + "}", rootKey);
            EXPECT_EQ(rootKey, c.rootKey) << key;
            EXPECT_FALSE(outcome.keys.empty()) << key;
            if (c.output != nullptr) {
                EXPECT_EQ(outcome.json, c.output) << key;
            }
        }
    }
}

TEST(VisitorRouteBodies, AddGroupBodyUnderSingleASpellingIsNotRead) {
    std::string rootKey;
    const Outcome outcome = readBody<VisitAaccessGroupAddParam>(
        R"({"visitAccessGroupAddParam":{"name":"Lobby"}})", rootKey);
    EXPECT_EQ(outcome.json, "not read");
}

}  // namespace
