#pragma once
// The HTTP-style reply envelope {"code", "msg", "data"}.

#include "JSONStruct/IJSONStruct.h"
#include "keel/Error.h"

#include <memory>
#include <string>

namespace protocol {

// An HTTP-style reply: the code (written in its text form, "0-0" for success), a message and
// the reply data. Read and written on the thread of its owner.
struct ReturnData {
    explicit ReturnData(std::shared_ptr<IReturnData> payload = nullptr);

    // Reads a reply text: "code" through Str2ErrorCode, "msg", and "data" into the held payload
    // (none is ever created here). False for an empty text (not logged) and for a text that is
    // not JSON (logged, members unchanged). codeReadable tells whether the code could be read.
    bool Parse(const std::string& text);
    // The formatted JSON text; "data" only when a payload is held. "" when it cannot be built.
    std::string ToJson() const;

    Keel::Error::ErrorCode code;
    // After Parse: false when the reply has a "code" that is not a text of two decimal numbers
    // joined by "-" (ReadErrorCodeText); true when it has such a code or none.
    bool codeReadable = true;
    std::string msg;
    std::shared_ptr<IReturnData> data;
};

}  // namespace protocol
