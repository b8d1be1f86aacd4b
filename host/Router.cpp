#include "host/Router.h"

#include <vector>

namespace frameworkhost {
namespace {

constexpr size_t kGuidLength = 32;
constexpr size_t kPrefixSegments = 3;

std::vector<std::string> segmentsOf(const std::string& url)
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= url.size()) {
        size_t slash = url.find('/', start);
        if (slash == std::string::npos) {
            slash = url.size();
        }
        if (slash > start) {
            segments.push_back(url.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return segments;
}

bool isNumeric(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string joined(const std::vector<std::string>& segments, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && i < segments.size(); ++i) {
        text += "/" + segments[i];
    }
    return text;
}

}  // namespace

std::string normalizeUrl(const std::string& url)
{
    std::vector<std::string> segments = segmentsOf(url);
    for (std::string& segment : segments) {
        if (isNumeric(segment)) {
            segment = "<id>";
        } else if (segment.size() == kGuidLength) {
            segment = "<guid>";
        }
    }
    return joined(segments, segments.size());
}

bool urlMatches(const std::string& pattern, const std::string& path)
{
    return pattern == path || normalizeUrl(pattern) == normalizeUrl(path);
}

std::string urlPrefix(const std::string& url)
{
    const std::vector<std::string> segments = segmentsOf(url);
    return segments.size() < kPrefixSegments ? std::string() : joined(segments, kPrefixSegments);
}

}  // namespace frameworkhost
