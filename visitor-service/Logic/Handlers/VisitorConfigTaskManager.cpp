#include "Logic/VisitorConfigTaskManager.h"

#include <memory>

#include "Communication/TerminalRequest.h"
#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/VisitorTerminalConfigRecords.h"
#include "Logic/AccessDownload/VisitorRightList.h"
#include "Logic/Handlers/RequestFrame.h"
#include "courier/InteralGetAllDeviceInfo.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

// The device list's query for every visitor terminal.
constexpr int32_t kQueryType = 2;
constexpr int32_t kVisitorTerminal = 108;

}  // namespace

void VisitorConfigTaskManager::setRightConfig(std::string& reply)
{
    protocol::VisitorRightListCfg rights;
    if (!buildVisitorRightList(rights)) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    auto data = std::make_shared<protocol::VisitorRightConfigResultData>();
    protocol::DeviceQueryCondition condition;
    condition.queryType = kQueryType;
    condition.deviceCategoryFilterList = {kVisitorTerminal};
    protocol::DeviceResponseListData terminals;
    // Without the device list the reply is still a success, with no terminal in it.
    if (courier::CInteralGetAllDeviceInfo::request(terminals, condition)) {
        for (const protocol::DeviceResponse& terminal : terminals.deviceResponseList) {
            protocol::RightListResult result;
            result.ip = terminal.loginIp;
            result.port = terminal.loginPort;
            std::string error;
            if (terminal::send(terminal::kVisitorRightListCfg, rights, terminal.guid, error)) {
                result.result = 1;
            } else {
                result.result = 0;
                result.code = error;
                LOG_ERROR("Config VisitorRightListCfg Error, device[%s], error[%s]",
                          protocol::logExcerpt(terminal.guid).c_str(), protocol::logExcerpt(error).c_str());
            }
            data->visitorRightConfigResult.rightListResult.push_back(result);
        }
    }
    reply = protocol::ReturnData(data).ToJson();
}

}  // namespace visitorserver
