#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "keel/MessageLoop.h"

namespace visitorserver {

// The automatic check-out: runs on AutoTaskManager's loop from the manager's start to its stop,
// looking at the clock every 900 ms. (The sign-off passes come with the permission download;
// until then the task only waits for its stop.)
class AutoCheckOutTask : public Keel::CTask {
public:
    // The task's stop flag, shared with whoever stops it: the stopper never needs the task
    // object, which the loop owns and deletes. Thread-safe.
    class StopFlag {
    public:
        // Sets the flag and wakes the task's pause.
        void set();
        // Pauses up to `ms` milliseconds or until the flag is set; true when it is set.
        bool waitFor(int ms);

    private:
        mutable std::mutex mutex_;
        std::condition_variable wake_;
        bool set_ = false;
    };

    explicit AutoCheckOutTask(std::shared_ptr<StopFlag> stop);

    // Returns once the stop flag is set.
    void Run() override;

private:
    std::shared_ptr<StopFlag> stop_;
};

}  // namespace visitorserver
