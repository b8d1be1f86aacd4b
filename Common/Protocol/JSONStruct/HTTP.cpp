#include "JSONStruct/HTTP.h"

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"

#include <utility>

namespace protocol {

ReturnData::ReturnData(std::shared_ptr<IReturnData> payload) : data(std::move(payload)) {}

bool ReturnData::Parse(const std::string& text) {
    const JsonPtr root = VS_PARSE_JSON_TEXT(text);
    if (!root) {
        return false;
    }
    codeReadable = true;
    if (const cJSON* value = engine::findMember(root.get(), "code")) {
        code = Str2ErrorCode(engine::readString(value));
        Keel::Error::ErrorCode strict;
        codeReadable = cJSON_IsString(value) && ReadErrorCodeText(engine::readString(value), strict);
    }
    readTextMember(root.get(), "msg", msg);
    if (data) {
        if (const cJSON* node = engine::findMember(root.get(), "data")) {
            data->Parse(node);
        }
    }
    return true;
}

std::string ReturnData::ToJson() const {
    const JsonPtr object(cJSON_CreateObject());
    if (!object) {
        return std::string();
    }
    cJSON_AddStringToObject(object.get(), "code", ErrorCode2Str(code).c_str());
    cJSON_AddStringToObject(object.get(), "msg", msg.c_str());
    addPayload(object.get(), data.get());
    return printJson(object.get());
}

}  // namespace protocol
