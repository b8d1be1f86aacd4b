#include "CommonMethod/PooledAllocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CommonMethod/InnerTask.h"

namespace {

struct Base {
    virtual ~Base() = default;
};

struct Visit : Base, comm_method::CPooledAllocation<Visit> {
    int64_t fields[6] = {1, 2, 3, 4, 5, 6};
};

// The same size as Visit, but a pool of its own.
struct Door : Base, comm_method::CPooledAllocation<Door> {
    int64_t fields[6] = {};
};

// A derived class of another size goes to the global heap.
struct BigVisit : Visit {
    char extra[256] = {};
};

struct Zeroed : comm_method::CPooledAllocation<Zeroed, true> {
    unsigned char bytes[40];
};

TEST(PooledAllocation, ChunksAreReusedWithinAClassAndNeverSharedAcrossClasses)
{
    static_assert(sizeof(Visit) == sizeof(Door), "equal sizes, so only the pools tell them apart");
    Base* first = new Visit;
    void* chunk = first;
    delete first;  // through the base: the chunk goes back to Visit's pool

    std::unique_ptr<Base> door(new Door);
    EXPECT_NE(static_cast<void*>(door.get()), chunk);
    std::unique_ptr<Base> again(new Visit);
    EXPECT_EQ(static_cast<void*>(again.get()), chunk);

    std::unique_ptr<Base> big(new BigVisit);
    EXPECT_EQ(static_cast<BigVisit*>(big.get())->fields[5], 6);
}

TEST(PooledAllocation, ManyObjectsComeAndGo)
{
    std::vector<std::unique_ptr<Visit>> visits;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i) {
            visits.emplace_back(new Visit);
        }
        EXPECT_EQ(visits.back()->fields[0], 1);
        visits.clear();
    }
}

TEST(PooledAllocation, ZeroFilledChunksHoldNoTraceOfTheirLastObject)
{
    void* raw = Zeroed::operator new(sizeof(Zeroed));
    std::memset(raw, 0xAB, sizeof(Zeroed));
    Zeroed::operator delete(raw, sizeof(Zeroed));

    void* reused = Zeroed::operator new(sizeof(Zeroed));
    ASSERT_EQ(reused, raw);
    const unsigned char zeros[sizeof(Zeroed)] = {};
    EXPECT_EQ(std::memcmp(reused, zeros, sizeof(Zeroed)), 0);
    Zeroed::operator delete(reused, sizeof(Zeroed));
}

}  // namespace
