#pragma once
// Payloads of the framework's notifications about whole devices and about the state of the
// managed system; name() is the notification type. The visitor service reads "guid" and
// "deviceCategory" of "deviceLogin" and "guid" of "deviceRemoved"; the members of the others are
// carried as received. Integer codes (modes, levels, states, error codes) mean nothing to either
// program. A member for a "name" key has a longer identifier: name() is the notification type.

#include "JSONStruct/NotificationCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// ---- devices ----

// How the framework reaches a device; the first nine members of "deviceAdded" and
// "deviceModified".
struct DeviceConnectFields : IWebsocketData {
    std::string guid;
    std::string alias;
    int32_t addMode = 0;
    int32_t deviceMode = 0;
    std::string address;
    int32_t port = 0;
    std::string deviceInfo;
    std::string username;
    std::string password;  // as the framework sends it; never logged or stored

    VS_JSON_RECORD(DeviceConnectFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("alias", alias),
                   VS_FIELD("addMode", addMode),
                   VS_FIELD("deviceMode", deviceMode),
                   VS_FIELD("address", address),
                   VS_FIELD("port", port),
                   VS_FIELD("deviceInfo", deviceInfo),
                   VS_FIELD("username", username),
                   VS_FIELD("password", password))
};

struct DeviceAddedNotifyData : DeviceConnectFields {
    std::string shortSerialNo;
    std::string verificationCode;
    bool enableDDNS = false;
    int32_t upnpMappingMode = 0;

    VS_NOTIFY_TYPE("deviceAdded")
    VS_JSON_RECORD(DeviceAddedNotifyData,
                   VS_JSON_RECORD_BASE(DeviceConnectFields),
                   VS_FIELD("shortSerialNo", shortSerialNo),
                   VS_FIELD("verificationCode", verificationCode),
                   VS_FIELD("enableDDNS", enableDDNS),
                   VS_FIELD("upnpMappingMode", upnpMappingMode))
};

struct DeviceModifiedNotifyData : DeviceConnectFields {
    bool enableDDNS = false;
    int32_t upnpMappingMode = 0;
    int32_t encryptLevel = 0;
    bool connectParamChanged = false;

    VS_NOTIFY_TYPE("deviceModified")
    VS_JSON_RECORD(DeviceModifiedNotifyData,
                   VS_JSON_RECORD_BASE(DeviceConnectFields),
                   VS_FIELD("enableDDNS", enableDDNS),
                   VS_FIELD("upnpMappingMode", upnpMappingMode),
                   VS_FIELD("encryptLevel", encryptLevel),
                   VS_FIELD("connectParamChanged", connectParamChanged))
};

// The device behind a bare "guid": removed, logged out or being authenticated.
struct DeviceGuidFields : IWebsocketData {
    std::string guid;

    VS_JSON_RECORD(DeviceGuidFields, VS_FIELD("guid", guid))
};

struct DeviceRemovedNotifyData : DeviceGuidFields {
    using DeviceGuidFields::DeviceGuidFields;
    VS_NOTIFY_TYPE("deviceRemoved")
};

struct DeviceLogoutNotifyData : DeviceGuidFields {
    using DeviceGuidFields::DeviceGuidFields;
    VS_NOTIFY_TYPE("deviceLogout")
};

struct DeviceAuthenticatingNotifyData : DeviceGuidFields {
    using DeviceGuidFields::DeviceGuidFields;
    VS_NOTIFY_TYPE("deviceAuthenticating")
};

// The serial number's key is "serailNo"; "loginID" stays -1 until a login handle is sent.
struct DeviceLoginNotifyData : IWebsocketData {
    std::string guid;
    int32_t deviceCategory = 0;  // 102 an access controller, 108 a visitor terminal
    std::string serailNo;
    std::string loginIp;
    int32_t loginPort = 0;
    int32_t encryptLevel = 0;
    int32_t loginID = -1;

    VS_NOTIFY_TYPE("deviceLogin")
    VS_JSON_RECORD(DeviceLoginNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceCategory", deviceCategory),
                   VS_FIELD("serailNo", serailNo),
                   VS_FIELD("loginIp", loginIp),
                   VS_FIELD("loginPort", loginPort),
                   VS_FIELD("encryptLevel", encryptLevel),
                   VS_FIELD("loginID", loginID))
};

