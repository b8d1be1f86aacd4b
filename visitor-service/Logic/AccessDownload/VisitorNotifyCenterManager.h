#pragma once

#include "CommonMethod/NotifyCenterManager.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The observer of "alarmMessage" and "deviceLogin": only posts tasks to the steal pool, which
// owns and deletes them.
//   "alarmMessage", alarmContent.eventType 1602: VisitorEventConfirmTask; 1603:
//     EmployeeAuthEventConfirmTask; 1604: VisitorInfoSearchEventConfirmTask (each sharing the
//     notification); any other event: nothing.
//   "deviceLogin" (logged at Info), deviceCategory 108 (a visitor terminal): VisitorRightListCfgTask,
//     then VisitorAdvanceParamCfgTask; 102 (an access controller): CAccessLoginTask; any other
//     category: nothing more.
// Every other notification, and a payload of another class, is ignored. Reached through
// Keel::CSingleton<VisitorNotifyCenterManager>::Instance(), which start-up adds to the notify
// centre; updateNotify runs on the notify message loop's thread.
class VisitorNotifyCenterManager : public comm_method::INotifyCenterManagerObserver,
                                   public Keel::CSingleton<VisitorNotifyCenterManager>,
                                   public Keel::CNoncopyable {
    friend class Keel::CSingleton<VisitorNotifyCenterManager>;

public:
    // Takes this observer out of the notify centre: the stop function of shut-down. The
    // destructor leaves the centre alone, since at process exit the centre may be gone already.
    void uninit();

    void updateNotify(const Param& param) override;

protected:
    VisitorNotifyCenterManager() = default;
    ~VisitorNotifyCenterManager() override = default;
};

}  // namespace visitorserver
