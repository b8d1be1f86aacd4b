// Parse and ToJson of the records that ResourceImportRecords.h declares.
#include "JSONStruct/ResourceImportRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(ResourceImport);
VS_JSON_RECORD_DEFINE(DeviceImport);
VS_JSON_RECORD_DEFINE(ImportGroupRequestData);
VS_JSON_RECORD_DEFINE(ResourceImportResult);
VS_JSON_RECORD_DEFINE(DeviceImportResult);
VS_JSON_RECORD_DEFINE(ImportGroupResponseData);
VS_JSON_RECORD_DEFINE(ResourceOverview);
VS_JSON_RECORD_DEFINE(GetResourceOverviewResponseData);
VS_JSON_RECORD_DEFINE(QueryDeviceInfoCondition);
VS_JSON_RECORD_DEFINE(GetDeviceInfoRequestData);
VS_JSON_RECORD_DEFINE(DevResource);
VS_JSON_RECORD_DEFINE(DeviceInfo);
VS_JSON_RECORD_DEFINE(GetDeviceInfoResponseData);

}  // namespace protocol
