#include "keel/WeakReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "keel/MessageLoop.h"
#include "keel/ThreadProbe.h"

namespace {

// Shaped like the system's users of the factory: the factory is the first member and the
// object hands runnable methods of itself to a loop.
class Receiver {
public:
    Receiver() : factory_(this) {}
    ~Receiver() { factory_.Invalidate(); }

    Keel::CCancelableTask* makeCall(std::string text, int number)
    {
        return factory_.NewRunnableMethod(&Receiver::take, std::move(text), number);
    }
    void invalidate() { factory_.Invalidate(); }

    std::vector<std::string> got;
    probe::Gate* gate = nullptr;

private:
    void take(const std::string& text, int number)
    {
        if (gate != nullptr) {
            gate->pass();
        }
        got.push_back(text + ":" + std::to_string(number));
    }

    Keel::CScopedRunnableMethodFactory<Receiver> factory_;
};

TEST(WeakReference, ARunnableMethodCallsItsObjectOnlyWhileTheOwnerIsValid)
{
    Receiver receiver;
    std::unique_ptr<Keel::CCancelableTask> before(receiver.makeCall("door", 1));
    std::unique_ptr<Keel::CCancelableTask> cancelled(receiver.makeCall("door", 2));
    std::unique_ptr<Keel::CCancelableTask> after(receiver.makeCall("door", 3));

    before->Run();
    cancelled->Cancel();
    cancelled->Run();
    receiver.invalidate();
    after->Run();

    EXPECT_EQ(receiver.got, std::vector<std::string>{"door:1"});
}

TEST(WeakReference, ReferencesTellWhetherTheOwnerLives)
{
    Keel::details::CWeakReference ref;
    EXPECT_FALSE(ref.IsValid());
    {
        Keel::CWeakReferenceOwner owner;
        ref = owner.GetRef();
        EXPECT_TRUE(ref.IsValid());
    }
    EXPECT_FALSE(ref.IsValid());
}

struct Marker : Keel::CTask {
    std::atomic<bool>& flag;
    explicit Marker(std::atomic<bool>& f) : flag(f) {}
    void Run() override { flag = true; }
};

struct GateTask : Keel::CTask {
    probe::Gate& gate;
    explicit GateTask(probe::Gate& g) : gate(g) {}
    void Run() override { gate.pass(); }
};

// Waits until everything posted to loop so far has run.
void drain(Keel::CMessageLoopWorkThread& loop)
{
    std::atomic<bool> drained{false};
    loop.PostTask(new Marker(drained));
    ASSERT_TRUE(support::eventually([&] { return drained.load(); }));
}

TEST(WeakReferenceConcurrency, QueuedCallsOfADestroyedObjectDoNothing)
{
    Keel::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    probe::Gate gate;
    loop.PostTask(new GateTask(gate));
    ASSERT_TRUE(gate.awaitArrivals(1));

    auto receiver = std::make_unique<Receiver>();
    loop.PostTask(receiver->makeCall("late", 1));
    receiver.reset();  // a call into freed memory would show under the sanitizers
    gate.open();
    drain(loop);
    loop.Stop();
}

TEST(WeakReferenceConcurrency, InvalidateWaitsForACallInProgressOnAnotherThread)
{
    Keel::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    probe::Gate gate;
    Receiver receiver;
    receiver.gate = &gate;
    loop.PostTask(receiver.makeCall("first", 1));
    ASSERT_TRUE(gate.awaitArrivals(1));

    // The call is held at the gate while the owner invalidates; the gate opens once the owner
    // is on its way into Invalidate. One that did not wait would return while the call is still
    // held (or at least before it has recorded anything) and see nothing.
    std::atomic<bool> invalidated{false};
    std::promise<void> invalidating;
    std::vector<std::string> seenAfterInvalidate;
    std::thread owner([&] {
        invalidating.set_value();
        receiver.invalidate();
        invalidated = true;
        seenAfterInvalidate = receiver.got;
    });
    invalidating.get_future().wait();
    EXPECT_FALSE(invalidated);
    gate.open();
    owner.join();
    EXPECT_EQ(seenAfterInvalidate, std::vector<std::string>{"first:1"});

    loop.PostTask(receiver.makeCall("second", 2));
    drain(loop);
    loop.Stop();
    EXPECT_EQ(receiver.got, std::vector<std::string>{"first:1"});
}

}  // namespace
