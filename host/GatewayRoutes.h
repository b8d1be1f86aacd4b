#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ComponentLink.h"
#include "host/EventJournal.h"
#include "host/GatewayIntake.h"
#include "host/LogStore.h"
#include "host/PersonDirectory.h"
#include "host/ReceivedCommands.h"
#include "host/Registry.h"
#include "host/SimulatedDevices.h"
#include "host/TestSwitches.h"

namespace frameworkhost {

// The host's services that the gateway's routes reach.
struct GatewayServices {
    CComponentLink& link;
    CRegistry& registry;
    CEventJournal& journal;
    CTestSwitches& switches;
    CSimulatedDevices& devices;
    CLogStore& logs;
    CPersonDirectory& persons;
    CReceivedCommands& received;
};

// The share of the host's own routes (a name that no component of the suite takes).
constexpr const char kHostShare[] = "(host)";

// The share of the gateway's workers a request of `head` counts against, by the path the route
// table goes by: the request read as the HTTP library reads it (request line split as it splits
// it, path percent-decoded), so that no spacing of the request line puts a call in another share.
// kHostShare for a request that the library answers itself (one it cannot read).
CGatewayIntake::Share requestShare(const std::string& head, const CRegistry& registry);
// The share of a request routed by `path` (as the route table has it, percent-decoded): the
// component the path goes to (or "/Orbit/" when none answers it), the component of an IPC method
// call, kHostShare for the host's own routes; the journal's lists, streamed for as long as their
// client takes, leave a worker of the host's share to its other routes.
CGatewayIntake::Share shareOfPath(const std::string& path, const CRegistry& registry);
// The shares that keep workers free: the host's own and each connected component's.
std::vector<std::string> keptShares(const CRegistry& registry);

// The gateway's route table (docs/host.md): /Orbit/ requests forwarded to the component that
// registered the path, and the /host/ routes. Serves one whole, authorised request at a time on
// any thread; a forwarded call waits for its reply (at most the reply time-out) on that thread.
class CGatewayRoutes {
public:
    // A streamed reply (the journal's lists) must be taken at `leastReplyRate` bytes a second at
    // least, over the whole reply: whole within 10 s of its first piece and the time its bytes
    // take at that rate; a client that reads slower is cut.
    CGatewayRoutes(const GatewayServices& services, int replyTimeoutMs, size_t leastReplyRate);
    ~CGatewayRoutes();

    // Runs the route of the request of `head` and `body` (which a forwarded call takes) and writes
    // the reply to fd; a reply the client does not take within 10 s (a streamed one: at the least
    // rate) is dropped. True when the
    // connection stays open for another request: only when `mayKeep`, the client did not ask to
    // close it and the reply is no error (an error reply says "Connection: close").
    bool serve(int fd, const std::string& head, std::string& body, bool mayKeep);
    // requestShare and keptShares over the host's registry.
    CGatewayIntake::Share shareOf(const std::string& head) const;
    std::vector<std::string> keptShares() const;
    // Where the journal's streamed replies count the bytes they hold until sent.
    void countRepliesIn(CHeldBytes& held);
    // What the replies that keep their connection tell the client of how long and for how many
    // requests it stays open.
    void keepAlive(int idleSeconds, size_t maxRequests);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frameworkhost
