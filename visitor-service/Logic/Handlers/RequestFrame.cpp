#include "Logic/Handlers/RequestFrame.h"

#include "JSONStruct/JsonText.h"

namespace visitorserver {
namespace handler {

namespace {

// Whether the JSON text holds the string escape of a NUL character. A backslash outside a
// string makes no JSON, so every backslash here opens an escape; "\\" is one escape of its own.
bool holdsNulEscape(const std::string& body)
{
    for (std::string::size_type at = body.find('\\'); at != std::string::npos; at = body.find('\\', at + 2)) {
        if (body.compare(at + 1, 5, "u0000") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string bodyRefusal(const std::string& body)
{
    if (protocol::validUtf8(body) != body) {
        return "the body is not UTF-8 text.";
    }
    if (body.find('\0') != std::string::npos || holdsNulEscape(body)) {
        return "the body holds a NUL character.";
    }
    return std::string();
}

std::string recordListRefusal(const std::string& body, const char* rootKey,
                              std::initializer_list<const char*> recordLists)
{
    if (recordLists.size() == 0) {
        return std::string();
    }
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    const cJSON* record = root ? protocol::engine::findMember(root.get(), rootKey) : nullptr;
    if (record == nullptr) {
        return std::string();
    }
    for (const char* key : recordLists) {
        const cJSON* list = protocol::engine::findMember(record, key);
        // The engine reads an object's member values as a list's elements too.
        if (list == nullptr || (!cJSON_IsArray(list) && !cJSON_IsObject(list))) {
            continue;
        }
        for (const cJSON* element = list->child; element != nullptr; element = element->next) {
            if (!cJSON_IsObject(element)) {
                return std::string(key) + " holds an element that is not an object.";
            }
        }
    }
    return std::string();
}

}  // namespace handler
}  // namespace visitorserver
