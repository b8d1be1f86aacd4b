#pragma once

#include <memory>
#include <string>

#include "host/HostOptions.h"

namespace frameworkhost {

// The IPC server names the host listens on: the visitor service's and the log viewer's (by default:
// ipcbridge::LogViewerServerName() gives the name in use, always as long as this one).
constexpr const char kServerFramework[] = "ServerFramework";
constexpr const char kLogViewerServer[] = "Vexa-Orbit_ClientFramework_IpcHub_5D0E8B14C27A49F3A61E09D7B35C8E20";

// The host-framework stand-in as a whole. Start brings it up in this order: the framework's
// set-up file, the thread for late answers, the IPC server, the gateway, the components. Stop
// takes it down: gateway intake, "clientDisconnected" to every component, the grace time,
// SIGTERM (and 2 s later SIGKILL) to what still runs, the IPC server, the
// gateway's requests under way, the thread for late answers. Start and Stop on one thread.
class CHost {
public:
    CHost();
    ~CHost();  // Stop()

    // False with `error` set when a step fails; whatever was started is stopped again. A host
    // object starts once. The host finds its own user-data root through this process's
    // VS_PUBLIC_USERS_DIR (framework-host's main sets it from --user-data-root), and hands
    // options.userDataRoot on to the components.
    bool Start(const HostOptions& options, std::string& error);
    void Stop();

    int gatewayPort() const;
    const std::string& gatewayToken() const;
    // The user-data root the host and its components use, ending in "/".
    const std::string& userDataRoot() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    HostOptions options_;
    std::string root_;
    bool started_ = false;
    bool running_ = false;
};

// The folder whose "maintain/" holds the product configuration: the first component program's
// folder + "../", or framework-host's own folder + "../" when no component is started.
std::string hostBaseDir(const HostOptions& options);

}  // namespace frameworkhost
