#include "Task/AccessLoginTask.h"

#include <vector>

#include "DatabaseSession/FailStatusRecordSession.h"
#include "JSONStruct/LogExcerpt.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "keel/Log.h"

namespace visitorserver {

CAccessLoginTask::CAccessLoginTask(const std::string& deviceGuid) : deviceGuid_(deviceGuid) {}

void CAccessLoginTask::Exec()
{
    LOG_INFO("CAccessLoginTask DeviceGuid:[%s]", protocol::logExcerpt(deviceGuid_).c_str());
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    // Its back-off ends before anything is queued for it, so that what follows reaches it.
    if (downloads.controllers().loggedIn(deviceGuid_)) {
        LOG_INFO("Device[%s] logged in; its back-off has ended.", protocol::logExcerpt(deviceGuid_).c_str());
    }
    std::vector<FailStatusRecordInfo> failures;
    if (!FailStatusRecordSession::queryByDevice(failures, deviceGuid_, CMD_DELETE)) {
        LOG_ERROR("CAccessLoginTask cannot read the failed removals of the device; they run at its next login.");
        return;
    }
    for (const FailStatusRecordInfo& failure : failures) {
        LOG_INFO("Access Del, strVisitorRecordGuid[%s]", failure.VisitorRecordID.c_str());
        downloads.addDownload(failure.VisitorRecordID, CMD_DELETE);
    }
    // The visitors it missed while it could not be reached are queued for it alone.
    downloads.queueMissed(deviceGuid_);
}

}  // namespace visitorserver
