#include "host/GatewayIntake.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/FreeMemory.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

constexpr const char kIntakeLoopback[] = "127.0.0.1";
// What an IPC call frame holds beside its body and the texts taken from the request's head (the
// kind, the ids, the texts' and headers' lengths, the header names); far more than they need.
constexpr size_t kFrameFieldBytes = 4096;
// A request that takes at most this much of the held bytes' bound is never held back behind a
// larger one that waits for room.
constexpr size_t kSmallCharge = 1024 * 1024;
// What the default bound keeps beyond one request of the largest body, for small requests.
constexpr size_t kSmallRequestsBytes = 16 * 1024 * 1024;

using SteadyClock = std::chrono::steady_clock;

// A connection whose request is still arriving, or whose refused request is read and dropped
// until the client ends it (so the client reads the refusal rather than a reset connection).
struct Pending {
    int fd = -1;
    SteadyClock::time_point deadline;
    std::string head;       // the head as it arrives; whole once headDone
    std::string body;       // the body read so far
    size_t bodyLength = 0;  // by the head's Content-Length
    bool headDone = false;
    bool admitted = false;  // the request's room in the held bytes is taken: its body is read
    bool refused = false;
    bool mayKeep = true;    // nothing speaks against keeping the connection after the reply
    bool started = false;   // a kept connection: whether its next request has begun
    bool keptSlot = false;  // it holds a place among the connections kept between requests
    bool stalled = false;   // its last read found no room for its next slice: not read this turn
    size_t served = 0;      // requests answered on the connection before this one
    size_t charged = 0;     // what it holds of the held bytes
    size_t promised = 0;    // a large body admitted and still arriving: its whole charge
    SteadyClock::time_point heard;  // when its client last sent bytes (or was last kept waiting)
};

// Whether the head bytes from `from` up to `upTo` hold a line end without its CR.
bool bareLineFeed(const std::string& head, size_t from, size_t upTo)
{
    for (size_t at = head.find('\n', from); at < upTo; at = head.find('\n', at + 1)) {
        if (at == 0 || head[at - 1] != '\r') {
            return true;
        }
    }
    return false;
}

// Whether every header line of the whole head `head` (request line and blank line aside) has a
// colon after a name.
bool headerLinesWellFormed(const std::string& head)
{
    const size_t last = head.size() - 4;  // the CRLF that ends the last header line
    for (size_t line = head.find("\r\n"); line != std::string::npos && line < last;) {
        const size_t start = line + 2;
        const size_t end = head.find("\r\n", start);
        const size_t colon = head.find(':', start);
        if (colon == start || colon >= end) {
            return false;
        }
        line = end;
    }
    return true;
}

// Where the head ends in bytes (one past its blank line), or 0.
size_t headEnd(const std::string& bytes)
{
    const size_t blank = bytes.find("\r\n\r\n");
    return blank == std::string::npos ? 0 : blank + 4;
}

// Whether the head line at `start` is the header `name` (compared without regard to ASCII case).
bool isHeader(const std::string& head, size_t start, const char* name)
{
    const size_t nameLength = std::strlen(name);
    return head.size() - start > nameLength && head[start + nameLength] == ':' &&
           ::strncasecmp(head.data() + start, name, nameLength) == 0;
}

// The values of every header `name` in the head, blanks around them dropped.
std::vector<std::string> headerValues(const std::string& head, const char* name)
{
    std::vector<std::string> values;
    for (size_t line = head.find("\r\n"); line != std::string::npos && line + 2 < head.size();
         line = head.find("\r\n", line + 2)) {
        const size_t start = line + 2;
        if (isHeader(head, start, name)) {
            const size_t valueStart = start + std::strlen(name) + 1;
            std::string value = head.substr(valueStart, head.find("\r\n", start) - valueStart);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            values.push_back(std::move(value));
        }
    }
    return values;
}

// The value of the first header `name` in the head; nullopt when it is absent.
std::optional<std::string> headerValue(const std::string& head, const char* name)
{
    std::vector<std::string> values = headerValues(head, name);
    return values.empty() ? std::nullopt : std::optional<std::string>(std::move(values.front()));
}

