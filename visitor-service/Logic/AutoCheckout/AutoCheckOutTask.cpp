#include "Logic/AutoCheckout/AutoCheckOutTask.h"

#include <chrono>
#include <utility>

namespace visitorserver {

namespace {

constexpr int kPauseMs = 900;

}  // namespace

void AutoCheckOutTask::StopFlag::set()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    wake_.notify_all();
}

bool AutoCheckOutTask::StopFlag::waitFor(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
}

AutoCheckOutTask::AutoCheckOutTask(std::shared_ptr<StopFlag> stop) : stop_(std::move(stop)) {}

void AutoCheckOutTask::Run()
{
    while (!stop_->waitFor(kPauseMs)) {
    }
}

}  // namespace visitorserver
