// Parse and ToJson of the records that BasicSettingRecords.h declares.
#include "JSONStruct/BasicSettingRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE_TEMPLATE(VisitReasonFields);
template struct VisitReasonFields<IInboundData>;
template struct VisitReasonFields<IReturnData>;
VS_JSON_RECORD_DEFINE_TEMPLATE(BasicSettingFields);
template struct BasicSettingFields<IInboundData>;
template struct BasicSettingFields<IReturnData>;
VS_JSON_RECORD_DEFINE(BasicSetting);
VS_JSON_RECORD_DEFINE(QueryBasicSettingResult);

}  // namespace protocol
