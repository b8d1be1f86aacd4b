#include "courier/internal/DagPassThrough.h"

#include "JSONStruct/ErrorCodeText.h"
#include "courier/internal/TypedRequest.h"

namespace courier {
namespace detail {

bool sendDagPassThrough(RequestKind kind, const protocol::DagPassThroughReq& request, const std::string& deviceGuid,
                        protocol::DagPassThroughRspData& reply, int timeoutMs) {
    CallOptions options;
    options.deviceGuid = deviceGuid;
    options.timeoutMs = timeoutMs;
    Keel::Error::ErrorCode code;
    if (sendTypedRequest(kind, request, &reply, options, &code)) {
        return true;
    }
    // The callers log "outBuffer" as the error of a failed command.
    std::string& outBuffer = reply.dagPassThroughRsp.outBuffer;
    if (outBuffer.empty()) {
        outBuffer = protocol::ErrorCode2Str(code);
    }
    return false;
}

}  // namespace detail
}  // namespace courier
