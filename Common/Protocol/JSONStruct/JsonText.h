#pragma once
// Whole JSON texts: reading and printing them, shared by the envelopes and the body parser.

#include "JSONStruct/IJSONStruct.h"
#include "JSONStruct/JSONStructFactory.h"
#include "JSONStruct/JsonRecord.h"

#include <memory>
#include <string>

namespace protocol {

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
// A cJSON tree owned by its holder.
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// Parses an outside text as cJSON_Parse does (the text after the first JSON value is ignored),
// for the function named by the location arguments; use VS_PARSE_JSON_TEXT. Gives null for an
// empty text, silently, and for a text that is not JSON, with the Error line
// "Failed to cJSON_Parse( [%s] ). Error info: [%s]." at that location carrying the excerpts
// (logExcerpt) of the text and of its rest from where cJSON stopped. Thread-safe: the position
// comes from the call itself, not from cJSON's global error pointer.
JsonPtr parseJsonText(const std::string& text, const char* function, const char* file, int line);

#define VS_PARSE_JSON_TEXT(TEXT) \
    ::protocol::parseJsonText((TEXT), __PRETTY_FUNCTION__, __FILE__, __LINE__)

// json printed by cJSON_Print (tab indentation, one member a line); "" when json is null or
// printing fails.
std::string printJson(const cJSON* json);

// text with every byte that does not belong to a well-formed UTF-8 character (a stray
// continuation byte, a cut-off or overlong sequence, a surrogate, a code point past U+10FFFF)
// replaced by U+FFFD; well-formed text is given back unchanged. For texts written as JSON, which
// must be UTF-8.
std::string validUtf8(const std::string& text);

// Sets out to the text of root's member key (matched without regard to case; "" when the value
// is not a string) when root has that member; otherwise out keeps its value.
void readTextMember(const cJSON* root, const char* key, std::string& out);

// Adds payload's ToJson object to object under "data" when payload is set and gives an object.
void addPayload(cJSON* object, const IJSONStruct* payload);

// Parses root's "data" member, when it has one, into payload. When no payload is held yet and
// name is not empty, the payload is first created through the registry from (name, kind); an
// unknown name leaves it empty.
template <class I>
void readPayload(const cJSON* root, std::shared_ptr<I>& payload, const std::string& name,
                 JSONStructKind kind) {
    const cJSON* node = engine::findMember(root, "data");
    if (node == nullptr) {
        return;
    }
    if (!payload && !name.empty()) {
        payload = Keel::CSingleton<JSONStructFactory>::Instance().create<I>(name, kind);
    }
    if (payload) {
        payload->Parse(node);
    }
}

}  // namespace protocol
