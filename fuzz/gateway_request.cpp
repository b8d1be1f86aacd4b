// The gateway's intake reading what a client sends: request heads (their line ends, their header
// lines), their token, body framing by Content-Length (a chunked body is refused), pipelined bytes
// and requests one after another on a kept connection, and the workers' shares, which the host's
// own share function takes against a registry holding one component. Each input goes over a
// loopback connection of its own to a running intake; the client then ends its side and reads
// until the intake closes the connection. A served request goes on, as in the host, through the
// HTTP library's reading of the request and its routing, the handlers stubbed. Whatever the client
// sent, only a request with the token, CRLF line ends and a whole body by its Content-Length is
// served, never more requests than it sent heads, every reply is an HTTP status line, and a
// request the library routes counts against the share of the path it was routed by (however its
// request line is spaced or its path encoded).
//
// libFuzzer checks for slow inputs from a SIGALRM handler installed without SA_RESTART, so the
// client's socket calls can end early with EINTR; each call here resumes after one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "FuzzKit.h"
#include "host/GatewayIntake.h"
#include "host/GatewayRoutes.h"
#include "host/HeadStream.h"
#include "host/Registry.h"

namespace {

constexpr const char kToken[] = "T";

std::mutex servedMutex;
size_t served = 0;

// The host's registry with one connected component that registered one URL.
frameworkhost::CRegistry& registry()
{
    static frameworkhost::CRegistry one;
    static const bool filled = [] {
        ipcbridge::PeerInfo peer;
        peer.id = 1;
        peer.component = "VisitorManagement.S";
        peer.pid = 1;
        peer.accepted = true;
        one.addComponent(peer);
        return one.setRegistration(1, {"/Orbit/v1/visitorManagement/appointment"}, {});
    }();
    (void)filled;
    return one;
}

// Whether a line of the head ends with a bare LF.
bool bareLineFeed(const std::string& head)
{
    for (size_t at = head.find('\n'); at != std::string::npos; at = head.find('\n', at + 1)) {
        if (at == 0 || head[at - 1] != '\r') {
            return true;
        }
    }
    return false;
}

// The HTTP library's reading and routing of a request as the gateway's routes get it (the head
// without its body's lines, the body apart), every handler stubbed: it notes the path it was
// routed by and answers the body's length.
class StubbedRoutes : public httplib::Server {
public:
    StubbedRoutes()
    {
        const auto stub = [this](const httplib::Request& req, httplib::Response& res) {
            routed_ = req.path;
            res.set_content(std::to_string(bodyBytes_), "text/plain");
        };
        Get(".*", stub);
        Post(".*", stub);
        Put(".*", stub);
        Patch(".*", stub);
        Delete(".*", stub);
        Options(".*", stub);
    }

    // Serves the request of `head` (its body of `bodyBytes` read apart): the reply goes to
    // `reply`; the path the request was routed by, or nullopt when the library answered it without
    // routing it. `keep` is cleared when the reply closes the connection.
    std::optional<std::string> serve(const std::string& head, size_t bodyBytes, bool& keep, std::string& reply)
    {
        routed_.reset();
        bodyBytes_ = bodyBytes;
        ReplyStream stream(head, reply);
        bool closed = false;
        process_request(stream, !keep, closed, nullptr);
        keep = keep && !closed;
        return routed_;
    }

private:
    // Gathers what the library writes.
    class ReplyStream : public frameworkhost::CHeadStream {
    public:
        ReplyStream(const std::string& head, std::string& reply) : CHeadStream(head), reply_(reply) {}
        ssize_t write(const char* ptr, size_t size) override
        {
            reply_.append(ptr, size);
            return static_cast<ssize_t>(size);
        }

    private:
        std::string& reply_;
    };

