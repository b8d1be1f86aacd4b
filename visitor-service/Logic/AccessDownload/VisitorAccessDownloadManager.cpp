#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "DatabaseSession/DownloadQueueSession.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "Logic/AccessDownload/VisitorAccessDownload.h"
#include "keel/Clock.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"
#include "keel/WallClock.h"

namespace visitorserver {
namespace {

constexpr int kThreadInterval = 10;  // BeginThread's argument; the loop paces itself
constexpr int kRecordFailed = 3;     // DownloadResult: every device failed
// How long stop() waits for the record in progress to give up. Every device thread looks at the
// stop before and after each exchange and in each pause, so only an exchange in flight (or a
// picture fetch) can take longer; those are left to release(), after the IPC link has gone.
constexpr int64_t kStopGraceMs = 500;
// How often the manager looks at records left to end on their own and at the back-offs.
constexpr int64_t kWatchMs = 50;
constexpr int64_t kBackoffLookMs = 1000;

// Codes of a failure row that say the controller was not reached: the time-out of the framework's
// answer, the two offline answers of the capability query, and a delete's offline answer.
bool isNotReachedCode(const std::string& code)
{
    return code == "67-1015" || code == "60-13001" || code == "50-7" || code == "60-5003";
}

}  // namespace

// The thread starts in start() only, as the service's start-up order has it, not at the first use
// of the instance anywhere.
VisitorAccessDownloadManager::VisitorAccessDownloadManager() = default;

VisitorAccessDownloadManager::~VisitorAccessDownloadManager()
{
    stop();
    release();
    std::lock_guard<std::mutex> lock(queueLock_);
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
    row.DeviceGuid = item.deviceGuid;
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
        // Stored before the thread read the stored queue: it is queued already.
        if (!queued.storedKey.empty() && restoredKeys_.count(queued.storedKey) != 0) {
            return;
        }
        queue_.push_back(std::move(queued));
        queued_.store(queue_.size(), std::memory_order_release);
    }
    queueChanged_.notify_all();
}

void VisitorAccessDownloadManager::addDownload(std::string visitorRecordId, CMDDownload cmd)
{
    addDownload(DownloadQueueItem{std::move(visitorRecordId), cmd, std::string()});
}

void VisitorAccessDownloadManager::restoreStoredItems()
{
    std::vector<DownloadQueueRow> rows;
    if (!DownloadQueueSession::queryAll(rows)) {
        LOG_ERROR("Failed to read the stored download queue; the stored downloads run at a later start.");
    }
    std::lock_guard<std::mutex> lock(queueLock_);
    std::vector<QueuedItem> queue;
    restoredKeys_.clear();
    for (const DownloadQueueRow& row : rows) {
        restoredKeys_.insert(row.ItemKey);
        queue.push_back(QueuedItem{
            DownloadQueueItem{row.VisitorRecordID, static_cast<CMDDownload>(row.Command), row.DeviceGuid}, row.ItemKey});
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
    controllers_.reset();
    stop_.store(false, std::memory_order_release);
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
    {
        std::lock_guard<std::mutex> lock(workersLock_);
        for (const Running& running : running_) {
            running.worker->requestStop();
        }
    }
    controllers_.wake();
    queueChanged_.notify_all();

    // Real time: the bound belongs to the shut-down, not to a test's clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(queueLock_);
        ended = queueChanged_.wait_until(lock, deadline, [this] { return loopEnded_; });
    }
    {
        // The manager's thread takes this lock only for a moment, and not at all once it has left.
        std::lock_guard<std::mutex> lock(workersLock_);
        for (const Running& running : running_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ended = ended && running.worker->waitUntilEnded(std::max<int64_t>(left.count(), 0));
        }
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
    restoredKeys_.clear();
}

void VisitorAccessDownloadManager::release()
{
    EndThread();
    std::vector<Running> running;
    {
        std::lock_guard<std::mutex> lock(workersLock_);
        running.swap(running_);
    }
    running.clear();  // each worker joins its device threads
}

size_t VisitorAccessDownloadManager::runningCount() const
{
    std::lock_guard<std::mutex> lock(workersLock_);
    return running_.size();
}

size_t VisitorAccessDownloadManager::queuedCount() const
{
    return queued_.load(std::memory_order_acquire);
}

void VisitorAccessDownloadManager::threadProc()
{
    restoreStoredItems();
    for (;;) {
        tend();
        QueuedItem item;
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            const auto ready = [this] {
                return stop_.load(std::memory_order_acquire) ||
                       (!queue_.empty() && runningCount() < kMostHeldRecords);
            };
            // Records left to end on their own are looked at now and then, and a back-off at its
            // end (at least once a second: the clock may be a test's).
            const int64_t backoffEnd = controllers_.untilNextEnd();
            if (runningCount() != 0) {
                queueChanged_.wait_for(lock, std::chrono::milliseconds(kWatchMs), ready);
            } else if (backoffEnd >= 0) {
                queueChanged_.wait_for(lock, std::chrono::milliseconds(std::min(backoffEnd, kBackoffLookMs)), ready);
            } else {
                queueChanged_.wait(lock, ready);
            }
            if (stop_.load(std::memory_order_acquire)) {
                break;
            }
            if (!ready()) {
                continue;
            }
            item = std::move(queue_.front());
            queue_.erase(queue_.begin());
            queued_.store(queue_.size(), std::memory_order_release);
        }
        download(item);
    }
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        loopEnded_ = true;
    }
    queueChanged_.notify_all();
}

