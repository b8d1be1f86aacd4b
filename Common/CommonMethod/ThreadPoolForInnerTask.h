#pragma once

#include <memory>

#include "CommonMethod/InnerTask.h"
#include "keel/Singleton.h"

namespace comm_method {

class CThreadStealWork;
class CThreadStealSurplus;

// The steal pool. A distributor thread sorts posted tasks by key into work queues, one queue per
// key, made by the first task of that key with as many threads of its own as that task's level.
// The key is the task's settings().name, or its dynamic class name when that is empty, so each
// task class gets its own queue. A queue starts its tasks in posting order; with one thread and
// not stealable (the default task settings) its tasks run strictly one after the other. Surplus
// threads take queued tasks from stealable queues, at most one per queue per pass.
//
// A queue already holding more than the task's queueLimit tasks refuses it: OnTimeout runs
// instead of Exec. A task that throws out of Exec or OnTimeout is logged and deleted; its thread
// goes on. Each task is deleted exactly once: after it ran, when refused, when its queue stopped
// with it queued, or by the destructor when it was posted after stop and never sorted.
//
// start and stop belong to one owning thread; post may come from any thread, including a task.
class CThreadPoolStealModel {
public:
    CThreadPoolStealModel();
    ~CThreadPoolStealModel();

    CThreadPoolStealModel(const CThreadPoolStealModel&) = delete;
    CThreadPoolStealModel& operator=(const CThreadPoolStealModel&) = delete;

    // Adds threadCount surplus threads and starts the distributor unless it runs. Nothing for
    // threadCount 0 or less (not even the distributor).
    void start(int threadCount);

    // Takes ownership of task; nothing for null; never refuses. A task posted before start or after
    // stop waits until the next start.
    void post(CInnerTask* task);

    // Sorts what was posted into the queues, deletes unrun every queued task, lets running tasks
    // finish and joins every thread; the queues and surplus threads are gone afterwards.
    void stop();

private:
    friend class CThreadStealWork;
    friend class CThreadStealSurplus;
    struct State;
    std::unique_ptr<State> state_;
};

// The process-wide steal pool: Keel::CSingleton<CThreadPoolForInnerTask>::Instance().
class CThreadPoolForInnerTask : public CThreadPoolStealModel, public Keel::CNoncopyable {
};

}  // namespace comm_method
