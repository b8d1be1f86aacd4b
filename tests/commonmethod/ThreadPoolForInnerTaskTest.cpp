#include "CommonMethod/ThreadPoolForInnerTask.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TaskLedger.h"
#include "keel/LogCapture.h"

namespace steal_test {

using comm_method::CInnerTask;
using comm_method::CThreadPoolStealModel;
using Ledger = probe::TaskLedger;

// A task class per tag, so that each tag gets its own queue when the task has no name.
template <int Tag>
class ProbeTask : public CInnerTask {
public:
    ProbeTask(Ledger& ledger, int number, probe::Gate* gate = nullptr) : ledger_(ledger), number_(number), gate_(gate)
    {
    }
    ProbeTask(Ledger& ledger, int number, probe::Gate* gate, int level, bool stealable, const std::string& name)
        : CInnerTask(level, stealable, name), ledger_(ledger), number_(number), gate_(gate)
    {
    }
    ~ProbeTask() override { ledger_.deleted(number_); }

    void Exec() override
    {
        ledger_.exec(number_);
        if (gate_ != nullptr) {
            gate_->pass();
        }
        if (throws) {
            throw std::runtime_error("device offline");
        }
        ledger_.finished(number_);
    }
    void OnTimeout() override { ledger_.timeout(number_); }

    bool throws = false;

private:
    Ledger& ledger_;
    int number_;
    probe::Gate* gate_;
};

using LpcLike = ProbeTask<1>;
using NotifyLike = ProbeTask<2>;

constexpr int kQueueLimit = 10000;

class StealPoolConcurrency : public ::testing::Test {
protected:
    // Posts task 0 of class LpcLike, which holds its queue's thread until gate_ opens.
    void holdTheQueue()
    {
        pool_.post(new LpcLike(ledger_, 0, &gate_));
        ASSERT_TRUE(gate_.awaitArrivals(1));
    }

    void TearDown() override
    {
        gate_.open();
        pool_.stop();
    }

    Ledger ledger_{kQueueLimit + 3};
    probe::Gate gate_;
    CThreadPoolStealModel pool_;  // last, so it goes first
};

TEST_F(StealPoolConcurrency, EachClassRunsInOrderOnOneThreadWhileAnotherClassRunsAtOnce)
{
    pool_.start(2);
    holdTheQueue();
    pool_.post(new LpcLike(ledger_, 1));
    pool_.post(new LpcLike(ledger_, 2));
    pool_.post(new NotifyLike(ledger_, 3));

    // The other class is not held up by the parked one, and the two surplus threads leave the
    // parked class's (not stealable) queue alone.
    ASSERT_TRUE(ledger_.awaitDeletionOf(3));
    EXPECT_EQ(ledger_.execs(1) + ledger_.execs(2), 0);

    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(4));
    std::vector<int> order;
    std::thread::id lpcThread;
    for (const auto& start : ledger_.starts()) {
        if (start.task == 3) {
            continue;
        }
        order.push_back(start.task);
        if (start.task == 0) {
            lpcThread = start.thread;
        }
        EXPECT_EQ(start.thread, lpcThread);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    std::vector<int> lpcEnds;
    for (int task : ledger_.ends()) {
        if (task != 3) {
            lpcEnds.push_back(task);
        }
    }
    EXPECT_EQ(lpcEnds, (std::vector<int>{0, 1, 2}));
}

TEST_F(StealPoolConcurrency, TheQueueKeyIsTheNameSettingOrElseTheClass)
{
    struct Row {
        const char* name;
        bool sameClass;
        const char* firstName;
        const char* secondName;
        bool shareQueue;
    };
    const Row rows[] = {
        {"same class, no names", true, "", "", true},
        {"two classes, no names", false, "", "", false},
        {"two classes, one name", false, "getDeviceList", "getDeviceList", true},
        {"one class, two names", true, "getDeviceList", "getUserList", false},
    };
    pool_.start(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ledger ledger(3);
        probe::Gate gate;
        pool_.post(new LpcLike(ledger, 0, &gate, 1, false, row.firstName));
        ASSERT_TRUE(gate.awaitArrivals(1));
        if (row.sameClass) {
            pool_.post(new LpcLike(ledger, 1, nullptr, 1, false, row.secondName));
        } else {
            pool_.post(new NotifyLike(ledger, 1, nullptr, 1, false, row.secondName));
        }
        if (row.shareQueue) {
            // A marker on a queue of its own, posted after the second task, has run while the
            // second still waits behind the parked first.
            pool_.post(new ProbeTask<3>(ledger, 2));
            ASSERT_TRUE(ledger.awaitDeletionOf(2));
            EXPECT_EQ(ledger.execs(1), 0);
        } else {
            EXPECT_TRUE(ledger.awaitDeletionOf(1));
        }
        gate.open();
        ASSERT_TRUE(support::eventually([&] { return ledger.deletions(0) == 1 && ledger.deletions(1) == 1; }));
    }
}

TEST_F(StealPoolConcurrency, TheFirstTaskOfAKeyDecidesTheThreadsOfItsQueue)
{
    pool_.start(1);
    // Level 3, not stealable: three threads of the queue's own.
    pool_.post(new LpcLike(ledger_, 0, &gate_, 3, false, ""));
    // Later tasks of the key join that queue whatever their own level says.
    pool_.post(new LpcLike(ledger_, 1, &gate_, 1, false, ""));
    pool_.post(new LpcLike(ledger_, 2, &gate_, 1, false, ""));
    EXPECT_TRUE(gate_.awaitArrivals(3));
    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(3));
}

