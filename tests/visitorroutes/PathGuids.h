#pragma once
// The route tests' own reading of a url's path GUIDs, apart from the command manager's matching,
// against which the GUID a route passes on is checked.

#include <cstddef>
#include <string>
#include <vector>

#include "Communication/Cmd/LpcCmd.h"

namespace routetest {

// The 32-character segments of the raw `url` after its first "/"-separated piece, in order. Every
// piece counts, empty ones included, so the piece before a leading "/" is the empty first one; the
// first piece is never a GUID. For a url that a "<guid>" route matches, the first of them is that
// route's path GUID.
inline std::vector<std::string> pathGuids(const std::string& url)
{
    std::vector<std::string> guids;
    size_t start = url.find('/');
    while (start != std::string::npos) {
        const size_t end = url.find('/', start + 1);
        const size_t length = (end == std::string::npos ? url.size() : end) - start - 1;
        if (length == visitorserver::kPathGuidLength) {
            guids.push_back(url.substr(start + 1, length));
        }
        start = end;
    }
    return guids;
}

}  // namespace routetest
