#pragma once
// The one form in which a whole outside text (a request body, a device reply, a terminal event)
// may appear in a log line.

#include <cstddef>
#include <string>

namespace protocol {

// Longest excerpt that logExcerpt takes from a text, in bytes (before masking and the marker).
constexpr std::size_t kLogExcerptBytes = 200;

// Longest excerpt text that logExcerpt gives (before the "...(<n> bytes)" marker): masks make a
// text longer, and the scan ends when this is reached.
constexpr std::size_t kLogExcerptMaxOutputBytes = 2 * kLogExcerptBytes;

// Whether a member named key has its value masked in an excerpt (the mask list, LogExcerpt.cpp).
bool isMaskedLogKey(const std::string& key);

// A bounded, masked excerpt of text for a log line.
//
// The first kLogExcerptBytes bytes of text (cut back to a UTF-8 character boundary) with the value
// after every key of the mask list (passwords, keys, tokens, card numbers, authorisation codes,
// identity numbers, face data, see LogExcerpt.cpp) replaced by ***, and control characters
// replaced by blanks. A longer text ends in "...(<n> bytes)" with its full length. Keys are found
// by a lexical scan ("key" followed by ':'), so a truncated or malformed JSON text is masked
// too: a value cut off by the end of the text is masked up to there. JSON carried inside a string
// value (\"key\": \"value\", as pass-through buffers hold it, at any depth of escaping) is
// masked the same way. Every step of the scan consumes input, so any text, however broken, gives
// its excerpt in time linear in kLogExcerptBytes. Thread-safe, no state.
std::string logExcerpt(const std::string& text);

// The same masked excerpt of a longer text: its first maxBytes bytes, the excerpt text at most
// twice that (for the host's record of what its components sent, which keeps more of each text).
std::string maskedExcerpt(const std::string& text, std::size_t maxBytes);

// A card number as log lines show it: only its last four characters, after "***" ("***5678"),
// so the line tells neither the hidden digits nor how many there are; "***" alone for a number of
// four characters or fewer, and the empty text when there is none.
std::string maskedCardNo(const std::string& cardNo);

}  // namespace protocol
