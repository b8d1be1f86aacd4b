#include "Communication/LpcInterface.h"

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/WebSocket.h"
#include "Communication/CallTask.h"
#include "Communication/ExitWindow.h"
#include "courier/Courier.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcSettings.h"
#include "ipcbridge/LPCError.h"
#include "keel/GuidUtil.h"

namespace visitorserver {

namespace {

const char kComponentName[] = "VisitorManagement.S";
const char kServerName[] = "ServerFramework";
const char kWebsocketProtocol[] = "websocket";

// "<component>_<identity token>". Holds the token: never logged.
std::string identityString()
{
    return std::string(kComponentName) + "_" + ipcbridge::IdentityToken(kComponentName);
}

void removeCallBack()
{
    if (!ipcbridge::SetInvokeCallBack(nullptr, nullptr)) {
        LOG_ERROR("Failed to ipcbridge::SetInvokeCallBack. LastError: [%d].", ipcbridge::GetLPCLastError());
    }
}

// The framework closed the link or died: nothing can reach the service any more, and its database
// must be free for the framework's next start of it, so it ends as on "clientDisconnected".
void linkEnded(void*)
{
    LOG_WARN("The link to the framework [%s] ended; the service ends as on \"clientDisconnected\".", kServerName);
    wakeupExit();
}

}  // namespace

bool lpcInit()
{
    if (!ipcbridge::Init(identityString(), true)) {
        LOG_ERROR("Failed to ipcbridge::Init. LastError: [%d].", ipcbridge::GetLPCLastError());
        return false;
    }
    if (!ipcbridge::SetLinkEndedCallBack(&linkEnded, nullptr)) {
        LOG_ERROR("Failed to ipcbridge::SetLinkEndedCallBack. LastError: [%d].", ipcbridge::GetLPCLastError());
        return false;
    }
    if (!ipcbridge::ConnectToServer(kServerName)) {
        LOG_ERROR("Failed to ipcbridge::connectToServer. LastError: [%d].", ipcbridge::GetLPCLastError());
        return false;
    }
    if (!ipcbridge::SetInvokeCallBack(&invokeCallBack, nullptr)) {
        LOG_ERROR("Failed to ipcbridge::SetInvokeCallBack. LastError: [%d].", ipcbridge::GetLPCLastError());
        return false;
    }
    courier::CourierInitParams params;
    params.httpClient = new comm_method::CHTTPOverIpcBridge();
    if (!courier::CourierInit(params)) {
        delete params.httpClient;  // refused, so not taken over
        LOG_ERROR("Failed to courier::CourierInit.");
        return false;
    }
    return true;
}

void lpcStopIntake()
{
    removeCallBack();
    LOG_INFO("Lpc Intake Stopped.");
}

void lpcUnInit()
{
    if (!courier::CourierUnInit()) {
        LOG_ERROR("Failed to courier::CourierUnInit.");
    }
    removeCallBack();
    if (!ipcbridge::DisconnectToServer()) {
        LOG_ERROR("Failed to ipcbridge::DisconnectToServer. LastError: [%d].", ipcbridge::GetLPCLastError());
    }
    if (!ipcbridge::Uninit()) {
        LOG_ERROR("Failed to ipchub::Uninit. LastError: [%d].", ipcbridge::GetLPCLastError());
    }
    LOG_INFO("Lpc UnInit Finished.");
}

bool invokeCallBack(const ipcbridge::tag_LPCCallBackData& data, void*)
{
    const std::string url = headerOf(data, "url");
    const std::string method = headerOf(data, "method");
    const std::string protocolName = headerOf(data, "protocol");
    LOG_INFO("Recevice Callback Data.Url:[%s],Method:[%s],Protocol:[%s]", protocol::logExcerpt(url).c_str(),
             protocol::logExcerpt(method).c_str(), protocol::logExcerpt(protocolName).c_str());
    if (!url.empty()) {
        // A refused task has been deleted by the pool; the call then gets no reply.
        if (!Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().post(new CHttpTask(url, method, data))) {
            LOG_ERROR("Failed To Post Net Task.Url:[%s],Method:[%s].", protocol::logExcerpt(url).c_str(),
                      protocol::logExcerpt(method).c_str());
        }
    } else if (protocolName == kWebsocketProtocol) {
        Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().post(new CNotifyTask(data));
    } else {
        Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance().post(new CLpcTask(data));
    }
    return true;
}

bool lpcReply(const ipcbridge::tag_LPCReplyData& reply) {
    if (ipcbridge::Reply(reply)) {
        return true;
    }
    if (ipcbridge::GetLPCLastError() == ipcbridge::kLpcFrameTooLarge) {
        // Nothing was sent: the caller gets the error reply now instead of waiting for its time-out.
        LOG_ERROR("Reply Too Large For One Frame. Body Bytes:[%zu], Frame Limit:[%zu].", reply.body.size(),
                  ipcbridge::MaxFrameBytes());
        ipcbridge::tag_LPCReplyData refusal = reply;
        refusal.body = makeReturnString(replies::kReplyTooLarge);
        if (ipcbridge::Reply(refusal)) {
            return true;
        }
    }
    LOG_ERROR("Failed to ipchub::Reply. LastError: [%d].", ipcbridge::GetLPCLastError());
    return false;
}

bool lpcNotify(const ipcbridge::tag_LPCNotifyData& notify) {
    if (ipcbridge::Notify(notify)) {
        return true;
    }
    LOG_ERROR("Failed to ipchub::Notify. LastError: [%d].", ipcbridge::GetLPCLastError());
    return false;
}

namespace detail {

ipcbridge::tag_LPCNotifyData makeWebsocketNotify(const std::shared_ptr<protocol::IWebsocketData>& payload) {
    protocol::WebSocketNotifyData envelope(payload);
    envelope.guid = Keel::GuidUtil::CreateGuid();
    envelope.type = payload->name() != nullptr ? payload->name() : "";
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.headers["protocol"] = "websocket";
    notify.body = envelope.ToJson();
    return notify;
}

}  // namespace detail

std::string makeReturnString(const Reply& answer, const std::string& detail) {
    protocol::ReturnData reply;
    reply.code = answer.code;
    reply.msg = answer.text + detail;
    return reply.ToJson();
}

}  // namespace visitorserver
