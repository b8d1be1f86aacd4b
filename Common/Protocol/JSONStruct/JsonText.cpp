#include "JSONStruct/JsonText.h"

#include "JSONStruct/LogExcerpt.h"
#include "keel/Log.h"

namespace protocol {

JsonPtr parseJsonText(const std::string& text, const char* function, const char* file, int line) {
    if (text.empty()) {
        return nullptr;
    }
    const char* stop = nullptr;
    JsonPtr root(cJSON_ParseWithOpts(text.c_str(), &stop, false));
    if (!root) {
        const std::string rest = stop != nullptr ? std::string(stop) : std::string();
        Keel::details::CLog::Instance().Write(Keel::LogLevel::Error, function, file, line,
                                              "Failed to cJSON_Parse( [%s] ). Error info: [%s].",
                                              logExcerpt(text).c_str(), logExcerpt(rest).c_str());
    }
    return root;
}

std::string printJson(const cJSON* json) {
    std::string text;
    if (json == nullptr) {
        return text;
    }
    if (char* printed = cJSON_Print(json)) {
        text = printed;
        cJSON_free(printed);
    }
    return text;
}

void readTextMember(const cJSON* root, const char* key, std::string& out) {
    if (const cJSON* value = engine::findMember(root, key)) {
        out = engine::readString(value);
    }
}

void addPayload(cJSON* object, const IJSONStruct* payload) {
    if (payload == nullptr) {
        return;
    }
    if (cJSON* json = payload->ToJson()) {
        cJSON_AddItemToObject(object, "data", json);
    }
}

}  // namespace protocol
