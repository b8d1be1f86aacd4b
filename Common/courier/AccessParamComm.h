#pragma once

#include <string>

#include "JSONStruct/PassThroughRecords.h"

namespace courier {

// Pass-through requests to an access-control device, which the framework hands on to the
// device named by its guid.
class accessParamComm {
public:
    // One exchange of a batch. Fills reply from the answer's "data" (also when the answer carries
    // a failure code) and always sets errorCode to the exchange's code in its text form ("0-0",
    // "60-5003", "67-1015" when the framework did not answer in time); on false that code is
    // never one whose second number is 0. True when the exchange succeeded; the callers judge
    // by errorCode ("68-1", a false result, counts as success for them). Any thread.
    static bool batchPassThroughRequest(const protocol::BatchPassThroughReq& request, const std::string& deviceGuid,
                                        protocol::BatchPassThroughRspData& reply, std::string& errorCode);

    // One single command, waiting at most timeoutMs for each of the link's attempts (the row's
    // time-out when 0 or less). True when reply holds the device's answer. On false
    // Keel::Error::GetLastError tells why, and reply's "outBuffer", when the answer left it
    // empty, holds that code's text. Any thread.
    static bool dagThroughRequest(const protocol::DagPassThroughReq& request, const std::string& deviceGuid,
                                  protocol::DagPassThroughRspData& reply, int timeoutMs);
};

}  // namespace courier
