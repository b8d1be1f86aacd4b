#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace frameworkhost {

// True when `a` and `b` are the same text; the time taken does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

// The bytes the gateway holds for requests not yet answered and replies not yet taken, with the
// bound they keep to together. Thread-safe.
class CHeldBytes {
public:
    explicit CHeldBytes(size_t bound) : bound_(bound) {}

    // Takes n bytes when they fit under the bound; false (nothing taken) otherwise.
    bool tryTake(size_t n);
    // Takes n bytes, waiting at most `patience` for them to fit; false when they did not.
    bool take(size_t n, std::chrono::milliseconds patience);
    void give(size_t n);
    size_t held() const;
    size_t bound() const { return bound_; }

private:
    const size_t bound_;
    mutable std::mutex mutex_;
    std::condition_variable given_;
    size_t held_ = 0;
};

// The gateway's connection intake on 127.0.0.1. One thread accepts connections and reads them
// without waiting on any one client: at most a slice of one connection per turn, so the others
// are served between the slices of a large body. As soon as a request's head is in, its token is
// checked (401 before any body is read) and its size limits; then the request takes room for
// its whole body from the held bytes' bound (CHeldBytes), or waits, unread, until there is room.
// Only a whole request (head and, by its Content-Length, body) is handed on, its head without
// the Content-Type, Content-Encoding and Content-Length lines (every body reaches the routes as
// it came, apart from the head, never read by the HTTP library); its bytes stay counted until it
// is answered. Whole requests are served by worker threads, started as requests wait for one, up
// to a bound; the requests of one share (a component's calls) hold at most `shareWorkers` of
// them, and all shares together leave `ownWorkers` for the requests of no share (the host's own
// routes). A connection may stay open for the client's next request (HTTP/1.1 keep-alive): after
// the reply it goes back to the intake thread, which reads its next request as any other; such
// connections are bounded in number, in idle time and in requests each, and none is kept when
// the client sent "Connection: close", when bytes followed its request or when the intake stops.
class CGatewayIntake {
public:
    // Serves one whole request (its head, and its body apart, which the call may take) on the
    // connection fd; true when the connection stays open for another request, which only
    // `mayKeep` allows (the intake closes it otherwise).
    using Serve = std::function<bool(int fd, const std::string& head, std::string& body, bool mayKeep)>;
    // The share a request's head counts against (a component's name); empty for none.
    using ShareOf = std::function<std::string(const std::string& head)>;

    struct Limits {
        int requestDeadlineMs = 10000;     // a request must be whole this long after its connection
                                           // (or after it found room for its body); waiting this
                                           // long for room gets 503
        size_t maxPending = 1024;          // connections waiting for their request at once
        size_t maxPendingBytes = 0;        // the held bytes' bound; 0: twice (largest body + head)
                                           // and 16 MiB for small requests
        size_t maxHeadBytes = 16 * 1024;
        size_t maxBodyBytes = 0;           // 0: what one IPC frame carries beside a head
        size_t sliceBytes = 256 * 1024;    // read from one connection per turn at most
        unsigned workers = 8;              // started at once
        unsigned maxWorkers = 64;          // at most, while requests wait
        unsigned shareWorkers = 32;        // held by the requests of one share at most
        unsigned ownWorkers = 8;           // kept by all shares together for the requests of none
        int keepAliveIdleMs = 5000;        // a kept connection waits this long for its next request
        size_t maxKeptAlive = 16;          // connections kept open between requests at once
        size_t maxRequestsPerConnection = 1000;
    };

    // The bytes a request of a body of `bodyBytes` and a head of `headBytes` takes from the held
    // bytes' bound: its head, its body and, while it is forwarded, the body's IPC frame.
    static size_t requestCharge(size_t headBytes, size_t bodyBytes) { return headBytes + 2 * bodyBytes; }

    // Requests must carry "Authorization: Bearer <token>".
    CGatewayIntake(std::string token, Serve serve, Limits limits, ShareOf shareOf = nullptr);
    CGatewayIntake(std::string token, Serve serve);
    ~CGatewayIntake();  // stop()

    // The limits in force (defaults resolved) and the held bytes, which replies count in too.
    const Limits& limits() const;
    CHeldBytes& heldBytes();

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
