#include "keel/Clock.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace Keel {

namespace {

std::atomic<bool> g_claimed{false};  // a ScopedTestClock exists
std::atomic<bool> g_manual{false};   // NowMs reads g_manualMs
std::atomic<int64_t> g_manualMs{0};
std::atomic<int64_t> g_manualReads{0};
std::atomic<int64_t> g_pauseBoundMs{-1};  // -1: pauses take their full length

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace Clock {

int64_t NowMs()
{
    if (!g_manual.load(std::memory_order_acquire)) {
        return SteadyMs();
    }
    g_manualReads.fetch_add(1, std::memory_order_relaxed);
    return g_manualMs.load(std::memory_order_acquire);
}

int64_t PauseLength(int64_t ms)
{
    const int64_t bound = g_pauseBoundMs.load(std::memory_order_acquire);
    return bound >= 0 && ms > bound ? bound : ms;
}

void Pause(int64_t ms)
{
    ms = PauseLength(ms);
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace Clock

ScopedTestPause::ScopedTestPause(int64_t boundMs)
    : previous_(g_pauseBoundMs.exchange(boundMs < 0 ? 0 : boundMs, std::memory_order_acq_rel))
{
}

ScopedTestPause::~ScopedTestPause()
{
    g_pauseBoundMs.store(previous_, std::memory_order_release);
}

ScopedTestClock::ScopedTestClock()
{
    if (g_claimed.exchange(true, std::memory_order_acq_rel)) {
        throw std::logic_error("only one ScopedTestClock may be alive at a time");
    }
    g_manualMs.store(SteadyMs(), std::memory_order_release);
    g_manualReads.store(0, std::memory_order_relaxed);
    g_manual.store(true, std::memory_order_release);
}

ScopedTestClock::~ScopedTestClock()
{
    g_manual.store(false, std::memory_order_release);
    g_claimed.store(false, std::memory_order_release);
}

void ScopedTestClock::set(int64_t ms)
{
    g_manualMs.store(ms, std::memory_order_release);
}

void ScopedTestClock::advance(int64_t ms)
{
    g_manualMs.fetch_add(ms, std::memory_order_acq_rel);
}

int64_t ScopedTestClock::reads() const
{
    return g_manualReads.load(std::memory_order_relaxed);
}

}  // namespace Keel
