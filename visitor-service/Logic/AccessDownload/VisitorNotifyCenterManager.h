#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CommonMethod/NotifyCenterManager.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The tasks a visitor terminal's event starts, one per event type.
enum class EventTask { VisitorEventConfirm, EmployeeAuthEventConfirm, VisitorInfoSearchEventConfirm };
// The tasks a device's login starts.
enum class LoginTask { VisitorRightListCfg, VisitorAdvanceParamCfg, AccessLogin };

// Post one task to the steal pool, which owns and deletes it: an event task shares the alarm, a
// login task gets the device's GUID. The task classes lie above this observer (Task/), so
// start-up hands it these two (Task/NotifyTasks.h).
struct NotifyTaskPosters {
    std::function<void(EventTask, const std::shared_ptr<protocol::AlarmMessageNotifyData>&)> postEventTask;
    std::function<void(LoginTask, const std::string& deviceGuid)> postLoginTask;
};

// The observer of "alarmMessage" and "deviceLogin": only posts tasks.
//   "alarmMessage", alarmContent.eventType 1602: VisitorEventConfirmTask; 1603:
//     EmployeeAuthEventConfirmTask; 1604: VisitorInfoSearchEventConfirmTask (each sharing the
//     notification); any other event: nothing.
//   "deviceLogin" (logged at Info), deviceCategory 108 (a visitor terminal): VisitorRightListCfgTask,
//     then VisitorAdvanceParamCfgTask; 102 (an access controller): CAccessLoginTask; any other
//     category: nothing more.
// Every other notification, and a payload of another class, is ignored. Reached through
// Keel::CSingleton<VisitorNotifyCenterManager>::Instance(); start-up gives it its posters and
// then adds it to the notify centre; updateNotify runs on the notify message loop's thread.
class VisitorNotifyCenterManager : public comm_method::INotifyCenterManagerObserver,
                                   public Keel::CSingleton<VisitorNotifyCenterManager>,
                                   public Keel::CNoncopyable {
    friend class Keel::CSingleton<VisitorNotifyCenterManager>;

public:
    // Before the observer joins the notify centre (nothing orders this call with updateNotify).
    // Until it has both posters, every notification is ignored.
    void setTaskPosters(NotifyTaskPosters posters);

    void updateNotify(const Param& param) override;

protected:
    VisitorNotifyCenterManager() = default;
    ~VisitorNotifyCenterManager() override = default;

private:
    NotifyTaskPosters posters_;
};

}  // namespace visitorserver
