// Notification records of the resource tree, of alarms and of events, as golden texts: each row
// reads a "data" text into a new record and compares what the record writes, the keys it
// recorded and its notification type. Odd wire spellings stand as the framework sends them.
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/JSONStructFactory.h"
#include "JSONStruct/ResourceTreeNotifyRecords.h"
#include "JSONStruct/WebSocket.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_set>

namespace {

using namespace protocol;
using recordtest::Golden;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

// Default objects of the nested records, as every container writes them.
#define ID_CARD_DEFAULT                                                                           \
    R"({"guid":"","name":"","birth":"","address":"","idNum":"","issuingAuthority":"","startDate":"","endDate":"","sex":0,"nation":0,"termOfValidity":0})"
#define HOST_FIELDS_DEFAULT                                                                       \
    R"("cidCode":0,"cidEventType":0,"zoneNo":0,"zoneName":"","subsystemNo":0,"subsystemName":"","userName":"","userType":0)"
#define CARD_PASS_DEFAULT                                                                         \
    R"("cardNo":"","peopleGuid":"","peopleName":"","orgnizationGuid":"","orgnizationName":"","cardReaderGuid":"","cardReaderName":"","doorGuid":"","doorName":"")"
#define ACCESS_CONTROL_DEFAULT                                                                    \
    "{" CARD_PASS_DEFAULT                                                                         \
    R"(,"jobNo":"","temperatureValue":"","ThermometryUnit":0,"temOver":0,"direction":0,"attendanceStatus":0,"statusValue":0,"eventType":0,"currentVerifyMode":0,"Mask":1,"idCard":)" ID_CARD_DEFAULT \
    R"(,"Helmet":0,"customName":""})"
#define EVENT_SOURCE_DEFAULT                                                                      \
    R"("guid":"","alarmState":0,"eventType":0,"occurTime":0,"receiveTime":0,"detail":"","objectGuid":"","objectType":0,"objectName":"","deviceGuid":"","deviceCategory":0)"
#define ALARM_CONTENT_DEFAULT                                                                     \
    "{" EVENT_SOURCE_DEFAULT                                                                      \
    R"(,"deviceType":0,"deviceName":"","hddName":"","imageGuidList":[],"imageGuidInfoList":[],"custom":"","custom2":"","custom3":"","custom4":"","alarmHostRelated":{)" HOST_FIELDS_DEFAULT \
    R"(,"linkCameraList":""},"accessControlRelated":)" ACCESS_CONTROL_DEFAULT "}"
#define EVENT_CONFIG_DEFAULT                                                                      \
    R"({"priority":0,"cameraGuidList":[],"PtzChannel":"","PtzType":"","PtzPreset":"","PtzGuid":""})"
#define ALARM_INFO_DEFAULT                                                                        \
    R"({"alarmGuid":"","objectGuid":"","objectType":0,"objectName":"","deviceGuid":"","deviceCategory":0,"deviceName":"","occurTime":"","alarmType":0,"alarmDetailInfo":"","pluseNo":0,"alarmState":0})"
#define LINK_ACTION_DEFAULT                                                                       \
    R"({"enable":false,"voice":false,"voiceNo":0,"email":false,"image":false,"emap":false,"wall":false,"cameraGuidList":[]})"

// The reading rules that every notification record shares, shown on records of both files.
const Golden kConventions[] = {
    {"key in other letter case fills the member and records its own spelling",
     readInto<GroupRemovedNotifyData>, "groupRemoved", R"({"GUID":"g"})", R"({"guid":"g"})",
     {"guid"}},
    {"of two keys differing in case the first wins", readInto<GroupRemovedNotifyData>,
     "groupRemoved", R"({"guid":"a","Guid":"b"})", R"({"guid":"a"})", {"guid"}},
    {"integer from text is 0", readInto<CloudP2PRegionNotifyData>, "cloudP2PRegion",
     R"({"region":"12"})", R"({"region":0})", {"region"}},
    {"integer truncates toward zero", readInto<CloudP2PRegionNotifyData>, "cloudP2PRegion",
     R"({"region":-3.9})", R"({"region":-3})", {"region"}},
    {"integer clamps to the 32 bit range", readInto<CloudP2PRegionNotifyData>, "cloudP2PRegion",
     R"({"region":1e12})", R"({"region":2147483647})", {"region"}},
    {"integer from true is 1", readInto<CloudP2PRegionNotifyData>, "cloudP2PRegion",
     R"({"region":true})", R"({"region":1})", {"region"}},
    {"boolean from 1.5 is true", readInto<AutoBackupNoEnoughSpaceNotifyData>,
     "AutoBackupNoEnoughSpace", R"({"enough":1.5})", R"({"enough":true})", {"enough"}},
    {"boolean from 2 is false", readInto<AutoBackupNoEnoughSpaceNotifyData>,
     "AutoBackupNoEnoughSpace", R"({"enough":2})", R"({"enough":false})", {"enough"}},
    {"boolean from the text true is false", readInto<AutoBackupNoEnoughSpaceNotifyData>,
     "AutoBackupNoEnoughSpace", R"({"enough":"true"})", R"({"enough":false})", {"enough"}},
    {"text from a number or null is empty", readInto<CardRecordNotifyData>, "cardRecord",
     R"({"deviceGuid":5,"controlInfo":null})", R"({"deviceGuid":"","controlInfo":""})",
     {"deviceGuid", "controlInfo"}},
    {"list of texts converts each element", readInto<AlarmPicUrlNotifyData>, "alarmPicUrl",
     R"({"pictureUrlList":["a",7,"b"]})",
     R"({"alarmGuid":"","pulseNo":0,"code":"0-0","cameraGuid":"","pictureUrlList":["a","","b"]})",
     {"pictureUrlList"}},
    {"an array node finds no keys", readInto<AlarmPicUrlNotifyData>, "alarmPicUrl",
     R"([{"alarmGuid":"a"}])",
     R"({"alarmGuid":"","pulseNo":0,"code":"0-0","cameraGuid":"","pictureUrlList":[]})", {}},
    {"a string node finds no keys", readInto<AlarmImageNotifyData>, "alarmImage", R"("text")",
     R"({"imageInfo":{"guid":"","alarmGuid":"","url":"","code":""}})", {}},
    {"nested record from a text keeps its defaults but its key is recorded",
     readInto<AlarmImageNotifyData>, "alarmImage", R"({"imageInfo":"x"})",
     R"({"imageInfo":{"guid":"","alarmGuid":"","url":"","code":""}})", {"imageInfo"}},
    {"keys the record does not list are ignored", readInto<NoticeReceiptNotifyData>,
     "noticeReceipt", R"({"noticeId":"n","extra":1})", R"({"deviceGuid":"","noticeId":"n"})",
     {"noticeId"}},
};

const Golden kResourceTree[] = {
    {"groupAdded", readInto<GroupAddedNotifyData>, "groupAdded",
     R"({"guid":"g","name":"Lobby","sequence":3,"byDevice":true})",
     R"({"guid":"g","name":"Lobby","sequence":3,"byDevice":true})",
     {"guid", "name", "sequence", "byDevice"}},
    {"groupAdded byDevice 1 sets it", readInto<GroupAddedNotifyData>, "groupAdded",
     R"({"byDevice":1})", R"({"guid":"","name":"","sequence":0,"byDevice":true})", {"byDevice"}},
    {"groupAdded byDevice as text leaves it false", readInto<GroupAddedNotifyData>, "groupAdded",
     R"({"byDevice":"1"})", R"({"guid":"","name":"","sequence":0,"byDevice":false})",
     {"byDevice"}},
    {"groupRemoved", readInto<GroupRemovedNotifyData>, "groupRemoved", R"({"guid":"g"})",
     R"({"guid":"g"})", {"guid"}},
    {"groupNameChanged", readInto<GroupNameChangedNotifyData>, "groupNameChanged",
     R"({"name":"Hall","guid":"g"})", R"({"guid":"g","name":"Hall"})", {"guid", "name"}},
    {"groupOrderChanged", readInto<GroupOrderChangedNotifyData>, "groupOrderChanged",
     R"({"guid":"g","sequence":2})", R"({"guid":"g","sequence":2})", {"guid", "sequence"}},
    {"elementNameChanged", readInto<ElementNameChangedNotifyData>, "elementNameChanged",
     R"({"guid":"e","groupGuid":"g","name":"Cam","type":1})",
     R"({"guid":"e","groupGuid":"g","name":"Cam","type":1})",
     {"guid", "groupGuid", "name", "type"}},
    {"elementAdded", readInto<ElementAddedNotifyData>, "elementAdded",
     R"({"guid":"e","groupGuid":"g","name":"Cam","sequence":4,"type":2,"byDevice":true})",
     R"({"guid":"e","groupGuid":"g","name":"Cam","sequence":4,"type":2,"byDevice":true})",
     {"guid", "groupGuid", "name", "sequence", "type", "byDevice"}},
    {"elementRemoved", readInto<ElementRemovedNotifyData>, "elementRemoved",
     R"({"guid":"e","groupGuid":"g","type":2})", R"({"guid":"e","groupGuid":"g","type":2})",
     {"guid", "groupGuid", "type"}},
    {"elementOrderChanged", readInto<ElementOrderChangedNotifyData>, "elementOrderChanged",
     R"({"guid":"e","groupGuid":"g","sequence":5})",
     R"({"guid":"e","groupGuid":"g","sequence":5})", {"guid", "groupGuid", "sequence"}},
    {"elementOnlineChanged", readInto<ElementOnlineChangedNotifyData>, "elementOnlineChanged",
     R"({"guid":"e","groupGuid":"g","online":true})",
     R"({"guid":"e","groupGuid":"g","online":true})", {"guid", "groupGuid", "online"}},
    {"elementEnableChanged", readInto<ElementEnableChangedNotifyData>, "elementEnableChanged",
     R"({"guid":"e","enable":1})", R"({"guid":"e","groupGuid":"","enable":true})",
     {"guid", "enable"}},
    {"elementExtInfoChanged", readInto<ElementExtInfoChangedNotifyData>, "elementExtInfoChanged",
     R"({"guid":"e","groupGuid":"g","extInfo":"x"})",
     R"({"guid":"e","groupGuid":"g","extInfo":"x"})", {"guid", "groupGuid", "extInfo"}},
    {"elementResourceNoChanged", readInto<ElementResourceNoChangedNotifyData>,
     "elementResourceNoChanged", R"({"guid":"e","groupGuid":"g","resourceNo":9})",
     R"({"guid":"e","groupGuid":"g","resourceNo":9})", {"guid", "groupGuid", "resourceNo"}},
    {"elementResourceIDChanged", readInto<ElementResourceIDChangedNotifyData>,
     "elementResourceIDChanged", R"({"guid":"e","groupGuid":"g","resourceid":"r9"})",
     R"({"guid":"e","groupGuid":"g","resourceID":"r9"})", {"guid", "groupGuid", "resourceID"}},
    {"NetworkPerformance reads NetPerformance", readInto<NetworkPerformanceNotifyData>,
     "NetworkPerformance", R"({"NetPerformance":35})", R"({"NetPerformance":35})",
     {"NetPerformance"}},
    {"NetworkPerformance ignores a key named after the type",
     readInto<NetworkPerformanceNotifyData>, "NetworkPerformance",
     R"({"NetworkPerformance":35})", R"({"NetPerformance":0})", {}},
    {"deviceToGroupFailed elements read their own names", readInto<DeviceToGroupFailedNotifyData>,
     "deviceToGroupFailed",
     R"({"name":"NVR","code":"3-1","failedResourceList":[{"name":"a"},{"NAME":"b"},7]})",
     R"({"name":"NVR","code":"3-1","failedResourceList":[{"name":"a"},{"name":"b"},{"name":""}]})",
     {"name", "code", "failedResourceList"}},
    {"deviceToGroupFailed without a list writes []", readInto<DeviceToGroupFailedNotifyData>,
     "deviceToGroupFailed", R"({"code":"1-2"})",
     R"({"name":"","code":"1-2","failedResourceList":[]})", {"code"}},
    {"FailedResource has no type", readInto<FailedResource>, nullptr, R"({"name":"a"})",
     R"({"name":"a"})", {"name"}},
    {"SynchronizationOperation", readInto<SynchronizationOperationNotifyData>,
     "SynchronizationOperation", R"({"time":"2024-01-02T03:04:05+08:00","type":1,"deviceName":"D"})",
     R"({"time":"2024-01-02T03:04:05+08:00","type":1,"deviceName":"D"})",
     {"time", "type", "deviceName"}},
    {"AutoBackupNoEnoughSpace", readInto<AutoBackupNoEnoughSpaceNotifyData>,
     "AutoBackupNoEnoughSpace", R"({"enough":true})", R"({"enough":true})", {"enough"}},
    {"LogUpdateUserInfo", readInto<LogUpdateUserInfoNotifyData>, "LogUpdateUserInfo",
     R"({"updateUser":true})", R"({"updateUser":true})", {"updateUser"}},
    {"LogUpdateUserInfo without its member is false", readInto<LogUpdateUserInfoNotifyData>,
     "LogUpdateUserInfo", R"({})", R"({"updateUser":false})", {}},
    {"cloudP2PRegion", readInto<CloudP2PRegionNotifyData>, "cloudP2PRegion", R"({"region":2})",
     R"({"region":2})", {"region"}},
};

const Golden kAlarmEvent[] = {
    {"alarmMsg", readInto<AlarmMsgNotifyData>, "alarmMsg",
     R"({"alarmInfo":{"alarmGuid":"a","objectGuid":"o","objectType":1,"objectName":"Cam","deviceGuid":"d","deviceCategory":2,"deviceName":"NVR","occurTime":"2024-01-02T03:04:05+08:00","alarmType":7,"alarmDetailInfo":"motion","pluseNo":4,"alarmState":1},"linkAction":{"enable":true,"voice":true,"voiceNo":3,"email":true,"image":true,"emap":true,"wall":true,"cameraGuidList":["c1","c2"]}})",
     R"({"alarmInfo":{"alarmGuid":"a","objectGuid":"o","objectType":1,"objectName":"Cam","deviceGuid":"d","deviceCategory":2,"deviceName":"NVR","occurTime":"2024-01-02T03:04:05+08:00","alarmType":7,"alarmDetailInfo":"motion","pluseNo":4,"alarmState":1},"linkAction":{"enable":true,"voice":true,"voiceNo":3,"email":true,"image":true,"emap":true,"wall":true,"cameraGuidList":["c1","c2"]}})",
     {"alarmInfo", "linkAction"}},
    {"alarmMsg writes both nested records in full", readInto<AlarmMsgNotifyData>, "alarmMsg",
     R"({})", "{\"alarmInfo\":" ALARM_INFO_DEFAULT ",\"linkAction\":" LINK_ACTION_DEFAULT "}", {}},
    {"AlarmInfo pulse number is pluseNo", readInto<AlarmInfo>, nullptr,
     R"({"pulseNo":4,"pluseNo":5})",
     R"({"alarmGuid":"","objectGuid":"","objectType":0,"objectName":"","deviceGuid":"","deviceCategory":0,"deviceName":"","occurTime":"","alarmType":0,"alarmDetailInfo":"","pluseNo":5,"alarmState":0})",
     {"pluseNo"}},
    {"AlarmInfo occurTime as a number reads empty", readInto<AlarmInfo>, nullptr,
     R"({"occurTime":1700000000})", ALARM_INFO_DEFAULT, {"occurTime"}},
    {"LinkAction email 2 is false", readInto<LinkAction>, nullptr, R"({"voice":true,"email":2})",
     R"({"enable":false,"voice":true,"voiceNo":0,"email":false,"image":false,"emap":false,"wall":false,"cameraGuidList":[]})",
     {"voice", "email"}},
    {"alarmPicUrl", readInto<AlarmPicUrlNotifyData>, "alarmPicUrl",
     R"({"alarmGuid":"a","pulseNo":2,"code":"1-5","cameraGuid":"c","pictureUrlList":["u1"]})",
     R"({"alarmGuid":"a","pulseNo":2,"code":"1-5","cameraGuid":"c","pictureUrlList":["u1"]})",
     {"alarmGuid", "pulseNo", "code", "cameraGuid", "pictureUrlList"}},
    {"alarmPicUrl without code writes 0-0", readInto<AlarmPicUrlNotifyData>, "alarmPicUrl",
     R"({"alarmGuid":"a","pluseNo":2})",
     R"({"alarmGuid":"a","pulseNo":0,"code":"0-0","cameraGuid":"","pictureUrlList":[]})",
     {"alarmGuid"}},
    {"alarmMessage writes every nested record in full", readInto<AlarmMessageNotifyData>,
     "alarmMessage", R"({})",
     "{\"alarmContent\":" ALARM_CONTENT_DEFAULT ",\"eventConfig\":" EVENT_CONFIG_DEFAULT "}", {}},
    {"AlarmContent occurTime as a text reads 0", readInto<AlarmContent>, nullptr,
     R"({"occurTime":"2024-01-02T03:04:05+08:00"})", ALARM_CONTENT_DEFAULT, {"occurTime"}},
    {"AlarmContent lists and custom texts", readInto<AlarmContent>, nullptr,
     R"({"occurTime":1700000000,"imageGuidList":["i1"],"imageGuidInfoList":[{"imageType":2},{}],"custom3":"c3","custom4":"c4","deviceType":5})",
     "{" R"("guid":"","alarmState":0,"eventType":0,"occurTime":1700000000,"receiveTime":0,"detail":"","objectGuid":"","objectType":0,"objectName":"","deviceGuid":"","deviceCategory":0)"
     R"(,"deviceType":5,"deviceName":"","hddName":"","imageGuidList":["i1"],"imageGuidInfoList":[{"imageType":2},{"imageType":0}],"custom":"","custom2":"","custom3":"c3","custom4":"c4","alarmHostRelated":{)" HOST_FIELDS_DEFAULT
     R"(,"linkCameraList":""},"accessControlRelated":)" ACCESS_CONTROL_DEFAULT "}",
     {"occurTime", "imageGuidList", "imageGuidInfoList", "custom3", "custom4", "deviceType"}},
    {"AlarmHostRelated linkCameraList as an array reads empty", readInto<AlarmHostRelated>,
     nullptr, R"({"zoneNo":3,"linkCameraList":["c1"]})",
     R"({"cidCode":0,"cidEventType":0,"zoneNo":3,"zoneName":"","subsystemNo":0,"subsystemName":"","userName":"","userType":0,"linkCameraList":""})",
     {"zoneNo", "linkCameraList"}},
    {"AccessControlRelated without Mask writes 1", readInto<AccessControlRelated>, nullptr,
     R"({})", ACCESS_CONTROL_DEFAULT, {}},
    {"AccessControlRelated Mask 0 writes 0", readInto<AccessControlRelated>, nullptr,
     R"({"cardNo":"1234","orgnizationName":"R&D","ThermometryUnit":1,"mask":0,"Helmet":1,"idCard":{"idNum":"X1","NAME":"Li"}})",
     R"({"cardNo":"1234","peopleGuid":"","peopleName":"","orgnizationGuid":"","orgnizationName":"R&D","cardReaderGuid":"","cardReaderName":"","doorGuid":"","doorName":"","jobNo":"","temperatureValue":"","ThermometryUnit":1,"temOver":0,"direction":0,"attendanceStatus":0,"statusValue":0,"eventType":0,"currentVerifyMode":0,"Mask":0,"idCard":{"guid":"","name":"Li","birth":"","address":"","idNum":"X1","issuingAuthority":"","startDate":"","endDate":"","sex":0,"nation":0,"termOfValidity":0},"Helmet":1,"customName":""})",
     {"cardNo", "orgnizationName", "ThermometryUnit", "Mask", "Helmet", "idCard"}},
    {"EventConfig", readInto<EventConfig>, nullptr,
     R"({"priority":2,"cameraGuidList":["c"],"ptzChannel":"1","PtzType":"p","PtzPreset":"3","PtzGuid":"g"})",
     R"({"priority":2,"cameraGuidList":["c"],"PtzChannel":"1","PtzType":"p","PtzPreset":"3","PtzGuid":"g"})",
     {"priority", "cameraGuidList", "PtzChannel", "PtzType", "PtzPreset", "PtzGuid"}},
    {"alarmImage", readInto<AlarmImageNotifyData>, "alarmImage",
     R"({"imageInfo":{"guid":"i","alarmGuid":"a","url":"http://pic/1","code":"0-0"}})",
     R"({"imageInfo":{"guid":"i","alarmGuid":"a","url":"http://pic/1","code":"0-0"}})",
     {"imageInfo"}},
    {"prosessingAlarm", readInto<ProsessingAlarmNotifyData>, "prosessingAlarm",
     R"({"processingInfo":{"alarmGuid":"a","username":"admin","time":"t","processedInfo":"done"}})",
     R"({"processingInfo":{"alarmGuid":"a","username":"admin","time":"t","processedInfo":"done"}})",
     {"processingInfo"}},
    {"prosessingAlarm ignores the ss spelling of its member", readInto<ProsessingAlarmNotifyData>,
     "prosessingAlarm", R"({"prosessingInfo":{"alarmGuid":"a"}})",
     R"({"processingInfo":{"alarmGuid":"","username":"","time":"","processedInfo":""}})", {}},
    {"cardRecord", readInto<CardRecordNotifyData>, "cardRecord",
     R"({"deviceGuid":"d","controlInfo":"c"})", R"({"deviceGuid":"d","controlInfo":"c"})",
     {"deviceGuid", "controlInfo"}},
    {"noticeReceipt", readInto<NoticeReceiptNotifyData>, "noticeReceipt",
     R"({"deviceGuid":"d","noticeId":"n"})", R"({"deviceGuid":"d","noticeId":"n"})",
     {"deviceGuid", "noticeId"}},
    {"syncEventMessage writes its own members only", readInto<SyncEventMessageNotifyData>,
     "syncEventMessage", R"({"syncEventContent":{"eventType":1602,"deviceType":5,"custom3":"x"},"syncEventConfig":{"priority":1,"PtzGuid":"g"}})",
     "{\"syncEventContent\":{" R"("guid":"","alarmState":0,"eventType":1602,"occurTime":0,"receiveTime":0,"detail":"","objectGuid":"","objectType":0,"objectName":"","deviceGuid":"","deviceCategory":0)"
     R"(,"deviceName":"","hddName":"","imageGuidList":[],"custom":"","custom2":"","syncEventHostRelated":{)" HOST_FIELDS_DEFAULT
     R"(},"syncAccessControlRelated":{)" CARD_PASS_DEFAULT
     R"(,"direction":0,"attendanceStatus":0,"statusValue":0,"eventType":0,"syncEventIdCard":)" ID_CARD_DEFAULT
     R"(}},"syncEventConfig":{"priority":1,"cameraGuidList":[]}})",
     {"syncEventContent", "syncEventConfig"}},
    {"SyncAccessControlRelated reads syncEventIdCard, not idCard",
     readInto<SyncAccessControlRelated>, nullptr,
     R"({"doorName":"Gate","idCard":{"idNum":"X"},"syncEventIdCard":{"idNum":"Y","termOfValidity":1},"Mask":0})",
     "{" R"("cardNo":"","peopleGuid":"","peopleName":"","orgnizationGuid":"","orgnizationName":"","cardReaderGuid":"","cardReaderName":"","doorGuid":"","doorName":"Gate")"
     R"(,"direction":0,"attendanceStatus":0,"statusValue":0,"eventType":0,"syncEventIdCard":{"guid":"","name":"","birth":"","address":"","idNum":"Y","issuingAuthority":"","startDate":"","endDate":"","sex":0,"nation":0,"termOfValidity":1}})",
     {"doorName", "syncEventIdCard"}},
    {"SyncEventHostRelated has no linkCameraList", readInto<SyncEventHostRelated>, nullptr,
     R"({"cidCode":1130,"linkCameraList":"c"})",
     R"({"cidCode":1130,"cidEventType":0,"zoneNo":0,"zoneName":"","subsystemNo":0,"subsystemName":"","userName":"","userType":0})",
     {"cidCode"}},
};

class ConventionRecords : public ::testing::TestWithParam<Golden> {};
TEST_P(ConventionRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Golden, ConventionRecords, ::testing::ValuesIn(kConventions),
                         recordtest::rowName<Golden>);

class ResourceTreeNotifyRecords : public ::testing::TestWithParam<Golden> {};
TEST_P(ResourceTreeNotifyRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Golden, ResourceTreeNotifyRecords, ::testing::ValuesIn(kResourceTree),
                         recordtest::rowName<Golden>);

class AlarmEventNotifyRecords : public ::testing::TestWithParam<Golden> {};
TEST_P(AlarmEventNotifyRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Golden, AlarmEventNotifyRecords, ::testing::ValuesIn(kAlarmEvent),
                         recordtest::rowName<Golden>);

// What the visitor service reads of a terminal's event: the event type, the event text exactly
// as sent, and the terminal's device.
TEST(AlarmMessageNotify, CarriesTerminalEvent) {
    const char* detail = R"({"VisitorEvent":{"uuid":"v1","name":"A \"quoted\" name"}})";
    cJSON* data = cJSON_CreateObject();
    cJSON* content = cJSON_AddObjectToObject(data, "alarmContent");
    cJSON_AddNumberToObject(content, "eventType", 1602);
    cJSON_AddStringToObject(content, "detail", detail);
    cJSON_AddStringToObject(content, "deviceGuid", "3f2a9c0d4e5b6a7f8091a2b3c4d5e6f7");
    const AlarmMessageNotifyData record(data);
    cJSON_Delete(data);

    EXPECT_EQ(record.alarmContent.eventType, 1602);
    EXPECT_EQ(record.alarmContent.detail, detail);
    EXPECT_EQ(record.alarmContent.deviceGuid, "3f2a9c0d4e5b6a7f8091a2b3c4d5e6f7");
}

