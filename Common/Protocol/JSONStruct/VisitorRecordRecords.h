#pragma once
// The query condition and the reply data of the visitor-record routes: a filtered page of visitor
// records, and the records whose permission download failed.
//
// A member for the key "name" is called visitorName: the condition's name() is its root key.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

struct QueryVisitorRecordCondition : IInboundData {
    std::string visitorName;
    std::string state;  // "State": the registration-status filter, a text
    std::string visitBeginTime;
    std::string visitEndTime;
    std::string leaveBeginTime;
    std::string leaveEndTime;
    int32_t pageSize = 0;
    int32_t pageNo = 0;
    std::string sortRole;
    bool descending = false;

    const char* name() const override { return "queryVisitorRecordCondition"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(QueryVisitorRecordCondition,
                   VS_FIELD("name", visitorName),
                   VS_FIELD("State", state),
                   VS_FIELD("visitBeginTime", visitBeginTime),
                   VS_FIELD("visitEndTime", visitEndTime),
                   VS_FIELD("leaveBeginTime", leaveBeginTime),
                   VS_FIELD("leaveEndTime", leaveEndTime),
                   VS_FIELD("pageSize", pageSize),
                   VS_FIELD("pageNo", pageNo),
                   VS_FIELD("sortRole", sortRole),
                   VS_FIELD("descending", descending))
};

// One access-point group that a visitor record names.
struct VisitGroup : IReturnData {
    std::string visitGroupGuid;
    std::string visitGroupName;

    VS_JSON_RECORD(VisitGroup,
                   VS_FIELD("visitGroupGuid", visitGroupGuid),
                   VS_FIELD("visitGroupName", visitGroupName))
};

// One visitor record. "orgPath" sits between "visitReasonName" and "receptionistID".
struct VisitorRecordResult : IReturnData {
    std::string guid;
    std::string visitorName;
    int32_t gender = 0;
    std::string phone;
    std::string cardNo;
    std::string visitTime;
    std::string leaveTime;
    std::string visitReasonID;
    std::string visitReasonName;
    std::string orgPath;
    std::string receptionistID;
    std::string receptionistName;
    std::vector<VisitGroup> visitGroupList;
    int32_t accompanyingPersonnelNumber = 0;
    int32_t identityType = 0;
    std::string identityCode;
    std::string plateCode;
    std::string company;  // "Company"
    std::string belongings;
    std::string address;
    std::string remark;
    int32_t state = 0;           // "state": registration status, an integer
    int32_t orCodeEnabled = 0;   // "ORCodeEnabled"
    std::string authCode;
    std::string authType;
    std::string appointmentVisitTime;
    std::string appointmentLeaveTime;
    std::string registerType;
    std::string registerStatus;
    int32_t downloadResult = 0;  // "DownloadResult": the permission-download result

    VS_JSON_RECORD(VisitorRecordResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("name", visitorName),
                   VS_FIELD("gender", gender),
                   VS_FIELD("phone", phone),
                   VS_FIELD("cardNo", cardNo),
                   VS_FIELD("visitTime", visitTime),
                   VS_FIELD("leaveTime", leaveTime),
                   VS_FIELD("visitReasonID", visitReasonID),
                   VS_FIELD("visitReasonName", visitReasonName),
                   VS_FIELD("orgPath", orgPath),
                   VS_FIELD("receptionistID", receptionistID),
                   VS_FIELD("receptionistName", receptionistName),
                   VS_FIELD("visitGroupList", visitGroupList),
                   VS_FIELD("accompanyingPersonnelNumber", accompanyingPersonnelNumber),
                   VS_FIELD("identityType", identityType),
                   VS_FIELD("identityCode", identityCode),
                   VS_FIELD("plateCode", plateCode),
                   VS_FIELD("Company", company),
                   VS_FIELD("belongings", belongings),
                   VS_FIELD("address", address),
                   VS_FIELD("remark", remark),
                   VS_FIELD("state", state),
                   VS_FIELD("ORCodeEnabled", orCodeEnabled),
                   VS_FIELD("authCode", authCode),
                   VS_FIELD("authType", authType),
                   VS_FIELD("appointmentVisitTime", appointmentVisitTime),
                   VS_FIELD("appointmentLeaveTime", appointmentLeaveTime),
                   VS_FIELD("registerType", registerType),
                   VS_FIELD("registerStatus", registerStatus),
                   VS_FIELD("DownloadResult", downloadResult))
};

// One page of visitor records.
struct QueryVisitorRecordResultList : IReturnData {
    int32_t total = 0;  // stored records that match
    int32_t pageNo = 0;
    int32_t pageSize = 0;
    std::vector<VisitorRecordResult> visitorRecordResultList;

    VS_JSON_RECORD(QueryVisitorRecordResultList,
                   VS_FIELD("total", total),
                   VS_FIELD("pageNo", pageNo),
                   VS_FIELD("pageSize", pageSize),
                   VS_FIELD("visitorRecordResultList", visitorRecordResultList))
};

// Reply data of both routes: the page wrapped in one more object.
struct QueryVisitorRecordResultListData : IReturnData {
    QueryVisitorRecordResultList queryVisitorRecordResultList;

    VS_JSON_RECORD(QueryVisitorRecordResultListData,
                   VS_FIELD("queryVisitorRecordResultList", queryVisitorRecordResultList))
};

}  // namespace protocol
