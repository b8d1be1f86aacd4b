#pragma once
// Configuration of visitor terminals: the visitor access groups that exist (pass-through command
// 11003) and the terminal's visitor functions (11004), and the per-terminal outcome that the
// route "config/visitorRight" replies with.

#include "JSONStruct/JsonRecord.h"
#include "JSONStruct/VisitorTerminalRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// Every visitor access group, one entry each; each entry writes through its own filter.
struct VisitorRightListCfg : IInboundData {
    std::vector<VisitorRight> visitorRightList;

    const char* name() const override { return "VisitorRightListCfg"; }
    VS_JSON_RECORD(VisitorRightListCfg, VS_FIELD("VisitorRightList", visitorRightList))
};

// Switches a terminal's visitor functions; the service leaves "autoSyncInfoTimeInterval" out.
struct VisitorAdvanceParamCfg : IInboundData {
    bool autoSyncInfoEnabled = false;
    int32_t autoSyncInfoTimeInterval = 0;
    bool visitorAppointEnabled = false;
    bool currentEventConfirmEnabled = false;

    const char* name() const override { return "VisitorAdvanceParamCfg"; }
    VS_JSON_RECORD(VisitorAdvanceParamCfg,
                   VS_FIELD("autoSyncInfoEnabled", autoSyncInfoEnabled),
                   VS_FIELD("autoSyncInfoTimeInterval", autoSyncInfoTimeInterval),
                   VS_FIELD("visitorAppointEnabled", visitorAppointEnabled),
                   VS_FIELD("currentEventConfirmEnabled", currentEventConfirmEnabled))
};

// The outcome for one terminal.
struct RightListResult : IReturnData {
    std::string guid;
    std::string ip;      // the terminal's login address
    int32_t port = 0;    // the terminal's login port
    int32_t result = 0;  // 1 taken, 0 the pass-through failed
    std::string code;    // error text of a failed pass-through

    VS_JSON_RECORD(RightListResult,
                   VS_FIELD("guid", guid),
                   VS_FIELD("ip", ip),
                   VS_FIELD("port", port),
                   VS_FIELD("result", result),
                   VS_FIELD("code", code))
};

struct VisitorRightConfigResult : IReturnData {
    std::vector<RightListResult> rightListResult;

    VS_JSON_RECORD(VisitorRightConfigResult, VS_FIELD("rightListResult", rightListResult))
};

// Reply data of the route "config/visitorRight".
struct VisitorRightConfigResultData : IReturnData {
    VisitorRightConfigResult visitorRightConfigResult;

    VS_JSON_RECORD(VisitorRightConfigResultData,
                   VS_FIELD("visitorRightConfigResult", visitorRightConfigResult))
};

}  // namespace protocol
