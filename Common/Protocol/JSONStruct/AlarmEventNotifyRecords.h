#pragma once
// Notifications about alarms and device events: an alarm with its linkage actions, an alarm's
// picture addresses, an alarm or event message with its event configuration, an alarm image,
// the processing of an alarm, a device's card record and notice receipt, and a synchronised
// event message.
//
// Visitor terminals report their events through "alarmMessage": the service picks the task by
// alarmContent.eventType (1602, 1603, 1604), parses the terminal's event from
// alarmContent.detail and answers the device alarmContent.deviceGuid. Every other code (alarm
// and event types, states, categories, directions, verify modes, identity-card codes) is the
// framework's and the devices'; the records carry them unchanged.

#include "JSONStruct/NotificationCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// ---- "alarmMsg" ------------------------------------------------------------------------

// Pulse number keyed "pluseNo" here (but "pulseNo" in AlarmPicUrlNotifyData); "occurTime" is a
// text here (but a number in the event contents below).
struct AlarmInfo : IWebsocketData {
    std::string alarmGuid;
    std::string objectGuid;
    int32_t objectType = 0;
    std::string objectName;
    std::string deviceGuid;
    int32_t deviceCategory = 0;
    std::string deviceName;
    std::string occurTime;
    int32_t alarmType = 0;
    std::string alarmDetailInfo;
    int32_t pluseNo = 0;
    int32_t alarmState = 0;

    VS_JSON_RECORD(AlarmInfo,
                   VS_FIELD("alarmGuid", alarmGuid),
                   VS_FIELD("objectGuid", objectGuid),
                   VS_FIELD("objectType", objectType),
                   VS_FIELD("objectName", objectName),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("deviceCategory", deviceCategory),
                   VS_FIELD("deviceName", deviceName),
                   VS_FIELD("occurTime", occurTime),
                   VS_FIELD("alarmType", alarmType),
                   VS_FIELD("alarmDetailInfo", alarmDetailInfo),
                   VS_FIELD("pluseNo", pluseNo),
                   VS_FIELD("alarmState", alarmState))
};

// What the alarm sets off.
struct LinkAction : IWebsocketData {
    bool enable = false;
    bool voice = false;
    int32_t voiceNo = 0;
    bool email = false;
    bool image = false;
    bool emap = false;
    bool wall = false;
    std::vector<std::string> cameraGuidList;

    VS_JSON_RECORD(LinkAction,
                   VS_FIELD("enable", enable),
                   VS_FIELD("voice", voice),
                   VS_FIELD("voiceNo", voiceNo),
                   VS_FIELD("email", email),
                   VS_FIELD("image", image),
                   VS_FIELD("emap", emap),
                   VS_FIELD("wall", wall),
                   VS_FIELD("cameraGuidList", cameraGuidList))
};

struct AlarmMsgNotifyData : IWebsocketData {
    AlarmInfo alarmInfo;
    LinkAction linkAction;

    VS_NOTIFY_TYPE("alarmMsg")
    VS_JSON_RECORD(AlarmMsgNotifyData,
                   VS_FIELD("alarmInfo", alarmInfo),
                   VS_FIELD("linkAction", linkAction))
};

// ---- "alarmPicUrl" ---------------------------------------------------------------------

struct AlarmPicUrlNotifyData : IWebsocketData {
    std::string alarmGuid;
    int32_t pulseNo = 0;
    std::string code = "0-0";
    std::string cameraGuid;
    std::vector<std::string> pictureUrlList;

    VS_NOTIFY_TYPE("alarmPicUrl")
    VS_JSON_RECORD(AlarmPicUrlNotifyData,
                   VS_FIELD("alarmGuid", alarmGuid),
                   VS_FIELD("pulseNo", pulseNo),
                   VS_FIELD("code", code),
                   VS_FIELD("cameraGuid", cameraGuid),
                   VS_FIELD("pictureUrlList", pictureUrlList))
};

// ---- parts shared by "alarmMessage" and "syncEventMessage" -----------------------------

