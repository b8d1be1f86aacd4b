#pragma once
// Inside the common-methods library: the life of a pool's worker threads, shared by the steal
// pool's work queues and surplus threads and the delegate pool's workers.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace comm_method {

// Worker threads with one lock, one wake-up condition and one stop flag. The derived class
// starts its threads from its constructor (startThreads) and joins them from its destructor
// (stopAndJoin, or requestStop and wakeAndJoin), before its own members go. Its loop waits on
// wake_ under mutex_ and ends once it sees stopRequested_.
class CWorkerThreads {
public:
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

protected:
    CWorkerThreads() = default;
    ~CWorkerThreads() = default;

    // Stops and joins every thread; a task a thread holds still runs first.
    void stopAndJoin()
    {
        requestStop([] {});
        wakeAndJoin();
    }

    // count threads, each running (self->*run)().
    template <class Self>
    void startThreads(int count, void (Self::*run)(), Self* self)
    {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back(run, self);
        }
    }

    // Sets the stop flag under the lock, and runs underLock() there too.
    template <class UnderLock>
    void requestStop(UnderLock&& underLock)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        underLock();
    }

    void wakeAndJoin()
    {
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    std::condition_variable wake_;
    std::mutex mutex_;  // guards the derived class's queue and the wait
    std::atomic<bool> stopRequested_{false};

private:
    std::vector<std::thread> threads_;
};

}  // namespace comm_method
