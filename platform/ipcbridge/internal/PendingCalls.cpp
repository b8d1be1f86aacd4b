#include "ipcbridge/internal/PendingCalls.h"

#include <time.h>

#include <cerrno>
#include <chrono>

#include "ipcbridge/LPCError.h"

namespace ipcbridge {
namespace detail {

CPendingCalls::Slot::Slot()
{
    ::sem_init(&posted_, 0, 0);
}

CPendingCalls::Slot::~Slot()
{
    ::sem_destroy(&posted_);
}

void CPendingCalls::Slot::Post()
{
    ::sem_post(&posted_);
}

bool CPendingCalls::Slot::Await(Deadline deadline)
{
    // steady_clock counts CLOCK_MONOTONIC.
    const auto since = deadline.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds.count());
    until.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    for (;;) {
        if (::sem_clockwait(&posted_, CLOCK_MONOTONIC, &until) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

int CPendingCalls::Open(uint64_t key, const SlotPtr& slot)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        return closeError_;
    }
    slots_[key] = slot;
    return kLpcOk;
}

int CPendingCalls::Wait(uint64_t key, Slot& slot, Deadline deadline)
{
    const bool posted = slot.Await(deadline);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!posted && !slot.done) {
        slots_.erase(key);
        return kLpcTimeout;
    }
    return slot.error;  // the completer already removed the slot
}

void CPendingCalls::Cancel(uint64_t key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.erase(key);
}

bool CPendingCalls::Complete(uint64_t key, Message& reply)
{
    SlotPtr slot;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = slots_.find(key);
        if (found == slots_.end()) {
            return false;
        }
        slot = std::move(found->second);
        slots_.erase(found);
        slot->reply = std::move(reply);
        slot->done = true;
    }
    slot->Post();  // after the lock, so the waiter does not wake only to wait for it
    return true;
}

void CPendingCalls::Close(int error)
{
    std::unordered_map<uint64_t, SlotPtr> slots;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        closeError_ = error;
        slots.swap(slots_);
        for (auto& entry : slots) {
            entry.second->error = error;
            entry.second->done = true;
        }
    }
    for (auto& entry : slots) {
        entry.second->Post();
    }
}

int CPendingCalls::Exchange(CLink& link, const FrameFields& fields, Deadline deadline, Message& reply)
{
    const uint64_t key = Key(fields.id1, fields.id2);
    const auto slot = std::make_shared<Slot>();
    int error = Open(key, slot);
    if (error == kLpcOk) {
        error = link.Send(fields, deadline);
        if (error != kLpcOk) {
            Cancel(key);
        } else {
            error = Wait(key, *slot, deadline);
        }
    }
    if (error == kLpcOk) {
        reply = std::move(slot->reply);
    }
    return error;
}

}  // namespace detail
}  // namespace ipcbridge
