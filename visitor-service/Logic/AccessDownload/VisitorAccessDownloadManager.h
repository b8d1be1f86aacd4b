#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keel/SingleBaseThread.h"
#include "keel/Singleton.h"

namespace visitorserver {

// What a download does with a visitor record's permissions on the devices of its access-point
// groups. CMD_BY_STATUS becomes CMD_MODIFY when the record is "registered", else CMD_DELETE.
enum CMDDownload {
    CMD_DELETE = 0,
    CMD_ADD = 1,
    CMD_MODIFY = 2,
    CMD_BY_STATUS = 3,
};

// One queued request: a visitor record id (VisitorRecordID) and what to do with it.
struct DownloadQueueItem {
    std::string visitorRecordId;
    CMDDownload cmd = CMD_ADD;
};

class VisitorAccessDownload;

// The process-wide download queue and the thread that works it off, one record at a time, all
// devices of a record in parallel. Reached through Keel::CSingleton<...>::Instance(); the thread
// runs from start() to stop(). An exception out of one record's download is logged at Error, the
// record's DownloadResult becomes 3 and the thread goes on with the next item.
//
// The queue lock is held by the manager's thread from taking a record until its download has
// finished and its result is stored, so addDownload blocks meanwhile. Never call addDownload with
// a database batch open: the download in progress writes to the database.
class VisitorAccessDownloadManager : public Keel::CSingleton<VisitorAccessDownloadManager>,
                                     public Keel::CNoncopyable,
                                     public Keel::CSingleBaseThread {
    friend class Keel::CSingleton<VisitorAccessDownloadManager>;

public:
    // Appends the item at the back of the queue. No check of the id or the command; the same
    // record queued twice is downloaded twice. Any thread.
    void addDownload(DownloadQueueItem item);
    void addDownload(std::string visitorRecordId, CMDDownload cmd);

    // Starts the thread (at the service's start-up, and again after stop()); nothing when it runs.
    // Owner's thread only.
    void start();
    // Lets the record in progress finish and store its result, ends the thread and waits for
    // every device thread; items still queued are dropped. Owner's thread only (the service's
    // shut-down); also run by the destructor.
    void stop();

    // Items waiting in the queue (the one in progress included until its devices start).
    size_t queuedCount() const;

protected:
    void threadProc() override;

private:
    VisitorAccessDownloadManager();
    ~VisitorAccessDownloadManager() override;

    // One round of the loop; false when it found nothing to do.
    bool downloadNext();
    // Stores DownloadResult 3 for a record whose download ended by an exception.
    static void recordFailure(const std::string& visitorRecordId);

    std::vector<std::unique_ptr<VisitorAccessDownload>> workers_;
    std::vector<DownloadQueueItem> queue_;
    int workerCount_ = 1;
    mutable std::mutex queueLock_;
    std::atomic<size_t> queued_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace visitorserver
