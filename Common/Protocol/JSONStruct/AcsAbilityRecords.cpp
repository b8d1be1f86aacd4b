// Parse and ToJson of the records that AcsAbilityRecords.h declares.
#include "JSONStruct/AcsAbilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(FloorRes);
VS_JSON_RECORD_DEFINE(CommonAcsAbility);

}  // namespace protocol
