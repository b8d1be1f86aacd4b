#pragma once
// The service's IPC link to an in-process framework server that keeps every reply the service
// sends, so that a test sees exactly what the framework would receive.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcServer.h"
#include "ipcbridge/IpcTestKit.h"
#include "support/Patience.h"

namespace routetest {

// The framework's end: keeps the replies, whole, in arrival order.
class ReplySink : public ipcbridge::IServerHandler {
public:
    void OnConnect(const ipcbridge::PeerInfo&) override {}
    void OnDisconnect(const ipcbridge::PeerInfo&) override {}
    void OnCall(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCCallBackData&) override {}
    void OnNotify(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCNotifyData&) override {}
    void OnReply(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCReplyData& reply) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(reply);
        arrived_.notify_all();
    }

    // The reply to the call with id1, once it has arrived; nullopt after the patience.
    std::optional<ipcbridge::tag_LPCReplyData> waitFor(int32_t id1)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<ipcbridge::tag_LPCReplyData> found;
        arrived_.wait_for(lock, support::kPatience, [&] {
            for (const auto& reply : replies_) {
                if (reply.id1 == id1) {
                    found = reply;
                }
            }
            return found.has_value();
        });
        return found;
    }

    // Whether any reply to the call with id1 has arrived.
    bool hasReplyTo(int32_t id1)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& reply : replies_) {
            if (reply.id1 == id1) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ipcbridge::tag_LPCReplyData> replies_;
};

// A running framework server and the service's link to it, for the life of the object.
class ServiceLink {
public:
    ServiceLink()
    {
        ipcbridge::ServerOptions options;
        options.serverNames = {ipctest::kServer};
        started_ = server_.Start(options, sink) && ipcbridge::Init(ipctest::kServiceIdentity, true) &&
                   ipcbridge::ConnectToServer(ipctest::kServer);
        EXPECT_TRUE(started_ && support::eventually([this] { return !server_.Peers().empty(); }))
            << "the service's link did not come up";
    }
    ~ServiceLink()
    {
        ipcbridge::Uninit();
        server_.Stop();
    }

    ReplySink sink;

private:
    ipctest::ScopedSocketDir dir_;  // before the server, which lives in it
    ipcbridge::CIpcServer server_;
    bool started_ = false;
};

// A call as the framework makes it: the next unused ids, a reply wanted, the headers given.
inline ipcbridge::tag_LPCCallBackData makeCall(const ipcbridge::LPCHeaders& headers, const std::string& body)
{
    static int32_t nextId = 1000;
    ipcbridge::tag_LPCCallBackData call;
    call.id1 = ++nextId;
    call.id2 = -call.id1;
    call.needReply = true;
    call.text1 = "0";
    call.headers = headers;
    call.body = body;
    return call;
}

}  // namespace routetest
