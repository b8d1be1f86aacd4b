#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include <sys/uio.h>

#include "ipcbridge/internal/Frame.h"
#include "keel/Singleton.h"

namespace ipcbridge {
namespace detail {

typedef std::chrono::steady_clock::time_point Deadline;

Deadline DeadlineIn(int ms);

// The writing side of one connected stream socket, which it owns and closes. Any thread may
// Send; one frame is written whole before the next begins, each with one gathered write (head and
// body) while the socket has room.
class CLink : public Keel::CNoncopyable {
public:
    CLink(int fd, size_t maxFrameBytes);
    ~CLink();

    int fd() const { return fd_; }
    size_t maxFrameBytes() const { return max_; }

    // Writes the whole frame of `fields` (its body from the caller's text, not copied into the
    // frame first), waiting at most until `deadline` for the turn to write and for room in the
    // socket. kLpcOk; kLpcFrameTooLarge (nothing sent); kLpcTimeout when the frame could not start
    // in time (nothing of it went out) or started but its end did not go out in time: the link
    // keeps its rest and writes it ahead of the next frame, so a slow reader never breaks the
    // stream; kLpcLinkLost when the link is broken (shut down, or the peer went away).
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
    // Writes the `count` pieces whole, with the turn held; `sent` counts the bytes that went out.
    int Write(const struct iovec* pieces, size_t count, size_t& sent, Deadline deadline);
    // Writes the rest of an earlier frame, with the turn held; kLpcOk when none is left.
    int WriteRest(Deadline deadline);

    std::mutex turnMutex_;
    std::condition_variable turnFree_;
    bool writing_ = false;  // guarded by turnMutex_
    std::string rest_;      // the unwritten end of a frame that ran past its deadline; turn holder's only
    std::atomic<bool> broken_{false};
};

}  // namespace detail
}  // namespace ipcbridge
