#pragma once
// The basic visitor settings and the visit reasons: the body that saves them and the reply data
// that reads them back. The service stores the integer lists as they come and never interprets
// them.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The members of a visit reason, shared by the request element and the reply element.
template <class Base>
struct VisitReasonFields : Base {
    std::string visitReasonGuid;
    std::string reasonName;  // "Name" with a capital N on the wire

    VS_JSON_RECORD(VisitReasonFields,
                   VS_FIELD("visitReasonGuid", visitReasonGuid),
                   VS_FIELD("Name", reasonName))
};

// One visit reason of the save request; an empty GUID asks the service for a new one.
struct VisitReason : VisitReasonFields<IInboundData> {
    using VisitReasonFields::VisitReasonFields;
    const char* name() const override { return "visitReason"; }
};

// One visit reason of the read reply.
struct VisitReasonResult : VisitReasonFields<IReturnData> {
    using VisitReasonFields::VisitReasonFields;
};

// The members that the save request and the read reply share: one integer list per visitor field
// (keyed as the appointment records name the field, "name" through "remark", with "organization")
// and "appointmentDay".
template <class Base>
struct BasicSettingFields : Base {
    std::vector<int32_t> visitorName;  // the field "name"
    std::vector<int32_t> gender;
    std::vector<int32_t> phone;
    std::vector<int32_t> visitExpectTime;
    std::vector<int32_t> leaveExpectTime;
    std::vector<int32_t> visitReasonID;
    std::vector<int32_t> receptionistID;
    std::vector<int32_t> organization;
    std::vector<int32_t> accessPointGroup;
    std::vector<int32_t> accompanyingPersonnelNumber;
    std::vector<int32_t> identityType;
    std::vector<int32_t> identityCode;
    std::vector<int32_t> plateCode;
    std::vector<int32_t> company;  // lower-case "company" here
    std::vector<int32_t> belongings;
    std::vector<int32_t> address;
    std::vector<int32_t> remark;
    int32_t appointmentDay = 0;

    VS_JSON_RECORD(BasicSettingFields,
                   VS_FIELD("name", visitorName),
                   VS_FIELD("gender", gender),
                   VS_FIELD("phone", phone),
                   VS_FIELD("visitExpectTime", visitExpectTime),
                   VS_FIELD("leaveExpectTime", leaveExpectTime),
                   VS_FIELD("visitReasonID", visitReasonID),
                   VS_FIELD("receptionistID", receptionistID),
                   VS_FIELD("organization", organization),
                   VS_FIELD("accessPointGroup", accessPointGroup),
                   VS_FIELD("accompanyingPersonnelNumber", accompanyingPersonnelNumber),
                   VS_FIELD("identityType", identityType),
                   VS_FIELD("identityCode", identityCode),
                   VS_FIELD("plateCode", plateCode),
                   VS_FIELD("company", company),
                   VS_FIELD("belongings", belongings),
                   VS_FIELD("address", address),
                   VS_FIELD("remark", remark),
                   VS_FIELD("appointmentDay", appointmentDay))
};

// Body of the save route; "visitReasonList" is the complete list of visit reasons.
struct BasicSetting : BasicSettingFields<IInboundData> {
    std::vector<VisitReason> visitReasonList;

    const char* name() const override { return "basicSetting"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(BasicSetting,
                   VS_JSON_RECORD_BASE(BasicSettingFields<IInboundData>),
                   VS_FIELD("visitReasonList", visitReasonList))
};

// Reply data of the read route.
struct QueryBasicSettingResult : BasicSettingFields<IReturnData> {
    std::vector<VisitReasonResult> visitReasonResultList;

    VS_JSON_RECORD(QueryBasicSettingResult,
                   VS_JSON_RECORD_BASE(BasicSettingFields<IReturnData>),
                   VS_FIELD("visitReasonResultList", visitReasonResultList))
};

}  // namespace protocol
