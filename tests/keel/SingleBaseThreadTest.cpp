#include "keel/SingleBaseThread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/Patience.h"

namespace {

class Ticker : public Keel::CSingleBaseThread {
public:
    explicit Ticker(int lastTick = 0) : lastTick_(lastTick) {}
    ~Ticker() override { EndThread(); }

    std::atomic<int> ticks{0};
    std::atomic<int> ticksAtBodyEnd{-1};  // the count when the thread body last returned

protected:
    void threadProc() override
    {
        CSingleBaseThread::threadProc();
        ticksAtBodyEnd = ticks.load();
    }
    bool tick() override
    {
        const int n = ++ticks;
        return lastTick_ == 0 || n < lastTick_;
    }

private:
    int lastTick_;
};

// A thread body with a loop of its own, as the download manager has.
class OwnLoop : public Keel::CSingleBaseThread {
public:
    ~OwnLoop() override
    {
        stop = true;
        EndThread();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};

protected:
    void threadProc() override
    {
        while (!stop) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST(SingleBaseThreadConcurrency, TicksUntilEndThreadAndNotAfter)
{
    Ticker ticker;
    ASSERT_TRUE(ticker.BeginThread(1));
    EXPECT_FALSE(ticker.BeginThread(1));
    ASSERT_TRUE(support::eventually([&] { return ticker.ticks >= 3; }));
    ticker.EndThread();
    EXPECT_FALSE(ticker.IsRunning());
    // The body has returned before EndThread did, and no tick came after it returned.
    EXPECT_GE(ticker.ticksAtBodyEnd, 3);
    EXPECT_EQ(ticker.ticks, ticker.ticksAtBodyEnd);
}

TEST(SingleBaseThreadConcurrency, EndThreadCutsTheTickPauseShort)
{
    Ticker ticker;
    ASSERT_TRUE(ticker.BeginThread(3600 * 1000));
    ASSERT_TRUE(support::eventually([&] { return ticker.ticks == 1; }));
    ticker.EndThread();  // would wait an hour if the pause were not cut short
    EXPECT_EQ(ticker.ticks, 1);
}

TEST(SingleBaseThreadConcurrency, ATickAnsweringFalseEndsTheThreadWhichCanBeginAgain)
{
    Ticker ticker(2);
    ASSERT_TRUE(ticker.BeginThread(1));
    ASSERT_TRUE(support::eventually([&] { return !ticker.IsRunning(); }));
    EXPECT_EQ(ticker.ticks, 2);
    ASSERT_TRUE(ticker.BeginThread(1));
    ASSERT_TRUE(support::eventually([&] { return !ticker.IsRunning(); }));
    EXPECT_EQ(ticker.ticks, 3);
}

TEST(SingleBaseThreadConcurrency, EndThreadWaitsForAThreadBodyOfItsOwn)
{
    OwnLoop loop;
    ASSERT_TRUE(loop.BeginThread(10));
    ASSERT_TRUE(support::eventually([&] { return loop.rounds > 0; }));
    loop.stop = true;
    loop.EndThread();
    EXPECT_FALSE(loop.IsRunning());
}

}  // namespace
