#include "host/DelayedReplies.h"

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "HostTestKit.h"
#include "keel/Clock.h"

namespace {

using frameworkhost::CDelayedReplies;

// Records what the delayed replies send.
struct SentLog {
    std::mutex mutex;
    std::vector<int32_t> ids;
    void add(int32_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ids.push_back(id);
    }
    std::vector<int32_t> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ids;
    }
};

ipcbridge::tag_LPCReplyData replyNumbered(int32_t id)
{
    ipcbridge::tag_LPCReplyData reply;
    reply.id1 = id;
    return reply;
}

TEST(DelayedReplies, SendsEachReplyOnlyOnceItIsDueOnTheHostClock)
{
    Keel::ScopedTestClock clock;
    SentLog sent;
    CDelayedReplies delayed;
    delayed.start([&sent](ipcbridge::ConnectionId, const ipcbridge::tag_LPCReplyData& reply) { sent.add(reply.id1); });
    delayed.schedule(1, replyNumbered(2), 500);
    delayed.schedule(1, replyNumbered(1), 100);

    clock.advance(100);
    ASSERT_TRUE(support::eventually([&] { return sent.snapshot().size() == 1; }));
    EXPECT_EQ(sent.snapshot(), std::vector<int32_t>{1});
    clock.advance(400);
    ASSERT_TRUE(support::eventually([&] { return sent.snapshot().size() == 2; }));
    EXPECT_EQ(sent.snapshot(), (std::vector<int32_t>{1, 2}));

    // What is still held back at stop is dropped.
    delayed.schedule(1, replyNumbered(3), 100);
    delayed.stop();
    clock.advance(1000);
    EXPECT_EQ(sent.snapshot().size(), 2u);
}

}  // namespace
