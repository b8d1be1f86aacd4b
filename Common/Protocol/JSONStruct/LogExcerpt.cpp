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

class Scanner {
public:
    explicit Scanner(const std::string& text) : s_(text), n_(text.size()) { out_.reserve(n_ + 16); }

    std::string run() {
        size_t i = 0;
        while (i < n_) {
            size_t afterColon = 0;
            if (s_[i] == '"' && maskedKeyAt(i, afterColon)) {
                copy(i, afterColon);
                i = maskValue(skipBlanks(afterColon));
            } else {
                copy(i, i + 1);
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    // Index just past the unescaped quote that closes the string opened at `open`; n_ with
    // closed false when the text ends first.
    size_t endOfString(size_t open, bool& closed) const {
        for (size_t i = open + 1; i < n_; ++i) {
            if (s_[i] == '\\') {
                ++i;
            } else if (s_[i] == '"') {
                closed = true;
                return i + 1;
            }
        }
        closed = false;
        return n_;
    }

    size_t skipBlanks(size_t i) {
        const size_t start = i;
        while (i < n_ && isBlank(s_[i])) {
            ++i;
        }
        copy(start, i);
        return i;
    }

    // Whether the quote at `quote` opens a key of the mask list followed by ':'; afterColon is
    // then the index just past the colon.
    bool maskedKeyAt(size_t quote, size_t& afterColon) const {
        bool closed = false;
        const size_t end = endOfString(quote, closed);
        if (!closed) {
            return false;
        }
        size_t colon = end;
        while (colon < n_ && isBlank(s_[colon])) {
            ++colon;
        }
        if (colon >= n_ || s_[colon] != ':') {
            return false;
        }
        if (!isMaskedKey(s_.data() + quote + 1, end - quote - 2)) {
            return false;
        }
        afterColon = colon + 1;
        return true;
    }

    // Masks the value that starts at i: a string, a scalar, or the strings and scalars of a flat
    // array. An object value is left to the scan, which masks its own keys. Gives the index at
    // which the scan goes on.
    size_t maskValue(size_t i) {
        if (i >= n_) {
            return i;
        }
        if (s_[i] == '[') {
            out_ += '[';
            ++i;
            while (i < n_) {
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
                    i = maskScalar(i);
                }
            }
            return i;
        }
        if (s_[i] == '{') {
            return i;
        }
        return maskScalar(i);
    }

    // Masks the string or bare token at i; gives the index after it.
    size_t maskScalar(size_t i) {
        if (s_[i] == '"') {
            bool closed = false;
            const size_t end = endOfString(i, closed);
            out_ += '"';
            out_ += kMask;
            if (closed) {
                out_ += '"';
            }
            return end;
        }
        size_t end = i;
        while (end < n_ && !isBlank(s_[end]) && std::strchr(",]}", s_[end]) == nullptr) {
            ++end;
        }
        out_ += kMask;
        return end;
    }

    // Appends s_[from, to) with control characters made blanks, so that an excerpt stays on
    // one log line.
    void copy(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const unsigned char c = static_cast<unsigned char>(s_[i]);
            out_ += (c < 0x20 || c == 0x7f) ? ' ' : s_[i];
        }
    }

    const std::string& s_;
    const size_t n_;
    std::string out_;
};

}  // namespace

std::string logExcerpt(const std::string& text) {
    size_t cut = text.size();
    if (cut > kLogExcerptBytes) {
        cut = kLogExcerptBytes;
        // Do not split a UTF-8 character: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    }
    const std::string head = text.substr(0, cut);
    std::string excerpt = Scanner(head).run();
    if (cut < text.size()) {
        excerpt += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return excerpt;
}

}  // namespace protocol
