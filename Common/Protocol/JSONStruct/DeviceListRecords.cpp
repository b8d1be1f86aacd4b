// Parse and ToJson of the records that DeviceListRecords.h declares.
#include "JSONStruct/DeviceListRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(Channel);
VS_JSON_RECORD_DEFINE(Task);
VS_JSON_RECORD_DEFINE(AlarmInput);
VS_JSON_RECORD_DEFINE_TEMPLATE(NumberedResource);
template struct NumberedResource<AlarmOutput>;
template struct NumberedResource<Radar>;
template struct NumberedResource<LaneController>;
template struct NumberedResource<Partition>;
template struct NumberedResource<Door>;
template struct NumberedResource<CardReader>;
template struct NumberedResource<Zone>;
VS_JSON_RECORD_DEFINE(Door);
VS_JSON_RECORD_DEFINE(CardReader);
VS_JSON_RECORD_DEFINE(Zone);
VS_JSON_RECORD_DEFINE(Relay);
VS_JSON_RECORD_DEFINE(SwitchPort);
VS_JSON_RECORD_DEFINE(DeviceQueryCondition);
VS_JSON_RECORD_DEFINE(LoginFailParam);
VS_JSON_RECORD_DEFINE(DeviceUpgrade);
VS_JSON_RECORD_DEFINE(DeviceResponse);
VS_JSON_RECORD_DEFINE(DeviceResponseListData);
VS_JSON_RECORD_DEFINE(PicStorageSource);

}  // namespace protocol
