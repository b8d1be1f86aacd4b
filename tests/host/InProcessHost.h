#pragma once
// framework-host's CHost run in the test process, in a throw-away installation, for tests that
// act as a component over a real IPC link: the environment points this process's IPC client and
// user data at the host while it runs.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "host/Host.h"
#include "host/HostTestKit.h"

namespace hosttest {

class InProcessHost {
public:
    // Starts the host (no component programs, the test token) with the given reply time-out.
    explicit InProcessHost(int replyTimeoutMs = 10000)
    {
        frameworkhost::HostOptions options;
        options.runtimeDir = installation.runtimeDir();
        options.userDataRoot = installation.usersDir();
        options.token = kToken;
        options.replyTimeoutMs = replyTimeoutMs;
        std::string error;
        started = host.Start(options, error);
        EXPECT_TRUE(started) << error;
        if (started) {
            gateway.emplace(installation.runtimeDir());
        }
    }
    ~InProcessHost() { host.Stop(); }
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    Installation installation;
    support::Env users{"VS_PUBLIC_USERS_DIR", installation.usersDir()};
    support::Env socketDir{"VS_IPC_DIR", installation.runtimeDir()};
    frameworkhost::CHost host;
    bool started = false;
    std::optional<GatewayClient> gateway;
};

}  // namespace hosttest
