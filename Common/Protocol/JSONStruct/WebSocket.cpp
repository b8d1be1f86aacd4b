#include "JSONStruct/WebSocket.h"

#include "JSONStruct/JsonText.h"

#include <utility>

namespace protocol {

WebSocketNotifyData::WebSocketNotifyData(std::shared_ptr<IWebsocketData> payload)
    : data(std::move(payload)) {}

bool WebSocketNotifyData::Parse(const std::string& text) {
    const JsonPtr root = VS_PARSE_JSON_TEXT(text);
    if (!root) {
        return false;
    }
    readTextMember(root.get(), "guid", guid);
    readTextMember(root.get(), "type", type);
    readPayload(root.get(), data, type, JSONStructKind::Notify);
    return true;
}

std::string WebSocketNotifyData::ToJson() const {
    const JsonPtr object(cJSON_CreateObject());
    if (!object) {
        return std::string();
    }
    cJSON_AddStringToObject(object.get(), "guid", guid.c_str());
    cJSON_AddStringToObject(object.get(), "type", type.c_str());
    addPayload(object.get(), data.get());
    return printJson(object.get());
}

}  // namespace protocol
