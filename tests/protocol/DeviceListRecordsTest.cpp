// The framework's device list, its device resources and the picture-storage source, as golden
// texts: each row reads a text into a new record and compares what the record writes, the keys
// it recorded and its root name; then the points where a device departs from the common rules.
#include "JSONStruct/DeviceListRecords.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace {

using namespace protocol;
using recordtest::Golden;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::readInto;

// What a default device writes: "useTls" before "upnpMappingMode", no "remark" and no
// "isAuthenticationSuccess", two flags true, the nested records and all twelve lists.
#define DEVICE_DEFAULT_HEAD                                                                       \
    R"({"guid":"","alias":"","deviceCategory":0,"deviceType":0,"deviceClass":0,"addMode":0,"address":"","port":0,"deviceInfo":"","username":"","password":"","serialNo":"","enableDDNS":false,"useTls":0,"upnpMappingMode":0,"deviceMode":0,"encrypt":false,"streamKey":"","isOnline":false,"code":"","loginIp":"","loginPort":0,"loginFailParam":{"lock":false,"retryTimes":0,"lockTime":0},"startChanNo":0,"startDChanNo":0,"startTalkDChan":0,"audioChanNum":0,"encodeType":0,"softwareVersion":"","supportWeb":false,"supportWebInsert":false,"showClientRemote":true,"supportClientVCAConfig":false,"securityHasSet":true,"support":0,"support1":0,"support2":0,"support4":0,"multiStreamProto":0,"componentId":"","encryptLevel":0,"sdkLoginMode":0,"deviceUpgrade":{"state":0,"progress":0,"code":"","version":"","newVersion":"","content":""},)"
#define DEVICE_EMPTY_LISTS                                                                        \
    R"("channelList":[],"taskList":[],"alarmInputList":[],"alarmOutputList":[],"radarList":[],"doorList":[],"cardReaderList":[],"laneControllerList":[],"relayList":[],"partitionList":[],"zoneList":[],"portList":[]})"

// A visitor terminal as the framework lists it, every scalar set, keys in another order and
// partly in other letter case.
const char* const kTerminal =
    R"({"portList":[{"guid":"p","name":"P1","no":1,"type":2}],"GUID":"3f2a9c0d","alias":"Lobby terminal","deviceCategory":108,"deviceType":31,"deviceClass":2,"addMode":1,"address":"10.0.0.8","port":8000,"deviceInfo":"info","UserName":"admin","password":"secret","serialNo":"SN8","remark":"front desk","enableDDNS":true,"upnpMappingMode":2,"useTls":1,"deviceMode":3,"encrypt":1,"streamKey":"k","isOnline":true,"isAuthenticationSuccess":true,"code":"0-0","loginIp":"10.0.0.8","loginPort":8000,"loginFailParam":{"lock":true,"retryTimes":3,"lockTime":60},"startChanNo":1,"startDChanNo":33,"startTalkDChan":1,"audioChanNum":1,"encodeType":4,"softwareVersion":"V1.2","supportWeb":true,"supportWebInsert":true,"showClientRemote":false,"supportClientVCAConfig":true,"securityHasSet":false,"support":5,"support1":6,"support2":7,"support4":8,"multiStreamProto":1,"componentId":"comp","encryptLevel":2,"sdkLoginMode":1,"deviceUpgrade":{"state":1,"progress":50,"code":"0-0","version":"V1.2","newVersion":"V1.3","content":"fix"},"doorList":[{"guid":"d","name":"Gate","no":1,"online":true,"location":"east"}]})";

