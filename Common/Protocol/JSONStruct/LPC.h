#pragma once
// The IPC envelopes: a request {"method", "data"} and a reply
// {"errorCode", "errorModule", "method", "data"}.

#include "JSONStruct/IJSONStruct.h"
#include "keel/Error.h"

#include <memory>
#include <string>

namespace protocol {

// IPC request: the method and its payload. Read and written on the thread of its owner.
struct LPCRequestData {
    // method starts as payload's name when the payload has one.
    explicit LPCRequestData(std::shared_ptr<ILPCData> payload = nullptr);

    // Reads a request text. "method" sets method when present; "data" is parsed into the held
    // payload, or, when none is held, into a new record that the registry makes for
    // (method, Request); an unknown method leaves the payload empty and still gives true.
    // False for an empty text (not logged) and for a text that is not JSON (logged, members
    // unchanged).
    bool Parse(const std::string& text);
    // The formatted JSON text; "data" only when a payload is held. "" when it cannot be built.
    std::string ToJson() const;

    std::string method;
    std::shared_ptr<ILPCData> data;
};

// IPC reply: the error code (as two numbers), the method and its payload. Written only.
struct LPCResponseData {
    // method starts as payload's name when the payload has one.
    explicit LPCResponseData(std::shared_ptr<ILPCData> payload = nullptr);

    // The formatted JSON text; "data" only when a payload is held. "" when it cannot be built.
    std::string ToJson() const;

    Keel::Error::ErrorCode error;
    std::string method;
    std::shared_ptr<ILPCData> data;
};

}  // namespace protocol

// The rest of the system names the reply envelope without a namespace.
using protocol::LPCResponseData;
