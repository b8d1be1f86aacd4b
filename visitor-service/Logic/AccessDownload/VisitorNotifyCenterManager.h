#pragma once

#include "CommonMethod/NotifyCenterManager.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The observer of "alarmMessage" and "deviceLogin": starts the visitor-terminal event tasks and a
// logged-in device's configuration tasks on the steal pool. (Its work comes with the permission
// download; until then it ignores every notification.) Reached through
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
