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
    if (!FailStatusRecordSession::queryByDevice(failures, deviceGuid_, CMD_DELETE)) {
        LOG_ERROR("CAccessLoginTask cannot read the failed removals of the device; they run at its next login.");
        return;
    }
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    for (const FailStatusRecordInfo& failure : failures) {
        LOG_INFO("Access Del, strVisitorRecordGuid[%s]", failure.VisitorRecordID.c_str());
        downloads.addDownload(failure.VisitorRecordID, CMD_DELETE);
    }
}

}  // namespace visitorserver
