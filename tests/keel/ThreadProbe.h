#pragma once
// Helpers for tests that run real threads: waiting on a condition with a generous deadline, and
// a gate on which tasks park until the test opens it. A deadline reached means the behaviour
// under test failed; nothing here measures time.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace probe {

// Far beyond anything a loaded two-core machine needs.
constexpr std::chrono::milliseconds kDeadline{30000};

// Polls pred until it holds or the deadline passes; its last answer.
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds deadline = kDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Threads park in pass() until open(); arrived() counts the threads that came to the gate.
class Gate {
public:
    // False when the gate was not opened before the deadline.
    bool pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        return changed_.wait_for(lock, kDeadline, [this] { return open_; });
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    int arrived() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrived_;
    }

    // True once n threads have come to the gate.
    bool awaitArrivals(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return arrived_ >= n; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

}  // namespace probe