// The event and the object and device it concerns; "occurTime" and "receiveTime" are numbers.
struct EventSourceFields : IWebsocketData {
    std::string guid;
    int32_t alarmState = 0;
    int32_t eventType = 0;  // 1602, 1603, 1604: a visitor terminal's event
    int32_t occurTime = 0;
    int32_t receiveTime = 0;
    std::string detail;     // a visitor terminal's event as JSON text
    std::string objectGuid;
    int32_t objectType = 0;
    std::string objectName;
    std::string deviceGuid;  // the device that reported the event
    int32_t deviceCategory = 0;

    VS_JSON_RECORD(EventSourceFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("alarmState", alarmState),
                   VS_FIELD("eventType", eventType),
                   VS_FIELD("occurTime", occurTime),
                   VS_FIELD("receiveTime", receiveTime),
                   VS_FIELD("detail", detail),
                   VS_FIELD("objectGuid", objectGuid),
                   VS_FIELD("objectType", objectType),
                   VS_FIELD("objectName", objectName),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("deviceCategory", deviceCategory))
};

// The alarm host's side of an event.
struct AlarmHostFields : IWebsocketData {
    int32_t cidCode = 0;
    int32_t cidEventType = 0;
    int32_t zoneNo = 0;
    std::string zoneName;
    int32_t subsystemNo = 0;
    std::string subsystemName;
    std::string userName;
    int32_t userType = 0;

    VS_JSON_RECORD(AlarmHostFields,
                   VS_FIELD("cidCode", cidCode),
                   VS_FIELD("cidEventType", cidEventType),
                   VS_FIELD("zoneNo", zoneNo),
                   VS_FIELD("zoneName", zoneName),
                   VS_FIELD("subsystemNo", subsystemNo),
                   VS_FIELD("subsystemName", subsystemName),
                   VS_FIELD("userName", userName),
                   VS_FIELD("userType", userType))
};

// Who passed with which card at which reader and door; "orgnization" as the framework spells it.
struct CardPassFields : IWebsocketData {
    std::string cardNo;
    std::string peopleGuid;
    std::string peopleName;
    std::string orgnizationGuid;
    std::string orgnizationName;
    std::string cardReaderGuid;
    std::string cardReaderName;
    std::string doorGuid;
    std::string doorName;

    VS_JSON_RECORD(CardPassFields,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("peopleGuid", peopleGuid),
                   VS_FIELD("peopleName", peopleName),
                   VS_FIELD("orgnizationGuid", orgnizationGuid),
                   VS_FIELD("orgnizationName", orgnizationName),
                   VS_FIELD("cardReaderGuid", cardReaderGuid),
                   VS_FIELD("cardReaderName", cardReaderName),
                   VS_FIELD("doorGuid", doorGuid),
                   VS_FIELD("doorName", doorName))
};

// An identity card read at a door. Kind makes the two records that carry one types of their own.
template <class Kind>
struct IdCardFields : IWebsocketData {
    std::string guid;
    std::string holderName;  // "name"
    std::string birth;
    std::string address;
    std::string idNum;
    std::string issuingAuthority;
    std::string startDate;
    std::string endDate;
    int32_t sex = 0;
    int32_t nation = 0;
    int32_t termOfValidity = 0;

    VS_JSON_RECORD(IdCardFields,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", holderName),
                   VS_FIELD("birth", birth),
                   VS_FIELD("address", address),
                   VS_FIELD("idNum", idNum),
                   VS_FIELD("issuingAuthority", issuingAuthority),
                   VS_FIELD("startDate", startDate),
                   VS_FIELD("endDate", endDate),
                   VS_FIELD("sex", sex),
                   VS_FIELD("nation", nation),
                   VS_FIELD("termOfValidity", termOfValidity))
};

// ---- "alarmMessage" --------------------------------------------------------------------

struct ImageGuidInfo : IWebsocketData {
    int32_t imageType = 0;

    VS_JSON_RECORD(ImageGuidInfo, VS_FIELD("imageType", imageType))
};

// "linkCameraList" is a single text, not a list.
struct AlarmHostRelated : AlarmHostFields {
    std::string linkCameraList;

    VS_JSON_RECORD(AlarmHostRelated,
                   VS_JSON_RECORD_BASE(AlarmHostFields),
                   VS_FIELD("linkCameraList", linkCameraList))
};

struct IdCard : IdCardFields<IdCard> {
    using IdCardFields::IdCardFields;
};

