#include "CommonMethod/MessageLoopForCronTask.h"

#include <utility>

#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "keel/Clock.h"

namespace comm_method {

CCronTaskBase::CCronTaskBase(std::function<void()> function)
    : lastRun(Keel::Clock::NowMs()), function_(std::move(function))
{
}

void CCronTaskBase::postRun(int level)
{
    auto* run = new CCronInnerTask(level, function_, shared_from_this());
    Keel::CSingleton<CThreadPoolForInnerTask>::Instance().post(run);
}

CCronTask1::CCronTask1(std::function<void()> function, int intervalMs)
    : CCronTaskBase(std::move(function)), interval(kFirstIntervalMs), nextInterval(intervalMs)
{
}

bool CCronTask1::isDue()
{
    const int64_t last = lastRun.load();
    if (last == 0) {
        return false;
    }
    if (Keel::Clock::NowMs() - last < interval) {
        return false;
    }
    lastRun = 0;
    interval = nextInterval;
    return true;
}

CCronInnerTask::CCronInnerTask(int level, std::function<void()> function, std::shared_ptr<CCronTaskBase> owner)
    : CInnerTask(level, true, std::string()), function_(std::move(function)), owner_(std::move(owner))
{
}

CCronInnerTask::~CCronInnerTask()
{
    if (!settled_ && owner_) {
        owner_->lastRun = Keel::Clock::NowMs();
    }
}

void CCronInnerTask::Exec()
{
    if (function_) {
        function_();
    }
    if (owner_) {
        owner_->lastRun = Keel::Clock::NowMs();
    }
    settled_ = true;
}

void CCronInnerTask::OnTimeout()
{
    if (owner_) {
        owner_->lastRun = Keel::Clock::NowMs();
    }
    settled_ = true;
}

CMessageLoopForCronTask::~CMessageLoopForCronTask()
{
    EndThread();  // before the tick hook goes away
}

bool CMessageLoopForCronTask::start(int level, int tickMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        level_ = level;
    }
    return BeginThread(tickMs);
}

int CMessageLoopForCronTask::addTask(std::function<void()> fun, int intervalMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto entry = std::make_shared<CCronTask1>(std::move(fun), intervalMs);
    tasks_[++lastId_] = std::move(entry);
    return lastId_;
}

bool CMessageLoopForCronTask::tick()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : tasks_) {
        if (entry.second->isDue()) {
            entry.second->postRun(level_);
        }
    }
    return true;
}

}  // namespace comm_method