// Whether one of the comma-separated tokens of the Connection headers is `token`.
bool connectionSays(const std::string& head, const char* token)
{
    for (const std::string& value : headerValues(head, "Connection")) {
        size_t start = 0;
        while (start <= value.size()) {
            const size_t comma = std::min(value.find(',', start), value.size());
            std::string item = value.substr(start, comma - start);
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            if (::strcasecmp(item.c_str(), token) == 0) {
                return true;
            }
            start = comma + 1;
        }
    }
    return false;
}

// The head without its Content-Type, Content-Encoding and Content-Length lines: the routes get
// every body apart and as it came, so the HTTP library must neither read nor decode one.
std::string opaqueHead(const std::string& head)
{
    std::string out;
    size_t start = 0;
    while (start < head.size()) {
        const size_t end = head.find("\r\n", start);
        const size_t next = end == std::string::npos ? head.size() : end + 2;
        if (start == 0 || (!isHeader(head, start, "Content-Type") && !isHeader(head, start, "Content-Encoding") &&
                           !isHeader(head, start, "Content-Length"))) {
            out.append(head, start, next - start);
        }
        start = next;
    }
    return out;
}

// A short reply for a request the intake refuses before any route sees it; best effort.
void sendRefusal(int fd, const char* statusLine, const std::string& error, const char* extraHeaders = "")
{
    const std::string body = "{\"error\": \"" + error + "\"}";
    const std::string reply = std::string("HTTP/1.1 ") + statusLine + "\r\n" + extraHeaders +
                              "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

bool sameSecret(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

bool CHeldBytes::tryTake(size_t n, size_t reserve)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_ + reserve > bound_ || n > bound_ - reserve - held_) {
        return false;
    }
    held_ += n;
    return true;
}

bool CHeldBytes::take(size_t n, std::chrono::milliseconds patience)
{
    const size_t reserve = headReserve();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!given_.wait_for(lock, patience, [&] { return held_ + reserve <= bound_ && n <= bound_ - reserve - held_; })) {
        return false;
    }
    held_ += n;
    return true;
}

void CHeldBytes::give(size_t n)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ -= std::min(n, held_);
    }
    given_.notify_all();
}

size_t CHeldBytes::held() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

struct CGatewayIntake::Impl {
    const std::string authorization;  // "Bearer <token>"
    const Serve serve;
    const ShareOf shareOf;
    const KeptShares keptShares;
    Limits limits;
    std::unique_ptr<CHeldBytes> held;
    int listenFd = -1;
    int wakeFd = -1;  // an eventfd: wakes the intake to stop or to take back kept connections
    std::atomic<bool> stopping{false};
    std::thread intake;
    std::vector<char> slice;  // the intake thread's read buffer

    // A whole request waiting for a worker, with the share it counts against.
    struct Whole {
        Pending request;
        Share share;
    };

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Whole> whole;             // whole requests for the workers
    std::vector<Pending> returned;       // kept connections back from their reply
    std::map<std::string, unsigned> busy;  // workers serving each share
    unsigned busyAll = 0;                // workers serving a request
    std::vector<std::thread> workers;
    size_t idle = 0;                     // workers waiting for a request
    std::atomic<size_t> keptAlive{0};    // connections kept open between requests
    bool intakeEnded = false;            // no more requests come
    size_t promised = 0;                 // the intake thread's: the charges of the large bodies arriving

    Impl(std::string token, Serve s, Limits l, ShareOf share, KeptShares kept)
        : authorization("Bearer " + token), serve(std::move(s)), shareOf(std::move(share)), keptShares(std::move(kept)),
          limits(l)
    {
        const size_t frame = ipcbridge::MaxFrameBytes();
        if (limits.maxBodyBytes == 0) {
            limits.maxBodyBytes = frame - std::min(frame / 2, limits.maxHeadBytes + kFrameFieldBytes);
        }
        if (limits.maxPendingBytes == 0) {
            limits.maxPendingBytes = 2 * (limits.maxBodyBytes + limits.maxHeadBytes) + kSmallRequestsBytes;
        }
        limits.sliceBytes = std::max<size_t>(limits.sliceBytes, 1024);
        limits.maxWorkers = std::max(limits.maxWorkers, 2 * limits.keptPerShare);
        held = std::make_unique<CHeldBytes>(limits.maxPendingBytes);
        slice.resize(limits.sliceBytes);
    }

