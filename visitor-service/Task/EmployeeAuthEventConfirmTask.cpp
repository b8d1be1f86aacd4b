#include "Task/EmployeeAuthEventConfirmTask.h"

#include <string>

#include "Communication/TerminalRequest.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PersonRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "keel/WallClock.h"
#include "courier/InternalFindPersonbyCardNoComm.h"
#include "keel/Log.h"
#include "keel/TimeUtil.h"

namespace visitorserver {

void EmployeeAuthEventConfirmTask::Exec()
{
    const protocol::AlarmContent& content = notify_->alarmContent;
    protocol::EmployeeAuthEvent event;
    if (!protocol::TParseJSONStr(event, content.detail)) {
        LOG_ERROR("confirm employee auth Event Parse Json Failed, error json[%s]",
                  protocol::logExcerpt(content.detail).c_str());
        return;
    }
    protocol::EmployeeAuthEventConfirm confirm;
    confirm.uuid = event.uuid;
    const std::string cardForLog = protocol::maskedCardNo(event.cardNo);

    protocol::personnelcommon::CardQueryCondition condition;
    condition.personnelInfo = true;
    condition.queryType = "basic";
    condition.cardNo = event.cardNo;
    protocol::personnelcommon::CardInfowithPguidData owner;
    if (courier::InternalFindPersonbyCardNoComm::request(owner, condition)) {
        // The owner may register visitors within the validity of the person, both ends included.
        // A validity end that is missing or unreadable (or before 1970) enables nothing.
        const time_t now = Keel::WallClock::Now();
        const protocol::personnelcommon::Basic& basic = owner.personnelResp.basic;
        time_t effective = -1;
        time_t expire = -1;
        confirm.visitorRegeiterEnabled = Keel::TimeUtil::ReadMoment(basic.effectiveTime, effective) &&
                                         Keel::TimeUtil::ReadMoment(basic.expireTime, expire) && effective >= 0 &&
                                         expire >= 0 && effective <= now && now <= expire;
        if (confirm.visitorRegeiterEnabled) {
            LOG_INFO("Employee card Enabled.CardNo[%s]", cardForLog.c_str());
        } else {
            LOG_INFO("Employee card expired.CardNo[%s]", cardForLog.c_str());
        }
    } else {
        confirm.visitorRegeiterEnabled = false;
        LOG_INFO("confirm employee auth event is not visitorRegeiter, Request Person Failed.CardNo[%s]",
                 cardForLog.c_str());
    }

    std::string error;
    if (!terminal::send(terminal::kEmployeeAuthEventConfirm, confirm, content.deviceGuid, error)) {
        LOG_ERROR("Confirm EmployeeAuth Event Error, device[%s], CardNo[%s], error[%s]",
                  protocol::logExcerpt(content.deviceGuid).c_str(), cardForLog.c_str(),
                  protocol::logExcerpt(error).c_str());
    }
}

}  // namespace visitorserver
