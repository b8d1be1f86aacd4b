// Parse and ToJson of the records that ComponentLifecycleRecords.h declares.
#include "JSONStruct/ComponentLifecycleRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(AppIdFields);
VS_JSON_RECORD_DEFINE(GetAuxiliaryScreenAppResponseData);
VS_JSON_RECORD_DEFINE(UnloadAllComponentsRequestData);
VS_JSON_RECORD_DEFINE(UnloadComponentsResponseData);
VS_JSON_RECORD_DEFINE(StartParam);
VS_JSON_RECORD_DEFINE(StartframeworkRequestData);
VS_JSON_RECORD_DEFINE(RefreshResourceGuid);
VS_JSON_RECORD_DEFINE(RefreshResourceNameRequestData);
VS_JSON_RECORD_DEFINE(RefreshResourceResult);
VS_JSON_RECORD_DEFINE(RefreshResourceNameResponseData);
VS_JSON_RECORD_DEFINE(ConfigurationFilesPathFields);
VS_JSON_RECORD_DEFINE(AccessGroupStatusDownloadRequestData);

}  // namespace protocol
