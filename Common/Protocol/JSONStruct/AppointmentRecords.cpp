// Parse and ToJson of the records that AppointmentRecords.h declares.
#include "JSONStruct/AppointmentRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/TextBounds.h"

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

namespace {

// The texts of one appointment, each named `in` followed by its key.
bool checkAppointment(std::string& error, const std::string& in, const Appointment& a)
{
    return checkLength(error, in + "name", a.visitorName, kMaxLineChars) &&
           checkLength(error, in + "phone", a.phone, kMaxLineChars) &&
           checkTime(error, in + "visitExpectTime", a.visitExpectTime) &&
           checkTime(error, in + "leaveExpectTime", a.leaveExpectTime) &&
           checkLength(error, in + "visitReasonID", a.visitReasonID, kMaxLineChars) &&
           checkLength(error, in + "visitReason", a.visitReason, kMaxLineChars) &&
           checkLength(error, in + "receptionistID", a.receptionistID, kMaxLineChars) &&
           checkLength(error, in + "receptionistName", a.receptionistName, kMaxLineChars) &&
           checkLength(error, in + "receptionistDepartment", a.receptionistDepartment, kMaxLineChars) &&
           checkLength(error, in + "accessPointGroup", a.accessPointGroup, kMaxFreeTextChars) &&
           checkLength(error, in + "identityCode", a.identityCode, kMaxLineChars) &&
           checkLength(error, in + "plateCode", a.plateCode, kMaxLineChars) &&
           checkLength(error, in + "Company", a.company, kMaxLineChars) &&
           checkLength(error, in + "belongings", a.belongings, kMaxFreeTextChars) &&
           checkLength(error, in + "address", a.address, kMaxFreeTextChars) &&
           checkLength(error, in + "remark", a.remark, kMaxFreeTextChars);
}

}  // namespace

bool AddAppointment::Check(std::string& error)
{
    for (std::size_t i = 0; i < appointmentList.size(); ++i) {
        if (!checkAppointment(error, "appointmentList[" + std::to_string(i) + "].", appointmentList[i])) {
            return false;
        }
    }
    return true;
}

bool ModifyAppointment::Check(std::string& error)
{
    return checkLength(error, "guid", guid, kMaxLineChars) && checkAppointment(error, "", *this);
}

bool DeleteAppointment::Check(std::string& error)
{
    return checkLines(error, "appointmentIDList", appointmentIDList);
}

}  // namespace protocol
