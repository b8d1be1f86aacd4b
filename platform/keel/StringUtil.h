#pragma once

#include <string>
#include <vector>

namespace Keel {
namespace StringUtil {

// printf-style formatting into a new text of any length; a null format gives the empty text.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// text with every occurrence of `from` replaced by `to`, scanning left to right without
// rescanning replaced parts; an empty `from` leaves the text unchanged.
std::string StringReplace(const std::string& text, const std::string& from, const std::string& to);

// Replaces `out` with the pieces of `text` between occurrences of `separator`, in order.
// Empty pieces are kept: n separators always give n + 1 pieces, so "" gives one empty piece
// and "a;;b;" split at ";" gives "a", "", "b", "". An empty separator gives the whole text.
void SplitString(std::vector<std::string>& out, const std::string& text, const std::string& separator);

}  // namespace StringUtil
}  // namespace Keel
