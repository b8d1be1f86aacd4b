#pragma once
// Leaf records of device capability answers: the innermost values of every capability record.
//
// Three families:
//   range leaf   {"min", "max"}  the allowed minimum and maximum of a value, a length or a count;
//   option leaf  {"opt"}         the device's option text (often a list such as "true,false");
//   TimeType     {"@opt"}        the one time-type leaf.
// Within a family the classes differ only in their name and the key that name() returns. A
// parent record creates its leaves empty and carries its own key text for each of them.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>

namespace protocol {

// The members of every range leaf.
struct RangeLeaf : IInboundData {
    int32_t min = 0;
    int32_t max = 0;

    VS_JSON_RECORD(RangeLeaf, VS_FIELD("min", min), VS_FIELD("max", max))
};

// The member of every option leaf.
struct OptionLeaf : IInboundData {
    std::string opt;

    VS_JSON_RECORD(OptionLeaf, VS_FIELD("opt", opt))
};

// The time type of a device: its text sits under "@opt"; a plain "opt" is not read.
struct TimeType : IInboundData {
    std::string opt;

    const char* name() const override { return "timeType"; }
    VS_JSON_RECORD(TimeType, VS_FIELD("@opt", opt))
};

#define VS_CAPABILITY_LEAF(FAMILY, CLASS, KEY)                        \
    struct CLASS : FAMILY {                                           \
        using FAMILY::FAMILY;                                         \
        const char* name() const override { return KEY; }            \
    };
#define VS_RANGE_LEAF(CLASS, KEY) VS_CAPABILITY_LEAF(RangeLeaf, CLASS, KEY)
#define VS_OPTION_LEAF(CLASS, KEY) VS_CAPABILITY_LEAF(OptionLeaf, CLASS, KEY)

// Range leaves: {"min", "max"}.
VS_RANGE_LEAF(AlarmOutCapJson, "alarmOut")
VS_RANGE_LEAF(AlarmOutCloseCapJson, "alarmOutClose")
VS_RANGE_LEAF(AntiSnealHostNum, "antiSnealHostNum")
VS_RANGE_LEAF(AudioDisplayID, "audioDisplayID")
VS_RANGE_LEAF(BuzzerTime, "buzzerTime")
VS_RANGE_LEAF(CardNo, "cardNo")
VS_RANGE_LEAF(CardPassword, "cardPassword")
VS_RANGE_LEAF(CardReaderDescription, "cardReaderDescription")
VS_RANGE_LEAF(CardReaderNo, "cardReaderNo")
VS_RANGE_LEAF(CaseSensorNo, "caseSensorNo")
VS_RANGE_LEAF(ChannelControllerNo, "channelControllerNo")
VS_RANGE_LEAF(ContinuousVerificationDuration, "continuousVerificationDuration")
VS_RANGE_LEAF(ContinuousVerificationTimes, "continuousVerificationTimes")
VS_RANGE_LEAF(DepartmentNo, "departmentNo")
VS_RANGE_LEAF(DisabledOpenDuration, "disabledOpenDuration")
VS_RANGE_LEAF(DoorName, "doorName")
VS_RANGE_LEAF(DoorNoCap, "doorNo")
VS_RANGE_LEAF(EmployeeNoCap, "employeeNo")
VS_RANGE_LEAF(EnableCardReader, "enableCardReader")
VS_RANGE_LEAF(FaceID, "faceID")
VS_RANGE_LEAF(FaceImageSensitometryl, "faceImageSensitometryl")
VS_RANGE_LEAF(FaceLen, "faceLen")
VS_RANGE_LEAF(FaceMatchThreshold1, "faceMatchThreshold1")
VS_RANGE_LEAF(FaceMatchThresholdN, "faceMatchThresholdN")
VS_RANGE_LEAF(FaceQuality, "faceQuality")
VS_RANGE_LEAF(FaceRecogizeInterval, "faceRecogizeInterval")
VS_RANGE_LEAF(FaceRecogizeTimeOut, "faceRecogizeTimeOut")
VS_RANGE_LEAF(FingerNo, "fingerNo")
VS_RANGE_LEAF(FingerPrintCapacity, "fingerPrintCapacity")
VS_RANGE_LEAF(FingerPrintContrastTimeOut, "fingerPrintContrastTimeOut")
VS_RANGE_LEAF(FingerPrintID, "fingerPrintID")
VS_RANGE_LEAF(FingerPrintImageQuality, "fingerPrintImageQuality")
VS_RANGE_LEAF(FingerPrintLen, "fingerPrintLen")
VS_RANGE_LEAF(FingerPrintMatchFastMode, "fingerPrintMatchFastMode")
VS_RANGE_LEAF(FingerPrintModuleSensitive, "fingerPrintModuleSensitive")
VS_RANGE_LEAF(FingerPrintNum, "fingerPrintNum")
VS_RANGE_LEAF(FingerPrintQuality, "fingerPrintQuality")
VS_RANGE_LEAF(FingerPrintRecogizeInterval, "fingerPrintRecogizeInterval")
VS_RANGE_LEAF(GroupName, "groupName")
VS_RANGE_LEAF(HolidayGroupName, "holidayGroupName")
VS_RANGE_LEAF(HolidayGroupNo, "holidayGroupNo")
VS_RANGE_LEAF(HolidayPlanNo, "holidayPlanNo")
VS_RANGE_LEAF(IntervalTime, "intervalTime")
VS_RANGE_LEAF(LadderControlDelayTime, "ladderControlDelayTime")
VS_RANGE_LEAF(LeaderCardOpenDuration, "leaderCardOpenDuration")
VS_RANGE_LEAF(LiveDetAntiAttackCntLimit, "liveDetAntiAttackCntLimit")
VS_RANGE_LEAF(MagneticAlarmTimeout, "magneticAlarmTimeout")
VS_RANGE_LEAF(MaxReadCardFailNum, "maxReadCardFailNum")
VS_RANGE_LEAF(NameRange, "name")
VS_RANGE_LEAF(OfflineCheckTime, "offlineCheckTime")
VS_RANGE_LEAF(OneRouteReadersNum, "oneRouteReadersNum")
VS_RANGE_LEAF(OpenDuration, "openDuration")
VS_RANGE_LEAF(PictureLen, "pictureLen")
VS_RANGE_LEAF(PictureNum, "pictureNum")
VS_RANGE_LEAF(PressTimeout, "pressTimeout")
VS_RANGE_LEAF(ReaderCapturePicCapJson, "readerCapturePic")
VS_RANGE_LEAF(RelatedDriveWay, "relatedDriveWay")
VS_RANGE_LEAF(SchedulePlanNo, "schedulePlanNo")
VS_RANGE_LEAF(SequenceNo, "sequenceNo")
VS_RANGE_LEAF(SimulateDoorNo, "simulateDoorNo")
VS_RANGE_LEAF(SnapTimes, "snapTimes")
VS_RANGE_LEAF(SnapWaitTime, "snapWaitTime")
VS_RANGE_LEAF(StatusRange, "status")
VS_RANGE_LEAF(StressPassword, "stressPassword")
VS_RANGE_LEAF(SuperPassword, "superPassword")
VS_RANGE_LEAF(SwipeInterval, "swipeInterval")
VS_RANGE_LEAF(SwipeIntervalTimeout, "swipeIntervalTimeout")
VS_RANGE_LEAF(SwipeNum, "swipeNum")
VS_RANGE_LEAF(TemplateName, "templateName")
VS_RANGE_LEAF(TemplateNo, "templateNo")
VS_RANGE_LEAF(UnlockPassword, "unlockPassword")
VS_RANGE_LEAF(UserNameLen, "userNameLen")
VS_RANGE_LEAF(WeekPlanNo, "weekPlanNo")
VS_RANGE_LEAF(WhiteListNum, "whiteListNum")

// Option leaves: {"opt"}.
VS_OPTION_LEAF(ACSDevType, "ACSDevType")
VS_OPTION_LEAF(AntiSneakServerStatus, "antiSneakServerStatus")
VS_OPTION_LEAF(ArmRight, "armRight")
VS_OPTION_LEAF(AudioDisplayMode, "audioDisplayMode")
VS_OPTION_LEAF(BatteryChargeStatus, "batteryChargeStatus")
VS_OPTION_LEAF(BuzzerLedPolarity, "buzzerLedPolarity")
VS_OPTION_LEAF(CallbackMode, "callbackMode")
VS_OPTION_LEAF(CaptureProgress, "captureProgress")
VS_OPTION_LEAF(CardReaderChannel, "cardReaderChannel")
VS_OPTION_LEAF(CardReaderFunction, "cardReaderFunction")
VS_OPTION_LEAF(CardReaderType, "cardReaderType")
VS_OPTION_LEAF(CardReaderVerifyMode, "cardReaderVerifyMode")
VS_OPTION_LEAF(CardType, "cardType")
VS_OPTION_LEAF(CardValidUnit, "cardValidUnit")
VS_OPTION_LEAF(CardVerifyMode, "cardVerifyMode")
VS_OPTION_LEAF(CharacterType, "characterType")
VS_OPTION_LEAF(CheckStatus, "checkStatus")
VS_OPTION_LEAF(ClearAcsParam, "clearAcsParam")
VS_OPTION_LEAF(CloseRight, "closeRight")
VS_OPTION_LEAF(DefaultVerifyMode, "defaultVerifyMode")
VS_OPTION_LEAF(DelFingerPrintMode, "delFingerPrintMode")
VS_OPTION_LEAF(DisarmRight, "DisarmRight")
VS_OPTION_LEAF(DoorMode, "doorMode")
VS_OPTION_LEAF(DoorStatusCap, "doorStatus")
VS_OPTION_LEAF(DoorTerminalMode, "doorTerminalMode")
VS_OPTION_LEAF(EffectiveTimeEnabled, "effectiveTimeEnabled")
VS_OPTION_LEAF(Enable, "enable")
VS_OPTION_LEAF(Enable3G4G, "enable3G4G")
VS_OPTION_LEAF(Enabled, "enabled")
VS_OPTION_LEAF(EnableFingerPrintNum, "enableFingerPrintNum")
VS_OPTION_LEAF(EnableLiveDetAntiAttack, "enableLiveDetAntiAttack")
VS_OPTION_LEAF(EnableRS485Backup, "enableRS485Backup")
VS_OPTION_LEAF(EnvirMode, "envirMode")
VS_OPTION_LEAF(ErrorLedPolarity, "errorLedPolarity")
VS_OPTION_LEAF(FaceDataType, "faceDataType")
VS_OPTION_LEAF(FaceMatch1SecurityLevel, "faceMatch1SecurityLevel")
VS_OPTION_LEAF(FaceMatchNSecurityLevel, "faceMatchNSecurityLevel")
VS_OPTION_LEAF(FaceRecogizeEnable, "faceRecogizeEnable")
VS_OPTION_LEAF(FingerPrintCheckLevel, "fingerPrintCheckLevel")
VS_OPTION_LEAF(FingerPrintModuleLightCondition, "fingerPrintModuleLightCondition")
VS_OPTION_LEAF(FingerType, "fingerType")
VS_OPTION_LEAF(FireAlarmStatus, "fireAlarmStatus")
VS_OPTION_LEAF(IDCardReaderType, "IDCardReaderType")
VS_OPTION_LEAF(IDCardUpMode, "IDCardUpMode")
VS_OPTION_LEAF(InputCardNo, "inputCardNo")
VS_OPTION_LEAF(IsSupportAlarmInClose, "isSupportAlarmInClose")
VS_OPTION_LEAF(IsSupportAlarmInSetup, "isSupportAlarmInSetup")
VS_OPTION_LEAF(IsSupportAlarmOut, "isSupportAlarmOut")
VS_OPTION_LEAF(IsSupportAlarmOutClose, "isSupportAlarmOutClose")
VS_OPTION_LEAF(IsSupportCapture, "isSupportCapture")
VS_OPTION_LEAF(IsSupportDoor, "isSupportDoor")
VS_OPTION_LEAF(IsSupportFacePic, "isSupportFacePic")
VS_OPTION_LEAF(IsSupportFaceTemplate1, "isSupportFaceTemplate1")
VS_OPTION_LEAF(IsSupportFaceTemplate2, "isSupportFaceTemplate2")
VS_OPTION_LEAF(IsSupportFingerData, "isSupportFingerData")
VS_OPTION_LEAF(IsSupportFingerPicture, "isSupportFingerPicture")
VS_OPTION_LEAF(IsSupportGetDeviceEvent, "isSupportGetDeviceEvent")
VS_OPTION_LEAF(IsSupportMainDevBuzzer, "isSupportMainDevBuzzer")
VS_OPTION_LEAF(IsSupportMainDevStopBuzzer, "isSupportMainDevStopBuzzer")
VS_OPTION_LEAF(IsSupportReaderBuzzer, "isSupportReaderBuzzer")
VS_OPTION_LEAF(IsSupportReaderStopBuzzer, "isSupportReaderStopBuzzer")
VS_OPTION_LEAF(IsSupportRecordVideo, "isSupportRecordVideo")
VS_OPTION_LEAF(LeaderCardMode, "leaderCardMode")
VS_OPTION_LEAF(LeaderFP, "leaderFP")
VS_OPTION_LEAF(LiveDetLevelSet, "liveDetLevelSet")
VS_OPTION_LEAF(LivingBodyDetect, "livingBodyDetect")
VS_OPTION_LEAF(LockInputType, "lockInputType")
VS_OPTION_LEAF(MagneticMode, "magneticMode")
VS_OPTION_LEAF(ModifyParamType, "modifyParamType")
VS_OPTION_LEAF(NormalCloseRight, "NormalCloseRight")
VS_OPTION_LEAF(NormalOpenRight, "NormalOpenRight")
VS_OPTION_LEAF(OkLedPolarity, "okLedPolarity")
VS_OPTION_LEAF(OnlyPasswdOpen, "onlyPasswdOpen")
VS_OPTION_LEAF(OpenButtonMode, "openButtonMode")
VS_OPTION_LEAF(OpenRight, "openRight")
VS_OPTION_LEAF(OverlayUserInfo, "overlayUserInfo")
VS_OPTION_LEAF(PicQuality, "picQuality")
VS_OPTION_LEAF(PicSize, "picSize")
VS_OPTION_LEAF(PictureType, "pictureType")
VS_OPTION_LEAF(PictureValid, "pictureValid")
VS_OPTION_LEAF(Protocol, "protocol")
VS_OPTION_LEAF(RecvStatus, "recvStatus")
VS_OPTION_LEAF(SaveCapPic, "saveCapPic")
VS_OPTION_LEAF(SchedulePlanType, "schedulePlanType")
VS_OPTION_LEAF(ScreenType, "screenType")
VS_OPTION_LEAF(Sex, "sex")
VS_OPTION_LEAF(ShowCapPic, "showCapPic")
VS_OPTION_LEAF(ShowCardNo, "showCardNo")
VS_OPTION_LEAF(ShowDeviceType, "showDeviceType")
VS_OPTION_LEAF(ShowUserInfo, "showUserInfo")
VS_OPTION_LEAF(StartAntiSnealHost, "startAntiSnealHost")
VS_OPTION_LEAF(Status, "status")
VS_OPTION_LEAF(SupportDelFPByID, "supportDelFPByID")
VS_OPTION_LEAF(SupportMode, "supportMode")
VS_OPTION_LEAF(UploadCapPic, "uploadCapPic")
VS_OPTION_LEAF(VerifyType, "verifyType")
VS_OPTION_LEAF(VoicePrompt, "voicePrompt")
VS_OPTION_LEAF(WifiDetect, "wifiDetect")

#undef VS_RANGE_LEAF
#undef VS_OPTION_LEAF
#undef VS_CAPABILITY_LEAF

}  // namespace protocol
