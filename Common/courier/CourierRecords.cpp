// Parse and ToJson of the records that CourierRecords.h declares.
#include "courier/CourierRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace courier {

VS_JSON_RECORD_DEFINE(DeviceCapabilityQuery);
VS_JSON_RECORD_DEFINE(AccessControlCapabilityData);
VS_JSON_RECORD_DEFINE(AcsAbilityCapabilityData);
VS_JSON_RECORD_DEFINE(PictureData);

}  // namespace courier
