#include "Communication/CallTask.h"

#include "CommonMethod/NotifyCenterManager.h"
#include "Communication/Cmd/CmdManager.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/WebSocket.h"
#include "keel/Log.h"
#include "keel/Singleton.h"

namespace visitorserver {

namespace {

const char kCallWebsocketProtocol[] = "websocket";

}  // namespace

std::string headerOf(const ipcbridge::tag_LPCCallBackData& call, const std::string& key)
{
    const auto header = call.headers.find(key);
    return header != call.headers.end() ? header->second : std::string();
}

CHttpTask::CHttpTask(const std::string& url, const std::string& method, const ipcbridge::tag_LPCCallBackData& call)
    : comm_method::CNetTask(url, method), url(url), call(call)
{
}

void CHttpTask::Exec()
{
    Keel::CSingleton<CCmdManager>::Instance().dispatchHttp(url, call);
    LOG_INFO("Get Http Request.URL[%s]", protocol::logExcerpt(url).c_str());
}

CLpcTask::CLpcTask(const ipcbridge::tag_LPCCallBackData& call) : call(call) {}

std::string CLpcTask::GetMethod() const
{
    protocol::LPCRequestData request;
    if (!request.Parse(call.body)) {
        LOG_ERROR("Parse Request Error.Data[%s]", protocol::logExcerpt(call.body).c_str());
    }
    return request.method;
}

void CLpcTask::Exec()
{
    const std::string method = GetMethod();
    if (method.empty()) {
        LOG_ERROR("Get LPC Method Error.");
        return;
    }
    Keel::CSingleton<CCmdManager>::Instance().dispatchLpc(method, call);
    LOG_INFO("Get LPC Request.Method[%s]", protocol::logExcerpt(method).c_str());
}

CNotifyTask::CNotifyTask(const ipcbridge::tag_LPCCallBackData& call) : call(call) {}

void CNotifyTask::Exec()
{
    const std::string protocolName = headerOf(call, "protocol");
    if (protocolName == kCallWebsocketProtocol) {
        protocol::WebSocketNotifyData notify;
        if (notify.Parse(call.body)) {
            Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().addNotify(notify.data);
            LOG_INFO("Add Notify Success.Type:[%s]", protocol::logExcerpt(notify.type).c_str());
            return;
        }
    }
    LOG_ERROR("Notify Input Data Error.Protocol:[%s]", protocol::logExcerpt(protocolName).c_str());
}

}  // namespace visitorserver
