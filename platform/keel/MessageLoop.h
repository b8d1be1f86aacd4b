#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "keel/Singleton.h"

namespace Keel {

// A unit of work for a message loop. The loop that accepts it runs it once and deletes it.
class CTask {
public:
    virtual ~CTask() = default;
    virtual void Run() = 0;
};

// A task that a loop may drop without running: the loop then calls Cancel before it deletes the
// task, and the task lets go of whatever it was to work on.
class CCancelableTask : public CTask {
public:
    virtual void Cancel() = 0;
};

// A queue of tasks run one at a time, in posting order, on the loop's thread.
class CMessageLoopBase {
public:
    virtual ~CMessageLoopBase();

    // Takes ownership of task in every case. Queued and true while the loop runs; otherwise the
    // task is cancelled (when cancelable), deleted unrun, and false. Any thread.
    bool PostTask(CTask* task);

protected:
    CMessageLoopBase() = default;

    // For the loop's thread: the next task, or null once the loop is to end.
    CTask* waitForTask();
    // Opens the queue to posts.
    void openQueue();
    // Closes the queue and wakes the thread; gives back the tasks that had not started.
    std::deque<CTask*> closeQueue();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<CTask*> queue_;
    bool accepting_ = false;
};

// A thread that runs a message loop from Start to Stop.
//
// A task that throws is logged and deleted; the loop goes on. Start and Stop belong to the
// owner's thread; Stop is not for the loop's own thread.
class CMessageLoopWorkThread : public CMessageLoopBase, public CNoncopyable {
public:
    CMessageLoopWorkThread() = default;
    ~CMessageLoopWorkThread() override;

    // Starts the thread; true also when it already runs; false when it cannot be created.
    bool Start();

    // Ends the loop: posts are refused from now on, the task running now finishes, the tasks
    // still queued are cancelled and deleted unrun, and the thread is joined. Nothing when the
    // loop does not run. The loop can be started again.
    void Stop();

    bool IsRunning() const;

protected:
    // Called by Stop once the queue is closed and before it waits for the thread: the place to
    // tell a long-running task to end, now that nothing queued behind it can start.
    virtual void OnQueueClosed() {}

private:
    void run();

    std::thread thread_;
    std::atomic<bool> running_{false};  // IsRunning may be asked from any thread
};

// The process-wide loop that delivers notifications.
class CMessageLoopForNotify : public CMessageLoopWorkThread, public CSingleton<CMessageLoopForNotify> {
    friend class CSingleton<CMessageLoopForNotify>;
    CMessageLoopForNotify() = default;
    ~CMessageLoopForNotify() override = default;
};

// The process-wide loop for clean-up work handed off by other threads.
class CMessageLoopForCleanup : public CMessageLoopWorkThread, public CSingleton<CMessageLoopForCleanup> {
    friend class CSingleton<CMessageLoopForCleanup>;
    CMessageLoopForCleanup() = default;
    ~CMessageLoopForCleanup() override = default;
};

// The process-wide loop for device-library work.
class CMessageLoopForNetSDK : public CMessageLoopWorkThread, public CSingleton<CMessageLoopForNetSDK> {
    friend class CSingleton<CMessageLoopForNetSDK>;
    CMessageLoopForNetSDK() = default;
    ~CMessageLoopForNetSDK() override = default;
};

}  // namespace Keel
