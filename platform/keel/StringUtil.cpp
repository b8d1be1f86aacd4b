#include "keel/StringUtil.h"

#include "keel/internal/Format.h"

#include <cstdio>

namespace Keel {

namespace internal {

std::string VFormat(const char* format, va_list args)
{
    if (format == nullptr) {
        return std::string();
    }
    char small[512];
    va_list retry;
    va_copy(retry, args);
    const int needed = std::vsnprintf(small, sizeof(small), format, args);
    std::string result;
    if (needed > 0 && static_cast<size_t>(needed) < sizeof(small)) {
        result.assign(small, static_cast<size_t>(needed));
    } else if (needed > 0) {
        result.resize(static_cast<size_t>(needed));
        std::vsnprintf(&result[0], result.size() + 1, format, retry);
    }
    va_end(retry);
    return result;
}

}  // namespace internal

namespace StringUtil {

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = internal::VFormat(format, args);
    va_end(args);
    return result;
}

std::string StringReplace(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) {
        return text;
    }
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
        result.append(text, start, hit - start).append(to);
        start = hit + from.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

void SplitString(std::vector<std::string>& out, const std::string& text, const std::string& separator)
{
    out.clear();
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t hit = text.find(separator); hit != std::string::npos; hit = text.find(separator, start)) {
        out.emplace_back(text, start, hit - start);
        start = hit + separator.size();
    }
    out.emplace_back(text, start, std::string::npos);
}

}  // namespace StringUtil
}  // namespace Keel
