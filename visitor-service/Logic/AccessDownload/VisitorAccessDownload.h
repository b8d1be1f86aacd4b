#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DatabaseSession/VisitorRecordSession.h"
#include "Logic/AccessDownload/ControllerWatch.h"
#include "Logic/AccessDownload/DeviceDownload.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Downloads one visitor record's permissions to every access-control device that the record's
// access-point groups reach, one CDeviceDownload per device on a thread of its own. The
// manager owns one and reuses it for each record: setVisitRecordGuid, setCMDDownload, initData,
// startDownload, then (once isFinished) updateDownloadResult, all on the manager's thread.
// The last device to end judges the record's result; the "downloadPermission" notification is
// the manager's (notifyEnd), or that device's when there is no manager (see the constructor).
//
// Devices: those of the record's groups; a removal of a record no longer "registered" also every
// controller that may hold it (RecordDeviceSession), and a removal of a "registered" record only
// where an earlier delete failed and none of its groups names a door.
//
// Record result: 1 every device succeeded and no failure row of the record is left, 2 some failed
// (or a row is left on another controller), 3 every device failed or no device. A download for
// one controller of the record (setOnlyDevice), and a removal of a "registered" record, judge over
// all the record's controllers by their failure rows: 1 when the record has none left, 3 when
// every controller of its groups has one, else 2.
class VisitorAccessDownload : public Keel::CNoncopyable {
public:
    VisitorAccessDownload();
    // With the manager's controllers: a controller in its back-off is sent nothing (its failure
    // row is stored at once), one that does not answer in time starts its back-off, and each
    // device waits its turn in its controller's lane. The record's notification is then the
    // manager's (notifyEnd), so that records end in queue order; without them the last device
    // to end sends it.
    explicit VisitorAccessDownload(CControllerWatch* controllers);
    // Waits for the device threads and frees the device workers.
    ~VisitorAccessDownload();

    void setVisitRecordGuid(const std::string& strGuid);
    void setCMDDownload(CMDDownload iType);
    // The one controller to download to ("" every controller of the record's groups).
    void setOnlyDevice(const std::string& deviceGuid) { onlyDevice_ = deviceGuid; }
    // Loads the record and creates one device worker per device of its access-point groups. False
    // when a read failed: no device worker is made and the record's download has not run.
    [[nodiscard]] bool initData();
    // Starts every device worker in turn; with none, sends the notification with result 3.
    void startDownload();
    // Told by each device worker's thread once, at the end of its work. Any device thread.
    void onDeviceFinished(CDeviceDownload* device);
    // True when every device worker has finished (also when there is none).
    bool isFinished() const;
    // True when every device worker that has not finished is late: it waits behind an earlier
    // record on its controller, or its capability query is still in flight although another
    // device of the record has ended its whole download (the queries run at the same time), or
    // has been in flight for `lateMs`.
    bool onlyLateLeft(int64_t lateMs) const;
    // The record's download ended by an exception (its DownloadResult becomes 3).
    void failed() { failed_.store(true, std::memory_order_release); }
    bool hasFailed() const { return failed_.load(std::memory_order_acquire); }
    // The manager's controllers; null without them.
    CControllerWatch* controllers() const { return controllers_; }
    // Waits at most `ms` for a device worker to finish or for the stop (at once when all have
    // finished); true when all have. Manager's thread.
    bool waitForDevices(int64_t ms);
    // Waits at most `ms` until every device worker has finished, stop or not; true when all have.
    bool waitUntilEnded(int64_t ms);
    // True once the record's "downloadPermission" notification has gone out.
    bool notified() const { return notified_.load(std::memory_order_acquire); }
    // True once every device has ended without the stop (the record's result is judged).
    bool devicesEnded() const { return devicesEnded_.load(std::memory_order_acquire); }
    // Sends the record's notification with its result (after devicesEnded). Manager's thread.
    void notifyEnd();

    // The stop: each device worker gives up at its next look (before and after each exchange,
    // and in each pause), sends and stores nothing more, and the record is not notified.
    // requestStop from any thread; clearStop before the next start.
    void requestStop();
    void clearStop();
    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    // A device thread's pause of `ms` (Keel::Clock::PauseLength), cut short by the stop; true when
    // the stop has come.
    bool pauseUnlessStopped(int64_t ms);
    // Sets a device worker's finished flag through `mark` and wakes waitForDevices. Any device
    // thread; the device threads are joined before this object goes.
    void markDeviceFinished(const std::function<void()>& mark);
    // Stores the record result in the record's DownloadResult.
    void updateDownloadResult();
    // Waits for the device threads and frees the device workers.
    void clearDevices();

    // The command after initData's choice for CMD_BY_STATUS.
    CMDDownload command() const { return command_; }
    // The device workers of the current record, in device order.
    const std::vector<std::unique_ptr<CDeviceDownload>>& devices() const { return devices_; }

private:
    // The devices this download goes to, into `targets`, from the devices of the record's groups
    // with their doors (`groupDoors`). False when a read failed.
    [[nodiscard]] bool downloadTargets(std::set<std::string>& targets, const VisitorRecordInfo& row,
                                       const std::map<std::string, std::vector<int>>& groupDoors);
    int recordResult() const;
    void notifyResult(int result) const;
    // The devices have ended: the result is judged, and notified unless the manager does it.
    void endDevices();

    CControllerWatch* controllers_ = nullptr;
    std::string onlyDevice_;
    std::vector<std::string> recordDevices_;  // every controller of the record's groups (and set, removing)
    bool judgeByRows_ = false;                // the result comes from the record's failure rows
    std::atomic<int> result_{3};              // judged by the last device to end
    std::atomic<bool> failed_{false};
    std::vector<std::unique_ptr<CDeviceDownload>> devices_;
    std::mutex finishMutex_;  // guards the devices' finished flags for waitForDevices
    std::condition_variable deviceFinished_;
    std::string employeeNo_;
    std::string name_;
    std::string userType_ = "normal";
    std::string beginTime_;
    std::string endTime_;
    std::vector<std::string> accessGroups_;
    std::string cardNo_;
    std::string facePicture_;
    int facePictureSize_ = 0;
    CMDDownload command_ = CMD_ADD;
    std::string visitorRecordId_;
    std::atomic<int> running_{0};
    std::atomic<bool> notified_{false};
    std::atomic<bool> devicesEnded_{false};
    std::atomic<bool> stop_{false};
};

// True while the validity window of `row` has not ended at `now`.
bool validityStillOpen(const VisitorRecordInfo& row, time_t now);

}  // namespace visitorserver
