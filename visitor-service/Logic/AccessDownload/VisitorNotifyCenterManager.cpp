#include "Logic/AccessDownload/VisitorNotifyCenterManager.h"

#include <utility>

#include "JSONStruct/DeviceNotifyRecords.h"
#include "JSONStruct/LogExcerpt.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

// Event types of a visitor terminal's "alarmMessage".
constexpr int32_t kVisitorEvent = 1602;
constexpr int32_t kEmployeeAuthEvent = 1603;
constexpr int32_t kVisitorInfoSearchEvent = 1604;

// Device categories of a "deviceLogin".
constexpr int32_t kAccessController = 102;
constexpr int32_t kVisitorTerminal = 108;

void startEventTask(const NotifyTaskPosters& posters, const std::shared_ptr<protocol::AlarmMessageNotifyData>& alarm)
{
    switch (alarm->alarmContent.eventType) {
    case kVisitorEvent:
        posters.postEventTask(EventTask::VisitorEventConfirm, alarm);
        break;
    case kEmployeeAuthEvent:
        posters.postEventTask(EventTask::EmployeeAuthEventConfirm, alarm);
        break;
    case kVisitorInfoSearchEvent:
        posters.postEventTask(EventTask::VisitorInfoSearchEventConfirm, alarm);
        break;
    default:
        break;
    }
}

void startLoginTasks(const NotifyTaskPosters& posters, const protocol::DeviceLoginNotifyData& login)
{
    LOG_INFO("deviceLogin DeviceGuid:[%s],DeviceType:[%d]", protocol::logExcerpt(login.guid).c_str(),
             login.deviceCategory);
    if (login.deviceCategory == kVisitorTerminal) {
        posters.postLoginTask(LoginTask::VisitorRightListCfg, login.guid);
        posters.postLoginTask(LoginTask::VisitorAdvanceParamCfg, login.guid);
    } else if (login.deviceCategory == kAccessController) {
        posters.postLoginTask(LoginTask::AccessLogin, login.guid);
    }
}

}  // namespace

void VisitorNotifyCenterManager::setTaskPosters(NotifyTaskPosters posters)
{
    posters_ = std::move(posters);
}

void VisitorNotifyCenterManager::updateNotify(const Param& param)
{
    if (!posters_.postEventTask || !posters_.postLoginTask) {
        return;
    }
    if (param.type == "alarmMessage") {
        const auto alarm = std::dynamic_pointer_cast<protocol::AlarmMessageNotifyData>(param.data);
        if (alarm) {
            startEventTask(posters_, alarm);
        }
    } else if (param.type == "deviceLogin") {
        const auto login = std::dynamic_pointer_cast<protocol::DeviceLoginNotifyData>(param.data);
        if (login) {
            startLoginTasks(posters_, *login);
        }
    }
}

}  // namespace visitorserver
