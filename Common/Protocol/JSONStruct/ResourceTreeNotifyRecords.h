#pragma once
// Notifications about the framework's resource tree (groups and the elements they hold) and a
// few system conditions: a device that could not join a group, network performance, a
// synchronisation run, too little space for the automatic backup, a change of the users that
// the logs concern, the cloud peer-to-peer region. Sequence numbers, element types, resource
// numbers and the codes are the framework's; the records carry them unchanged. A member keyed
// "name" is named after what it names, since name() gives the notification type.

#include "JSONStruct/NotificationCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

struct GroupAddedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupName;
    int32_t sequence = 0;
    bool byDevice = false;

    VS_NOTIFY_TYPE("groupAdded")
    VS_JSON_RECORD(GroupAddedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", groupName),
                   VS_FIELD("sequence", sequence),
                   VS_FIELD("byDevice", byDevice))
};

struct GroupRemovedNotifyData : IWebsocketData {
    std::string guid;

    VS_NOTIFY_TYPE("groupRemoved")
    VS_JSON_RECORD(GroupRemovedNotifyData, VS_FIELD("guid", guid))
};

struct GroupNameChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupName;

    VS_NOTIFY_TYPE("groupNameChanged")
    VS_JSON_RECORD(GroupNameChangedNotifyData, VS_FIELD("guid", guid), VS_FIELD("name", groupName))
};

struct GroupOrderChangedNotifyData : IWebsocketData {
    std::string guid;
    int32_t sequence = 0;

    VS_NOTIFY_TYPE("groupOrderChanged")
    VS_JSON_RECORD(GroupOrderChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("sequence", sequence))
};

struct ElementNameChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    std::string elementName;
    int32_t type = 0;

    VS_NOTIFY_TYPE("elementNameChanged")
    VS_JSON_RECORD(ElementNameChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("name", elementName),
                   VS_FIELD("type", type))
};

struct ElementAddedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    std::string elementName;
    int32_t sequence = 0;
    int32_t type = 0;
    bool byDevice = false;

    VS_NOTIFY_TYPE("elementAdded")
    VS_JSON_RECORD(ElementAddedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("name", elementName),
                   VS_FIELD("sequence", sequence),
                   VS_FIELD("type", type),
                   VS_FIELD("byDevice", byDevice))
};

struct ElementRemovedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    int32_t type = 0;

    VS_NOTIFY_TYPE("elementRemoved")
    VS_JSON_RECORD(ElementRemovedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("type", type))
};

struct ElementOrderChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    int32_t sequence = 0;

    VS_NOTIFY_TYPE("elementOrderChanged")
    VS_JSON_RECORD(ElementOrderChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("sequence", sequence))
};

struct ElementOnlineChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    bool online = false;

    VS_NOTIFY_TYPE("elementOnlineChanged")
    VS_JSON_RECORD(ElementOnlineChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("online", online))
};

struct ElementEnableChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    bool enable = false;

    VS_NOTIFY_TYPE("elementEnableChanged")
    VS_JSON_RECORD(ElementEnableChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("enable", enable))
};

struct ElementExtInfoChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    std::string extInfo;

    VS_NOTIFY_TYPE("elementExtInfoChanged")
    VS_JSON_RECORD(ElementExtInfoChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("extInfo", extInfo))
};

struct ElementResourceNoChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    int32_t resourceNo = 0;

    VS_NOTIFY_TYPE("elementResourceNoChanged")
    VS_JSON_RECORD(ElementResourceNoChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("resourceNo", resourceNo))
};

struct ElementResourceIDChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string groupGuid;
    std::string resourceID;

    VS_NOTIFY_TYPE("elementResourceIDChanged")
    VS_JSON_RECORD(ElementResourceIDChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("groupGuid", groupGuid),
                   VS_FIELD("resourceID", resourceID))
};

// The type is "NetworkPerformance" but its value comes under "NetPerformance".
struct NetworkPerformanceNotifyData : IWebsocketData {
    int32_t NetPerformance = 0;

    VS_NOTIFY_TYPE("NetworkPerformance")
    VS_JSON_RECORD(NetworkPerformanceNotifyData, VS_FIELD("NetPerformance", NetPerformance))
};

// A resource of a device that could not be added to a group.
struct FailedResource : IWebsocketData {
    std::string resourceName;

    VS_JSON_RECORD(FailedResource, VS_FIELD("name", resourceName))
};

struct DeviceToGroupFailedNotifyData : IWebsocketData {
    std::string deviceName;  // the device that could not be added
    std::string code;
    std::vector<FailedResource> failedResourceList;

    VS_NOTIFY_TYPE("deviceToGroupFailed")
    VS_JSON_RECORD(DeviceToGroupFailedNotifyData,
                   VS_FIELD("name", deviceName),
                   VS_FIELD("code", code),
                   VS_FIELD("failedResourceList", failedResourceList))
};

struct SynchronizationOperationNotifyData : IWebsocketData {
    std::string time;
    int32_t type = 0;
    std::string deviceName;

    VS_NOTIFY_TYPE("SynchronizationOperation")
    VS_JSON_RECORD(SynchronizationOperationNotifyData,
                   VS_FIELD("time", time),
                   VS_FIELD("type", type),
                   VS_FIELD("deviceName", deviceName))
};

struct AutoBackupNoEnoughSpaceNotifyData : IWebsocketData {
    bool enough = false;

    VS_NOTIFY_TYPE("AutoBackupNoEnoughSpace")
    VS_JSON_RECORD(AutoBackupNoEnoughSpaceNotifyData, VS_FIELD("enough", enough))
};

// The log viewer updates its user list on this type without reading the member.
struct LogUpdateUserInfoNotifyData : IWebsocketData {
    bool updateUser = false;

    VS_NOTIFY_TYPE("LogUpdateUserInfo")
    VS_JSON_RECORD(LogUpdateUserInfoNotifyData, VS_FIELD("updateUser", updateUser))
};

struct CloudP2PRegionNotifyData : IWebsocketData {
    int32_t region = 0;

    VS_NOTIFY_TYPE("cloudP2PRegion")
    VS_JSON_RECORD(CloudP2PRegionNotifyData, VS_FIELD("region", region))
};

}  // namespace protocol
