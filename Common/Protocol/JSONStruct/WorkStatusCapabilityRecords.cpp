// Parse and ToJson of the records that WorkStatusCapabilityRecords.h declares.
#include "JSONStruct/WorkStatusCapabilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(CaseSensor);
VS_JSON_RECORD_DEFINE(AcsWorkStatusCap);
VS_JSON_RECORD_DEFINE(MultiDoorInterlock);
VS_JSON_RECORD_DEFINE(AntiSneak);
VS_JSON_RECORD_DEFINE(Card);
VS_JSON_RECORD_DEFINE(MultiCard);
VS_JSON_RECORD_DEFINE(DateTimeAccuracy);
VS_JSON_RECORD_DEFINE(ValidCfg);
VS_JSON_RECORD_DEFINE(PersonGroup);
VS_JSON_RECORD_DEFINE(SupportedFunc);

}  // namespace protocol
