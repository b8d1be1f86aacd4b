#include "keel/LogCapture.h"

#include "keel/internal/CaptureHub.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Keel {

namespace {

// Never destroyed, so that lines logged during static destruction find it intact.
struct Hub {
    std::mutex mutex;
    std::vector<std::vector<LogRecord>*> sinks;
    std::atomic<size_t> live{0};
};

Hub& TheHub()
{
    static Hub* const hub = new Hub;
    return *hub;
}

}  // namespace

namespace internal {

bool CapturesActive()
{
    return TheHub().live.load(std::memory_order_acquire) != 0;
}

void DeliverToCaptures(const LogRecord& record)
{
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    for (std::vector<LogRecord>* sink : hub.sinks) {
        sink->push_back(record);
    }
}

}  // namespace internal

LogCapture::LogCapture()
{
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.sinks.push_back(&records_);
    hub.live.store(hub.sinks.size(), std::memory_order_release);
}

LogCapture::~LogCapture()
{
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.sinks.erase(std::find(hub.sinks.begin(), hub.sinks.end(), &records_));
    hub.live.store(hub.sinks.size(), std::memory_order_release);
}

std::vector<LogRecord> LogCapture::records() const
{
    std::lock_guard<std::mutex> lock(TheHub().mutex);
    return records_;
}

bool LogCapture::has(LogLevel level, const std::string& message) const
{
    return count(level, message) != 0;
}

size_t LogCapture::count(LogLevel level, const std::string& message) const
{
    std::lock_guard<std::mutex> lock(TheHub().mutex);
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& record) {
        return record.level == level && record.message == message;
    }));
}

size_t LogCapture::countHolding(LogLevel level, const std::string& text) const
{
    std::lock_guard<std::mutex> lock(TheHub().mutex);
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& record) {
        return record.level == level && record.message.find(text) != std::string::npos;
    }));
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(TheHub().mutex);
    records_.clear();
}

}  // namespace Keel
