#include "Logic/AccessDownload/VisitorNotifyCenterManager.h"

#include <memory>

#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/DeviceNotifyRecords.h"
#include "JSONStruct/LogExcerpt.h"
#include "Task/AccessLoginTask.h"
#include "Task/EmployeeAuthEventConfirmTask.h"
#include "Task/VisitorConfigTask.h"
#include "Task/VisitorEventConfirmTask.h"
#include "Task/VisitorInfoSearchEventConfirmTask.h"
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

void post(comm_method::CInnerTask* task)
{
    Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().post(task);
}

void startEventTask(const std::shared_ptr<protocol::AlarmMessageNotifyData>& alarm)
{
    switch (alarm->alarmContent.eventType) {
    case kVisitorEvent:
        post(new VisitorEventConfirmTask(alarm));
        break;
    case kEmployeeAuthEvent:
        post(new EmployeeAuthEventConfirmTask(alarm));
        break;
    case kVisitorInfoSearchEvent:
        post(new VisitorInfoSearchEventConfirmTask(alarm));
        break;
    default:
        break;
    }
}

void startLoginTasks(const protocol::DeviceLoginNotifyData& login)
{
    LOG_INFO("deviceLogin DeviceGuid:[%s],DeviceType:[%d]", protocol::logExcerpt(login.guid).c_str(),
             login.deviceCategory);
    if (login.deviceCategory == kVisitorTerminal) {
        post(new VisitorRightListCfgTask(login.guid));
        post(new VisitorAdvanceParamCfgTask(login.guid));
    } else if (login.deviceCategory == kAccessController) {
        post(new CAccessLoginTask(login.guid));
    }
}

}  // namespace

void VisitorNotifyCenterManager::uninit()
{
    Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().removeObserver(this);
}

void VisitorNotifyCenterManager::updateNotify(const Param& param)
{
    if (param.type == "alarmMessage") {
        const auto alarm = std::dynamic_pointer_cast<protocol::AlarmMessageNotifyData>(param.data);
        if (alarm) {
            startEventTask(alarm);
        }
    } else if (param.type == "deviceLogin") {
        const auto login = std::dynamic_pointer_cast<protocol::DeviceLoginNotifyData>(param.data);
        if (login) {
            startLoginTasks(*login);
        }
    }
}

}  // namespace visitorserver
