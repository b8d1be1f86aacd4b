#pragma once
// Payloads of the framework's access-group and attendance notifications; name() is the
// notification type. Neither program reads their members: they are parsed when the notification
// arrives and handed to the notify centre.

#include "JSONStruct/NotificationCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// ---- access groups (every type begins with a capital letter) ----

// The group that was added or modified.
struct AccessGroupFields : IWebsocketData {
    std::string accessGroupGuid;
    std::string accessGroupName;

    VS_JSON_RECORD(AccessGroupFields,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("accessGroupName", accessGroupName))
};

struct AccessGroupAddedNotifyData : AccessGroupFields {
    using AccessGroupFields::AccessGroupFields;
    VS_NOTIFY_TYPE("AccessGroupAdded")
};

struct AccessGroupModifyNotifyData : AccessGroupFields {
    using AccessGroupFields::AccessGroupFields;
    VS_NOTIFY_TYPE("AccessGroupModify")
};

struct AccessGroupRemovedNotifyData : IWebsocketData {
    std::string accessGroupGuid;
    bool removed = false;

    VS_NOTIFY_TYPE("AccessGroupRemoved")
    VS_JSON_RECORD(AccessGroupRemovedNotifyData,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("removed", removed))
};

struct AccessGroupScheduleAddedNotifyData : IWebsocketData {
    std::string scheduleGuid;
    std::string scheduleName;
    int32_t scheduleIndex = 0;

    VS_NOTIFY_TYPE("AccessGroupScheduleAdded")
    VS_JSON_RECORD(AccessGroupScheduleAddedNotifyData,
                   VS_FIELD("scheduleGuid", scheduleGuid),
                   VS_FIELD("scheduleName", scheduleName),
                   VS_FIELD("scheduleIndex", scheduleIndex))
};

// The schedule a group now uses.
struct AccessGroupSchedule : IWebsocketData {
    std::string accessGroupGuid;
    std::string scheduleGuid;
    int32_t scheduleIndex = 0;
    std::string scheduleName;

    VS_JSON_RECORD(AccessGroupSchedule,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("scheduleGuid", scheduleGuid),
                   VS_FIELD("scheduleIndex", scheduleIndex),
                   VS_FIELD("scheduleName", scheduleName))
};

struct AccessGroupScheduleChangedNotifyData : IWebsocketData {
    std::vector<AccessGroupSchedule> accessGroupScheduleList;

    VS_NOTIFY_TYPE("AccessGroupScheduleChanged")
    VS_JSON_RECORD(AccessGroupScheduleChangedNotifyData,
                   VS_FIELD("accessGroupScheduleList", accessGroupScheduleList))
};

struct AccessGroupGuid : IWebsocketData {
    std::string accessGroupGuid;

    VS_JSON_RECORD(AccessGroupGuid, VS_FIELD("accessGroupGuid", accessGroupGuid))
};

// A schedule removed from the listed groups; the list comes first.
struct AccessGroupScheduleRemovedNotifyData : IWebsocketData {
    std::vector<AccessGroupGuid> accessGroupGuidList;
    std::string scheduleGuid;

    VS_NOTIFY_TYPE("AccessGroupScheduleRemoved")
    VS_JSON_RECORD(AccessGroupScheduleRemovedNotifyData,
                   VS_FIELD("accessGroupGuidList", accessGroupGuidList),
                   VS_FIELD("scheduleGuid", scheduleGuid))
};

// An object (a door or a person) removed from a group.
struct ObjectGuid : IWebsocketData {
    std::string accessGroupGuid;
    std::string objectGuid;

    VS_JSON_RECORD(ObjectGuid,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("objectGuid", objectGuid))
};

struct AccessGroupObjectRemovedNotifyData : IWebsocketData {
    std::vector<ObjectGuid> objectGuidList;

    VS_NOTIFY_TYPE("AccessGroupObjectRemoved")
    VS_JSON_RECORD(AccessGroupObjectRemovedNotifyData, VS_FIELD("objectGuidList", objectGuidList))
};

// The group's key here is "accessGroupObjectGuid", not "accessGroupGuid"; the flag is written
// before the name.
struct AccessGroupObject : IWebsocketData {
    std::string accessGroupObjectGuid;
    std::string objectGuid;
    std::string objectName;
    bool accessObjectChanged = false;

    VS_JSON_RECORD(AccessGroupObject,
                   VS_FIELD("accessGroupObjectGuid", accessGroupObjectGuid),
                   VS_FIELD("objectGuid", objectGuid),
                   VS_FIELD("accessObjectChanged", accessObjectChanged),
                   VS_FIELD("objectName", objectName))
};

struct AccessGroupObjectChangedNotifyData : IWebsocketData {
    std::vector<AccessGroupObject> accessGroupObjectList;

    VS_NOTIFY_TYPE("AccessGroupObjectChanged")
    VS_JSON_RECORD(AccessGroupObjectChangedNotifyData,
                   VS_FIELD("accessGroupObjectList", accessGroupObjectList))
};

// "showStateOnFrame" is written as the number 1 or 0; the other two flags as true or false.
struct AccessGroupState : IWebsocketData {
    std::string accessGroupGuid;
    bool personChanged = false;
    bool objectChanged = false;
    int32_t accessGroupState = 0;
    bool showStateOnFrame = true;

    VS_JSON_RECORD(AccessGroupState,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("personChanged", personChanged),
                   VS_FIELD("objectChanged", objectChanged),
                   VS_FIELD("accessGroupState", accessGroupState),
                   VS_FIELD("showStateOnFrame", showStateOnFrame).asNumber())
};

