#include "Logic/AccessDownload/OberverNotifyManager.h"

#include <memory>

#include "DatabaseSession/FailStatusRecordSession.h"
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
        // It holds nobody and is owed nothing any more: a later removal does not go there, and
        // its failure rows no longer keep a record in the download-failed list.
        // Not removed (the connection logged it): a removal would then still be sent there.
        (void)RecordDeviceSession::removeDevice(removed->guid);
        // Not removed (the connection logged it): the rows stay until the records' next results.
        (void)FailStatusRecordSession::removeDevice(removed->guid);
    }
}

}  // namespace visitorserver