TEST(AlarmMessageNotify, WithoutContentHoldsNoEvent) {
    const auto root = parseJson(R"({"eventConfig":{"priority":1}})");
    const AlarmMessageNotifyData record(root.get());
    EXPECT_EQ(record.alarmContent.eventType, 0);
    EXPECT_EQ(record.alarmContent.detail, "");
    EXPECT_EQ(record.presentKeys, (std::unordered_set<std::string>{"eventConfig"}));
}

// A second Parse empties the lists that the new data lacks; nested records and scalars keep
// what the first one read, and the recorded keys of both stay.
TEST(AlarmMessageNotify, ReparseEmptiesMissingListsOnly) {
    AlarmContent content;
    content.Parse(parseJson(R"({"eventType":1603,"imageGuidList":["i"],"imageGuidInfoList":[{}],"alarmHostRelated":{"zoneNo":2}})").get());
    content.Parse(parseJson(R"({"detail":"d"})").get());
    EXPECT_EQ(content.eventType, 1603);
    EXPECT_EQ(content.alarmHostRelated.zoneNo, 2);
    EXPECT_TRUE(content.imageGuidList.empty());
    EXPECT_TRUE(content.imageGuidInfoList.empty());
    EXPECT_EQ(content.presentKeys,
              (std::unordered_set<std::string>{"eventType", "imageGuidList", "imageGuidInfoList",
                                               "alarmHostRelated", "detail"}));
}

