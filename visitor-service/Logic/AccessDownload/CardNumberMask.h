#pragma once

#include <string>

#include "JSONStruct/LogExcerpt.h"

namespace visitorserver {

// An employee number as log lines show it. An appointment visitor's number is 1000000000 plus the
// appointment's auth code, so its last four digits are the code: they are masked
// ("1000000042" gives "100000****"). Any other number is shown as it is.
inline std::string maskedEmployeeNo(const std::string& employeeNo)
{
    constexpr std::string::size_type kDigits = 10;
    const std::string appointmentPrefix = "100000";
    if (employeeNo.size() != kDigits || employeeNo.compare(0, appointmentPrefix.size(), appointmentPrefix) != 0 ||
        employeeNo.find_first_not_of("0123456789") != std::string::npos) {
        return employeeNo;
    }
    return appointmentPrefix + std::string(kDigits - appointmentPrefix.size(), '*');
}

// text with every occurrence of secret replaced by masked; text itself when secret is empty or
// shows as itself.
inline std::string withMasked(const std::string& text, const std::string& secret, const std::string& masked)
{
    if (secret.empty() || secret == masked) {
        return text;
    }
    std::string out;
    std::string::size_type from = 0;
    for (std::string::size_type at = text.find(secret); at != std::string::npos; at = text.find(secret, from)) {
        out.append(text, from, at - from);
        out += masked;
        from = at + secret.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// text with every occurrence of cardNo masked as protocol::maskedCardNo masks it; text itself
// when cardNo has four characters or fewer (it shows nothing more than its mask would, and its
// occurrences cannot be told from other numbers of the text).
inline std::string withCardNoMasked(const std::string& text, const std::string& cardNo)
{
    constexpr std::string::size_type kShown = 4;
    return cardNo.size() <= kShown ? text : withMasked(text, cardNo, protocol::maskedCardNo(cardNo));
}

}  // namespace visitorserver
