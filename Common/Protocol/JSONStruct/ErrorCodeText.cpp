#include "JSONStruct/ErrorCodeText.h"

#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/StringConvert.h"
#include "keel/Log.h"

#include <cstdint>
#include <vector>

namespace protocol {

Keel::Error::ErrorCode Str2ErrorCode(const std::string& text) {
    std::vector<std::string> pieces;
    visitorserver::splitString(pieces, text, '-');
    if (pieces.size() != 2) {
        LOG_ERROR("Invalid return code. code: [%s].", logExcerpt(text).c_str());
        return Keel::Error::ErrorCode(0, 0);
    }
    return Keel::Error::ErrorCode(visitorserver::stringToInt(pieces[0]),
                                  visitorserver::stringToInt(pieces[1]));
}

namespace {

// Reads the decimal number at text[at, end) that fits an int32_t; false when it is not one.
bool readNumber(const std::string& text, size_t at, size_t end, int32_t& number) {
    if (at >= end || end - at > 10) {
        return false;
    }
    int64_t value = 0;
    for (size_t i = at; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (value > INT32_MAX) {
        return false;
    }
    number = static_cast<int32_t>(value);
    return true;
}

}  // namespace

bool ReadErrorCodeText(const std::string& text, Keel::Error::ErrorCode& code) {
    const size_t dash = text.find('-');
    int32_t first = 0;
    int32_t second = 0;
    if (dash == std::string::npos || !readNumber(text, 0, dash, first) ||
        !readNumber(text, dash + 1, text.size(), second)) {
        return false;
    }
    code = Keel::Error::ErrorCode(first, second);
    return true;
}

std::string ErrorCode2Str(const Keel::Error::ErrorCode& code) {
    return visitorserver::intToString(code.first) + "-" + visitorserver::intToString(code.second);
}

}  // namespace protocol
