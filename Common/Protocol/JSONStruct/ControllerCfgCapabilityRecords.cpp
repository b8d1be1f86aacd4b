// Parse and ToJson of the records that ControllerCfgCapabilityRecords.h declares.
#include "JSONStruct/ControllerCfgCapabilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(IsSupportGetRegisterInfo);
VS_JSON_RECORD_DEFINE(DevDetailType);
VS_JSON_RECORD_DEFINE(ExternalDevCfg);
VS_JSON_RECORD_DEFINE(RealteUserInfo);
VS_JSON_RECORD_DEFINE(FingerPrintStatus);
VS_JSON_RECORD_DEFINE(DelFingerPrint);
VS_JSON_RECORD_DEFINE(AcsHostCfg);
VS_JSON_RECORD_DEFINE(ReadersCfg);
VS_JSON_RECORD_DEFINE(MultiHostAntiSneak);
VS_JSON_RECORD_DEFINE(AcsUpgrade);

}  // namespace protocol
