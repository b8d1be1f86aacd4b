#pragma once
// The framework's device list: the query that selects devices, the reply with each device's
// connection data, states and resources, and the source of a picture in the framework's picture
// storage. Category codes, device types, modes and resource numbers are the framework's; the
// records carry them unchanged.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// ---- resources of a device -------------------------------------------------------------

// A video channel; "type" comes first.
struct Channel : IReturnData {
    int32_t type = 0;
    std::string guid;
    std::string name;
    int32_t no = 0;
    bool enable = false;
    bool online = false;
    bool enablePicture = false;

    VS_JSON_RECORD(Channel,
                   VS_FIELD("type", type),
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", name),
                   VS_FIELD("no", no),
                   VS_FIELD("enable", enable),
                   VS_FIELD("online", online),
                   VS_FIELD("enablePicture", enablePicture))
};

// An analysis task of a device; "ID" in capitals, and no number.
struct Task : IReturnData {
    std::string guid;
    std::string name;
    std::string ID;
    std::string monitorPointIndex;  // a text, not a number
    int32_t channelNo = 0;

    VS_JSON_RECORD(Task,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", name),
                   VS_FIELD("ID", ID),
                   VS_FIELD("monitorPointIndex", monitorPointIndex),
                   VS_FIELD("channelNo", channelNo))
};

// An alarm input; "type" comes first.
struct AlarmInput : IReturnData {
    int32_t type = 0;
    std::string guid;
    std::string name;
    int32_t no = 0;
    bool online = false;

    VS_JSON_RECORD(AlarmInput,
                   VS_FIELD("type", type),
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", name),
                   VS_FIELD("no", no),
                   VS_FIELD("online", online))
};

// A numbered resource with its online state. Kind makes each resource that has exactly these
// members (or builds on them) a type of its own.
template <class Kind>
struct NumberedResource : IReturnData {
    std::string guid;
    std::string name;
    int32_t no = 0;
    bool online = false;

    VS_JSON_RECORD(NumberedResource,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", name),
                   VS_FIELD("no", no),
                   VS_FIELD("online", online))
};

struct AlarmOutput : NumberedResource<AlarmOutput> {
    using NumberedResource::NumberedResource;
};

struct Radar : NumberedResource<Radar> {
    using NumberedResource::NumberedResource;
};

struct LaneController : NumberedResource<LaneController> {
    using NumberedResource::NumberedResource;
};

struct Partition : NumberedResource<Partition> {
    using NumberedResource::NumberedResource;
};

struct Door : NumberedResource<Door> {
    std::string location;

    VS_JSON_RECORD(Door, VS_JSON_RECORD_BASE(NumberedResource<Door>), VS_FIELD("location", location))
};

struct CardReader : NumberedResource<CardReader> {
    int32_t doorNo = 0;

    VS_JSON_RECORD(CardReader, VS_JSON_RECORD_BASE(NumberedResource<CardReader>),
                   VS_FIELD("doorNo", doorNo))
};

struct Zone : NumberedResource<Zone> {
    int32_t partitionNo = 0;
    std::string detectorType;  // a text, not a number

    VS_JSON_RECORD(Zone, VS_JSON_RECORD_BASE(NumberedResource<Zone>),
                   VS_FIELD("partitionNo", partitionNo),
                   VS_FIELD("detectorType", detectorType))
};

// A relay; "type" after "no", and a "distractNo" besides.
struct Relay : IReturnData {
    std::string guid;
    std::string name;
    int32_t no = 0;
    int32_t type = 0;
    bool online = false;
    int32_t distractNo = 0;

    VS_JSON_RECORD(Relay,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", name),
                   VS_FIELD("no", no),
                   VS_FIELD("type", type),
                   VS_FIELD("online", online),
                   VS_FIELD("distractNo", distractNo))
};

// A port of a network switch; no online state.
struct SwitchPort : IReturnData {
    std::string guid;
    std::string name;
    int32_t no = 0;
    int32_t type = 0;