void VisitorAccessDownloadManager::tend(const VisitorAccessDownload* inProgress)
{
    // Records end in queue order: one that has finished waits for the earlier ones.
    for (;;) {
        Running finished;
        {
            std::lock_guard<std::mutex> lock(workersLock_);
            if (running_.empty() || running_.front().worker.get() == inProgress ||
                !running_.front().worker->isFinished()) {
                break;
            }
            finished = std::move(running_.front());
            running_.erase(running_.begin());
        }
        ended(finished);
    }
    for (const std::string& device : controllers_.takeEnded()) {
        LOG_INFO("The back-off of Device[%s] has ended; what it missed is queued again.", device.c_str());
        queueMissed(device);
    }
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

void VisitorAccessDownloadManager::download(const QueuedItem& queued)
{
    auto owned = std::make_unique<VisitorAccessDownload>(&controllers_);
    VisitorAccessDownload& worker = *owned;
    {
        std::lock_guard<std::mutex> lock(workersLock_);
        running_.push_back(Running{std::move(owned), queued});
    }
    try {
        worker.setVisitRecordGuid(queued.item.visitorRecordId);
        worker.setCMDDownload(queued.item.cmd);
        worker.setOnlyDevice(queued.item.deviceGuid);
        if (stop_.load(std::memory_order_acquire)) {
            worker.requestStop();  // stop() may have looked at the workers before this one came
        }
        if (!worker.initData()) {
            // A read failed: the record's failure is stored and its stored item stays, so it runs
            // again at the next start.
            recordFailure(queued.item.visitorRecordId);
            LOG_ERROR("Download of visitor record [%s] could not read its data; it runs again at the next start.",
                      queued.item.visitorRecordId.c_str());
            forget(worker);
            return;
        }
        if (stop_.load(std::memory_order_acquire)) {
            worker.clearDevices();  // none of them started
        } else {
            worker.startDownload();
            while (!worker.isFinished() && !stop_.load(std::memory_order_acquire) &&
                   !worker.onlyLateLeft(kLateMs)) {
                worker.waitForDevices(Keel::Clock::PauseLength(kWatchMs));
                tend(&worker);  // the earlier records only: this one is still looked at
            }
        }
    } catch (const std::exception& e) {
        // One record's fault must not end the thread: every later item would wait for ever.
        LOG_ERROR("Download of visitor record [%s] failed by an exception.What[%s]", queued.item.visitorRecordId.c_str(),
                  e.what());
        worker.clearDevices();  // the devices started have ended; the record is finished
        worker.failed();
    }
    if (!worker.isFinished() && !stop_.load(std::memory_order_acquire)) {
        LOG_INFO("Download of visitor record [%s] goes on beside the next records; only late devices are left.",
                 queued.item.visitorRecordId.c_str());
    }
    tend();
}

void VisitorAccessDownloadManager::ended(const Running& running)
{
    const QueuedItem& queued = running.queued;
    bool failed = running.worker->hasFailed();
    if (!failed && running.worker->devicesEnded()) {
        try {
            running.worker->notifyEnd();
            running.worker->updateDownloadResult();
        } catch (const std::exception& e) {
            LOG_ERROR("Download of visitor record [%s] failed by an exception.What[%s]",
                      queued.item.visitorRecordId.c_str(), e.what());
            failed = true;
        }
    }
    if (failed) {
        recordFailure(queued.item.visitorRecordId);
    } else if (!running.worker->devicesEnded()) {
        LOG_WARN("Download of visitor record [%s] stopped before it ended; it runs again at the next start.",
                 queued.item.visitorRecordId.c_str());
        return;
    }
    if (!queued.storedKey.empty()) {
        // Not removed (the connection logged it): the item runs again at the next start.
        (void)DownloadQueueSession::remove(queued.storedKey);
    }
}

void VisitorAccessDownloadManager::queueMissed(const std::string& deviceGuid)
{
    std::vector<FailStatusRecordInfo> failures;
    if (!FailStatusRecordSession::queryByDevice(failures, deviceGuid, CMD_ADD)) {
        LOG_ERROR("Failed to read what Device[%s] missed; it is queued at its next login or back-off's end.",
                  deviceGuid.c_str());
        return;
    }
    const time_t now = Keel::WallClock::Now();
    const std::unordered_set<std::string> queued = queuedFor(deviceGuid);
    for (const FailStatusRecordInfo& failure : failures) {
        if (!isNotReachedCode(failure.ErrorCode)) {
            continue;
        }
        VisitorRecordInfo row;
        if (!VisitorRecordSession::queryById(row, failure.VisitorRecordID)) {
            continue;  // not read (the connection logged it): left for the next login
        }
        if (row.VisitorRecordID.empty() || row.RegisterStatus != "registered" || !validityStillOpen(row, now)) {
            continue;
        }
        if (queued.count(failure.VisitorRecordID) != 0) {
            continue;  // queued for it already (a login during its back-off's end, say)
        }
        LOG_INFO("Visitor record [%s] missed Device[%s]; it is queued again for it.", failure.VisitorRecordID.c_str(),
                 deviceGuid.c_str());
        addDownload(DownloadQueueItem{failure.VisitorRecordID, CMD_BY_STATUS, deviceGuid});
    }
}

void VisitorAccessDownloadManager::forget(const VisitorAccessDownload& worker)
{
    std::lock_guard<std::mutex> lock(workersLock_);
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [&worker](const Running& running) { return running.worker.get() == &worker; }),
                   running_.end());
}

std::unordered_set<std::string> VisitorAccessDownloadManager::queuedFor(const std::string& deviceGuid) const
{
    std::unordered_set<std::string> ids;
    std::lock_guard<std::mutex> lock(queueLock_);
    for (const QueuedItem& queued : queue_) {
        if (queued.item.deviceGuid == deviceGuid) {
            ids.insert(queued.item.visitorRecordId);
        }
    }
    return ids;
}

}  // namespace visitorserver
