// Parse and ToJson of the records that ConfigPageRecords.h declares.
#include "JSONStruct/ConfigPageRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(SystemConfigPageChangedRequestData);
VS_JSON_RECORD_DEFINE(SystemConfigPageChangedResponseData);
VS_JSON_RECORD_DEFINE(SystemConfigPageSaveRequestData);
VS_JSON_RECORD_DEFINE(SystemConfigPageSaveResponseData);
VS_JSON_RECORD_DEFINE(ProgressD);
VS_JSON_RECORD_DEFINE(ShowDownloadProgressRequestData);
VS_JSON_RECORD_DEFINE(Operation);
VS_JSON_RECORD_DEFINE(OperateDownloadRequestData);

}  // namespace protocol
