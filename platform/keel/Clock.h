#pragma once

#include <cstdint>

#include "keel/Singleton.h"

namespace Keel {
namespace Clock {

// Milliseconds on a monotonic clock (std::chrono::steady_clock) with an unspecified origin;
// only differences mean anything. While a ScopedTestClock is alive it returns that clock's
// manual time instead. Thread-safe.
int64_t NowMs();

// The pauses production code takes between polls and exchanges: waits `ms` milliseconds on the
// real clock. While a ScopedTestPause is alive each pause lasts at most that object's bound
// instead, so tests do not wait them out. Thread-safe.
void Pause(int64_t ms);
// The length Pause(ms) would wait now: `ms`, or less under a ScopedTestPause. For a wait on a
// condition that an event may end earlier.
int64_t PauseLength(int64_t ms);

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
    // How many times NowMs() has returned the manual time so far: a test sees through it that
    // code which reads the clock on every round has gone round again.
    int64_t reads() const;
};

// Test hook: while alive, Clock::Pause(ms) waits at most `boundMs` (at least a scheduler yield).
// Independent of ScopedTestClock. Nested objects keep the bound of the innermost one until it goes.
class ScopedTestPause : public CNoncopyable {
public:
    explicit ScopedTestPause(int64_t boundMs = 1);
    ~ScopedTestPause();

private:
    int64_t previous_;
};

}  // namespace Keel
