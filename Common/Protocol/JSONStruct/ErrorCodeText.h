#pragma once
// The text form of the platform's two-number error code: the two numbers in decimal joined by
// "-" ("0-0" is success, (2, 7) is "2-7").

#include "keel/Error.h"

#include <string>

namespace protocol {

// Reads a code text. The text is split at every "-" with empty pieces dropped; exactly two
// pieces give the two numbers, each read as a leading decimal integer (0 when a piece does not
// start with one). Any other text is logged as an invalid code and read as success (0, 0).
// A negative number therefore does not read back: "-1-5" gives (1, 5).
Keel::Error::ErrorCode Str2ErrorCode(const std::string& text);

// Reads a code text strictly: true, with code set, only when text is two decimal numbers, each
// at most 2147483647, joined by one "-" ("0-0", "67-1015"), as ErrorCode2Str writes a code of
// non-negative numbers; false, code untouched, for anything else ("", "0", "1-2-3", "a-b",
// "-1-5", "1-2147483648"). Nothing is logged.
bool ReadErrorCodeText(const std::string& text, Keel::Error::ErrorCode& code);

// The text form of code, e.g. "0-0", "-1-5".
std::string ErrorCode2Str(const Keel::Error::ErrorCode& code);

}  // namespace protocol

// The rest of the system names these without a namespace.
using protocol::ErrorCode2Str;