// "ThermometryUnit", "Mask" and "Helmet" begin with a capital, as the framework spells them.
struct AccessControlRelated : CardPassFields {
    std::string jobNo;
    std::string temperatureValue;
    int32_t ThermometryUnit = 0;
    int32_t temOver = 0;
    int32_t direction = 0;
    int32_t attendanceStatus = 0;
    int32_t statusValue = 0;
    int32_t eventType = 0;
    int32_t currentVerifyMode = 0;
    int32_t Mask = 1;
    IdCard idCard;
    int32_t Helmet = 0;
    std::string customName;

    VS_JSON_RECORD(AccessControlRelated,
                   VS_JSON_RECORD_BASE(CardPassFields),
                   VS_FIELD("jobNo", jobNo),
                   VS_FIELD("temperatureValue", temperatureValue),
                   VS_FIELD("ThermometryUnit", ThermometryUnit),
                   VS_FIELD("temOver", temOver),
                   VS_FIELD("direction", direction),
                   VS_FIELD("attendanceStatus", attendanceStatus),
                   VS_FIELD("statusValue", statusValue),
                   VS_FIELD("eventType", eventType),
                   VS_FIELD("currentVerifyMode", currentVerifyMode),
                   VS_FIELD("Mask", Mask),
                   VS_FIELD("idCard", idCard),
                   VS_FIELD("Helmet", Helmet),
                   VS_FIELD("customName", customName))
};

// The content of an alarm or event message.
struct AlarmContent : EventSourceFields {
    int32_t deviceType = 0;
    std::string deviceName;
    std::string hddName;
    std::vector<std::string> imageGuidList;
    std::vector<ImageGuidInfo> imageGuidInfoList;
    std::string custom;
    std::string custom2;
    std::string custom3;
    std::string custom4;
    AlarmHostRelated alarmHostRelated;
    AccessControlRelated accessControlRelated;

    VS_JSON_RECORD(AlarmContent,
                   VS_JSON_RECORD_BASE(EventSourceFields),
                   VS_FIELD("deviceType", deviceType),
                   VS_FIELD("deviceName", deviceName),
                   VS_FIELD("hddName", hddName),
                   VS_FIELD("imageGuidList", imageGuidList),
                   VS_FIELD("imageGuidInfoList", imageGuidInfoList),
                   VS_FIELD("custom", custom),
                   VS_FIELD("custom2", custom2),
                   VS_FIELD("custom3", custom3),
                   VS_FIELD("custom4", custom4),
                   VS_FIELD("alarmHostRelated", alarmHostRelated),
                   VS_FIELD("accessControlRelated", accessControlRelated))
};

// "PtzChannel", "PtzType", "PtzPreset" and "PtzGuid" begin with a capital.
struct EventConfig : IWebsocketData {
    int32_t priority = 0;
    std::vector<std::string> cameraGuidList;
    std::string PtzChannel;
    std::string PtzType;
    std::string PtzPreset;
    std::string PtzGuid;

    VS_JSON_RECORD(EventConfig,
                   VS_FIELD("priority", priority),
                   VS_FIELD("cameraGuidList", cameraGuidList),
                   VS_FIELD("PtzChannel", PtzChannel),
                   VS_FIELD("PtzType", PtzType),
                   VS_FIELD("PtzPreset", PtzPreset),
                   VS_FIELD("PtzGuid", PtzGuid))
};

// The framework's alarm or event message; the one notification of this file the service acts on.
struct AlarmMessageNotifyData : IWebsocketData {
    AlarmContent alarmContent;
    EventConfig eventConfig;

    VS_NOTIFY_TYPE("alarmMessage")
    VS_JSON_RECORD(AlarmMessageNotifyData,
                   VS_FIELD("alarmContent", alarmContent),
                   VS_FIELD("eventConfig", eventConfig))
};

// ---- "alarmImage", "prosessingAlarm", "cardRecord", "noticeReceipt" --------------------

struct ImageInfo : IWebsocketData {
    std::string guid;
    std::string alarmGuid;
    std::string url;
    std::string code;

    VS_JSON_RECORD(ImageInfo,
                   VS_FIELD("guid", guid),
                   VS_FIELD("alarmGuid", alarmGuid),
                   VS_FIELD("url", url),
                   VS_FIELD("code", code))
};

struct AlarmImageNotifyData : IWebsocketData {
    ImageInfo imageInfo;

