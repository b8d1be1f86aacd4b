// Parse and ToJson of the records that VisitorNotifyRecords.h declares.
#include "JSONStruct/VisitorNotifyRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(DownloadPermissionNotifyData);
VS_JSON_RECORD_DEFINE(AppointmentDeleteNotifyData);
VS_JSON_RECORD_DEFINE(GroupDeviceChangedNotifyData);

}  // namespace protocol
