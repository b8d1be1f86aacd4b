#pragma once
// Payloads of the framework's IPC methods for device-side work: pan, tilt and zoom from a
// joystick or the keyboard, the guard state of devices, a camera capture, device calls passed
// through with Base64 buffers, alarm messages and alarm pictures. Control and window types,
// directions, speeds, categories, channels, alarm codes and the Base64 texts are the framework's
// and the devices'; the service carries them unchanged.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// Named "JoystickKeyboardCtrl" with a capital J; its registry key begins with a small j.
struct JoystickKeyboardCtrlRequestData : ILPCData {
    int32_t outerDeviceControlWndType = 0;
    int32_t iWindowIndex = 0;
    int32_t outerDeviceControlType = 0;
    bool bStop = false;
    int32_t iIndex = 0;
    int32_t iSpeed = 0;
    bool bNeedJudge3DPTZAbility = false;

    const char* name() const override { return "JoystickKeyboardCtrl"; }
    VS_JSON_RECORD(JoystickKeyboardCtrlRequestData,
                   VS_FIELD("OuterDeviceControlWndType", outerDeviceControlWndType),
                   VS_FIELD("iWindowIndex", iWindowIndex),
                   VS_FIELD("OuterDeviceControlType", outerDeviceControlType),
                   VS_FIELD("bStop", bStop),
                   VS_FIELD("iIndex", iIndex),
                   VS_FIELD("iSpeed", iSpeed),
                   VS_FIELD("bNeedJudge3DPTZAbility", bNeedJudge3DPTZAbility))
};

// Pan (P), tilt (T) and zoom (Z) directions and speeds, full 32-bit integers.
struct JoystickKeyboard3DPtzCtrlRequestData : ILPCData {
    int32_t outerDeviceControlWndType = 0;
    int32_t iWindowIndex = 0;
    int32_t cPDirect = 0;
    int32_t cPSpeed = 0;
    int32_t cTDirect = 0;
    int32_t cTSpeed = 0;
    int32_t cZDirect = 0;
    int32_t cZSpeed = 0;
    std::string cRes;
    bool bStop = false;

    const char* name() const override { return "JoystickKeyboard3DPtzCtrl"; }
    VS_JSON_RECORD(JoystickKeyboard3DPtzCtrlRequestData,
                   VS_FIELD("OuterDeviceControlWndType", outerDeviceControlWndType),
                   VS_FIELD("iWindowIndex", iWindowIndex),
                   VS_FIELD("cPDirect", cPDirect),
                   VS_FIELD("cPSpeed", cPSpeed),
                   VS_FIELD("cTDirect", cTDirect),
                   VS_FIELD("cTSpeed", cTSpeed),
                   VS_FIELD("cZDirect", cZDirect),
                   VS_FIELD("cZSpeed", cZSpeed),
                   VS_FIELD("cRes", cRes),
                   VS_FIELD("bStop", bStop))
};

struct DevGuard : ILPCData {
    std::string deviceGuid;
    bool autoGuard = false;

    VS_JSON_RECORD(DevGuard, VS_FIELD("deviceGuid", deviceGuid), VS_FIELD("autoGuard", autoGuard))
};

struct DeviceGuardRequestData : ILPCData {
    std::vector<DevGuard> devGuardList;

    const char* name() const override { return "deviceGuard"; }
    VS_JSON_RECORD(DeviceGuardRequestData, VS_FIELD("devGuardList", devGuardList))
};

// "errorCode" is a text, not a number.
struct GuardResp : ILPCData {
    std::string deviceGuid;
    bool onGuard = false;
    std::string errorCode;

    VS_JSON_RECORD(GuardResp,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("onGuard", onGuard),
                   VS_FIELD("errorCode", errorCode))
};

struct DeviceGuardResponseData : ILPCData {
    std::vector<GuardResp> guardRespList;

    const char* name() const override { return "deviceGuard"; }
    VS_JSON_RECORD(DeviceGuardResponseData, VS_FIELD("guardRespList", guardRespList))
};

// "errorCode" is a text, not a number.
struct GuardDevice : ILPCData {
    std::string deviceGuid;
    std::string deviceName;
    int32_t deviceCategory = 0;
    bool autoGuard = false;
    bool guard = false;
    std::string errorCode;
    std::string componentId;

