#include "Logic/AccessDownload/OberverNotifyManager.h"

#include <memory>

#include "JSONStruct/DeviceNotifyRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

namespace visitorserver {

void COberverNotifyManager::init()
{
    Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().addObserver(this);
}

void COberverNotifyManager::updateNotify(const Param& param)
{
    if (!param.data || param.type != "deviceRemoved") {
        return;
    }
    const auto removed = std::dynamic_pointer_cast<protocol::DeviceRemovedNotifyData>(param.data);
    if (removed) {
        // Its doors leave every group and its failure rows go; groups, visitor records and what it
        // may hold stay, and it counts for no result until it is back.
        Keel::CSingleton<VisitorAccessDownloadManager>::Instance().deviceRemoved(removed->guid);
    }
}

}  // namespace visitorserver
