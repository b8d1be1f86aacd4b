#include "Logic/AccessDownload/VisitorAccessDownload.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <ctime>
#include <map>
#include <set>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/RecordDeviceSession.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/StringConvert.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "Logic/AccessDownload/CardNumberMask.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "courier/InternalCGetPicFromPicStorage.h"
#include "keel/Clock.h"
#include "keel/Log.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"

namespace visitorserver {
namespace {

constexpr const char kRegistered[] = "registered";
constexpr int kAllSucceeded = 1;
constexpr int kSomeFailed = 2;
constexpr int kAllFailed = 3;

// The time a device is sent for a moment: its local date and time, "YYYY-MM-DDThh:mm:ss" (the
// devices keep local time and take no zone). "2021-03-01T01:00:00Z" at +08:00 gives
// "2021-03-01T09:00:00".
std::string deviceTime(time_t moment)
{
    const std::string local = Keel::TimeUtil::TimeT2LocalTimeStrISO(moment);
    return local.size() >= 19 ? local.substr(0, 19) : std::string();
}

// When a visitor's permission on the devices begins and ends, as local texts without zone.
struct ValidityWindow {
    std::string begin;
    std::string end;
};

// The window of `row`: its visit time to its appointment leave time; an empty begin is the start
// of the day of `now`, an empty end the end of that day, and so is a stored text that names no
// moment (never sent as text). The window never ends before it begins: when the leave time comes
// before the visit time (a late arrival), the end is the end of the visit day.
ValidityWindow validityWindow(const VisitorRecordInfo& row, time_t now)
{
    Keel::TimeUtil::LocalDay today{now, now};
    Keel::TimeUtil::LocalDayOf(now, today);
    time_t from = today.first;
    time_t to = today.last;
    Keel::TimeUtil::ReadMoment(row.VisitTime, from);
    Keel::TimeUtil::ReadMoment(row.AppointmentLeaveTime, to);
    Keel::TimeUtil::LocalDay visitDay{from, from};
    if (to < from && Keel::TimeUtil::LocalDayOf(from, visitDay)) {
        to = visitDay.last;
    }
    return ValidityWindow{deviceTime(from), deviceTime(std::max(to, from))};
}

// The access-point groups of `row` into `groups`: its own, else the default group (none when there
// is no default group). False when a read failed.
bool groupsOf(std::vector<std::string>& groups, const VisitorRecordInfo& row)
{
    if (!row.AccessGroupGuid.empty()) {
        splitString(groups, row.AccessGroupGuid, ';');
        return true;
    }
    std::string defaultGroup;
    if (!VisitAccessGroupSession::queryDefaultGroupGuid(defaultGroup)) {
        return false;
    }
    if (!defaultGroup.empty()) {
        groups.push_back(defaultGroup);
    }
    return true;
}

// What other registered visits hold of a record that is being removed: the devices where one
// holds its person number, those where one holds its card number, and the visits holding its
// person whose window differs from the removed record's (sent again).
struct HeldElsewhere {
    std::set<std::string> personOn;
    std::set<std::string> cardOn;
    std::vector<std::string> resend;
};

bool heldElsewhere(HeldElsewhere& held, const VisitorRecordInfo& row, const ValidityWindow& window)
{
    std::vector<VisitorRecordInfo> others;
    if (!VisitorRecordSession::queryRegisteredHolding(others, row.EmployeeNo, row.CardNo, row.VisitorRecordID)) {
        return false;
    }
    for (const VisitorRecordInfo& other : others) {
        const bool samePerson = !row.EmployeeNo.empty() && other.EmployeeNo == row.EmployeeNo;
        const bool sameCard = !row.CardNo.empty() && other.CardNo == row.CardNo;
        // Only where the other visit may itself be held: a controller it never reached keeps nothing.
        std::set<std::string> devices;
        if (!RecordDeviceSession::queryByRecord(devices, other.VisitorRecordID)) {
            return false;
        }
        if (samePerson) {
            held.personOn.insert(devices.begin(), devices.end());
            const ValidityWindow otherWindow = validityWindow(other, Keel::WallClock::Now());
            if (otherWindow.begin != window.begin || otherWindow.end != window.end) {
                held.resend.push_back(other.VisitorRecordID);
            }
        }
        if (sameCard) {
            held.cardOn.insert(devices.begin(), devices.end());
        }
    }
    return true;
}

}  // namespace

bool validityStillOpen(const VisitorRecordInfo& row, time_t now)
{
    const ValidityWindow window = validityWindow(row, now);
    time_t end = 0;
    return !Keel::TimeUtil::ReadMoment(window.end, end) || end >= now;
}

VisitorAccessDownload::VisitorAccessDownload() = default;

VisitorAccessDownload::VisitorAccessDownload(CControllerWatch* controllers) : controllers_(controllers) {}

VisitorAccessDownload::~VisitorAccessDownload()
{
    clearDevices();
}

void VisitorAccessDownload::setVisitRecordGuid(const std::string& strGuid)
{
    LOG_INFO(" VisitorAccessDownload::setVisitRecordGuid, strGuid[%s]", strGuid.c_str());
    visitorRecordId_ = strGuid;
}

void VisitorAccessDownload::setCMDDownload(CMDDownload iType)
{
    LOG_INFO(" VisitorAccessDownload::setCMDDownload, iType[%d]", static_cast<int>(iType));
    command_ = iType;
}

bool VisitorAccessDownload::initData()
{
    clearDevices();
    notified_.store(false, std::memory_order_release);
    devicesEnded_.store(false, std::memory_order_release);
    accessGroups_.clear();
    recordDevices_.clear();
    judgeByRows_ = false;
    VisitorRecordInfo row;
    if (!VisitorRecordSession::queryById(row, visitorRecordId_)) {
        LOG_ERROR("initData, visitor record [%s] cannot be read; no device is sent anything.", visitorRecordId_.c_str());
        return false;
    }
    if (command_ == CMD_BY_STATUS) {
        command_ = row.RegisterStatus == kRegistered ? CMD_MODIFY : CMD_DELETE;
    }
    if (row.VisitorRecordID.empty()) {
        // Nothing to put on or take off a device: empty keys would reach every device of the
        // default group. The record ends with result 3, still notified.
        LOG_WARN("initData, no visitor record [%s]; no device is sent anything.", visitorRecordId_.c_str());
        running_.store(0, std::memory_order_release);
        return true;
    }

    LOG_INFO("initData, EmployeeNo[%s], Name[%s], CardNo[%s]", maskedEmployeeNo(row.EmployeeNo).c_str(),
             protocol::logExcerpt(row.Name).c_str(), protocol::maskedCardNo(row.CardNo).c_str());
    employeeNo_ = row.EmployeeNo;
    name_ = row.Name;
    const ValidityWindow window = validityWindow(row, Keel::WallClock::Now());
    beginTime_ = window.begin;
    endTime_ = window.end;

    cardNo_ = row.CardNo;
    facePicture_.clear();
    if (!row.FaceImageUrl.empty()) {
        protocol::PicStorageSource source;
        source.picUrl = row.FaceImageUrl;
        courier::CInternalCGetPicFromPicStorage::request(facePicture_, source);
    }
    // The picture itself is face data and never logged; its size stands for it.
    LOG_INFO("initData, FaceData[%s]", ("<" + std::to_string(facePicture_.size()) + " bytes>").c_str());
    facePictureSize_ = static_cast<int>(facePicture_.size());

    if (!groupsOf(accessGroups_, row)) {
        return false;
    }
    if (row.AccessGroupGuid.empty() && !accessGroups_.empty()) {
        // Not stored (the connection logged it): this download still uses the default group.
        (void)VisitorRecordSession::updateAccessGroupGuid(visitorRecordId_, accessGroups_.front());
    }

    std::map<std::string, std::vector<int>> groupDoors;  // devices in byte order of their ids
    for (const std::string& group : accessGroups_) {
        std::vector<VisitAccessGroupDoorInfo> doors;
        if (!VisitAccessGroupDoorSession::queryByGroup(doors, group)) {
            return false;
        }
        for (const VisitAccessGroupDoorInfo& door : doors) {
            if (std::find(recordDevices_.begin(), recordDevices_.end(), door.DeviceGuid) == recordDevices_.end()) {
                recordDevices_.push_back(door.DeviceGuid);
            }
            std::vector<int>& list = groupDoors[door.DeviceGuid];
            if (std::find(list.begin(), list.end(), door.DoorNo) == list.end()) {
                list.push_back(door.DoorNo);
            }
        }
    }
    LOG_INFO("initData, AccessPointGroupGuid[%s]", row.AccessGroupGuid.c_str());
    judgeByRows_ = !onlyDevice_.empty() || (command_ == CMD_DELETE && row.RegisterStatus == kRegistered);
    std::set<std::string> targets;
    if (!downloadTargets(targets, row, groupDoors)) {
        return false;
    }
    std::map<std::string, std::vector<int>> doorsByDevice;  // a device outside the groups has no doors
    for (const std::string& device : targets) {
        const auto doors = groupDoors.find(device);
        doorsByDevice[device] = doors == groupDoors.end() ? std::vector<int>() : doors->second;
    }

    // A removal leaves on a device the person (and face) and the card that another registered
    // visit holds there.
    HeldElsewhere held;
    if (command_ == CMD_DELETE && !heldElsewhere(held, row, window)) {
        return false;
    }

    for (const auto& [deviceId, doors] : doorsByDevice) {
        DeviceDownloadInfo info;
        info.keepPerson = held.personOn.count(deviceId) != 0;
        info.keepCard = held.cardOn.count(deviceId) != 0;
        info.visitorRecordId = visitorRecordId_;
        info.EmployeeNo = employeeNo_;
        info.Name = name_;
        info.userType = userType_;
        info.beginTime = beginTime_;
        info.endTime = endTime_;
        info.deviceId = deviceId;
        info.doorNos = doors;
        info.CardNo = cardNo_;
        info.facePicture = facePicture_;
        info.facePictureSize = facePictureSize_;
        info.command = command_;
        auto device = std::make_unique<CDeviceDownload>(this);
        device->setDownloadInfo(info);
        devices_.push_back(std::move(device));
    }
    running_.store(static_cast<int>(devices_.size()), std::memory_order_release);
    // The visits that keep what this removal leaves get their own window again where it differs.
    for (const std::string& id : held.resend) {
        LOG_INFO("initData, visitor record [%s] keeps the person; its window is sent again.", id.c_str());
        Keel::CSingleton<VisitorAccessDownloadManager>::Instance().addDownload(id, CMD_ADD);
    }
    return true;
}

bool VisitorAccessDownload::downloadTargets(std::set<std::string>& targets, const VisitorRecordInfo& row,
                                            const std::map<std::string, std::vector<int>>& groupDoors)
{
    const auto inGroups = [&groupDoors](const std::string& device) { return groupDoors.count(device) != 0; };
    if (command_ != CMD_DELETE) {
        for (const auto& entry : groupDoors) {
            if (onlyDevice_.empty() || entry.first == onlyDevice_) {
                targets.insert(entry.first);
            }
        }
        return true;
    }
    if (row.RegisterStatus != kRegistered) {
        // A record no longer registered is taken off every controller that may hold it and those
        // of its groups' doors now, whatever its failure rows; its result covers them all.
        std::set<std::string> mayHold;
        if (!RecordDeviceSession::queryByRecord(mayHold, visitorRecordId_)) {
            return false;
        }
        for (const std::string& device : mayHold) {
            if (std::find(recordDevices_.begin(), recordDevices_.end(), device) == recordDevices_.end()) {
                recordDevices_.push_back(device);
            }
        }
        if (!onlyDevice_.empty()) {
            targets.insert(onlyDevice_);
            return true;
        }
        targets = std::move(mayHold);
        for (const auto& entry : groupDoors) {
            targets.insert(entry.first);
        }
        return true;
    }
    // A registered record is taken off only where an earlier delete failed (or the one controller
    // named), never off a controller that one of its groups names now.
    if (!onlyDevice_.empty()) {
        targets.insert(onlyDevice_);
    } else {
        std::vector<FailStatusRecordInfo> failedDeletes;
        if (!FailStatusRecordSession::queryByRecordAndType(failedDeletes, visitorRecordId_, CMD_DELETE)) {
            return false;
        }
        for (const FailStatusRecordInfo& failure : failedDeletes) {
            LOG_INFO("initData, strDeviceGuid[%s]", failure.DeviceGuid.c_str());
            targets.insert(failure.DeviceGuid);
        }
    }
    for (auto device = targets.begin(); device != targets.end();) {
        device = inGroups(*device) ? targets.erase(device) : std::next(device);
    }
    return true;
}

void VisitorAccessDownload::startDownload()
{
    if (devices_.empty()) {
        endDevices();
        return;
    }
    for (const auto& device : devices_) {
        try {
            device->startDownloadData();
        } catch (const std::exception& e) {
            device->failWithoutThread(e.what());
        }
    }
}

void VisitorAccessDownload::onDeviceFinished(CDeviceDownload*)
{
    // Each device has set its result before it gets here; the last one reads them all.
    if (running_.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0) {
        return;
    }
    if (stopRequested()) {
        // Some device gave up at the stop: the record has not ended and runs again at the next
        // start, so it is not notified now.
        return;
    }
    endDevices();
}

void VisitorAccessDownload::endDevices()
{
    result_.store(recordResult(), std::memory_order_release);
    devicesEnded_.store(true, std::memory_order_release);
    if (controllers_ == nullptr) {
        notifyEnd();
    }
}

void VisitorAccessDownload::notifyEnd()
{
    notifyResult(result_.load(std::memory_order_acquire));
    notified_.store(true, std::memory_order_release);
}

bool VisitorAccessDownload::isFinished() const
{
    for (const auto& device : devices_) {
        if (!device->isFinished()) {
            return false;
        }
    }
    return true;
}

bool VisitorAccessDownload::onlyLateLeft(int64_t lateMs) const
{
    const bool someEnded = std::any_of(devices_.begin(), devices_.end(), [](const auto& device) {
        return device->isFinished();
    });
    bool anyLeft = false;
    for (const auto& device : devices_) {
        if (device->isFinished()) {
            continue;
        }
        if (!device->isLate(someEnded ? 0 : lateMs)) {
            return false;
        }
        anyLeft = true;
    }
    return anyLeft;
}

bool VisitorAccessDownload::waitForDevices(int64_t ms)
{
    std::unique_lock<std::mutex> lock(finishMutex_);
    deviceFinished_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return isFinished() || stopRequested(); });
    return isFinished();
}

