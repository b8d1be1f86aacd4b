#include "host/DelayedReplies.h"

#include <algorithm>
#include <chrono>

#include "keel/Clock.h"

namespace frameworkhost {
namespace {

// The longest real wait between two looks at the clock, so a test clock that moves on is seen.
constexpr int64_t kLookAgainMs = 50;

}  // namespace

CDelayedReplies::~CDelayedReplies()
{
    stop();
}

void CDelayedReplies::start(SendFunction send)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) {
        return;
    }
    send_ = std::move(send);
    running_ = true;
    thread_ = std::thread(&CDelayedReplies::run, this);
}

void CDelayedReplies::schedule(ipcbridge::ConnectionId connection, const ipcbridge::tag_LPCReplyData& reply,
                               int delayMs, std::function<void()> sending)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
        return;
    }
    pending_.push_back({Keel::Clock::NowMs() + std::max(delayMs, 0), connection, reply, std::move(sending)});
    wake_.notify_all();
}

void CDelayedReplies::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) {
            return;
        }
        running_ = false;
        pending_.clear();
        wake_.notify_all();
    }
    thread_.join();
}

void CDelayedReplies::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_) {
        const int64_t now = Keel::Clock::NowMs();
        const auto due =
            std::find_if(pending_.begin(), pending_.end(), [now](const Pending& p) { return p.dueMs <= now; });
        if (due != pending_.end()) {
            const Pending ready = std::move(*due);
            pending_.erase(due);
            lock.unlock();
            if (ready.sending) {
                ready.sending();
            }
            send_(ready.connection, ready.reply);
            lock.lock();
            continue;
        }
        int64_t waitMs = kLookAgainMs;
        for (const Pending& p : pending_) {
            waitMs = std::min(waitMs, p.dueMs - now);
        }
        wake_.wait_for(lock, std::chrono::milliseconds(pending_.empty() ? 1000 : std::max<int64_t>(waitMs, 1)));
    }
}

}  // namespace frameworkhost
