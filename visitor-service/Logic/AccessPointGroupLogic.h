#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the access-point-group routes. Every operation writes the whole reply text into
// `reply`. No state; any thread. One per process:
// Keel::CSingleton<CAccessPointGroupLogic>::Instance().
class CAccessPointGroupLogic : public Keel::CNoncopyable {
public:
    // Every group with its doors.
    virtual void queryAccessPointGroup(std::string& reply);
    // Stores a new group (new GUID) and its doors; data: the new group's id.
    virtual void addAccessPointGroup(std::string& reply, const std::string& body);
    // Updates the group `guid` and replaces its doors; a name another group uses answers
    // msg "name existed." without data.
    virtual void modifyAccessPointGroup(std::string& reply, const std::string& body, const std::string& guid);
    // Deletes each listed group that nothing uses; data: "0-0" or "1-1" (still used) per group.
    virtual void deleteAccessPointGroup(std::string& reply, const std::string& body);

protected:
    // Made by Keel::CSingleton; a route test derives a recording handler from it, which is why
    // the operations are virtual (Communication/Cmd/RouteHandlers.h).
    friend class Keel::CSingleton<CAccessPointGroupLogic>;
    CAccessPointGroupLogic() = default;
    virtual ~CAccessPointGroupLogic() = default;
};

}  // namespace visitorserver
