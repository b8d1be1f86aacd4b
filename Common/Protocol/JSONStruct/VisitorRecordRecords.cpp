// Parse and ToJson of the records that VisitorRecordRecords.h declares.
#include "JSONStruct/VisitorRecordRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(QueryVisitorRecordCondition);
VS_JSON_RECORD_DEFINE(VisitGroup);
VS_JSON_RECORD_DEFINE(VisitorRecordResult);
VS_JSON_RECORD_DEFINE(QueryVisitorRecordResultList);
VS_JSON_RECORD_DEFINE(QueryVisitorRecordResultListData);

}  // namespace protocol
