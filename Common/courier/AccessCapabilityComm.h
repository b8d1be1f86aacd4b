#pragma once

#include <string>

#include "JSONStruct/AccessControlRecords.h"
#include "JSONStruct/AcsAbilityRecords.h"

namespace courier {

// Capability queries of an access-control device, which the framework answers from the device
// named by its guid.
class accessCapabilityComm {
public:
    // The device's supported functions. On success fills capability and sets errorCode to the
    // exchange's code text ("0-0"); on false leaves capability as it was and sets errorCode to
    // the failure's code text, never one whose second number is 0 ("60-13001" or "50-7": the
    // device cannot be reached). Any thread.
    static bool requestTotalCapability(protocol::AccessControl& capability, const std::string& deviceGuid,
                                       std::string& errorCode);

    // The device's access-control ability. On false the record is left as it was and
    // Keel::Error::GetLastError tells why. Any thread.
    static bool requestAcsCapability(protocol::CommonAcsAbility& ability, const std::string& deviceGuid);
};

}  // namespace courier
