#include "host/FreeMemory.h"

#include <malloc.h>

#include "osl/OslMemory.h"

namespace frameworkhost {

void tuneHeapForLargeBlocks()
{
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void giveBackFreeMemory(size_t bytes)
{
    if (bytes >= kGiveBackAfterBytes) {
        OSL_ReleaseFreeMemory();
    }
}

}  // namespace frameworkhost
