#include "Task/VisitorConfigTask.h"

#include "Communication/TerminalRequest.h"
#include "JSONStruct/LogExcerpt.h"
#include "Logic/AccessDownload/VisitorRightList.h"
#include "keel/Log.h"

namespace visitorserver {

VisitorRightListCfgTask::VisitorRightListCfgTask(const std::string& deviceGuid) : deviceGuid_(deviceGuid) {}

void VisitorRightListCfgTask::Exec()
{
    protocol::VisitorRightListCfg rights;
    if (!buildVisitorRightList(rights)) {
        LOG_ERROR("Config VisitorRightListCfg not sent, device[%s]: the access-point groups cannot be read",
                  protocol::logExcerpt(deviceGuid_).c_str());
        return;
    }
    std::string error;
    if (!terminal::send(terminal::kVisitorRightListCfg, rights, deviceGuid_, error)) {
        LOG_ERROR("Config VisitorRightListCfg Error, device[%s], error[%s]", protocol::logExcerpt(deviceGuid_).c_str(),
                  protocol::logExcerpt(error).c_str());
    }
}

VisitorAdvanceParamCfgTask::VisitorAdvanceParamCfgTask(const std::string& deviceGuid) : deviceGuid_(deviceGuid) {}

void VisitorAdvanceParamCfgTask::Exec()
{
    protocol::VisitorAdvanceParamCfg config;
    config.autoSyncInfoEnabled = true;
    config.visitorAppointEnabled = true;
    config.currentEventConfirmEnabled = true;
    config.mode = protocol::SerializationIgnoreItemFeatures::IgnoreListed;
    config.items = {"autoSyncInfoTimeInterval"};
    std::string error;
    if (!terminal::send(terminal::kVisitorAdvanceParamCfg, config, deviceGuid_, error)) {
        LOG_ERROR("Config VisitorAdvanceParamCfgTask Error, device[%s], error[%s]",
                  protocol::logExcerpt(deviceGuid_).c_str(), protocol::logExcerpt(error).c_str());
    }
}

}  // namespace visitorserver
