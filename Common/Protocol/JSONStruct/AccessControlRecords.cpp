// Parse and ToJson of the records that AccessControlRecords.h declares.
#include "JSONStruct/AccessControlRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(LocalController);
VS_JSON_RECORD_DEFINE(EmployeeNoInfoCap);
VS_JSON_RECORD_DEFINE(AccessControl);

}  // namespace protocol
