#include "Task/WallClock.h"

#include <chrono>

#include "keel/Clock.h"

namespace visitorserver {

int64_t wallClockNowMs()
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const int64_t system = duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t steady = duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Keel's clock is the steady clock unless a test clock stands in for it; their difference
    // is how far the test has moved time.
    return system + (Keel::Clock::NowMs() - steady);
}

time_t wallClockNow()
{
    const int64_t ms = wallClockNowMs();
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

}  // namespace visitorserver
