#pragma once

#include <memory>

#include "CommonMethod/NetTask.h"
#include "keel/Singleton.h"

namespace comm_method {

class CThreadDelegate;

// The delegate pool: one dispatcher thread hands posted net tasks, one at a time and in posting
// order, to idle worker threads. Workers form two groups. On the exclusive group at most one
// task of a given name runs at a time; the shared group takes anything. A task whose name is
// running on the exclusive group while no shared worker is idle is set aside (deferred) so that
// the tasks behind it can be placed, and is offered again first once the others are placed.
//
// Every task that post accepts gets exactly one Exec or OnTimeout on a worker and is then
// deleted, unless stop comes first: stop deletes unrun the tasks not yet handed to a worker.
// A task that throws out of Exec or OnTimeout is logged and deleted; its worker goes on.
//
// start and stop belong to one owning thread; post may come from any thread. The destructor
// stops the pool and deletes unrun whatever was posted but never placed.
class CThreadPoolDelegateModel {
public:
    static constexpr int kDefaultMaxPending = 20000;

    CThreadPoolDelegateModel();
    ~CThreadPoolDelegateModel();

    CThreadPoolDelegateModel(const CThreadPoolDelegateModel&) = delete;
    CThreadPoolDelegateModel& operator=(const CThreadPoolDelegateModel&) = delete;

    // Starts threadCount workers, firstGroupCount of them exclusive (0 or less, or more than
    // threadCount: threadCount / 2) and the rest shared, and the dispatcher. maxPending greater
    // than 0 replaces the pending limit. 0 when started, -1 for threadCount below 1, 1 when
    // already started.
    int start(int threadCount, int maxPending, int firstGroupCount);

    // Takes ownership of task; false for null. False, with the task deleted, when the pool is stopping
    // or stopped or more than the pending limit of tasks are waiting for a worker; a post while
    // exactly the limit are waiting is still accepted. A post before start waits for start.
    bool post(CNetTask* task);

    // Drops (deletes unrun) every task not yet handed to a worker, lets each worker finish the
    // task it holds, joins all threads. Nothing when not started. start may follow.
    void stop();

    // Workers of group 0 (exclusive) or 1 (shared); 0 while stopped. For the owning thread.
    int workerCount(int group) const;

private:
    friend class CThreadDelegate;
    struct State;
    std::unique_ptr<State> state_;
};

// The process-wide delegate pool: Keel::CSingleton<CThreadPoolForNetTask>::Instance().
class CThreadPoolForNetTask : public CThreadPoolDelegateModel, public Keel::CNoncopyable {
};

}  // namespace comm_method
