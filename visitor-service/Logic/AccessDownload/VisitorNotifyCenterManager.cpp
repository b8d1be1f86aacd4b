#include "Logic/AccessDownload/VisitorNotifyCenterManager.h"

namespace visitorserver {

void VisitorNotifyCenterManager::uninit()
{
    Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().removeObserver(this);
}

void VisitorNotifyCenterManager::updateNotify(const Param&) {}

}  // namespace visitorserver
