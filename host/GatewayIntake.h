#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace frameworkhost {

// True when `a` and `b` are the same text; the time taken does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

// The bytes the gateway holds for requests not yet answered and replies not yet taken, with the
// bound they keep to together. Thread-safe.
class CHeldBytes {
public:
    explicit CHeldBytes(size_t bound) : bound_(bound) {}

    // Takes n bytes when they fit under the bound with `reserve` bytes of it left free; false
    // (nothing taken) otherwise. The heads of requests take with no reserve; every body and reply
    // leaves headReserve() free, so that a head always finds room.
    bool tryTake(size_t n, size_t reserve);
    bool tryTake(size_t n) { return tryTake(n, headReserve()); }
    // Takes n bytes (headReserve() left free), waiting at most `patience` for them to fit; false
    // when they did not.
    bool take(size_t n, std::chrono::milliseconds patience);
    void give(size_t n);
    size_t held() const;
    size_t bound() const { return bound_; }
    // The part of the bound kept for heads: 1 MiB, or an eighth of a smaller bound.
    size_t headReserve() const { return std::min<size_t>(bound_ / 8, 1024 * 1024); }

private:
    const size_t bound_;
    mutable std::mutex mutex_;
    std::condition_variable given_;
    size_t held_ = 0;
};

// The gateway's connection intake on 127.0.0.1. One thread accepts connections and reads them
// without waiting on any one client: at most a slice of one connection per turn, so the others
// are served between the slices of a large body. A head must end its lines with CRLF and give
// each header a colon (400 at once otherwise). As soon as a request's head is in, its token is
// checked (401 before any body is read) and its size limits; a request of a large body is then
// admitted in turn (one large body arrives at a time, while the one before it is forwarded), and
// room for its body is taken from the bound (CHeldBytes) as its bytes arrive,
// a slice at most ahead; a connection is not read while there is no room for its next slice.
// Heads take room from a reserve that bodies and replies leave free. A request whose client sends
// nothing for `quietMs` while it is partly in gives its room back with 408. Only a whole request
// (head and, by its Content-Length, body) is handed on, its head without the Content-Type,
// Content-Encoding and Content-Length lines (every body reaches the routes as it came, apart
// from the head, never read by the HTTP library); its bytes stay counted until it is answered.
// Whole requests are served by worker threads, started as requests wait for one, up to a bound.
// Every request counts against a share (a component's calls, the host's own routes): a share
// takes a free worker while it has fewer than `keptPerShare` of them, and beyond that only while
// `keptPerShare` stay free for each other share (each connected one, each one at work), so one
// share can never hold every worker; a request that leaves one (Share::leavesOne) takes a worker
// only while another of its share could still take one after it. A connection may stay open for
// the client's next request (HTTP/1.1 keep-alive): after the reply it goes back to the intake
// thread, which reads its next request as any other; such connections are bounded in number, in
// idle time and in requests each, and none is kept when the client sent "Connection: close", when
// bytes followed its request or when the intake stops. Over `maxPending` waiting connections, one
// is closed for each new one: a connection whose request was refused (read and dropped), else the
// oldest whose client has sent nothing yet, else the oldest whose head is not yet in; never one
// whose head was accepted (a request under way) nor a kept one between or during its later
// requests. When every waiting connection is such, the new connection is closed instead.
class CGatewayIntake {
public:
    // Serves one whole request (its head, and its body apart, which the call may take) on the
    // connection fd; true when the connection stays open for another request, which only
    // `mayKeep` allows (the intake closes it otherwise).
    using Serve = std::function<bool(int fd, const std::string& head, std::string& body, bool mayKeep)>;
    // The share a request counts against (a component's name, the host's own), and whether it
    // leaves a worker of its share free for the share's other requests: a request that a slow
    // client may hold long (a streamed reply) takes a worker only while another request of its
    // share could still take one after it.
    struct Share {
        std::string name;
        bool leavesOne = false;
    };
    // The share of a request's head.
    using ShareOf = std::function<Share(const std::string& head)>;
    // The shares that keep their workers free while they are idle (the connected components and
    // the host's own).
    using KeptShares = std::function<std::vector<std::string>()>;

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
        unsigned keptPerShare = 8;         // workers kept free for each other share
        int quietMs = 3000;                // a request partly in whose client sends nothing this
                                           // long gives its room back with 408
        int keepAliveIdleMs = 5000;        // a kept connection waits this long for its next request
        size_t maxKeptAlive = 16;          // connections kept open between requests at once
        size_t maxRequestsPerConnection = 1000;
    };

    // The bytes a request of a body of `bodyBytes` and a head of `headBytes` takes from the held
    // bytes' bound once whole: its head and its body twice (while it is forwarded, the routes' work
    // on it); each body byte takes its two as it arrives.
    static size_t requestCharge(size_t headBytes, size_t bodyBytes) { return headBytes + 2 * bodyBytes; }

    // Requests must carry "Authorization: Bearer <token>".
    CGatewayIntake(std::string token, Serve serve, Limits limits, ShareOf shareOf = nullptr,
                   KeptShares keptShares = nullptr);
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
