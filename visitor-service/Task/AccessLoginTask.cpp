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
    std::vector<FailStatusRecordInfo> failures;
    FailStatusRecordSession::queryByDevice(failures, deviceGuid_, CMD_DELETE);
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    for (const FailStatusRecordInfo& failure : failures) {
        LOG_INFO("Access Del, strVisitorRecordGuid[%s]", failure.VisitorRecordID.c_str());
        downloads.addDownload(failure.VisitorRecordID, CMD_DELETE);
    }
    // Its back-off ends; the visitors it missed while it could not be reached are queued for it.
    downloads.controllerLoggedIn(deviceGuid_);
}

}  // namespace visitorserver
