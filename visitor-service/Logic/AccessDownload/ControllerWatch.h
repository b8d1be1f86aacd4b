#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace visitorserver {

// What the download manager remembers of its controllers across records:
//   - the back-off of a controller that did not answer in time (a capability query or a batch
//     exchange that timed out): while it lasts, later records send it nothing and store their
//     failure row for it at once. It starts at firstBackoffMs() and doubles, up to kBackoffCapMs,
//     each time the controller stays silent after a back-off; an answer or a login forgets it;
//   - one lane per controller, so that the records that a late controller holds up reach it in
//     queue order, while their other controllers go on.
// Thread-safe; shared by the manager's thread and the device threads.
class CControllerWatch {
public:
    // The longest back-off.
    static constexpr int64_t kBackoffCapMs = 600000;
    // The first back-off: VS_DOWNLOAD_BACKOFF_MS (1 to kBackoffCapMs), else 30 s.
    static int64_t firstBackoffMs();

    // The controller did not answer in time: a back-off starts, or, after one has ended, the
    // next, twice as long (at most kBackoffCapMs). Nothing while one is running.
    void silent(const std::string& device);
    // The controller answered: it has no back-off any more.
    void answered(const std::string& device);
    // The controller logged in: true when it was remembered as silent (its back-off ends now).
    bool loggedIn(const std::string& device);
    // True while the controller's back-off runs (Keel::Clock).
    bool inBackoff(const std::string& device) const;
    // The controllers whose back-off has ended since the last call (each once); their next
    // silence doubles the back-off.
    std::vector<std::string> takeEnded();
    // Milliseconds until the next back-off ends (Keel::Clock); -1 when none runs.
    int64_t untilNextEnd() const;

    // The lanes. enter (manager's thread, in record order) gives a ticket; waitTurn blocks until
    // every earlier ticket of the controller has left, or `stopped` says true (then false); leave
    // gives the lane up (also before the turn came). wake makes waiting threads look at `stopped`.
    uint64_t enter(const std::string& device);
    bool waitTurn(const std::string& device, uint64_t ticket, const std::function<bool()>& stopped);
    void leave(const std::string& device, uint64_t ticket);
    void wake();
    // True when an earlier ticket of the controller has not left.
    bool behindOthers(const std::string& device, uint64_t ticket) const;

    // Forgets every back-off and lane (a test's fresh start).
    void reset();

private:
    struct Backoff {
        int64_t lengthMs = 0;
        int64_t endMs = 0;
        bool running = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable laneChanged_;
    std::map<std::string, Backoff> backoffs_;
    std::map<std::string, std::deque<uint64_t>> lanes_;
    uint64_t nextTicket_ = 1;
};

}  // namespace visitorserver
