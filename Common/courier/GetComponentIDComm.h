#pragma once

#include "JSONStruct/RegistrationRecords.h"

namespace courier {

// Typed request of the framework's component service: which components answer a condition.
class CGetComponentIDComm {
public:
    // Sends condition and fills data from the reply's "data" (its list is emptied first when
    // the reply carries "data"). True when the framework answered with success; on false
    // Keel::Error::GetLastError tells why and data holds whatever the reply gave. Any thread.
    static bool request(protocol::ComponentIDListData& data,
                        const protocol::QueryComponentCondition& condition);
};

}  // namespace courier
