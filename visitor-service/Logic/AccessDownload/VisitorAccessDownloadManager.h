#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Logic/AccessDownload/ControllerWatch.h"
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

// One queued request: a visitor record id (VisitorRecordID), what to do with it, and the one
// controller it is for ("" for every controller of the record's groups).
struct DownloadQueueItem {
    std::string visitorRecordId;
    CMDDownload cmd = CMD_ADD;
    std::string deviceGuid{};
};

class VisitorAccessDownload;

// The process-wide download queue and the thread that works it off, one record at a time, all
// devices of a record in parallel. A record whose only devices left are late (a capability query
// in flight while another device of the record has ended, or for kLateMs; or waiting behind an
// earlier record on the same controller) is left to end on its own, and the next record starts: each controller still gets the records in queue
// order (CControllerWatch's lanes), and the healthy ones are not held up by a late one. Reached through Keel::CSingleton<...>::Instance(); the thread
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

    // Starts the thread (at the service's start-up, and again after stop()), which first queues
    // the stored items again (oldest first; an item already queued stays where it is), so that
    // the start never waits for the database; nothing when it runs. Owner's thread only.
    void start();
    // Ends the work within a short bound: no device thread waits for an exchange in flight past
    // the stop, the records in progress (those left to end on their own behind a late controller
    // too) get no notification and no result (their stored items stay, so they run again at the
    // next start), the queue in memory is emptied (stored items stay). Threads still inside an exchange when the bound is reached are joined by
    // release(). Owner's thread only (the service's shut-down); also run by the destructor.
    void stop();
    // Joins what stop() left running (an exchange in flight ends at once when the IPC link is
    // released). Owner's thread only; after stop().
    void release();

    // Items waiting in the queue (not the one in progress).
    size_t queuedCount() const;

    // Queues again, for `deviceGuid` alone (CMD_BY_STATUS), every record with an add failure row
    // for that controller whose code says it was not reached ("67-1015", "60-13001", "50-7",
    // "60-5003"), that is still "registered" and whose validity window is still open. Any thread.
    void queueMissed(const std::string& deviceGuid);
    // The controllers' back-offs and lanes.
    CControllerWatch& controllers() { return controllers_; }

    // How long a capability query may be in flight before its record no longer holds up the next
    // (at once when another device of the record has ended).
    static constexpr int64_t kLateMs = 1000;
    // The most records left to end on their own at a time; the next record waits for one to end.
    static constexpr size_t kMostHeldRecords = 64;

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

    // A record in progress, or left to end on its own.
    struct Running {
        std::unique_ptr<VisitorAccessDownload> worker;
        QueuedItem queued;
    };

    // Starts one item's download and waits until its devices have ended, or only late ones are
    // left (it is then left to end on its own).
    void download(const QueuedItem& queued);
    // The end of a record: its result stored and its stored item removed once it was notified.
    void ended(const Running& running);
    // Ends the records that have finished, in queue order, up to `inProgress` (not ended here);
    // queues what the controllers whose back-off ended missed. Manager's thread.
    void tend(const VisitorAccessDownload* inProgress = nullptr);
    size_t runningCount() const;
    // Takes a record that never started its devices out of the records in progress.
    void forget(const VisitorAccessDownload& worker);
    // The records queued for that one controller and waiting.
    std::unordered_set<std::string> queuedFor(const std::string& deviceGuid) const;
    // Stores DownloadResult 3 for a record whose download ended by an exception.
    static void recordFailure(const std::string& visitorRecordId);
    // The stored items, oldest first, followed by the queued ones that are not stored.
    void restoreStoredItems();

    CControllerWatch controllers_;
    mutable std::mutex workersLock_;  // guards running_
    std::vector<Running> running_;
    std::vector<QueuedItem> queue_;
    std::unordered_set<std::string> restoredKeys_;  // under queueLock_: the stored items the thread queued again
    mutable std::mutex queueLock_;
    std::condition_variable queueChanged_;  // an item was added, or the stop
    bool loopEnded_ = true;                 // under queueLock_: threadProc has left its loop
    std::atomic<size_t> queued_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace visitorserver
