#include "keel/Clock.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace Keel {

namespace {

std::atomic<bool> g_claimed{false};  // a ScopedTestClock exists
std::atomic<bool> g_manual{false};   // NowMs reads g_manualMs
std::atomic<int64_t> g_manualMs{0};

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace Clock {

int64_t NowMs()
{
    return g_manual.load(std::memory_order_acquire) ? g_manualMs.load(std::memory_order_acquire) : SteadyMs();
}

}  // namespace Clock

ScopedTestClock::ScopedTestClock()
{
    if (g_claimed.exchange(true, std::memory_order_acq_rel)) {
        throw std::logic_error("only one ScopedTestClock may be alive at a time");
    }
    g_manualMs.store(SteadyMs(), std::memory_order_release);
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

}  // namespace Keel
