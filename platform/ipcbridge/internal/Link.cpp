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
    const int result = Write(head, body, deadline);
    EndTurn();
    return result;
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

int CLink::Write(const std::string& head, const std::string& body, Deadline deadline)
{
    const size_t total = head.size() + body.size();
    size_t sent = 0;
    while (sent < total) {
        if (broken_) {
            return kLpcLinkLost;
        }
        const bool inHead = sent < head.size();
        const char* from = inHead ? head.data() + sent : body.data() + (sent - head.size());
        const size_t count = inHead ? head.size() - sent : total - sent;
        const ssize_t n = ::send(fd_, from, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Shutdown();
            return kLpcLinkLost;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (sent == 0) {
                return kLpcTimeout;
            }
            Shutdown();
            return kLpcLinkLost;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            Shutdown();
            return kLpcLinkLost;
        }
    }
    return kLpcOk;
}

}  // namespace detail
}  // namespace ipcbridge
