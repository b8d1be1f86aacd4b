#pragma once
// Bodies and reply data of the appointment routes: add a batch of appointments, modify one,
// delete several, and list the stored ones a page at a time.
//
// A member for the key "name" is called visitorName: the request records' name() is their root key.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// One appointment to add; read only as an element of "appointmentList".
struct Appointment : IInboundData {
    std::string visitorName;
    int32_t gender = 0;
    std::string phone;
    std::string visitExpectTime;   // expected arrival
    std::string leaveExpectTime;   // expected departure
    std::string visitReasonID;     // GUID of a visit reason of the basic settings
    std::string visitReason;
    std::string receptionistID;
    std::string receptionistName;
    std::string receptionistDepartment;
    std::string accessPointGroup;  // GUID of an access-point group
    int32_t accompanyingPersonnelNumber = 0;
    int32_t identityType = 0;
    std::string identityCode;
    std::string plateCode;
    std::string company;           // "Company" with a capital C on the wire
    std::string belongings;
    std::string address;
    std::string remark;

    const char* name() const override { return "appointment"; }
    VS_JSON_RECORD(Appointment,
                   VS_FIELD("name", visitorName),
                   VS_FIELD("gender", gender),
                   VS_FIELD("phone", phone),
                   VS_FIELD("visitExpectTime", visitExpectTime),
                   VS_FIELD("leaveExpectTime", leaveExpectTime),
                   VS_FIELD("visitReasonID", visitReasonID),
                   VS_FIELD("visitReason", visitReason),
                   VS_FIELD("receptionistID", receptionistID),
                   VS_FIELD("receptionistName", receptionistName),
                   VS_FIELD("receptionistDepartment", receptionistDepartment),
                   VS_FIELD("accessPointGroup", accessPointGroup),
                   VS_FIELD("accompanyingPersonnelNumber", accompanyingPersonnelNumber),
                   VS_FIELD("identityType", identityType),
                   VS_FIELD("identityCode", identityCode),
                   VS_FIELD("plateCode", plateCode),
                   VS_FIELD("Company", company),
                   VS_FIELD("belongings", belongings),
                   VS_FIELD("address", address),
                   VS_FIELD("remark", remark))
};

// The new content of the appointment named by the route: "guid", then the members of Appointment.
struct ModifyAppointment : Appointment {
    std::string guid;

    const char* name() const override { return "modifyAppointment"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(ModifyAppointment, VS_FIELD("guid", guid), VS_JSON_RECORD_BASE(Appointment))
};

struct AddAppointment : IInboundData {
    std::vector<Appointment> appointmentList;

    const char* name() const override { return "addAppointment"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(AddAppointment, VS_FIELD("appointmentList", appointmentList))
};

struct DeleteAppointment : IInboundData {
    std::vector<std::string> appointmentIDList;  // GUIDs of the appointments to delete

    const char* name() const override { return "deleteAppointment"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(DeleteAppointment, VS_FIELD("appointmentIDList", appointmentIDList))
};

struct QueryAppointmentResultCondition : IInboundData {
    int32_t pageSize = 0;
    int32_t pageNo = 0;

    const char* name() const override { return "queryAppointmentResultCondition"; }
    VS_JSON_RECORD(QueryAppointmentResultCondition,
                   VS_FIELD("pageSize", pageSize),
                   VS_FIELD("pageNo", pageNo))
};

// The outcome for one added appointment.
struct AddAppointmentResult : IReturnData {
    std::string guid;  // GUID given to the new appointment
    std::string code;  // its authorisation code
    std::string msg;

    VS_JSON_RECORD(AddAppointmentResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("code", code),
                   VS_FIELD("msg", msg))
};

// Reply data of the add route: one result per appointment of the request.
struct AddAppointmentResultListData : IReturnData {
    std::vector<AddAppointmentResult> addAppointmentResultList;

    VS_JSON_RECORD(AddAppointmentResultListData,
                   VS_FIELD("addAppointmentResultList", addAppointmentResultList))
};

// One stored appointment as the query routes list it. "visitReasonName" is written after
// "receptionistID", not beside "visitReasonID": peers rely on this order.
struct AppointmentResult : IReturnData {
    std::string appointmentID;
    std::string visitorName;
    int32_t gender = 0;
    std::string phone;
    std::string visitExpectTime;
    std::string leaveExpectTime;
    std::string visitReasonID;
    std::string receptionistID;
    std::string visitReasonName;
    std::string receptionistName;
    std::string receptionistDepartment;
    std::string visitGroupGuid;
    int32_t accompanyingPersonnelNumber = 0;
    int32_t identityType = 0;
    std::string identityCode;
    std::string plateCode;
    std::string company;  // "Company"
    std::string belongings;
    std::string address;
    std::string remark;
    std::string authCode;

    VS_JSON_RECORD(AppointmentResult,
                   VS_FIELD("appointmentID", appointmentID),
                   VS_FIELD("name", visitorName),
                   VS_FIELD("gender", gender),
                   VS_FIELD("phone", phone),
                   VS_FIELD("visitExpectTime", visitExpectTime),
                   VS_FIELD("leaveExpectTime", leaveExpectTime),
                   VS_FIELD("visitReasonID", visitReasonID),
                   VS_FIELD("receptionistID", receptionistID),
                   VS_FIELD("visitReasonName", visitReasonName),
                   VS_FIELD("receptionistName", receptionistName),
                   VS_FIELD("receptionistDepartment", receptionistDepartment),
                   VS_FIELD("visitGroupGuid", visitGroupGuid),
                   VS_FIELD("accompanyingPersonnelNumber", accompanyingPersonnelNumber),
                   VS_FIELD("identityType", identityType),
                   VS_FIELD("identityCode", identityCode),
                   VS_FIELD("plateCode", plateCode),
                   VS_FIELD("Company", company),
                   VS_FIELD("belongings", belongings),
                   VS_FIELD("address", address),
                   VS_FIELD("remark", remark),
                   VS_FIELD("authCode", authCode))
};

// Reply data of both query routes, placed directly in the reply's "data".
struct QueryAppointmentResultList : IReturnData {
    int32_t total = 0;  // stored appointments that match
    int32_t pageNo = 0;
    int32_t pageSize = 0;
    std::vector<AppointmentResult> appointmentResultList;

    VS_JSON_RECORD(QueryAppointmentResultList,
                   VS_FIELD("total", total),
                   VS_FIELD("pageNo", pageNo),
                   VS_FIELD("pageSize", pageSize),
                   VS_FIELD("appointmentResultList", appointmentResultList))
};

}  // namespace protocol
