#pragma once

#include <string>

#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the permission route. Writes the whole reply text into `reply`.
// No state; any thread. One per process: Keel::CSingleton<CPermissionLogic>::Instance().
class CPermissionLogic : public Keel::CNoncopyable {
public:
    // Queues every visitor record id of the body for download (command 3); no data. A body that
    // does not parse or check leaves reply empty.
    void downloadPermission(std::string& reply, const std::string& body);

private:
    friend class Keel::CSingleton<CPermissionLogic>;
    CPermissionLogic() = default;
    ~CPermissionLogic() = default;
};

}  // namespace visitorserver