    std::optional<std::string> routed_;
    size_t bodyBytes_ = 0;
};

// A served request's head must carry the token and end its lines with CRLF; it goes through the
// library's routing, and when that routes it, it counted against the share of the path it was
// routed by (the component's own path, however spelled, in the component's share).
bool serve(int fd, const std::string& head, std::string& body, bool mayKeep)
{
    fuzzkit::require(head.find(std::string("Bearer ") + kToken) != std::string::npos, "served without the token", head);
    fuzzkit::require(head.find("\r\n\r\n") == head.size() - 4, "a served head does not end at its blank line", head);
    fuzzkit::require(!bareLineFeed(head), "a head with a bare LF was served", head);
    const frameworkhost::CGatewayIntake::Share share = frameworkhost::requestShare(head, registry());
    fuzzkit::require(!share.name.empty(), "a request of no share", head);
    thread_local StubbedRoutes routes;
    bool keep = mayKeep;
    std::string reply;
    const std::optional<std::string> routed = routes.serve(head, body.size(), keep, reply);
    if (routed) {
        const frameworkhost::CGatewayIntake::Share routedShare = frameworkhost::shareOfPath(*routed, registry());
        fuzzkit::require(share.name == routedShare.name && share.leavesOne == routedShare.leavesOne,
                         "a request counted against another share than the path it was routed by", head);
        if (*routed == "/Orbit/v1/visitorManagement/appointment") {
            fuzzkit::require(share.name == "VisitorManagement.S", "the component's path counts in another share", head);
        }
    }
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        ++served;
    }
    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    return keep;
}

frameworkhost::CGatewayIntake& intake(int& port)
{
    static frameworkhost::CGatewayIntake running(
        kToken, serve, frameworkhost::CGatewayIntake::Limits(),
        [](const std::string& head) { return frameworkhost::requestShare(head, registry()); },
        [] { return frameworkhost::keptShares(registry()); });
    static const int bound = running.start(0);
    port = bound;
    return running;
}

// Connects fd to address; true once the connection is made.
bool connectTo(int fd, const sockaddr_in& address)
{
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return true;
    }
    if (errno != EINTR) {
        return false;
    }
    // Interrupted, the connection goes on being made: wait for it and read how it ended.
    pollfd ready{fd, POLLOUT, 0};
    while (::poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    int error = 0;
    socklen_t length = sizeof(error);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

void sendAll(int fd, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the intake ended the connection: what it answered is read next
        }
        sent += static_cast<size_t>(n);
    }
}

// Reads what the intake sends until it ends the connection (0), resets it (ECONNRESET) or
// `patience` passes without its end (ETIMEDOUT); the replies go to `replies`.
int readUntilEnd(int fd, std::string& replies, std::chrono::seconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return ETIMEDOUT;
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0) {
            replies.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
    }
}

size_t count(const std::string& text, const std::string& what)
{
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++found;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int port = 0;
    intake(port);
    const std::string input = fuzzkit::text(data, size);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // Each input from a loopback address of its own: at thousands of inputs a second the
    // connections the intake ended wait out TIME_WAIT, and one address would soon meet its own
    // earlier connections there (or run out of ports).
    static uint32_t client = 0;
    client = (client + 1) % 0xFFFFFF;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl((127u << 24) | (client == 0 ? 1 : client));
    fuzzkit::require(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0, "no client address");
    fuzzkit::require(connectTo(fd, address), "no connection");
    size_t before = 0;
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        before = served;
    }
    sendAll(fd, input);
    ::shutdown(fd, SHUT_WR);
    std::string replies;
    const int end = readUntilEnd(fd, replies, std::chrono::seconds(20));
    ::close(fd);
    fuzzkit::require(end != ETIMEDOUT, "the intake never ended the connection");
    fuzzkit::require(end == 0 || end == ECONNRESET, "the connection failed", std::strerror(end));
    fuzzkit::require(replies.empty() || replies.rfind("HTTP/1.1 ", 0) == 0, "a reply without a status line", replies);
    size_t now = 0;
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        now = served;
    }
    fuzzkit::require(now - before <= count(input, "\r\n\r\n"), "more requests served than heads sent", input);
    return 0;
}
