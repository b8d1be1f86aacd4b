#pragma once

#include <string>

namespace Keel {

// The local code page of this platform is UTF-8, so these two return the text unchanged.
std::string LocalToUTF8(const std::string& text);
std::string UTF8ToLocal(const std::string& text);

// Decodes UTF-8 into one wide character per code point. Each byte that does not belong to a
// well-formed sequence (stray continuation bytes, truncated or overlong sequences, surrogates,
// values above U+10FFFF) becomes one U+FFFD; decoding goes on with the next byte.
std::wstring LocalToWide(const std::string& text);

}  // namespace Keel
