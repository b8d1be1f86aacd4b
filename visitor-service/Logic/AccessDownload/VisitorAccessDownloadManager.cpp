#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/PermissionLedgerSession.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/VisitorNotifyRecords.h"
#include "Logic/AccessDownload/PermissionSides.h"
#include "courier/InternalCGetPicFromPicStorage.h"
#include "keel/Error.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

// How long stop() waits for the lanes to give up. Every lane looks at the stop before and after
// each exchange and in each pause, so only an exchange in flight (or a picture fetch) takes
// longer; those are left to release(), after the IPC link has gone.
constexpr int64_t kStopGraceMs = 500;
// How often an idle lane looks for marks and at its back-off's end without being woken (the
// clock may be a test's).
constexpr int64_t kIdleLookMs = 1000;

void notifyResult(const std::string& visitorRecordId, int result)
{
    protocol::DownloadPermissionNotifyData data;
    data.guid = visitorRecordId;
    data.result = result;
    VisitorRecordInfo row;
    std::vector<std::string> groups;
    // A record or group name that cannot be read is left out (the connection logged it).
    if (VisitorRecordSession::queryById(row, visitorRecordId) && !row.VisitorRecordID.empty() &&
        groupsOf(groups, row)) {
        for (size_t i = 0; i < groups.size(); ++i) {
            VisitAccessGroupInfo group;
            (void)VisitAccessGroupSession::queryByGuid(group, groups[i]);
            data.accessGroup += (i == 0 ? "" : ",") + group.GroupName;
        }
    }
    TWebsocket(data);
}

bool fetchPicture(std::string& picture, std::string& code, const std::string& url)
{
    protocol::PicStorageSource source;
    source.picUrl = url;
    if (courier::CInternalCGetPicFromPicStorage::request(picture, source) && !picture.empty()) {
        return true;
    }
    code = protocol::ErrorCode2Str(Keel::Error::GetLastError());
    return false;
}

}  // namespace

LaneHooks VisitorAccessDownloadManager::serviceHooks()
{
    return LaneHooks{notifyResult, fetchPicture};
}

VisitorAccessDownloadManager::~VisitorAccessDownloadManager()
{
    stop();
    release();
}

bool VisitorAccessDownloadManager::addDownload(const std::string& visitorRecordId, CMDDownload cmd,
                                               const std::set<std::string>* touched)
{
    LOG_INFO("Download of visitor record [%s] asked for [%d]; its pairs are marked.",
             protocol::logExcerpt(visitorRecordId).c_str(), static_cast<int>(cmd));
    std::set<std::string> devices;
    const std::string requestKey = Keel::GuidUtil::CreateGuid();
    // Joins the caller's batch: marks that cannot be written undo the whole change.
    if (!CDatabaseConn::runBatch([&] {
            devices.clear();
            return markRecord(devices, visitorRecordId, requestKey, touched);
        })) {
        if (!CDatabaseConn::failuresQuiet()) {  // a pass tried again logs its failure once
            LOG_ERROR("The pairs of visitor record [%s] could not be marked; the change that asked for its download "
                      "is not stored.",
                      protocol::logExcerpt(visitorRecordId).c_str());
        }
        return false;
    }
    if (!devices.empty()) {
        wake(devices);
        return true;
    }
    // Nothing to compare: judged once the caller's change is stored, never for one undone.
    database().AfterCommit([this, visitorRecordId, requestKey] { judgeAtOnce(visitorRecordId, requestKey); });
    return true;
}

void VisitorAccessDownloadManager::judgeAtOnce(const std::string& visitorRecordId, const std::string& requestKey)
{
    int result = kResultFailed;
    bool now = false;
    const bool stored = CDatabaseConn::runBatch([&] {
        // A change stored with it may have marked the record since (one that shares its numbers):
        // then its notification waits for those marks, as any asked-for download's does.
        std::set<std::string> marked;
        if (!PermissionLedgerSession::markedOf(marked, visitorRecordId)) {
            return false;
        }
        now = marked.empty();
        if (!now) {
            return PermissionLedgerSession::addRequestMarks(requestKey, visitorRecordId);
        }
        // The result notified is stored for a record without a row too: a lane's re-check of a
        // controller that still holds its numbers notifies 3 again only when it changed.
        VisitorRecordInfo row;
        return VisitorRecordSession::queryById(row, visitorRecordId) &&
               (row.VisitorRecordID.empty() || (recordResult(result, visitorRecordId) &&
                                                VisitorRecordSession::updateDownloadResult(visitorRecordId, result))) &&
               PermissionLedgerSession::setNotified(visitorRecordId, result);
    });
    if (!stored) {
        LOG_ERROR("The result of visitor record [%s] could not be stored.", protocol::logExcerpt(visitorRecordId).c_str());
        return;
    }
    if (now) {
        LaneHooks hooks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hooks = hooks_;
        }
        hooks.notify(visitorRecordId, result);
    }
}

