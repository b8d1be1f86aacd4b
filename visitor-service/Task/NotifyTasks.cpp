#include "Task/NotifyTasks.h"

#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "Task/AccessLoginTask.h"
#include "Task/EmployeeAuthEventConfirmTask.h"
#include "Task/VisitorConfigTask.h"
#include "Task/VisitorEventConfirmTask.h"
#include "Task/VisitorInfoSearchEventConfirmTask.h"
#include "keel/Singleton.h"

namespace visitorserver {

namespace {

void post(comm_method::CInnerTask* task)
{
    Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().post(task);
}

void postEventTask(EventTask task, const std::shared_ptr<protocol::AlarmMessageNotifyData>& alarm)
{
    switch (task) {
    case EventTask::VisitorEventConfirm:
        post(new VisitorEventConfirmTask(alarm));
        break;
    case EventTask::EmployeeAuthEventConfirm:
        post(new EmployeeAuthEventConfirmTask(alarm));
        break;
    case EventTask::VisitorInfoSearchEventConfirm:
        post(new VisitorInfoSearchEventConfirmTask(alarm));
        break;
    }
}

void postLoginTask(LoginTask task, const std::string& deviceGuid)
{
    switch (task) {
    case LoginTask::VisitorRightListCfg:
        post(new VisitorRightListCfgTask(deviceGuid));
        break;
    case LoginTask::VisitorAdvanceParamCfg:
        post(new VisitorAdvanceParamCfgTask(deviceGuid));
        break;
    case LoginTask::AccessLogin:
        post(new CAccessLoginTask(deviceGuid));
        break;
    }
}

}  // namespace

NotifyTaskPosters notifyTaskPosters()
{
    return {&postEventTask, &postLoginTask};
}

}  // namespace visitorserver
