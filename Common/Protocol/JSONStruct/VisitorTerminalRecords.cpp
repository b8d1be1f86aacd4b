// Parse and ToJson of the records that VisitorTerminalRecords.h declares.
#include "JSONStruct/VisitorTerminalRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(VisitorImage);
VS_JSON_RECORD_DEFINE(VisitorRight);
VS_JSON_RECORD_DEFINE(VisitorEvent);
VS_JSON_RECORD_DEFINE(Visitor);
VS_JSON_RECORD_DEFINE(EmployeeAuthEvent);
VS_JSON_RECORD_DEFINE(EmployeeAuthEventConfirm);
VS_JSON_RECORD_DEFINE(VisitorInfoSearchEvent);
VS_JSON_RECORD_DEFINE(VisitorInfoSearchEventConfirm);
VS_JSON_RECORD_DEFINE(QRCodeInfo);
VS_JSON_RECORD_DEFINE(VisitorEventConfirm);

}  // namespace protocol
