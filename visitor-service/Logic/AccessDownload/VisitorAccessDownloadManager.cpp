#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "DatabaseSession/DownloadQueueSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "Logic/AccessDownload/VisitorAccessDownload.h"
#include "keel/Clock.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

constexpr int kThreadInterval = 10;  // BeginThread's argument; the loop paces itself
constexpr int kRecordFailed = 3;     // DownloadResult: every device failed
// How long stop() waits for the record in progress to give up. Every device thread looks at the
// stop before and after each exchange and in each pause, so only an exchange in flight (or a
// picture fetch) can take longer; those are left to release(), after the IPC link has gone.
constexpr int64_t kStopGraceMs = 500;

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
    release();
    std::lock_guard<std::mutex> lock(queueLock_);
    workers_.clear();
    queue_.clear();
}

void VisitorAccessDownloadManager::addDownload(DownloadQueueItem item)
{
    // Stored before it is queued and outside the queue lock: the lock is only ever held for a
    // moment, whatever the database is doing.
    DownloadQueueRow row;
    row.ItemKey = Keel::GuidUtil::CreateGuid();
    row.VisitorRecordID = item.visitorRecordId;
    row.Command = static_cast<int32_t>(item.cmd);
    QueuedItem queued{std::move(item), std::string()};
    if (DownloadQueueSession::insert(row)) {
        queued.storedKey = row.ItemKey;
    } else {
        LOG_ERROR("Failed to store the queued download of visitor record [%s]; it is queued, but a restart before "
                  "it ends loses it.",
                  queued.item.visitorRecordId.c_str());
    }
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(std::move(queued));
        queued_.store(queue_.size(), std::memory_order_release);
    }
    queueChanged_.notify_all();
}

void VisitorAccessDownloadManager::addDownload(std::string visitorRecordId, CMDDownload cmd)
{
    addDownload(DownloadQueueItem{std::move(visitorRecordId), cmd});
}

void VisitorAccessDownloadManager::restoreStoredItems()
{
    std::vector<DownloadQueueRow> rows;
    if (!DownloadQueueSession::queryAll(rows)) {
        LOG_ERROR("Failed to read the stored download queue; the stored downloads run at a later start.");
    }
    std::lock_guard<std::mutex> lock(queueLock_);
    std::vector<QueuedItem> queue;
    for (const DownloadQueueRow& row : rows) {
        queue.push_back(QueuedItem{DownloadQueueItem{row.VisitorRecordID, static_cast<CMDDownload>(row.Command)},
                                   row.ItemKey});
    }
    for (QueuedItem& queued : queue_) {
        const bool stored = std::any_of(queue.begin(), queue.end(), [&queued](const QueuedItem& other) {
            return !queued.storedKey.empty() && other.storedKey == queued.storedKey;
        });
        if (!stored) {
            queue.push_back(std::move(queued));
        }
    }
    if (!rows.empty()) {
        LOG_INFO("Download manager queued [%zu] stored downloads again.", rows.size());
    }
    queue_ = std::move(queue);
    queued_.store(queue_.size(), std::memory_order_release);
}

void VisitorAccessDownloadManager::start()
{
    if (IsRunning()) {
        return;
    }
    release();  // what an earlier stop left
    restoreStoredItems();
    stop_.store(false, std::memory_order_release);
    for (const auto& worker : workers_) {
        worker->clearStop();
    }
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        loopEnded_ = false;
    }
    if (!BeginThread(kThreadInterval)) {
        std::lock_guard<std::mutex> lock(queueLock_);
        loopEnded_ = true;
    }
}