const Golden kDeviceListGolden[] = {
    // ---- resources of a device ----
    {"Channel", readInto<Channel>, nullptr,
     R"({"guid":"c","name":"Cam","no":2,"type":1,"enable":true,"online":1,"enablePicture":true})",
     R"({"type":1,"guid":"c","name":"Cam","no":2,"enable":true,"online":true,"enablePicture":true})",
     {"type", "guid", "name", "no", "enable", "online", "enablePicture"}},
    {"Task ID from id, monitorPointIndex a text", readInto<Task>, nullptr,
     R"({"guid":"t","name":"Count","id":"T7","monitorPointIndex":"3","channelNo":2})",
     R"({"guid":"t","name":"Count","ID":"T7","monitorPointIndex":"3","channelNo":2})",
     {"guid", "name", "ID", "monitorPointIndex", "channelNo"}},
    {"Task monitorPointIndex as a number reads empty", readInto<Task>, nullptr,
     R"({"monitorPointIndex":3})",
     R"({"guid":"","name":"","ID":"","monitorPointIndex":"","channelNo":0})", {"monitorPointIndex"}},
    {"AlarmInput", readInto<AlarmInput>, nullptr,
     R"({"guid":"a","name":"In1","no":1,"online":true,"type":4})",
     R"({"type":4,"guid":"a","name":"In1","no":1,"online":true})",
     {"type", "guid", "name", "no", "online"}},
    {"AlarmOutput online from 1", readInto<AlarmOutput>, nullptr,
     R"({"guid":"o","name":"Out1","no":1,"online":1})",
     R"({"guid":"o","name":"Out1","no":1,"online":true})", {"guid", "name", "no", "online"}},
    {"Radar online from a text is false", readInto<Radar>, nullptr, R"({"online":"1"})",
     R"({"guid":"","name":"","no":0,"online":false})", {"online"}},
    {"LaneController no as a text reads 0", readInto<LaneController>, nullptr, R"({"no":"5"})",
     R"({"guid":"","name":"","no":0,"online":false})", {"no"}},
    {"Partition no 7.9 reads 7", readInto<Partition>, nullptr, R"({"no":7.9,"online":true})",
     R"({"guid":"","name":"","no":7,"online":true})", {"no", "online"}},
    {"Door defaults", readInto<Door>, nullptr, R"({})",
     R"({"guid":"","name":"","no":0,"online":false,"location":""})", {}},
    {"Door", readInto<Door>, nullptr, R"({"location":"east","guid":"d","NAME":"Gate","no":2})",
     R"({"guid":"d","name":"Gate","no":2,"online":false,"location":"east"})",
     {"guid", "name", "no", "location"}},
    {"CardReader", readInto<CardReader>, nullptr,
     R"({"guid":"r","name":"R1","no":3,"online":true,"doorNo":2})",
     R"({"guid":"r","name":"R1","no":3,"online":true,"doorNo":2})",
     {"guid", "name", "no", "online", "doorNo"}},
    {"Relay type after no, and distractNo", readInto<Relay>, nullptr,
     R"({"type":2,"distractNo":9,"guid":"l","name":"L1","no":1,"online":true})",
     R"({"guid":"l","name":"L1","no":1,"type":2,"online":true,"distractNo":9})",
     {"guid", "name", "no", "type", "online", "distractNo"}},
    {"Zone detectorType a text", readInto<Zone>, nullptr,
     R"({"guid":"z","name":"Z1","no":4,"online":true,"partitionNo":1,"detectorType":"smoke"})",
     R"({"guid":"z","name":"Z1","no":4,"online":true,"partitionNo":1,"detectorType":"smoke"})",
     {"guid", "name", "no", "online", "partitionNo", "detectorType"}},
    {"Zone detectorType as a number reads empty", readInto<Zone>, nullptr,
     R"({"detectorType":3})",
     R"({"guid":"","name":"","no":0,"online":false,"partitionNo":0,"detectorType":""})",
     {"detectorType"}},
    {"SwitchPort", readInto<SwitchPort>, nullptr, R"({"guid":"p","name":"P1","no":1,"type":2})",
     R"({"guid":"p","name":"P1","no":1,"type":2})", {"guid", "name", "no", "type"}},

    // ---- the device list ----
    {"DeviceQueryCondition of the terminal configuration", readInto<DeviceQueryCondition>,
     "deviceQueryCondition", R"({"queryType":2,"deviceCategoryFilterList":[108]})",
     R"({"queryType":2,"deviceCategoryFilterList":[108],"deviceFieldFilterList":[],"resourceFieldFilterList":[]})",
     {"queryType", "deviceCategoryFilterList"}},
    {"DeviceQueryCondition elements of other kinds", readInto<DeviceQueryCondition>,
     "deviceQueryCondition",
     R"({"deviceCategoryFilterList":[108,"x",true],"deviceFieldFilterList":["ip",1],"resourceFieldFilterList":{"a":"no"}})",
     R"({"queryType":0,"deviceCategoryFilterList":[108,0,1],"deviceFieldFilterList":["ip",""],"resourceFieldFilterList":["no"]})",
     {"deviceCategoryFilterList", "deviceFieldFilterList", "resourceFieldFilterList"}},
    {"LoginFailParam", readInto<LoginFailParam>, nullptr,
     R"({"lock":true,"retryTimes":3,"lockTime":60})",
     R"({"lock":true,"retryTimes":3,"lockTime":60})", {"lock", "retryTimes", "lockTime"}},
    {"DeviceUpgrade", readInto<DeviceUpgrade>, "deviceUpgrade",
     R"({"state":1,"progress":50,"code":"0-0","version":"V1","newVersion":"V2","content":"c"})",
     R"({"state":1,"progress":50,"code":"0-0","version":"V1","newVersion":"V2","content":"c"})",
     {"state", "progress", "code", "version", "newVersion", "content"}},
    {"DeviceResponse defaults", readInto<DeviceResponse>, nullptr, R"({})",
     DEVICE_DEFAULT_HEAD DEVICE_EMPTY_LISTS, {}},
    {"DeviceResponse visitor terminal", readInto<DeviceResponse>, nullptr, kTerminal,
     R"({"guid":"3f2a9c0d","alias":"Lobby terminal","deviceCategory":108,"deviceType":31,"deviceClass":2,"addMode":1,"address":"10.0.0.8","port":8000,"deviceInfo":"info","username":"admin","password":"secret","serialNo":"SN8","enableDDNS":true,"useTls":1,"upnpMappingMode":2,"deviceMode":3,"encrypt":true,"streamKey":"k","isOnline":true,"code":"0-0","loginIp":"10.0.0.8","loginPort":8000,"loginFailParam":{"lock":true,"retryTimes":3,"lockTime":60},"startChanNo":1,"startDChanNo":33,"startTalkDChan":1,"audioChanNum":1,"encodeType":4,"softwareVersion":"V1.2","supportWeb":true,"supportWebInsert":true,"showClientRemote":false,"supportClientVCAConfig":true,"securityHasSet":false,"support":5,"support1":6,"support2":7,"support4":8,"multiStreamProto":1,"componentId":"comp","encryptLevel":2,"sdkLoginMode":1,"deviceUpgrade":{"state":1,"progress":50,"code":"0-0","version":"V1.2","newVersion":"V1.3","content":"fix"},"channelList":[],"taskList":[],"alarmInputList":[],"alarmOutputList":[],"radarList":[],"doorList":[{"guid":"d","name":"Gate","no":1,"online":true,"location":"east"}],"cardReaderList":[],"laneControllerList":[],"relayList":[],"partitionList":[],"zoneList":[],"portList":[{"guid":"p","name":"P1","no":1,"type":2}]})",
     {"portList", "guid", "alias", "deviceCategory", "deviceType", "deviceClass", "addMode",
      "address", "port", "deviceInfo", "username", "password", "serialNo", "remark", "enableDDNS",
      "upnpMappingMode", "useTls", "deviceMode", "encrypt", "streamKey", "isOnline",
      "isAuthenticationSuccess", "code", "loginIp", "loginPort", "loginFailParam", "startChanNo",
      "startDChanNo", "startTalkDChan", "audioChanNum", "encodeType", "softwareVersion",
      "supportWeb", "supportWebInsert", "showClientRemote", "supportClientVCAConfig",
      "securityHasSet", "support", "support1", "support2", "support4", "multiStreamProto",
      "componentId", "encryptLevel", "sdkLoginMode", "deviceUpgrade", "doorList"}},
    {"DeviceResponse lists from an object and from a number", readInto<DeviceResponse>, nullptr,
     R"({"doorList":{"a":{"guid":"d1"},"b":{"guid":"d2"}},"zoneList":5})",
     DEVICE_DEFAULT_HEAD
     R"("channelList":[],"taskList":[],"alarmInputList":[],"alarmOutputList":[],"radarList":[],"doorList":[{"guid":"d1","name":"","no":0,"online":false,"location":""},{"guid":"d2","name":"","no":0,"online":false,"location":""}],"cardReaderList":[],"laneControllerList":[],"relayList":[],"partitionList":[],"zoneList":[],"portList":[]})",
     {"doorList", "zoneList"}},
    {"DeviceResponseListData", readInto<DeviceResponseListData>, nullptr,
     R"({"deviceResponseList":[{}]})",
     "{\"deviceResponseList\":[" DEVICE_DEFAULT_HEAD DEVICE_EMPTY_LISTS "]}",
     {"deviceResponseList"}},
    {"DeviceResponseListData without its list", readInto<DeviceResponseListData>, nullptr,
     R"({"devices":[{}]})", R"({"deviceResponseList":[]})", {}},
};

