// Parse and ToJson of the records that LogRecords.h declares.
#include "JSONStruct/LogRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(LogQueryCondition);
VS_JSON_RECORD_DEFINE(LogFilterCondition);
VS_JSON_RECORD_DEFINE(LogCodition);
VS_JSON_RECORD_DEFINE(LogData);
VS_JSON_RECORD_DEFINE(LogFilterConditionSupported);
VS_JSON_RECORD_DEFINE(LogFilterConditionSupportedData);
VS_JSON_RECORD_DEFINE(UserInfo);
VS_JSON_RECORD_DEFINE(UserInfoListData);
VS_JSON_RECORD_DEFINE(DateTimeFormat);
VS_JSON_RECORD_DEFINE(DateTimeFormatData);
VS_JSON_RECORD_DEFINE(LocalFile);
VS_JSON_RECORD_DEFINE(LocalFileResult);
VS_JSON_RECORD_DEFINE(LocalFileResultData);

}  // namespace protocol
