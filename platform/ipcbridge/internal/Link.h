#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include "ipcbridge/internal/Frame.h"
#include "keel/Singleton.h"

namespace ipcbridge {
namespace detail {

typedef std::chrono::steady_clock::time_point Deadline;

Deadline DeadlineIn(int ms);

// The writing side of one connected stream socket, which it owns and closes. Any thread may
// Send; one frame is written whole before the next begins.
class CLink : public Keel::CNoncopyable {
public:
    CLink(int fd, size_t maxFrameBytes);
    ~CLink();

    int fd() const { return fd_; }
    size_t maxFrameBytes() const { return max_; }

    // Writes the whole frame of `fields` (its body from the caller's text, not copied into the
    // frame first), waiting at most until `deadline` for the turn to write and for room in the
    // socket. kLpcOk; kLpcFrameTooLarge (nothing sent); kLpcTimeout when nothing of it went out
    // in time; kLpcLinkLost when the link is broken — a frame cut off by the deadline breaks it,
    // since the stream cannot resume mid-frame.
    int Send(const FrameFields& fields, Deadline deadline);

    // Shuts the socket down both ways: the reader sees the end of the stream, writers fail.
    void Shutdown();

    // Blocking reads of the socket give up after `ms` (0: never), as CFrameReader's TimedOut.
    void SetReceiveTimeout(int ms);

    // Shut down, or a write failed: the link is over even if its reader has not noticed yet.
    bool Broken() const { return broken_; }

private:
    const int fd_;
    const size_t max_;
    // The turn to write: one frame at a time, waited for with a deadline.
    bool TakeTurn(Deadline deadline);
    void EndTurn();
    // Writes `head` and then `body` as one frame, with the turn held.
    int Write(const std::string& head, const std::string& body, Deadline deadline);

    std::mutex turnMutex_;
    std::condition_variable turnFree_;
    bool writing_ = false;  // guarded by turnMutex_
    std::atomic<bool> broken_{false};
};

}  // namespace detail
}  // namespace ipcbridge
