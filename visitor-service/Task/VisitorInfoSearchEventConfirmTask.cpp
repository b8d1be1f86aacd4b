#include "Task/VisitorInfoSearchEventConfirmTask.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Communication/TerminalRequest.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/StringConvert.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Logic/VisitorDetails.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

constexpr size_t kBatchSize = 1000;  // visitors in one answer
// Rows read for one answer: its batch and one more, which tells whether more answers follow.
constexpr int32_t kBatchRead = static_cast<int32_t>(kBatchSize) + 1;

constexpr const char kMore[] = "MORE";
constexpr const char kOk[] = "OK";
constexpr const char kNoMatch[] = "NO MATCH";

// The access-point groups named in visitor records, each read once per search.
class GroupCache {
public:
    const VisitAccessGroupInfo& group(const std::string& guid)
    {
        auto found = groups_.find(guid);
        if (found == groups_.end()) {
            VisitAccessGroupInfo row;
            // A group that cannot be read shows no name (the connection logged it).
            (void)VisitAccessGroupSession::queryByGuid(row, guid);
            found = groups_.emplace(guid, row).first;
        }
        return found->second;
    }

private:
    std::map<std::string, VisitAccessGroupInfo> groups_;
};

// One found visitor as the terminal reads it.
protocol::Visitor visitorOf(const VisitorRecordInfo& row, GroupCache& groups)
{
    protocol::Visitor visitor;
    visitor.uuid = row.Uuid;
    visitor.masterVisitorUuid = row.MasterVisitorUuid;
    visitor.visitorName = row.Name;
    visitor.sex = row.Gender == 1 ? "male" : (row.Gender == 2 ? "female" : "");
    visitor.certificateType = "ID";
    visitor.authCode = row.AuthCode;
    visitor.phoneNo = row.Phone;
    visitor.cardNo = row.CardNo;
    visitor.orCodeEnabled = row.ORCodeEnabled != 0;
    visitor.registerType = row.RegisterType;
    visitor.registerStatus = row.RegisterStatus;
    visitor.reason = row.VisitReason;
    visitor.visitTime = row.VisitTime;
    visitor.leaveTime = row.LeaveTime;
    visitor.appointmentVisitTime = row.AppointmentVisitTime;
    visitor.appointmentLeaveTime = row.AppointmentLeaveTime;
    visitor.receptionistName = row.ReceptionistName;
    visitor.receptionistDepartment = row.ReceptionistDepartment;
    terminalDetails(visitor) = storedDetails(row);
    std::vector<std::string> guids;
    splitString(guids, row.AccessGroupGuid, ';');
    for (const std::string& guid : guids) {
        // A group that no longer exists gives an element without members.
        const VisitAccessGroupInfo& group = groups.group(guid);
        protocol::VisitorRight right;
        right.uuid = group.AccessGroupGuid;
        right.remark = group.GroupName;
        visitor.visitorRightList.push_back(right);
    }
    return visitor;
}

}  // namespace

void VisitorInfoSearchEventConfirmTask::Exec()
{
    const protocol::AlarmContent& content = notify_->alarmContent;
    LOG_INFO("Confirm VisitorInfoSearch  Json, json[%s]", protocol::logExcerpt(content.detail).c_str());
    protocol::VisitorInfoSearchEvent event;
    if (!protocol::TParseJSONStr(event, content.detail)) {
        LOG_ERROR("Confirm VisitorInfoSearch Event Parse Json Failed, error json[%s]",
                  protocol::logExcerpt(content.detail).c_str());
        return;
    }

    VisitorSearchCondition condition;
    condition.uuid = event.uuid;
    condition.IDNum = event.idNum;
    condition.authCode = event.authCode;
    condition.phoneNo = event.phoneNo;
    condition.cardNo = event.cardNo;
    condition.registerStatus = event.registerStatus;
    condition.startTime = event.startTime;
    condition.endTime = event.endTime;
    // The matches are read batch by batch: one batch, and one row to tell whether more follow, is
    // all that is held while the terminal answers.
    LOG_ERROR("Confirm VisitorInfoSearch  Json =====1");
    const int32_t total = VisitorRecordSession::searchCount(condition);
    std::vector<VisitorRecordInfo> rows;
    std::vector<int64_t> positions;
    if (total < 0 || !VisitorRecordSession::searchBatch(rows, positions, condition, 0, kBatchRead)) {
        LOG_ERROR("Confirm VisitorInfoSearch Event Error, the visitor records cannot be read; no answer is sent.");
        return;
    }
    LOG_ERROR("Confirm VisitorInfoSearch  Json =====2");

    protocol::VisitorInfoSearchEventConfirm confirm;
    confirm.searchID = event.searchID;
    confirm.totalMatches = total;
    std::string error;
    if (rows.empty()) {
        confirm.numOfMatches = 0;
        confirm.responseStatusStrg = kNoMatch;
        if (!terminal::send(terminal::kVisitorInfoSearchEventConfirm, confirm, content.deviceGuid, error)) {
            LOG_ERROR("Confirm VisitorInfoSearch Event Error, error[%s]", protocol::logExcerpt(error).c_str());
        }
        LOG_ERROR("Confirm VisitorInfoSearch  Json return");
        return;
    }

    GroupCache groups;
    while (!rows.empty()) {
        const bool last = rows.size() <= kBatchSize;
        const size_t count = std::min(rows.size(), kBatchSize);
        confirm.visitorInfo.clear();
        for (size_t i = 0; i < count; ++i) {
            confirm.visitorInfo.push_back(visitorOf(rows[i], groups));
        }
        // The extra row, read to tell whether more follow, heads the next batch.
        const int64_t sent = positions[count - 1];
        rows.clear();
        positions.clear();
        confirm.numOfMatches = static_cast<int32_t>(count);
        confirm.responseStatusStrg = last ? kOk : kMore;
        if (terminal::send(terminal::kVisitorInfoSearchEventConfirm, confirm, content.deviceGuid, error)) {
            if (!last && !VisitorRecordSession::searchBatch(rows, positions, condition, sent, kBatchRead)) {
                LOG_ERROR("Confirm VisitorInfoSearch Event Error, the visitor records cannot be read; the search ends.");
                return;
            }
            if (!last && rows.empty()) {
                // The rows announced were deleted meanwhile: an empty final answer ends the search.
                confirm.visitorInfo.clear();
                confirm.numOfMatches = 0;
                confirm.responseStatusStrg = kOk;
                if (!terminal::send(terminal::kVisitorInfoSearchEventConfirm, confirm, content.deviceGuid, error)) {
                    LOG_ERROR("Confirm VisitorInfoSearch Event Error, error[%s]", protocol::logExcerpt(error).c_str());
                }
            }
            continue;
        }
        LOG_ERROR("Confirm VisitorInfoSearch Event Error, error[%s]", protocol::logExcerpt(error).c_str());
        if (!last) {
            // The terminal missed a part: the same batch once more, as the final answer.
            confirm.responseStatusStrg = kOk;
            if (!terminal::send(terminal::kVisitorInfoSearchEventConfirm, confirm, content.deviceGuid, error)) {
                LOG_ERROR("Confirm VisitorInfoSearch Event Error, error[%s]", protocol::logExcerpt(error).c_str());
            }
        }
        break;
    }
    LOG_ERROR("Confirm VisitorInfoSearch  Json return");
}

}  // namespace visitorserver
