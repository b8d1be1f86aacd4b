#pragma once
// The request body parser: a body is a JSON object whose member named by the record's root key
// (its name()) carries the record.

#include "JSONStruct/IJSONStruct.h"
#include "JSONStruct/JsonText.h"
#include "keel/Log.h"

#include <string>
#include <type_traits>

namespace protocol {

// What TParseJSONBody made of a request body.
enum class BodyReading {
    Read,         // the root member was found and read into the record
    NotRead,      // empty text, not JSON, or no root member: the record is untouched
    NotAnObject,  // the root member is there but is not an object: the record is untouched
};

// Reads record from the member of text's root object named record.name() (matched without
// regard to case); other root members are ignored. A member of the record with a value of the
// wrong JSON type is left at what it held. An empty text is not logged; a text that is not JSON,
// a root without the member and a member that is not an object are. Check() is not called: that
// is the caller's step.
template <class T>
BodyReading TParseJSONBody(T& record, const std::string& text) {
    static_assert(std::is_base_of_v<IInboundData, T>, "a request body carries an inbound record");
    const JsonPtr root = VS_PARSE_JSON_TEXT(text);
    if (!root) {
        return BodyReading::NotRead;
    }
    const char* rootKey = record.name();
    const cJSON* value = rootKey != nullptr ? engine::findMember(root.get(), rootKey) : nullptr;
    if (value == nullptr) {
        LOG_ERROR("Failed to cJSON_GetObjectItem([%s]). Error info: [%s].",
                  rootKey != nullptr ? rootKey : "", "");
        return BodyReading::NotRead;
    }
    if (!cJSON_IsObject(value)) {
        LOG_ERROR("Failed to cJSON_GetObjectItem([%s]). Error info: [%s].", rootKey, "not an object");
        return BodyReading::NotAnObject;
    }
    record.Parse(value);
    return BodyReading::Read;
}

// TParseJSONBody for readers that need no reason: true when the root member was found, also
// when it is not an object (the record is then untouched); false when it was not read.
template <class T>
bool TParseJSONStr(T& record, const std::string& text) {
    return TParseJSONBody(record, text) != BodyReading::NotRead;
}

}  // namespace protocol
