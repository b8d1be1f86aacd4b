#pragma once
// What happened to the probe tasks of one pool test, by task number: how often each ran, timed
// out and was deleted, and in which order and on which threads they started and ended.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "keel/ThreadProbe.h"

namespace probe {

class TaskLedger {
public:
    struct Start {
        int task;
        std::thread::id thread;
    };

    // Task numbers run from 0 to capacity - 1.
    explicit TaskLedger(int capacity = 16) : execs_(capacity), timeouts_(capacity), deletions_(capacity) {}

    void exec(int task)
    {
        ++execs_.at(task);
        std::lock_guard<std::mutex> lock(mutex_);
        starts_.push_back({task, std::this_thread::get_id()});
    }
    void finished(int task)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ends_.push_back(task);
    }
    void timeout(int task) { ++timeouts_.at(task); }
    void deleted(int task) { ++deletions_.at(task); }

    int execs(int task) const { return execs_.at(task); }
    int timeouts(int task) const { return timeouts_.at(task); }
    int deletions(int task) const { return deletions_.at(task); }
    int totalDeletions() const
    {
        int sum = 0;
        for (const auto& n : deletions_) {
            sum += n;
        }
        return sum;
    }
    bool awaitDeletions(int n) const
    {
        return support::eventually([&] { return totalDeletions() >= n; });
    }
    bool awaitDeletionOf(int task) const
    {
        return support::eventually([&] { return deletions(task) >= 1; });
    }

    // The task's position among the started tasks; -1 when it never started.
    int startOrder(int task) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < starts_.size(); ++i) {
            if (starts_[i].task == task) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::vector<Start> starts() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_;
    }
    std::vector<int> ends() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }

private:
    std::vector<std::atomic<int>> execs_, timeouts_, deletions_;
    mutable std::mutex mutex_;
    std::vector<Start> starts_;
    std::vector<int> ends_;
};

}  // namespace probe
