#include "keel/Error.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using Keel::Error::ErrorCode;

TEST(LastError, IsKeptPerThread)
{
    // Both threads set their code, then wait until the other has set its own, then read.
    std::mutex mutex;
    std::condition_variable bothSet;
    int setCount = 0;
    ErrorCode seen[2];
    auto worker = [&](int index, ErrorCode code) {
        EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode()) << "a new thread starts at (0, 0)";
        if (index == 0) {
            Keel::Error::SetLastError(code);
        } else {
            Keel::Error::SetLastError(code.first, code.second);
        }
        std::unique_lock<std::mutex> lock(mutex);
        ++setCount;
        bothSet.notify_all();
        bothSet.wait(lock, [&] { return setCount == 2; });
        seen[index] = Keel::Error::GetLastError();
    };
    Keel::Error::SetLastError(9, 9);
    std::thread a(worker, 0, ErrorCode(60, 13001));
    std::thread b(worker, 1, ErrorCode(-1, 5));
    a.join();
    b.join();

    EXPECT_EQ(seen[0], ErrorCode(60, 13001));
    EXPECT_EQ(seen[1], ErrorCode(-1, 5));
    EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(9, 9));
    Keel::Error::SetLastError(ErrorCode());
}

TEST(LastError, ErrorCodeComparesBothNumbers)
{
    EXPECT_EQ(ErrorCode(), ErrorCode(0, 0));
    EXPECT_NE(ErrorCode(2, 7), ErrorCode(7, 2));
    EXPECT_NE(ErrorCode(2, 7), ErrorCode(2, 8));
    EXPECT_FALSE(ErrorCode(2, 7) != ErrorCode(2, 7));
}