bool VisitorAccessDownload::waitUntilEnded(int64_t ms)
{
    std::unique_lock<std::mutex> lock(finishMutex_);
    return deviceFinished_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return isFinished(); });
}

void VisitorAccessDownload::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(finishMutex_);
        stop_.store(true, std::memory_order_release);
    }
    deviceFinished_.notify_all();
}

void VisitorAccessDownload::clearStop()
{
    std::lock_guard<std::mutex> lock(finishMutex_);
    stop_.store(false, std::memory_order_release);
}

bool VisitorAccessDownload::pauseUnlessStopped(int64_t ms)
{
    std::unique_lock<std::mutex> lock(finishMutex_);
    return deviceFinished_.wait_for(lock, std::chrono::milliseconds(Keel::Clock::PauseLength(ms)),
                                    [this] { return stopRequested(); });
}

void VisitorAccessDownload::markDeviceFinished(const std::function<void()>& mark)
{
    std::lock_guard<std::mutex> lock(finishMutex_);
    mark();
    deviceFinished_.notify_all();
}

void VisitorAccessDownload::updateDownloadResult()
{
    // Not stored (the connection logged it): the record keeps its earlier result.
    (void)VisitorRecordSession::updateDownloadResult(visitorRecordId_, result_.load(std::memory_order_acquire));
}

