#pragma once

#include "JSONStruct/PersonRecords.h"

namespace courier {

// Typed request of the framework's person service: the owner of a card.
class InternalFindPersonbyCardNoComm {
public:
    // Sends condition and fills data from the reply's "data": the card with its holder and, when
    // condition.personnelInfo is true, the holder's data. True when the framework found the card's
    // owner; on false Keel::Error::GetLastError tells why and data holds whatever the reply gave.
    // Any thread.
    static bool request(protocol::personnelcommon::CardInfowithPguidData& data,
                        const protocol::personnelcommon::CardQueryCondition& condition);
};

}  // namespace courier
