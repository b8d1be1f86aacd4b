#include "CommonMethod/ThreadPoolForNetTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommonMethod/TaskGuard.h"
#include "CommonMethod/WorkerThreads.h"
#include "keel/Clock.h"

namespace comm_method {

namespace {

constexpr auto kNetIdleWait = std::chrono::milliseconds(5000);
constexpr auto kPollPause = std::chrono::milliseconds(5);
// Before a thread of the pool blocks for a hand-over it polls for it this many rounds: the first
// kBusyRounds with a processor pause, the rest giving the processor away. A hand-over that comes
// within these few microseconds then costs no sleep and wake-up of a thread.
constexpr int kBusyRounds = 16;
constexpr int kSpinRounds = 64;

enum class NoWorker { None, NoneIdle, NameBusy };

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// True as soon as done() holds within the polling rounds; false when the caller should block.
template <class Done>
bool spinUntil(Done&& done)
{
    for (int round = 0; round < kSpinRounds; ++round) {
        if (done()) {
            return true;
        }
        if (round < kBusyRounds) {
            cpuRelax();
        } else {
            std::this_thread::yield();
        }
    }
    return done();
}

}  // namespace

struct CThreadPoolDelegateModel::State {
    std::atomic<bool> started{false};
    std::vector<std::shared_ptr<CThreadDelegate>> exclusiveWorkers;  // group 0
    std::vector<std::shared_ptr<CThreadDelegate>> sharedWorkers;     // group 1
    std::deque<CNetTask*> ready;     // dispatcher only
    std::deque<CNetTask*> deferred;  // dispatcher only
    std::condition_variable wakeCondition;
    std::mutex poolLock;             // guards incoming and the dispatcher's wait
    std::deque<CNetTask*> incoming;
    std::mutex runningLock;          // guards running
    // On exclusive workers, with the task's own name: a task outlives its entry.
    std::vector<std::pair<const CNetTask*, const std::string*>> running;
    std::thread dispatcher;
    std::atomic<int> maxPending{kDefaultMaxPending};
    std::atomic<bool> stopping{false};
    std::atomic<bool> discarding{false};
    std::atomic<int> pending{0};  // accepted, not yet handed to a worker
    std::mutex freedLock;  // guards the dispatcher's wait on freedCondition
    std::condition_variable freedCondition;
    std::atomic<uint64_t> freedCount{0};     // times a worker became idle or an exclusive name was freed
    std::atomic<bool> awaitingFreed{false};  // the dispatcher waits (or is about to) on freedCondition

    void dispatch();
    // A worker became idle or an exclusive task ended: wakes a dispatcher that waits for one.
    void workerFreed();
    uint64_t freedSnapshot();
    // Dispatcher: waits until a worker has been freed since `seen`, at most the polling pause.
    void waitForFreedWorker(uint64_t seen);
    CThreadDelegate* selectWorker(const std::string& name, NoWorker& reason);
    void dropUnplaced();
    void finishedOnExclusive(const CNetTask* task);
};

// One worker of the delegate pool. Its queue holds at most the one task the dispatcher gave it:
// the dispatcher gives only to a worker flagged idle, and the flag is cleared together with the
// hand-over and set again only when the worker has found its queue empty.
class CThreadDelegate : public CWorkerThreads {
public:
    CThreadDelegate(CThreadPoolDelegateModel::State* pool, int group) : pool_(pool), group_(group)
    {
        startThreads(1, &CThreadDelegate::run, this);
    }

    ~CThreadDelegate() { stopAndJoin(); }

    // The task already given still runs; then the thread ends and is joined.
    using CWorkerThreads::stopAndJoin;

    bool idle() const { return idle_.load(); }
    int group() const { return group_; }

    // Dispatcher: queue task on this idle worker.
    void give(CNetTask* task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            idle_ = false;
            queue_.push_back(task);
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        while (CNetTask* task = take()) {
            execute(task);
        }
    }

