#pragma once

#include <cstddef>

namespace frameworkhost {

// Work of this many bytes or more (a request, a reply, a load of the log store) gives the heap's
// free memory back to the system when it is done.
constexpr size_t kGiveBackAfterBytes = 4 * 1024 * 1024;

// Sets how the heap takes memory: every block from 256 KiB on is mapped apart, so it goes back to
// the system as soon as it is freed (the allocator's own threshold would otherwise grow to
// 32 MiB after the first large block and keep such blocks in its arenas). Once, at start.
void tuneHeapForLargeBlocks();

// Gives the free memory of every arena back to the system when `bytes` (what the work just done
// held) reaches kGiveBackAfterBytes.
void giveBackFreeMemory(size_t bytes);

// Calls giveBackFreeMemory(bytes) when it leaves its scope: declared before the work's buffers,
// it runs after they are freed.
class GiveBackWhenDone {
public:
    GiveBackWhenDone() = default;
    ~GiveBackWhenDone() { giveBackFreeMemory(bytes); }
    GiveBackWhenDone(const GiveBackWhenDone&) = delete;
    GiveBackWhenDone& operator=(const GiveBackWhenDone&) = delete;

    size_t bytes = 0;
};

}  // namespace frameworkhost
