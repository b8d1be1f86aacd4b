#pragma once
// The notification envelope {"guid", "type", "data"}.

#include "JSONStruct/IJSONStruct.h"

#include <memory>
#include <string>

namespace protocol {

// A notification: its identifier, its type and its payload. The sender sets guid and type
// before writing. Read and written on the thread of its owner.
struct WebSocketNotifyData {
    explicit WebSocketNotifyData(std::shared_ptr<IWebsocketData> payload = nullptr);

    // Reads a notification text. "guid" and "type" set their members when present; "data" is
    // parsed into the held payload, or, when none is held, into a new record that the registry
    // makes for (type, Notify); an unknown type leaves the payload empty and still gives true.
    // False for an empty text (not logged) and for a text that is not JSON (logged, members
    // unchanged).
    bool Parse(const std::string& text);
    // The formatted JSON text; "data" only when a payload is held. "" when it cannot be built.
    std::string ToJson() const;

    std::string guid;
    std::string type;
    std::shared_ptr<IWebsocketData> data;
};

}  // namespace protocol
