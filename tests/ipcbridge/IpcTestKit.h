#pragma once

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ipcbridge/IpcServer.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

namespace ipctest {

constexpr const char* kServer = "ServerFramework";
constexpr const char* kServiceIdentity = "VisitorManagement.S_QWT604218PLMZB095317XCVDA26RTY4K";

// A fresh socket directory (0700) for the test, named by VS_IPC_DIR; the token and frame settings
// are cleared so that the built-in defaults hold. Removed with its contents at the end.
class ScopedSocketDir {
public:
    ScopedSocketDir()
    {
        ::setenv("VS_IPC_DIR", folder_.path().c_str(), 1);
        ::unsetenv("VS_IPC_TOKEN");
        ::unsetenv("VS_IPC_MAX_FRAME");
    }
    ~ScopedSocketDir() { ::unsetenv("VS_IPC_DIR"); }
    const std::string& path() const { return folder_.path(); }

private:
    support::Folder folder_;
};

// The host's side in the tests: records what arrives and answers every call that wants a reply
// with "echo:" + body and the call's headers, except calls with the header "mode" = "silent".
class RecordingHandler : public ipcbridge::IServerHandler {
public:
    ipcbridge::CIpcServer* server = nullptr;

    struct Event {
        std::string kind;  // connect, refused, disconnect, call, notify, reply
        ipcbridge::PeerInfo peer;
        int32_t id1 = -1;
        int32_t id2 = -1;
        std::string body;
    };

    void OnConnect(const ipcbridge::PeerInfo& peer) override { Add({peer.accepted ? "connect" : "refused", peer, -1, -1, ""}); }
    void OnDisconnect(const ipcbridge::PeerInfo& peer) override { Add({"disconnect", peer, -1, -1, ""}); }
    void OnCall(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCCallBackData& call) override
    {
        const auto mode = call.headers.find("mode");
        if (call.needReply && (mode == call.headers.end() || mode->second != "silent")) {
            ipcbridge::tag_LPCReplyData reply;
            reply.id1 = call.id1;
            reply.id2 = call.id2;
            reply.text1 = "0";
            reply.headers = call.headers;
            reply.body = "echo:" + call.body;
            server->Reply(peer.id, reply);
            return;  // the busy echo path records nothing
        }
        Add({"call", peer, call.id1, call.id2, call.body});
    }
    void OnNotify(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCNotifyData& notify) override
    {
        Add({"notify", peer, -1, -1, notify.body});
    }
    void OnReply(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCReplyData& reply) override
    {
        Add({"reply", peer, reply.id1, reply.id2, reply.body});
    }

    // Waits until an event of `kind` has arrived (count of them at least `n`); false after the patience.
    bool WaitFor(const std::string& kind, size_t n = 1)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, support::kPatience, [&] { return CountLocked(kind) >= n; });
    }
    std::vector<Event> Events(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Event> out;
        for (const Event& e : events_) {
            if (e.kind == kind) {
                out.push_back(e);
            }
        }
        return out;
    }

private:
    void Add(Event e)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }
    size_t CountLocked(const std::string& kind) const
    {
        size_t n = 0;
        for (const Event& e : events_) {
            n += e.kind == kind ? 1 : 0;
        }
        return n;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// A running server with a RecordingHandler, stopped at the end.
struct TestServer {
    explicit TestServer(ipcbridge::ServerOptions options = {})
    {
        if (options.serverNames.empty()) {
            options.serverNames = {kServer};
        }
        handler.server = &server;
        started = server.Start(options, handler);
    }
    ~TestServer() { server.Stop(); }

    // The id of the first accepted peer of `component`, 0 when none.
    ipcbridge::ConnectionId PeerOf(const std::string& component) const
    {
        for (const auto& peer : server.Peers()) {
            if (peer.component == component) {
                return peer.id;
            }
        }
        return 0;
    }

    RecordingHandler handler;
    ipcbridge::CIpcServer server;
    bool started = false;
};

}  // namespace ipctest
