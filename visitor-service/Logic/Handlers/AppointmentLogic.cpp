#include "Logic/AppointmentLogic.h"

#include <ctime>
#include <memory>
#include <vector>

#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/BasicSettingSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/AppointmentRecords.h"
#include "JSONStruct/StringConvert.h"
#include "Logic/Handlers/RequestFrame.h"
#include "keel/GuidUtil.h"
#include "keel/TimeUtil.h"

namespace visitorserver {

namespace {

// An appointment's employee number on the access-control devices: its code's digits become the
// last digits of a ten-digit number ("0042" gives "1000000042", no code "1000000000").
const int32_t kEmployeeNoBase = 1000000000;

AppointmentInfo toAppointmentRow(const protocol::Appointment& element)
{
    AppointmentInfo row;
    row.Name = element.visitorName;
    row.Gender = element.gender;
    row.Phone = element.phone;
    row.VisitExpectTime = element.visitExpectTime;
    row.LeaveExpectTime = element.leaveExpectTime;
    row.VisitReasonID = element.visitReasonID;
    row.VisitReason = element.visitReason;
    row.ReceptionistID = element.receptionistID;
    row.ReceptionistName = element.receptionistName;
    row.ReceptionistDepartment = element.receptionistDepartment;
    row.AccessPointGroupID = element.accessPointGroup;
    row.AccompanyingPersonnelNumber = element.accompanyingPersonnelNumber;
    row.IdentityType = element.identityType;
    row.IdentityCode = element.identityCode;
    row.PlateCode = element.plateCode;
    row.Company = element.company;
    row.Belongings = element.belongings;
    row.Address = element.address;
    row.Remark = element.remark;
    return row;
}

// The visitor record of an appointment, not yet registered, changed now. Its AuthCode and
// EmployeeNo are the caller's (set only when the appointment is added).
VisitorRecordInfo toVisitorRecord(const AppointmentInfo& row)
{
    VisitorRecordInfo record;
    record.VisitorRecordID = row.AppointmentID;
    record.Name = row.Name;
    record.Gender = row.Gender;
    record.Phone = row.Phone;
    record.VisitReasonID = row.VisitReasonID;
    record.VisitReason = row.VisitReason;
    record.ReceptionistID = row.ReceptionistID;
    record.ReceptionistName = row.ReceptionistName;
    record.ReceptionistDepartment = row.ReceptionistDepartment;
    record.AccompanyingPersonnelNumber = row.AccompanyingPersonnelNumber;
    record.IdentityCode = row.IdentityCode;
    record.PlateCode = row.PlateCode;
    record.Company = row.Company;
    record.Belongings = row.Belongings;
    record.Address = row.Address;
    record.Remark = row.Remark;
    record.AccessGroupGuid = row.AccessPointGroupID;
    record.AppointmentVisitTime = row.VisitExpectTime;
    record.AppointmentLeaveTime = row.LeaveExpectTime;
    record.State = 0;
    record.IdentityType = 0;  // the appointment's identity type is not carried over
    record.RegisterType = "appointment";
    record.RegisterStatus = "notRegister";
    record.UpdateTime = Keel::TimeUtil::TimeT2LocalTimeStrISO(time(nullptr));
    return record;
}

std::shared_ptr<protocol::QueryAppointmentResultList> toResultList(const std::vector<AppointmentInfo>& rows)
{
    auto list = std::make_shared<protocol::QueryAppointmentResultList>();
    list->appointmentResultList.reserve(rows.size());
    for (const AppointmentInfo& row : rows) {
        protocol::AppointmentResult result;
        result.appointmentID = row.AppointmentID;
        result.visitorName = row.Name;
        result.gender = row.Gender;
        result.phone = row.Phone;
        result.visitExpectTime = row.VisitExpectTime;
        result.leaveExpectTime = row.LeaveExpectTime;
        result.visitReasonID = row.VisitReasonID;
        result.receptionistID = row.ReceptionistID;
        result.visitReasonName = VisitReasonSession::queryName(row.VisitReasonID);  // not the stored text
        result.receptionistName = row.ReceptionistName;
        result.receptionistDepartment = row.ReceptionistDepartment;
        result.visitGroupGuid = row.AccessPointGroupID;
        result.accompanyingPersonnelNumber = row.AccompanyingPersonnelNumber;
        result.identityType = row.IdentityType;
        result.identityCode = row.IdentityCode;
        result.plateCode = row.PlateCode;
        result.company = row.Company;
        result.belongings = row.Belongings;
        result.address = row.Address;
        result.remark = row.Remark;
        result.authCode = row.AuthCode;
        list->appointmentResultList.push_back(std::move(result));
    }
    return list;
}

}  // namespace

void CAppointmentLogic::addAppointment(std::string& reply, const std::string& body)
{
    protocol::AddAppointment request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    auto& appointments = Keel::CSingleton<AppointmentManager>::Instance();
    std::vector<AppointmentInfo> rows;
    std::vector<VisitorRecordInfo> records;
    auto data = std::make_shared<protocol::AddAppointmentResultListData>();
    for (const protocol::Appointment& element : request.appointmentList) {
        AppointmentInfo row = toAppointmentRow(element);
        row.AppointmentID = Keel::GuidUtil::CreateGuid();
        row.AuthCode = appointments.allocAuthCode();  // empty when no code is free
        rows.push_back(row);

        protocol::AddAppointmentResult result;
        result.guid = row.AppointmentID;
        result.code = row.AuthCode;
        data->addAppointmentResultList.push_back(result);

        VisitorRecordInfo record = toVisitorRecord(row);
        record.AuthCode = row.AuthCode;
        record.EmployeeNo = intToString(kEmployeeNoBase + (row.AuthCode.empty() ? 0 : stringToInt(row.AuthCode)));
        records.push_back(std::move(record));
    }
    Keel::CSingleton<VisitorRecordManager>::Instance().addVisitorRecords(records);
    appointments.addAppointments(rows);
    handler::answerSuccess(reply, data);
}

void CAppointmentLogic::queryAppointment(std::string& reply)
{
    std::vector<AppointmentInfo> rows;
    Keel::CSingleton<AppointmentManager>::Instance().queryAppointments(rows);
    handler::answerSuccess(reply, toResultList(rows));  // total, pageNo and pageSize stay 0
}

void CAppointmentLogic::queryAppointmentByCondition(std::string& reply, const std::string& body)
{
    protocol::QueryAppointmentResultCondition request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    AppointmentPage page;
    page.pageSize = request.pageSize;
    page.pageNo = request.pageNo;
    std::vector<AppointmentInfo> rows;
    Keel::CSingleton<AppointmentManager>::Instance().queryAppointmentPage(rows, page);
    auto list = toResultList(rows);
    list->total = AppointmentSession::queryCount();  // the whole table: this route has no filter
    list->pageNo = request.pageNo;
    list->pageSize = request.pageSize;
    handler::answerSuccess(reply, list);
}

void CAppointmentLogic::modifyAppointment(std::string& reply, const std::string& body, const std::string& guid)
{
    protocol::ModifyAppointment request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    AppointmentInfo row = toAppointmentRow(request);
    row.AppointmentID = guid;  // the path names the appointment; the body's "guid" is not used
    Keel::CSingleton<AppointmentManager>::Instance().modifyAppointment(row);
    // Written by its id, the record is back to "notRegister" with its terminal data (visit time,
    // face, employee and card numbers, uuid, credential kinds) cleared; its code stays.
    Keel::CSingleton<VisitorRecordManager>::Instance().modifyVisitorRecord(toVisitorRecord(row));
    handler::answerSuccess(reply);
}

void CAppointmentLogic::deleteAppointment(std::string& reply, const std::string& body)
{
    protocol::DeleteAppointment request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    Keel::CSingleton<AppointmentManager>::Instance().deleteAppointments(request.appointmentIDList);
    Keel::CSingleton<VisitorRecordManager>::Instance().deleteVisitorRecord(request.appointmentIDList);
    handler::answerSuccess(reply);
}

}  // namespace visitorserver
