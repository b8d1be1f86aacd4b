// Parse and ToJson of the records that CardReaderCfgCapabilityRecords.h declares.
#include "JSONStruct/CardReaderCfgCapabilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(CardReaderCfg);

}  // namespace protocol
