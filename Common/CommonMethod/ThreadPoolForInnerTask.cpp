#include "CommonMethod/ThreadPoolForInnerTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "CommonMethod/TaskGuard.h"
#include "CommonMethod/TypeName.h"
#include "CommonMethod/WorkerThreads.h"

namespace comm_method {

namespace {

constexpr auto kIdleWait = std::chrono::milliseconds(5000);
constexpr auto kSurplusWait = std::chrono::milliseconds(100);

}  // namespace

// How the pool carries a posted task: owns it, and knows its queue key.
class CPriorityInnerTask {
public:
    explicit CPriorityInnerTask(std::unique_ptr<CInnerTask> task) : task_(std::move(task)) {}

    void Exec() { task_->Exec(); }
    void OnTimeout() { task_->OnTimeout(); }

    const CInnerTask::Settings& settings() const { return task_->settings(); }

    // The name setting, or else the dynamic class name as type information spells it.
    std::string key() const
    {
        const std::string& name = task_->settings().name;
        const CInnerTask& task = *task_;
        return name.empty() ? std::string(typeid(task).name()) : name;
    }

    // The key made readable for log lines.
    std::string describe() const
    {
        const std::string& name = task_->settings().name;
        const CInnerTask& task = *task_;
        return name.empty() ? demangledTypeName(typeid(task)) : name;
    }

    int priority = 0;

private:
    std::unique_ptr<CInnerTask> task_;
};

namespace {

void RunAndDelete(CPriorityInnerTask* wrapper)
{
    RunGuarded("Exec", [wrapper] { return wrapper->describe(); }, [wrapper] { wrapper->Exec(); });
    delete wrapper;
}

}  // namespace

struct CThreadPoolStealModel::State {
    boost::shared_mutex worksLock;  // appending to works against the surplus threads' copies
    std::vector<std::shared_ptr<CThreadStealWork>> works;  // appended by the distributor only
    std::vector<std::unique_ptr<CThreadStealSurplus>> surplus;
    std::condition_variable wakeCondition;
    std::mutex poolLock;  // guards incoming and the distributor's wait
    std::deque<CPriorityInnerTask*> incoming;
    std::thread distributor;
    std::atomic<bool> stopping{false};

    void distribute();
    CThreadStealWork& workFor(const CPriorityInnerTask& wrapper);
    bool stealPass();
};

// One work queue: the tasks of one key, run by the queue's own threads in posting order and,
// when stealable, by the surplus threads.
class CThreadStealWork : public CWorkerThreads {
public:
    CThreadStealWork(std::string name, int threadCount, bool drainOnStop, bool stealable)
        : name_(std::move(name)), drainOnStop_(drainOnStop), stealable_(stealable)
    {
        startThreads(threadCount, &CThreadStealWork::run, this);
    }

    ~CThreadStealWork() { stop(); }

    const std::string& name() const { return name_; }

    // Queues the wrapper; a stopped queue deletes it unrun; a queue already holding more than
    // the task's queueLimit runs its OnTimeout and deletes it.
    void push(CPriorityInnerTask* wrapper)
    {
        bool overLimit = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!stopRequested_) {
                const int limit = wrapper->settings().queueLimit;
                overLimit = limit >= 0 && queue_.size() > static_cast<size_t>(limit);
                if (!overLimit) {
                    queue_.push_back(wrapper);
                    queued_ = queue_.size();
                    wrapper = nullptr;
                }
            }
        }
        if (wrapper == nullptr) {
            wake_.notify_one();
            return;
        }
        if (overLimit) {
            RunGuarded("OnTimeout", [wrapper] { return wrapper->describe(); }, [wrapper] { wrapper->OnTimeout(); });
        }
        delete wrapper;
    }

    // The head wrapper for a surplus thread, or null when not stealable or empty.
    CPriorityInnerTask* steal()
    {
        if (!stealable_ || queued_.load() == 0) {
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) {
            return nullptr;
        }
        CPriorityInnerTask* wrapper = queue_.front();
        queue_.pop_front();
        queued_ = queue_.size();
        return wrapper;
    }

    // Deletes the queued wrappers unrun (unless drainOnStop), wakes and joins the threads; a
    // running task finishes first.
    void stop()
    {
        std::deque<CPriorityInnerTask*> dropped;
        requestStop([this, &dropped] {
            if (!drainOnStop_) {
                dropped.swap(queue_);
                queued_ = 0;
            }
        });
        for (CPriorityInnerTask* wrapper : dropped) {
            delete wrapper;
        }
        wakeAndJoin();
    }

