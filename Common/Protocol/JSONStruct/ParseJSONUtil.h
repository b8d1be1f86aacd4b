#pragma once
// The request body parser: a body is a JSON object whose member named by the record's root key
// (its name()) carries the record.

#include "JSONStruct/IJSONStruct.h"
#include "JSONStruct/JsonText.h"
#include "keel/Log.h"

#include <string>
#include <type_traits>

namespace protocol {

// Reads record from the member of text's root object named record.name() (matched without
// regard to case); other root members are ignored. A value of the wrong JSON type leaves the
// record at what it held and still gives true. False, with the record untouched, for an empty
// text (not logged), a text that is not JSON or a root without that member (both logged).
// Check() is not called: that is the caller's step.
template <class T>
bool TParseJSONStr(T& record, const std::string& text) {
    static_assert(std::is_base_of_v<IInboundData, T>, "a request body carries an inbound record");
    const JsonPtr root = VS_PARSE_JSON_TEXT(text);
    if (!root) {
        return false;
    }
    const char* rootKey = record.name();
    const cJSON* value = rootKey != nullptr ? engine::findMember(root.get(), rootKey) : nullptr;
    if (value == nullptr) {
        LOG_ERROR("Failed to cJSON_GetObjectItem([%s]). Error info: [%s].",
                  rootKey != nullptr ? rootKey : "", "");
        return false;
    }
    record.Parse(value);
    return true;
}

}  // namespace protocol
