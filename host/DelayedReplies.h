#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ipcbridge/IpcServer.h"

namespace frameworkhost {

// Replies held back for a while (the "late" test switch), sent by one thread of their own so
// that no connection's receive thread waits. Due times follow Keel::Clock.
class CDelayedReplies {
public:
    typedef std::function<void(ipcbridge::ConnectionId, const ipcbridge::tag_LPCReplyData&)> SendFunction;

    ~CDelayedReplies();  // stop()

    // Starts the thread that calls `send` for each reply when it is due.
    void start(SendFunction send);
    // Queues `reply` for `connection`, due `delayMs` from now; `sending`, when given, is called just
    // before it is sent. Ignored when not started.
    void schedule(ipcbridge::ConnectionId connection, const ipcbridge::tag_LPCReplyData& reply, int delayMs,
                  std::function<void()> sending = nullptr);
    // Drops the replies not yet sent and joins the thread.
    void stop();

private:
    struct Pending {
        int64_t dueMs;
        ipcbridge::ConnectionId connection;
        ipcbridge::tag_LPCReplyData reply;
        std::function<void()> sending;
    };
    void run();

    SendFunction send_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> pending_;
    bool running_ = false;
    std::thread thread_;
};

}  // namespace frameworkhost
