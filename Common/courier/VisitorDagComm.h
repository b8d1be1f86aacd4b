#pragma once

#include <string>

#include "JSONStruct/PassThroughRecords.h"

namespace courier {

// Pass-through requests to a visitor terminal, which the framework hands on to the terminal
// named by its guid.
class VisitorDagComm {
public:
    // One single command, as accessParamComm::dagThroughRequest: at most timeoutMs for each of
    // the link's attempts; true when reply holds the terminal's answer; on false the last error
    // tells why and an "outBuffer" the answer left empty holds that code's text. Any thread.
    static bool dagThroughRequest(const protocol::DagPassThroughReq& request, const std::string& deviceGuid,
                                  protocol::DagPassThroughRspData& reply, int timeoutMs);
};

}  // namespace courier
