#pragma once

#include <cstdint>
#include <ctime>

namespace visitorserver {

// The wall clock of the service's dated work (the check-out's nights, validity periods, the
// UpdateTime of terminal events): the system's time, moved along with the test clock while a
// Keel::ScopedTestClock is alive. Without one it is exactly the system's time; with one it stands
// still until the test sets or advances that clock, so a test can put the service at any moment
// without waiting for it. Thread-safe.
int64_t wallClockNowMs();  // milliseconds since 1970-01-01T00:00:00Z
time_t wallClockNow();     // whole seconds of the same moment

}  // namespace visitorserver
