#pragma once
// The bare ipcbridge baseline of the benchmarks: an in-process server "ServerFramework" that
// answers every call at once with the call's own headers and body, and a client connected to it
// as the visitor service, in a fresh socket folder of their own.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ipcbridge/IpcClient.h"
#include "ipcbridge/IpcServer.h"

namespace benchipc {

class EchoHandler : public ipcbridge::IServerHandler {
public:
    ipcbridge::CIpcServer* server = nullptr;
    void OnConnect(const ipcbridge::PeerInfo&) override {}
    void OnDisconnect(const ipcbridge::PeerInfo&) override {}
    void OnCall(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCCallBackData& call) override
    {
        ipcbridge::tag_LPCReplyData reply;
        reply.id1 = call.id1;
        reply.id2 = call.id2;
        reply.text1 = call.text1;
        reply.headers = call.headers;
        reply.body = call.body;
        server->Reply(peer.id, reply);
    }
    void OnNotify(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCNotifyData&) override {}
    void OnReply(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCReplyData&) override {}
};

// The echo server and the connected client for the scope of the object (VS_IPC_DIR points at
// their folder meanwhile).
class EchoLink {
public:
    EchoLink()
    {
        char pattern[] = "/tmp/ipc-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern) != nullptr ? pattern : "";
        ::setenv("VS_IPC_DIR", dir_.c_str(), 1);
        ::unsetenv("VS_IPC_TOKEN");
        handler_.server = &server_;
        ipcbridge::ServerOptions options;
        options.serverNames = {"ServerFramework"};
        ready_ = !dir_.empty() && server_.Start(options, handler_) &&
                 client_.Init("VisitorManagement.S_QWT604218PLMZB095317XCVDA26RTY4K", true) &&
                 client_.ConnectToServer("ServerFramework");
    }
    ~EchoLink()
    {
        client_.Uninit();
        server_.Stop();
        ::unsetenv("VS_IPC_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    EchoLink(const EchoLink&) = delete;
    EchoLink& operator=(const EchoLink&) = delete;

    bool ready() const { return ready_; }
    ipcbridge::CIpcClient& client() { return client_; }

private:
    std::string dir_;
    EchoHandler handler_;
    ipcbridge::CIpcServer server_;
    ipcbridge::CIpcClient client_;
    bool ready_ = false;
};

}  // namespace benchipc
