#pragma once

#include "JSONStruct/IJSONStruct.h"
#include "courier/CourierRoutes.h"

namespace courier {
namespace detail {

// Sends request by kind's row of kRoutes through the client installed with CourierInit, and
// reads the reply envelope. With reply set, its "data" fills reply. True when the client
// reported success and the envelope (when read) parsed with a success code; on false the
// calling thread's last error tells why: (67, 1001) no client installed, (1, 7) a reply that
// had to be read and did not parse, the reply's code, or what the client set. Thread-safe.
bool sendTypedRequest(RequestKind kind, const protocol::IInboundData& request,
                      protocol::IReturnData* reply);

}  // namespace detail
}  // namespace courier
