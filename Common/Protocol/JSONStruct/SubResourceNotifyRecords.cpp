// Parse and ToJson of the records that SubResourceNotifyRecords.h declares.
#include "JSONStruct/SubResourceNotifyRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(DeviceResourceFields);
VS_JSON_RECORD_DEFINE(ResourceNameFields);
VS_JSON_RECORD_DEFINE(ResourceOnlineFields);
VS_JSON_RECORD_DEFINE(ChannelEnableStateNotifyData);
VS_JSON_RECORD_DEFINE(ChannelNoChangedNotifyData);
VS_JSON_RECORD_DEFINE(AlarmInputNoChangedNotifyData);
VS_JSON_RECORD_DEFINE(SmsFields);
VS_JSON_RECORD_DEFINE(SmsRemovedNotifyData);
VS_JSON_RECORD_DEFINE(TaskAddedNotifyData);
VS_JSON_RECORD_DEFINE(TaskIDChangedNotifyData);
VS_JSON_RECORD_DEFINE(TaskStateChangedNotifyData);
VS_JSON_RECORD_DEFINE(RuleFields);
VS_JSON_RECORD_DEFINE(RuleIDChangedNotifyData);
VS_JSON_RECORD_DEFINE(RuleNameChangedNotifyData);
VS_JSON_RECORD_DEFINE(RuleEventTypeChangedNotifyData);

}  // namespace protocol
