// Parse and ToJson of the records that PassThroughRecords.h declares.
#include "JSONStruct/PassThroughRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(BatchSendData);
VS_JSON_RECORD_DEFINE(CredCfgCond);
VS_JSON_RECORD_DEFINE(BatchPassThroughReq);
VS_JSON_RECORD_DEFINE(BatchReturnData);
VS_JSON_RECORD_DEFINE(BatchPassThroughRsp);
VS_JSON_RECORD_DEFINE(BatchPassThroughRspData);
VS_JSON_RECORD_DEFINE(DagPassThroughReq);
VS_JSON_RECORD_DEFINE(DagPassThroughRsp);
VS_JSON_RECORD_DEFINE(DagPassThroughRspData);

}  // namespace protocol
