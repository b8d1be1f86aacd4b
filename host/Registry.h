#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ipcbridge/IpcServer.h"

namespace frameworkhost {

// One permission item as a component registered it.
struct PermissionEntry {
    std::string permissionCode;
    std::string describe;
};

// What the host knows of one connected component.
struct ComponentEntry {
    ipcbridge::ConnectionId connection = 0;
    std::string component;  // e.g. "VisitorManagement.S"
    int pid = 0;
    std::vector<std::string> urls;     // as registered, "<guid>" segments included
    std::vector<std::string> methods;  // IPC methods it answers
    std::vector<PermissionEntry> permissionItems;
    std::vector<std::string> subscriptions;  // notification types, each once, in order
};

// Where a request path goes.
struct RouteTarget {
    ipcbridge::ConnectionId connection = 0;
    std::string component;
    bool ended = false;   // the component that registered the path has ended
    std::string endedHow;  // then how its process ended, when known ("killed by signal 9")
};

// The connected components with their registrations and subscriptions, in connection order.
// An entry lives from the component's connect to its disconnect; after it, the component's URLs
// are kept (the latest of each component name) so that its paths are known to have ended, until
// a component of that name registers again. Thread-safe.
class CRegistry {
public:
    void addComponent(const ipcbridge::PeerInfo& peer);
    void removeComponent(ipcbridge::ConnectionId connection);

    // Each replaces what the component registered before; false when it is not connected.
    bool setRegistration(ipcbridge::ConnectionId connection, const std::vector<std::string>& urls,
                         const std::vector<std::string>& methods);
    bool setPermissionItems(ipcbridge::ConnectionId connection, const std::vector<PermissionEntry>& items);
    // Adds the types the component does not hold yet; false when it is not connected.
    bool subscribe(ipcbridge::ConnectionId connection, const std::vector<std::string>& types);

    std::vector<ComponentEntry> components() const;
    // The connections subscribed to `type`, in connection order.
    std::vector<RouteTarget> subscribers(const std::string& type) const;
    // The latest connection of the component named `component`.
    std::optional<RouteTarget> findComponent(const std::string& component) const;
    // The component that answers `path`: the first whose registered URLs match it (Router.h),
    // else the first with a registered URL under the same three-segment prefix; else, found the
    // same way, an ended component (`ended` set); none when no component claims it.
    std::optional<RouteTarget> route(const std::string& path) const;

    // The name of the component the process `pid` was (connected or ended), or "" when no
    // component of that process connected.
    std::string componentOf(int pid) const;
    // Notes how the process `pid` ended (its routes' 503 names it).
    void noteEnd(int pid, const std::string& how);

private:
    ComponentEntry* find(ipcbridge::ConnectionId connection);

    mutable std::mutex mutex_;
    std::vector<ComponentEntry> entries_;
    std::vector<ComponentEntry> ended_;      // the latest of each component name
    std::vector<std::pair<int, std::string>> endings_;  // pid, how it ended; the latest few
};

}  // namespace frameworkhost
