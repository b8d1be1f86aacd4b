#pragma once

#include <string>

#include "JSONStruct/IJSONStruct.h"
#include "courier/CourierRoutes.h"
#include "keel/Error.h"

namespace courier {
namespace detail {

// What one call adds to its row of kRoutes.
struct CallOptions {
    std::string deviceGuid;  // the device of a BodyFormat::RecordForDevice row
    int timeoutMs = 0;       // the wait for the reply; 0 or less: the row's time-out
    std::string* message = nullptr;  // when set, gets the reply envelope's "msg" when one was read
};

// Sends request by kind's row of kRoutes through the client installed with CourierInit, and
// reads the reply envelope. With reply set, its "data" fills reply, also when the client failed
// on a reply that carried a failure code. True when the client reported success and the
// envelope (when read) parsed with a success code; on false the calling thread's last error
// tells why: (67, 1001) no client installed, (1, 7) a reply that had to be read and did not
// parse, the reply's code, what the client set, or kUnexplainedFailure; its second number is
// never 0. With code set, *code receives the exchange's code: the reply's code when the envelope
// was read, (0, 0) for another success, the last error on false. Thread-safe.
bool sendTypedRequest(RequestKind kind, const protocol::IInboundData& request,
                      protocol::IReturnData* reply, const CallOptions& options = CallOptions(),
                      Keel::Error::ErrorCode* code = nullptr);

}  // namespace detail
}  // namespace courier