private:
    void run()
    {
        for (;;) {
            CPriorityInnerTask* wrapper = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (queue_.empty()) {
                    if (stopRequested_) {
                        return;
                    }
                    wake_.wait_for(lock, kIdleWait);
                    continue;
                }
                wrapper = queue_.front();
                queue_.pop_front();
                queued_ = queue_.size();
            }
            RunAndDelete(wrapper);
        }
    }

    std::string name_;
    bool drainOnStop_;
    bool stealable_;
    std::deque<CPriorityInnerTask*> queue_;  // guarded by mutex_
    std::atomic<size_t> queued_{0};  // queue_.size(), for the lock-free look of steal
};

// One surplus thread: takes tasks from the stealable queues, idling in short waits.
class CThreadStealSurplus : public CWorkerThreads {
public:
    explicit CThreadStealSurplus(CThreadPoolStealModel::State* pool) : pool_(pool)
    {
        startThreads(1, &CThreadStealSurplus::run, this);
    }

    ~CThreadStealSurplus() { stopAndJoin(); }

    using CWorkerThreads::stopAndJoin;

private:
    void run()
    {
        while (!stopRequested_) {
            if (pool_->stealPass()) {
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (stopRequested_) {
                return;
            }
            wake_.wait_for(lock, kSurplusWait);
        }
    }

    CThreadPoolStealModel::State* pool_;
};

void CThreadPoolStealModel::State::distribute()
{
    for (;;) {
        std::deque<CPriorityInnerTask*> batch;
        {
            std::unique_lock<std::mutex> lock(poolLock);
            if (incoming.empty()) {
                if (stopping) {
                    return;
                }
                wakeCondition.wait_for(lock, kIdleWait, [this] { return stopping || !incoming.empty(); });
                continue;
            }
            batch.swap(incoming);
        }
        for (CPriorityInnerTask* wrapper : batch) {
            workFor(*wrapper).push(wrapper);
        }
    }
}

CThreadStealWork& CThreadPoolStealModel::State::workFor(const CPriorityInnerTask& wrapper)
{
    const std::string key = wrapper.key();
    // Only this thread changes works, so it reads it without the lock.
    for (const auto& work : works) {
        if (work->name() == key) {
            return *work;
        }
    }
    const CInnerTask::Settings& settings = wrapper.settings();
    auto work = std::make_shared<CThreadStealWork>(key, settings.level, settings.drainOnStop,
                                                   settings.stealable);
    boost::unique_lock<boost::shared_mutex> lock(worksLock);
    works.push_back(work);
    return *work;
}

bool CThreadPoolStealModel::State::stealPass()
{
    std::vector<std::shared_ptr<CThreadStealWork>> snapshot;
    {
        boost::shared_lock<boost::shared_mutex> lock(worksLock);
        snapshot = works;
    }
    bool ran = false;
    for (const auto& work : snapshot) {
        if (CPriorityInnerTask* wrapper = work->steal()) {
            RunAndDelete(wrapper);
            ran = true;
        }
    }
    return ran;
}

CThreadPoolStealModel::CThreadPoolStealModel() : state_(std::make_unique<State>()) {}

CThreadPoolStealModel::~CThreadPoolStealModel()
{
    stop();
    // Posted after stop (or before a start that never came): deleted unrun.
    for (CPriorityInnerTask* wrapper : state_->incoming) {
        delete wrapper;
    }
}

void CThreadPoolStealModel::start(int threadCount)
{
    State& s = *state_;
    if (threadCount <= 0) {
        return;
    }
    for (int i = 0; i < threadCount; ++i) {
        s.surplus.push_back(std::make_unique<CThreadStealSurplus>(&s));
    }
    {
        std::lock_guard<std::mutex> lock(s.poolLock);
        s.stopping = false;
    }
    if (!s.distributor.joinable()) {
        s.distributor = std::thread(&State::distribute, &s);
    }
}

void CThreadPoolStealModel::post(CInnerTask* task)
{
    if (task == nullptr) {
        return;
    }
    State& s = *state_;
    auto* wrapper = new CPriorityInnerTask(std::unique_ptr<CInnerTask>(task));
    {
        std::lock_guard<std::mutex> lock(s.poolLock);
        s.incoming.push_back(wrapper);
    }
    s.wakeCondition.notify_one();
}

void CThreadPoolStealModel::stop()
{
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.poolLock);
        s.stopping = true;
    }
    s.wakeCondition.notify_all();
    if (s.distributor.joinable()) {
        s.distributor.join();
    }
    for (const auto& work : s.works) {
        work->stop();
    }
    for (const auto& surplus : s.surplus) {
        surplus->stopAndJoin();
    }
    {
        boost::unique_lock<boost::shared_mutex> lock(s.worksLock);
        s.works.clear();
    }
    s.surplus.clear();
}

}  // namespace comm_method
