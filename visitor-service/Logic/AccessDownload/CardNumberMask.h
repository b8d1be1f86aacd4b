#pragma once

#include <string>

namespace visitorserver {

// A card number as log lines show it: every character but the last four replaced by '*'
// ("12345678" gives "****5678"; four characters or fewer are shown as they are).
inline std::string maskedCardNo(const std::string& cardNo)
{
    constexpr std::string::size_type kShown = 4;
    if (cardNo.size() <= kShown) {
        return cardNo;
    }
    return std::string(cardNo.size() - kShown, '*') + cardNo.substr(cardNo.size() - kShown);
}

// text with every occurrence of cardNo masked as maskedCardNo does; text itself when cardNo is
// empty.
inline std::string withCardNoMasked(const std::string& text, const std::string& cardNo)
{
    if (cardNo.empty()) {
        return text;
    }
    const std::string masked = maskedCardNo(cardNo);
    std::string out;
    std::string::size_type from = 0;
    for (std::string::size_type at = text.find(cardNo); at != std::string::npos; at = text.find(cardNo, from)) {
        out.append(text, from, at - from);
        out += masked;
        from = at + cardNo.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace visitorserver