    VS_JSON_RECORD(SwitchPort,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", name),
                   VS_FIELD("no", no),
                   VS_FIELD("type", type))
};

// ---- the device list -------------------------------------------------------------------

// Which devices the framework is to list.
struct DeviceQueryCondition : IInboundData {
    int32_t queryType = 0;
    std::vector<int32_t> deviceCategoryFilterList;  // device categories (108: visitor terminal)
    std::vector<std::string> deviceFieldFilterList;
    std::vector<std::string> resourceFieldFilterList;

    const char* name() const override { return "deviceQueryCondition"; }
    VS_JSON_RECORD(DeviceQueryCondition,
                   VS_FIELD("queryType", queryType),
                   VS_FIELD("deviceCategoryFilterList", deviceCategoryFilterList),
                   VS_FIELD("deviceFieldFilterList", deviceFieldFilterList),
                   VS_FIELD("resourceFieldFilterList", resourceFieldFilterList))
};

// A device's login-failure parameters.
struct LoginFailParam : IReturnData {
    bool lock = false;
    int32_t retryTimes = 0;
    int32_t lockTime = 0;

    VS_JSON_RECORD(LoginFailParam,
                   VS_FIELD("lock", lock),
                   VS_FIELD("retryTimes", retryTimes),
                   VS_FIELD("lockTime", lockTime))
};

// A device's upgrade state.
struct DeviceUpgrade : IInboundData {
    int32_t state = 0;
    int32_t progress = 0;
    std::string code;
    std::string version;
    std::string newVersion;
    std::string content;

    const char* name() const override { return "deviceUpgrade"; }
    VS_JSON_RECORD(DeviceUpgrade,
                   VS_FIELD("state", state),
                   VS_FIELD("progress", progress),
                   VS_FIELD("code", code),
                   VS_FIELD("version", version),
                   VS_FIELD("newVersion", newVersion),
                   VS_FIELD("content", content))
};

// One device of the framework's list. "remark" and "isAuthenticationSuccess" are read but never
// written; "useTls" is a number and is written before "upnpMappingMode".
struct DeviceResponse : IReturnData {
    std::string guid;  // target of device pass-through requests
    std::string alias;
    int32_t deviceCategory = 0;  // 108: visitor terminal
    int32_t deviceType = 0;
    int32_t deviceClass = 0;
    int32_t addMode = 0;
    std::string address;
    int32_t port = 0;
    std::string deviceInfo;
    std::string username;
    std::string password;  // the device's login password, as the framework holds it
    std::string serialNo;
    std::string remark;
    bool enableDDNS = false;
    int32_t useTls = 0;
    int32_t upnpMappingMode = 0;
    int32_t deviceMode = 0;
    bool encrypt = false;
    std::string streamKey;
    bool isOnline = false;
    bool isAuthenticationSuccess = false;
    std::string code;
    std::string loginIp;
    int32_t loginPort = 0;
    LoginFailParam loginFailParam;
    int32_t startChanNo = 0;
    int32_t startDChanNo = 0;
    int32_t startTalkDChan = 0;
    int32_t audioChanNum = 0;
    int32_t encodeType = 0;
    std::string softwareVersion;
    bool supportWeb = false;
    bool supportWebInsert = false;
    bool showClientRemote = true;
    bool supportClientVCAConfig = false;
    bool securityHasSet = true;
    int32_t support = 0;
    int32_t support1 = 0;
    int32_t support2 = 0;
    int32_t support4 = 0;
    int32_t multiStreamProto = 0;
    std::string componentId;
    int32_t encryptLevel = 0;
    int32_t sdkLoginMode = 0;
    DeviceUpgrade deviceUpgrade;
    std::vector<Channel> channelList;
    std::vector<Task> taskList;
    std::vector<AlarmInput> alarmInputList;
    std::vector<AlarmOutput> alarmOutputList;
    std::vector<Radar> radarList;
    std::vector<Door> doorList;
    std::vector<CardReader> cardReaderList;
    std::vector<LaneController> laneControllerList;
    std::vector<Relay> relayList;
    std::vector<Partition> partitionList;
    std::vector<Zone> zoneList;
    std::vector<SwitchPort> portList;

