#include "JSONStruct/LogExcerpt.h"

#include <cstring>

namespace protocol {
namespace {

// The mask list: keys whose values never reach a log line. Compared without regard to ASCII
// case; a key also matches when it ends in an entry ("newPassword", "aesKey", "accessToken").
// Add the keys of new secret or credential members here; this is the only list.
const char* const kMaskedKeys[] = {
    "password",      "key",      "token",         "cardNo",    "cardNoList", "authCode",
    "IDNum",         "identityCode", "credentialsNo", "faceData", "modelData",
    "resourcesContent",  // a visitor terminal's picture of the visitor
};

constexpr const char* kMask = "***";

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether key (not NUL-terminated) ends in entry, compared without regard to ASCII case.
bool endsWith(const char* key, size_t length, const char* entry) {
    const size_t entryLength = std::strlen(entry);
    if (entryLength > length) {
        return false;
    }
    const char* tail = key + (length - entryLength);
    for (size_t i = 0; i < entryLength; ++i) {
        if (lower(tail[i]) != lower(entry[i])) {
            return false;
        }
    }
    return true;
}

bool isMaskedKey(const char* key, size_t length) {
    for (const char* entry : kMaskedKeys) {
        if (endsWith(key, length, entry)) {
            return true;
        }
    }
    return false;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Quotes are read with their escaping: a text carried inside a JSON string has its quotes
// written \", and one carried inside that \\\" and so on. A quote preceded by a run of r
// backslashes belongs to the level given by the count of low one bits of r: 0 for an even run
// (a quote of the text itself), 1 for \", 2 for \\\". A key of any level is found and its value
// masked up to the closing quote of the same level.
class Scanner {
public:
    Scanner(const std::string& text, size_t maxOutput) : s_(text), n_(text.size()), maxOutput_(maxOutput)
    {
        out_.reserve(n_ + 16);
    }

    std::string run() {
        size_t i = 0;
        while (i < n_ && !full()) {
            if (s_[i] != '"' && s_[i] != '\\') {
                copy(i, i + 1);
                ++i;
                continue;
            }
            Quote quote;
            if (!quoteAt(i, quote)) {
                copy(i, quote.end);  // backslashes that escape something else
                i = quote.end;
                continue;
            }
            // An escaped quote is also read as a plain one, as a lexical scan of broken text would.
            size_t afterColon = 0;
            if (maskedKeyAt(quote, afterColon)) {
                copy(i, afterColon);
                i = maskValue(skipBlanks(afterColon), quote);
            } else if (quote.level > 0 && maskedKeyAt(plainQuote(quote), afterColon)) {
                copy(i, afterColon);
                i = maskValue(skipBlanks(afterColon), plainQuote(quote));
            } else {
                copy(i, quote.end);
                i = quote.end;
            }
        }
        return std::move(out_);
    }

private:
    // A quote with the backslashes before it: s_[start, end) with s_[end - 1] the quote itself.
    struct Quote {
        size_t start = 0;
        size_t end = 0;
        unsigned level = 0;
    };

    static unsigned levelOf(size_t backslashes) {
        unsigned level = 0;
        for (; (backslashes & 1u) != 0; backslashes >>= 1) {
            ++level;
        }
        return level;
    }

    static Quote plainQuote(const Quote& quote) { return Quote{quote.end - 1, quote.end, 0}; }

    // Whether a run of backslashes starting at i (none when s_[i] is the quote) ends in a quote;
    // quote.end is the index after the quote, or after the run when there is none.
    bool quoteAt(size_t i, Quote& quote) const {
        size_t q = i;
        while (q < n_ && s_[q] == '\\') {
            ++q;
        }
        const bool isQuote = q < n_ && s_[q] == '"';
        quote = Quote{i, isQuote ? q + 1 : q, levelOf(q - i)};
        return isQuote;
    }

    // The first quote from `from` (at the start of a run) that closes a string of `level`: one of
    // that level or a lower one (which ends the text the string is carried in). False when the
    // text ends first.
    //
    // The scan asks this from places that only move forward, and every escaped quote also asks
    // for a closing quote of level 0 (read as a plain one); inside a long text carried in a string
    // that one lies at the string's end. The last answer of each low level is kept: it holds for
    // every later start up to the answer's own run, as nothing between closes that level. So the
    // scan stays linear in the text instead of reading to the string's end once per quote.
    bool closingQuote(size_t from, unsigned level, Quote& closing) const {
        Closing* kept = level < kKeptLevels ? &kept_[level] : nullptr;
        if (kept != nullptr && kept->valid && from >= kept->from && (!kept->found || from <= kept->quote.start)) {
            closing = kept->quote;
            return kept->found;
        }
        bool found = false;
        for (size_t i = from; i < n_;) {
            if (s_[i] != '\\' && s_[i] != '"') {
                ++i;
            } else if (quoteAt(i, closing) && closing.level <= level) {
                found = true;
                break;
            } else {
                i = closing.end;
            }
        }
        if (kept != nullptr) {
            *kept = Closing{true, from, found, closing};
        }
        return found;
    }

    size_t skipBlanks(size_t i) {
        const size_t start = i;
        while (i < n_ && isBlank(s_[i])) {
            ++i;
        }
        copy(start, i);
        return i;
    }

    // Whether `open` opens a key of the mask list followed by ':'; afterColon is then the index
    // just past the colon.
    bool maskedKeyAt(const Quote& open, size_t& afterColon) const {
        Quote close;
        if (!closingQuote(open.end, open.level, close) || close.level != open.level) {
            return false;
        }
        size_t colon = close.end;
        while (colon < n_ && isBlank(s_[colon])) {
            ++colon;
        }
        if (colon >= n_ || s_[colon] != ':') {
            return false;
        }
        if (!isMaskedKey(s_.data() + open.end, close.start - open.end)) {
            return false;
        }
        afterColon = colon + 1;
        return true;
    }

    // Masks the value that starts at i, written with the quotes of `key`: a string, a scalar, or
    // the strings and scalars of a flat array. An object value is left to the scan, which masks
    // its own keys. Gives the index at which the scan goes on.
    size_t maskValue(size_t i, const Quote& key) {
        if (i >= n_) {
            return i;
        }
        if (s_[i] == '[') {
            out_ += '[';
            ++i;
            while (i < n_ && !full()) {
                i = skipBlanks(i);
                if (i >= n_) {
                    break;
                }
                const char c = s_[i];
                if (c == ',') {
                    out_ += ',';
                    ++i;
                } else if (c == ']') {
                    out_ += ']';
                    return i + 1;
                } else if (c == '[' || c == '{') {
                    return i;
                } else {
                    const size_t next = maskScalar(i, key);
                    if (next == i) {
                        return i;  // not an element (a '}' or a quote of another level): the scan goes on
                    }
                    i = next;
                }
            }
            return i;
        }
        if (s_[i] == '{') {
            return i;
        }
        return maskScalar(i, key);
    }

    // Masks the string or bare token at i; gives the index after it. A string of the key's level
    // ends at its closing quote, a bare token at a blank, ',', ']' or '}' (and at a backslash or
    // quote when it is carried inside a string). Gives i itself, appending nothing, when no
    // token starts at i.
    size_t maskScalar(size_t i, const Quote& key) {
        Quote open;
        if (quoteAt(i, open) && open.level == key.level) {
            out_.append(s_, open.start, open.end - open.start);
            out_ += kMask;
            Quote close;
            if (!closingQuote(open.end, open.level, close)) {
                return n_;
            }
            if (close.level < open.level) {
                return close.start;  // the text that carried the string ends first
            }
            out_.append(s_, open.start, open.end - open.start);
            return close.end;
        }
        const char* const stops = key.level == 0 ? ",]}" : ",]}\\\"";
        size_t end = i;
        while (end < n_ && !isBlank(s_[end]) && std::strchr(stops, s_[end]) == nullptr) {
            ++end;
        }
        if (end == i) {
            return i;
        }
        out_ += kMask;
        return end;
    }

    // Whether the excerpt has reached its output bound; the scan then ends.
    bool full() const { return out_.size() >= maxOutput_; }

    // Appends s_[from, to) with control characters made blanks, so that an excerpt stays on
    // one log line.
    void copy(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const unsigned char c = static_cast<unsigned char>(s_[i]);
            out_ += (c < 0x20 || c == 0x7f) ? ' ' : s_[i];
        }
    }

    // A closingQuote answer: from `from`, the closing `quote` (when `found`).
    struct Closing {
        bool valid = false;
        size_t from = 0;
        bool found = false;
        Quote quote;
    };
    static constexpr unsigned kKeptLevels = 4;

    const std::string& s_;
    const size_t n_;
    const size_t maxOutput_;
    std::string out_;
    mutable Closing kept_[kKeptLevels];
};

}  // namespace

bool isMaskedLogKey(const std::string& key) {
    return isMaskedKey(key.data(), key.size());
}

std::string logExcerpt(const std::string& text) {
    return maskedExcerpt(text, kLogExcerptBytes);
}

std::string maskedExcerpt(const std::string& text, std::size_t maxBytes) {
    const size_t maxOutput = 2 * maxBytes;
    size_t cut = text.size();
    if (cut > maxBytes) {
        cut = maxBytes;
        // Do not split a UTF-8 character: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    }
    const std::string head = text.substr(0, cut);
    std::string excerpt = Scanner(head, maxOutput).run();
    if (excerpt.size() > maxOutput) {
        excerpt.resize(maxOutput);
        // What is cut is copied text or a mask: nothing that was masked shows.
        while (!excerpt.empty() && (static_cast<unsigned char>(excerpt.back()) & 0xC0) == 0x80) {
            excerpt.pop_back();
        }
        if (!excerpt.empty() && (static_cast<unsigned char>(excerpt.back()) & 0xC0) == 0xC0) {
            excerpt.pop_back();
        }
    }
    if (cut < text.size()) {
        excerpt += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return excerpt;
}

std::string maskedCardNo(const std::string& cardNo) {
    constexpr std::size_t kShown = 4;
    if (cardNo.empty()) {
        return std::string();
    }
    if (cardNo.size() <= kShown) {
        return "***";
    }
    return "***" + cardNo.substr(cardNo.size() - kShown);
}

}  // namespace protocol
