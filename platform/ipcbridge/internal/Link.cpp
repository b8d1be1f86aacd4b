#include "ipcbridge/internal/Link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "ipcbridge/LPCError.h"
#include "ipcbridge/internal/Frame.h"

namespace ipcbridge {
namespace detail {

Deadline DeadlineIn(int ms)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

CLink::CLink(int fd, size_t maxFrameBytes) : fd_(fd), max_(maxFrameBytes) {}

CLink::~CLink()
{
    ::close(fd_);
}

void CLink::Shutdown()
{
    broken_ = true;
    ::shutdown(fd_, SHUT_RDWR);
}

void CLink::SetReceiveTimeout(int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
}

int CLink::Send(const FrameFields& fields, Deadline deadline)
{
    static const std::string kNoBody;
    const std::string& body = fields.body != nullptr ? *fields.body : kNoBody;
    const std::string head = EncodeFrameHead(fields);
    if (head.size() + body.size() > max_ + kSizeFieldBytes) {
        return kLpcFrameTooLarge;
    }
    if (!TakeTurn(deadline)) {
        return kLpcTimeout;
    }
    int result = WriteRest(deadline);
    if (result == kLpcOk) {
        const iovec pieces[2] = {{const_cast<char*>(head.data()), head.size()},
                                 {const_cast<char*>(body.data()), body.size()}};
        size_t sent = 0;
        result = Write(pieces, body.empty() ? 1 : 2, sent, deadline);
        if (result == kLpcTimeout && sent > 0) {
            // Started but not ended in time: the stream cannot resume mid-frame, so its end goes
            // out ahead of the next frame; this call has failed all the same.
            rest_ = sent < head.size() ? head.substr(sent) + body : body.substr(sent - head.size());
        }
    }
    EndTurn();
    return result;
}

int CLink::WriteRest(Deadline deadline)
{
    if (rest_.empty()) {
        return kLpcOk;
    }
    const iovec piece{&rest_[0], rest_.size()};
    size_t sent = 0;
    const int result = Write(&piece, 1, sent, deadline);
    rest_.erase(0, sent);
    if (result != kLpcOk) {
        return result;
    }
    std::string().swap(rest_);
    return kLpcOk;
}

bool CLink::TakeTurn(Deadline deadline)
{
    std::unique_lock<std::mutex> lock(turnMutex_);
    if (!turnFree_.wait_until(lock, deadline, [this] { return !writing_; })) {
        return false;
    }
    writing_ = true;
    return true;
}

void CLink::EndTurn()
{
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        writing_ = false;
    }
    turnFree_.notify_one();
}

int CLink::Write(const iovec* pieces, size_t count, size_t& sent, Deadline deadline)
{
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += pieces[i].iov_len;
    }
    iovec left[2];
    while (sent < total) {
        if (broken_) {
            return kLpcLinkLost;
        }
        // The pieces from byte `sent` on: a partly done write goes on where it stopped.
        size_t skip = sent;
        size_t n = 0;
        for (size_t i = 0; i < count && n < 2; ++i) {
            if (skip >= pieces[i].iov_len) {
                skip -= pieces[i].iov_len;
                continue;
            }
            left[n].iov_base = static_cast<char*>(pieces[i].iov_base) + skip;
            left[n].iov_len = pieces[i].iov_len - skip;
            skip = 0;
            ++n;
        }
        msghdr message{};
        message.msg_iov = left;
        message.msg_iovlen = n;
        const ssize_t written = ::sendmsg(fd_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written >= 0) {
            sent += static_cast<size_t>(written);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Shutdown();
            return kLpcLinkLost;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (wait.count() <= 0) {
            return kLpcTimeout;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) < 0 && errno != EINTR) {
            Shutdown();
            return kLpcLinkLost;
        }
    }
    return kLpcOk;
}

}  // namespace detail
}  // namespace ipcbridge
