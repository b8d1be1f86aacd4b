#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace frameworkhost {

// True when `a` and `b` are the same text; the time taken does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

// The gateway's connection intake on 127.0.0.1. One thread accepts connections and reads each
// request without waiting on any one client: as soon as a request's head is in, its token is
// checked (401 before any body is read) and its size limits; only a whole request (head and, by
// its Content-Length, body) is handed on, with the head's Content-Type and Content-Encoding lines
// left out (every body reaches the routes as it came, never read by the HTTP library). Whole
// requests are served by worker threads; when none is free for one, another is started, up to a
// bound, so calls that wait long for their reply do not hold back new requests. A connection
// may stay open for the client's next request (HTTP/1.1 keep-alive): the worker that answered it
// waits for that request on the connection and serves it itself; such connections are bounded in
// number, in idle time and in requests each, and none is kept when the client sent
// "Connection: close", when bytes followed its request or when the intake stops.
class CGatewayIntake {
public:
    // Serves one whole request on the connection fd; true when the connection stays open for
    // another request, which only `mayKeep` allows (the intake closes it otherwise).
    using Serve = std::function<bool(int fd, const std::string& request, bool mayKeep)>;

    struct Limits {
        int requestDeadlineMs = 10000;     // a request must be whole this long after its connection
        size_t maxPending = 1024;          // connections waiting for their request at once
        size_t maxPendingBytes = 0;        // bytes they hold together; 0: twice the largest body
        size_t maxHeadBytes = 16 * 1024;
        size_t maxBodyBytes = 0;           // 0: the IPC frame limit
        unsigned workers = 8;              // started at once
        unsigned maxWorkers = 64;          // at most, while requests wait
        int keepAliveIdleMs = 5000;        // a kept connection waits this long for its next request
        size_t maxKeptAlive = 16;          // connections kept open between requests at once
        size_t maxRequestsPerConnection = 1000;
    };

    // Requests must carry "Authorization: Bearer <token>".
    CGatewayIntake(std::string token, Serve serve, Limits limits);
    CGatewayIntake(std::string token, Serve serve);
    ~CGatewayIntake();  // stop()

    // Binds 127.0.0.1:`port` (0: a free port) and starts taking requests; the port, or -1.
    int start(int port);
    // Takes no new requests (connections whose request is not whole yet are closed); those under
    // way run on. Does not wait; safe from any thread.
    void stopIntake();
    // stopIntake, then serves the whole requests already read and waits for them.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frameworkhost
