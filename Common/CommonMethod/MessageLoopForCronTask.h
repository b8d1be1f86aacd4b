#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/PooledAllocation.h"
#include "keel/SingleBaseThread.h"
#include "keel/Singleton.h"

namespace comm_method {

// One registered periodic function of the cron loop.
class CCronTaskBase : public std::enable_shared_from_this<CCronTaskBase> {
public:
    explicit CCronTaskBase(std::function<void()> function);
    virtual ~CCronTaskBase() = default;

    CCronTaskBase(const CCronTaskBase&) = delete;
    CCronTaskBase& operator=(const CCronTaskBase&) = delete;

    // Asked by the cron thread at each tick, under the loop's lock; true means a run is to be
    // posted now, and the entry counts as running from then on.
    virtual bool isDue() = 0;

    // Posts one run of the function to the steal pool with the given queue level.
    void postRun(int level);

    const std::function<void()>& function() const { return function_; }

    // Keel::Clock::NowMs() of the entry's creation, then of the end of each run (or of the
    // moment a run was dropped); 0 while a run is queued or running.
    std::atomic<int64_t> lastRun;

private:
    std::function<void()> function_;
};

// The only kind of entry: the first run is due 10000 ms after creation, each later run the
// given interval after the end of the run before.
class CCronTask1 : public CCronTaskBase {
public:
    static constexpr int kFirstIntervalMs = 10000;

    CCronTask1(std::function<void()> function, int intervalMs);
    ~CCronTask1() override = default;

    bool isDue() override;

    int interval;      // the wait now in force
    int nextInterval;  // the wait from the second run on
};

// One run of a cron entry on the steal pool: stealable, keyed by this class, so all runs share
// one queue. The entry is due again only after the run: at its end, or, when the pool drops the
// run (OnTimeout, or deletion without a run), at the moment of the drop.
class CCronInnerTask : public CInnerTask, public CPooledAllocation<CCronInnerTask> {
public:
    CCronInnerTask(int level, std::function<void()> function, std::shared_ptr<CCronTaskBase> owner);
    ~CCronInnerTask() override;

    // Calls the function, then sets the entry's lastRun to now.
    void Exec() override;
    void OnTimeout() override;

private:
    std::function<void()> function_;
    std::shared_ptr<CCronTaskBase> owner_;
    bool settled_ = false;  // the entry's lastRun has been set again
};

// The cron loop: a thread that ticks every tickMs milliseconds; at each tick every entry that is
// due has one run posted to the steal pool (CThreadPoolForInnerTask), so the functions never run
// on the cron thread and one entry never runs twice at once.
//
// The process-wide loop is Keel::CSingleton<CMessageLoopForCronTask>::Instance(). addTask from
// any thread, also before start; start and EndThread from the owning thread.
class CMessageLoopForCronTask : public Keel::CSingleBaseThread,
                                public Keel::CNonThreadSafe,
                                public Keel::CSingleton<CMessageLoopForCronTask>,
                                public Keel::CNoncopyable {
public:
    // Keeps level for the run tasks and begins the ticking thread; false when it cannot begin.
    bool start(int level, int tickMs);

    // Registers fun to run every intervalMs milliseconds, the first time 10000 ms from now
    // whatever intervalMs says. Returns the entry's id: 1, 2, ... Entries stay for the loop's
    // life.
    int addTask(std::function<void()> fun, int intervalMs);

    // One tick: posts a run of every due entry, in id order. Always true.
    bool tick() override;

protected:
    friend class Keel::CSingleton<CMessageLoopForCronTask>;
    CMessageLoopForCronTask() = default;
    ~CMessageLoopForCronTask() override;

    std::mutex mutex_;  // guards tasks_, held for a whole tick
    std::map<int, std::shared_ptr<CCronTaskBase>> tasks_;
    int level_ = 2;
    int lastId_ = 0;
};

}  // namespace comm_method