    // The next task given to this worker; null once stop is asked and the queue is empty.
    CNetTask* take()
    {
        for (;;) {
            bool freed = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!queue_.empty()) {
                    CNetTask* task = queue_.front();
                    queue_.pop_front();
                    idle_ = false;
                    return task;
                }
                freed = !idle_;
                idle_ = true;
                if (stopRequested_) {
                    return nullptr;
                }
            }
            if (freed) {
                pool_->workerFreed();
            }
            // The dispatcher clears idle when it gives a task: one given within the polling
            // rounds is taken without sleeping.
            if (spinUntil([this] { return !idle_.load() || stopRequested_.load(); })) {
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (queue_.empty() && !stopRequested_) {
                wake_.wait_for(lock, kNetIdleWait);
            }
        }
    }

    void execute(CNetTask* task)
    {
        const int limit = task->timeout();
        const bool inTime = limit <= 0 || Keel::Clock::NowMs() - task->enqueuedAt() <= limit;
        if (inTime) {
            RunGuarded("Exec", [task] { return task->name(); }, [task] { task->Exec(); });
        } else {
            RunGuarded("OnTimeout", [task] { return task->name(); }, [task] { task->OnTimeout(); });
        }
        if (group_ == 0) {
            pool_->finishedOnExclusive(task);
        }
        delete task;
    }

    CThreadPoolDelegateModel::State* pool_;
    std::deque<CNetTask*> queue_;  // guarded by mutex_
    std::atomic<bool> idle_{true};
    int group_;
};

void CThreadPoolDelegateModel::State::dispatch()
{
    for (;;) {
        if (stopping && ready.empty() && deferred.empty()) {
            std::lock_guard<std::mutex> lock(poolLock);
            if (incoming.empty()) {
                return;
            }
        }
        if (discarding) {
            dropUnplaced();
            continue;
        }
        const uint64_t freedSeen = freedSnapshot();
        if (ready.empty()) {
            {
                std::lock_guard<std::mutex> lock(poolLock);
                ready.swap(incoming);
            }
            if (!deferred.empty()) {
                if (ready.empty()) {
                    waitForFreedWorker(freedSeen);
                }
                ready.insert(ready.begin(), deferred.begin(), deferred.end());
                deferred.clear();
            }
            if (ready.empty()) {
                std::unique_lock<std::mutex> lock(poolLock);
                wakeCondition.wait_for(lock, kNetIdleWait, [this] { return stopping || !incoming.empty(); });
                continue;
            }
        }

        CNetTask* task = ready.front();
        NoWorker reason = NoWorker::None;
        CThreadDelegate* worker = selectWorker(task->name(), reason);
        if (worker != nullptr) {
            ready.pop_front();
            if (worker->group() == 0) {
                std::lock_guard<std::mutex> lock(runningLock);
                running.emplace_back(task, &task->name());
            }
            --pending;           // placed: counted off before the worker can start it
            worker->give(task);  // the worker may finish and delete it from now on
        } else if (reason == NoWorker::NameBusy) {
            ready.pop_front();
            deferred.push_back(task);
        } else {
            waitForFreedWorker(freedSeen);
        }
    }
}

void CThreadPoolDelegateModel::State::workerFreed()
{
    ++freedCount;
    // Both sides use sequentially consistent order: either the dispatcher sees the new count
    // before it blocks, or this sees its flag and wakes it.
    if (awaitingFreed) {
        std::lock_guard<std::mutex> lock(freedLock);  // the dispatcher is in its wait or past it
        freedCondition.notify_one();
    }
}

uint64_t CThreadPoolDelegateModel::State::freedSnapshot()
{
    return freedCount;
}

void CThreadPoolDelegateModel::State::waitForFreedWorker(uint64_t seen)
{
    if (spinUntil([this, seen] { return freedCount != seen; })) {
        return;
    }
    std::unique_lock<std::mutex> lock(freedLock);
    awaitingFreed = true;
    freedCondition.wait_for(lock, kPollPause, [this, seen] { return freedCount != seen; });
    awaitingFreed = false;
}

