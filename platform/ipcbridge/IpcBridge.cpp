#include "ipcbridge/IpcBridge.h"

#include "ipcbridge/IpcClient.h"

namespace ipcbridge {

bool Init(const std::string& identity, bool reserved)
{
    return CIpcClient::Instance().Init(identity, reserved);
}

bool ConnectToServer(const std::string& serverName)
{
    return CIpcClient::Instance().ConnectToServer(serverName);
}

bool SetInvokeCallBack(InvokeCallBack callback, void* context)
{
    return CIpcClient::Instance().SetInvokeCallBack(callback, context);
}

bool SetLinkEndedCallBack(LinkEndedCallBack callback, void* context)
{
    return CIpcClient::Instance().SetLinkEndedCallBack(callback, context);
}

bool Reply(const tag_LPCReplyData& reply)
{
    return CIpcClient::Instance().Reply(reply);
}

bool Notify(const tag_LPCNotifyData& notify)
{
    return CIpcClient::Instance().Notify(notify);
}

bool SendEx(tag_LPCResponseData& response, const tag_LPCRequestData& request, uint64_t& value, int timeoutMs)
{
    return CIpcClient::Instance().SendEx(response, request, value, timeoutMs);
}

bool DisconnectToServer()
{
    return CIpcClient::Instance().DisconnectToServer();
}

bool Uninit()
{
    return CIpcClient::Instance().Uninit();
}

}  // namespace ipcbridge
