#include "keel/Clock.h"
#include "keel/WallClock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <ctime>
#include <thread>

using Keel::Clock::NowMs;

TEST(Clock, NowMsNeverGoesBackWithoutTestClock)
{
    int64_t previous = NowMs();
    for (int i = 0; i < 100000; ++i) {
        const int64_t now = NowMs();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(Clock, ScopedTestClockHoldsManualTimeUntilDestroyed)
{
    const int64_t before = NowMs();
    {
        Keel::ScopedTestClock clock;
        const int64_t start = NowMs();
        EXPECT_GE(start, before) << "starts at the real time, not in the past";
        EXPECT_EQ(NowMs(), start) << "does not move by itself";

        clock.set(1000);
        EXPECT_EQ(NowMs(), 1000);
        clock.advance(250);
        int64_t seenByOtherThread = 0;
        std::thread([&] { seenByOtherThread = NowMs(); }).join();
        EXPECT_EQ(seenByOtherThread, 1250);
        EXPECT_EQ(clock.reads(), 4) << "every read counts, on any thread";

        EXPECT_THROW(Keel::ScopedTestClock second, std::logic_error);
        EXPECT_EQ(NowMs(), 1250) << "a refused second clock changes nothing";
    }
    EXPECT_GE(NowMs(), before) << "back on the real clock";
}

TEST(WallClock, FollowsTheCalendarUnlessATestWallClockHoldsIt)
{
    const time_t before = time(nullptr);
    EXPECT_GE(Keel::WallClock::Now(), before);
    {
        Keel::ScopedTestClock monotonic;
        Keel::ScopedTestWallClock clock;
        EXPECT_EQ(Keel::WallClock::NowMs(), Keel::WallClock::NowMs()) << "does not move by itself";
        clock.set(86400500);
        EXPECT_EQ(Keel::WallClock::Now(), 86400);
        clock.advance(-1000);
        EXPECT_EQ(Keel::WallClock::Now(), 86399);
        clock.set(-1);
        EXPECT_EQ(Keel::WallClock::Now(), -1) << "whole seconds rounded down";
        monotonic.advance(5000);
        EXPECT_EQ(Keel::WallClock::NowMs(), -1) << "the monotonic test clock is another clock";
        EXPECT_THROW(Keel::ScopedTestWallClock second, std::logic_error);
    }
    EXPECT_GE(Keel::WallClock::Now(), before) << "back on the calendar";
}

TEST(Clock, ATestPauseCutsEveryPauseToItsBoundAndNestedOnesRestoreTheOuterBound)
{
    Keel::ScopedTestPause outer(1);
    Keel::Clock::Pause(3600 * 1000);  // would take an hour on the real clock
    {
        Keel::ScopedTestPause inner(0);
        Keel::Clock::Pause(3600 * 1000);
    }
    Keel::Clock::Pause(3600 * 1000);  // the outer bound again
    SUCCEED();
}
