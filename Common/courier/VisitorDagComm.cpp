#include "courier/VisitorDagComm.h"

#include "courier/internal/DagPassThrough.h"

namespace courier {

bool VisitorDagComm::dagThroughRequest(const protocol::DagPassThroughReq& request, const std::string& deviceGuid,
                                       protocol::DagPassThroughRspData& reply, int timeoutMs) {
    return detail::sendDagPassThrough(RequestKind::VisitorDagPassThrough, request, deviceGuid, reply, timeoutMs);
}

}  // namespace courier
