#include "JSONStruct/IJSONStruct.h"

#include <cstdlib>
#include <cstring>

namespace protocol {

std::string IJSONStruct::ToBareJsonString() const {
    cJSON* json = ToJson();
    if (json == nullptr) {
        return std::string();
    }
    std::string text;
    if (char* printed = cJSON_Print(json)) {
        text = printed;
        cJSON_free(printed);
    }
    cJSON_Delete(json);
    return text;
}

bool SerializationIgnoreItemFeatures::isIgnoredItem(const char* key) const {
    if (key == nullptr || *key == '\0') {
        return false;
    }
    bool found = false;
    for (const std::string& item : items) {
        if (item == key) {
            found = true;
            break;
        }
    }
    switch (mode) {
    case IgnoreListed: return found;
    case KeepListedOnly: return !found;
    default: return false;
    }
}

void SerializationIgnoreItemFeatures::addBoolItem(cJSON* object, const char* key, bool value) const {
    if (object != nullptr && !isIgnoredItem(key)) {
        cJSON_AddItemToObject(object, key, cJSON_CreateBool(value));
    }
}

void SerializationIgnoreItemFeatures::addNumberItem(cJSON* object, const char* key, double value) const {
    if (object != nullptr && !isIgnoredItem(key)) {
        cJSON_AddItemToObject(object, key, cJSON_CreateNumber(value));
    }
}

}  // namespace protocol
