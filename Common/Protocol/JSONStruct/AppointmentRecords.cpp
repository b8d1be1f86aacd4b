// Parse and ToJson of the records that AppointmentRecords.h declares.
#include "JSONStruct/AppointmentRecords.h"

#include "JSONStruct/JsonRecordEngine.h"

namespace protocol {

VS_JSON_RECORD_DEFINE(Appointment);
VS_JSON_RECORD_DEFINE(ModifyAppointment);
VS_JSON_RECORD_DEFINE(AddAppointment);
VS_JSON_RECORD_DEFINE(DeleteAppointment);
VS_JSON_RECORD_DEFINE(QueryAppointmentResultCondition);
VS_JSON_RECORD_DEFINE(AddAppointmentResult);
VS_JSON_RECORD_DEFINE(AddAppointmentResultListData);
VS_JSON_RECORD_DEFINE(AppointmentResult);
VS_JSON_RECORD_DEFINE(QueryAppointmentResultList);

}  // namespace protocol
