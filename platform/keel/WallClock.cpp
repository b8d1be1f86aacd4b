#include "keel/WallClock.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace Keel {

namespace {

std::atomic<bool> g_wallClaimed{false};  // a ScopedTestWallClock exists
std::atomic<bool> g_wallManual{false};   // NowMs reads g_wallManualMs
std::atomic<int64_t> g_wallManualMs{0};

int64_t SystemMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace WallClock {

int64_t NowMs()
{
    return g_wallManual.load(std::memory_order_acquire) ? g_wallManualMs.load(std::memory_order_acquire) : SystemMs();
}

time_t Now()
{
    const int64_t ms = NowMs();
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

}  // namespace WallClock

ScopedTestWallClock::ScopedTestWallClock()
{
    if (g_wallClaimed.exchange(true, std::memory_order_acq_rel)) {
        throw std::logic_error("only one ScopedTestWallClock may be alive at a time");
    }
    g_wallManualMs.store(SystemMs(), std::memory_order_release);
    g_wallManual.store(true, std::memory_order_release);
}

ScopedTestWallClock::~ScopedTestWallClock()
{
    g_wallManual.store(false, std::memory_order_release);
    g_wallClaimed.store(false, std::memory_order_release);
}

void ScopedTestWallClock::set(int64_t msSinceEpoch)
{
    g_wallManualMs.store(msSinceEpoch, std::memory_order_release);
}

void ScopedTestWallClock::advance(int64_t ms)
{
    g_wallManualMs.fetch_add(ms, std::memory_order_acq_rel);
}

}  // namespace Keel
