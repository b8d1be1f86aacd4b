#include "keel/SingleBaseThread.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "keel/Log.h"

namespace Keel {

CSingleBaseThread::~CSingleBaseThread()
{
    EndThread();
}

bool CSingleBaseThread::BeginThread(int intervalMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            return false;
        }
    }
    if (thread_.joinable()) {
        thread_.join();  // a thread whose tick ended it, not yet joined
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = false;
    intervalMs_ = intervalMs < 1 ? 1 : intervalMs;
    running_ = true;
    try {
        thread_ = std::thread(&CSingleBaseThread::run, this);
    } catch (const std::system_error& e) {
        running_ = false;
        LOG_ERROR("Failed to begin thread.Reason[%s]", e.what());
        return false;
    }
    return true;
}

void CSingleBaseThread::EndThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

bool CSingleBaseThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool CSingleBaseThread::IsStopRequested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stopRequested_;
}

bool CSingleBaseThread::WaitForStop(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopRequested_; });
    return stopRequested_;
}

void CSingleBaseThread::threadProc()
{
    int interval = 1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        interval = intervalMs_;
    }
    while (!IsStopRequested()) {
        if (!tick()) {
            return;
        }
        if (WaitForStop(interval)) {
            return;
        }
    }
}

void CSingleBaseThread::run()
{
    try {
        threadProc();
    } catch (const std::exception& e) {
        LOG_ERROR("Thread body ended by an exception.What[%s]", e.what());
    } catch (...) {
        LOG_ERROR("Thread body ended by an unknown exception.");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

}  // namespace Keel
