// Parse and ToJson of the records that VisitorTerminalConfigRecords.h declares.
#include "JSONStruct/VisitorTerminalConfigRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(VisitorRightListCfg);
VS_JSON_RECORD_DEFINE(VisitorAdvanceParamCfg);
VS_JSON_RECORD_DEFINE(RightListResult);
VS_JSON_RECORD_DEFINE(VisitorRightConfigResult);
VS_JSON_RECORD_DEFINE(VisitorRightConfigResultData);

}  // namespace protocol
