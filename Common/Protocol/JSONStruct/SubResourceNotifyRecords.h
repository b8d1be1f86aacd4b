#pragma once
// Payloads of the framework's notifications about the resources of a device (channels, alarm
// inputs and outputs, radars, doors, card readers, lane controllers, relays, partitions, zones),
// about SMS resources, about a device's tasks and about the rules of a task; name() is the
// notification type. Neither program reads their members. A resource is named by "guid" and the
// device that holds it by "deviceGuid"; a rule's task by "taskGuid". A member for a "name" key
// has a longer identifier: name() is the notification type.

#include "JSONStruct/NotificationCommon.h"

#include <cstdint>
#include <string>

namespace protocol {

// ---- a resource added or removed, renamed, or gone on- or offline ----

struct DeviceResourceFields : IWebsocketData {
    std::string guid;
    std::string deviceGuid;

    VS_JSON_RECORD(DeviceResourceFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid))
};

struct ChannelAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("channelAdded")
};

struct ChannelRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("channelRemoved")
};

struct AlarmInputAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("alarmInputAdded")
};

struct AlarmInputRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("alarmInputRemoved")
};

struct AlarmOutputAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("alarmOutputAdded")
};

struct AlarmOutputRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("alarmOutputRemoved")
};

struct RadarAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("radarAdded")
};

struct RadarRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("radarRemoved")
};

struct DoorAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("doorAdded")
};

struct DoorRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("doorRemoved")
};

struct CardReaderAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("cardReaderAdded")
};

struct CardReaderRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("cardReaderRemoved")
};

struct LaneControllerAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("laneControllerAdded")
};

struct LaneControllerRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("laneControllerRemoved")
};

struct RelayAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("relayAdded")
};

struct RelayRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("relayRemoved")
};

struct PartitionAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("partitionAdded")
};

struct PartitionRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("partitionRemoved")
};

struct ZoneAddedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("zoneAdded")
};

struct ZoneRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("zoneRemoved")
};

struct TaskRemovedNotifyData : DeviceResourceFields {
    using DeviceResourceFields::DeviceResourceFields;
    VS_NOTIFY_TYPE("taskRemoved")
};

struct ResourceNameFields : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    std::string resourceName;  // "name", the new name

    VS_JSON_RECORD(ResourceNameFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("name", resourceName))
};

struct ChannelNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("channelNameChanged")
};

struct AlarmInputNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("alarmInputNameChanged")
};

struct AlarmOutputNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("alarmOutputNameChanged")
};

struct RadarNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("radarNameChanged")
};

struct DoorNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("doorNameChanged")
};

struct CardReaderNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("cardReaderNameChanged")
};

struct PartitionNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("partitionNameChanged")
};

struct ZoneNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("zoneNameChanged")
};

struct TaskNameChangedNotifyData : ResourceNameFields {
    using ResourceNameFields::ResourceNameFields;
    VS_NOTIFY_TYPE("taskNameChanged")
};

struct ResourceOnlineFields : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    bool online = false;

    VS_JSON_RECORD(ResourceOnlineFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("online", online))
};

struct ChannelOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("channelOnlineState")
};

struct AlarmInputOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("alarmInputOnlineState")
};

struct AlarmOutputOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("alarmOutputOnlineState")
};

struct RadarOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("radarOnlineState")
};

struct DoorOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("doorOnlineState")
};

struct CardReaderOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("cardReaderOnlineState")
};

struct LaneControllerOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("laneControllerOnlineState")
};

struct RelayOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("relayOnlineState")
};

struct PartitionOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("partitionOnlineState")
};

struct ZoneOnlineStateNotifyData : ResourceOnlineFields {
    using ResourceOnlineFields::ResourceOnlineFields;
    VS_NOTIFY_TYPE("zoneOnlineState")
};

// ---- the other resource changes ----

// The device's key here is "deviceGuid " with a trailing blank.
struct ChannelEnableStateNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    bool enable = false;

    VS_NOTIFY_TYPE("channelEnableState")
    VS_JSON_RECORD(ChannelEnableStateNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid ", deviceGuid),
                   VS_FIELD("enable", enable))
};

