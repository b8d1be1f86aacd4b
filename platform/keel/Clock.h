#pragma once

#include <cstdint>

#include "keel/Singleton.h"

namespace Keel {
namespace Clock {

// Milliseconds on a monotonic clock (std::chrono::steady_clock) with an unspecified origin;
// only differences mean anything. While a ScopedTestClock is alive it returns that clock's
// manual time instead. Thread-safe.
int64_t NowMs();

}  // namespace Clock

// Test hook: while alive, Clock::NowMs() returns a manual time that moves only through set()
// and advance(). Starts at the real NowMs() of its construction. At most one may be alive at a
// time (a second one throws std::logic_error). Reads from other threads are safe; the manual
// time is not monotonic if set() moves it backwards.
class ScopedTestClock : public CNoncopyable {
public:
    ScopedTestClock();
    ~ScopedTestClock();

    void set(int64_t ms);
    void advance(int64_t ms);
};

}  // namespace Keel
