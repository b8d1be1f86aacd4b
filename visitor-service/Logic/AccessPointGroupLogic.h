#pragma once

#include <string>

#include "Communication/Cmd/RouteHandlers.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the access-point-group routes. Every operation writes the whole reply text into
// `reply`. No state; any thread. One per process:
// Keel::CSingleton<CAccessPointGroupLogic>::Instance().
class CAccessPointGroupLogic : public Keel::CNoncopyable, public IAccessPointGroupHandler {
public:
    // Every group with its doors.
    void queryAccessPointGroup(std::string& reply) override;
    // Stores a new group (new GUID) and its doors; data: the new group's id.
    void addAccessPointGroup(std::string& reply, const std::string& body) override;
    // Updates the group `guid` and replaces its doors; a name another group uses answers
    // msg "name existed." without data.
    void modifyAccessPointGroup(std::string& reply, const std::string& body, const std::string& guid) override;
    // Deletes each listed group that nothing uses; data: "0-0" or "1-1" (still used) per group.
    void deleteAccessPointGroup(std::string& reply, const std::string& body) override;

private:
    friend class Keel::CSingleton<CAccessPointGroupLogic>;
    CAccessPointGroupLogic() = default;
    ~CAccessPointGroupLogic() = default;
};

}  // namespace visitorserver
