#pragma once
// A device's whole access-control ability, as its capability answer "AcsAbility" states it: the
// number ranges of its channel controllers, doors, simulated doors, card readers and case
// sensors, its alarm inputs and outputs, its floor resources, and one record for each further
// area (plans, doors, groups, cards, anti-sneak, work status, card readers, host, linkage,
// fingerprints, faces and others).
//
// The download reads only "doorNo": every number from its min up to its max is one of the
// device's doors. Everything else is carried so that the record reads and writes whole.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/CaptureCapabilityRecords.h"
#include "JSONStruct/CardReaderCfgCapabilityRecords.h"
#include "JSONStruct/ControllerCfgCapabilityRecords.h"
#include "JSONStruct/DoorCapabilityRecords.h"
#include "JSONStruct/EventCapabilityRecords.h"
#include "JSONStruct/JsonRecord.h"
#include "JSONStruct/WorkStatusCapabilityRecords.h"

#include <cstdint>

namespace protocol {

// The floor resources of a ladder controller.
struct FloorRes : IInboundData {
    int32_t floorNum = 0;
    int32_t distractControllerNum = 0;
    int32_t relayNum = 0;

    const char* name() const override { return "FloorRes"; }
    VS_JSON_RECORD(FloorRes,
                   VS_FIELD("floorNum", floorNum),
                   VS_FIELD("distractControllerNum", distractControllerNum),
                   VS_FIELD("relayNum", relayNum))
};

struct CommonAcsAbility : IInboundData {
    ChannelControllerNo channelControllerNo;
    DoorNoCap doorNo;
    SimulateDoorNo simulateDoorNo;
    CardReaderNo cardReaderNo;
    CaseSensorNo caseSensorNo;
    int32_t alarmInNum = 0;
    int32_t alarmOutNum = 0;
    FloorRes floorRes;
    Card card;
    DoorStatusPlan doorStatusPlan;
    CardReaderVerifyTypePlan cardReaderVerifyTypePlan;
    CardRightPlan cardRightPlan;
    DoorCap door;
    PersonGroup group;
    MultiCard multiCard;
    AntiSneak antiSneak;
    MultiDoorInterlock multiDoorInterlock;
    AcsWorkStatusCap acsWorkStatus;
    CaseSensor caseSensor;
    CardReaderCfg cardReaderCfg;
    AcsUpgrade acsUpgrade;
    ClearAcsParam clearAcsParam;
    MultiHostAntiSneak multiHostAntiSneak;
    AcsHostCfg acsHostCfg;
    EventLinkage eventLinkage;
    FingerPrint fingerPrint;
    DelFingerPrint delFingerPrint;
    SMS sms;
    RealteUserInfo realteUserInfo;
    ContinuousShootCfg continuousShootCfg;
    SequenceNo sequenceNo;
    CaptureFingerPrint captureFingerPrint;
    ShowDeviceType showDeviceType;
    FaceParam faceParam;
    CaptureFace captureFace;
    IsSupportGetRegisterInfo isSupportGetRegisterInfo;
    IsSupportGetDeviceEvent isSupportGetDeviceEvent;
    BlackListPictureParam blackListPictureParam;
    SupportedFunc supportedFunc;
    CheckFacePictureAbility checkFacePicture;
    ExternalDevCfg externalDevCfg;
    // Read (and recorded) as "IsSupportUserInfo", written as "isSupportUserInfo".
    bool isSupportUserInfo = false;

    const char* name() const override { return "AcsAbility"; }
    VS_JSON_RECORD(CommonAcsAbility,
                   VS_FIELD("channelControllerNo", channelControllerNo),
                   VS_FIELD("doorNo", doorNo),
                   VS_FIELD("simulateDoorNo", simulateDoorNo),
                   VS_FIELD("cardReaderNo", cardReaderNo),
                   VS_FIELD("caseSensorNo", caseSensorNo),
                   VS_FIELD("FloorRes", floorRes),
                   VS_FIELD("alarmInNum", alarmInNum),
                   VS_FIELD("alarmOutNum", alarmOutNum),
                   VS_FIELD("DoorStatusPlan", doorStatusPlan),
                   VS_FIELD("CardReaderVerifyTypePlan", cardReaderVerifyTypePlan),
                   VS_FIELD("CardRightPlan", cardRightPlan),
                   VS_FIELD("Door", door),
                   VS_FIELD("Group", group),
                   VS_FIELD("MultiCard", multiCard),
                   VS_FIELD("Card", card),
                   VS_FIELD("AntiSneak", antiSneak),
                   VS_FIELD("MultiDoorInterlock", multiDoorInterlock),
                   VS_FIELD("AcsWorkStatus", acsWorkStatus),
                   VS_FIELD("CaseSensor", caseSensor),
                   VS_FIELD("CardReaderCfg", cardReaderCfg),
                   VS_FIELD("AcsUpgrade", acsUpgrade),
                   VS_FIELD("clearAcsParam", clearAcsParam),
                   VS_FIELD("MultiHostAntiSneak", multiHostAntiSneak),
                   VS_FIELD("AcsHostCfg", acsHostCfg),
                   VS_FIELD("EventLinkage", eventLinkage),
                   VS_FIELD("FingerPrint", fingerPrint),
                   VS_FIELD("DelFingerPrint", delFingerPrint),
                   VS_FIELD("SMS", sms),
                   VS_FIELD("RealteUserInfo", realteUserInfo),
                   VS_FIELD("ContinuousShootCfg", continuousShootCfg),
                   VS_FIELD("sequenceNo", sequenceNo),
                   VS_FIELD("CaptureFingerPrint", captureFingerPrint),
                   VS_FIELD("showDeviceType", showDeviceType),
                   VS_FIELD("FaceParam", faceParam),
                   VS_FIELD("CaptureFace", captureFace),
                   VS_FIELD("isSupportGetRegisterInfo", isSupportGetRegisterInfo),
                   VS_FIELD("isSupportGetDeviceEvent", isSupportGetDeviceEvent),
                   VS_FIELD("BlackListPictureParam", blackListPictureParam),
                   VS_FIELD("SupportedFunc", supportedFunc),
                   VS_FIELD("CheckFacePicture", checkFacePicture),
                   VS_FIELD("ExternalDevCfg", externalDevCfg),
                   VS_FIELD("isSupportUserInfo", isSupportUserInfo).readAs("IsSupportUserInfo"))
};

}  // namespace protocol
