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
    // The ids of the matching rows are read once, now: the search's fixed set. Each batch reads
    // its rows by those ids (rows added meanwhile are not sent, a row whose status changed still
    // is, a deleted one is left out), and the next batch is read before one goes out, so that a
    // "MORE" is sent only when rows remain; the last answer's "totalMatches" is the rows sent.
    LOG_ERROR("Confirm VisitorInfoSearch  Json =====1");
    std::vector<int64_t> ids;
    const bool idsRead = VisitorRecordSession::searchIds(ids, condition);
    LOG_ERROR("Confirm VisitorInfoSearch  Json =====2");

    protocol::VisitorInfoSearchEventConfirm confirm;
    confirm.searchID = event.searchID;
    std::string error;
    const auto answer = [&](const char* status) {
        confirm.responseStatusStrg = status;
        if (!terminal::send(terminal::kVisitorInfoSearchEventConfirm, confirm, content.deviceGuid, error)) {
            LOG_ERROR("Confirm VisitorInfoSearch Event Error, error[%s]", protocol::logExcerpt(error).c_str());
            return false;
        }
        return true;
    };

    // Reads the next batch of the set that still has rows; false when a read failed.
    size_t next = 0;       // the first id not read yet
    size_t left = 0;       // ids whose rows were gone when their batch was read
    const auto readBatch = [&](std::vector<VisitorRecordInfo>& rows) {
        while (rows.empty() && next < ids.size()) {
            const size_t count = std::min(kBatchSize, ids.size() - next);
            const std::vector<int64_t> batch(ids.begin() + static_cast<std::ptrdiff_t>(next),
                                             ids.begin() + static_cast<std::ptrdiff_t>(next + count));
            std::vector<int64_t> positions;
            if (!VisitorRecordSession::searchRows(rows, positions, batch)) {
                rows.clear();
                return false;
            }
            next += count;
            left += count - rows.size();
        }
        return true;
    };

    std::vector<VisitorRecordInfo> rows;
    const bool readable = idsRead && readBatch(rows);
    if (!readable) {
        // Nothing can be said yet: not answered as if nothing matched.
        LOG_ERROR("Confirm VisitorInfoSearch Event Error, the visitor records cannot be read; no answer is sent.");
        return;
    }
    if (rows.empty()) {
        confirm.totalMatches = 0;
        confirm.numOfMatches = 0;
        answer(kNoMatch);
        LOG_ERROR("Confirm VisitorInfoSearch  Json return");
        return;
    }

    GroupCache groups;
    size_t sent = 0;
    while (!rows.empty()) {
        std::vector<VisitorRecordInfo> ahead;
        if (!readBatch(ahead)) {
            // The batch in hand becomes the final answer: the terminal is never left waiting.
            LOG_ERROR("Confirm VisitorInfoSearch Event Error, the visitor records cannot be read; this answer ends "
                      "the search.");
        }
        const bool last = ahead.empty();
        confirm.visitorInfo.clear();
        for (const VisitorRecordInfo& row : rows) {
            confirm.visitorInfo.push_back(visitorOf(row, groups));
        }
        confirm.numOfMatches = static_cast<int32_t>(rows.size());
        confirm.totalMatches = static_cast<int32_t>(last ? sent + rows.size() : ids.size() - left);
        if (answer(last ? kOk : kMore)) {
            sent += rows.size();
            rows = std::move(ahead);
            continue;
        }
        if (!last) {
            // The terminal missed a part: the same batch once more, as the final answer.
            confirm.totalMatches = static_cast<int32_t>(sent + rows.size());
            answer(kOk);
        }
        break;
    }
    LOG_ERROR("Confirm VisitorInfoSearch  Json return");
}

}  // namespace visitorserver
