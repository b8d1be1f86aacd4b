#pragma once
// Payloads of the service's own notifications to the client; name() is the notification type.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// A visitor record's permission download has ended.
struct DownloadPermissionNotifyData : IWebsocketData {
    std::string guid;         // the visitor record's GUID
    std::string accessGroup;  // the record's access-group names joined by ","
    int32_t result = 0;       // 1 all devices took it, 2 some failed, 3 all failed or none

    const char* name() const override { return "downloadPermission"; }
    VS_JSON_RECORD(DownloadPermissionNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("accessgroup", accessGroup),
                   VS_FIELD("result", result))
};

// An appointment was deleted; the automatic check-out sends an empty code.
struct AppointmentDeleteNotifyData : IWebsocketData {
    std::string authCode;

    const char* name() const override { return "appointmentDeleted"; }
    VS_JSON_RECORD(AppointmentDeleteNotifyData, VS_FIELD("authCode", authCode))
};

// Known to the record registry; the service neither sends it nor acts on it.
struct GroupDeviceChangedNotifyData : IWebsocketData {
    std::vector<std::string> accessGroupList;

    const char* name() const override { return "groupDeviceChanged"; }
    VS_JSON_RECORD(GroupDeviceChangedNotifyData, VS_FIELD("accessGroupList", accessGroupList))
};

}  // namespace protocol
