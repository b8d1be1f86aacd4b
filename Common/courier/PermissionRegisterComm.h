#pragma once

#include "JSONStruct/RegistrationRecords.h"

namespace courier {

// Typed request of the framework's permission service.
class CPermissionRegisterComm {
public:
    // Registers the permission items of infos.permissionItemList. True when the framework took
    // them; on false Keel::Error::GetLastError tells why. Any thread.
    static bool request(const protocol::PermissionItemInfos& infos);
};

}  // namespace courier
