#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ipcbridge/IpcBridge.h"
#include "keel/Singleton.h"

namespace ipcbridge {

// One client end of the link; the free functions of IpcBridge.h use one process-wide instance,
// and each operation here behaves exactly as the free function of the same name. Several
// instances may live side by side (a test, a benchmark, a program that hosts more than one
// client). The destructor runs Uninit; it must not run on the instance's own delivery thread.
class CIpcClient : public Keel::CNoncopyable {
public:
    CIpcClient();
    ~CIpcClient();

    static CIpcClient& Instance();  // the instance behind the free functions

    bool Init(const std::string& identity, bool reserved);
    bool ConnectToServer(const std::string& serverName);
    bool SetInvokeCallBack(InvokeCallBack callback, void* context);
    bool SetLinkEndedCallBack(LinkEndedCallBack callback, void* context);
    bool Reply(const tag_LPCReplyData& reply);
    bool Notify(const tag_LPCNotifyData& notify);
    bool SendEx(tag_LPCResponseData& response, const tag_LPCRequestData& request, uint64_t& value, int timeoutMs);
    bool DisconnectToServer();
    bool Uninit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ipcbridge
