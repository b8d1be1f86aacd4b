#include "keel/WallClock.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace Keel {

namespace {

std::atomic<bool> g_claimed{false};  // a ScopedTestWallClock exists
std::atomic<bool> g_manual{false};   // NowMs reads g_manualMs
std::atomic<int64_t> g_manualMs{0};

int64_t SystemMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace WallClock {

int64_t NowMs()
{
    return g_manual.load(std::memory_order_acquire) ? g_manualMs.load(std::memory_order_acquire) : SystemMs();
}

time_t Now()
{
    const int64_t ms = NowMs();
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

}  // namespace WallClock

ScopedTestWallClock::ScopedTestWallClock()
{
    if (g_claimed.exchange(true, std::memory_order_acq_rel)) {
        throw std::logic_error("only one ScopedTestWallClock may be alive at a time");
    }
    g_manualMs.store(SystemMs(), std::memory_order_release);
    g_manual.store(true, std::memory_order_release);
}

ScopedTestWallClock::~ScopedTestWallClock()
{
    g_manual.store(false, std::memory_order_release);
    g_claimed.store(false, std::memory_order_release);
}

void ScopedTestWallClock::set(int64_t msSinceEpoch)
{
    g_manualMs.store(msSinceEpoch, std::memory_order_release);
}

void ScopedTestWallClock::advance(int64_t ms)
{
    g_manualMs.fetch_add(ms, std::memory_order_acq_rel);
}

}  // namespace Keel