// Each notification record has a type of its own.
template <class... R>
std::set<std::string> typesOf() {
    return {R::kNotifyType...};
}

TEST(NotifyTypes, OneTypePerRecord) {
    const std::set<std::string> types =
        typesOf<GroupAddedNotifyData, GroupRemovedNotifyData, GroupNameChangedNotifyData,
                GroupOrderChangedNotifyData, ElementNameChangedNotifyData, ElementAddedNotifyData,
                ElementRemovedNotifyData, ElementOrderChangedNotifyData,
                ElementOnlineChangedNotifyData, ElementEnableChangedNotifyData,
                ElementExtInfoChangedNotifyData, ElementResourceNoChangedNotifyData,
                ElementResourceIDChangedNotifyData, NetworkPerformanceNotifyData,
                DeviceToGroupFailedNotifyData, SynchronizationOperationNotifyData,
                AutoBackupNoEnoughSpaceNotifyData, LogUpdateUserInfoNotifyData,
                CloudP2PRegionNotifyData, AlarmMsgNotifyData, AlarmPicUrlNotifyData,
                AlarmMessageNotifyData, AlarmImageNotifyData, ProsessingAlarmNotifyData,
                CardRecordNotifyData, NoticeReceiptNotifyData, SyncEventMessageNotifyData>();
    EXPECT_EQ(types.size(), 27u);
}

