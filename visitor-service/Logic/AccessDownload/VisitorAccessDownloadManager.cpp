#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

#include <chrono>
#include <thread>

#include "DatabaseSession/VisitorRecordSession.h"
#include "Logic/AccessDownload/VisitorAccessDownload.h"
#include "keel/Clock.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

constexpr int kThreadInterval = 10;  // BeginThread's argument; the loop paces itself
constexpr int kIdlePauseMs = 100;    // an empty queue is looked at again after this long
constexpr int kBusyPauseMs = 10;     // no idle worker: looked at again after this long
constexpr auto kCompletionPause = std::chrono::milliseconds(100);  // polling the record's devices
constexpr int kRecordFailed = 3;  // DownloadResult: every device failed

}  // namespace

// The thread starts in start() only, as the service's start-up order has it, not at the first use
// of the instance anywhere.
VisitorAccessDownloadManager::VisitorAccessDownloadManager()
{
    for (int i = 0; i < workerCount_; ++i) {
        workers_.push_back(std::make_unique<VisitorAccessDownload>());
    }
}

VisitorAccessDownloadManager::~VisitorAccessDownloadManager()
{
    stop();
    std::lock_guard<std::mutex> lock(queueLock_);
    workers_.clear();
    queue_.clear();
}

void VisitorAccessDownloadManager::addDownload(DownloadQueueItem item)
{
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back(std::move(item));
    queued_.store(queue_.size(), std::memory_order_release);
}

void VisitorAccessDownloadManager::addDownload(std::string visitorRecordId, CMDDownload cmd)
{
    addDownload(DownloadQueueItem{std::move(visitorRecordId), cmd});
}

void VisitorAccessDownloadManager::start()
{
    if (IsRunning()) {
        return;
    }
    stop_.store(false, std::memory_order_release);
    BeginThread(kThreadInterval);
}

void VisitorAccessDownloadManager::stop()
{
    if (IsRunning()) {
        LOG_INFO("Download manager stopping.");
    }
    stop_.store(true, std::memory_order_release);
    EndThread();  // returns once the record in progress is finished and stored
    std::lock_guard<std::mutex> lock(queueLock_);
    for (const auto& worker : workers_) {
        worker->clearDevices();
    }
    if (!queue_.empty()) {
        LOG_WARN("Download manager stopped with [%zu] records still queued; they are dropped.", queue_.size());
        queue_.clear();
        queued_.store(0, std::memory_order_release);
    }
}

size_t VisitorAccessDownloadManager::queuedCount() const
{
    return queued_.load(std::memory_order_acquire);
}

void VisitorAccessDownloadManager::threadProc()
{
    while (!stop_.load(std::memory_order_acquire)) {
        if (queued_.load(std::memory_order_acquire) == 0) {
            WaitForStop(kIdlePauseMs);
            continue;
        }
        if (!downloadNext()) {
            WaitForStop(kBusyPauseMs);
        }
    }
}

void VisitorAccessDownloadManager::recordFailure(const std::string& visitorRecordId)
{
    try {
        VisitorRecordSession::updateDownloadResult(visitorRecordId, kRecordFailed);
    } catch (const std::exception& e) {
        LOG_ERROR("Failed to store the failure of visitor record [%s].What[%s]", visitorRecordId.c_str(), e.what());
    }
}

bool VisitorAccessDownloadManager::downloadNext()
{
    std::unique_lock<std::mutex> lock(queueLock_);
    VisitorAccessDownload* idle = nullptr;
    for (const auto& worker : workers_) {
        if (worker->isFinished()) {
            worker->clearDevices();  // the previous record's device workers
            if (idle == nullptr) {
                idle = worker.get();
            }
        }
    }
    if (idle == nullptr || queue_.empty()) {
        return false;
    }

    const DownloadQueueItem item = queue_.front();
    queue_.erase(queue_.begin());
    queued_.store(queue_.size(), std::memory_order_release);
    try {
        idle->setVisitRecordGuid(item.visitorRecordId);
        idle->setCMDDownload(item.cmd);
        idle->initData();
        idle->startDownload();

        // The lock stays held: callers of addDownload wait until this record is done and stored.
        // Polled every pause as before, but woken as soon as a device finishes.
        while (!idle->isFinished()) {
            idle->waitForDevices(Keel::Clock::PauseLength(kCompletionPause.count()));
        }
        idle->updateDownloadResult();
    } catch (const std::exception& e) {
        // One record's fault must not end the thread: every later item would wait for ever.
        LOG_ERROR("Download of visitor record [%s] failed by an exception.What[%s]", item.visitorRecordId.c_str(),
                  e.what());
        idle->clearDevices();  // the devices started have ended; the worker is idle again
        recordFailure(item.visitorRecordId);
    }
    return true;
}

}  // namespace visitorserver
