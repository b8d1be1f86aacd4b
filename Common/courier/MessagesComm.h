#pragma once

#include "JSONStruct/RegistrationRecords.h"

namespace courier {

// Typed request of the framework's message service.
class CMessagesComm {
public:
    // Subscribes the component to the notification types of subscribe.typeList, in order. True
    // when the framework accepted the subscription; on false Keel::Error::GetLastError tells why.
    static bool request(const protocol::Subscribe& subscribe);
};

}  // namespace courier
