// The gateway's intake reading what a client sends: request heads, their token, body framing by
// Content-Length (a chunked body is refused), pipelined bytes and requests one after another on a
// kept connection. Each input goes over a loopback connection of its own to a running intake; the
// client then ends its side and reads until the intake closes the connection. Whatever it sent,
// only a request with the token and a whole body by its Content-Length is served, never more
// requests than it sent heads, and every reply is an HTTP status line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "FuzzKit.h"
#include "host/GatewayIntake.h"

namespace {

constexpr const char kToken[] = "T";

std::mutex servedMutex;
size_t served = 0;

// A served request's head must carry the token; its body is answered back as its length.
bool serve(int fd, const std::string& head, std::string& body, bool mayKeep)
{
    fuzzkit::require(head.find(std::string("Bearer ") + kToken) != std::string::npos, "served without the token", head);
    fuzzkit::require(head.find("\r\n\r\n") == head.size() - 4, "a served head does not end at its blank line", head);
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        ++served;
    }
    const std::string length = std::to_string(body.size());
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length.size()) + "\r\n" +
                              (mayKeep ? "" : "Connection: close\r\n") + "\r\n" + length;
    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    return mayKeep;
}

frameworkhost::CGatewayIntake& intake(int& port)
{
    static frameworkhost::CGatewayIntake running(kToken, serve);
    static const int bound = running.start(0);
    port = bound;
    return running;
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
    const timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    fuzzkit::require(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0, "no connection");
    size_t before = 0;
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        before = served;
    }
    (void)!::send(fd, input.data(), input.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string replies;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) {
        replies.append(buffer, static_cast<size_t>(n));
    }
    const int error = n < 0 ? errno : 0;
    ::close(fd);
    fuzzkit::require(n == 0 || error == ECONNRESET, "the intake never ended the connection");
    fuzzkit::require(replies.empty() || replies.rfind("HTTP/1.1 ", 0) == 0, "a reply without a status line", replies);
    size_t now = 0;
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        now = served;
    }
    fuzzkit::require(now - before <= count(input, "\r\n\r\n"), "more requests served than heads sent", input);
    return 0;
}
