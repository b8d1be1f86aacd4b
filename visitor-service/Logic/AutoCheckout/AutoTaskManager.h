#pragma once

#include <memory>
#include <mutex>

#include "Logic/AutoCheckout/AutoCheckOutTask.h"
#include "keel/MessageLoop.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The automatic check-out's thread: a message loop that runs one AutoCheckOutTask.
// Reached through Keel::CSingleton<AutoTaskManager>::Instance(). start and stop belong to the
// main thread (start-up and its stop function); the destructor stops what still runs.
class AutoTaskManager : public Keel::CMessageLoopWorkThread, public Keel::CSingleton<AutoTaskManager> {
    friend class Keel::CSingleton<AutoTaskManager>;

public:
    // Starts the loop and, unless a task is already posted, posts the check-out task to it.
    void start();
    // Stops the posted task and forgets it, then stops the loop and joins its thread; the loop
    // may be started again. Nothing to do when it was not started.
    void stop();

protected:
    void OnQueueClosed() override;

private:
    AutoTaskManager() = default;
    ~AutoTaskManager() override;

    std::mutex mutex_;
    std::shared_ptr<AutoCheckOutTask::StopFlag> taskStop_;  // of the posted task; null while none is
};

}  // namespace visitorserver
