#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Logic/AccessDownload/DeviceDownload.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Downloads one visitor record's permissions to every access-control device that the record's
// access-point groups reach, one CDeviceDownload per device on a thread of its own. The
// manager owns one and reuses it for each record: setVisitRecordGuid, setCMDDownload, initData,
// startDownload, then (once isFinished) updateDownloadResult, all on the manager's thread.
// The last device to end sends the record's "downloadPermission" notification.
//
// Record result: 1 every device succeeded, 2 some failed, 3 every device failed or no device.
class VisitorAccessDownload : public Keel::CNoncopyable {
public:
    VisitorAccessDownload();
    // Waits for the device threads and frees the device workers.
    ~VisitorAccessDownload();

    void setVisitRecordGuid(const std::string& strGuid);
    void setCMDDownload(CMDDownload iType);
    // Loads the record and creates one device worker per device of its access-point groups. False
    // when a read failed: no device worker is made and the record's download has not run.
    [[nodiscard]] bool initData();
    // Starts every device worker in turn; with none, sends the notification with result 3.
    void startDownload();
    // Told by each device worker's thread once, at the end of its work. Any device thread.
    void onDeviceFinished(CDeviceDownload* device);
    // True when every device worker has finished (also when there is none).
    bool isFinished() const;
    // Waits at most `ms` for a device worker to finish or for the stop (at once when all have
    // finished); true when all have. Manager's thread.
    bool waitForDevices(int64_t ms);
    // Waits at most `ms` until every device worker has finished, stop or not; true when all have.
    bool waitUntilEnded(int64_t ms);
    // True once the record's "downloadPermission" notification has gone out.
    bool notified() const { return notified_.load(std::memory_order_acquire); }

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
    int recordResult() const;
    void notifyResult(int result) const;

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
    std::atomic<bool> stop_{false};
};

}  // namespace visitorserver
