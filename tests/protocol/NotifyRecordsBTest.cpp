// The device, sub-resource, system-state, access-group and attendance notifications as golden
// texts: each row reads a text into a new record and compares what the record writes
// (unformatted), the keys it recorded and its name(), the type under which it is registered.
// Inputs spell keys in other letter cases, give values of the wrong JSON type and carry members
// the record does not know; the odd spellings of the wire ("serailNo", "oline", "channalNo",
// "deviceGuid " with a blank) must come back exactly.
#include "JSONStruct/AccessGroupNotifyRecords.h"
#include "JSONStruct/DeviceNotifyRecords.h"
#include "JSONStruct/SubResourceNotifyRecords.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_set>

namespace {

using namespace protocol;
using namespace protocol::attendancecommon;
using recordtest::Golden;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

// ---- devices ----

const Golden kDeviceGolden[] = {
    {"deviceAdded", readInto<DeviceAddedNotifyData>, "deviceAdded",
     R"({"GUID":"d1","alias":"Gate","addMode":1,"deviceMode":"2","address":"10.0.0.5","port":8000,)"
     R"("deviceInfo":"{}","userName":"admin","password":"secret","shortSerialNo":"S1",)"
     R"("verificationCode":"ABC","enableDdns":true,"upnpMappingMode":2,"encryptLevel":3})",
     R"({"guid":"d1","alias":"Gate","addMode":1,"deviceMode":0,"address":"10.0.0.5","port":8000,)"
     R"("deviceInfo":"{}","username":"admin","password":"secret","shortSerialNo":"S1",)"
     R"("verificationCode":"ABC","enableDDNS":true,"upnpMappingMode":2})",
     {"guid", "alias", "addMode", "deviceMode", "address", "port", "deviceInfo", "username", "password",
      "shortSerialNo", "verificationCode", "enableDDNS", "upnpMappingMode"}},
    {"deviceModified goes on after the connection with its own four", readInto<DeviceModifiedNotifyData>,
     "deviceModified",
     R"({"guid":"d1","port":8001,"shortSerialNo":"S1","encryptLevel":3,"connectParamChanged":1})",
     R"({"guid":"d1","alias":"","addMode":0,"deviceMode":0,"address":"","port":8001,"deviceInfo":"",)"
     R"("username":"","password":"","enableDDNS":false,"upnpMappingMode":0,"encryptLevel":3,)"
     R"("connectParamChanged":true})",
     {"guid", "port", "encryptLevel", "connectParamChanged"}},
    {"deviceRemoved keeps only guid", readInto<DeviceRemovedNotifyData>, "deviceRemoved",
     R"({"Guid":"d1","alias":"Gate","port":1})", R"({"guid":"d1"})", {"guid"}},
    {"deviceLogout", readInto<DeviceLogoutNotifyData>, "deviceLogout", R"({"guid":"d1"})",
     R"({"guid":"d1"})", {"guid"}},
    {"deviceAuthenticating guid as a number reads empty", readInto<DeviceAuthenticatingNotifyData>,
     "deviceAuthenticating", R"({"guid":17})", R"({"guid":""})", {"guid"}},
    {"deviceLogin without loginID keeps -1", readInto<DeviceLoginNotifyData>, "deviceLogin",
     R"({"guid":"d1","DeviceCategory":108,"SERAILNO":"SN9","loginIP":"10.0.0.5","loginPort":8000,)"
     R"("encryptLevel":1})",
     R"({"guid":"d1","deviceCategory":108,"serailNo":"SN9","loginIp":"10.0.0.5","loginPort":8000,)"
     R"("encryptLevel":1,"loginID":-1})",
     {"guid", "deviceCategory", "serailNo", "loginIp", "loginPort", "encryptLevel"}},
    {"deviceLogin reads no serialNo", readInto<DeviceLoginNotifyData>, "deviceLogin",
     R"({"serialNo":"SN9","loginId":7})",
     R"({"guid":"","deviceCategory":0,"serailNo":"","loginIp":"","loginPort":0,"encryptLevel":0,"loginID":7})",
     {"loginID"}},
    {"deviceLoginFailed", readInto<DeviceLoginFailedNotifyData>, "deviceLoginFailed",
     R"({"guid":"d1","code":5,"loginIp":"10.0.0.5","lock":1,"retryTimes":3,"lockTime":30.9})",
     R"({"guid":"d1","code":"","loginIp":"10.0.0.5","lock":true,"retryTimes":3,"lockTime":30})",
     {"guid", "code", "loginIp", "lock", "retryTimes", "lockTime"}},
    {"elementRefresh without securityHasSet keeps true", readInto<ElementRefreshNotifyData>,
     "elementRefresh", R"({"guid":"d1"})", R"({"guid":"d1","securityHasSet":true})", {"guid"}},
    {"elementRefresh securityHasSet 0 is false", readInto<ElementRefreshNotifyData>, "elementRefresh",
     R"({"securityHasSet":0})", R"({"guid":"","securityHasSet":false})", {"securityHasSet"}},
    {"elementRefreshFailed", readInto<ElementRefreshFailedNotifyData>, "elementRefreshFailed",
     R"({"guid":"d1","ERROR":"67-3"})", R"({"guid":"d1","error":"67-3"})", {"guid", "error"}},
    {"videoIntercomNotify with only guid", readInto<VideoIntercomNotifyData>, "videoIntercomNotify",
     R"({"guid":"d1"})",
     R"({"guid":"d1","userID":-1,"handle":-1,"cmdType":-1,"periodNo":0,"buildNo":0,"unitNo":0,)"
     R"("floorNo":0,"roomNo":0})",
     {"guid"}},
    {"videoIntercomNotify", readInto<VideoIntercomNotifyData>, "videoIntercomNotify",
     R"({"UserId":3,"handle":0,"cmdtype":2,"periodNo":1,"buildNo":2,"unitNo":3,"floorNo":4,"roomNo":501})",
     R"({"guid":"","userID":3,"handle":0,"cmdType":2,"periodNo":1,"buildNo":2,"unitNo":3,"floorNo":4,)"
     R"("roomNo":501})",
     {"userID", "handle", "cmdType", "periodNo", "buildNo", "unitNo", "floorNo", "roomNo"}},
    {"CloudP2PLogin", readInto<CloudP2PLoginNotifyData>, "CloudP2PLogin",
     R"({"NAME":"me","accessToken":"tok","areaDomain":"eu"})",
     R"({"name":"me","accessToken":"tok","areaDomain":"eu"})", {"name", "accessToken", "areaDomain"}},
    {"CloudP2PLogout reads nothing", readInto<CloudP2PLogoutNotifyData>, "CloudP2PLogout",
     R"({"guid":"d1","name":"me"})", "{}", {}},
    {"deviceModeChanged", readInto<DeviceModeChangedNotifyData>, "deviceModeChanged",
     R"({"guid":"d1","deviceMode":2})", R"({"guid":"d1","deviceMode":2})", {"guid", "deviceMode"}},
    {"deviceUpgradeState", readInto<DeviceUpgradeStateNotifyData>, "deviceUpgradeState",
     R"({"guid":"d1","state":1,"progress":45,"code":"0-0","version":"V1","newVersion":"V2",)"
     R"("upgradeContent":"fixes"})",
     R"({"guid":"d1","state":1,"progress":45,"code":"0-0","version":"V1","newVersion":"V2",)"
     R"("upgradeContent":"fixes"})",
     {"guid", "state", "progress", "code", "version", "newVersion", "upgradeContent"}},
    {"detectResult with an empty list", readInto<DetectResultNotifyData>, "detectResult",
     R"({"guidList":[]})", R"({"guidList":[]})", {"guidList"}},
    {"detectResult texts only", readInto<DetectResultNotifyData>, "detectResult",
     R"({"GUIDLIST":["a",1,"b"]})", R"({"guidList":["a","","b"]})", {"guidList"}},
    {"diskState", readInto<DiskStateNotifyData>, "diskState", R"({"disk":"C:","total":500,"free":"20"})",
     R"({"disk":"C:","total":500,"free":0})", {"disk", "total", "free"}},
    {"deviceUpgradeResult elements from defaults", readInto<DeviceUpgradeResultNotifyData>,
     "deviceUpgradeResult", R"({"upgradeResultList":[{"guid":"a","name":"Gate","code":"0-0"},7]})",
     R"({"upgradeResultList":[{"guid":"a","name":"Gate","success":false,"code":"0-0"},)"
     R"({"guid":"","name":"","success":false,"code":""}]})",
     {"upgradeResultList"}},
    {"UpgradeResult", readInto<UpgradeResult>, nullptr, R"({"success":1,"Name":"Gate"})",
     R"({"guid":"","name":"Gate","success":true,"code":""})", {"success", "name"}},
    {"SynchronousDeviceEvent", readInto<SynchronousDeviceEventNotifyData>, "SynchronousDeviceEvent",
     R"({"strMsgGuid":"m","startTime":"2024-01-01T00:00:00+08:00","endTime":"e","syncState":2,)"
     R"("deviceSynchronousList":[{"state":1,"deviceGuid":"d1","error":0},{"ERROR":5}]})",
     R"({"strMsgGuid":"m","startTime":"2024-01-01T00:00:00+08:00","endTime":"e","syncState":2,)"
     R"("deviceSynchronousList":[{"state":1,"deviceGuid":"d1","error":0},{"state":0,"deviceGuid":"","error":5}]})",
     {"strMsgGuid", "startTime", "endTime", "syncState", "deviceSynchronousList"}},
    {"DeviceSynchronous", readInto<DeviceSynchronous>, nullptr, R"({"deviceGuid":"d1","error":"5"})",
     R"({"state":0,"deviceGuid":"d1","error":0})", {"deviceGuid", "error"}},
    {"purePwdVerifyEnableDevice", readInto<PurePwdVerifyEnableDeviceNotifyData>,
     "purePwdVerifyEnableDevice", R"({"deviceName":"Gate","deviceAddress":"10.0.0.5"})",
     R"({"deviceName":"Gate","deviceAddress":"10.0.0.5"})", {"deviceName", "deviceAddress"}},
    {"terminalScreenshotFinished without state, guid a number", readInto<TerminalScreenshotFinishedNotifyData>,
     "terminalScreenshotFinished", R"({"guid":17,"filePath":"/tmp/s.jpg"})",
     R"({"guid":"","filePath":"/tmp/s.jpg","state":0})", {"guid", "filePath"}},
    {"appDownloadNotify reads deviceGuid, writes deviceGUID", readInto<AppDownloadNotifyData>,
     "appDownloadNotify", R"({"isDownloadSuccess":true,"errorCode":0,"uploadState":2,"deviceGuid":"d1"})",
     R"({"isDownloadSuccess":true,"errorCode":0,"uploadState":2,"deviceGUID":"d1"})",
     {"isDownloadSuccess", "errorCode", "uploadState", "deviceGUID"}},
    // ---- the managed system ----
    {"topologyChanged reads nothing", readInto<TopologyChangedNotifyData>, "topologyChanged",
     R"({"guid":"x"})", "{}", {}},
    {"deviceDataChanged without the two numbers", readInto<DeviceDataChangedNotifyData>,
     "deviceDataChanged", R"({"guid":"d1","Name":"Gate","IP":"10.0.0.5"})",
     R"({"guid":"d1","name":"Gate","ip":"10.0.0.5","bridgeWorkType":0,"wifiStrength":0})",
     {"guid", "name", "ip"}},
    {"deviceDataChanged", readInto<DeviceDataChangedNotifyData>, "deviceDataChanged",
     R"({"bridgeWorkType":2,"wifiStrength":-60})",
     R"({"guid":"","name":"","ip":"","bridgeWorkType":2,"wifiStrength":-60})",
     {"bridgeWorkType", "wifiStrength"}},
    {"lineStateChanged reads no guid", readInto<LineStateChangedNotifyData>, "lineStateChanged",
     R"({"guid":"l1","stateLevel":3})", R"({"lineGuid":"","stateLevel":3})", {"stateLevel"}},
    {"lineStateChanged", readInto<LineStateChangedNotifyData>, "lineStateChanged",
     R"({"LINEGUID":"l1"})", R"({"lineGuid":"l1","stateLevel":0})", {"lineGuid"}},
    {"onlineStateChanged online 1", readInto<OnlineStateChangedNotifyData>, "onlineStateChanged",
     R"({"guid":"o1","online":1})", R"({"guid":"o1","online":true})", {"guid", "online"}},
    {"onlineStateChanged online as text is false", readInto<OnlineStateChangedNotifyData>,
     "onlineStateChanged", R"({"online":"true"})", R"({"guid":"","online":false})", {"online"}},
};

class DeviceNotifyRecords : public ::testing::TestWithParam<Golden> {};

TEST_P(DeviceNotifyRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, DeviceNotifyRecords, ::testing::ValuesIn(kDeviceGolden),
                         recordtest::rowName<Golden>);

// The observers read "guid" and "deviceCategory" straight from the members.
TEST(DeviceLogin, MembersHoldWhatWasSent) {
    const DeviceLoginNotifyData login(parseJson(R"({"guid":"d1","deviceCategory":102})").get());
    EXPECT_EQ(login.guid, "d1");
    EXPECT_EQ(login.deviceCategory, 102);
    EXPECT_EQ(login.loginID, -1);
}

// A second Parse replaces the list whole but keeps scalars that the new data lacks.
TEST(SynchronousDeviceEvent, SecondParseEmptiesTheListAndKeepsScalars) {
    SynchronousDeviceEventNotifyData event(parseJson(
        R"({"strMsgGuid":"m","startTime":"s","endTime":"e","syncState":2,)"
        R"("deviceSynchronousList":[{"deviceGuid":"d1"},{"deviceGuid":"d2"}]})").get());
    ASSERT_EQ(event.deviceSynchronousList.size(), 2u);
    event.Parse(parseJson(R"({"syncState":3})").get());
    EXPECT_EQ(printed(event),
              R"({"strMsgGuid":"m","startTime":"s","endTime":"e","syncState":3,"deviceSynchronousList":[]})");
}

// Records that read alike stay apart: an observer's downcast finds only its own type.
TEST(DeviceRemoved, DowncastFindsOnlyItsOwnRecord) {
    std::shared_ptr<IWebsocketData> logout = std::make_shared<DeviceLogoutNotifyData>();
    EXPECT_EQ(std::dynamic_pointer_cast<DeviceRemovedNotifyData>(logout), nullptr);
    std::shared_ptr<IWebsocketData> removed = std::make_shared<DeviceRemovedNotifyData>();
    EXPECT_NE(std::dynamic_pointer_cast<DeviceRemovedNotifyData>(removed), nullptr);
}

// ---- resources of a device ----

// One input for every record of a shared layout: each reads and writes the keys of its own layout
// and nothing else.
const char* const kResourceInput =
    R"({"GUID":"r1","DeviceGuid":"d1","NAME":"North","online":1,"taskGuid":"t1","no":3})";

struct Layout {
    const char* output;
    std::set<std::string> keys;
};

const Layout kPlain{R"({"guid":"r1","deviceGuid":"d1"})", {"guid", "deviceGuid"}};
const Layout kNamed{R"({"guid":"r1","deviceGuid":"d1","name":"North"})", {"guid", "deviceGuid", "name"}};
const Layout kOnline{R"({"guid":"r1","deviceGuid":"d1","online":true})", {"guid", "deviceGuid", "online"}};

template <class R>
Golden sharedLayout(const char* type, const Layout& layout) {
    return {type, readInto<R>, type, kResourceInput, layout.output, layout.keys};
}

const Golden kResourceGolden[] = {
    sharedLayout<ChannelAddedNotifyData>("channelAdded", kPlain),
    sharedLayout<ChannelRemovedNotifyData>("channelRemoved", kPlain),
    sharedLayout<AlarmInputAddedNotifyData>("alarmInputAdded", kPlain),
    sharedLayout<AlarmInputRemovedNotifyData>("alarmInputRemoved", kPlain),
    sharedLayout<AlarmOutputAddedNotifyData>("alarmOutputAdded", kPlain),
    sharedLayout<AlarmOutputRemovedNotifyData>("alarmOutputRemoved", kPlain),
    sharedLayout<RadarAddedNotifyData>("radarAdded", kPlain),
    sharedLayout<RadarRemovedNotifyData>("radarRemoved", kPlain),
    sharedLayout<DoorAddedNotifyData>("doorAdded", kPlain),
    sharedLayout<DoorRemovedNotifyData>("doorRemoved", kPlain),
    sharedLayout<CardReaderAddedNotifyData>("cardReaderAdded", kPlain),
    sharedLayout<CardReaderRemovedNotifyData>("cardReaderRemoved", kPlain),
    sharedLayout<LaneControllerAddedNotifyData>("laneControllerAdded", kPlain),
    sharedLayout<LaneControllerRemovedNotifyData>("laneControllerRemoved", kPlain),
    sharedLayout<RelayAddedNotifyData>("relayAdded", kPlain),
    sharedLayout<RelayRemovedNotifyData>("relayRemoved", kPlain),
    sharedLayout<PartitionAddedNotifyData>("partitionAdded", kPlain),
    sharedLayout<PartitionRemovedNotifyData>("partitionRemoved", kPlain),
    sharedLayout<ZoneAddedNotifyData>("zoneAdded", kPlain),
    sharedLayout<ZoneRemovedNotifyData>("zoneRemoved", kPlain),
    sharedLayout<TaskRemovedNotifyData>("taskRemoved", kPlain),

    sharedLayout<ChannelNameChangedNotifyData>("channelNameChanged", kNamed),
    sharedLayout<AlarmInputNameChangedNotifyData>("alarmInputNameChanged", kNamed),
    sharedLayout<AlarmOutputNameChangedNotifyData>("alarmOutputNameChanged", kNamed),
    sharedLayout<RadarNameChangedNotifyData>("radarNameChanged", kNamed),
    sharedLayout<DoorNameChangedNotifyData>("doorNameChanged", kNamed),
    sharedLayout<CardReaderNameChangedNotifyData>("cardReaderNameChanged", kNamed),
    sharedLayout<PartitionNameChangedNotifyData>("partitionNameChanged", kNamed),
    sharedLayout<ZoneNameChangedNotifyData>("zoneNameChanged", kNamed),
    sharedLayout<TaskNameChangedNotifyData>("taskNameChanged", kNamed),

    sharedLayout<ChannelOnlineStateNotifyData>("channelOnlineState", kOnline),
    sharedLayout<AlarmInputOnlineStateNotifyData>("alarmInputOnlineState", kOnline),
    sharedLayout<AlarmOutputOnlineStateNotifyData>("alarmOutputOnlineState", kOnline),
    sharedLayout<RadarOnlineStateNotifyData>("radarOnlineState", kOnline),
    sharedLayout<DoorOnlineStateNotifyData>("doorOnlineState", kOnline),
    sharedLayout<CardReaderOnlineStateNotifyData>("cardReaderOnlineState", kOnline),
    sharedLayout<LaneControllerOnlineStateNotifyData>("laneControllerOnlineState", kOnline),
    sharedLayout<RelayOnlineStateNotifyData>("relayOnlineState", kOnline),
    sharedLayout<PartitionOnlineStateNotifyData>("partitionOnlineState", kOnline),
    sharedLayout<ZoneOnlineStateNotifyData>("zoneOnlineState", kOnline),

    {"channelEnableState reads no deviceGuid without the blank", readInto<ChannelEnableStateNotifyData>,
     "channelEnableState", R"({"guid":"c1","deviceGuid":"d1","enable":true})",
     R"({"guid":"c1","deviceGuid ":"","enable":true})", {"guid", "enable"}},
    {"channelEnableState deviceGuid with the blank in any case", readInto<ChannelEnableStateNotifyData>,
     "channelEnableState", R"({"DEVICEGUID ":"d1","enable":1})",
     R"({"guid":"","deviceGuid ":"d1","enable":true})", {"deviceGuid ", "enable"}},
    {"channelNoChanged no as text reads 0", readInto<ChannelNoChangedNotifyData>, "channelNoChanged",
     R"({"guid":"c1","no":"5"})", R"({"guid":"c1","deviceGuid":"","no":0})", {"guid", "no"}},
    {"channelNoChanged", readInto<ChannelNoChangedNotifyData>, "channelNoChanged", R"({"NO":5})",
     R"({"guid":"","deviceGuid":"","no":5})", {"no"}},
    {"alarmInputNoChanged", readInto<AlarmInputNoChangedNotifyData>, "alarmInputNoChanged",
     R"({"guid":"a1","deviceGuid":"d1","alarmInputNo":2,"no":9})",
     R"({"guid":"a1","deviceGuid":"d1","alarmInputNo":2})", {"guid", "deviceGuid", "alarmInputNo"}},
    {"smsAdded", readInto<SmsAddedNotifyData>, "smsAdded",
     R"({"guid":"s1","alias":"Modem","address":"10.0.0.9","port":"7"})",
     R"({"guid":"s1","alias":"Modem","address":"10.0.0.9","port":0})", {"guid", "alias", "address", "port"}},
    {"smsModified", readInto<SmsModifiedNotifyData>, "smsModified", R"({"PORT":7,"Alias":"Modem"})",
     R"({"guid":"","alias":"Modem","address":"","port":7})", {"alias", "port"}},
    {"smsRemoved keeps only guid", readInto<SmsRemovedNotifyData>, "smsRemoved",
     R"({"guid":"s1","alias":"Modem","address":"10.0.0.9","port":7})", R"({"guid":"s1"})", {"guid"}},
    {"taskAdded reads no channelNo, componentId in any case", readInto<TaskAddedNotifyData>, "taskAdded",
     R"({"guid":"t1","deviceGuid":"d1","name":"Count","type":3,"online":true,"enable":1,)"
     R"("channelNo":4,"TASKID":"7","componentId":"c9","extInfo":"{}"})",
     R"({"guid":"t1","deviceGuid":"d1","name":"Count","type":3,"online":true,"enable":true,)"
     R"("channalNo":0,"taskID":"7","componentID":"c9","extInfo":"{}"})",
     {"guid", "deviceGuid", "name", "type", "online", "enable", "taskID", "componentID", "extInfo"}},
    {"taskAdded channalNo", readInto<TaskAddedNotifyData>, "taskAdded", R"({"channalNo":4})",
     R"({"guid":"","deviceGuid":"","name":"","type":0,"online":false,"enable":false,)"
     R"("channalNo":4,"taskID":"","componentID":"","extInfo":""})",
     {"channalNo"}},
    {"taskIDChanged", readInto<TaskIDChangedNotifyData>, "taskIDChanged",
     R"({"guid":"t1","ID":"x7","no":3})", R"({"guid":"t1","deviceGuid":"","id":"x7","No":3})",
     {"guid", "id", "No"}},
    {"taskStateChanged reads no online", readInto<TaskStateChangedNotifyData>, "taskStateChanged",
     R"({"guid":"t1","online":true,"enable":true})",
     R"({"guid":"t1","deviceGuid":"","oline":false,"enable":true})", {"guid", "enable"}},
    {"taskStateChanged oline", readInto<TaskStateChangedNotifyData>, "taskStateChanged",
     R"({"OLINE":true})", R"({"guid":"","deviceGuid":"","oline":true,"enable":false})", {"oline"}},
    {"ruleAdded", readInto<RuleAddedNotifyData>, "ruleAdded", R"({"guid":"u1","TaskGuid":"t1","deviceGuid":"d1"})",
     R"({"guid":"u1","taskGuid":"t1"})", {"guid", "taskGuid"}},
    {"ruleRemoved", readInto<RuleRemovedNotifyData>, "ruleRemoved", R"({"guid":"u1","taskGuid":"t1"})",
     R"({"guid":"u1","taskGuid":"t1"})", {"guid", "taskGuid"}},
    {"ruleIDChanged id a text", readInto<RuleIDChangedNotifyData>, "ruleIDChanged",
     R"({"guid":"u1","taskGuid":"t1","id":5})", R"({"guid":"u1","taskGuid":"t1","id":""})",
     {"guid", "taskGuid", "id"}},
    {"ruleNameChanged", readInto<RuleNameChangedNotifyData>, "ruleNameChanged",
     R"({"guid":"u1","name":"Line crossing"})", R"({"guid":"u1","taskGuid":"","name":"Line crossing"})",
     {"guid", "name"}},
    {"ruleEventTypeChanged", readInto<RuleEventTypeChangedNotifyData>, "ruleEventTypeChanged",
     R"({"EventType":"linedetection"})", R"({"guid":"","taskGuid":"","eventType":"linedetection"})",
     {"eventType"}},
};

class SubResourceNotifyRecords : public ::testing::TestWithParam<Golden> {};

TEST_P(SubResourceNotifyRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, SubResourceNotifyRecords, ::testing::ValuesIn(kResourceGolden),
                         recordtest::rowName<Golden>);

// ---- access groups and attendance ----

const Golden kAccessGroupGolden[] = {
    {"AccessGroupAdded", readInto<AccessGroupAddedNotifyData>, "AccessGroupAdded",
     R"({"accessGroupGuid":"g1","AccessGroupName":"Staff"})",
     R"({"accessGroupGuid":"g1","accessGroupName":"Staff"})", {"accessGroupGuid", "accessGroupName"}},
    {"AccessGroupModify reads as AccessGroupAdded", readInto<AccessGroupModifyNotifyData>,
     "AccessGroupModify", R"({"accessGroupGuid":"g1","AccessGroupName":"Staff"})",
     R"({"accessGroupGuid":"g1","accessGroupName":"Staff"})", {"accessGroupGuid", "accessGroupName"}},
    {"AccessGroupRemoved without removed", readInto<AccessGroupRemovedNotifyData>, "AccessGroupRemoved",
     R"({"accessGroupGuid":"g1"})", R"({"accessGroupGuid":"g1","removed":false})", {"accessGroupGuid"}},
    {"AccessGroupRemoved", readInto<AccessGroupRemovedNotifyData>, "AccessGroupRemoved",
     R"({"REMOVED":true})", R"({"accessGroupGuid":"","removed":true})", {"removed"}},
    {"AccessGroupScheduleAdded without scheduleIndex", readInto<AccessGroupScheduleAddedNotifyData>,
     "AccessGroupScheduleAdded", R"({"scheduleGuid":"s1","scheduleName":"Weekdays"})",
     R"({"scheduleGuid":"s1","scheduleName":"Weekdays","scheduleIndex":0})", {"scheduleGuid", "scheduleName"}},
    {"AccessGroupScheduleChanged", readInto<AccessGroupScheduleChangedNotifyData>,
     "AccessGroupScheduleChanged",
     R"({"accessGroupScheduleList":[{"accessGroupGuid":"g1","scheduleGuid":"s1","scheduleIndex":2,)"
     R"("scheduleName":"Weekdays"},{}]})",
     R"({"accessGroupScheduleList":[{"accessGroupGuid":"g1","scheduleGuid":"s1","scheduleIndex":2,)"
     R"("scheduleName":"Weekdays"},{"accessGroupGuid":"","scheduleGuid":"","scheduleIndex":0,"scheduleName":""}]})",
     {"accessGroupScheduleList"}},
    {"AccessGroupScheduleRemoved list first", readInto<AccessGroupScheduleRemovedNotifyData>,
     "AccessGroupScheduleRemoved",
     R"({"scheduleGuid":"s1","accessGroupGuidList":[{"accessGroupGuid":"g1"},{"accessGroupGuid":"g2"}]})",
     R"({"accessGroupGuidList":[{"accessGroupGuid":"g1"},{"accessGroupGuid":"g2"}],"scheduleGuid":"s1"})",
     {"accessGroupGuidList", "scheduleGuid"}},
    {"AccessGroupObjectRemoved", readInto<AccessGroupObjectRemovedNotifyData>, "AccessGroupObjectRemoved",
     R"({"objectGuidList":[{"accessGroupGuid":"g1","OBJECTGUID":"o1"}]})",
     R"({"objectGuidList":[{"accessGroupGuid":"g1","objectGuid":"o1"}]})", {"objectGuidList"}},
    {"AccessGroupObjectChanged reads no accessGroupGuid", readInto<AccessGroupObjectChangedNotifyData>,
     "AccessGroupObjectChanged",
     R"({"accessGroupObjectList":[{"accessGroupGuid":"g1","accessGroupObjectGuid":"g2","objectGuid":"o1",)"
     R"("objectName":"Door 1","accessObjectChanged":1}]})",
     R"({"accessGroupObjectList":[{"accessGroupObjectGuid":"g2","objectGuid":"o1","accessObjectChanged":true,)"
     R"("objectName":"Door 1"}]})",
     {"accessGroupObjectList"}},
    {"AccessGroupStateChanged showStateOnFrame as a number", readInto<AccessGroupStateChangedNotifyData>,
     "AccessGroupStateChanged",
     R"({"accessGroupStateList":[{"accessGroupGuid":"g1","personChanged":true,"accessGroupState":2},)"
     R"({"showStateOnFrame":false,"objectChanged":1},{"showStateOnFrame":1},{"showStateOnFrame":2}]})",
     R"({"accessGroupStateList":[)"
     R"({"accessGroupGuid":"g1","personChanged":true,"objectChanged":false,"accessGroupState":2,"showStateOnFrame":1},)"
     R"({"accessGroupGuid":"","personChanged":false,"objectChanged":true,"accessGroupState":0,"showStateOnFrame":0},)"
     R"({"accessGroupGuid":"","personChanged":false,"objectChanged":false,"accessGroupState":0,"showStateOnFrame":1},)"
     R"({"accessGroupGuid":"","personChanged":false,"objectChanged":false,"accessGroupState":0,"showStateOnFrame":0}]})",
     {"accessGroupStateList"}},
    {"AccessGroupState default", readInto<AccessGroupState>, nullptr, "{}",
     R"({"accessGroupGuid":"","personChanged":false,"objectChanged":false,"accessGroupState":0,"showStateOnFrame":1})",
     {}},
    {"AccessGroupPersonNameChanged list key in lower case", readInto<AccessGroupPersonNameChangedNotifyData>,
     "AccessGroupPersonNameChanged",
     R"({"accessGroupPersonNameList":[{"accessGroupGuid":"g1","personGuid":"p1","personName":"Bo"}]})",
     R"({"AccessGroupPersonNameList":[{"accessGroupGuid":"g1","personGuid":"p1","personName":"Bo"}]})",
     {"AccessGroupPersonNameList"}},
    {"AccessParamConfigFinished", readInto<AccessParamConfigFinishedNotifyData>, "AccessParamConfigFinished",
     R"({"returnDetailList":[{"personGuid":"p1","card":"1001","state":1},{"card":1001}]})",
     R"({"returnDetailList":[{"personGuid":"p1","card":"1001","state":1},{"personGuid":"","card":"","state":0}]})",
     {"returnDetailList"}},
    {"AccessPersonRemoved", readInto<AccessPersonRemovedNotifyData>, "AccessPersonRemoved",
     R"({"AccessPersonRemovedList":[{"deviceGuid":"d1","personGuid":"p1"}]})",
     R"({"AccessPersonRemovedList":[{"deviceGuid":"d1","personGuid":"p1"}]})", {"AccessPersonRemovedList"}},
    {"AccessCardRemoved empty list", readInto<AccessCardRemovedNotifyData>, "AccessCardRemoved",
     R"({"AccessCardRemovedList":[]})", R"({"AccessCardRemovedList":[]})", {"AccessCardRemovedList"}},
    {"AccessCardRemoved", readInto<AccessCardRemovedNotifyData>, "AccessCardRemoved",
     R"({"accesscardremovedlist":[{"deviceGuid":"d1","cardNo":"1001","personGuid":"p1"}]})",
     R"({"AccessCardRemovedList":[{"deviceGuid":"d1","cardNo":"1001","personGuid":"p1"}]})",
     {"AccessCardRemovedList"}},
    {"AccessBatchPersonProc", readInto<AccessBatchPersonProcNotifyData>, "AccessBatchPersonProc",
     R"({"startBatchProc":1})", R"({"startBatchProc":true})", {"startBatchProc"}},

    {"calculateStateChange state a number reads empty", readInto<CalculateStateChangeNotifyData>,
     "calculateStateChange", R"({"occurTime":"2024-01-01T08:00:00+08:00","type":"daily","state":2})",
     R"({"occurTime":"2024-01-01T08:00:00+08:00","type":"daily","state":"","detailCount":0})",
     {"occurTime", "type", "state"}},
    {"calculateStateChange", readInto<CalculateStateChangeNotifyData>, "calculateStateChange",
     R"({"TYPE":3,"state":"done","detailCount":12})",
     R"({"occurTime":"","type":"","state":"done","detailCount":12})", {"type", "state", "detailCount"}},
    {"mailSending", readInto<MailSendingNotifyData>, "mailSending",
     R"({"customReportGuid":"r1","reportType":1,"mailAddress":"hr@example.org","reportName":"Monthly"})",
     R"({"customReportGuid":"r1","reportType":"","mailAddress":"hr@example.org","reportName":"Monthly"})",
     {"customReportGuid", "reportType", "mailAddress", "reportName"}},
    {"generalNotifyData texts only", readInto<GeneralNotifyData>, "generalNotifyData",
     R"({"strErrorCode":"31-3","strDescription":"param input error"})",
     R"({"iErrorCode":0,"strErrorCode":"31-3","strDescription":"param input error"})",
     {"strErrorCode", "strDescription"}},
    {"generalNotifyData number only", readInto<GeneralNotifyData>, "generalNotifyData",
     R"({"IERRORCODE":17})", R"({"iErrorCode":17,"strErrorCode":"","strDescription":""})", {"iErrorCode"}},
    {"attendanceCorrectCheck empty", readInto<AttendanceCorrectCheckNotifyData>, "attendanceCorrectCheck",
     "{}", R"({"state":""})", {}},
};

class AccessGroupNotifyRecords : public ::testing::TestWithParam<Golden> {};

TEST_P(AccessGroupNotifyRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, AccessGroupNotifyRecords, ::testing::ValuesIn(kAccessGroupGolden),
                         recordtest::rowName<Golden>);

// An element that leaves the flag out is shown on the frame.
TEST(AccessGroupState, ElementsStartShownOnTheFrame) {
    const AccessGroupStateChangedNotifyData changed(
        parseJson(R"({"accessGroupStateList":[{"accessGroupGuid":"g1"}]})").get());
    ASSERT_EQ(changed.accessGroupStateList.size(), 1u);
    EXPECT_TRUE(changed.accessGroupStateList[0].showStateOnFrame);
    EXPECT_EQ(changed.accessGroupStateList[0].presentKeys,
              (std::unordered_set<std::string>{"accessGroupGuid"}));
}

}  // namespace
