#include "CommonMethod/ThreadPoolForNetTask.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "TaskLedger.h"
#include "keel/Clock.h"
#include "keel/LogCapture.h"

namespace {

using comm_method::CNetTask;
using comm_method::CThreadPoolDelegateModel;
using probe::TaskLedger;

// A request task that reports to a ledger and may park at a gate or throw.
class ProbeNetTask : public CNetTask {
public:
    ProbeNetTask(TaskLedger& ledger, int number, const std::string& name, probe::Gate* gate = nullptr)
        : CNetTask(name), ledger_(ledger), number_(number), gate_(gate)
    {
    }
    ProbeNetTask(TaskLedger& ledger, int number, const std::string& name, int timeoutMs)
        : CNetTask(name, timeoutMs), ledger_(ledger), number_(number), gate_(nullptr)
    {
    }
    ~ProbeNetTask() override { ledger_.deleted(number_); }

    void OnTimeout() override { ledger_.timeout(number_); }
    void Exec() override
    {
        ledger_.exec(number_);
        if (gate_ != nullptr) {
            gate_->pass();
        }
        if (throws) {
            throw std::runtime_error("database is locked");
        }
    }

    bool throws = false;

private:
    TaskLedger& ledger_;
    int number_;
    probe::Gate* gate_;
};

class NetPoolConcurrency : public ::testing::Test {
protected:
    // Posts task 0, named name, which holds a worker until gate_ opens.
    void holdAWorker(const std::string& name = "hold")
    {
        ASSERT_TRUE(pool_.post(new ProbeNetTask(ledger_, 0, name, &gate_)));
        ASSERT_TRUE(gate_.awaitArrivals(1));
    }

    void TearDown() override
    {
        gate_.open();
        pool_.stop();
    }

    TaskLedger ledger_;
    probe::Gate gate_;
    CThreadPoolDelegateModel pool_;  // last, so it goes first
};

TEST(NetTask, ConstructorsNameTheTaskAndStampItsCreation)
{
    Keel::ScopedTestClock clock;
    clock.set(5000);
    struct Task : CNetTask {
        using CNetTask::CNetTask;
        void Exec() override {}
    };
    Task byUrl("/Orbit/v1/visitorManagement/appointment", "POST_GET");
    Task byName("refresh");
    Task limited("refresh", 250);

    EXPECT_EQ(byUrl.name(), "/Orbit/v1/visitorManagement/appointmentPOST_GET");
    EXPECT_EQ(byUrl.timeout(), 60000);
    EXPECT_EQ(byName.timeout(), 60000);
    EXPECT_EQ(limited.timeout(), 250);
    EXPECT_EQ(byUrl.enqueuedAt(), 5000);
}

TEST(NetPool, TasksPostedToAPoolThatNeverStartedAreDeletedUnrunWithIt)
{
    TaskLedger ledger;
    {
        CThreadPoolDelegateModel pool;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(pool.post(new ProbeNetTask(ledger, i, "a")));
        }
    }
    EXPECT_EQ(ledger.totalDeletions(), 3);
    EXPECT_TRUE(ledger.starts().empty());
}

TEST_F(NetPoolConcurrency, StartSplitsTheWorkersIntoTwoGroups)
{
    struct Row {
        const char* name;
        int threads, maxPending, firstGroup;
        int result, exclusive, shared;
    };
    const Row rows[] = {
        {"service settings", 8, 0, 0, 0, 4, 4},
        {"odd count rounds the first group down", 5, 0, 0, 0, 2, 3},
        {"first group larger than the pool", 3, 0, 7, 0, 1, 2},
        {"first group as given", 4, 0, 3, 0, 3, 1},
        {"no threads", 0, 0, 0, -1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CThreadPoolDelegateModel pool;
        EXPECT_EQ(pool.start(row.threads, row.maxPending, row.firstGroup), row.result);
        EXPECT_EQ(pool.workerCount(0), row.exclusive);
        EXPECT_EQ(pool.workerCount(1), row.shared);
        if (row.result == 0) {
            EXPECT_EQ(pool.start(row.threads, row.maxPending, row.firstGroup), 1);
        }
    }

    // A stopped pool starts again with new workers.
    ASSERT_EQ(pool_.start(2, 0, 0), 0);
    pool_.stop();
    EXPECT_EQ(pool_.workerCount(0) + pool_.workerCount(1), 0);
    ASSERT_EQ(pool_.start(2, 0, 0), 0);
    EXPECT_TRUE(pool_.post(new ProbeNetTask(ledger_, 1, "a")));
    ASSERT_TRUE(ledger_.awaitDeletions(1));
    EXPECT_EQ(ledger_.execs(1), 1);
}

TEST_F(NetPoolConcurrency, SameNameRunsOnTheExclusiveAndASharedWorkerAtOnce)
{
    ASSERT_EQ(pool_.start(2, 0, 1), 0);
    pool_.post(new ProbeNetTask(ledger_, 1, "/door/openPOST", &gate_));
    pool_.post(new ProbeNetTask(ledger_, 2, "/door/openPOST", &gate_));
    EXPECT_TRUE(gate_.awaitArrivals(2));
    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(2));
}

