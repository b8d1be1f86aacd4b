#pragma once
// What the table sessions and their route handlers share: a write of several statements as one
// batch that is stored whole or not at all, and the bounds of a paged read.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "DatabaseSession/DatabaseConn.h"

namespace visitorserver {

// Runs `work` inside one batch of the calling thread. True only when work gave true and the batch
// committed; otherwise the batch is rolled back, so nothing of it is stored. A batch already open
// on the thread is joined, and then a false rolls back that whole batch.
inline bool writeInOneBatch(const std::function<bool()>& work)
{
    CDatabaseConn::CBatch batch(Keel::CSingleton<CDatabaseConn>::Instance());
    if (!work()) {
        batch.Rollback();
        return false;
    }
    return batch.Commit();
}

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
