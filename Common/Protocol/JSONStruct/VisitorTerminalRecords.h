#pragma once
// The conversation with visitor terminals: the three events a terminal reports (inside an
// "alarmMessage" notification) and the three answers the service sends back as the "inBuffer" of
// a device pass-through request (command 11000, 11001, 11002), with the records nested in them.
//
// A member for the key "name" is called visitorName: name() is the record's root key.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The picture attached to a visitor event; carried unchanged.
struct VisitorImage : IInboundData {
    std::string resourcesContentType;
    std::string resourcesContent;

    const char* name() const override { return "VisitorImage"; }
    VS_JSON_RECORD(VisitorImage,
                   VS_FIELD("resourcesContentType", resourcesContentType),
                   VS_FIELD("resourcesContent", resourcesContent))
};

// One visitor access group: its GUID and its name. Empty strings are never written; a sender
// may give an element the filter KeepListedOnly {"remark", "uuid"}, which a list copy keeps.
struct VisitorRight : IInboundData {
    std::string uuid;
    std::string remark;

    const char* name() const override { return "VisitorRight"; }
    VS_JSON_RECORD(VisitorRight,
                   VS_FIELD("uuid", uuid).notEmpty(),
                   VS_FIELD("remark", remark).notEmpty())
};

// The visitor's data that an event reports and a search answer returns.
struct VisitorFields {
    std::string uuid;                 // the visitor's GUID, repeated by an event's answer
    std::string masterVisitorUuid;    // the visitor this one accompanies
    std::string visitorName;
    std::string sex;                  // "male" or "female"
    std::string certificateType;      // the service writes "ID"
    std::string idNum;                // identity document number
    std::string authCode;             // authorisation code of the appointment
    std::string phoneNo;
    std::string cardNo;
    bool orCodeEnabled = false;       // "ORCodeEnabled": the letter O, not Q
    std::string registerType;         // "appointment" for a visitor with an appointment
    int32_t entourageNum = 0;         // accompanying persons
    std::string registerStatus;       // "registered", "notRegister", "signOff", "overdue..."
    std::string reason;
    std::string visitTime;
    std::string leaveTime;
    std::string appointmentVisitTime;
    std::string appointmentLeaveTime;
    std::string receptionistName;
    std::string receptionistDepartment;
    std::string plateNo;
    std::string company;
    std::string belongings;
    std::string address;
    std::string remark;
    std::vector<VisitorRight> visitorRightList;
};

// A visitor's registration or sign-off at a terminal; the master visitor's GUID is
// "mastervisitoruuid", all lower case.
struct VisitorEvent : IInboundData, VisitorFields {
    bool currentEvent = false;        // the event happens now at this terminal
    VisitorImage visitorImage;

    const char* name() const override { return "VisitorEvent"; }
    // The texts within the bounds of the route bodies (TextBounds.h); else the refusal naming
    // the member. Times are bounded in length only: a terminal's own forms are kept as sent.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(VisitorEvent,
                   VS_FIELD("uuid", uuid),
                   VS_FIELD("mastervisitoruuid", masterVisitorUuid),
                   VS_FIELD("name", visitorName),
                   VS_FIELD("sex", sex),
                   VS_FIELD("certificateType", certificateType),
                   VS_FIELD("IDNum", idNum),
                   VS_FIELD("authCode", authCode),
                   VS_FIELD("phoneNo", phoneNo),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("ORCodeEnabled", orCodeEnabled),
                   VS_FIELD("registerType", registerType),
                   VS_FIELD("entourageNum", entourageNum),
                   VS_FIELD("registerStatus", registerStatus),
                   VS_FIELD("reason", reason),
                   VS_FIELD("visitTime", visitTime),
                   VS_FIELD("leaveTime", leaveTime),
                   VS_FIELD("appointmentVisitTime", appointmentVisitTime),
                   VS_FIELD("appointmentLeaveTime", appointmentLeaveTime),
                   VS_FIELD("receptionistName", receptionistName),
                   VS_FIELD("receptionistDepartment", receptionistDepartment),
                   VS_FIELD("plateNo", plateNo),
                   VS_FIELD("company", company),
                   VS_FIELD("belongings", belongings),
                   VS_FIELD("address", address),
                   VS_FIELD("remark", remark),
                   VS_FIELD("VisitorRightList", visitorRightList),
                   VS_FIELD("currentEvent", currentEvent),
                   VS_FIELD("VisitorImage", visitorImage))
};

