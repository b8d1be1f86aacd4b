#include "host/GatewayIntake.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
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
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ipcbridge/IpcSettings.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

constexpr const char kIntakeLoopback[] = "127.0.0.1";

using SteadyClock = std::chrono::steady_clock;

// A connection whose request is still arriving, or whose refused request is read and dropped
// until the client ends it (so the client reads the refusal rather than a reset connection).
struct Pending {
    int fd = -1;
    SteadyClock::time_point deadline;
    std::string bytes;
    size_t headEnd = 0;    // one past the blank line; 0 while the head is incomplete
    size_t wholeSize = 0;  // head and body, once the head is read
    bool refused = false;
    bool mayKeep = true;   // nothing speaks against keeping the connection after the reply
    size_t served = 0;     // requests answered on the connection before this one
};

// What a read on a connection came to.
enum class ReadState { More, Whole, Gone };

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

// The value of the first header `name` in the head; nullopt when it is absent.
std::optional<std::string> headerValue(const std::string& head, const char* name)
{
    for (size_t line = head.find("\r\n"); line != std::string::npos && line + 2 < head.size();
         line = head.find("\r\n", line + 2)) {
        const size_t start = line + 2;
        if (isHeader(head, start, name)) {
            const size_t valueStart = start + std::strlen(name) + 1;
            std::string value = head.substr(valueStart, head.find("\r\n", start) - valueStart);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            return value;
        }
    }
    return std::nullopt;
}

// The head without its Content-Type and Content-Encoding lines: the routes read every body as
// it came, so the HTTP library must not decode a form or a compressed body on its own.
std::string opaqueHead(const std::string& head)
{
    std::string out;
    size_t start = 0;
    while (start < head.size()) {
        const size_t end = head.find("\r\n", start);
        const size_t next = end == std::string::npos ? head.size() : end + 2;
        if (start == 0 || (!isHeader(head, start, "Content-Type") && !isHeader(head, start, "Content-Encoding"))) {
            out.append(head, start, next - start);
        }
        start = next;
    }
    return out;
}

