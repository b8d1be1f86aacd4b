#pragma once
// The request that downloads visitor permissions to the access-control devices again, and the
// reply data that lists where one visitor record's download failed.

#include "JSONStruct/JsonRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

struct DownloadPermissionInfo : IInboundData {
    std::vector<std::string> visitorRecordList;  // GUIDs of the visitor records to download again

    const char* name() const override { return "downloadPermissionInfo"; }
    // The texts within their bounds (TextBounds.h), times readable; else the refusal naming the member.
    bool Check(std::string& error) override;
    VS_JSON_RECORD(DownloadPermissionInfo, VS_FIELD("visitorRecordList", visitorRecordList))
};

// One stored failure of a visitor record's download to one device; keyed in upper camel case
// like the columns of the failure table.
struct VisitorErrorRecord : IReturnData {
    std::string visitorRecordID;
    std::string deviceGuid;
    int32_t failType = 0;    // 0 the person, 1 a card, 2 a face, 3 device offline at deletion
    std::string errorCode;   // the device's error code, "<n>-<n>"

    VS_JSON_RECORD(VisitorErrorRecord,
                   VS_FIELD("VisitorRecordID", visitorRecordID),
                   VS_FIELD("DeviceGuid", deviceGuid),
                   VS_FIELD("FailType", failType),
                   VS_FIELD("ErrorCode", errorCode))
};

struct VisitorErrorRecordResponse : IReturnData {
    std::vector<VisitorErrorRecord> visitorErrorRecordList;

    VS_JSON_RECORD(VisitorErrorRecordResponse,
                   VS_FIELD("VisitorErrorRecordList", visitorErrorRecordList))
};

// Reply data of the failure listing of one visitor record: one entry per stored failure.
struct VisitorErrorRecordResponseData : IReturnData {
    VisitorErrorRecordResponse visitorErrorRecordResponse;

    VS_JSON_RECORD(VisitorErrorRecordResponseData,
                   VS_FIELD("VisitorErrorRecordResponse", visitorErrorRecordResponse))
};

}  // namespace protocol