    VS_NOTIFY_TYPE("alarmImage")
    VS_JSON_RECORD(AlarmImageNotifyData, VS_FIELD("imageInfo", imageInfo))
};

// "username" all in lower case here.
struct ProcessingInfo : IWebsocketData {
    std::string alarmGuid;
    std::string username;
    std::string time;
    std::string processedInfo;

    VS_JSON_RECORD(ProcessingInfo,
                   VS_FIELD("alarmGuid", alarmGuid),
                   VS_FIELD("username", username),
                   VS_FIELD("time", time),
                   VS_FIELD("processedInfo", processedInfo))
};

// The type is spelled "prosessingAlarm", its member "processingInfo".
struct ProsessingAlarmNotifyData : IWebsocketData {
    ProcessingInfo processingInfo;

    VS_NOTIFY_TYPE("prosessingAlarm")
    VS_JSON_RECORD(ProsessingAlarmNotifyData, VS_FIELD("processingInfo", processingInfo))
};

struct CardRecordNotifyData : IWebsocketData {
    std::string deviceGuid;
    std::string controlInfo;

    VS_NOTIFY_TYPE("cardRecord")
    VS_JSON_RECORD(CardRecordNotifyData,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("controlInfo", controlInfo))
};

struct NoticeReceiptNotifyData : IWebsocketData {
    std::string deviceGuid;
    std::string noticeId;

    VS_NOTIFY_TYPE("noticeReceipt")
    VS_JSON_RECORD(NoticeReceiptNotifyData,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("noticeId", noticeId))
};

// ---- "syncEventMessage" ----------------------------------------------------------------

// The alarm host's side without "linkCameraList".
struct SyncEventHostRelated : AlarmHostFields {
    using AlarmHostFields::AlarmHostFields;
};

struct SyncEventIdCard : IdCardFields<SyncEventIdCard> {
    using IdCardFields::IdCardFields;
};

struct SyncAccessControlRelated : CardPassFields {
    int32_t direction = 0;
    int32_t attendanceStatus = 0;
    int32_t statusValue = 0;
    int32_t eventType = 0;
    SyncEventIdCard syncEventIdCard;

    VS_JSON_RECORD(SyncAccessControlRelated,
                   VS_JSON_RECORD_BASE(CardPassFields),
                   VS_FIELD("direction", direction),
                   VS_FIELD("attendanceStatus", attendanceStatus),
                   VS_FIELD("statusValue", statusValue),
                   VS_FIELD("eventType", eventType),
                   VS_FIELD("syncEventIdCard", syncEventIdCard))
};

// No "deviceType", "imageGuidInfoList", "custom3" or "custom4".
struct SyncEventContent : EventSourceFields {
    std::string deviceName;
    std::string hddName;
    std::vector<std::string> imageGuidList;
    std::string custom;
    std::string custom2;
    SyncEventHostRelated syncEventHostRelated;
    SyncAccessControlRelated syncAccessControlRelated;

    VS_JSON_RECORD(SyncEventContent,
                   VS_JSON_RECORD_BASE(EventSourceFields),
                   VS_FIELD("deviceName", deviceName),
                   VS_FIELD("hddName", hddName),
                   VS_FIELD("imageGuidList", imageGuidList),
                   VS_FIELD("custom", custom),
                   VS_FIELD("custom2", custom2),
                   VS_FIELD("syncEventHostRelated", syncEventHostRelated),
                   VS_FIELD("syncAccessControlRelated", syncAccessControlRelated))
};

struct SyncEventConfig : IWebsocketData {
    int32_t priority = 0;
    std::vector<std::string> cameraGuidList;

    VS_JSON_RECORD(SyncEventConfig,
                   VS_FIELD("priority", priority),
                   VS_FIELD("cameraGuidList", cameraGuidList))
};

struct SyncEventMessageNotifyData : IWebsocketData {
    SyncEventContent syncEventContent;
    SyncEventConfig syncEventConfig;

    VS_NOTIFY_TYPE("syncEventMessage")
    VS_JSON_RECORD(SyncEventMessageNotifyData,
                   VS_FIELD("syncEventContent", syncEventContent),
                   VS_FIELD("syncEventConfig", syncEventConfig))
};

}  // namespace protocol
