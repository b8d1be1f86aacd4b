#include "Logic/AccessDownload/OberverNotifyManager.h"

namespace visitorserver {

void COberverNotifyManager::init()
{
    Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().addObserver(this);
}

void COberverNotifyManager::uninit()
{
    Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().removeObserver(this);
}

void COberverNotifyManager::updateNotify(const Param&) {}

}  // namespace visitorserver
