#include "keel/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

std::atomic<int> g_constructions{0};

// Shaped like the system's managers: derives from its own singleton and is not copyable, and
// takes a while to construct so that concurrent first callers overlap.
class SlowManager : public Keel::CSingleton<SlowManager>, public Keel::CNoncopyable {
    friend class Keel::CSingleton<SlowManager>;
    SlowManager()
    {
        ++g_constructions;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

public:
    int value = 42;
};

static_assert(!std::is_copy_constructible<SlowManager>::value, "CNoncopyable forbids copies");
static_assert(!std::is_copy_assignable<SlowManager>::value, "CNoncopyable forbids assignment");

}  // namespace

TEST(Singleton, ConcurrentFirstUseCreatesOneInstance)
{
    std::atomic<bool> go{false};
    std::vector<SlowManager*> seen(16, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            seen[i] = &SlowManager::Instance();
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(g_constructions.load(), 1);
    for (SlowManager* instance : seen) {
        EXPECT_EQ(instance, &SlowManager::Instance());
    }
    EXPECT_EQ(SlowManager::Instance().value, 42);
}
