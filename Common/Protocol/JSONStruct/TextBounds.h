#pragma once
// The bounds of the texts a request may store, and the checks the request records' Check() make
// with them. A refusal is one sentence naming the member as the request spells it.

#include <cstddef>
#include <string>

namespace protocol {

// Longest one-line text a request may store (names, ids, phone numbers, codes, times), in
// characters (UTF-8 code points).
constexpr std::size_t kMaxLineChars = 256;
// Longest free text a request may store (remarks, addresses, belongings, descriptions, lists of
// group ids), in characters.
constexpr std::size_t kMaxFreeTextChars = 2048;

// The number of characters of a UTF-8 text (bytes that do not continue a character).
std::size_t utf8Chars(const std::string& text);

// True when `text` has at most `maxChars` characters; otherwise false with `error` set to
// "<member> is longer than <maxChars> characters.".
bool checkLength(std::string& error, const std::string& member, const std::string& text, std::size_t maxChars);

// True when `text` is a one-line text within kMaxLineChars that is empty or names a moment
// (Keel::TimeUtil::ReadMoment); otherwise false with `error` naming the member ("<member> is not
// a time.").
bool checkTime(std::string& error, const std::string& member, const std::string& text);

// checkLength with kMaxLineChars for every element of `texts`, named "<member>[<index>]".
template <class Texts>
bool checkLines(std::string& error, const std::string& member, const Texts& texts)
{
    std::size_t index = 0;
    for (const std::string& text : texts) {
        if (!checkLength(error, member + "[" + std::to_string(index++) + "]", text, kMaxLineChars)) {
            return false;
        }
    }
    return true;
}

}  // namespace protocol
