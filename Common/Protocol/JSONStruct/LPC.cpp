#include "JSONStruct/LPC.h"

#include "JSONStruct/JsonText.h"

#include <utility>

namespace protocol {

namespace {
std::string nameOf(const std::shared_ptr<ILPCData>& payload) {
    const char* name = payload ? payload->name() : nullptr;
    return name != nullptr ? std::string(name) : std::string();
}
}  // namespace

LPCRequestData::LPCRequestData(std::shared_ptr<ILPCData> payload)
    : method(nameOf(payload)), data(std::move(payload)) {}

bool LPCRequestData::Parse(const std::string& text) {
    const JsonPtr root = VS_PARSE_JSON_TEXT(text);
    if (!root) {
        return false;
    }
    readTextMember(root.get(), "method", method);
    readPayload(root.get(), data, method, JSONStructKind::Request);
    return true;
}

std::string LPCRequestData::ToJson() const {
    const JsonPtr object(cJSON_CreateObject());
    if (!object) {
        return std::string();
    }
    cJSON_AddStringToObject(object.get(), "method", method.c_str());
    addPayload(object.get(), data.get());
    return printJson(object.get());
}

LPCResponseData::LPCResponseData(std::shared_ptr<ILPCData> payload)
    : method(nameOf(payload)), data(std::move(payload)) {}

std::string LPCResponseData::ToJson() const {
    const JsonPtr object(cJSON_CreateObject());
    if (!object) {
        return std::string();
    }
    cJSON_AddNumberToObject(object.get(), "errorCode", error.first);
    cJSON_AddNumberToObject(object.get(), "errorModule", error.second);
    cJSON_AddStringToObject(object.get(), "method", method.c_str());
    addPayload(object.get(), data.get());
    return printJson(object.get());
}

}  // namespace protocol