struct AccessGroupStateChangedNotifyData : IWebsocketData {
    std::vector<AccessGroupState> accessGroupStateList;

    VS_NOTIFY_TYPE("AccessGroupStateChanged")
    VS_JSON_RECORD(AccessGroupStateChangedNotifyData,
                   VS_FIELD("accessGroupStateList", accessGroupStateList))
};

struct AccessGroupPersonName : IWebsocketData {
    std::string accessGroupGuid;
    std::string personGuid;
    std::string personName;

    VS_JSON_RECORD(AccessGroupPersonName,
                   VS_FIELD("accessGroupGuid", accessGroupGuid),
                   VS_FIELD("personGuid", personGuid),
                   VS_FIELD("personName", personName))
};

// The list key begins with a capital letter.
struct AccessGroupPersonNameChangedNotifyData : IWebsocketData {
    std::vector<AccessGroupPersonName> AccessGroupPersonNameList;

    VS_NOTIFY_TYPE("AccessGroupPersonNameChanged")
    VS_JSON_RECORD(AccessGroupPersonNameChangedNotifyData,
                   VS_FIELD("AccessGroupPersonNameList", AccessGroupPersonNameList))
};

// How one person's (or card's) access parameters were configured.
struct ReturnDetail : IWebsocketData {
    std::string personGuid;
    std::string card;
    int32_t state = 0;

    VS_JSON_RECORD(ReturnDetail,
                   VS_FIELD("personGuid", personGuid),
                   VS_FIELD("card", card),
                   VS_FIELD("state", state))
};

struct AccessParamConfigFinishedNotifyData : IWebsocketData {
    std::vector<ReturnDetail> returnDetailList;

    VS_NOTIFY_TYPE("AccessParamConfigFinished")
    VS_JSON_RECORD(AccessParamConfigFinishedNotifyData,
                   VS_FIELD("returnDetailList", returnDetailList))
};

struct AccessPersonRemoved : IWebsocketData {
    std::string deviceGuid;
    std::string personGuid;

    VS_JSON_RECORD(AccessPersonRemoved,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("personGuid", personGuid))
};

// The list key begins with a capital letter.
struct AccessPersonRemovedNotifyData : IWebsocketData {
    std::vector<AccessPersonRemoved> AccessPersonRemovedList;

    VS_NOTIFY_TYPE("AccessPersonRemoved")
    VS_JSON_RECORD(AccessPersonRemovedNotifyData,
                   VS_FIELD("AccessPersonRemovedList", AccessPersonRemovedList))
};

struct AccessCardRemoved : IWebsocketData {
    std::string deviceGuid;
    std::string cardNo;
    std::string personGuid;

    VS_JSON_RECORD(AccessCardRemoved,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("personGuid", personGuid))
};

// The list key begins with a capital letter.
struct AccessCardRemovedNotifyData : IWebsocketData {
    std::vector<AccessCardRemoved> AccessCardRemovedList;

    VS_NOTIFY_TYPE("AccessCardRemoved")
    VS_JSON_RECORD(AccessCardRemovedNotifyData,
                   VS_FIELD("AccessCardRemovedList", AccessCardRemovedList))
};

struct AccessBatchPersonProcNotifyData : IWebsocketData {
    bool startBatchProc = false;

    VS_NOTIFY_TYPE("AccessBatchPersonProc")
    VS_JSON_RECORD(AccessBatchPersonProcNotifyData, VS_FIELD("startBatchProc", startBatchProc))
};

// ---- time and attendance ----
namespace attendancecommon {

// "type" and "state" are texts.
struct CalculateStateChangeNotifyData : IWebsocketData {
    std::string occurTime;
    std::string type;
    std::string state;
    int32_t detailCount = 0;

    VS_NOTIFY_TYPE("calculateStateChange")
    VS_JSON_RECORD(CalculateStateChangeNotifyData,
                   VS_FIELD("occurTime", occurTime),
                   VS_FIELD("type", type),
                   VS_FIELD("state", state),
                   VS_FIELD("detailCount", detailCount))
};

struct MailSendingNotifyData : IWebsocketData {
    std::string customReportGuid;
    std::string reportType;
    std::string mailAddress;
    std::string reportName;

    VS_NOTIFY_TYPE("mailSending")
    VS_JSON_RECORD(MailSendingNotifyData,
                   VS_FIELD("customReportGuid", customReportGuid),
                   VS_FIELD("reportType", reportType),
                   VS_FIELD("mailAddress", mailAddress),
                   VS_FIELD("reportName", reportName))
};

// A result: an error code as a number and as text, with its description.
struct GeneralNotifyData : IWebsocketData {
    int32_t iErrorCode = 0;
    std::string strErrorCode;
    std::string strDescription;

    VS_NOTIFY_TYPE("generalNotifyData")
    VS_JSON_RECORD(GeneralNotifyData,
                   VS_FIELD("iErrorCode", iErrorCode),
                   VS_FIELD("strErrorCode", strErrorCode),
                   VS_FIELD("strDescription", strDescription))
};

struct AttendanceCorrectCheckNotifyData : IWebsocketData {
    std::string state;

    VS_NOTIFY_TYPE("attendanceCorrectCheck")
    VS_JSON_RECORD(AttendanceCorrectCheckNotifyData, VS_FIELD("state", state))
};

}  // namespace attendancecommon
}  // namespace protocol
