#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace frameworkhost {

// One pass-through request as a simulated device received it.
struct ReceivedCommand {
    uint64_t seq = 0;     // arrival order over all devices, from 1
    std::string route;    // "batch" (an access-control batch exchange) or "command" (a single command)
    int32_t command = 0;  // the request's "command" (0 in a batch follow-up, which names only its batch)
    std::string request;  // the request record's JSON text, printed by the host as the component sent it
};

// What each simulated device (access controller or visitor terminal) received, per device in
// arrival order, so that a test sees which persons, cards, faces and answers went where. A device
// keeps its latest kMaxPerDevice requests. Thread-safe.
class CReceivedCommands {
public:
    static constexpr size_t kMaxPerDevice = 10000;

    void record(const std::string& guid, const std::string& route, int32_t command, const std::string& request);
    // What device `guid` received, oldest first (nothing for a device that received nothing).
    std::vector<ReceivedCommand> of(const std::string& guid);

private:
    std::mutex mutex_;
    uint64_t seq_ = 0;
    std::map<std::string, std::deque<ReceivedCommand>> devices_;
};

// [{"seq", "route", "command", "request": {...the request record...}}, ...]
std::string receivedJson(const std::vector<ReceivedCommand>& commands);

}  // namespace frameworkhost
