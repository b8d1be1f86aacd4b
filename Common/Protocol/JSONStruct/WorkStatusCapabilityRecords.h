#pragma once
// What an access-control device supports for its working status, cards, opening by several
// cards, person groups, anti-sneak, the case sensor and multi-door interlocking, and the list of
// functions it names as supported.
//
// Each record stands in the access-control ability record (or in one of these records) under the
// key its name() returns; the texts hold whatever the device writes and are not interpreted.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <string>
#include <vector>

namespace protocol {

// What a case sensor alarm can trigger.
struct CaseSensor : IInboundData {
    std::string triggerHostBuzzer;
    std::string triggerCardReaderBuzzer;
    std::string triggerAlarmOut;
    std::string triggerDoorOpen;
    std::string triggerDoorClose;
    std::string triggerAlarmOutClose;
    std::string triggerAlarmInSetup;
    std::string triggerAlarmInClose;

    const char* name() const override { return "CaseSensor"; }
    VS_JSON_RECORD(CaseSensor,
                   VS_FIELD("triggerHostBuzzer", triggerHostBuzzer),
                   VS_FIELD("triggerCardReaderBuzzer", triggerCardReaderBuzzer),
                   VS_FIELD("triggerAlarmOut", triggerAlarmOut),
                   VS_FIELD("triggerDoorOpen", triggerDoorOpen),
                   VS_FIELD("triggerDoorClose", triggerDoorClose),
                   VS_FIELD("triggerAlarmOutClose", triggerAlarmOutClose),
                   VS_FIELD("triggerAlarmInSetup", triggerAlarmInSetup),
                   VS_FIELD("triggerAlarmInClose", triggerAlarmInClose))
};

// Which working-status items the device reports. Three keys begin with a capital letter.
struct AcsWorkStatusCap : IInboundData {
    std::string doorLogicalStatus;
    DoorStatusCap doorStatus;
    std::string magneticStatus;
    std::string relayStatus;
    std::string caseSensorStatus;
    std::string batteryVoltage;
    std::string batteryLowVoltage;
    std::string powerSupplyStatus;
    std::string multiDoorInterlockStatus;
    std::string antiSneakStatus;
    std::string hostAntiDismantleStatus;
    std::string indicatorLightStatus;
    std::string cardReaderOnlineStatus;
    std::string netReaderOnlineStatus;
    std::string cardReaderAntiDismantleStatus;
    CardReaderVerifyMode cardReaderVerifyMode;
    std::string setupAlarmStatus;
    std::string alarmInStatus;
    std::string alarmOutStatus;
    std::string cardNum;
    FireAlarmStatus fireAlarmStatus;
    BatteryChargeStatus batteryChargeStatus;
    std::string masterChannelControllerStatus;
    std::string slaveChannelControllerStatus;
    AntiSneakServerStatus antiSneakServerStatus;
    std::string whiteFaceNum;
    std::string blackFaceNum;

    const char* name() const override { return "AcsWorkStatus"; }
    VS_JSON_RECORD(AcsWorkStatusCap,
                   VS_FIELD("doorLogicalStatus", doorLogicalStatus),
                   VS_FIELD("doorStatus", doorStatus),
                   VS_FIELD("magneticStatus", magneticStatus),
                   VS_FIELD("relayStatus", relayStatus),
                   VS_FIELD("caseSensorStatus", caseSensorStatus),
                   VS_FIELD("BatteryVoltage", batteryVoltage),
                   VS_FIELD("BatteryLowVoltage", batteryLowVoltage),
                   VS_FIELD("PowerSupplyStatus", powerSupplyStatus),
                   VS_FIELD("multiDoorInterlockStatus", multiDoorInterlockStatus),
                   VS_FIELD("antiSneakStatus", antiSneakStatus),
                   VS_FIELD("hostAntiDismantleStatus", hostAntiDismantleStatus),
                   VS_FIELD("indicatorLightStatus", indicatorLightStatus),
                   VS_FIELD("cardReaderOnlineStatus", cardReaderOnlineStatus),
                   VS_FIELD("netReaderOnlineStatus", netReaderOnlineStatus),
                   VS_FIELD("cardReaderAntiDismantleStatus", cardReaderAntiDismantleStatus),
                   VS_FIELD("cardReaderVerifyMode", cardReaderVerifyMode),
                   VS_FIELD("setupAlarmStatus", setupAlarmStatus),
                   VS_FIELD("alarmInStatus", alarmInStatus),
                   VS_FIELD("alarmOutStatus", alarmOutStatus),
                   VS_FIELD("cardNum", cardNum),
                   VS_FIELD("fireAlarmStatus", fireAlarmStatus),
                   VS_FIELD("batteryChargeStatus", batteryChargeStatus),
                   VS_FIELD("masterChannelControllerStatus", masterChannelControllerStatus),
                   VS_FIELD("slaveChannelControllerStatus", slaveChannelControllerStatus),
                   VS_FIELD("antiSneakServerStatus", antiSneakServerStatus),
                   VS_FIELD("whiteFaceNum", whiteFaceNum),
                   VS_FIELD("blackFaceNum", blackFaceNum))
};

// Multi-door interlocking: the device states nothing more than that the area exists.
struct MultiDoorInterlock : IInboundData {
    const char* name() const override { return "MultiDoorInterlock"; }
    VS_JSON_RECORD(MultiDoorInterlock)
};

struct AntiSneak : IInboundData {
    std::string startCardReaderNo;

