#include "courier/AccessParamComm.h"

#include "JSONStruct/ErrorCodeText.h"
#include "courier/internal/DagPassThrough.h"
#include "courier/internal/TypedRequest.h"

namespace courier {

bool accessParamComm::batchPassThroughRequest(const protocol::BatchPassThroughReq& request,
                                              const std::string& deviceGuid,
                                              protocol::BatchPassThroughRspData& reply, std::string& errorCode) {
    detail::CallOptions options;
    options.deviceGuid = deviceGuid;
    Keel::Error::ErrorCode code;
    const bool sent = detail::sendTypedRequest(RequestKind::AccessBatchPassThrough, request, &reply, options, &code);
    errorCode = protocol::ErrorCode2Str(code);
    return sent;
}

bool accessParamComm::dagThroughRequest(const protocol::DagPassThroughReq& request, const std::string& deviceGuid,
                                        protocol::DagPassThroughRspData& reply, int timeoutMs) {
    return detail::sendDagPassThrough(RequestKind::AccessDagPassThrough, request, deviceGuid, reply, timeoutMs);
}

}  // namespace courier
