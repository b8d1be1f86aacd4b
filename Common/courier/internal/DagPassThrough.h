#pragma once

#include <string>

#include "JSONStruct/PassThroughRecords.h"
#include "courier/CourierRoutes.h"

namespace courier {
namespace detail {

// A single-command pass-through by kind's row, as the two dagThroughRequest operations promise.
bool sendDagPassThrough(RequestKind kind, const protocol::DagPassThroughReq& request, const std::string& deviceGuid,
                        protocol::DagPassThroughRspData& reply, int timeoutMs);

}  // namespace detail
}  // namespace courier
