#include "keel/CodePage.h"

namespace Keel {

std::string LocalToUTF8(const std::string& text)
{
    return text;
}

std::string UTF8ToLocal(const std::string& text)
{
    return text;
}

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the sequence that starts at text[pos]; returns its length, or 0 when it is malformed.
size_t DecodeOne(const std::string& text, size_t pos, char32_t& codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

}  // namespace

std::wstring LocalToWide(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t codePoint = 0;
        const size_t length = DecodeOne(text, pos, codePoint);
        if (length == 0) {
            wide.push_back(kReplacement);
            ++pos;
        } else {
            wide.push_back(static_cast<wchar_t>(codePoint));
            pos += length;
        }
    }
    return wide;
}

}  // namespace Keel
