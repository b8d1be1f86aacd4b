// Parse and ToJson of the records that ComponentRecords.h declares.
#include "JSONStruct/ComponentRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(Component);
VS_JSON_RECORD_DEFINE(LoadComponentsRequestData);
VS_JSON_RECORD_DEFINE(LoadComponentsResponseData);
VS_JSON_RECORD_DEFINE(WndTypeIdFields);
VS_JSON_RECORD_DEFINE(GetWndHandleRequestData);
VS_JSON_RECORD_DEFINE(GetWndHandleResponseData);
VS_JSON_RECORD_DEFINE(PermissionCodeRequestData);
VS_JSON_RECORD_DEFINE(PermissionCodeResponseData);
VS_JSON_RECORD_DEFINE(ComponentClosedResponseData);

}  // namespace protocol