// A short reply for a request the intake refuses before any route sees it; best effort.
void sendRefusal(int fd, const char* statusLine, const char* extraHeaders = "", const std::string& body = "")
{
    std::string reply = std::string("HTTP/1.1 ") + statusLine + "\r\n" + extraHeaders;
    if (!body.empty()) {
        reply += "Content-Type: application/json\r\n";
    }
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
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

struct CGatewayIntake::Impl {
    const std::string authorization;  // "Bearer <token>"
    const Serve serve;
    Limits limits;
    int listenFd = -1;
    int wakeFd = -1;  // an eventfd: wakes the intake to stop
    std::atomic<bool> stopping{false};
    std::thread intake;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Pending> whole;  // whole requests for the workers
    std::vector<std::thread> workers;
    size_t idle = 0;           // workers waiting for a request
    std::atomic<size_t> keptAlive{0};  // connections kept open between requests
    bool intakeEnded = false;  // no more requests come

    Impl(std::string token, Serve s, Limits l) : authorization("Bearer " + token), serve(std::move(s)), limits(l)
    {
        const size_t frame = ipcbridge::MaxFrameBytes();
        if (limits.maxBodyBytes == 0) {
            limits.maxBodyBytes = frame;
        }
        if (limits.maxPendingBytes == 0) {
            limits.maxPendingBytes = 2 * (limits.maxBodyBytes + limits.maxHeadBytes);
        }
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

    // The intake thread: accepts connections and reads their requests without blocking on any
    // one client; a request that is whole goes to the workers, one past its deadline is dropped.
    void takeRequests()
    {
        std::list<Pending> pending;  // oldest first
        size_t held = 0;             // the bytes the pending connections hold
        std::vector<pollfd> fds;
        while (!stopping) {
            fds.assign({pollfd{wakeFd, POLLIN, 0}, pollfd{listenFd, POLLIN, 0}});
            for (const Pending& p : pending) {
                fds.push_back(pollfd{p.fd, POLLIN, 0});
            }
            int waitMs = 1000;
            if (!pending.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().deadline -
                                                                                        SteadyClock::now());
                waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 1000));
            }
            if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) {
                break;
            }
            if (stopping) {
                break;
            }
            size_t index = 2;
            for (auto p = pending.begin(); p != pending.end(); ++index) {
                const bool ready = (fds[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                held -= p->bytes.size();
                const ReadState state = ready ? readMore(*p, held) : ReadState::More;
                held += state != ReadState::More ? 0 : p->bytes.size();
                if (state != ReadState::More) {
                    if (state == ReadState::Whole) {
                        hand(std::move(*p));
                    }
                    p = pending.erase(p);
                } else if (SteadyClock::now() >= p->deadline) {
                    if (!p->refused) {
                        sendRefusal(p->fd, "408 Request Timeout");
                    }
                    held -= p->bytes.size();
                    ::close(p->fd);
                    p = pending.erase(p);
                } else {
                    ++p;
                }
            }
            // Over the bytes' bound, the oldest connections go first, as for the count.
            while (held > limits.maxPendingBytes && !pending.empty()) {
                held -= pending.front().bytes.size();
                ::close(pending.front().fd);
                pending.pop_front();
            }
            if ((fds[1].revents & POLLIN) != 0) {
                acceptAll(pending, held);
            }
        }
        for (const Pending& p : pending) {
            ::close(p.fd);
        }
    }

    void acceptAll(std::list<Pending>& pending, size_t& held)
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
            if (pending.size() >= limits.maxPending) {
                held -= pending.front().bytes.size();
                ::close(pending.front().fd);
                pending.pop_front();
            }
            Pending p;
            p.fd = fd;
            p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.requestDeadlineMs);
            pending.push_back(std::move(p));
        }
    }

    // Reads what has arrived on p's connection (stopping early when the connections together hold
    // more than their bound): Whole when its request is (the head cut to what the routes read),
    // Gone when the connection is closed.
    ReadState readMore(Pending& p, size_t held)
    {
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::recv(p.fd, buffer, sizeof(buffer), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ::close(p.fd);
                return ReadState::Gone;
            }
            if (n < 0) {
                return ReadState::More;  // nothing more for now
            }
            if (p.refused) {
                continue;  // read and dropped
            }
            p.bytes.append(buffer, static_cast<size_t>(n));
            if (p.headEnd == 0 && !readHead(p)) {
                continue;  // the head is not in yet
            }
            if (p.refused) {
                continue;
            }
            if (p.bytes.size() >= p.wholeSize) {
                // A pipelined request after it is not served, and the connection ends with the reply.
                p.mayKeep = p.mayKeep && p.bytes.size() == p.wholeSize;
                p.bytes.resize(p.wholeSize);
                p.bytes = opaqueHead(p.bytes.substr(0, p.headEnd)) + p.bytes.substr(p.headEnd);
                return ReadState::Whole;
            }
            if (held + p.bytes.size() > limits.maxPendingBytes) {
                return ReadState::More;
            }
        }
    }

    // Checks the head once it is in: its size, the token, the body's length. False while the head
    // is incomplete; p is refused when it fails a check.
    bool readHead(Pending& p)
    {
        p.headEnd = headEnd(p.bytes);
        if (p.headEnd == 0) {
            if (p.bytes.size() > limits.maxHeadBytes) {
                refuse(p, "431 Request Header Fields Too Large");
                return true;
            }
            return false;
        }
        if (p.headEnd > limits.maxHeadBytes) {
            refuse(p, "431 Request Header Fields Too Large");
            return true;
        }
        const std::string head = p.bytes.substr(0, p.headEnd);
        if (!sameSecret(headerValue(head, "Authorization").value_or(""), authorization)) {
            refuse(p, "401 Unauthorized", "WWW-Authenticate: Bearer\r\n",
                   R"({"error": "missing or wrong access token"})");
            return true;
        }
        if (headerValue(head, "Transfer-Encoding")) {
            refuse(p, "411 Length Required");
            return true;
        }
        const std::string length = headerValue(head, "Content-Length").value_or("0");
        if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) {
            refuse(p, "400 Bad Request");
            return true;
        }
        const size_t bodyLength = std::stoull(length);
        if (bodyLength > limits.maxBodyBytes) {
            refuse(p, "413 Payload Too Large");
            return true;
        }
        p.wholeSize = p.headEnd + bodyLength;
        const std::optional<std::string> connection = headerValue(head, "Connection");
        const size_t requestLineEnd = head.find("\r\n");
        p.mayKeep = !(connection && ::strcasestr(connection->c_str(), "close") != nullptr) && requestLineEnd >= 8 &&
                    head.compare(requestLineEnd - 8, 8, "HTTP/1.1") == 0;
        const std::optional<std::string> expect = headerValue(head, "Expect");
        if (expect && ::strcasecmp(expect->c_str(), "100-continue") == 0 && p.bytes.size() < p.wholeSize) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            (void)!::send(p.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        return true;
    }

    // Answers p with statusLine and keeps only reading and dropping what it still sends.
    void refuse(Pending& p, const char* statusLine, const char* extraHeaders = "", const std::string& body = "")
    {
        sendRefusal(p.fd, statusLine, extraHeaders, body);
        ::shutdown(p.fd, SHUT_WR);
        std::string().swap(p.bytes);
        p.refused = true;
    }

    // Queues a whole request for a worker; starts another worker when none is free for it.
    void hand(Pending&& p)
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            whole.push_back(std::move(p));
            if (whole.size() > idle && workers.size() < limits.maxWorkers) {
                workers.emplace_back([this] { work(); });
            }
        }
        queueChanged.notify_one();
    }

    // A worker: serves whole requests until the intake has ended and none is left.
    void work()
    {
        for (;;) {
            Pending request;
            {
                std::unique_lock<std::mutex> lock(queueMutex);
                ++idle;
                queueChanged.wait(lock, [this] { return !whole.empty() || intakeEnded; });
                --idle;
                if (whole.empty()) {
                    return;
                }
                request = std::move(whole.front());
                whole.pop_front();
            }
            while (serveOne(request) && awaitNext(request)) {
            }
        }
    }

    // Serves p's request; true when its connection stays open for the next one (closed otherwise).
    bool serveOne(Pending& p)
    {
        const bool mayKeep = p.mayKeep && !stopping && p.served + 1 < limits.maxRequestsPerConnection && takeKeptSlot();
        bool kept = false;
        try {
            kept = serve(p.fd, p.bytes, mayKeep) && mayKeep;
        } catch (const std::exception& e) {
            LOG_ERROR("Gateway request failed: %s.", e.what());
        }
        if (!kept) {
            if (mayKeep) {
                --keptAlive;
            }
            ::close(p.fd);
        }
        return kept;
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

    // Waits on p's kept connection for the next request and reads it whole into p: true then.
    // False, with the connection closed and its place given back, when the client ends it, stays
    // idle past its time, is too slow with its request, or the intake stops; a refused request is
    // answered, and what the client still sends read and dropped until then.
    bool awaitNext(Pending& p)
    {
        const size_t served = p.served + 1;
        p = Pending{p.fd, SteadyClock::now() + std::chrono::milliseconds(limits.keepAliveIdleMs), {}, 0, 0, false,
                    true, served};
        ReadState state = ReadState::More;
        while (state == ReadState::More && !stopping) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(p.deadline - SteadyClock::now());
            pollfd fds[] = {{p.fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int ready = left.count() < 0 ? 0 : ::poll(fds, 2, static_cast<int>(left.count()) + 1);
            if (ready < 0 && errno != EINTR) {
                break;
            }
            if (ready == 0 && SteadyClock::now() >= p.deadline) {
                if (!p.bytes.empty() && !p.refused) {
                    sendRefusal(p.fd, "408 Request Timeout");
                }
                break;
            }
            if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                if (p.bytes.empty() && !p.refused) {
                    p.deadline = SteadyClock::now() + std::chrono::milliseconds(limits.requestDeadlineMs);
                }
                state = readMore(p, 0);
            }
        }
        --keptAlive;  // a next request's serveOne takes the place again (not once the intake stops)
        if (state == ReadState::Whole) {
            return true;
        }
        if (state != ReadState::Gone) {
            ::close(p.fd);
        }
        return false;
    }
};

CGatewayIntake::CGatewayIntake(std::string token, Serve serve, Limits limits)
    : impl_(std::make_unique<Impl>(std::move(token), std::move(serve), limits))
{
}

CGatewayIntake::CGatewayIntake(std::string token, Serve serve) : CGatewayIntake(std::move(token), std::move(serve), Limits())
{
}

CGatewayIntake::~CGatewayIntake()
{
    stop();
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
        const uint64_t one = 1;
        (void)!::write(s.wakeFd, &one, sizeof(one));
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