class DeviceListRecords : public ::testing::TestWithParam<Golden> {};
TEST_P(DeviceListRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Golden, DeviceListRecords, ::testing::ValuesIn(kDeviceListGolden),
                         recordtest::rowName<Golden>);

// The four resources with the same members stay four types; no list takes another's elements.
static_assert(!std::is_convertible_v<Radar*, AlarmOutput*>);
static_assert(!std::is_convertible_v<LaneController*, AlarmOutput*>);
static_assert(!std::is_convertible_v<Partition*, Radar*>);
static_assert(!std::is_same_v<decltype(DeviceResponse::radarList),
                              decltype(DeviceResponse::partitionList)>);

TEST(DeviceResponse, OnlineOnlyFromTrueOrOne) {
    const struct {
        const char* input;
        bool online;
    } rows[] = {
        {R"({"isOnline":true})", true},
        {R"({"isOnline":1})", true},
        {R"({"isOnline":"true"})", false},
        {R"({"isOnline":2})", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DeviceResponse(parseJson(row.input).get()).isOnline, row.online) << row.input;
    }
}

// What the terminal configuration takes from a listed device, and what a parsed remark does.
TEST(DeviceResponse, TerminalConfigurationReadsItsTarget) {
    const DeviceResponseListData list(
        parseJson((std::string(R"({"deviceResponseList":[)") + kTerminal + "]}").c_str()).get());
    ASSERT_EQ(list.deviceResponseList.size(), 1u);
    const DeviceResponse& device = list.deviceResponseList[0];
    EXPECT_EQ(device.guid, "3f2a9c0d");
    EXPECT_EQ(device.loginIp, "10.0.0.8");
    EXPECT_EQ(device.loginPort, 8000);
    EXPECT_EQ(device.username, "admin");
    EXPECT_EQ(device.remark, "front desk");
    EXPECT_TRUE(device.isAuthenticationSuccess);
}

