#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/DeviceBodyRecords.h"
#include "JSONStruct/PassThroughRecords.h"
#include "Logic/AccessDownload/BatchExchange.h"
#include "Logic/AccessDownload/DeviceCommandPlan.h"
#include "Logic/AccessDownload/DownloadFailureRecorder.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "keel/Singleton.h"

namespace visitorserver {

class VisitorAccessDownload;

// What one device worker is told about its part of a visitor record's download.
struct DeviceDownloadInfo {
    std::string visitorRecordId;
    std::string EmployeeNo;  // person number on the device
    std::string Name;
    std::string userType = "visitor";  // the record download sets "normal"
    std::string beginTime;             // validity, local date and time without zone
    std::string endTime;
    std::string deviceId;      // DeviceGuid
    std::vector<int> doorNos;  // the visitor's doors on this device
    std::string CardNo;
    std::string facePicture;  // raw picture bytes
    int facePictureSize = 0;
    int iResult = 0;  // the device's outcome: 1 succeeded, 3 failed
    // A removal leaves the person (and face), respectively the card, that another registered visit
    // holds on this device.
    bool keepPerson = false;
    bool keepCard = false;
    CMDDownload command = CMD_ADD;
};

// One visitor record's download to one access-control device. Created and owned by a
// VisitorAccessDownload, configured with setDownloadInfo and started once by startDownloadData
// on the manager's thread; the work runs on a thread of the worker's own, which reports to the
// owner (onDeviceFinished) and then sets the finished flag as its last act on the worker.
// join (and the destructor) wait for that thread. The steps are here; each step's request is
// carried through by a CBatchExchange, the device's commands come from its CDeviceCommandPlan
// and its failure rows go through a CDownloadFailureRecorder. At the owner's stop the device
// gives up where it is (DownloadStopped) and stores nothing more.
class CDeviceDownload : public Keel::CNoncopyable {
public:
    explicit CDeviceDownload(VisitorAccessDownload* owner);
    ~CDeviceDownload();

    // Copies the info; its command becomes the worker's.
    void setDownloadInfo(const DeviceDownloadInfo& info);
    // Starts the device thread. Once per worker.
    void startDownloadData();
    // Waits until the device thread (if any) has ended.
    void join();
    // Ends a worker whose download could not start (startDownloadData threw): the device
    // counts as failed and the owner hears of its end. Logs why at Error.
    void failWithoutThread(const char* why);

    // Set by the device thread as its last act on the worker. Any thread.
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    const std::string& deviceId() const { return info_.deviceId; }
    // The device's outcome (1 or 3); read once isFinished, or by the owner's onDeviceFinished.
    int result() const { return info_.iResult; }
    // True while the device waits behind an earlier record on its controller, or its capability
    // query has been in flight for `lateMs` (Keel::Clock). Any thread.
    bool isLate(int64_t lateMs) const;

    // The face-capable card readers of the doors (kind 2), joined with ","; see CDeviceCommandPlan.
    std::string getFaceCardReaders(const std::vector<int>& doors, int kind) const;
    // The device command number of a download command and a kind; see CDeviceCommandPlan.
    int getCommand(CMDDownload cmd, int kind) const;
    // True for "" and for a code "<a>-<b>" with b 0, or "68-1".
    static bool isSuccessCode(const std::string& code);

private:
    // The device thread: runSteps, then the failure-row clean-up, then finish; an exception
    // fails the device (logged at Error) and still finishes it.
    void downloadProc();
    // The steps of the command after queryDevice: an add's deletes and adds, or a delete's
    // deletes.
    void runSteps();
    // Asks the framework for the device's capabilities and face-capable card readers. On the
    // device's own thread, so that a record's devices are asked at the same time.
    void queryDevice();
    // The end of the device's work: the owner is told, then the finished flag is set.
    void finish();
    void clearFailRecord();

    // Runs each batch request's exchange with the framework and merges the device's per-item
    // results into `results` under the request's command.
    void execDownloadRequest(const std::vector<protocol::BatchPassThroughReq>& requests, CredDownloadResults& results);
    // One step's single-item request and its expected result; returns the item's final code.
    std::string runStep(int command, const std::string& itemId, const std::string& itemText,
                        const std::string& preFilledCode, const std::string& enableCardReader, bool send,
                        CredDownloadResults& results);
    // An add step's end: success (its line, result 1) or failure (the failure row, its line,
    // result 3).
    bool judgeAddStep(const std::string& code, int failType, const char* successLine, const char* failureLine);
    // A delete step's end (CMD_DELETE): done when the code is a success or says the item is
    // already gone; otherwise the DownloadType 0 failure row and result 3.
    bool judgeDeleteStep(const std::string& code, int failType);
    // text for a log line, with the visitor's card number masked.
    std::string logged(const std::string& text) const;
    // The card form's body with the fields an add and a delete share.
    protocol::CardConfigParam cardConfig(bool valid) const;

    // The delete steps give their item's final code.
    bool downloadPersonel();
    std::string delPersons();
    bool downloadCards();
    std::string delCards();
    bool downloadFaces();
    std::string delFaces();

    // The code every item of this device starts with: the unreachable code when the device could
    // not be reached, else `code`.
    std::string preFilled(const std::string& code) const;
    bool unreachable() const { return !plan_.unreachableCode.empty(); }
    CDownloadFailureRecorder failures() const { return {info_.visitorRecordId, info_.deviceId}; }

    // The owner's controllers (null without them): the lane's turn, the back-off's skip, and
    // what the capability query and the exchanges tell of the controller.
    CControllerWatch* controllers() const;
    void waitForTurn();

    CMDDownload command_ = CMD_ADD;
    uint64_t ticket_ = 0;                       // in the controller's lane; 0 without one
    std::atomic<int64_t> queryingSinceMs_{0};  // a capability query in flight since; 0 none
    std::atomic<bool> finished_{false};
    bool m_bEnableFace = false;
    std::string batchGuid_;
    std::thread thread_;
    CDeviceCommandPlan plan_;
    DeviceDownloadInfo info_;
    VisitorAccessDownload* owner_;
};

}  // namespace visitorserver
