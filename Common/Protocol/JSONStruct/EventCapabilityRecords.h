#pragma once
// What an access-control device supports for event linkage (what an event may set off: buzzers,
// captures, alarm outputs, doors, video recording), for linking card readers to alarm outputs,
// for door control by SMS and for the leader-card door mode. Values are capability leaves;
// several flags come as texts ("isNotSupport..."), and "maxEventNum" is a text as well.
//
// Lists are rebuilt by every Parse: an input without a list's key leaves that list empty.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <string>
#include <vector>

namespace protocol {

// One event that a linkage may follow.
struct Event : IInboundData {
    std::string index;
    std::string mainEventName;
    std::vector<std::string> subEventNameList;

    const char* name() const override { return "Event"; }
    VS_JSON_RECORD(Event,
                   VS_FIELD("Index", index),
                   VS_FIELD("mainEventName", mainEventName),
                   VS_FIELD("SubEventNameList", subEventNameList))
};

// The alarm outputs that one card reader may open and close.
struct ReaderAlarmOutCapJson : IInboundData {
    std::string readerID;
    AlarmOutCapJson alarmOut;
    AlarmOutCloseCapJson alarmOutClose;

    const char* name() const override { return "ReaderAlarmout"; }
    VS_JSON_RECORD(ReaderAlarmOutCapJson,
                   VS_FIELD("readerID", readerID),
                   VS_FIELD("alarmOut", alarmOut),
                   VS_FIELD("alarmOutClose", alarmOutClose))
};

struct EventLinkage : IInboundData {
    std::string maxEventNum;
    SupportMode supportMode;
    IsSupportMainDevBuzzer isSupportMainDevBuzzer;
    IsSupportReaderBuzzer isSupportReaderBuzzer;
    IsSupportCapture isSupportCapture;
    IsSupportAlarmOut isSupportAlarmOut;
    IsSupportDoor isSupportDoor;
    IsSupportRecordVideo isSupportRecordVideo;
    IsSupportAlarmOutClose isSupportAlarmOutClose;
    IsSupportAlarmInSetup isSupportAlarmInSetup;
    IsSupportAlarmInClose isSupportAlarmInClose;
    IsSupportMainDevStopBuzzer isSupportMainDevStopBuzzer;
    IsSupportReaderStopBuzzer isSupportReaderStopBuzzer;
    AudioDisplayMode audioDisplayMode;
    AudioDisplayID audioDisplayID;
    std::string isNotSupportOpenDoor;
    std::string isNotSupportCloseDoor;
    std::string isNotSupportNormalOpen;
    std::string isNotSupportNormalClose;
    std::string isNotSupportAlarmout;
    std::string isNotSupportCapturePic;
    std::string isNotSupportMainDevBuzzer;
    std::string isNotSupportReaderBuzzer;
    std::string purePwdVerifyEnable;
    ReaderCapturePicCapJson readerCapturePic;
    std::vector<ReaderAlarmOutCapJson> readerAlarmoutList;
    std::vector<Event> eventList;

    const char* name() const override { return "EventLinkage"; }
    VS_JSON_RECORD(EventLinkage,
                   VS_FIELD("maxEventNum", maxEventNum),
                   VS_FIELD("supportMode", supportMode),
                   VS_FIELD("isSupportMainDevBuzzer", isSupportMainDevBuzzer),
                   VS_FIELD("isSupportReaderBuzzer", isSupportReaderBuzzer),
                   VS_FIELD("isSupportCapture", isSupportCapture),
                   VS_FIELD("isSupportAlarmOut", isSupportAlarmOut),
                   VS_FIELD("isSupportDoor", isSupportDoor),
                   VS_FIELD("isSupportRecordVideo", isSupportRecordVideo),
                   VS_FIELD("isSupportAlarmOutClose", isSupportAlarmOutClose),
                   VS_FIELD("isSupportAlarmInSetup", isSupportAlarmInSetup),
                   VS_FIELD("isSupportAlarmInClose", isSupportAlarmInClose),
                   VS_FIELD("isSupportMainDevStopBuzzer", isSupportMainDevStopBuzzer),
                   VS_FIELD("isSupportReaderStopBuzzer", isSupportReaderStopBuzzer),
                   VS_FIELD("audioDisplayMode", audioDisplayMode),
                   VS_FIELD("audioDisplayID", audioDisplayID),
                   VS_FIELD("isNotSupportOpenDoor", isNotSupportOpenDoor),
                   VS_FIELD("isNotSupportCloseDoor", isNotSupportCloseDoor),
                   VS_FIELD("isNotSupportNormalOpen", isNotSupportNormalOpen),
                   VS_FIELD("isNotSupportNormalClose", isNotSupportNormalClose),
                   VS_FIELD("isNotSupportAlarmout", isNotSupportAlarmout),
                   VS_FIELD("isNotSupportCapturePic", isNotSupportCapturePic),
                   VS_FIELD("isNotSupportMainDevBuzzer", isNotSupportMainDevBuzzer),
                   VS_FIELD("isNotSupportReaderBuzzer", isNotSupportReaderBuzzer),
                   VS_FIELD("purePwdVerifyEnable", purePwdVerifyEnable),
                   VS_FIELD("readerCapturePic", readerCapturePic),
                   VS_FIELD("ReaderAlarmoutList", readerAlarmoutList),
                   VS_FIELD("EventList", eventList))
};

// The door actions that may be ordered by SMS.
struct PhoneLinkageDoor : IInboundData {
    OpenRight openRight;
    CloseRight closeRight;
    NormalOpenRight normalOpenRight;
    NormalCloseRight normalCloseRight;
    ArmRight armRight;
    DisarmRight disarmRight;

    const char* name() const override { return "PhoneLinkageDoor"; }
    VS_JSON_RECORD(PhoneLinkageDoor,
                   VS_FIELD("openRight", openRight),
                   VS_FIELD("closeRight", closeRight),
                   VS_FIELD("NormalOpenRight", normalOpenRight),
                   VS_FIELD("NormalCloseRight", normalCloseRight),
                   VS_FIELD("armRight", armRight),
                   VS_FIELD("DisarmRight", disarmRight))
};

struct SMS : IInboundData {
    Enable enable;
    PhoneLinkageDoor phoneLinkageDoor;
    WhiteListNum whiteListNum;

    const char* name() const override { return "SMS"; }
    VS_JSON_RECORD(SMS,
                   VS_FIELD("enable", enable),
                   VS_FIELD("PhoneLinkageDoor", phoneLinkageDoor),
                   VS_FIELD("whiteListNum", whiteListNum))
};

// The leader-card door mode: how many verifications within how long open the door.
struct LeaderCap : IInboundData {
    ContinuousVerificationTimes continuousVerificationTimes;
    ContinuousVerificationDuration continuousVerificationDuration;
    EffectiveTimeEnabled effectiveTimeEnabled;

    const char* name() const override { return "leaderCap"; }
    VS_JSON_RECORD(LeaderCap,
                   VS_FIELD("continuousVerificationTimes", continuousVerificationTimes),
                   VS_FIELD("continuousVerificationDuration", continuousVerificationDuration),
                   VS_FIELD("effectiveTimeEnabled", effectiveTimeEnabled))
};

}  // namespace protocol
