// Parse and ToJson of the records that AccessGroupNotifyRecords.h declares.
#include "JSONStruct/AccessGroupNotifyRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(AccessGroupFields);
VS_JSON_RECORD_DEFINE(AccessGroupRemovedNotifyData);
VS_JSON_RECORD_DEFINE(AccessGroupScheduleAddedNotifyData);
VS_JSON_RECORD_DEFINE(AccessGroupSchedule);
VS_JSON_RECORD_DEFINE(AccessGroupScheduleChangedNotifyData);
VS_JSON_RECORD_DEFINE(AccessGroupGuid);
VS_JSON_RECORD_DEFINE(AccessGroupScheduleRemovedNotifyData);
VS_JSON_RECORD_DEFINE(ObjectGuid);
VS_JSON_RECORD_DEFINE(AccessGroupObjectRemovedNotifyData);
VS_JSON_RECORD_DEFINE(AccessGroupObject);
VS_JSON_RECORD_DEFINE(AccessGroupObjectChangedNotifyData);
VS_JSON_RECORD_DEFINE(AccessGroupState);
VS_JSON_RECORD_DEFINE(AccessGroupStateChangedNotifyData);
VS_JSON_RECORD_DEFINE(AccessGroupPersonName);
VS_JSON_RECORD_DEFINE(AccessGroupPersonNameChangedNotifyData);
VS_JSON_RECORD_DEFINE(ReturnDetail);
VS_JSON_RECORD_DEFINE(AccessParamConfigFinishedNotifyData);
VS_JSON_RECORD_DEFINE(AccessPersonRemoved);
VS_JSON_RECORD_DEFINE(AccessPersonRemovedNotifyData);
VS_JSON_RECORD_DEFINE(AccessCardRemoved);
VS_JSON_RECORD_DEFINE(AccessCardRemovedNotifyData);
VS_JSON_RECORD_DEFINE(AccessBatchPersonProcNotifyData);

namespace attendancecommon {

VS_JSON_RECORD_DEFINE(CalculateStateChangeNotifyData);
VS_JSON_RECORD_DEFINE(MailSendingNotifyData);
VS_JSON_RECORD_DEFINE(GeneralNotifyData);
VS_JSON_RECORD_DEFINE(AttendanceCorrectCheckNotifyData);

}  // namespace attendancecommon
}  // namespace protocol
