// Kept in a file of its own: a program may supply its own CMessagesComm::request (a test's
// stand-in for the framework) without pulling in this definition.
#include "courier/MessagesComm.h"

#include "courier/internal/TypedRequest.h"

namespace courier {

bool CMessagesComm::request(const protocol::Subscribe& subscribe) {
    return detail::sendTypedRequest(RequestKind::Messages, subscribe, nullptr);
}

}  // namespace courier
