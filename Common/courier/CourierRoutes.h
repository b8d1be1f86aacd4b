#pragma once

#include <string>

#include "courier/IHTTPClient.h"

// The one table of the framework's services that the communication layer addresses: for each
// typed request its URL path, method, body format, time-out and whether a busy link is retried.
// The component side (the *Comm classes) sends by it and the host side answers by it, so a new
// typed request is one row here plus its class. docs/courier.md describes every row.
namespace courier {

// The "method" of a request, sent as its decimal text.
enum HttpMethod : int {
    HTTP_GET = 0,
    HTTP_POST = 1,
    HTTP_PUT = 2,
    HTTP_DELETE = 3,
};

// The typed requests, one a row of kRoutes.
enum class RequestKind {
    ComponentRegister,   // CComponentRegisterComm
    PermissionRegister,  // CPermissionRegisterComm
    GetComponentID,      // CGetComponentIDComm
    Messages,            // CMessagesComm
    AccessBatchPassThrough,  // accessParamComm::batchPassThroughRequest
    AccessDagPassThrough,    // accessParamComm::dagThroughRequest
    VisitorDagPassThrough,   // VisitorDagComm::dagThroughRequest
    FindPersonByCardNo,      // InternalFindPersonbyCardNoComm
    AccessTotalCapability,   // accessCapabilityComm::requestTotalCapability
    AccessAcsCapability,     // accessCapabilityComm::requestAcsCapability
    PicStorage,              // CInternalCGetPicFromPicStorage
    DeviceList,              // CInteralGetAllDeviceInfo
    SearchFilterLogs,        // CSearchFilterLogsComm
    LogBackup,               // CLogBackupComm
    AllUserBasicInfo,        // CGetAllUserBasicInfoComm
    DateTimeFormat,          // CGetDateTimeFormat
    LocalFile,               // CLocalFileComm
};

// How a request's record travels in the body.
enum class BodyFormat {
    // {"<record name()>": {...record...}}, printed formatted, as the component's own request
    // bodies travel.
    RecordUnderName,
    // A request to one device: {"deviceGuid": "<the device's guid>", "<record name()>": {...}},
    // printed formatted; the framework passes the record on to that device.
    RecordForDevice,
};

// How the reply comes back.
enum class ReplyFormat {
    // A reply envelope {"code", "msg", "data"} with the content type kJsonContentType; "code"
    // "0-0" (any first number with second number 0) is success; "data" carries the reply
    // record, when the request has one.
    ReturnData,
};

// The wait for a log backup fetch, whose reply may fill a whole frame (VS_IPC_MAX_FRAME, 64 MiB by
// default). A backup of 150,000 entries (170,000 no longer fit one frame) took 8 s from the click
// to the written file through framework-host on the shared development machine (load average
// about 6); this leaves room for a machine many times slower.
constexpr int kLogBackupWaitMs = 120000;

struct Route {
    RequestKind kind;
    const char* name;  // the class (or operation) that sends it, for logs and docs
    const char* path;  // the "url" header
    int method;        // HttpMethod
    BodyFormat body;
    ReplyFormat reply;
    int timeoutMs;     // the wait for the reply, unless the call gives its own
    bool retry;        // a busy link (error 1015) is tried again, up to three attempts in all
};

constexpr Route kRoutes[] = {
    {RequestKind::ComponentRegister, "CComponentRegisterComm",
     "/Orbit/v1/framework/component/register", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
    {RequestKind::PermissionRegister, "CPermissionRegisterComm",
     "/Orbit/v1/framework/permission/register", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
    // Sent only on the session-end path, which must not hold up the log-off: short, no retry.
    {RequestKind::GetComponentID, "CGetComponentIDComm",
     "/Orbit/v1/framework/component/query", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 2000, false},
    {RequestKind::Messages, "CMessagesComm",
     "/Orbit/v1/framework/messages/subscribe", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
    // Device pass-through: the reply's "data" is the device's answer. A single command waits as
    // long as its caller says; the batch exchange, which has no time-out of its own, this long.
    // Requests to a device are sent once: "1015" may mean the framework did not answer in time
    // while the device still carries the request out, and the permission download has its own
    // resend rule for that (docs/permission-download.md).
    {RequestKind::AccessBatchPassThrough, "accessParamComm::batchPassThroughRequest",
     "/Orbit/v1/framework/accessControl/batchPassThrough", HTTP_POST,
     BodyFormat::RecordForDevice, ReplyFormat::ReturnData, 15000, false},
    {RequestKind::AccessDagPassThrough, "accessParamComm::dagThroughRequest",
     "/Orbit/v1/framework/accessControl/passThrough", HTTP_POST,
     BodyFormat::RecordForDevice, ReplyFormat::ReturnData, 15000, false},
    {RequestKind::VisitorDagPassThrough, "VisitorDagComm::dagThroughRequest",
     "/Orbit/v1/framework/visitorTerminal/passThrough", HTTP_POST,
     BodyFormat::RecordForDevice, ReplyFormat::ReturnData, 15000, false},
    // The owner of a card, with the owner's data: the reply's "data" is {"cardInfowithPguid",
    // "personnelResp"}.
    {RequestKind::FindPersonByCardNo, "InternalFindPersonbyCardNoComm",
     "/Orbit/v1/framework/personnel/cardQuery", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
    // A device's capabilities, which the framework reads from the device: the body's record is
    // courier::DeviceCapabilityQuery, the reply's "data" {"AccessControl": {...}}, respectively
    // {"AcsAbility": {...}} (courier/CourierRecords.h).
    {RequestKind::AccessTotalCapability, "accessCapabilityComm::requestTotalCapability",
     "/Orbit/v1/framework/accessControl/capability/accessControl", HTTP_POST,
     BodyFormat::RecordForDevice, ReplyFormat::ReturnData, 15000, false},
    {RequestKind::AccessAcsCapability, "accessCapabilityComm::requestAcsCapability",
     "/Orbit/v1/framework/accessControl/capability/acsAbility", HTTP_POST,
     BodyFormat::RecordForDevice, ReplyFormat::ReturnData, 15000, false},
    // A stored picture: the reply's "data" is {"pictureData": "<the bytes in Base64>"}.
    {RequestKind::PicStorage, "CInternalCGetPicFromPicStorage",
     "/Orbit/v1/framework/picture/storage", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 15000, true},
    // The devices that match a condition: the reply's "data" is {"deviceResponseList": [...]}.
    {RequestKind::DeviceList, "CInteralGetAllDeviceInfo",
     "/Orbit/v1/framework/device/list", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
    // The log viewer's requests. A search gives one page of the logs that match the condition
    // (the reply's "data" is a protocol::LogFilterConditionSupportedData), a backup fetch the
    // entries to back up, all of them. Each is sent once: "1015" may mean that the framework did
    // not answer in time while it still takes the request, and a second copy would only queue
    // behind the first at a store that is already slow. The user waits behind a modal dialog:
    // 10 s for a search; a backup fetch as long as the largest reply a frame carries takes
    // (courier::kLogBackupWaitMs). The requests without a record of their own carry
    // courier::NoCondition.
    {RequestKind::SearchFilterLogs, "CSearchFilterLogsComm",
     "/Orbit/v1/framework/log/search", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, false},
    {RequestKind::LogBackup, "CLogBackupComm",
     "/Orbit/v1/framework/log/backup", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, kLogBackupWaitMs, false},
    // The suite's users: the reply's "data" is {"userInfoList": [...]}. Sent once, as the log
    // requests are: the log viewer fetches it from the same store.
    {RequestKind::AllUserBasicInfo, "CGetAllUserBasicInfoComm",
     "/Orbit/v1/framework/user/basicInfo", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, false},
    // The date and time display formats: {"DateTimeFormat": {"DateFormat", "TimeFormat"}}.
    {RequestKind::DateTimeFormat, "CGetDateTimeFormat",
     "/Orbit/v1/framework/config/dateTimeFormat", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
    // The local path of a log entry's capture or clip: {"localFileResult": {"path"}}.
    {RequestKind::LocalFile, "CLocalFileComm",
     "/Orbit/v1/framework/file/local", HTTP_POST,
     BodyFormat::RecordUnderName, ReplyFormat::ReturnData, 10000, true},
};

// The member of a RecordForDevice body that names the device.
constexpr const char kDeviceGuidKey[] = "deviceGuid";

// The row of kind (every kind has one).
constexpr const Route& route(RequestKind kind) {
    for (const Route& row : kRoutes) {
        if (row.kind == kind) {
            return row;
        }
    }
    return kRoutes[0];  // not reached: every kind has a row (checked by the tests)
}

// The row whose path is exactly url, or null.
inline const Route* findRoute(const std::string& url) {
    for (const Route& row : kRoutes) {
        if (url == row.path) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace courier
