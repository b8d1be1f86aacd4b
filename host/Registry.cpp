#include "host/Registry.h"

#include <algorithm>

#include "host/Router.h"

namespace frameworkhost {

void CRegistry::addComponent(const ipcbridge::PeerInfo& peer)
{
    ComponentEntry entry;
    entry.connection = peer.id;
    entry.component = peer.component;
    entry.pid = peer.pid;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
}

void CRegistry::removeComponent(ipcbridge::ConnectionId connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [connection](const ComponentEntry& e) { return e.connection == connection; }),
                   entries_.end());
}

ComponentEntry* CRegistry::find(ipcbridge::ConnectionId connection)
{
    for (ComponentEntry& entry : entries_) {
        if (entry.connection == connection) {
            return &entry;
        }
    }
    return nullptr;
}

bool CRegistry::setRegistration(ipcbridge::ConnectionId connection, const std::vector<std::string>& urls,
                                const std::vector<std::string>& methods)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ComponentEntry* entry = find(connection);
    if (entry == nullptr) {
        return false;
    }
    entry->urls = urls;
    entry->methods = methods;
    return true;
}

bool CRegistry::setPermissionItems(ipcbridge::ConnectionId connection, const std::vector<PermissionEntry>& items)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ComponentEntry* entry = find(connection);
    if (entry == nullptr) {
        return false;
    }
    entry->permissionItems = items;
    return true;
}

bool CRegistry::subscribe(ipcbridge::ConnectionId connection, const std::vector<std::string>& types)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ComponentEntry* entry = find(connection);
    if (entry == nullptr) {
        return false;
    }
    for (const std::string& type : types) {
        if (std::find(entry->subscriptions.begin(), entry->subscriptions.end(), type) == entry->subscriptions.end()) {
            entry->subscriptions.push_back(type);
        }
    }
    return true;
}

std::vector<ComponentEntry> CRegistry::components() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::vector<RouteTarget> CRegistry::subscribers(const std::string& type) const
{
    std::vector<RouteTarget> targets;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const ComponentEntry& entry : entries_) {
        if (std::find(entry.subscriptions.begin(), entry.subscriptions.end(), type) != entry.subscriptions.end()) {
            targets.push_back({entry.connection, entry.component});
        }
    }
    return targets;
}

std::optional<RouteTarget> CRegistry::findComponent(const std::string& component) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->component == component) {
            return RouteTarget{entry->connection, entry->component};
        }
    }
    return std::nullopt;
}

std::optional<RouteTarget> CRegistry::route(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const ComponentEntry& entry : entries_) {
        for (const std::string& url : entry.urls) {
            if (urlMatches(url, path)) {
                return RouteTarget{entry.connection, entry.component};
            }
        }
    }
    const std::string prefix = urlPrefix(path);
    if (prefix.empty()) {
        return std::nullopt;
    }
    for (const ComponentEntry& entry : entries_) {
        for (const std::string& url : entry.urls) {
            if (urlPrefix(url) == prefix) {
                return RouteTarget{entry.connection, entry.component};
            }
        }
    }
    return std::nullopt;
}

}  // namespace frameworkhost