// Registered under its type, a record is created by exactly that text: letter case counts.
TEST(NotifyTypes, CreatedByExactTypeOnly) {
    JSONStructFactory factory;
    factory.registerStruct<NetworkPerformanceNotifyData>(NetworkPerformanceNotifyData::kNotifyType,
                                                         JSONStructKind::Notify);
    factory.registerStruct<ProsessingAlarmNotifyData>(ProsessingAlarmNotifyData::kNotifyType,
                                                      JSONStructKind::Notify);

    auto created = factory.create<IWebsocketData>("NetworkPerformance", JSONStructKind::Notify);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->name(), "NetworkPerformance");
    EXPECT_NE(dynamic_cast<NetworkPerformanceNotifyData*>(created.get()), nullptr);
    EXPECT_EQ(factory.create<IWebsocketData>("networkPerformance", JSONStructKind::Notify), nullptr);
    EXPECT_NE(factory.create<IWebsocketData>("prosessingAlarm", JSONStructKind::Notify), nullptr);
    EXPECT_EQ(factory.create<IWebsocketData>("processingAlarm", JSONStructKind::Notify), nullptr);
}

// An envelope holding a record reads "data" into it.
TEST(NotifyTypes, EnvelopeFillsHeldRecord) {
    auto payload = std::make_shared<NetworkPerformanceNotifyData>();
    WebSocketNotifyData envelope(payload);
    ASSERT_TRUE(envelope.Parse(R"({"guid":"n1","type":"NetworkPerformance","data":{"NetPerformance":35}})"));
    EXPECT_EQ(envelope.type, "NetworkPerformance");
    EXPECT_EQ(payload->NetPerformance, 35);
}

}  // namespace
