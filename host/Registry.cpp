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

namespace {

constexpr size_t kKeptEndings = 64;

// The first entry whose URLs match path, else the first with a URL under its three-segment prefix.
const ComponentEntry* claimant(const std::vector<ComponentEntry>& entries, const std::string& path)
{
    for (const ComponentEntry& entry : entries) {
        for (const std::string& url : entry.urls) {
            if (urlMatches(url, path)) {
                return &entry;
            }
        }
    }
    const std::string prefix = urlPrefix(path);
    if (prefix.empty()) {
        return nullptr;
    }
    for (const ComponentEntry& entry : entries) {
        for (const std::string& url : entry.urls) {
            if (urlPrefix(url) == prefix) {
                return &entry;
            }
        }
    }
    return nullptr;
}

RouteTarget liveTarget(const ComponentEntry& entry)
{
    return RouteTarget{entry.connection, entry.component, false, {}};
}

void eraseByName(std::vector<ComponentEntry>& entries, const std::string& component)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&component](const ComponentEntry& e) { return e.component == component; }),
                  entries.end());
}

}  // namespace

void CRegistry::removeComponent(ipcbridge::ConnectionId connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto gone = std::find_if(entries_.begin(), entries_.end(),
                                   [connection](const ComponentEntry& e) { return e.connection == connection; });
    if (gone == entries_.end()) {
        return;
    }
    if (!gone->urls.empty()) {
        eraseByName(ended_, gone->component);
        ended_.push_back(*gone);
    }
    entries_.erase(gone);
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
    eraseByName(ended_, entry->component);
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
            targets.push_back(liveTarget(entry));
        }
    }
    return targets;
}

std::optional<RouteTarget> CRegistry::findComponent(const std::string& component) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->component == component) {
            return liveTarget(*entry);
        }
    }
    return std::nullopt;
}

std::optional<RouteTarget> CRegistry::route(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (const ComponentEntry* live = claimant(entries_, path)) {
        return liveTarget(*live);
    }
    const ComponentEntry* ended = claimant(ended_, path);
    if (ended == nullptr) {
        return std::nullopt;
    }
    RouteTarget target{ended->connection, ended->component, true, {}};
    for (const auto& [pid, how] : endings_) {
        if (pid == ended->pid) {
            target.endedHow = how;
        }
    }
    return target;
}

std::string CRegistry::componentOf(int pid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::vector<ComponentEntry>* list : {&entries_, &ended_}) {
        for (const ComponentEntry& entry : *list) {
            if (entry.pid == pid) {
                return entry.component;
            }
        }
    }
    return "";
}

void CRegistry::noteEnd(int pid, const std::string& how)
{
    std::lock_guard<std::mutex> lock(mutex_);
    endings_.emplace_back(pid, how);
    if (endings_.size() > kKeptEndings) {
        endings_.erase(endings_.begin());
    }
}

}  // namespace frameworkhost
