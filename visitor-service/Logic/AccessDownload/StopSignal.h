#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "keel/Clock.h"

namespace visitorserver {

// A lane's stop: set from any thread; the lane looks at it before and after each exchange, and its
// pauses end at once when it is set.
class CStopSignal {
public:
    void set()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = false;
    }
    bool isSet() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return set_;
    }
    // A pause of `ms` (Keel::Clock::PauseLength); true when the stop came.
    bool pause(int64_t ms) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(Keel::Clock::PauseLength(ms)), [this] { return set_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

// Thrown out of an exchange when the lane is stopped: it gives up where it is, without judging,
// storing or sending anything more.
struct DownloadStopped {};

}  // namespace visitorserver
