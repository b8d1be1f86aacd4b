#include "logical/Communication/IpcBridgePackage.h"

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/RegistrationRecords.h"
#include "courier/Courier.h"
#include "courier/MessagesComm.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/Log.h"
#include "logical/Communication/LPCTask.h"
#include "logical/Communication/SignalTransmit.h"
#include "osl/OslDebug.h"

namespace Log {
namespace {

const char kComponentName[] = "Log.C";
const char kUpdateUserInfo[] = "LogUpdateUserInfo";
const char kWebsocketProtocol[] = "websocket";

// "Log.C_<identity token>". Holds the token: never logged.
std::string identityString()
{
    return std::string(kComponentName) + "_" + ipcbridge::IdentityToken(kComponentName);
}

std::string headerOf(const ipcbridge::tag_LPCCallBackData& data, const char* key)
{
    const auto found = data.headers.find(key);
    return found != data.headers.end() ? found->second : std::string();
}

// The framework closed the link or died: nothing reaches the viewer any more, and a framework
// started again starts a viewer of its own, so this one ends as on "clientDisconnected" (the relay
// takes the signal to the GUI thread). On the link's delivery thread.
void linkEnded(void*)
{
    LOG_WARN("The link to the framework ended; the log viewer ends as on \"clientDisconnected\".");
    emit CSignalTransmit::Instance().signalClientDisconnected();
}

}  // namespace

void CIpcBridgePackage::Init()
{
    CSignalTransmit::Instance();  // made on the GUI thread, before the link can end
    if (!ipcbridge::Init(identityString(), false)) {
        OSL_OutputDebug(kDebugTag, "Failed to ipcbridge::Init. LastError: [%d].", ipcbridge::GetLPCLastError());
        return;
    }
    if (!ipcbridge::SetLinkEndedCallBack(&linkEnded, nullptr)) {
        OSL_OutputDebug(kDebugTag, "Failed to ipcbridge::SetLinkEndedCallBack. LastError: [%d].",
                        ipcbridge::GetLPCLastError());
        return;
    }
    if (!ipcbridge::ConnectToServer(ipcbridge::LogViewerServerName())) {
        OSL_OutputDebug(kDebugTag, "Failed to ipcbridge::connectToServer. LastError: [%d].",
                        ipcbridge::GetLPCLastError());
        return;
    }
    if (!ipcbridge::SetInvokeCallBack(&CIpcBridgePackage::invokeCallBack, this)) {
        OSL_OutputDebug(kDebugTag, "Failed to ipcbridge::SetInvokeCallBack. LastError: [%d].",
                        ipcbridge::GetLPCLastError());
        return;
    }
    courier::CourierInitParams params;
    params.httpClient = new comm_method::CHTTPOverIpcBridge();
    if (!courier::CourierInit(params)) {
        delete params.httpClient;  // refused, so not taken over
        LOG_ERROR("Failed to courier::CourierInit.");
        return;
    }
    m_subscribeTypes = {kUpdateUserInfo};
    initWebSocket();
}

void CIpcBridgePackage::initWebSocket()
{
    protocol::Subscribe subscribe;
    subscribe.typeList = m_subscribeTypes;
    if (!courier::CMessagesComm::request(subscribe)) {
        LOG_ERROR("Failed to subscribe messages.");
    }
}

bool CIpcBridgePackage::invokeCallBack(const ipcbridge::tag_LPCCallBackData& data, void* user)
{
    const std::string url = headerOf(data, "url");
    const std::string method = headerOf(data, "method");
    const std::string protocolName = headerOf(data, "protocol");
    if (url.empty() && method.empty() && protocolName != kWebsocketProtocol) {
        OSL_OutputDebug(kDebugTag, "Invalid http request. url: [%s], method: [%s].", url.c_str(), method.c_str());
    }
    // A refused task has been deleted by the pool; the call then gets no reply.
    if (!Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().post(
            new CLPCTask(url, method, data, user))) {
        OSL_OutputDebug(kDebugTag, "Failed to post net task. url: [%s], method: [%s].",
                        protocol::logExcerpt(url).c_str(), protocol::logExcerpt(method).c_str());
    }
    return true;
}

bool CIpcBridgePackage::Notify(const ipcbridge::tag_LPCNotifyData& notify)
{
    if (ipcbridge::Notify(notify)) {
        return true;
    }
    OSL_OutputDebug(kDebugTag, "Failed to send. LastError: [%d].", ipcbridge::GetLPCLastError());
    return false;
}

bool CIpcBridgePackage::Reply(const ipcbridge::tag_LPCReplyData& reply)
{
    if (ipcbridge::Reply(reply)) {
        return true;
    }
    OSL_OutputDebug(kDebugTag, "Failed to send. LastError: [%d].", ipcbridge::GetLPCLastError());
    return false;
}

}  // namespace Log
