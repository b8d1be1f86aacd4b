#include "JSONStruct/TextBounds.h"

#include <ctime>

#include "keel/TimeUtil.h"

namespace protocol {

std::size_t utf8Chars(const std::string& text)
{
    std::size_t chars = 0;
    for (const char c : text) {
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return chars;
}

bool checkLength(std::string& error, const std::string& member, const std::string& text, std::size_t maxChars)
{
    // A text of no more bytes than the bound has no more characters either.
    if (text.size() <= maxChars || utf8Chars(text) <= maxChars) {
        return true;
    }
    error = member + " is longer than " + std::to_string(maxChars) + " characters.";
    return false;
}

bool checkTime(std::string& error, const std::string& member, const std::string& text)
{
    if (!checkLength(error, member, text, kMaxLineChars)) {
        return false;
    }
    time_t moment = 0;
    if (text.empty() || Keel::TimeUtil::ReadMoment(text, moment)) {
        return true;
    }
    error = member + " is not a time.";
    return false;
}

}  // namespace protocol
