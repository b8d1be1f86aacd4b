#include "Logic/AccessDownload/OberverNotifyManager.h"

#include <memory>

#include "DatabaseSession/RecordDeviceSession.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "JSONStruct/DeviceNotifyRecords.h"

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
        // The device's doors leave every group; groups, visitor records and permissions already
        // on devices stay as they are.
        // Not removed (the connection logged it): the notification has no one to answer.
        (void)VisitAccessGroupDoorSession::removeByDevice(removed->guid);
        // It holds nobody any more as far as a later removal is concerned.
        // Not removed (the connection logged it): a removal would then still be sent there.
        (void)RecordDeviceSession::removeDevice(removed->guid);
    }
}

}  // namespace visitorserver