    int listen(int wanted)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (listenFd < 0 || wakeFd < 0) {
            return -1;
        }
        const int yes = 1;
        ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(wanted));
        ::inet_pton(AF_INET, kIntakeLoopback, &address.sin_addr);
        socklen_t length = sizeof(address);
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd, SOMAXCONN) != 0 ||
            ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return -1;
        }
        return ntohs(address.sin_port);
    }

    void closeListener()
    {
        for (int* fd : {&listenFd, &wakeFd}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    void wake()
    {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof(one));
    }

    // Ends p's claim on the room of the large bodies arriving (intake thread).
    void unpromise(Pending& p)
    {
        promised -= std::min(promised, p.promised);
        p.promised = 0;
    }

    // Closes p's connection and gives back what it held.
    void drop(Pending& p)
    {
        if (p.promised > 0) {
            unpromise(p);  // only the intake thread's requests still arriving have a promise
        }
        held->give(p.charged);
        p.charged = 0;
        if (p.keptSlot) {
            --keptAlive;
            p.keptSlot = false;
        }
        ::close(p.fd);
    }

    // Whether p waits for room for its body (its connection is not read meanwhile).
    static bool waitsForRoom(const Pending& p) { return p.headDone && !p.admitted && !p.refused; }

    // The intake thread: accepts connections and reads their requests a slice at a time; a
    // request that is whole goes to the workers, one past its deadline is dropped.
    void takeRequests()
    {
        std::list<Pending> pending;  // oldest first
        std::vector<pollfd> fds;
        std::vector<Pending*> polled;
        while (!stopping) {
            fds.assign({pollfd{wakeFd, POLLIN, 0}, pollfd{listenFd, POLLIN, 0}});
            polled.clear();
            auto next = SteadyClock::now() + std::chrono::seconds(1);
            bool roomWanted = false;
            for (Pending& p : pending) {
                next = std::min(next, p.deadline);
                if (arriving(p)) {
                    next = std::min(next, p.heard + std::chrono::milliseconds(limits.quietMs));
                }
                if (waitsForRoom(p) || p.stalled) {
                    p.stalled = false;  // read again next turn
                    p.heard = SteadyClock::now();  // not read: not the client's silence
                    roomWanted = true;
                    continue;
                }
                fds.push_back(pollfd{p.fd, POLLIN, 0});
                polled.push_back(&p);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - SteadyClock::now());
            // Room is given back by the workers without a wake: look again soon while some wait.
            const int waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, roomWanted ? 5 : 1000));
            if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) {
                break;
            }
            if (stopping) {
                break;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                uint64_t count = 0;
                (void)!::read(wakeFd, &count, sizeof(count));
                takeBackKept(pending);
            }
            for (size_t i = 0; i < polled.size(); ++i) {
                if ((fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                    readSlice(*polled[i]);
                }
            }
            admit(pending);
            const auto now = SteadyClock::now();
            for (auto p = pending.begin(); p != pending.end();) {
                if (p->fd < 0) {
                    p = pending.erase(p);
                } else if (p->headDone && p->admitted && p->body.size() >= p->bodyLength) {
                    hand(std::move(*p));
                    p = pending.erase(p);
                } else if (now >= p->deadline && expire(*p)) {
                    p = pending.erase(p);
                } else if (arriving(*p) && now - p->heard >= std::chrono::milliseconds(limits.quietMs)) {
                    // The client went quiet part-way: its room goes back to the others.
                    sendRefusal(p->fd, "408 Request Timeout", "the request stopped arriving");
                    drop(*p);
                    p = pending.erase(p);
                } else {
                    ++p;
                }
            }
            if ((fds[1].revents & POLLIN) != 0) {
                acceptAll(pending);
            }
        }
        for (Pending& p : pending) {
            drop(p);
        }
        std::lock_guard<std::mutex> lock(queueMutex);
        for (Pending& p : returned) {
            drop(p);
        }
        returned.clear();
    }

    // Whether p's request is partly in and being read: its client's silence ends it.
    static bool arriving(const Pending& p)
    {
        return !p.refused && (p.headDone ? p.admitted : !p.head.empty());
    }

    // Ends a connection whose time ran out (true), with 408, or none for an idle kept one or a
    // refused one; one that waited that long for room is refused 503 and read a while longer.
    bool expire(Pending& p)
    {
        if (waitsForRoom(p)) {
            refuse(p, "503 Service Unavailable", "the host holds too many requests; try again", "Retry-After: 1\r\n");
            p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.requestDeadlineMs);
            return false;
        }
        if (!p.refused && (p.started || p.served == 0)) {
            sendRefusal(p.fd, "408 Request Timeout", "the request did not arrive in time");
        }
        drop(p);
        return true;
    }

    void acceptAll(std::list<Pending>& pending)
    {
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                return;  // none left (EAGAIN), or a passing error: poll tells again
            }
            // A reply goes out as soon as it is written, not held back for the client's
            // acknowledgement of its first part.
            const int noDelay = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            if (pending.size() >= limits.maxPending && !makeRoomForConnection(pending)) {
                ::close(fd);  // every waiting connection has its head in: the new one waits its turn
                continue;
            }
            Pending p;
            p.fd = fd;
            p.heard = SteadyClock::now();
            p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.requestDeadlineMs);
            pending.push_back(std::move(p));
        }
    }

    // Drops one waiting connection for a new one: a refused one, else the oldest whose head is
    // not yet in and whose client has sent nothing yet (read or waiting in the socket: an accept
    // burst may come before the intake read a head that arrived first), else the oldest whose head
    // is not yet in (never one whose head was accepted, nor a kept one between its requests);
    // false when there is none.
    bool makeRoomForConnection(std::list<Pending>& pending)
    {
        const auto headNotIn = [](const Pending& p) { return !p.headDone && p.served == 0; };
        const auto silent = [&](const Pending& p) {
            int waiting = 0;
            return headNotIn(p) && p.head.empty() && ::ioctl(p.fd, FIONREAD, &waiting) == 0 && waiting == 0;
        };
        auto victim = std::find_if(pending.begin(), pending.end(), [](const Pending& p) { return p.refused; });
        if (victim == pending.end()) {
            victim = std::find_if(pending.begin(), pending.end(), silent);
        }
        if (victim == pending.end()) {
            victim = std::find_if(pending.begin(), pending.end(), headNotIn);
        }
        if (victim == pending.end()) {
            return false;
        }
        drop(*victim);
        pending.erase(victim);
        return true;
    }

    // The kept connections that the workers gave back, each waiting for its next request.
    void takeBackKept(std::list<Pending>& pending)
    {
        std::vector<Pending> back;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            back.swap(returned);
        }
        for (Pending& p : back) {
            p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.keepAliveIdleMs);
            p.heard = SteadyClock::now();
            pending.push_back(std::move(p));
        }
    }

    // Reads at most one slice of what has arrived on p's connection, never more than the held
    // bytes' bound has room for (a head from the heads' reserve, a body's bytes twice each);
    // closes it (fd -1) when the client ended it.
    void readSlice(Pending& p)
    {
        size_t want = limits.sliceBytes;
        size_t room = 0;  // taken for this read
        if (!p.headDone && !p.refused) {
            want = std::min(want, limits.maxHeadBytes + 1 - p.head.size());
            room = want;
            if (!held->tryTake(room, 0)) {
                p.stalled = true;  // no room for even a head: read when some is given back
                return;
            }
        } else if (p.admitted) {
            want = std::min(want, p.bodyLength - p.body.size() + 1);  // one more shows a pipelined request
            room = 2 * want;
            if (!held->tryTake(room)) {
                p.stalled = true;  // no room for the next slice: read when some is given back
                return;
            }
        }
        const ssize_t n = ::recv(p.fd, slice.data(), want, 0);
        const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
        size_t kept = 0;  // the bytes of the request that the read added, as charged
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            held->give(room);
            drop(p);
            p.fd = -1;
            return;
        }
        if (n > 0) {
            p.heard = SteadyClock::now();
        }
        if (n < 0 || p.refused) {
            held->give(room);
            return;  // nothing for now, or read and dropped
        }
        if (!p.started) {
            p.started = true;
            if (p.served > 0) {
                p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.requestDeadlineMs);
            }
        }
        if (p.headDone) {
            const size_t before = p.body.size();
            takeBody(p, slice.data(), got);
            kept = 2 * (p.body.size() - before);
        } else {
            const size_t from = p.head.empty() ? 0 : p.head.size() - 1;
            p.head.append(slice.data(), got);
            kept = got;
            const size_t end = headEnd(p.head);  // bytes after it are the body's
            if (bareLineFeed(p.head, from, end == 0 ? p.head.size() : end)) {
                held->give(room - kept);
                p.charged += kept;
                refuse(p, "400 Bad Request", "the request's lines must end with CR LF");
                return;
            }
        }
        held->give(room - kept);
        p.charged += kept;
        if (!p.headDone) {
            readHead(p);
        }
    }

    // Adds what arrived of p's body; a byte beyond it (a pipelined request) is dropped, and the
    // connection then ends with the reply.
    static void takeBody(Pending& p, const char* data, size_t size)
    {
        const size_t room = p.bodyLength - p.body.size();
        p.body.append(data, std::min(size, room));
        if (size > room) {
            p.mayKeep = false;
        }
    }

    // Checks the head once it is in: its size, the token, the body's length. p is refused when it
    // fails a check; the body bytes that came with the head are kept.
    void readHead(Pending& p)
    {
        const size_t end = headEnd(p.head);
        if (end == 0 ? p.head.size() > limits.maxHeadBytes : end > limits.maxHeadBytes) {
            refuse(p, "431 Request Header Fields Too Large", "the request head is too large");
            return;
        }
        if (end == 0) {
            return;
        }
        const std::string rest = p.head.substr(end);
        p.head.resize(end);
        p.headDone = true;
        if (!headerLinesWellFormed(p.head)) {
            refuse(p, "400 Bad Request", "a header line has no colon");
            return;
        }
        if (!sameSecret(headerValue(p.head, "Authorization").value_or(""), authorization)) {
            refuse(p, "401 Unauthorized", "missing or wrong access token", "WWW-Authenticate: Bearer\r\n");
            return;
        }
        if (!headerValues(p.head, "Transfer-Encoding").empty()) {
            refuse(p, "411 Length Required", "a body must be sent with a Content-Length");
            return;
        }
        const std::vector<std::string> lengths = headerValues(p.head, "Content-Length");
        const std::string length = lengths.empty() ? "0" : lengths.front();
        if (lengths.size() > 1 || length.empty() || length.size() > 12 ||
            length.find_first_not_of("0123456789") != std::string::npos) {
            refuse(p, "400 Bad Request", "the request needs one Content-Length of digits");
            return;
        }
        p.bodyLength = std::stoull(length);
        if (p.bodyLength > limits.maxBodyBytes ||
            requestCharge(p.head.size(), p.bodyLength) > limits.maxPendingBytes) {
            refuse(p, "413 Payload Too Large",
                   "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
            return;
        }
        const size_t requestLineEnd = p.head.find("\r\n");
        p.mayKeep = !connectionSays(p.head, "close") && requestLineEnd >= 8 &&
                    p.head.compare(requestLineEnd - 8, 8, "HTTP/1.1") == 0;
        takeBody(p, rest.data(), rest.size());
    }

    // Admits the requests whose heads are in, oldest first: a small one at once, a large one when
    // no other large body is arriving (so each arrives whole at the pace its client sends, and is
    // forwarded while the next one arrives; a large one that waits holds back the larger ones after
    // it, not the small ones). The bytes that came with the head take their second share of room
    // here.
    void admit(std::list<Pending>& pending)
    {
        bool largeWaits = false;
        const size_t bodyRoom = held->bound() - held->headReserve();
        for (Pending& p : pending) {
            if (p.fd < 0 || !waitsForRoom(p)) {
                continue;
            }
            const size_t charge = requestCharge(p.head.size(), p.bodyLength);
            const bool large = charge > kSmallCharge;
            if (large && (largeWaits || promised > 0 || charge > bodyRoom)) {
                largeWaits = true;
                continue;
            }
            const size_t arrived = requestCharge(p.head.size(), p.body.size());
            if (arrived > p.charged && !held->tryTake(arrived - p.charged)) {
                largeWaits = largeWaits || large;
                continue;
            }
            if (arrived < p.charged) {
                held->give(p.charged - arrived);
            }
            p.charged = arrived;
            if (large) {
                p.promised = charge;
                promised += charge;
            }
            p.admitted = true;
            p.body.reserve(p.bodyLength);
            p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.requestDeadlineMs);
            p.heard = SteadyClock::now();
            const std::optional<std::string> expect = headerValue(p.head, "Expect");
            if (expect && ::strcasecmp(expect->c_str(), "100-continue") == 0 && p.body.size() < p.bodyLength) {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                (void)!::send(p.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
    }

    // Answers p with statusLine and keeps only reading and dropping what it still sends.
    void refuse(Pending& p, const char* statusLine, const std::string& error, const char* extraHeaders = "")
    {
        sendRefusal(p.fd, statusLine, error, extraHeaders);
        ::shutdown(p.fd, SHUT_WR);
        unpromise(p);
        std::string().swap(p.head);
        std::string().swap(p.body);
        held->give(p.charged);
        p.charged = 0;
        p.refused = true;
    }

    // The shares that keep workers free besides `share`: the kept ones and those at work.
    std::vector<std::string> keptBeside() const
    {
        std::vector<std::string> shares = keptShares ? keptShares() : std::vector<std::string>();
        for (const auto& entry : busy) {
            if (std::find(shares.begin(), shares.end(), entry.first) == shares.end()) {
                shares.push_back(entry.first);
            }
        }
        return shares;
    }

    // Whether a worker may take a request of `share` while `taken` workers serve each share and
    // `all` serve any; one that leaves a worker of its share free only while another request of
    // its share could still take one after it.
    bool mayServe(const Share& share, const std::map<std::string, unsigned>& taken, unsigned all,
                  const std::vector<std::string>& shares) const
    {
        return mayTake(share.name, taken, all, shares, 0) &&
               (!share.leavesOne || mayTake(share.name, taken, all, shares, 1));
    }

    // Whether a worker may take a request of the share `share` as mayServe says, were `ahead` more
    // of its requests already taken: below its kept part whenever one is free, beyond it only while
    // each other share of `shares` still finds its kept part free (or at work for it).
    bool mayTake(const std::string& share, const std::map<std::string, unsigned>& taken, unsigned all,
                 const std::vector<std::string>& shares, unsigned ahead) const
    {
        all += ahead;
        if (all >= limits.maxWorkers) {
            return false;
        }
        const auto own = taken.find(share);
        if ((own == taken.end() ? 0 : own->second) + ahead < limits.keptPerShare) {
            return true;
        }
        unsigned keptForOthers = 0;
        for (const std::string& other : shares) {
            if (other != share) {
                const auto found = taken.find(other);
                const unsigned working = found == taken.end() ? 0 : found->second;
                keptForOthers += working < limits.keptPerShare ? limits.keptPerShare - working : 0;
            }
        }
        return limits.maxWorkers - all - 1 >= keptForOthers;
    }

    // The first queued request a worker may take, or whole.end().
    std::deque<Whole>::iterator nextServable()
    {
        if (whole.empty()) {
            return whole.end();
        }
        const std::vector<std::string> shares = keptBeside();
        return std::find_if(whole.begin(), whole.end(),
                            [&](const Whole& w) { return mayServe(w.share, busy, busyAll, shares); });
    }

    // Queues a whole request for a worker; starts another worker when none is free for it.
    void hand(Pending&& p)
    {
        if (p.keptSlot) {
            --keptAlive;  // the request's serve takes the place again
            p.keptSlot = false;
        }
        unpromise(p);  // whole: its bytes are held
        p.head = opaqueHead(p.head);
        Share share = shareOf ? shareOf(p.head) : Share();
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            whole.push_back({std::move(p), std::move(share)});
            startWorkerIfNeeded();
        }
        queueChanged.notify_all();
    }

    // How many of the queued requests workers may take now, the shares' bounds counted.
    size_t servableWaiting() const
    {
        std::map<std::string, unsigned> taken = busy;
        unsigned all = busyAll;
        const std::vector<std::string> shares = keptBeside();
        size_t servable = 0;
        for (const Whole& w : whole) {
            if (mayServe(w.share, taken, all, shares)) {
                ++taken[w.share.name];
                ++all;
                ++servable;
            }
        }
        return servable;
    }

    // Starts workers while more requests may be served than workers wait (queueMutex held).
    void startWorkerIfNeeded()
    {
        size_t servable = servableWaiting();
        for (size_t started = 0; servable > idle + started && workers.size() < limits.maxWorkers; ++started) {
            workers.emplace_back([this] { work(); });
        }
    }

    // A worker: serves whole requests until the intake has ended and none is left.
    void work()
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        for (;;) {
            ++idle;
            queueChanged.wait(lock, [this] { return nextServable() != whole.end() || (intakeEnded && whole.empty()); });
            --idle;
            const auto next = nextServable();
            if (next == whole.end()) {
                return;
            }
            Whole request = std::move(*next);
            whole.erase(next);
            ++busy[request.share.name];
            ++busyAll;
            lock.unlock();
            serveOne(request.request);
            lock.lock();
            if (--busy[request.share.name] == 0) {
                busy.erase(request.share.name);
            }
            --busyAll;
            startWorkerIfNeeded();
            queueChanged.notify_all();  // a request of a share may be served now
        }
    }

    // Serves p's request and gives back its bytes; a connection that stays open goes back to the
    // intake thread for its next request (closed otherwise).
    void serveOne(Pending& p)
    {
        const bool mayKeep = p.mayKeep && !stopping && p.served + 1 < limits.maxRequestsPerConnection && takeKeptSlot();
        bool kept = false;
        try {
            kept = serve(p.fd, p.head, p.body, mayKeep) && mayKeep;
        } catch (const std::exception& e) {
            LOG_ERROR("Gateway request failed: %s.", e.what());
        }
        std::string().swap(p.head);
        std::string().swap(p.body);
        held->give(p.charged);
        giveBackFreeMemory(p.charged);
        p.charged = 0;
        p.keptSlot = mayKeep;
        if (!kept || stopping) {
            drop(p);
            return;
        }
        Pending next;
        next.fd = p.fd;
        next.served = p.served + 1;
        next.keptSlot = true;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (intakeEnded) {
                drop(next);
                return;
            }
            returned.push_back(std::move(next));
        }
        wake();
    }

    // A place among the connections kept open between requests; false when they are all taken.
    bool takeKeptSlot()
    {
        for (size_t kept = keptAlive; kept < limits.maxKeptAlive;) {
            if (keptAlive.compare_exchange_weak(kept, kept + 1)) {
                return true;
            }
        }
        return false;
    }
};

