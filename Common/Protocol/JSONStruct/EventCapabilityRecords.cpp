// Parse and ToJson of the records that EventCapabilityRecords.h declares.
#include "JSONStruct/EventCapabilityRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(Event);
VS_JSON_RECORD_DEFINE(ReaderAlarmOutCapJson);
VS_JSON_RECORD_DEFINE(EventLinkage);
VS_JSON_RECORD_DEFINE(PhoneLinkageDoor);
VS_JSON_RECORD_DEFINE(SMS);
VS_JSON_RECORD_DEFINE(LeaderCap);

}  // namespace protocol