    const char* name() const override { return "AntiSneak"; }
    VS_JSON_RECORD(AntiSneak, VS_FIELD("startCardReaderNo", startCardReaderNo))
};

// The card capability (not the person's card of personnelcommon, which has the same name).
struct Card : IInboundData {
    CardNo cardNo;
    ModifyParamType modifyParamType;
    std::string cardValid;
    std::string timeRangeBegin;
    std::string timeRangeEnd;
    CardValidUnit cardValidUnit;
    CardType cardType;
    std::string doorRight;
    std::string leaderCard;
    SwipeNum swipeNum;
    std::string maxBelongGroup;
    CardPassword cardPassword;
    std::string swipeTime;
    OnlyPasswdOpen onlyPasswdOpen;
    EmployeeNoCap employeeNo;
    NameRange nameRange;  // key "name"
    DepartmentNo departmentNo;
    SchedulePlanNo schedulePlanNo;
    SchedulePlanType schedulePlanType;
    // Set only by the text "true"; written as "true" when set and as JSON false otherwise.
    bool isSupportCardModify = false;

    const char* name() const override { return "Card"; }
    VS_JSON_RECORD(Card,
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("modifyParamType", modifyParamType),
                   VS_FIELD("cardValid", cardValid),
                   VS_FIELD("timeRangeBegin", timeRangeBegin),
                   VS_FIELD("timeRangeEnd", timeRangeEnd),
                   VS_FIELD("cardValidUnit", cardValidUnit),
                   VS_FIELD("cardType", cardType),
                   VS_FIELD("doorRight", doorRight),
                   VS_FIELD("leaderCard", leaderCard),
                   VS_FIELD("swipeNum", swipeNum),
                   VS_FIELD("maxBelongGroup", maxBelongGroup),
                   VS_FIELD("cardPassword", cardPassword),
                   VS_FIELD("swipeTime", swipeTime),
                   VS_FIELD("onlyPasswdOpen", onlyPasswdOpen),
                   VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("name", nameRange),
                   VS_FIELD("departmentNo", departmentNo),
                   VS_FIELD("schedulePlanNo", schedulePlanNo),
                   VS_FIELD("schedulePlanType", schedulePlanType),
                   VS_FIELD("isSupportCardModify", isSupportCardModify).setByTrueText().trueAsText())
};

// Opening a door by several cards.
struct MultiCard : IInboundData {
    SwipeIntervalTimeout swipeIntervalTimeout;
    std::string maxMultiCardGroupNum;
    std::string maxGroupCombinationNum;
    std::string remoteOpenDoor;
    std::string offlineVerifyMode;
    std::string maxGroupMember;

    const char* name() const override { return "MultiCard"; }
    VS_JSON_RECORD(MultiCard,
                   VS_FIELD("swipeIntervalTimeout", swipeIntervalTimeout),
                   VS_FIELD("remoteOpenDoor", remoteOpenDoor),
                   VS_FIELD("maxMultiCardGroupNum", maxMultiCardGroupNum),
                   VS_FIELD("maxGroupCombinationNum", maxGroupCombinationNum),
                   VS_FIELD("offlineVerifyMode", offlineVerifyMode),
                   VS_FIELD("maxGroupMember", maxGroupMember))
};

// The accuracy of a person group's validity times, down to the second; its name is shared with
// the door plans' three-member time accuracy.
struct DateTimeAccuracy : IInboundData {
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
    std::string second;

    const char* name() const override { return "TimeAccuracy"; }
    VS_JSON_RECORD(DateTimeAccuracy,
                   VS_FIELD("year", year),
                   VS_FIELD("month", month),
                   VS_FIELD("day", day),
                   VS_FIELD("hour", hour),
                   VS_FIELD("minute", minute),
                   VS_FIELD("second", second))
};

// The validity settings of a person group.
struct ValidCfg : IInboundData {
    DateTimeAccuracy timeAccuracy;
    TimeType timeType;

    const char* name() const override { return "ValidCfg"; }
    VS_JSON_RECORD(ValidCfg,
                   VS_FIELD("TimeAccuracy", timeAccuracy),
                   VS_FIELD("timeType", timeType))
};

struct PersonGroup : IInboundData {
    ValidCfg validCfg;
    GroupName groupName;

    const char* name() const override { return "Group"; }
    VS_JSON_RECORD(PersonGroup,
                   VS_FIELD("ValidCfg", validCfg),
                   VS_FIELD("groupName", groupName))
};

// The functions the device names as supported; replaced by every Parse given a node.
struct SupportedFunc : IInboundData {
    std::vector<std::string> supportedFuncList;

    const char* name() const override { return "SupportedFunc"; }
    VS_JSON_RECORD(SupportedFunc, VS_FIELD("SupportedFuncList", supportedFuncList))
};

}  // namespace protocol
