#pragma once
// What an access-control device's door parameters and schedule plans allow: ranges of door
// numbers, durations and password lengths, the options of each mode, and a few flags given as
// texts. Values are capability leaves.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/EventCapabilityRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <string>

namespace protocol {

// The time accuracy of a week or holiday plan.
struct TimeAccuracy : IInboundData {
    std::string hour;
    std::string minute;
    std::string second;

    const char* name() const override { return "TimeAccuracy"; }
    VS_JSON_RECORD(TimeAccuracy,
                   VS_FIELD("hour", hour),
                   VS_FIELD("minute", minute),
                   VS_FIELD("second", second))
};

struct PlanTemplate : IInboundData {
    TemplateNo templateNo;
    TemplateName templateName;

    const char* name() const override { return "PlanTemplate"; }
    VS_JSON_RECORD(PlanTemplate,
                   VS_FIELD("templateNo", templateNo),
                   VS_FIELD("templateName", templateName))
};

struct HolidayGroup : IInboundData {
    HolidayGroupNo holidayGroupNo;
    HolidayGroupName holidayGroupName;

    const char* name() const override { return "HolidayGroup"; }
    VS_JSON_RECORD(HolidayGroup,
                   VS_FIELD("holidayGroupNo", holidayGroupNo),
                   VS_FIELD("holidayGroupName", holidayGroupName))
};

struct HolidayPlan : IInboundData {
    HolidayPlanNo holidayPlanNo;
    std::string maxDaySegment;
    TimeAccuracy timeAccuracy;

    const char* name() const override { return "HolidayPlan"; }
    VS_JSON_RECORD(HolidayPlan,
                   VS_FIELD("holidayPlanNo", holidayPlanNo),
                   VS_FIELD("maxDaySegment", maxDaySegment),
                   VS_FIELD("TimeAccuracy", timeAccuracy))
};

// "purePwdVerifyEnable" is written before "TimeAccuracy".
struct WeekPlan : IInboundData {
    WeekPlanNo weekPlanNo;
    std::string maxDaySegment;
    Status status;
    VerifyType verifyType;
    TimeAccuracy timeAccuracy;
    std::string purePwdVerifyEnable;

    const char* name() const override { return "WeekPlan"; }
    VS_JSON_RECORD(WeekPlan,
                   VS_FIELD("weekPlanNo", weekPlanNo),
                   VS_FIELD("maxDaySegment", maxDaySegment),
                   VS_FIELD("status", status),
                   VS_FIELD("verifyType", verifyType),
                   VS_FIELD("purePwdVerifyEnable", purePwdVerifyEnable),
                   VS_FIELD("TimeAccuracy", timeAccuracy))
};

// The parts of every schedule plan.
struct SchedulePlanFields : IInboundData {
    WeekPlan weekPlan;
    HolidayPlan holidayPlan;
    HolidayGroup holidayGroup;
    PlanTemplate planTemplate;

    VS_JSON_RECORD(SchedulePlanFields,
                   VS_FIELD("WeekPlan", weekPlan),
                   VS_FIELD("HolidayPlan", holidayPlan),
                   VS_FIELD("HolidayGroup", holidayGroup),
                   VS_FIELD("PlanTemplate", planTemplate))
};

// The plan of door states.
struct DoorStatusPlan : SchedulePlanFields {
    using SchedulePlanFields::SchedulePlanFields;
    const char* name() const override { return "DoorStatusPlan"; }
};

// The plan of card rights.
struct CardRightPlan : SchedulePlanFields {
    using SchedulePlanFields::SchedulePlanFields;
    const char* name() const override { return "CardRightPlan"; }
};

// The plan of card-reader verification types.
struct CardReaderVerifyTypePlan : SchedulePlanFields {
    using SchedulePlanFields::SchedulePlanFields;
    const char* name() const override { return "CardReaderVerifyTypePlan"; }
};

// The door parameters.
struct DoorCap : IInboundData {
    DoorName doorName;
    MagneticMode magneticMode;
    OpenButtonMode openButtonMode;
    OpenDuration openDuration;
    DisabledOpenDuration disabledOpenDuration;
    MagneticAlarmTimeout magneticAlarmTimeout;
    std::string doorLock;
    std::string leaderCard;
    LeaderCardOpenDuration leaderCardOpenDuration;
    StressPassword stressPassword;
    SuperPassword superPassword;
    UnlockPassword unlockPassword;
    LadderControlDelayTime ladderControlDelayTime;
    LeaderCardMode leaderCardMode;
    std::string lockInputCheck;
    LockInputType lockInputType;
    DoorTerminalMode doorTerminalMode;
    std::string openButton;
    LeaderCap leaderCap;

    const char* name() const override { return "Door"; }
    VS_JSON_RECORD(DoorCap,
                   VS_FIELD("doorName", doorName),
                   VS_FIELD("magneticMode", magneticMode),
                   VS_FIELD("openButtonMode", openButtonMode),
                   VS_FIELD("openDuration", openDuration),
                   VS_FIELD("disabledOpenDuration", disabledOpenDuration),
                   VS_FIELD("magneticAlarmTimeout", magneticAlarmTimeout),
                   VS_FIELD("doorLock", doorLock),
                   VS_FIELD("leaderCard", leaderCard),
                   VS_FIELD("leaderCardOpenDuration", leaderCardOpenDuration),
                   VS_FIELD("stressPassword", stressPassword),
                   VS_FIELD("superPassword", superPassword),
                   VS_FIELD("unlockPassword", unlockPassword),
                   VS_FIELD("ladderControlDelayTime", ladderControlDelayTime),
                   VS_FIELD("leaderCardMode", leaderCardMode),
                   VS_FIELD("lockInputCheck", lockInputCheck),
                   VS_FIELD("lockInputType", lockInputType),
                   VS_FIELD("doorTerminalMode", doorTerminalMode),
                   VS_FIELD("openButton", openButton),
                   VS_FIELD("leaderCap", leaderCap))
};

}  // namespace protocol
