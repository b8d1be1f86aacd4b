#pragma once

#include <string>
#include <utility>

#include "host/LogStore.h"
#include "host/PersonDirectory.h"
#include "host/ReceivedCommands.h"
#include "host/Registry.h"
#include "host/SimulatedDevices.h"
#include "ipcbridge/IpcServer.h"
#include "keel/Error.h"

namespace frameworkhost {

// Answers to typed requests that fail (the code's text form is what the component sees).
const Keel::Error::ErrorCode kBadRequestBody(60, 3);  // the body does not carry the request's record
const Keel::Error::ErrorCode kUnknownRequest(60, 4);  // no row of the URL table has that URL
const Keel::Error::ErrorCode kUnknownDevice(60, 5);   // a pass-through names no simulated device
const Keel::Error::ErrorCode kNoDeviceReply(60, 6);   // the device has no scripted reply left for the command
const Keel::Error::ErrorCode kNoLocalFile(60, 7);     // the log store has no file of that type and guid
const Keel::Error::ErrorCode kUnknownPicture(60, 8);  // the picture storage has no picture at that address
const Keel::Error::ErrorCode kUnknownCard(60, 9);     // no person of the directory holds the card
const Keel::Error::ErrorCode kReplyTooLarge(60, 10);  // the reply would not fit in one IPC frame

// The IPC notification that carries a component's operation-log code:
// {"method": "operationLog", "data": {"code": N}}.
constexpr const char kOperationLogMethod[] = "operationLog";

// The reply to a typed request and how long after the request it is due.
struct CourierAnswer {
    CourierAnswer(std::string text = std::string(), int delay = 0, std::string answeredBy = std::string(),
                  bool silent = false)
        : body(std::move(text)), delayMs(delay), device(std::move(answeredBy)), unanswered(silent)
    {
    }

    std::string body;  // a protocol::ReturnData text
    int delayMs = 0;   // a simulated device's response time
    std::string device;       // the guid of the simulated device that answered a pass-through or capability request
    bool unanswered = false;  // a silent device: no answer goes out
};

// The framework's services as the components reach them through the communication layer: one
// answer for each row of the URL table (courier/CourierRoutes.h), worked out from and applied to
// the host's registry; the device pass-through requests are answered by the simulated devices
// (and recorded as what each device received), the card lookups by the person directory, the log
// viewer's requests by the log store.
// Thread-safe (the registry and the devices guard themselves).
class CCourierService {
public:
    CCourierService(CRegistry& registry, CSimulatedDevices& devices, CLogStore& logs, CPersonDirectory& persons,
                    CReceivedCommands& received)
        : registry_(registry), devices_(devices), logs_(logs), persons_(persons), received_(received)
    {
    }

    // Applies the typed request `url` with `body` that came from `peer` and gives the reply: a
    // protocol::ReturnData text, "code" "0-0" and "msg" "success" (with the reply record as
    // "data" where the request has one), a device's scripted reply, or a failure code
    // (kBadRequestBody, kUnknownRequest, kUnknownDevice, kNoDeviceReply, kNoLocalFile,
    // kUnknownPicture, kUnknownCard, kReplyTooLarge) and its msg.
    CourierAnswer answer(const ipcbridge::PeerInfo& peer, const std::string& url, const std::string& body);

    // Keeps a component's operation-log notification (kOperationLogMethod) in the log store as
    // an "Operation Log" entry: the time now, the signed-in user (the first user of the store's
    // user list), the code's text as log type and detail. False, keeping nothing, when body is no
    // such notification or its code no whole number in the range of a 32-bit code.
    bool recordOperationLog(const std::string& body);

private:
    CRegistry& registry_;
    CSimulatedDevices& devices_;
    CLogStore& logs_;
    CPersonDirectory& persons_;
    CReceivedCommands& received_;
};

}  // namespace frameworkhost
