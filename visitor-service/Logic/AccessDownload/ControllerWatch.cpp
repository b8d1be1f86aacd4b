#include "Logic/AccessDownload/ControllerWatch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "keel/Clock.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

constexpr int64_t kDefaultFirstBackoffMs = 30000;
// How often a thread waiting in a lane looks at its stop besides being woken.
constexpr int64_t kLaneLookMs = 200;

}  // namespace

int64_t CControllerWatch::firstBackoffMs()
{
    const char* configured = std::getenv("VS_DOWNLOAD_BACKOFF_MS");
    if (configured == nullptr || *configured == '\0') {
        return kDefaultFirstBackoffMs;
    }
    char* end = nullptr;
    const long long value = std::strtoll(configured, &end, 10);
    if (*end != '\0' || value < 1 || value > kBackoffCapMs) {
        LOG_WARN("VS_DOWNLOAD_BACKOFF_MS must be a number of milliseconds from 1 to %lld; using %lld.",
                 static_cast<long long>(kBackoffCapMs), static_cast<long long>(kDefaultFirstBackoffMs));
        return kDefaultFirstBackoffMs;
    }
    return value;
}

void CControllerWatch::silent(const std::string& device)
{
    const int64_t first = firstBackoffMs();
    std::lock_guard<std::mutex> lock(mutex_);
    Backoff& backoff = backoffs_[device];
    if (backoff.running) {
        return;
    }
    backoff.lengthMs = backoff.lengthMs == 0 ? first : std::min(backoff.lengthMs * 2, kBackoffCapMs);
    backoff.endMs = Keel::Clock::NowMs() + backoff.lengthMs;
    backoff.running = true;
    LOG_WARN("Device[%s] did not answer in time; later downloads skip it for [%lld] ms.", device.c_str(),
             static_cast<long long>(backoff.lengthMs));
}

void CControllerWatch::answered(const std::string& device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    backoffs_.erase(device);
}

bool CControllerWatch::loggedIn(const std::string& device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return backoffs_.erase(device) != 0;
}

bool CControllerWatch::inBackoff(const std::string& device) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = backoffs_.find(device);
    return found != backoffs_.end() && found->second.running && Keel::Clock::NowMs() < found->second.endMs;
}

std::vector<std::string> CControllerWatch::takeEnded()
{
    std::vector<std::string> ended;
    const int64_t now = Keel::Clock::NowMs();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [device, backoff] : backoffs_) {
        if (backoff.running && now >= backoff.endMs) {
            backoff.running = false;
            ended.push_back(device);
        }
    }
    return ended;
}

int64_t CControllerWatch::untilNextEnd() const
{
    const int64_t now = Keel::Clock::NowMs();
    int64_t next = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : backoffs_) {
        if (entry.second.running) {
            const int64_t left = std::max<int64_t>(entry.second.endMs - now, 0);
            next = next < 0 ? left : std::min(next, left);
        }
    }
    return next;
}

uint64_t CControllerWatch::enter(const std::string& device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t ticket = nextTicket_++;
    lanes_[device].push_back(ticket);
    return ticket;
}

bool CControllerWatch::behindOthers(const std::string& device, uint64_t ticket) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto lane = lanes_.find(device);
    return lane != lanes_.end() && !lane->second.empty() && lane->second.front() != ticket;
}

bool CControllerWatch::waitTurn(const std::string& device, uint64_t ticket, const std::function<bool()>& stopped)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto lane = lanes_.find(device);
        if (lane == lanes_.end() || lane->second.empty() || lane->second.front() == ticket) {
            return true;
        }
        if (stopped()) {
            return false;
        }
        laneChanged_.wait_for(lock, std::chrono::milliseconds(kLaneLookMs));
    }
}

void CControllerWatch::leave(const std::string& device, uint64_t ticket)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto lane = lanes_.find(device);
        if (lane != lanes_.end()) {
            auto& tickets = lane->second;
            tickets.erase(std::remove(tickets.begin(), tickets.end(), ticket), tickets.end());
            if (tickets.empty()) {
                lanes_.erase(lane);
            }
        }
    }
    laneChanged_.notify_all();
}

void CControllerWatch::wake()
{
    { std::lock_guard<std::mutex> lock(mutex_); }
    laneChanged_.notify_all();
}

void CControllerWatch::reset()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        backoffs_.clear();
        lanes_.clear();
    }
    laneChanged_.notify_all();
}

}  // namespace visitorserver
