#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ipcbridge/LPCData.h"
#include "ipcbridge/LPCError.h"
#include "keel/Singleton.h"

namespace ipcbridge {

// The server's number for one connection; never reused within one server's life.
typedef int32_t ConnectionId;

// What the server knows of a connected peer. The identity token is checked and then dropped:
// it is never kept, shown or logged.
struct PeerInfo {
    ConnectionId id = 0;
    std::string serverName;  // the name the peer connected to
    std::string component;   // the identity up to its last '_' ("VisitorManagement.S", "Log.C")
    int pid = 0;             // the peer process, as the kernel reports it
    unsigned uid = 0;
    bool accepted = false;   // same user, known protocol, matching identity token
    // At OnDisconnect: why this end lost a link that the peer did not end and the server's Stop did
    // not close (a bad frame, a failed write, Disconnect), in words; empty otherwise.
    std::string lost;
};

struct ServerOptions {
    std::vector<std::string> serverNames;  // e.g. "ServerFramework"; one socket each
    std::string socketDir;                 // empty: SocketDirectory()
    std::string token;                     // empty: IdentityToken(component) for each peer
    size_t maxFrameBytes = 0;              // 0: MaxFrameBytes()
    int sendTimeoutMs = 10000;             // longest wait to hand one frame to a peer
    int handshakeTimeoutMs = 5000;         // longest wait for a new peer's identity
};

// Receives what the peers send. Each connection has its own receive thread, and every call of
// a handler for that connection runs on it, one at a time in arrival order; handlers of
// different connections may run at once. A handler that waits for an answer from the same
// connection (Request) must hand that work to another thread. Handlers must not call Stop.
class IServerHandler {
public:
    virtual ~IServerHandler() = default;
    // Every finished handshake, accepted or not (peer.accepted).
    virtual void OnConnect(const PeerInfo& peer) = 0;
    // An accepted peer's connection has ended; its id is no longer valid.
    virtual void OnDisconnect(const PeerInfo& peer) = 0;
    // A call from the peer (its SendEx); when call.needReply, answer with CIpcServer::Reply.
    virtual void OnCall(const PeerInfo& peer, const tag_LPCCallBackData& call) = 0;
    // A notification from the peer (its Notify).
    virtual void OnNotify(const PeerInfo& peer, const tag_LPCNotifyData& notify) = 0;
    // A reply from the peer that no Request is waiting for (to a Call, or too late).
    virtual void OnReply(const PeerInfo& peer, const tag_LPCReplyData& reply) = 0;
};

// The host's end of the link: listens under one or more server names in the socket directory,
// accepts peers of the same user that present a known identity token, and talks to each peer on
// its own connection. A bad or oversize frame, a slow reader or a dead peer ends or delays only
// that peer's connection. All operations are thread-safe; failures set GetLPCLastError.
class CIpcServer : public Keel::CNoncopyable {
public:
    CIpcServer();
    ~CIpcServer();  // Stop()

    // Prepares the socket directory (created 0700 when missing), replaces stale sockets and
    // starts listening. `handler` must outlive Stop. False (nothing left running) when the
    // directory is unsafe, a name is invalid or already served by a live server, or the server
    // is running.
    bool Start(const ServerOptions& options, IServerHandler& handler);

    // Stops listening, removes the sockets, ends every connection and joins every thread;
    // OnDisconnect runs for each accepted peer. Does nothing when not running. Not from a handler.
    void Stop();

    // Sends a call to `peer`; call.id1 and call.id2 are set to the ids it was sent with, and a
    // reply (when call.needReply) reaches OnReply.
    bool Call(ConnectionId peer, tag_LPCCallBackData& call);

    // Sends a call with needReply set (ids set as by Call) and waits at most `timeoutMs` (> 0,
    // sending included) for the reply: false with kLpcTimeout when none came in time.
    bool Request(ConnectionId peer, tag_LPCCallBackData& call, tag_LPCReplyData& reply, int timeoutMs);

    // Answers the peer's call named by reply.id1 and reply.id2.
    bool Reply(ConnectionId peer, const tag_LPCReplyData& reply);

    // Ends the connection; OnDisconnect follows on its receive thread.
    bool Disconnect(ConnectionId peer);

    // The accepted peers whose connections are open, by id.
    std::vector<PeerInfo> Peers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ipcbridge