bool VisitorAccessDownloadManager::pushDownload(const std::string& visitorRecordId)
{
    return CDatabaseConn::runBatch([&] {
        return PermissionLedgerSession::unknownEverywhere(visitorRecordId) && addDownload(visitorRecordId, CMD_BY_STATUS);
    });
}

void VisitorAccessDownloadManager::loggedIn(const std::string& deviceGuid)
{
    std::set<std::string> removed;
    const bool wasRemoved = PermissionLedgerSession::removedDevices(removed) && removed.count(deviceGuid) != 0;
    CPermissionLane* lane = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lane = laneOf(deviceGuid).lane.get();
    }
    // Outside the lock: the lane writes its marks, and a thread in a batch may be waking lanes.
    lane->loggedIn(wasRemoved);
    wake({deviceGuid});
}

void VisitorAccessDownloadManager::deviceRemoved(const std::string& deviceGuid)
{
    std::set<std::string> records;
    std::vector<FailStatusRecordInfo> failures;
    const bool stored = CDatabaseConn::runBatch([&] {
        records.clear();
        failures.clear();
        if (!PermissionLedgerSession::recordsOfNumbersOn(records, deviceGuid) ||
            !PermissionLedgerSession::recordsReaching(records, deviceGuid) ||
            !FailStatusRecordSession::queryByDevice(failures, deviceGuid, CMD_DELETE) ||
            !FailStatusRecordSession::queryByDevice(failures, deviceGuid, CMD_ADD)) {
            return false;
        }
        // Groups, visitor records and the ledger stay; its doors leave every group and its
        // failure rows no longer keep a record in the download-failed list.
        return VisitAccessGroupDoorSession::removeByDevice(deviceGuid) &&
               FailStatusRecordSession::removeDevice(deviceGuid) && PermissionLedgerSession::setRemoved(deviceGuid, true);
    });
    if (!stored) {
        LOG_ERROR("The removal of Device[%s] was not stored.", deviceGuid.c_str());
        return;
    }
    for (const FailStatusRecordInfo& failure : failures) {
        records.insert(failure.VisitorRecordID);
    }
    // Their results count it no more; one that differs from the last one notified is notified.
    LaneHooks hooks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hooks = hooks_;
    }
    for (const std::string& record : records) {
        int result = kResultNone;
        bool changed = false;
        if (rejudgeRecord(result, changed, record) && changed) {
            hooks.notify(record, result);
        }
    }
}

bool VisitorAccessDownloadManager::deviceBack(const std::string& deviceGuid)
{
    std::set<std::string> removed;
    if (!PermissionLedgerSession::removedDevices(removed)) {
        return false;
    }
    if (removed.count(deviceGuid) == 0) {
        return true;
    }
    LOG_INFO("Device[%s] is back; every visitor it may hold is compared.", deviceGuid.c_str());
    if (!PermissionLedgerSession::setRemoved(deviceGuid, false) || !PermissionLedgerSession::markRecheck(deviceGuid, true)) {
        LOG_ERROR("Device[%s] could not be taken back; the change that names it is not stored.", deviceGuid.c_str());
        return false;
    }
    return true;
}

void VisitorAccessDownloadManager::wake(const std::set<std::string>& devices)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& device : devices) {
            laneOf(device).pending = true;
        }
    }
    changed_.notify_all();
}

VisitorAccessDownloadManager::Lane& VisitorAccessDownloadManager::laneOf(const std::string& deviceGuid)
{
    std::unique_ptr<Lane>& slot = lanes_[deviceGuid];
    if (!slot) {
        slot = std::make_unique<Lane>();
        slot->lane = std::make_unique<CPermissionLane>(deviceGuid, stop_, hooks_);
        slot->ended = !running_;
    }
    if (running_ && lanesOnThreads_ && !slot->thread.joinable()) {
        slot->ended = false;
        slot->pending = true;
        slot->thread = std::thread(&VisitorAccessDownloadManager::runLane, this, slot.get());
    }
    return *slot;
}

