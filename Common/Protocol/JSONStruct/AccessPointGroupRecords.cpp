// Parse and ToJson of the records that AccessPointGroupRecords.h declares.
#include "JSONStruct/AccessPointGroupRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE_TEMPLATE(VisitObjectFields);
template struct VisitObjectFields<IInboundData>;
template struct VisitObjectFields<IReturnData>;
VS_JSON_RECORD_DEFINE(VisitAaccessGroupAddParam);
VS_JSON_RECORD_DEFINE(VisitAccessGroupModifyParam);
VS_JSON_RECORD_DEFINE(VisitAccessGroupAddedResult);
VS_JSON_RECORD_DEFINE(VisitAccessGroupModifyResult);
VS_JSON_RECORD_DEFINE(VisitAccessGroupModifyResultData);
VS_JSON_RECORD_DEFINE(VisitAccessGroupQueryResp);
VS_JSON_RECORD_DEFINE(VisitAccessGroupQueryResponseData);
VS_JSON_RECORD_DEFINE(DeleteAccessPointGroupCondition);
VS_JSON_RECORD_DEFINE(DeleteAccessPointGroupRe);
VS_JSON_RECORD_DEFINE(DeleteAccessPointGroupResultData);

}  // namespace protocol