    VS_JSON_RECORD(DeviceResponse,
                   VS_FIELD("guid", guid),
                   VS_FIELD("alias", alias),
                   VS_FIELD("deviceCategory", deviceCategory),
                   VS_FIELD("deviceType", deviceType),
                   VS_FIELD("deviceClass", deviceClass),
                   VS_FIELD("addMode", addMode),
                   VS_FIELD("address", address),
                   VS_FIELD("port", port),
                   VS_FIELD("deviceInfo", deviceInfo),
                   VS_FIELD("username", username),
                   VS_FIELD("password", password),
                   VS_FIELD("serialNo", serialNo),
                   VS_FIELD("remark", remark).notWritten(),
                   VS_FIELD("enableDDNS", enableDDNS),
                   VS_FIELD("useTls", useTls),
                   VS_FIELD("upnpMappingMode", upnpMappingMode),
                   VS_FIELD("deviceMode", deviceMode),
                   VS_FIELD("encrypt", encrypt),
                   VS_FIELD("streamKey", streamKey),
                   VS_FIELD("isOnline", isOnline),
                   VS_FIELD("isAuthenticationSuccess", isAuthenticationSuccess).notWritten(),
                   VS_FIELD("code", code),
                   VS_FIELD("loginIp", loginIp),
                   VS_FIELD("loginPort", loginPort),
                   VS_FIELD("loginFailParam", loginFailParam),
                   VS_FIELD("startChanNo", startChanNo),
                   VS_FIELD("startDChanNo", startDChanNo),
                   VS_FIELD("startTalkDChan", startTalkDChan),
                   VS_FIELD("audioChanNum", audioChanNum),
                   VS_FIELD("encodeType", encodeType),
                   VS_FIELD("softwareVersion", softwareVersion),
                   VS_FIELD("supportWeb", supportWeb),
                   VS_FIELD("supportWebInsert", supportWebInsert),
                   VS_FIELD("showClientRemote", showClientRemote),
                   VS_FIELD("supportClientVCAConfig", supportClientVCAConfig),
                   VS_FIELD("securityHasSet", securityHasSet),
                   VS_FIELD("support", support),
                   VS_FIELD("support1", support1),
                   VS_FIELD("support2", support2),
                   VS_FIELD("support4", support4),
                   VS_FIELD("multiStreamProto", multiStreamProto),
                   VS_FIELD("componentId", componentId),
                   VS_FIELD("encryptLevel", encryptLevel),
                   VS_FIELD("sdkLoginMode", sdkLoginMode),
                   VS_FIELD("deviceUpgrade", deviceUpgrade),
                   VS_FIELD("channelList", channelList),
                   VS_FIELD("taskList", taskList),
                   VS_FIELD("alarmInputList", alarmInputList),
                   VS_FIELD("alarmOutputList", alarmOutputList),
                   VS_FIELD("radarList", radarList),
                   VS_FIELD("doorList", doorList),
                   VS_FIELD("cardReaderList", cardReaderList),
                   VS_FIELD("laneControllerList", laneControllerList),
                   VS_FIELD("relayList", relayList),
                   VS_FIELD("partitionList", partitionList),
                   VS_FIELD("zoneList", zoneList),
                   VS_FIELD("portList", portList))
};

// The framework's reply to a device-list request.
struct DeviceResponseListData : IReturnData {
    std::vector<DeviceResponse> deviceResponseList;

    VS_JSON_RECORD(DeviceResponseListData, VS_FIELD("deviceResponseList", deviceResponseList))
};

// Where a stored picture lies; usable as a request body and as reply data alike, with one key
// filter for both. It records no keys.
struct PicStorageSource : IInboundData, IReturnData {
    std::string picUrl;  // the picture's address in the framework's picture storage

    const char* name() const override { return "picStorageSource"; }
    VS_JSON_RECORD_UNRECORDED(PicStorageSource, VS_FIELD("picUrl", picUrl))
};

}  // namespace protocol
