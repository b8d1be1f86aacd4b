#pragma once

#include "JSONStruct/RegistrationRecords.h"

namespace courier {

// Typed request of the framework's component service: registration of the URLs and IPC methods
// the component answers.
class CComponentRegisterComm {
public:
    // Registers info.supportUrlList and info.supportMethodList. True when the framework took
    // them; on false Keel::Error::GetLastError tells why. Any thread.
    static bool request(const protocol::ComponentRegisterInfo& info);
};

}  // namespace courier