void VisitorAccessDownloadManager::stop()
{
    if (IsRunning()) {
        LOG_INFO("Download manager stopping.");
    }
    stop_.store(true, std::memory_order_release);
    for (const auto& worker : workers_) {
        worker->requestStop();
    }
    queueChanged_.notify_all();

    // Real time: the bound belongs to the shut-down, not to a test's clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(queueLock_);
        ended = queueChanged_.wait_until(lock, deadline, [this] { return loopEnded_; });
    }
    for (const auto& worker : workers_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ended = ended && worker->waitUntilEnded(std::max<int64_t>(left.count(), 0));
    }
    if (ended) {
        release();
    } else {
        LOG_WARN("Download manager stopped with an exchange still in flight; it is let go with the IPC link.");
    }

    std::lock_guard<std::mutex> lock(queueLock_);
    if (!queue_.empty()) {
        LOG_WARN("Download manager stopped with [%zu] records still queued; they stay stored and run at the next "
                 "start.",
                 queue_.size());
        queue_.clear();
        queued_.store(0, std::memory_order_release);
    }
}

void VisitorAccessDownloadManager::release()
{
    EndThread();
    for (const auto& worker : workers_) {
        worker->clearDevices();
    }
}

size_t VisitorAccessDownloadManager::queuedCount() const
{
    return queued_.load(std::memory_order_acquire);
}

void VisitorAccessDownloadManager::threadProc()
{
    VisitorAccessDownload& worker = *workers_.front();
    for (;;) {
        QueuedItem item;
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            queueChanged_.wait(lock, [this] { return stop_.load(std::memory_order_acquire) || !queue_.empty(); });
            if (stop_.load(std::memory_order_acquire)) {
                break;
            }
            item = std::move(queue_.front());
            queue_.erase(queue_.begin());
            queued_.store(queue_.size(), std::memory_order_release);
        }
        download(worker, item);
    }
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        loopEnded_ = true;
    }
    queueChanged_.notify_all();
}

void VisitorAccessDownloadManager::recordFailure(const std::string& visitorRecordId)
{
    try {
        // Not stored (the connection logged it): the record keeps its earlier result.
        (void)VisitorRecordSession::updateDownloadResult(visitorRecordId, kRecordFailed);
    } catch (const std::exception& e) {
        LOG_ERROR("Failed to store the failure of visitor record [%s].What[%s]", visitorRecordId.c_str(), e.what());
    }
}

void VisitorAccessDownloadManager::download(VisitorAccessDownload& worker, const QueuedItem& queued)
{
    bool ended = false;
    try {
        worker.clearDevices();  // the previous record's device workers, all ended
        worker.setVisitRecordGuid(queued.item.visitorRecordId);
        worker.setCMDDownload(queued.item.cmd);
        if (!worker.initData()) {
            // A read failed: the record's failure is stored and its stored item stays, so it runs
            // again at the next start.
            recordFailure(queued.item.visitorRecordId);
            LOG_ERROR("Download of visitor record [%s] could not read its data; it runs again at the next start.",
                      queued.item.visitorRecordId.c_str());
            return;
        }
        if (stop_.load(std::memory_order_acquire)) {
            worker.clearDevices();  // none of them started
        } else {
            worker.startDownload();
            while (!worker.isFinished() && !stop_.load(std::memory_order_acquire)) {
                worker.waitForDevices(Keel::Clock::PauseLength(kStopGraceMs));
            }
        }
        ended = worker.notified();
        if (ended) {
            worker.updateDownloadResult();
        }
    } catch (const std::exception& e) {
        // One record's fault must not end the thread: every later item would wait for ever.
        LOG_ERROR("Download of visitor record [%s] failed by an exception.What[%s]", queued.item.visitorRecordId.c_str(),
                  e.what());
        worker.clearDevices();  // the devices started have ended; the worker is idle again
        recordFailure(queued.item.visitorRecordId);
        ended = true;
    }
    if (!ended) {
        LOG_WARN("Download of visitor record [%s] stopped before it ended; it runs again at the next start.",
                 queued.item.visitorRecordId.c_str());
        return;
    }
    if (!queued.storedKey.empty()) {
        // Not removed (the connection logged it): the item runs again at the next start.
        (void)DownloadQueueSession::remove(queued.storedKey);
    }
}

}  // namespace visitorserver
