#pragma once

#include <cstdint>
#include <string>

#include "keel/Clock.h"

namespace comm_method {

// Base of the tasks that the delegate pool runs (CThreadPoolForNetTask): the forwarded
// HTTP-style requests.
//
// A net task carries a name (tasks of one name run at most one at a time on the exclusive
// workers) and a time limit in milliseconds counted from the task's construction: a task that
// waited longer than that before a worker took it gets OnTimeout instead of Exec; a limit of 0 or
// less never expires. Whoever posts a task gives up its ownership; the pool deletes it.
class CNetTask {
public:
    static constexpr int kDefaultTimeoutMs = 60000;

    CNetTask(const std::string& name, int timeoutMs)
        : name_(name), timeout_(timeoutMs), enqueuedAt_(Keel::Clock::NowMs())
    {
    }
    explicit CNetTask(const std::string& name) : CNetTask(name, kDefaultTimeoutMs) {}
    // Named by the URL followed directly by the method.
    CNetTask(const std::string& url, const std::string& method) : CNetTask(url + method, kDefaultTimeoutMs) {}
    virtual ~CNetTask() = default;

    CNetTask(const CNetTask&) = delete;
    CNetTask& operator=(const CNetTask&) = delete;

    // Instead of Exec when the task waited longer than its time limit.
    virtual void OnTimeout() {}
    // The task's work, on a worker thread of the pool.
    virtual void Exec() = 0;

    const std::string& name() const { return name_; }
    int timeout() const { return timeout_; }
    // Keel::Clock::NowMs() at construction.
    int64_t enqueuedAt() const { return enqueuedAt_; }

private:
    std::string name_;
    int timeout_;
    int64_t enqueuedAt_;
};

}  // namespace comm_method