CThreadDelegate* CThreadPoolDelegateModel::State::selectWorker(const std::string& name, NoWorker& reason)
{
    bool nameBusy = false;
    {
        std::lock_guard<std::mutex> lock(runningLock);
        for (const auto& entry : running) {
            if (*entry.second == name) {
                nameBusy = true;
                break;
            }
        }
    }
    if (!nameBusy) {
        for (const auto& worker : exclusiveWorkers) {
            if (worker->idle()) {
                return worker.get();
            }
        }
    }
    for (const auto& worker : sharedWorkers) {
        if (worker->idle()) {
            return worker.get();
        }
    }
    reason = nameBusy ? NoWorker::NameBusy : NoWorker::NoneIdle;
    return nullptr;
}

void CThreadPoolDelegateModel::State::dropUnplaced()
{
    std::deque<CNetTask*> dropped;
    dropped.swap(ready);
    dropped.insert(dropped.end(), deferred.begin(), deferred.end());
    deferred.clear();
    {
        std::lock_guard<std::mutex> lock(poolLock);
        dropped.insert(dropped.end(), incoming.begin(), incoming.end());
        incoming.clear();
    }
    pending -= static_cast<int>(dropped.size());
    for (CNetTask* task : dropped) {
        delete task;
    }
}

void CThreadPoolDelegateModel::State::finishedOnExclusive(const CNetTask* task)
{
    {
        std::lock_guard<std::mutex> lock(runningLock);
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->first == task) {
                running.erase(it);
                break;
            }
        }
    }
    workerFreed();  // a task deferred for this name may go now
}

CThreadPoolDelegateModel::CThreadPoolDelegateModel() : state_(std::make_unique<State>()) {}

CThreadPoolDelegateModel::~CThreadPoolDelegateModel()
{
    stop();
    // Posted before a start that never came: deleted unrun.
    for (CNetTask* task : state_->incoming) {
        delete task;
    }
}

int CThreadPoolDelegateModel::start(int threadCount, int maxPending, int firstGroupCount)
{
    State& s = *state_;
    if (s.started) {
        return 1;
    }
    if (threadCount < 1) {
        return -1;
    }
    if (s.dispatcher.joinable()) {
        return 1;
    }
    s.started = true;
    if (firstGroupCount <= 0 || firstGroupCount > threadCount) {
        firstGroupCount = threadCount / 2;
    }
    if (maxPending > 0) {
        s.maxPending = maxPending;
    }
    for (int i = 0; i < firstGroupCount; ++i) {
        s.exclusiveWorkers.push_back(std::make_shared<CThreadDelegate>(&s, 0));
    }
    for (int i = firstGroupCount; i < threadCount; ++i) {
        s.sharedWorkers.push_back(std::make_shared<CThreadDelegate>(&s, 1));
    }
    s.stopping = false;
    s.discarding = false;
    s.dispatcher = std::thread(&State::dispatch, &s);
    return 0;
}

bool CThreadPoolDelegateModel::post(CNetTask* task)
{
    if (task == nullptr) {
        return false;
    }
    State& s = *state_;
    {
        // stopping is looked at under the lock that stop sets it under, so no task slips into
        // incoming after the dispatcher's last look.
        std::lock_guard<std::mutex> lock(s.poolLock);
        if (!s.stopping && s.pending.load() <= s.maxPending.load()) {
            s.incoming.push_back(task);
            ++s.pending;
            task = nullptr;
        }
    }
    if (task != nullptr) {
        delete task;
        return false;
    }
    s.wakeCondition.notify_one();
    return true;
}

void CThreadPoolDelegateModel::stop()
{
    State& s = *state_;
    if (!s.started) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.poolLock);
        s.stopping = true;
        s.discarding = true;
    }
    s.wakeCondition.notify_all();
    if (s.dispatcher.joinable()) {
        s.dispatcher.join();
    }
    for (const auto& worker : s.exclusiveWorkers) {
        worker->stopAndJoin();
    }
    for (const auto& worker : s.sharedWorkers) {
        worker->stopAndJoin();
    }
    s.exclusiveWorkers.clear();
    s.sharedWorkers.clear();
    s.started = false;
}

int CThreadPoolDelegateModel::workerCount(int group) const
{
    const auto& workers = group == 0 ? state_->exclusiveWorkers : state_->sharedWorkers;
    return static_cast<int>(workers.size());
}

}  // namespace comm_method
