#pragma once

#include <atomic>
#include <condition_variable>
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
// addDownload never waits for a record in progress: it stores the item (so that a restart
// queues it again), appends it under a short lock and returns. A stored item is removed once its
// record has finished and its "downloadPermission" notification has gone out.
class VisitorAccessDownloadManager : public Keel::CSingleton<VisitorAccessDownloadManager>,
                                     public Keel::CNoncopyable,
                                     public Keel::CSingleBaseThread {
    friend class Keel::CSingleton<VisitorAccessDownloadManager>;

public:
    // Stores the item and appends it at the back of the queue. No check of the id or the
    // command; the same record queued twice is downloaded twice. Any thread; inside the caller's
    // open database batch the stored item is part of that batch.
    void addDownload(DownloadQueueItem item);
    void addDownload(std::string visitorRecordId, CMDDownload cmd);

    // Queues the stored items again (oldest first; an item already queued stays where it is)
    // and starts the thread (at the service's start-up, and again after stop()); nothing when
    // it runs. Owner's thread only.
    void start();
    // Ends the work within a short bound: no device thread waits for an exchange in flight past
    // the stop, the record in progress gets no notification and no result (its stored item
    // stays, so it runs again at the next start), the queue in memory is emptied (stored items
    // stay). Threads still inside an exchange when the bound is reached are joined by
    // release(). Owner's thread only (the service's shut-down); also run by the destructor.
    void stop();
    // Joins what stop() left running (an exchange in flight ends at once when the IPC link is
    // released). Owner's thread only; after stop().
    void release();

    // Items waiting in the queue (not the one in progress).
    size_t queuedCount() const;

protected:
    void threadProc() override;

private:
    // A queued item and its row in the stored queue (DownloadQueue; "" when it could not be
    // stored).
    struct QueuedItem {
        DownloadQueueItem item;
        std::string storedKey;
    };

    VisitorAccessDownloadManager();
    ~VisitorAccessDownloadManager() override;

    // Downloads one item on the worker; stores its result and removes its stored row once it
    // has finished and been notified.
    void download(VisitorAccessDownload& worker, const QueuedItem& queued);
    // Stores DownloadResult 3 for a record whose download ended by an exception.
    static void recordFailure(const std::string& visitorRecordId);
    // The stored items, oldest first, followed by the queued ones that are not stored.
    void restoreStoredItems();

    std::vector<std::unique_ptr<VisitorAccessDownload>> workers_;
    std::vector<QueuedItem> queue_;
    int workerCount_ = 1;
    mutable std::mutex queueLock_;
    std::condition_variable queueChanged_;  // an item was added, or the stop
    bool loopEnded_ = true;                 // under queueLock_: threadProc has left its loop
    std::atomic<size_t> queued_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace visitorserver
