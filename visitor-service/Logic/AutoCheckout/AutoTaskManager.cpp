#include "Logic/AutoCheckout/AutoTaskManager.h"

namespace visitorserver {

AutoTaskManager::~AutoTaskManager()
{
    stop();
}

void AutoTaskManager::start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Start();
    if (taskStop_) {
        return;
    }
    auto stopFlag = std::make_shared<AutoCheckOutTask::StopFlag>();
    // A loop that could not start refuses the task and deletes it; the next start tries again.
    if (PostTask(new AutoCheckOutTask(stopFlag))) {
        taskStop_ = std::move(stopFlag);
    }
}

void AutoTaskManager::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Stop();  // sets the task's flag once the queue is closed (OnQueueClosed)
    taskStop_.reset();
}

void AutoTaskManager::OnQueueClosed()
{
    // Runs inside stop(), under mutex_. The task learns of the stop only after the queue is
    // closed, so nothing queued behind it starts in between.
    if (taskStop_) {
        taskStop_->set();
    }
}

}  // namespace visitorserver
