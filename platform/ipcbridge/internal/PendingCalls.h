#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ipcbridge/internal/Frame.h"
#include "ipcbridge/internal/Link.h"
#include "keel/Singleton.h"

namespace ipcbridge {
namespace detail {

// The calls of one link that wait for their reply, named by (id1, id2). Waiter and completer
// share the slot, so the completer can wake the waiter after letting go of the lock.
class CPendingCalls : public Keel::CNoncopyable {
public:
    // The waiter sleeps on a semaphore of its own rather than on a condition of the table's
    // mutex: a condition's waiter takes the mutex back marked as contended, so that every reply
    // cost one more futex wake-up on its release, with nobody to wake.
    class Slot : public Keel::CNoncopyable {
    public:
        Slot();
        ~Slot();

        // Completer, once done is set: wakes the waiter.
        void Post();
        // Waiter: true when posted, false at `deadline`.
        bool Await(Deadline deadline);

        bool done = false;  // guarded by the table's mutex; error and reply are written before it
        int error = 0;
        Message reply;

    private:
        sem_t posted_;
    };
    typedef std::shared_ptr<Slot> SlotPtr;

    static uint64_t Key(int32_t id1, int32_t id2)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(id1)) << 32) | static_cast<uint32_t>(id2);
    }

    // The next id2 for a call of this end: 0, 1, 2, ... within the positive int32 range.
    int32_t NextId() { return static_cast<int32_t>(nextId_.fetch_add(1, std::memory_order_relaxed) & 0x7fffffffu); }

    // Registers `slot` for the reply `key` before the call goes out; kLpcLinkLost once closed.
    // Every opened slot ends with Wait or Cancel.
    int Open(uint64_t key, const SlotPtr& slot);

    // Waits until the reply, a failure or `deadline` (kLpcTimeout), then forgets the slot.
    int Wait(uint64_t key, Slot& slot, Deadline deadline);

    void Cancel(uint64_t key);

    // Hands the reply to the waiter of `key`; false when nobody waits for it.
    bool Complete(uint64_t key, Message& reply);

    // Fails every waiter with `error` and refuses later slots.
    void Close(int error);

    // Sends the call `fields` (needReply set) over `link` and waits until `deadline` for its reply,
    // matched by the call's ids. kLpcOk with `reply` filled, or the error.
    int Exchange(CLink& link, const FrameFields& fields, Deadline deadline, Message& reply);

private:
    std::mutex mutex_;
    std::unordered_map<uint64_t, SlotPtr> slots_;
    bool closed_ = false;
    std::atomic<uint32_t> nextId_{0};
    int closeError_ = 0;
};

}  // namespace detail
}  // namespace ipcbridge
