#pragma once

#include <string>

#include "Communication/Cmd/RouteHandlers.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the permission route. Writes the whole reply text into `reply`.
// No state; any thread. One per process: Keel::CSingleton<CPermissionLogic>::Instance().
class CPermissionLogic : public Keel::CNoncopyable, public IPermissionHandler {
public:
    // Queues every visitor record id of the body for download (command 3, by the record's
    // status), in body order; no data. A body that is not the record is answered 31-7
    // "Parse Json Failed." and queues nothing.
    void downloadPermission(std::string& reply, const std::string& body) override;

private:
    friend class Keel::CSingleton<CPermissionLogic>;
    CPermissionLogic() = default;
    ~CPermissionLogic() = default;
};

}  // namespace visitorserver
