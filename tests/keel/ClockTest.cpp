#include "keel/Clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

        EXPECT_THROW(Keel::ScopedTestClock second, std::logic_error);
        EXPECT_EQ(NowMs(), 1250) << "a refused second clock changes nothing";
    }
    EXPECT_GE(NowMs(), before) << "back on the real clock";
}
