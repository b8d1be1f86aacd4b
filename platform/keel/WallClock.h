#pragma once

#include <cstdint>
#include <ctime>

#include "keel/Singleton.h"

namespace Keel {
namespace WallClock {

// The calendar time (std::chrono::system_clock) for dated work: days, nights, validity periods,
// the times written into records. While a ScopedTestWallClock is alive it returns that clock's
// manual time instead. Thread-safe.
int64_t NowMs();  // milliseconds since 1970-01-01T00:00:00Z
time_t Now();     // whole seconds of the same moment (rounded down)

}  // namespace WallClock

// Test hook: while alive, WallClock::NowMs() returns a manual calendar time that moves only
// through set() and advance(), so a test can put the program at any moment (a night, a day
// after a validity ended) without waiting for it. Starts at the real time of its construction.
// At most one may be alive at a time (a second one throws std::logic_error). Independent of the
// monotonic Clock and its ScopedTestClock.
class ScopedTestWallClock : public CNoncopyable {
public:
    ScopedTestWallClock();
    ~ScopedTestWallClock();

    void set(int64_t msSinceEpoch);
    void advance(int64_t ms);
};

}  // namespace Keel
