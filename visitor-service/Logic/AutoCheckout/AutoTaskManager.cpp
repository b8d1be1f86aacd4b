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
    if (taskStop_) {
        taskStop_->set();
        taskStop_.reset();
    }
    Stop();
}

}  // namespace visitorserver
