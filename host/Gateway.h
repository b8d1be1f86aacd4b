#pragma once

#include <memory>
#include <string>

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

// The names of the gateway's files in the runtime directory.
constexpr const char kGatewayAddressFile[] = "gateway.addr";  // "127.0.0.1:<port>"
constexpr const char kGatewayTokenFile[] = "gateway.token";   // the access token

// The loopback HTTP gateway: on 127.0.0.1 only, every request must carry "Authorization: Bearer
// <token>" (a random token drawn at start; 401 otherwise). Its connection intake
// (host/GatewayIntake.h) reads each request whole; its route table (host/GatewayRoutes.h) forwards
// /Orbit/ requests to the component that registered the path and serves the /host/ routes
// (docs/host.md). A connection stays open for further requests unless the client or an error
// reply closes it (host/GatewayIntake.h).
class CGateway {
public:
    CGateway(CComponentLink& link, CRegistry& registry, CEventJournal& journal, CTestSwitches& switches,
             CSimulatedDevices& devices, CLogStore& logs, CPersonDirectory& persons, CReceivedCommands& received);
    ~CGateway();  // stop()

    // Binds 127.0.0.1:`port` (0: a free port), draws the token, writes the token file and then
    // the address file (both 0600) into `runtimeDir`, and starts serving; a streamed reply must be
    // taken at `leastReplyRate` bytes a second at least (CGatewayRoutes). False with `error` set
    // (nothing left running) when any step fails.
    bool start(int port, const std::string& runtimeDir, int replyTimeoutMs, size_t leastReplyRate,
               std::string& error);
    // Takes no new requests (connections whose request is not whole yet are closed); those under
    // way run on. Does not wait; safe from any thread.
    void stopIntake();
    // stopIntake, then serves the whole requests already read, waits for them and removes the
    // two files.
    void stop();

    int port() const;
    const std::string& token() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frameworkhost