void VisitorAccessDownload::clearDevices()
{
    for (const auto& device : devices_) {
        device->join();
    }
    devices_.clear();
}

int VisitorAccessDownload::recordResult() const
{
    if (judgeByRows_) {
        // One controller's download, or a registered record's removal: the record's controllers
        // count by their failure rows.
        std::vector<FailStatusRecordInfo> failures;
        if (!FailStatusRecordSession::queryByRecord(failures, visitorRecordId_)) {
            return kSomeFailed;
        }
        if (failures.empty()) {
            return kAllSucceeded;
        }
        size_t failedDevices = 0;
        for (const std::string& device : recordDevices_) {
            failedDevices += std::any_of(failures.begin(), failures.end(), [&device](const FailStatusRecordInfo& row) {
                return row.DeviceGuid == device;
            }) ? 1 : 0;
        }
        return failedDevices >= recordDevices_.size() ? kAllFailed : kSomeFailed;
    }
    if (devices_.empty()) {
        return kAllFailed;
    }
    bool allSucceeded = true;
    bool allFailed = true;
    for (const auto& device : devices_) {
        allSucceeded = allSucceeded && device->result() == kAllSucceeded;
        allFailed = allFailed && device->result() == kAllFailed;
    }
    if (allSucceeded) {
        // A failure row left on a controller this download did not go to (a removal still owed)
        // keeps the record from counting as done.
        std::vector<FailStatusRecordInfo> failures;
        if (!FailStatusRecordSession::queryByRecord(failures, visitorRecordId_) || !failures.empty()) {
            return kSomeFailed;
        }
        return kAllSucceeded;
    }
    return allFailed ? kAllFailed : kSomeFailed;
}

void VisitorAccessDownload::notifyResult(int result) const
{
    protocol::DownloadPermissionNotifyData data;
    data.guid = visitorRecordId_;
    data.result = result;
    for (size_t i = 0; i < accessGroups_.size(); ++i) {
        VisitAccessGroupInfo group;
        // A name that cannot be read is left out of the notification (the connection logged it).
        (void)VisitAccessGroupSession::queryByGuid(group, accessGroups_[i]);
        if (i != 0) {
            data.accessGroup += ',';
        }
        data.accessGroup += group.GroupName;
    }
    TWebsocket(data);
}

}  // namespace visitorserver