struct DeviceLoginFailedNotifyData : IWebsocketData {
    std::string guid;
    std::string code;  // the error code as text
    std::string loginIp;
    bool lock = false;
    int32_t retryTimes = 0;
    int32_t lockTime = 0;

    VS_NOTIFY_TYPE("deviceLoginFailed")
    VS_JSON_RECORD(DeviceLoginFailedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("code", code),
                   VS_FIELD("loginIp", loginIp),
                   VS_FIELD("lock", lock),
                   VS_FIELD("retryTimes", retryTimes),
                   VS_FIELD("lockTime", lockTime))
};

struct ElementRefreshNotifyData : IWebsocketData {
    std::string guid;
    bool securityHasSet = true;

    VS_NOTIFY_TYPE("elementRefresh")
    VS_JSON_RECORD(ElementRefreshNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("securityHasSet", securityHasSet))
};

struct ElementRefreshFailedNotifyData : IWebsocketData {
    std::string guid;
    std::string error;

    VS_NOTIFY_TYPE("elementRefreshFailed")
    VS_JSON_RECORD(ElementRefreshFailedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("error", error))
};

// A video intercom call; the three handles stay -1 until sent.
struct VideoIntercomNotifyData : IWebsocketData {
    std::string guid;
    int32_t userID = -1;
    int32_t handle = -1;
    int32_t cmdType = -1;
    int32_t periodNo = 0;
    int32_t buildNo = 0;
    int32_t unitNo = 0;
    int32_t floorNo = 0;
    int32_t roomNo = 0;

    VS_NOTIFY_TYPE("videoIntercomNotify")
    VS_JSON_RECORD(VideoIntercomNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("userID", userID),
                   VS_FIELD("handle", handle),
                   VS_FIELD("cmdType", cmdType),
                   VS_FIELD("periodNo", periodNo),
                   VS_FIELD("buildNo", buildNo),
                   VS_FIELD("unitNo", unitNo),
                   VS_FIELD("floorNo", floorNo),
                   VS_FIELD("roomNo", roomNo))
};

struct CloudP2PLoginNotifyData : IWebsocketData {
    std::string loginName;    // "name"
    std::string accessToken;  // as the framework sends it; never logged or stored
    std::string areaDomain;

    VS_NOTIFY_TYPE("CloudP2PLogin")
    VS_JSON_RECORD(CloudP2PLoginNotifyData,
                   VS_FIELD("name", loginName),
                   VS_FIELD("accessToken", accessToken),
                   VS_FIELD("areaDomain", areaDomain))
};

// Carries nothing: reads no key and writes {}.
struct CloudP2PLogoutNotifyData : IWebsocketData {
    VS_NOTIFY_TYPE("CloudP2PLogout")
    VS_JSON_RECORD(CloudP2PLogoutNotifyData)
};

struct DeviceModeChangedNotifyData : IWebsocketData {
    std::string guid;
    int32_t deviceMode = 0;

    VS_NOTIFY_TYPE("deviceModeChanged")
    VS_JSON_RECORD(DeviceModeChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceMode", deviceMode))
};

struct DeviceUpgradeStateNotifyData : IWebsocketData {
    std::string guid;
    int32_t state = 0;
    int32_t progress = 0;
    std::string code;
    std::string version;
    std::string newVersion;
    std::string upgradeContent;

    VS_NOTIFY_TYPE("deviceUpgradeState")
    VS_JSON_RECORD(DeviceUpgradeStateNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("state", state),
                   VS_FIELD("progress", progress),
                   VS_FIELD("code", code),
                   VS_FIELD("version", version),
                   VS_FIELD("newVersion", newVersion),
                   VS_FIELD("upgradeContent", upgradeContent))
};

struct DetectResultNotifyData : IWebsocketData {
    std::vector<std::string> guidList;

    VS_NOTIFY_TYPE("detectResult")
    VS_JSON_RECORD(DetectResultNotifyData, VS_FIELD("guidList", guidList))
};

struct DiskStateNotifyData : IWebsocketData {
    std::string disk;
    int32_t total = 0;
    int32_t free = 0;

    VS_NOTIFY_TYPE("diskState")
    VS_JSON_RECORD(DiskStateNotifyData,
                   VS_FIELD("disk", disk),
                   VS_FIELD("total", total),
                   VS_FIELD("free", free))
};

// How one device's upgrade ended.
struct UpgradeResult : IWebsocketData {
    std::string guid;
    std::string deviceName;  // "name"
    bool success = false;
    std::string code;

