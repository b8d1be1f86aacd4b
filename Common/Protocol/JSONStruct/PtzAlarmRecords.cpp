// Parse and ToJson of the records that PtzAlarmRecords.h declares.
#include "JSONStruct/PtzAlarmRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(JoystickKeyboardCtrlRequestData);
VS_JSON_RECORD_DEFINE(JoystickKeyboard3DPtzCtrlRequestData);
VS_JSON_RECORD_DEFINE(DevGuard);
VS_JSON_RECORD_DEFINE(DeviceGuardRequestData);
VS_JSON_RECORD_DEFINE(GuardResp);
VS_JSON_RECORD_DEFINE(DeviceGuardResponseData);
VS_JSON_RECORD_DEFINE(GuardDevice);
VS_JSON_RECORD_DEFINE(GetGuardDevicesResponseData);
VS_JSON_RECORD_DEFINE(CameraCaptureRequestData);
VS_JSON_RECORD_DEFINE(CameraCaptureResponseData);
VS_JSON_RECORD_DEFINE(AlarmEventSDKPassRequestData);
VS_JSON_RECORD_DEFINE(AlarmEventSDKPassResponseData);
VS_JSON_RECORD_DEFINE(AlarmMessageRequestData);
VS_JSON_RECORD_DEFINE(AlarmPictureRequestData);

}  // namespace protocol
