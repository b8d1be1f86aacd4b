#pragma once
// The bounds of a paged read, shared by the table sessions that read pages and the route handlers
// that take a page from a request.

#include <algorithm>
#include <cstdint>

namespace visitorserver {

// The most rows one page may hold; a larger page size reads this many.
constexpr int32_t kMaxPageSize = 1000;

// A page size as the paged reads use it: 0 to kMaxPageSize (a negative size reads no rows).
inline int32_t boundedPageSize(int32_t pageSize)
{
    return std::min(std::max(pageSize, 0), kMaxPageSize);
}

// A page number as the paged reads use it: page numbers start at 1; one below reads page 1.
inline int32_t boundedPageNo(int32_t pageNo)
{
    return std::max(pageNo, 1);
}

// The first row of a page, in 64 bits, so that a far page number cannot wrap round to an earlier
// page.
inline int64_t pageOffset(int32_t pageNo, int32_t pageSize)
{
    return (static_cast<int64_t>(boundedPageNo(pageNo)) - 1) * boundedPageSize(pageSize);
}

}  // namespace visitorserver
