#include "CommonMethod/MessageLoopForCronTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "keel/Clock.h"
#include "keel/ThreadProbe.h"

namespace {

using comm_method::CCronInnerTask;
using comm_method::CCronTask1;
using comm_method::CMessageLoopForCronTask;

// A loop of the test's own (the process-wide one keeps its entries for good), with its entries
// in view.
class CronLoop : public CMessageLoopForCronTask {
public:
    std::shared_ptr<comm_method::CCronTaskBase> entry(int id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return tasks_.at(id);
    }
    ~CronLoop() override { EndThread(); }
};

TEST(CronEntry, FirstRunAfterTenSecondsThenTheGivenIntervalFromTheEndOfEachRun)
{
    Keel::ScopedTestClock clock;
    const int64_t created = Keel::Clock::NowMs();
    auto entry = std::make_shared<CCronTask1>([] {}, 3000);
    EXPECT_EQ(entry->lastRun, created);

    clock.advance(9999);
    EXPECT_FALSE(entry->isDue());
    clock.advance(1);
    EXPECT_TRUE(entry->isDue());
    EXPECT_EQ(entry->lastRun, 0);
    clock.advance(60000);
    EXPECT_FALSE(entry->isDue()) << "never due while its run is queued or running";

    CCronInnerTask run(2, [] {}, entry);
    run.Exec();
    const int64_t ended = Keel::Clock::NowMs();
    EXPECT_EQ(entry->lastRun, ended);

    clock.advance(2999);
    EXPECT_FALSE(entry->isDue());
    clock.advance(1);
    EXPECT_TRUE(entry->isDue());
}

TEST(CronEntry, ARunThatIsDroppedMakesItsEntryDueAgainOneIntervalLater)
{
    enum class Drop { Refused, DeletedUnrun, Threw };
    struct Row {
        const char* name;
        Drop drop;
    };
    const Row rows[] = {
        {"refused by a full queue (OnTimeout)", Drop::Refused},
        {"deleted unrun at stop", Drop::DeletedUnrun},
        {"function threw", Drop::Threw},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Keel::ScopedTestClock clock;
        auto entry = std::make_shared<CCronTask1>([] { throw std::runtime_error("no database"); }, 1000);
        clock.advance(10000);
        ASSERT_TRUE(entry->isDue());

        clock.advance(400);
        auto* run = new CCronInnerTask(2, entry->function(), entry);
        if (row.drop == Drop::Refused) {
            run->OnTimeout();
        } else if (row.drop == Drop::Threw) {
            EXPECT_THROW(run->Exec(), std::runtime_error);
        }
        delete run;
        const int64_t dropped = Keel::Clock::NowMs();
        EXPECT_EQ(entry->lastRun, dropped);

        clock.advance(999);
        EXPECT_FALSE(entry->isDue());
        clock.advance(1);
        EXPECT_TRUE(entry->isDue());
    }
}

TEST(CronEntry, RunsAreStealableTasksOfTheLoopLevel)
{
    auto entry = std::make_shared<CCronTask1>([] {}, 1000);
    CCronInnerTask run(2, [] {}, entry);
    EXPECT_EQ(run.settings().level, 2);
    EXPECT_TRUE(run.settings().stealable);
    EXPECT_TRUE(run.settings().name.empty());
    run.Exec();
}

TEST(CronEntry, IdsCountFromOne)
{
    CronLoop loop;
    EXPECT_EQ(loop.addTask([] {}, 10000), 1);
    EXPECT_EQ(loop.addTask([] {}, 3000), 2);
}

class CronConcurrency : public ::testing::Test {
protected:
    void SetUp() override { pool().start(2); }
    void TearDown() override { pool().stop(); }
    static comm_method::CThreadPoolForInnerTask& pool()
    {
        return Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance();
    }
};

TEST_F(CronConcurrency, TicksPostDueEntriesToTheStealPoolAndNeverWhileTheyRun)
{
    Keel::ScopedTestClock clock;
    const int64_t created = Keel::Clock::NowMs();
    CronLoop loop;
    std::atomic<int> calls{0};
    probe::Gate secondRun;
    const int id = loop.addTask(
        [&] {
            if (++calls == 2) {
                secondRun.pass();
            }
        },
        3000);
    auto entry = loop.entry(id);

    clock.advance(9999);
    loop.tick();
    EXPECT_EQ(entry->lastRun, created) << "nothing posted before the first 10000 ms";

    clock.advance(1);
    loop.tick();
    ASSERT_TRUE(support::eventually([&] { return calls == 1 && entry->lastRun != 0; }));
    EXPECT_EQ(entry->lastRun, created + 10000);

    // The second run takes ten seconds of the clock; ticks meanwhile post nothing.
    clock.advance(3000);
    loop.tick();
    ASSERT_TRUE(secondRun.awaitArrivals(1));
    clock.advance(10000);
    loop.tick();
    EXPECT_EQ(entry->lastRun, 0);
    secondRun.open();
    ASSERT_TRUE(support::eventually([&] { return entry->lastRun != 0; }));
    const int64_t secondEnd = created + 23000;
    EXPECT_EQ(entry->lastRun, secondEnd);

    // The next run counts from the end of the last one.
    clock.advance(2999);
    loop.tick();
    EXPECT_EQ(entry->lastRun, secondEnd);
    clock.advance(1);
    loop.tick();
    ASSERT_TRUE(support::eventually([&] { return calls == 3 && entry->lastRun != 0; }));
}

TEST_F(CronConcurrency, TheLoopThreadTicksFromStartToEndThread)
{
    Keel::ScopedTestClock clock;
    CronLoop loop;
    std::atomic<int> calls{0};
    loop.addTask([&] { ++calls; }, 1000);
    ASSERT_TRUE(loop.start(2, 1));
    clock.advance(10000);
    ASSERT_TRUE(support::eventually([&] { return calls == 1; }));
    loop.EndThread();
    EXPECT_FALSE(loop.IsRunning());
}

}  // namespace