void VisitorAccessDownloadManager::runLane(Lane* lane)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lane->pending = false;
        }
        bool worked = false;
        try {
            worked = lane->lane->step();
        } catch (const DownloadStopped&) {
            break;
        } catch (const std::exception& e) {
            // One step's fault must not end the lane: its mark stays and is compared again.
            LOG_ERROR("A download step of Device[%s] failed by an exception.What[%s]", lane->lane->device().c_str(),
                      e.what());
        }
        if (stop_.isSet()) {
            break;
        }
        if (worked) {
            continue;
        }
        const int64_t backoff = lane->lane->untilBackoffEndMs();
        const int64_t wait = backoff >= 0 ? std::min(backoff, kIdleLookMs) : kIdleLookMs;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(wait), [&] { return lane->pending || stop_.isSet(); });
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lane->ended = true;
    }
    changed_.notify_all();
}

void VisitorAccessDownloadManager::start(bool lanesOnThreads)
{
    release();  // what an earlier stop left
    std::set<std::string> devices;
    std::vector<std::string> failed;
    if (!PermissionLedgerSession::markRecheckAll() || !PermissionLedgerSession::markedDevices(devices) ||
        !PermissionLedgerSession::failedUnmarked(failed)) {
        LOG_ERROR("The pairs to compare could not be read at the start; they are compared as they are marked.");
    }
    // A failed result with nothing left to compare (an import brought it back) is judged again.
    for (const std::string& record : failed) {
        int result = kResultNone;
        bool changed = false;
        if (rejudgeRecord(result, changed, record) && changed) {
            hooks_.notify(record, result);
        }
    }
    stop_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            return;
        }
        running_ = true;
        lanesOnThreads_ = lanesOnThreads;
        // A controller woken since the marks were read (a check-out storing its marks while the
        // lanes start) has a lane already, made while none ran: it starts with the others.
        for (const auto& entry : lanes_) {
            devices.insert(entry.first);
        }
        for (const std::string& device : devices) {
            laneOf(device);
        }
    }
    LOG_INFO("Download lanes started for [%zu] controllers with marks.", devices.size());
}

void VisitorAccessDownloadManager::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) {
            return;
        }
        running_ = false;
    }
    LOG_INFO("Download lanes stopping.");
    stop_.set();
    changed_.notify_all();
    // Real time: the bound belongs to the shut-down, not to a test's clock.
    std::unique_lock<std::mutex> lock(mutex_);
    const bool ended = changed_.wait_for(lock, std::chrono::milliseconds(kStopGraceMs), [this] {
        return std::all_of(lanes_.begin(), lanes_.end(),
                           [](const auto& entry) { return entry.second->ended || !entry.second->thread.joinable(); });
    });
    lock.unlock();
    if (ended) {
        release();
    } else {
        LOG_WARN("Download lanes stopped with an exchange still in flight; it is let go with the IPC link.");
    }
}

void VisitorAccessDownloadManager::release()
{
    std::map<std::string, std::unique_ptr<Lane>> lanes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            return;
        }
        lanes.swap(lanes_);
    }
    for (auto& entry : lanes) {
        if (entry.second->thread.joinable()) {
            entry.second->thread.join();
        }
    }
}

void VisitorAccessDownloadManager::setHooks(LaneHooks hooks)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_ = std::move(hooks);
}

std::vector<std::string> VisitorAccessDownloadManager::laneDevices() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> devices;
    for (const auto& entry : lanes_) {
        devices.push_back(entry.first);
    }
    return devices;
}

bool VisitorAccessDownloadManager::stepLane(const std::string& deviceGuid)
{
    CPermissionLane* lane = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lane = laneOf(deviceGuid).lane.get();
    }
    return lane->step();
}

int64_t VisitorAccessDownloadManager::untilBackoffEndMs(const std::string& deviceGuid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = lanes_.find(deviceGuid);
    return found == lanes_.end() ? -1 : found->second->lane->untilBackoffEndMs();
}

}  // namespace visitorserver
