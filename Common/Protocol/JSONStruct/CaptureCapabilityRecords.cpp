// Parse and ToJson of the records that CaptureCapabilityRecords.h declares.
#include "JSONStruct/CaptureCapabilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(CheckFacePictureAbility);
VS_JSON_RECORD_DEFINE(BlackListPictureCond);
VS_JSON_RECORD_DEFINE(BlackListPictureParam);
VS_JSON_RECORD_DEFINE(JpegParam);
VS_JSON_RECORD_DEFINE(IntervalTimeList);
VS_JSON_RECORD_DEFINE(ContinuousShootCfg);
VS_JSON_RECORD_DEFINE(FaceParam);
VS_JSON_RECORD_DEFINE(CaptureFace);
VS_JSON_RECORD_DEFINE(FingerPrint);
VS_JSON_RECORD_DEFINE(CaptureFingerPrint);

}  // namespace protocol
