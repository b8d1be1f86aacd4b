#pragma once
// Number and text conversions and the small text helpers the whole service shares.
// Free functions without state, safe from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace visitorserver {

// Decimal text of value ("-" before negative numbers, no padding or grouping).
std::string intToString(int32_t value);
// The optionally signed decimal integer at the start of text after leading white space, as a
// stream reads it; characters after it are ignored; 0 when text does not start with a number.
int32_t stringToInt(const std::string& text);
// Replaces out with the decimal texts of values joined by sep; an empty list gives "".
void joinIntList(std::string& out, const std::vector<int32_t>& values, char sep);
// Replaces out with stringToInt of every non-empty piece of text between separators.
void splitIntList(std::vector<int32_t>& out, const std::string& text, char sep);

// Replaces out with the non-empty pieces of text between separators.
void splitString(std::vector<std::string>& out, const std::string& text, char sep);
// True when an unsigned number read from text reaches its end ("123" yes; "12ab", "1.5" no).
bool isNumeric(const std::string& text);
// Replaces out with items joined by sep.
void joinNumbers(std::string& out, const std::vector<std::string>& items, char sep);
// A long read from the start of text; 0 when it does not start with a number.
long stringToLong(const std::string& text);

}  // namespace visitorserver
