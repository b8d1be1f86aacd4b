#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Logic/AccessDownload/DownloadCommand.h"
#include "Logic/AccessDownload/PermissionLane.h"
#include "Logic/AccessDownload/StopSignal.h"
#include "keel/Singleton.h"

namespace visitorserver {

// The permission download of the process: one lane per controller (CPermissionLane), each on a
// thread of its own from start() to stop(), making what the controller may hold equal to what the
// database says it should hold. Callers mark the pairs of a visitor record (addDownload) in
// their own batch and return; the lanes do the rest, independently of one another.
// Reached through Keel::CSingleton<...>::Instance().
class VisitorAccessDownloadManager : public Keel::CSingleton<VisitorAccessDownloadManager>,
                                     public Keel::CNoncopyable {
    friend class Keel::CSingleton<VisitorAccessDownloadManager>;

public:
    // A download asked for: marks the record's pairs (every controller of its ledger, its groups
    // and its failure rows) as one request, whose "downloadPermission" notification goes out once
    // each of them has been compared. The command names the cause in the log only. Never waits
    // for a lane; inside the caller's open batch the marks are part of it. A record with no
    // controller at all is judged and notified at once. A door change names the controllers whose
    // doors changed (`touched`): of the controllers the record's groups still reach, only those.
    // False when the marks could not be read or written (an Error logged): inside the caller's
    // batch, that batch is undone as a whole, and the caller reports the change as not stored.
    [[nodiscard]] bool addDownload(const std::string& visitorRecordId, CMDDownload cmd,
                                   const std::set<std::string>* touched = nullptr);

    // The desk's manual push: as addDownload, and what each controller of the record's ledger may
    // hold of it becomes unknown, so that every controller of its ledger and groups is sent the
    // record again whatever the ledger says (the desk's repair of a controller that lost it).
    [[nodiscard]] bool pushDownload(const std::string& visitorRecordId);

    // A controller logged in, and so may have lost what it held (reset, replaced): its back-off
    // ends, and every pair it may hold is sent again whole, after the pairs a change marked; a
    // controller taken away is back.
    void loggedIn(const std::string& deviceGuid);
    // The framework took the controller away ("deviceRemoved"): its doors leave every group, its
    // failure rows go, and it keeps its ledger but counts for no result until it is back; every
    // record of its ledger, and every record with a number one of its rows carries, is judged again.
    void deviceRemoved(const std::string& deviceGuid);
    // The controller is named by a group again: it is back, and every pair of its ledger is
    // compared. Inside the caller's batch; false when that could not be stored (the batch is then
    // undone as a whole).
    [[nodiscard]] bool deviceBack(const std::string& deviceGuid);
    // Wakes the lanes of the controllers (after marks written elsewhere).
    void wake(const std::set<std::string>& devices);

    // Starts a lane thread for every controller with a mark, after marking every pair that is
    // unknown or has a failure row; nothing when running. Owner's thread only. Without
    // `lanesOnThreads` (a test) no lane thread starts: the test runs the steps (stepLane).
    void start(bool lanesOnThreads = true);
    // Stops every lane within a short bound (each gives up at its next look: before and after each
    // exchange, and in each pause); what a lane was doing is marked still, or unknown in the
    // ledger, and is compared again at the next start. Lanes still inside an exchange when the
    // bound is reached are joined by release(). Owner's thread only; also run by the destructor.
    void stop();
    // Joins what stop() left running. Owner's thread only; after stop().
    void release();

    // The notification and the picture fetch the lanes are given.
    static LaneHooks serviceHooks();

    // Tests: the hooks of the lanes made from now on (serviceHooks() when not set); the
    // controllers with a lane; one step of a controller's lane on the caller's thread (started
    // without lane threads), as CPermissionLane::step; its back-off.
    void setHooks(LaneHooks hooks);
    std::vector<std::string> laneDevices() const;
    bool stepLane(const std::string& deviceGuid);
    int64_t untilBackoffEndMs(const std::string& deviceGuid) const;

private:
    struct Lane {
        std::unique_ptr<CPermissionLane> lane;
        std::thread thread;
        bool pending = false;  // under mutex_: woken since its last look
        bool ended = false;    // under mutex_: its thread has left its loop
    };

    VisitorAccessDownloadManager() = default;
    ~VisitorAccessDownloadManager();

    // A download that marked no pair (run once the change that asked for it is stored): the
    // record's result is stored and notified, or, when the record has marks by now, its request
    // waits for them.
    void judgeAtOnce(const std::string& visitorRecordId, const std::string& requestKey);
    // The controller's lane, made (and its thread started when running) on first use. Under mutex_.
    Lane& laneOf(const std::string& deviceGuid);
    void runLane(Lane* lane);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::unique_ptr<Lane>> lanes_;
    bool running_ = false;  // under mutex_
    bool lanesOnThreads_ = true;  // under mutex_
    LaneHooks hooks_ = serviceHooks();  // under mutex_
    CStopSignal stop_;
};

}  // namespace visitorserver
