#include "Task/AccessLoginTask.h"

#include "JSONStruct/LogExcerpt.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "keel/Log.h"

namespace visitorserver {

CAccessLoginTask::CAccessLoginTask(const std::string& deviceGuid) : deviceGuid_(deviceGuid) {}

void CAccessLoginTask::Exec()
{
    LOG_INFO("CAccessLoginTask DeviceGuid:[%s]", protocol::logExcerpt(deviceGuid_).c_str());
    Keel::CSingleton<VisitorAccessDownloadManager>::Instance().loggedIn(deviceGuid_);
}

}  // namespace visitorserver