TEST_F(NetPoolConcurrency, ABusyNameIsDeferredSoThatOtherNamesGoFirst)
{
    ASSERT_EQ(pool_.start(2, 0, 2), 0);  // exclusive workers only
    holdAWorker("visitorPOST");
    pool_.post(new ProbeNetTask(ledger_, 1, "visitorPOST"));
    pool_.post(new ProbeNetTask(ledger_, 2, "doorPOST"));

    // The task behind the busy name runs on the second exclusive worker; the busy name waits.
    ASSERT_TRUE(ledger_.awaitDeletionOf(2));
    EXPECT_EQ(ledger_.execs(1), 0);

    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(3));
    EXPECT_EQ(ledger_.execs(1), 1);
    EXPECT_GT(ledger_.startOrder(1), ledger_.startOrder(2));
}

TEST_F(NetPoolConcurrency, ATaskWaitsForAnIdleWorkerInsteadOfQueueingBehindARunningOne)
{
    ASSERT_EQ(pool_.start(2, 0, 1), 0);
    holdAWorker("a");
    probe::Gate quick;
    pool_.post(new ProbeNetTask(ledger_, 1, "b", &quick));
    ASSERT_TRUE(quick.awaitArrivals(1));
    pool_.post(new ProbeNetTask(ledger_, 2, "c"));

    quick.open();
    // Task 2 runs on the worker that became free, while task 0 still holds the other.
    EXPECT_TRUE(ledger_.awaitDeletionOf(2));
    EXPECT_EQ(ledger_.deletions(0), 0);
    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(3));
}

TEST_F(NetPoolConcurrency, EveryAcceptedTaskRunsOnceUpToThePendingLimit)
{
    ASSERT_EQ(pool_.start(1, 3, 0), 0);
    holdAWorker();

    // Nothing can be placed now: pending goes 0, 1, 2, 3 (all accepted), then 4 is over.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(pool_.post(new ProbeNetTask(ledger_, i, "t" + std::to_string(i)))) << i;
    }
    EXPECT_FALSE(pool_.post(new ProbeNetTask(ledger_, 5, "t5")));
    EXPECT_EQ(ledger_.deletions(5), 1);
    EXPECT_EQ(ledger_.execs(5) + ledger_.timeouts(5), 0);

    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(6));
    for (int i = 0; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ledger_.execs(i) + ledger_.timeouts(i), 1);
        EXPECT_EQ(ledger_.deletions(i), 1);
    }
    EXPECT_TRUE(pool_.post(new ProbeNetTask(ledger_, 6, "after")));
    ASSERT_TRUE(ledger_.awaitDeletions(7));
}

TEST_F(NetPoolConcurrency, WaitCountsFromConstructionAgainstTheTimeLimit)
{
    struct Row {
        const char* name;
        int timeoutMs;
        int waitedMs;
        bool runs;
    };
    const Row rows[] = {
        {"no limit", 0, 1000000, true},
        {"negative limit", -1, 1000000, true},
        {"waited exactly the limit", 60000, 60000, true},
        {"waited one over the limit", 60000, 60001, false},
    };
    Keel::ScopedTestClock clock;
    ASSERT_EQ(pool_.start(2, 0, 0), 0);
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++number;
        auto* task = new ProbeNetTask(ledger_, number, row.name, row.timeoutMs);
        clock.advance(row.waitedMs);
        ASSERT_TRUE(pool_.post(task));
        ASSERT_TRUE(ledger_.awaitDeletionOf(number));
        EXPECT_EQ(ledger_.execs(number), row.runs ? 1 : 0);
        EXPECT_EQ(ledger_.timeouts(number), row.runs ? 0 : 1);
    }
}

TEST_F(NetPoolConcurrency, StopDeletesUnplacedTasksOnceAndLetsTheRunningOneFinish)
{
    ASSERT_EQ(pool_.start(1, 0, 0), 0);
    holdAWorker();
    for (int i = 1; i <= 5; ++i) {
        pool_.post(new ProbeNetTask(ledger_, i, "t"));
    }

    std::thread stopper([&] { pool_.stop(); });
    ASSERT_TRUE(ledger_.awaitDeletions(5));  // dropped while the running task still holds its worker
    EXPECT_EQ(ledger_.deletions(0), 0);
    gate_.open();
    stopper.join();

    EXPECT_EQ(ledger_.execs(0), 1);
    EXPECT_EQ(ledger_.deletions(0), 1);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ledger_.execs(i) + ledger_.timeouts(i), 0);
        EXPECT_EQ(ledger_.deletions(i), 1);
    }

    EXPECT_FALSE(pool_.post(new ProbeNetTask(ledger_, 6, "late")));
    EXPECT_EQ(ledger_.deletions(6), 1);
    EXPECT_EQ(ledger_.execs(6), 0);
}

TEST_F(NetPoolConcurrency, ATaskThatThrowsIsLoggedAndDeletedAndItsWorkerGoesOn)
{
    Keel::LogCapture capture;
    ASSERT_EQ(pool_.start(1, 0, 0), 0);
    auto* failing = new ProbeNetTask(ledger_, 1, "/visitor/addPOST");
    failing->throws = true;
    pool_.post(failing);
    pool_.post(new ProbeNetTask(ledger_, 2, "/visitor/addPOST"));
    ASSERT_TRUE(ledger_.awaitDeletions(2));
    EXPECT_EQ(ledger_.execs(2), 1);
    EXPECT_TRUE(capture.has(Keel::LogLevel::Error,
                            "Task threw an exception.Step[Exec] Task[/visitor/addPOST] What[database is locked]"));
}

}  // namespace