    VS_JSON_RECORD(UpgradeResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", deviceName),
                   VS_FIELD("success", success),
                   VS_FIELD("code", code))
};

struct DeviceUpgradeResultNotifyData : IWebsocketData {
    std::vector<UpgradeResult> upgradeResultList;

    VS_NOTIFY_TYPE("deviceUpgradeResult")
    VS_JSON_RECORD(DeviceUpgradeResultNotifyData, VS_FIELD("upgradeResultList", upgradeResultList))
};

// One device of a synchronisation run.
struct DeviceSynchronous : IWebsocketData {
    int32_t state = 0;
    std::string deviceGuid;
    int32_t error = 0;

    VS_JSON_RECORD(DeviceSynchronous,
                   VS_FIELD("state", state),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("error", error))
};

struct SynchronousDeviceEventNotifyData : IWebsocketData {
    std::string strMsgGuid;
    std::string startTime;
    std::string endTime;
    int32_t syncState = 0;
    std::vector<DeviceSynchronous> deviceSynchronousList;

    VS_NOTIFY_TYPE("SynchronousDeviceEvent")
    VS_JSON_RECORD(SynchronousDeviceEventNotifyData,
                   VS_FIELD("strMsgGuid", strMsgGuid),
                   VS_FIELD("startTime", startTime),
                   VS_FIELD("endTime", endTime),
                   VS_FIELD("syncState", syncState),
                   VS_FIELD("deviceSynchronousList", deviceSynchronousList))
};

// A device on which persons may verify with a password alone.
struct PurePwdVerifyEnableDeviceNotifyData : IWebsocketData {
    std::string deviceName;
    std::string deviceAddress;

    VS_NOTIFY_TYPE("purePwdVerifyEnableDevice")
    VS_JSON_RECORD(PurePwdVerifyEnableDeviceNotifyData,
                   VS_FIELD("deviceName", deviceName),
                   VS_FIELD("deviceAddress", deviceAddress))
};

// A terminal's screenshot is ready; "state" is written last.
struct TerminalScreenshotFinishedNotifyData : IWebsocketData {
    int32_t state = 0;
    std::string guid;
    std::string filePath;

    VS_NOTIFY_TYPE("terminalScreenshotFinished")
    VS_JSON_RECORD(TerminalScreenshotFinishedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("filePath", filePath),
                   VS_FIELD("state", state))
};

// The device's key is "deviceGUID" here, in capitals.
struct AppDownloadNotifyData : IWebsocketData {
    bool isDownloadSuccess = false;
    int32_t errorCode = 0;
    int32_t uploadState = 0;
    std::string deviceGUID;

    VS_NOTIFY_TYPE("appDownloadNotify")
    VS_JSON_RECORD(AppDownloadNotifyData,
                   VS_FIELD("isDownloadSuccess", isDownloadSuccess),
                   VS_FIELD("errorCode", errorCode),
                   VS_FIELD("uploadState", uploadState),
                   VS_FIELD("deviceGUID", deviceGUID))
};

// ---- the managed system ----

// Carries nothing: reads no key and writes {}.
struct TopologyChangedNotifyData : IWebsocketData {
    VS_NOTIFY_TYPE("topologyChanged")
    VS_JSON_RECORD(TopologyChangedNotifyData)
};

struct DeviceDataChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceName;  // "name"
    std::string ip;
    int32_t bridgeWorkType = 0;
    int32_t wifiStrength = 0;

    VS_NOTIFY_TYPE("deviceDataChanged")
    VS_JSON_RECORD(DeviceDataChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", deviceName),
                   VS_FIELD("ip", ip),
                   VS_FIELD("bridgeWorkType", bridgeWorkType),
                   VS_FIELD("wifiStrength", wifiStrength))
};

// The line is named by "lineGuid", not "guid".
struct LineStateChangedNotifyData : IWebsocketData {
    std::string lineGuid;
    int32_t stateLevel = 0;

    VS_NOTIFY_TYPE("lineStateChanged")
    VS_JSON_RECORD(LineStateChangedNotifyData,
                   VS_FIELD("lineGuid", lineGuid),
                   VS_FIELD("stateLevel", stateLevel))
};

struct OnlineStateChangedNotifyData : IWebsocketData {
    std::string guid;
    bool online = false;

    VS_NOTIFY_TYPE("onlineStateChanged")
    VS_JSON_RECORD(OnlineStateChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("online", online))
};

}  // namespace protocol