// A second Parse empties the lists its text lacks and keeps every other member.
TEST(DeviceResponse, ReparseEmptiesMissingLists) {
    DeviceResponse device(parseJson(kTerminal).get());
    device.Parse(parseJson(R"({"alias":"renamed"})").get());
    EXPECT_EQ(device.alias, "renamed");
    EXPECT_EQ(device.guid, "3f2a9c0d");
    EXPECT_EQ(device.loginFailParam.retryTimes, 3);
    EXPECT_TRUE(device.doorList.empty());
    EXPECT_TRUE(device.portList.empty());

    DeviceResponseListData list(parseJson(R"({"deviceResponseList":[{},{}]})").get());
    list.Parse(parseJson(R"({})").get());
    EXPECT_TRUE(list.deviceResponseList.empty());
    // A null node changes nothing, lists included.
    device.Parse(parseJson(kTerminal).get());
    device.Parse(nullptr);
    EXPECT_EQ(device.doorList.size(), 1u);
}

TEST(DeviceResponse, KeyFilterModes) {
    DeviceResponse device(parseJson(kTerminal).get());
    device.items = {"password"};
    const std::string dropped = printed(device);
    EXPECT_EQ(dropped.find("\"password\""), std::string::npos);
    EXPECT_NE(dropped.find(R"("serialNo":"SN8","enableDDNS":true)"), std::string::npos);
    EXPECT_NE(dropped.find(R"("username":"admin","serialNo")"), std::string::npos);

    device.mode = SerializationIgnoreItemFeatures::KeepListedOnly;
    device.items = {"guid"};
    EXPECT_EQ(printed(device), R"({"guid":"3f2a9c0d"})");
}

// One record for both views, with one filter; it records no keys.
TEST(PicStorageSource, OneRecordThroughEitherBase) {
    PicStorageSource empty(nullptr);
    EXPECT_EQ(printed(static_cast<const IInboundData&>(empty)), R"({"picUrl":""})");

    PicStorageSource source(parseJson(R"({"PICURL":"http://pictures/face/1.jpg"})").get());
    EXPECT_EQ(source.picUrl, "http://pictures/face/1.jpg");
    EXPECT_STREQ(source.name(), "picStorageSource");
    EXPECT_TRUE(static_cast<IInboundData&>(source).presentKeys.empty());
    EXPECT_TRUE(static_cast<IReturnData&>(source).presentKeys.empty());

    static_cast<IReturnData&>(source).items = {"picUrl"};
    EXPECT_EQ(printed(static_cast<const IInboundData&>(source)), "{}");

    IInboundData& inbound = source;
    inbound.Parse(parseJson(R"({"picUrl":"u2"})").get());
    EXPECT_EQ(static_cast<IReturnData&>(source).ToBareJsonString(), "{\n}");
    EXPECT_EQ(source.picUrl, "u2");
}

}  // namespace
