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

namespace {

// The length of the well-formed UTF-8 character at text[at], or 0 when none starts there.
size_t utf8CharLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong form
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8CharLength(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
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
