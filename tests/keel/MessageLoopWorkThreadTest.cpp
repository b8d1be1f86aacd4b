#include "keel/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "keel/LogCapture.h"
#include "keel/ThreadProbe.h"

namespace {

// What happened to the probe tasks of one test.
struct Journal {
    std::mutex mutex;
    std::vector<int> ran;  // task numbers in run order
    std::vector<std::thread::id> threads;
    std::atomic<int> cancelled{0};
    std::atomic<int> deleted{0};

    std::vector<int> runOrder()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ran;
    }
};

class ProbeTask : public Keel::CCancelableTask {
public:
    ProbeTask(Journal& journal, int number, probe::Gate* gate = nullptr)
        : journal_(journal), number_(number), gate_(gate)
    {
    }
    ~ProbeTask() override { ++journal_.deleted; }

    void Run() override
    {
        if (gate_ != nullptr) {
            gate_->pass();
        }
        std::lock_guard<std::mutex> lock(journal_.mutex);
        journal_.ran.push_back(number_);
        journal_.threads.push_back(std::this_thread::get_id());
    }
    void Cancel() override { ++journal_.cancelled; }

private:
    Journal& journal_;
    int number_;
    probe::Gate* gate_;
};

class ThrowingTask : public Keel::CTask {
public:
    void Run() override { throw std::runtime_error("no disk"); }
};

TEST(MessageLoopConcurrency, RunsTasksOnceEachInPostingOrderOnItsOwnThread)
{
    Keel::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Journal journal;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(loop.PostTask(new ProbeTask(journal, i)));
    }
    ASSERT_TRUE(support::eventually([&] { return journal.deleted == 200; }));

    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(journal.runOrder(), expected);
    std::lock_guard<std::mutex> lock(journal.mutex);
    for (const auto& id : journal.threads) {
        EXPECT_EQ(id, journal.threads.front());
    }
    EXPECT_NE(journal.threads.front(), std::this_thread::get_id());
    EXPECT_EQ(journal.cancelled, 0);
}

TEST(MessageLoopConcurrency, StopFinishesTheRunningTaskAndCancelsTheQueuedOnes)
{
    Keel::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Journal journal;
    probe::Gate gate;
    loop.PostTask(new ProbeTask(journal, 0, &gate));
    ASSERT_TRUE(gate.awaitArrivals(1));
    for (int i = 1; i <= 3; ++i) {
        loop.PostTask(new ProbeTask(journal, i));
    }

    std::thread stopper([&] { loop.Stop(); });
    // Posts are refused (and the task cancelled and deleted) once Stop has begun.
    ASSERT_TRUE(support::eventually([&] { return !loop.PostTask(new ProbeTask(journal, 99)); }));
    gate.open();
    stopper.join();

    EXPECT_EQ(journal.runOrder(), std::vector<int>{0});
    EXPECT_GE(journal.cancelled, 4);
    EXPECT_EQ(journal.deleted, journal.cancelled + 1);
    EXPECT_FALSE(loop.IsRunning());
}

TEST(MessageLoopConcurrency, RefusesPostsWhileNotRunningAndRunsAgainAfterRestart)
{
    Keel::CMessageLoopWorkThread loop;
    Journal journal;
    EXPECT_FALSE(loop.PostTask(new ProbeTask(journal, 0)));
    EXPECT_EQ(journal.cancelled, 1);
    EXPECT_EQ(journal.deleted, 1);

    ASSERT_TRUE(loop.Start());
    loop.Stop();
    ASSERT_TRUE(loop.Start());
    EXPECT_TRUE(loop.PostTask(new ProbeTask(journal, 1)));
    ASSERT_TRUE(support::eventually([&] { return journal.deleted == 2; }));
    EXPECT_EQ(journal.runOrder(), std::vector<int>{1});
}

TEST(MessageLoopConcurrency, ATaskThatThrowsIsLoggedAndTheLoopGoesOn)
{
    Keel::LogCapture capture;
    Keel::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Journal journal;
    loop.PostTask(new ThrowingTask);
    loop.PostTask(new ProbeTask(journal, 1));
    ASSERT_TRUE(support::eventually([&] { return journal.deleted == 1; }));
    EXPECT_EQ(journal.runOrder(), std::vector<int>{1});
    EXPECT_TRUE(capture.has(Keel::LogLevel::Error, "Message loop task threw an exception.What[no disk]"));
}

TEST(MessageLoopConcurrency, NotifyLoopIsOneProcessWideLoop)
{
    auto& loop = Keel::CMessageLoopForNotify::Instance();
    EXPECT_EQ(&loop, &Keel::CMessageLoopForNotify::Instance());
    ASSERT_TRUE(loop.Start());
    Journal journal;
    loop.PostTask(new ProbeTask(journal, 7));
    ASSERT_TRUE(support::eventually([&] { return journal.deleted == 1; }));
    loop.Stop();
    EXPECT_EQ(journal.runOrder(), std::vector<int>{7});
}

}  // namespace
