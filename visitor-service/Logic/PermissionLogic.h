#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the permission route. Writes the whole reply text into `reply`.
// No state; any thread. One per process: Keel::CSingleton<CPermissionLogic>::Instance().
class CPermissionLogic : public Keel::CNoncopyable {
public:
    // Queues every visitor record id of the body for download (command 3, by the record's
    // status), in body order; no data. A body that is not the record is answered 31-7
    // "Parse Json Failed." and queues nothing.
    virtual void downloadPermission(std::string& reply, const std::string& body);

protected:
    // Made by Keel::CSingleton; a route test derives a recording handler from it, which is why
    // the operations are virtual (Communication/Cmd/RouteHandlers.h).
    friend class Keel::CSingleton<CPermissionLogic>;
    CPermissionLogic() = default;
    virtual ~CPermissionLogic() = default;
};

}  // namespace visitorserver
