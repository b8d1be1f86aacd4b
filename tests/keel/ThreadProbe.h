#pragma once
// A gate on which tasks park until the test opens it, for tests that run real threads. The
// patience reached means the behaviour under test failed; nothing here measures time.

#include <condition_variable>
#include <mutex>

#include "support/Patience.h"

namespace probe {

// Threads park in pass() until open(); arrived() counts the threads that came to the gate.
class Gate {
public:
    // False when the gate was not opened before the deadline.
    bool pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        return changed_.wait_for(lock, support::kPatience, [this] { return open_; });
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
        return changed_.wait_for(lock, support::kPatience, [&] { return arrived_ >= n; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

}  // namespace probe