CGatewayIntake::CGatewayIntake(std::string token, Serve serve, Limits limits, ShareOf shareOf, KeptShares keptShares)
    : impl_(std::make_unique<Impl>(std::move(token), std::move(serve), limits, std::move(shareOf), std::move(keptShares)))
{
}

CGatewayIntake::CGatewayIntake(std::string token, Serve serve) : CGatewayIntake(std::move(token), std::move(serve), Limits())
{
}

CGatewayIntake::~CGatewayIntake()
{
    stop();
}

const CGatewayIntake::Limits& CGatewayIntake::limits() const
{
    return impl_->limits;
}

CHeldBytes& CGatewayIntake::heldBytes()
{
    return *impl_->held;
}

int CGatewayIntake::start(int port)
{
    Impl& s = *impl_;
    const int bound = s.listen(port);
    if (bound <= 0) {
        s.closeListener();
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        for (unsigned i = 0; i < s.limits.workers; ++i) {
            s.workers.emplace_back([&s] { s.work(); });
        }
    }
    s.intake = std::thread([&s] { s.takeRequests(); });
    return bound;
}

void CGatewayIntake::stopIntake()
{
    Impl& s = *impl_;
    s.stopping = true;
    if (s.wakeFd >= 0) {
        s.wake();
    }
}

void CGatewayIntake::stop()
{
    Impl& s = *impl_;
    stopIntake();
    if (s.intake.joinable()) {
        s.intake.join();
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.intakeEnded = true;
        workers.swap(s.workers);  // no more are started: the intake has ended
    }
    s.queueChanged.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    s.closeListener();
}

}  // namespace frameworkhost
