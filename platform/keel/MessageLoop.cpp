#include "keel/MessageLoop.h"

#include <exception>
#include <system_error>

#include "keel/Log.h"

namespace Keel {

namespace {

void Discard(CTask* task)
{
    if (auto* cancelable = dynamic_cast<CCancelableTask*>(task)) {
        cancelable->Cancel();
    }
    delete task;
}

}  // namespace

CMessageLoopBase::~CMessageLoopBase()
{
    for (CTask* task : closeQueue()) {
        Discard(task);
    }
}

bool CMessageLoopBase::PostTask(CTask* task)
{
    if (task == nullptr) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (accepting_) {
            queue_.push_back(task);
            wake_.notify_one();
            return true;
        }
    }
    Discard(task);
    return false;
}

CTask* CMessageLoopBase::waitForTask()
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !accepting_ || !queue_.empty(); });
    if (!accepting_) {
        return nullptr;
    }
    CTask* task = queue_.front();
    queue_.pop_front();
    return task;
}

void CMessageLoopBase::openQueue()
{
    std::lock_guard<std::mutex> lock(mutex_);
    accepting_ = true;
}

std::deque<CTask*> CMessageLoopBase::closeQueue()
{
    std::deque<CTask*> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accepting_ = false;
        left.swap(queue_);
    }
    wake_.notify_all();
    return left;
}

CMessageLoopWorkThread::~CMessageLoopWorkThread()
{
    Stop();
}

bool CMessageLoopWorkThread::Start()
{
    if (thread_.joinable()) {
        return true;
    }
    openQueue();
    try {
        thread_ = std::thread(&CMessageLoopWorkThread::run, this);
        running_ = true;
    } catch (const std::system_error& e) {
        for (CTask* task : closeQueue()) {
            Discard(task);
        }
        LOG_ERROR("Failed to start message loop.Reason[%s]", e.what());
        return false;
    }
    return true;
}

void CMessageLoopWorkThread::Stop()
{
    std::deque<CTask*> left = closeQueue();
    OnQueueClosed();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
        running_ = false;
    }
    for (CTask* task : left) {
        Discard(task);
    }
}

bool CMessageLoopWorkThread::IsRunning() const
{
    return running_;
}

void CMessageLoopWorkThread::run()
{
    while (CTask* task = waitForTask()) {
        try {
            task->Run();
        } catch (const std::exception& e) {
            LOG_ERROR("Message loop task threw an exception.What[%s]", e.what());
        } catch (...) {
            LOG_ERROR("Message loop task threw an unknown exception.");
        }
        delete task;
    }
}

}  // namespace Keel