TEST_F(StealPoolConcurrency, SurplusThreadsTakeWorkFromStealableQueues)
{
    pool_.start(2);
    // Stealable, one thread of its own: the own thread and both surplus threads run at once.
    for (int i = 0; i < 3; ++i) {
        pool_.post(new LpcLike(ledger_, i, &gate_, 1, true, ""));
    }
    EXPECT_TRUE(gate_.awaitArrivals(3));
    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(3));
}

TEST_F(StealPoolConcurrency, AQueueHoldingMoreThanTenThousandRefusesTheNextTask)
{
    constexpr int kQueued = kQueueLimit + 1;  // accepted: each found at most 10000 ahead of it
    pool_.start(1);
    holdTheQueue();
    for (int i = 1; i <= kQueued; ++i) {
        pool_.post(new LpcLike(ledger_, i));
    }
    const int refused = kQueued + 1;
    pool_.post(new LpcLike(ledger_, refused));
    ASSERT_TRUE(ledger_.awaitDeletionOf(refused));
    EXPECT_EQ(ledger_.timeouts(refused), 1);
    EXPECT_EQ(ledger_.execs(refused), 0);

    gate_.open();
    ASSERT_TRUE(ledger_.awaitDeletions(kQueued + 2));
    for (int i = 0; i <= kQueued; ++i) {
        ASSERT_EQ(ledger_.execs(i), 1) << i;
        ASSERT_EQ(ledger_.timeouts(i), 0) << i;
        ASSERT_EQ(ledger_.deletions(i), 1) << i;
    }
}

TEST_F(StealPoolConcurrency, StopLetsRunningTasksFinishAndDeletesQueuedOnesUnrun)
{
    pool_.start(1);
    holdTheQueue();
    for (int i = 1; i <= 3; ++i) {
        pool_.post(new LpcLike(ledger_, i));
    }
    // Sorted into the queue before the stop.
    pool_.post(new ProbeTask<3>(ledger_, 4));
    ASSERT_TRUE(ledger_.awaitDeletionOf(4));

    std::thread stopper([&] { pool_.stop(); });
    ASSERT_TRUE(support::eventually([&] { return ledger_.totalDeletions() == 4; }));
    EXPECT_EQ(ledger_.deletions(0), 0);
    gate_.open();
    stopper.join();

    EXPECT_EQ(ledger_.execs(0), 1);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ledger_.execs(i) + ledger_.timeouts(i), 0);
        EXPECT_EQ(ledger_.deletions(i), 1);
    }
}

TEST_F(StealPoolConcurrency, TasksPostedAfterStopWaitForTheNextStartOrDieWithThePool)
{
    {
        CThreadPoolStealModel pool;
        pool.start(1);
        pool.stop();
        pool.post(new LpcLike(ledger_, 0));
        pool.start(1);
        ASSERT_TRUE(ledger_.awaitDeletionOf(0));
        EXPECT_EQ(ledger_.execs(0), 1);

        pool.stop();
        pool.post(new LpcLike(ledger_, 1));
    }
    EXPECT_EQ(ledger_.deletions(1), 1);
    EXPECT_EQ(ledger_.execs(1), 0);
}

TEST_F(StealPoolConcurrency, ATaskThatThrowsIsLoggedAndDeletedAndItsQueueGoesOn)
{
    Keel::LogCapture capture;
    pool_.start(1);
    auto* failing = new LpcLike(ledger_, 0);
    failing->throws = true;
    pool_.post(failing);
    pool_.post(new LpcLike(ledger_, 1));
    ASSERT_TRUE(ledger_.awaitDeletions(2));
    EXPECT_EQ(ledger_.execs(1), 1);
    EXPECT_TRUE(capture.has(Keel::LogLevel::Error,
                            "Task threw an exception.Step[Exec] Task[steal_test::ProbeTask<1>] What[device offline]"));
}

}  // namespace steal_test