    VS_JSON_RECORD(GuardDevice,
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("deviceName", deviceName),
                   VS_FIELD("deviceCategory", deviceCategory),
                   VS_FIELD("autoGuard", autoGuard),
                   VS_FIELD("guard", guard),
                   VS_FIELD("errorCode", errorCode),
                   VS_FIELD("componentId", componentId))
};

struct GetGuardDevicesResponseData : ILPCData {
    std::vector<GuardDevice> guardDeviceList;

    const char* name() const override { return "getGuardDevices"; }
    VS_JSON_RECORD(GetGuardDevicesResponseData, VS_FIELD("guardDeviceList", guardDeviceList))
};

struct CameraCaptureRequestData : ILPCData {
    std::string cameraGuid;

    const char* name() const override { return "cameraCapture"; }
    VS_JSON_RECORD(CameraCaptureRequestData, VS_FIELD("cameraGuid", cameraGuid))
};

struct CameraCaptureResponseData : ILPCData {
    std::string pictureUrl;

    const char* name() const override { return "cameraCapture"; }
    VS_JSON_RECORD(CameraCaptureResponseData, VS_FIELD("pictureUrl", pictureUrl))
};

// A device call passed through. Also the payload of "videoParamChanged" and
// "stopVideoVoiceTalk"; its name stays "alarmEventSDKPass" whatever the method.
struct AlarmEventSDKPassRequestData : ILPCData {
    std::string func;
    std::string deviceGuid;
    int32_t commandType = 0;
    int32_t channelNo = 0;
    std::string inBufferBase64;  // carried as text, neither decoded nor checked

    const char* name() const override { return "alarmEventSDKPass"; }
    VS_JSON_RECORD(AlarmEventSDKPassRequestData,
                   VS_FIELD("func", func),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("commandType", commandType),
                   VS_FIELD("channelNo", channelNo),
                   VS_FIELD("inBufferBase64", inBufferBase64))
};

struct AlarmEventSDKPassResponseData : ILPCData {
    std::string outBufferBase64;  // carried as text, neither decoded nor checked

    const char* name() const override { return "alarmEventSDKPass"; }
    VS_JSON_RECORD(AlarmEventSDKPassResponseData, VS_FIELD("outBufferBase64", outBufferBase64))
};

// The IPC request "alarmMessage", not the notification of that name. Its pulse number is keyed
// "pluseNo", while AlarmPictureRequestData's is "pulseNo".
struct AlarmMessageRequestData : ILPCData {
    std::string alarmGuid;
    std::string objectGuid;
    int32_t objectType = 0;
    std::string objectName;
    std::string deviceGuid;
    int32_t deviceCategory = 0;
    std::string deviceName;
    int32_t alarmType = 0;
    int32_t pluseNo = 0;
    int32_t alarmState = 0;
    std::string alarmDetailInfo;
    std::string occurTime;  // a text, not a number
    std::vector<std::string> cameraGuidList;

    const char* name() const override { return "alarmMessage"; }
    VS_JSON_RECORD(AlarmMessageRequestData,
                   VS_FIELD("alarmGuid", alarmGuid),
                   VS_FIELD("objectGuid", objectGuid),
                   VS_FIELD("objectType", objectType),
                   VS_FIELD("objectName", objectName),
                   VS_FIELD("deviceGuid", deviceGuid),
                   VS_FIELD("deviceCategory", deviceCategory),
                   VS_FIELD("deviceName", deviceName),
                   VS_FIELD("alarmType", alarmType),
                   VS_FIELD("pluseNo", pluseNo),
                   VS_FIELD("alarmState", alarmState),
                   VS_FIELD("alarmDetailInfo", alarmDetailInfo),
                   VS_FIELD("occurTime", occurTime),
                   VS_FIELD("cameraGuidList", cameraGuidList))
};

struct AlarmPictureRequestData : ILPCData {
    std::string alarmGuid;
    int32_t pulseNo = 0;
    std::string cameraGuid;
    std::vector<std::string> pictureUrlList;

    const char* name() const override { return "alarmPicture"; }
    VS_JSON_RECORD(AlarmPictureRequestData,
                   VS_FIELD("alarmGuid", alarmGuid),
                   VS_FIELD("pulseNo", pulseNo),
                   VS_FIELD("cameraGuid", cameraGuid),
                   VS_FIELD("pictureUrlList", pictureUrlList))
};

}  // namespace protocol
