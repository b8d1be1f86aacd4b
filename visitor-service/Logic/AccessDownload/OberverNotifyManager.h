#pragma once

#include "CommonMethod/NotifyCenterManager.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The observer of "deviceRemoved": takes a deleted device's doors out of every access-point
// group and its failure rows away (VisitorAccessDownloadManager::deviceRemoved, on the notify
// thread); every other notification is ignored. Reached
// through Keel::CSingleton<COberverNotifyManager>::Instance(); updateNotify runs on the notify
// message loop's thread.
class COberverNotifyManager : public Keel::CSingleton<COberverNotifyManager>,
                              public Keel::CNoncopyable,
                              public comm_method::INotifyCenterManagerObserver {
    friend class Keel::CSingleton<COberverNotifyManager>;

public:
    // Adds this observer to the notify centre. Start-up, once, before the IPC link comes up. The
    // destructor leaves the centre alone, since at process exit the centre may be gone already.
    void init();

    void updateNotify(const Param& param) override;

protected:
    COberverNotifyManager() = default;
    ~COberverNotifyManager() override = default;
};

}  // namespace visitorserver
