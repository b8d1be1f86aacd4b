#pragma once

#include <string>

#include "host/Registry.h"
#include "ipcbridge/IpcServer.h"
#include "keel/Error.h"

namespace frameworkhost {

// Answers to typed requests that fail (the code's text form is what the component sees).
const Keel::Error::ErrorCode kBadRequestBody(60, 3);  // the body does not carry the request's record
const Keel::Error::ErrorCode kUnknownRequest(60, 4);  // no row of the URL table has that URL

// The framework's services as the components reach them through the communication layer: one
// answer for each row of the URL table (courier/CourierRoutes.h), worked out from and applied to
// the host's registry. Thread-safe (the registry guards itself).
class CCourierService {
public:
    explicit CCourierService(CRegistry& registry) : registry_(registry) {}

    // Applies the typed request `url` with `body` that came from `peer` and gives the reply
    // body: a protocol::ReturnData text, "code" "0-0" and "msg" "success" (with the reply record
    // as "data" where the request has one), or a failure code (kBadRequestBody,
    // kUnknownRequest) and its msg.
    std::string answer(const ipcbridge::PeerInfo& peer, const std::string& url, const std::string& body);

private:
    CRegistry& registry_;
};

}  // namespace frameworkhost