// One visitor as a search answer reports it: the event's keys up to "VisitorRightList", with
// "masterVisitorUuid" in camel case. Empty strings and an empty right list are not written.
struct Visitor : IInboundData, VisitorFields {
    const char* name() const override { return "Visitor"; }
    VS_JSON_RECORD(Visitor,
                   VS_FIELD("uuid", uuid).notEmpty(),
                   VS_FIELD("masterVisitorUuid", masterVisitorUuid).notEmpty(),
                   VS_FIELD("name", visitorName).notEmpty(),
                   VS_FIELD("sex", sex).notEmpty(),
                   VS_FIELD("certificateType", certificateType).notEmpty(),
                   VS_FIELD("IDNum", idNum).notEmpty(),
                   VS_FIELD("authCode", authCode).notEmpty(),
                   VS_FIELD("phoneNo", phoneNo).notEmpty(),
                   VS_FIELD("cardNo", cardNo).notEmpty(),
                   VS_FIELD("ORCodeEnabled", orCodeEnabled),
                   VS_FIELD("registerType", registerType).notEmpty(),
                   VS_FIELD("entourageNum", entourageNum),
                   VS_FIELD("registerStatus", registerStatus).notEmpty(),
                   VS_FIELD("reason", reason).notEmpty(),
                   VS_FIELD("visitTime", visitTime).notEmpty(),
                   VS_FIELD("leaveTime", leaveTime).notEmpty(),
                   VS_FIELD("appointmentVisitTime", appointmentVisitTime).notEmpty(),
                   VS_FIELD("appointmentLeaveTime", appointmentLeaveTime).notEmpty(),
                   VS_FIELD("receptionistName", receptionistName).notEmpty(),
                   VS_FIELD("receptionistDepartment", receptionistDepartment).notEmpty(),
                   VS_FIELD("plateNo", plateNo).notEmpty(),
                   VS_FIELD("company", company).notEmpty(),
                   VS_FIELD("belongings", belongings).notEmpty(),
                   VS_FIELD("address", address).notEmpty(),
                   VS_FIELD("remark", remark).notEmpty(),
                   VS_FIELD("VisitorRightList", visitorRightList).notEmpty())
};

// An employee's card presented at a terminal, asking whether its holder may register visitors.
struct EmployeeAuthEvent : IInboundData {
    std::string uuid;
    std::string cardNo;

    const char* name() const override { return "EmployeeAuthEvent"; }
    VS_JSON_RECORD(EmployeeAuthEvent, VS_FIELD("uuid", uuid), VS_FIELD("cardNo", cardNo))
};

// The answer to an employee card.
struct EmployeeAuthEventConfirm : IInboundData {
    std::string uuid;
    bool visitorRegeiterEnabled = false;  // "Regeiter" on the wire

    const char* name() const override { return "EmployeeAuthEventConfirm"; }
    VS_JSON_RECORD(EmployeeAuthEventConfirm,
                   VS_FIELD("uuid", uuid),
                   VS_FIELD("visitorRegeiterEnabled", visitorRegeiterEnabled))
};

// A terminal's search among the service's visitors.
struct VisitorInfoSearchEvent : IInboundData {
    std::string searchID;
    std::string uuid;
    std::string idNum;
    std::string authCode;
    std::string phoneNo;
    std::string cardNo;
    std::vector<std::string> registerStatus;  // the statuses sought
    std::string startTime;
    std::string endTime;

    const char* name() const override { return "VisitorInfoSearchEvent"; }
    VS_JSON_RECORD(VisitorInfoSearchEvent,
                   VS_FIELD("searchID", searchID),
                   VS_FIELD("uuid", uuid),
                   VS_FIELD("IDNum", idNum),
                   VS_FIELD("authCode", authCode),
                   VS_FIELD("phoneNo", phoneNo),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("registerStatus", registerStatus),
                   VS_FIELD("startTime", startTime),
                   VS_FIELD("endTime", endTime))
};

// One batch (up to 1000 visitors) of the answer to a search.
struct VisitorInfoSearchEventConfirm : IInboundData {
    std::string searchID;
    std::string responseStatusStrg;  // "MORE", "OK" or "NO MATCH"
    int32_t numOfMatches = 0;        // visitors in this batch
    int32_t totalMatches = 0;        // visitors found in all
    std::vector<Visitor> visitorInfo;

    const char* name() const override { return "VisitorInfoSearchEventConfirm"; }
    VS_JSON_RECORD(VisitorInfoSearchEventConfirm,
                   VS_FIELD("searchID", searchID),
                   VS_FIELD("responseStatusStrg", responseStatusStrg),
                   VS_FIELD("numOfMatches", numOfMatches),
                   VS_FIELD("totalMatches", totalMatches),
                   VS_FIELD("VisitorInfo", visitorInfo).notEmpty())
};

// The QR code that a visitor event confirmation grants.
struct QRCodeInfo : IInboundData {
    std::string cardNo;
    int32_t valid = 0;
    int32_t times = 0;

    const char* name() const override { return "QRCodeInfo"; }
    VS_JSON_RECORD(QRCodeInfo,
                   VS_FIELD("cardNo", cardNo), VS_FIELD("valid", valid), VS_FIELD("times", times))
};

// The answer to a visitor event; a sender leaves the QR code out by listing "QRCodeInfo" in
// items (mode IgnoreListed).
struct VisitorEventConfirm : IInboundData {
    std::string uuid;
    std::string result;  // "success", "appointmentNotExist" or "appointmentRegistered"
    QRCodeInfo qrCodeInfo;

    const char* name() const override { return "VisitorEventConfirm"; }
    VS_JSON_RECORD(VisitorEventConfirm,
                   VS_FIELD("uuid", uuid),
                   VS_FIELD("result", result),
                   VS_FIELD("QRCodeInfo", qrCodeInfo))
};

}  // namespace protocol
