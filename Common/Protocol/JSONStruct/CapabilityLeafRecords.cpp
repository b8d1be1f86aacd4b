// Parse and ToJson of the records that CapabilityLeafRecords.h declares.
#include "JSONStruct/CapabilityLeafRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(RangeLeaf);
VS_JSON_RECORD_DEFINE(OptionLeaf);
VS_JSON_RECORD_DEFINE(TimeType);

}  // namespace protocol
