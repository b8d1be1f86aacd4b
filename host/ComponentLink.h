#pragma once

#include <functional>
#include <string>

#include "host/CourierService.h"
#include "host/DelayedReplies.h"
#include "host/EventJournal.h"
#include "host/Registry.h"
#include "host/TestSwitches.h"
#include "ipcbridge/IpcServer.h"

namespace frameworkhost {

// The outcome of a call the host sends to a component and waits for.
struct CallResult {
    enum Status {
        Answered,   // `body` holds the reply
        NoReply,    // no reply within the time-out
        LinkEnded,  // the component's link ended (or was gone) before it answered
    };
    Status status = NoReply;
    ipcbridge::LPCHeaders headers;
    std::string body;
};

// The host's side of the components' IPC link: it takes in what they send (connects and
// disconnects into the registry, everything into the journal, typed requests answered by the
// courier service, as the test switch and a simulated device's response time say) and sends them
// calls and notifications. The handlers run on the connections' receive threads; the send
// operations on any other thread.
class CComponentLink : public ipcbridge::IServerHandler {
public:
    CComponentLink(ipcbridge::CIpcServer& server, CRegistry& registry, CEventJournal& journal, CCourierService& courier,
                   CTestSwitches& switches, CDelayedReplies& delayed);

    // An HTTP-style call ("url" and "method" headers, `body`) to `target`; waits at most
    // `timeoutMs` for the reply, which is journaled.
    CallResult httpCall(const RouteTarget& target, const std::string& url, const std::string& method,
                        std::string body, int timeoutMs);
    // The IPC method `method` as a call whose body is its request text {"method", "data"};
    // waits at most `timeoutMs` for the reply, which is journaled.
    CallResult methodCall(const RouteTarget& target, const std::string& method, std::string request,
                          int timeoutMs);
    // Pushes a notification envelope text to `target` with the header "protocol" "websocket";
    // true when it was handed to the link.
    bool pushNotification(const RouteTarget& target, const std::string& envelope);
    // Sends the IPC method "clientDisconnected" to every connected component, wanting no reply.
    void disconnectAll();
    // Closes the link of the component at `connection` from this end (a test switch); false when
    // no such link is open.
    bool closeLink(ipcbridge::ConnectionId connection);

    // Told, on the link's receive thread after the registry and the journal have it, of a link
    // that this end lost (peer.lost says why) while its component did not end it.
    using LinkLostHandler = std::function<void(const ipcbridge::PeerInfo& peer)>;
    void setLinkLostHandler(LinkLostHandler handler) { onLinkLost_ = std::move(handler); }

    void OnConnect(const ipcbridge::PeerInfo& peer) override;
    void OnDisconnect(const ipcbridge::PeerInfo& peer) override;
    void OnCall(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCCallBackData& call) override;
    void OnNotify(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCNotifyData& notify) override;
    void OnReply(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCReplyData& reply) override;

private:
    CallResult request(const RouteTarget& target, ipcbridge::tag_LPCCallBackData& call, const std::string& url,
                       const std::string& method, int timeoutMs);

    ipcbridge::CIpcServer& server_;
    CRegistry& registry_;
    CEventJournal& journal_;
    CCourierService& courier_;
    CTestSwitches& switches_;
    CDelayedReplies& delayed_;
    LinkLostHandler onLinkLost_;  // set before the server starts
};

}  // namespace frameworkhost
