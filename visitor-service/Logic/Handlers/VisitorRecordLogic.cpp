#include "Logic/VisitorRecordLogic.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/PageBounds.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/PermissionRecords.h"
#include "JSONStruct/StringConvert.h"
#include "JSONStruct/VisitorRecordRecords.h"
#include "Logic/Handlers/RequestFrame.h"
#include "Logic/VisitorDetails.h"
#include "keel/TimeUtil.h"

namespace visitorserver {

namespace {

// A stored time (in any form Keel::TimeUtil::ReadMoment reads) as plain local date and time for
// the client; empty when the text names no time or one before 1970.
std::string displayTime(const std::string& stored)
{
    time_t t = -1;
    return Keel::TimeUtil::ReadMoment(stored, t) && t >= 0 ? Keel::TimeUtil::TimeT2StrDatetime(t) : std::string();
}

// Group names by id, read once for a whole list of records.
using GroupNames = std::map<std::string, std::string>;

protocol::VisitorRecordResult toResult(const VisitorRecordInfo& row, const GroupNames& groupNames)
{
    protocol::VisitorRecordResult result;
    showVisitorDetails(result, row);
    result.guid = row.VisitorRecordID;
    // The card number is shown only for a visitor with a QR code or credentials of their own.
    if (row.ORCodeEnabled != 0 || !row.AuthType.empty()) {
        result.cardNo = row.CardNo;
    }
    result.visitTime = displayTime(row.VisitTime);
    result.leaveTime = displayTime(row.LeaveTime);
    result.visitReasonName = row.VisitReason;
    result.orgPath = row.ReceptionistDepartment;
    std::vector<std::string> groupIds;
    splitString(groupIds, row.AccessGroupGuid, ';');
    for (const std::string& groupId : groupIds) {
        protocol::VisitGroup group;
        group.visitGroupGuid = groupId;
        const auto named = groupNames.find(groupId);
        group.visitGroupName = named != groupNames.end() ? named->second : std::string();
        result.visitGroupList.push_back(std::move(group));
    }
    result.state = row.State;
    result.orCodeEnabled = row.ORCodeEnabled;
    result.authCode = row.AuthCode;
    result.authType = row.AuthType;
    result.appointmentVisitTime = displayTime(row.AppointmentVisitTime);
    result.appointmentLeaveTime = displayTime(row.AppointmentLeaveTime);
    result.registerType = row.RegisterType;
    result.registerStatus = row.RegisterStatus;
    result.downloadResult = row.DownloadResult;
    return result;
}

// The reply records of `rows`; null when the group names cannot be read.
std::shared_ptr<protocol::QueryVisitorRecordResultListData> toResultList(const std::vector<VisitorRecordInfo>& rows)
{
    GroupNames groupNames;
    if (!rows.empty() && !VisitAccessGroupSession::queryNames(groupNames)) {
        return nullptr;
    }
    auto data = std::make_shared<protocol::QueryVisitorRecordResultListData>();
    auto& list = data->queryVisitorRecordResultList.visitorRecordResultList;
    list.reserve(rows.size());
    for (const VisitorRecordInfo& row : rows) {
        list.push_back(toResult(row, groupNames));
    }
    return data;
}

}  // namespace

void CVisitorRecordLogic::queryVisitorRecord(std::string& reply, const std::string& body)
{
    protocol::QueryVisitorRecordCondition request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    VisitorRecordCondition condition;
    condition.name = request.visitorName;
    condition.registerStatus = request.state;
    condition.visitBeginTime = request.visitBeginTime;
    condition.visitEndTime = request.visitEndTime;
    condition.leaveBeginTime = request.leaveBeginTime;
    condition.leaveEndTime = request.leaveEndTime;
    condition.pageSize = boundedPageSize(request.pageSize);
    condition.pageNo = boundedPageNo(request.pageNo);
    condition.sortRole = request.sortRole;
    condition.descending = request.descending;

    std::vector<VisitorRecordInfo> rows;
    const int32_t total = VisitorRecordSession::queryCount(condition);
    // A page that begins at or past the count holds nothing: it is not read (for a condition no
    // row meets, a second pass over what the count read).
    const bool read = total >= 0 && (total <= pageOffset(condition.pageNo, condition.pageSize) ||
                                     VisitorRecordSession::queryPage(rows, condition));
    auto data = read ? toResultList(rows) : nullptr;
    if (!data) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    auto& page = data->queryVisitorRecordResultList;
    page.total = total;
    page.pageNo = condition.pageNo;  // the page that was read
    page.pageSize = condition.pageSize;
    handler::answerSuccess(reply, data);
}

void CVisitorRecordLogic::queryVisitorErrorRecord(std::string& reply, const std::string& guid)
{
    std::vector<FailStatusRecordInfo> failures;
    if (!FailStatusRecordSession::queryByRecord(failures, guid)) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    auto data = std::make_shared<protocol::VisitorErrorRecordResponseData>();
    auto& list = data->visitorErrorRecordResponse.visitorErrorRecordList;
    for (const FailStatusRecordInfo& failure : failures) {
        protocol::VisitorErrorRecord element;  // "VisitorRecordID" stays empty
        element.deviceGuid = failure.DeviceGuid;
        element.failType = failure.FailType;
        element.errorCode = failure.ErrorCode;
        list.push_back(std::move(element));
    }
    handler::answerSuccess(reply, data);
}

void CVisitorRecordLogic::queryDownloadFailedRecord(std::string& reply)
{
    std::vector<VisitorRecordInfo> rows;
    auto data = VisitorRecordSession::queryDownloadFailed(rows) ? toResultList(rows) : nullptr;
    if (!data) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    data->queryVisitorRecordResultList.total = static_cast<int32_t>(rows.size());  // pageNo, pageSize 0
    handler::answerSuccess(reply, data);
}

}  // namespace visitorserver