struct ChannelNoChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    int32_t no = 0;

    VS_NOTIFY_TYPE("channelNoChanged")
    VS_JSON_RECORD(ChannelNoChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("no", no))
};

struct AlarmInputNoChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    int32_t alarmInputNo = 0;

    VS_NOTIFY_TYPE("alarmInputNoChanged")
    VS_JSON_RECORD(AlarmInputNoChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("alarmInputNo", alarmInputNo))
};

// ---- SMS resources ----

struct SmsFields : IWebsocketData {
    std::string guid;
    std::string alias;
    std::string address;
    int32_t port = 0;

    VS_JSON_RECORD(SmsFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("alias", alias),
                   VS_FIELD("address", address),
                   VS_FIELD("port", port))
};

struct SmsAddedNotifyData : SmsFields {
    using SmsFields::SmsFields;
    VS_NOTIFY_TYPE("smsAdded")
};

struct SmsModifiedNotifyData : SmsFields {
    using SmsFields::SmsFields;
    VS_NOTIFY_TYPE("smsModified")
};

struct SmsRemovedNotifyData : IWebsocketData {
    std::string guid;

    VS_NOTIFY_TYPE("smsRemoved")
    VS_JSON_RECORD(SmsRemovedNotifyData, VS_FIELD("guid", guid))
};

// ---- tasks of a device ----

// The channel's key is "channalNo".
struct TaskAddedNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    std::string taskName;  // "name"
    int32_t type = 0;
    bool online = false;
    bool enable = false;
    int32_t channalNo = 0;
    std::string taskID;
    std::string componentID;
    std::string extInfo;

    VS_NOTIFY_TYPE("taskAdded")
    VS_JSON_RECORD(TaskAddedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("name", taskName),
                   VS_FIELD("type", type),
                   VS_FIELD("online", online),
                   VS_FIELD("enable", enable),
                   VS_FIELD("channalNo", channalNo),
                   VS_FIELD("taskID", taskID),
                   VS_FIELD("componentID", componentID),
                   VS_FIELD("extInfo", extInfo))
};

// "id" is a text, "No" (with a capital N) a number.
struct TaskIDChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    std::string id;
    int32_t No = 0;

    VS_NOTIFY_TYPE("taskIDChanged")
    VS_JSON_RECORD(TaskIDChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("id", id),
                   VS_FIELD("No", No))
};

// The online flag's key is "oline".
struct TaskStateChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string deviceGuid;
    bool oline = false;
    bool enable = false;

    VS_NOTIFY_TYPE("taskStateChanged")
    VS_JSON_RECORD(TaskStateChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("oline", oline),
                   VS_FIELD("enable", enable))
};

// ---- rules of a task ----

struct RuleFields : IWebsocketData {
    std::string guid;
    std::string taskGuid;

    VS_JSON_RECORD(RuleFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("taskGuid", taskGuid))
};

struct RuleAddedNotifyData : RuleFields {
    using RuleFields::RuleFields;
    VS_NOTIFY_TYPE("ruleAdded")
};

struct RuleRemovedNotifyData : RuleFields {
    using RuleFields::RuleFields;
    VS_NOTIFY_TYPE("ruleRemoved")
};

struct RuleIDChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string taskGuid;
    std::string id;

    VS_NOTIFY_TYPE("ruleIDChanged")
    VS_JSON_RECORD(RuleIDChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("taskGuid", taskGuid),
                   VS_FIELD("id", id))
};

struct RuleNameChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string taskGuid;
    std::string ruleName;  // "name"

    VS_NOTIFY_TYPE("ruleNameChanged")
    VS_JSON_RECORD(RuleNameChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("taskGuid", taskGuid),
                   VS_FIELD("name", ruleName))
};

struct RuleEventTypeChangedNotifyData : IWebsocketData {
    std::string guid;
    std::string taskGuid;
    std::string eventType;

    VS_NOTIFY_TYPE("ruleEventTypeChanged")
    VS_JSON_RECORD(RuleEventTypeChangedNotifyData,
                   VS_FIELD("guid", guid),
                   VS_FIELD("taskGuid", taskGuid),
                   VS_FIELD("eventType", eventType))
};

}  // namespace protocol
