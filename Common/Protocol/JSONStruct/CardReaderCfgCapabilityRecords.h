#pragma once
// What the card readers of an access-control controller support: reader type and function, LED
// polarities, swipe and press timing, read-failure alarm, tamper check, the fingerprint module,
// face recognition, the default verification mode and offline permission sending.
//
// It stands in the access-control ability record under "CardReaderCfg" and only carries the
// device's statement; the service reads none of its values.

#include "JSONStruct/CapabilityLeafRecords.h"
#include "JSONStruct/JsonRecord.h"

#include <string>

namespace protocol {

struct CardReaderCfg : IInboundData {
    CardReaderType cardReaderType;
    OkLedPolarity okLedPolarity;
    ErrorLedPolarity errorLedPolarity;
    BuzzerLedPolarity buzzerLedPolarity;
    SwipeInterval swipeInterval;
    PressTimeout pressTimeout;
    std::string enableFailAlarm;
    MaxReadCardFailNum maxReadCardFailNum;
    std::string enableTamperCheck;
    OfflineCheckTime offlineCheckTime;
    FingerPrintCheckLevel fingerPrintCheckLevel;
    CardReaderChannel cardReaderChannel;
    FingerPrintImageQuality fingerPrintImageQuality;
    FingerPrintContrastTimeOut fingerPrintContrastTimeOut;
    FingerPrintRecogizeInterval fingerPrintRecogizeInterval;
    FingerPrintMatchFastMode fingerPrintMatchFastMode;
    FingerPrintModuleSensitive fingerPrintModuleSensitive;
    FingerPrintModuleLightCondition fingerPrintModuleLightCondition;
    FaceMatchThresholdN faceMatchThresholdN;
    FaceQuality faceQuality;
    FaceRecogizeTimeOut faceRecogizeTimeOut;
    FaceRecogizeInterval faceRecogizeInterval;
    CardReaderFunction cardReaderFunction;
    EnvirMode envirMode;
    LiveDetLevelSet liveDetLevelSet;
    EnableLiveDetAntiAttack enableLiveDetAntiAttack;
    LiveDetAntiAttackCntLimit liveDetAntiAttackCntLimit;
    CardReaderDescription cardReaderDescription;
    // Set only by the text "true"; written as "true" when set and as JSON false otherwise.
    bool isSupportOfflineSendPermission = false;
    FaceImageSensitometryl faceImageSensitometryl;
    LivingBodyDetect livingBodyDetect;
    FaceMatchThreshold1 faceMatchThreshold1;
    BuzzerTime buzzerTime;
    FaceMatch1SecurityLevel faceMatch1SecurityLevel;
    FaceMatchNSecurityLevel faceMatchNSecurityLevel;
    SupportDelFPByID supportDelFPByID;
    DefaultVerifyMode defaultVerifyMode;
    FingerPrintCapacity fingerPrintCapacity;
    FingerPrintNum fingerPrintNum;
    EnableFingerPrintNum enableFingerPrintNum;
    FaceRecogizeEnable faceRecogizeEnable;

    const char* name() const override { return "CardReaderCfg"; }
    VS_JSON_RECORD(CardReaderCfg,
                   VS_FIELD("cardReaderType", cardReaderType),
                   VS_FIELD("okLedPolarity", okLedPolarity),
                   VS_FIELD("errorLedPolarity", errorLedPolarity),
                   VS_FIELD("buzzerLedPolarity", buzzerLedPolarity),
                   VS_FIELD("swipeInterval", swipeInterval),
                   VS_FIELD("pressTimeout", pressTimeout),
                   VS_FIELD("enableFailAlarm", enableFailAlarm),
                   VS_FIELD("maxReadCardFailNum", maxReadCardFailNum),
                   VS_FIELD("enableTamperCheck", enableTamperCheck),
                   VS_FIELD("offlineCheckTime", offlineCheckTime),
                   VS_FIELD("fingerPrintCheckLevel", fingerPrintCheckLevel),
                   VS_FIELD("cardReaderChannel", cardReaderChannel),
                   VS_FIELD("fingerPrintImageQuality", fingerPrintImageQuality),
                   VS_FIELD("fingerPrintContrastTimeOut", fingerPrintContrastTimeOut),
                   VS_FIELD("fingerPrintRecogizeInterval", fingerPrintRecogizeInterval),
                   VS_FIELD("fingerPrintMatchFastMode", fingerPrintMatchFastMode),
                   VS_FIELD("fingerPrintModuleSensitive", fingerPrintModuleSensitive),
                   VS_FIELD("fingerPrintModuleLightCondition", fingerPrintModuleLightCondition),
                   VS_FIELD("faceMatchThresholdN", faceMatchThresholdN),
                   VS_FIELD("faceQuality", faceQuality),
                   VS_FIELD("faceRecogizeTimeOut", faceRecogizeTimeOut),
                   VS_FIELD("faceRecogizeInterval", faceRecogizeInterval),
                   VS_FIELD("cardReaderFunction", cardReaderFunction),
                   VS_FIELD("envirMode", envirMode),
                   VS_FIELD("liveDetLevelSet", liveDetLevelSet),
                   VS_FIELD("enableLiveDetAntiAttack", enableLiveDetAntiAttack),
                   VS_FIELD("cardReaderDescription", cardReaderDescription),
                   VS_FIELD("isSupportOfflineSendPermission", isSupportOfflineSendPermission)
                       .setByTrueText()
                       .trueAsText(),
                   VS_FIELD("faceImageSensitometryl", faceImageSensitometryl),
                   VS_FIELD("livingBodyDetect", livingBodyDetect),
                   VS_FIELD("faceMatchThreshold1", faceMatchThreshold1),
                   VS_FIELD("buzzerTime", buzzerTime),
                   VS_FIELD("liveDetAntiAttackCntLimit", liveDetAntiAttackCntLimit),
                   VS_FIELD("faceMatch1SecurityLevel", faceMatch1SecurityLevel),
                   VS_FIELD("faceMatchNSecurityLevel", faceMatchNSecurityLevel),
                   VS_FIELD("supportDelFPByID", supportDelFPByID),
                   VS_FIELD("defaultVerifyMode", defaultVerifyMode),
                   VS_FIELD("fingerPrintCapacity", fingerPrintCapacity),
                   VS_FIELD("fingerPrintNum", fingerPrintNum),
                   VS_FIELD("enableFingerPrintNum", enableFingerPrintNum),
                   VS_FIELD("faceRecogizeEnable", faceRecogizeEnable))
};

}  // namespace protocol
