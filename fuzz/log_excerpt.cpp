// The masked log excerpt on any text: it ends, stays within its bounds, holds no control
// character, and shows no value of a masked member of a JSON text, also when that text is
// carried as a string inside another one.
#include <cJSON.h>

#include "FuzzKit.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/LogExcerpt.h"

namespace {

constexpr char kSecretMark = '~';

bool scalar(const cJSON* item)
{
    return !cJSON_IsObject(item) && !cJSON_IsArray(item);
}

bool flatArray(const cJSON* item)
{
    if (!cJSON_IsArray(item)) {
        return false;
    }
    for (const cJSON* element = item->child; element != nullptr; element = element->next) {
        if (!scalar(element)) {
            return false;
        }
    }
    return true;
}

void dropMarks(char* text)
{
    for (char* c = text; c != nullptr && *c != '\0'; ++c) {
        if (*c == kSecretMark) {
            *c = '_';
        }
    }
}

// Every value of a masked member (a scalar or a flat array of scalars) becomes a text of marks,
// and the mark is taken out of every other text and key.
void markSecrets(cJSON* node)
{
    for (cJSON* child = node->child; child != nullptr; child = child->next) {
        dropMarks(child->string);
        const bool masked = child->string != nullptr && protocol::isMaskedLogKey(child->string);
        if (masked && (scalar(child) || flatArray(child))) {
            cJSON* secret = cJSON_CreateString("~~~~");
            secret->string = child->string;  // the member keeps its key
            child->string = nullptr;
            cJSON_ReplaceItemViaPointer(node, child, secret);
            child = secret;
        } else if (cJSON_IsString(child)) {
            dropMarks(child->valuestring);
        } else if (!scalar(child)) {
            markSecrets(child);
        }
    }
}

void checkExcerpt(const std::string& text, bool holdsSecrets)
{
    const std::string excerpt = protocol::logExcerpt(text);
    const size_t marker = excerpt.rfind("...(");
    fuzzkit::require((marker == std::string::npos ? excerpt.size() : marker) <= protocol::kLogExcerptMaxOutputBytes,
                     "excerpt too long", excerpt);
    for (const char c : excerpt) {
        const unsigned char byte = static_cast<unsigned char>(c);
        fuzzkit::require(byte >= 0x20 && byte != 0x7f, "control character in the excerpt", excerpt);
        fuzzkit::require(!holdsSecrets || c != kSecretMark, "masked value in the excerpt", text + "\n" + excerpt);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = fuzzkit::text(data, size);
    checkExcerpt(input, false);

    protocol::JsonPtr root(cJSON_ParseWithLength(input.data(), input.size()));
    if (!root || !cJSON_IsObject(root.get())) {
        return 0;
    }
    markSecrets(root.get());
    char* compact = cJSON_PrintUnformatted(root.get());
    if (compact == nullptr) {
        return 0;
    }
    const std::string plain = compact;
    cJSON_free(compact);
    checkExcerpt(plain, true);
    checkExcerpt(protocol::printJson(root.get()), true);
    // The same text carried as a string inside another text.
    protocol::JsonPtr carrier(cJSON_CreateObject());
    cJSON_AddStringToObject(carrier.get(), "inBuffer", plain.c_str());
    char* carried = cJSON_PrintUnformatted(carrier.get());
    if (carried != nullptr) {
        checkExcerpt(carried, true);
        cJSON_free(carried);
    }
    return 0;
}
