#include "Logic/AccessDownload/PermissionLane.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/PermissionLedgerSession.h"
#include "Logic/AccessDownload/DownloadCommand.h"
#include "Logic/AccessDownload/DownloadFailureRecorder.h"
#include "Logic/AccessDownload/PermissionSides.h"
#include "keel/Clock.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

constexpr int64_t kDefaultFirstBackoffMs = 30000;
constexpr const char kTimedOut[] = "67-1015";

using Failures = CDownloadFailureRecorder;

}  // namespace

int64_t CPermissionLane::firstBackoffMs()
{
    const char* configured = std::getenv("VS_DOWNLOAD_BACKOFF_MS");
    if (configured == nullptr || *configured == '\0') {
        return kDefaultFirstBackoffMs;
    }
    char* end = nullptr;
    const long long value = std::strtoll(configured, &end, 10);
    if (*end != '\0' || value < 1 || value > kBackoffCapMs) {
        LOG_WARN("VS_DOWNLOAD_BACKOFF_MS must be a number of milliseconds from 1 to %lld; using %lld.",
                 static_cast<long long>(kBackoffCapMs), static_cast<long long>(kDefaultFirstBackoffMs));
        return kDefaultFirstBackoffMs;
    }
    return value;
}

CPermissionLane::CPermissionLane(std::string deviceGuid, const CStopSignal& stop, LaneHooks hooks)
    : device_(std::move(deviceGuid)), stop_(stop), hooks_(std::move(hooks)), exchange_(device_, stop)
{
}

bool CPermissionLane::inBackoff() const
{
    std::lock_guard<std::mutex> lock(backoffLock_);
    return backoffRunning_;
}

int64_t CPermissionLane::untilBackoffEndMs() const
{
    std::lock_guard<std::mutex> lock(backoffLock_);
    // A back-off's end compares the failed pairs as well.
    const int64_t next = backoffRunning_ ? backoffEndMs_ : retryAtMs_;
    return next == 0 ? -1 : std::max<int64_t>(next - Keel::Clock::NowMs(), 0);
}

void CPermissionLane::startBackoff(const std::string& code)
{
    const int64_t first = firstBackoffMs();
    std::lock_guard<std::mutex> lock(backoffLock_);
    known_ = false;
    if (backoffRunning_) {
        return;
    }
    backoffLengthMs_ = backoffLengthMs_ == 0 ? first : std::min(backoffLengthMs_ * 2, kBackoffCapMs);
    backoffEndMs_ = Keel::Clock::NowMs() + backoffLengthMs_;
    backoffRunning_ = true;
    LOG_WARN("Device[%s] did not answer in time [%s]; its pairs are judged without it for [%lld] ms.", device_.c_str(),
             code.c_str(), static_cast<long long>(backoffLengthMs_));
}

void CPermissionLane::endBackoffIfDue()
{
    {
        std::lock_guard<std::mutex> lock(backoffLock_);
        if (forgetDevice_) {
            forgetDevice_ = false;
            known_ = false;
        }
        const int64_t now = Keel::Clock::NowMs();
        const bool retry = retryAtMs_ != 0 && now >= retryAtMs_ && !backoffRunning_;
        if (retry) {
            retryAtMs_ = 0;
        } else if (!backoffRunning_ || now < backoffEndMs_) {
            return;
        }
        backoffRunning_ = false;
        retryAtMs_ = 0;
    }
    LOG_INFO("The back-off or retry wait of Device[%s] has ended; its unknown and failed pairs are compared again.",
             device_.c_str());
    if (!PermissionLedgerSession::markRecheck(device_, false)) {
        LOG_ERROR("The pairs of Device[%s] could not be marked after its back-off; its next login or start does it.",
                  device_.c_str());
    }
}

void CPermissionLane::loggedIn(bool allPairs)
{
    {
        std::lock_guard<std::mutex> lock(backoffLock_);
        backoffRunning_ = false;
        backoffLengthMs_ = 0;
        retryAtMs_ = 0;
        forgetDevice_ = true;
    }
    if (!PermissionLedgerSession::markRecheck(device_, allPairs)) {
        LOG_ERROR("The pairs of Device[%s] could not be marked at its login; its next start does it.", device_.c_str());
    }
}

bool CPermissionLane::knowDevice(std::string& code)
{
    if (known_) {
        return true;
    }
    code = exchange_.queryDevice();
    if (!code.empty()) {
        startBackoff(code);
        return false;
    }
    known_ = true;
    return true;
}

void CPermissionLane::storeFailure(const std::string& visitorRecordId, int failType, const std::string& code,
                                   int downloadType)
{
    {
        // A failure is compared again at the latest after the first back-off's length.
        std::lock_guard<std::mutex> lock(backoffLock_);
        if (retryAtMs_ == 0) {
            retryAtMs_ = Keel::Clock::NowMs() + firstBackoffMs();
        }
    }
    // Not stored (the connection logged it): the record's result still counts the pair as not done.
    (void)Failures(visitorRecordId, device_).store(failType, code, downloadType);
}

bool CPermissionLane::step()
{
    if (stop_.isSet()) {
        throw DownloadStopped();
    }
    endBackoffIfDue();
    MarkedPair pair;
    bool found = false;
    if (!PermissionLedgerSession::firstMark(pair, found, device_) || !found) {
        return false;
    }
    std::set<std::string> removed;
    WantedPermission wanted;
    LedgerRow ledger;
    bool held = false;
    int32_t failType = -1;
    if (!PermissionLedgerSession::removedDevices(removed) || !wantedOn(wanted, device_, pair.VisitorRecordID) ||
        !PermissionLedgerSession::query(ledger, held, device_, pair.VisitorRecordID) ||
        !FailStatusRecordSession::queryFailType(failType, pair.VisitorRecordID, device_)) {
        LOG_ERROR("Device[%s] cannot compare visitor record [%s]; it is compared at the next mark.", device_.c_str(),
                  pair.VisitorRecordID.c_str());
        return false;
    }
    keys_.employeeNo = held ? ledger.EmployeeNo : wanted.employeeNo;
    keys_.cardNo = held ? ledger.CardNo : wanted.cardNo;
    if (keys_.employeeNo.empty() && keys_.cardNo.empty()) {
        VisitorRecordInfo row;
        if (VisitorRecordSession::queryById(row, pair.VisitorRecordID)) {
            keys_.employeeNo = row.EmployeeNo;
            keys_.cardNo = row.CardNo;
        }
    }
    if (removed.count(device_) != 0) {
        // Taken away by the framework: it keeps its ledger and is sent nothing until it is back.
        finish(pair);
        return true;
    }
    if (wanted.kind == WantedPermission::Kind::Absent && !markSharers(pair.VisitorRecordID)) {
        return false;
    }
    if (wanted.kind == WantedPermission::Kind::Passed) {
        // Another record holds the number there: this one's row passes to it, nothing is sent.
        if (converge(pair, wanted, held)) {
            finish(pair);
        }
        return true;
    }
    const bool hold = wanted.kind == WantedPermission::Kind::Hold;
    // A row under other keys is taken off before the add under the record's own.
    const bool keysDiffer = held && hold && (ledger.EmployeeNo != wanted.employeeNo || ledger.CardNo != wanted.cardNo);
    const bool wantsRemoval = held && (!hold || keysDiffer);
    const bool wantsAdd = hold && !keysDiffer && !(held && failType == -1 && ledgerMatches(ledger, wanted));
    if (!wantsAdd && !wantsRemoval) {
        if (converge(pair, wanted, held)) {
            finish(pair);
        }
        return true;
    }
    if (wantsRemoval && !keysDiffer) {
        // Its numbers kept there for another visit: the row passes on, nothing is sent.
        RemovalPlan plan;
        if (!planRemoval(plan, pair.VisitorRecordID, ledger)) {
            return false;
        }
        if (!plan.owner.empty() && !plan.cardGoes) {
            if (passRow(pair.VisitorRecordID, plan.owner)) {
                (void)Failures(pair.VisitorRecordID, device_).clear();
                finish(pair);
            }
            return true;
        }
    }
    if (inBackoff()) {
        // Judged at once: nothing is sent to a controller in its back-off.
        storeFailure(pair.VisitorRecordID, Failures::kFailPerson, kTimedOut, wantsRemoval ? CMD_DELETE : CMD_ADD);
        finish(pair);
        return true;
    }
    try {
        if (!wantsRemoval) {
            sendAdd(pair, wanted, ledger);
        } else if (sendRemoval(pair, ledger) && keysDiffer) {
            return true;  // the add follows at the next step: the mark stays
        }
    } catch (const std::exception& e) {
        // The pair's exchange failed; the lane goes on. What it sent is unknown in the ledger,
        // and the failure row has it compared again at the next re-check.
        LOG_ERROR("The download of visitor record [%s] to Device[%s] ended by an exception.What[%s]",
                  pair.VisitorRecordID.c_str(), device_.c_str(), e.what());
        known_ = false;
        storeFailure(pair.VisitorRecordID, Failures::kFailPerson, std::string(), wantsRemoval ? CMD_DELETE : CMD_ADD);
    }
    finish(pair);
    return true;
}

bool CPermissionLane::converge(const MarkedPair& pair, const WantedPermission& wanted, bool held)
{
    if (held && wanted.kind == WantedPermission::Kind::Passed) {
        // A card of its own (the visit it passes to holds another) keeps the row, so that the card
        // is taken off when this visit ends; otherwise the row passes.
        LedgerRow fromRow;
        LedgerRow ownerRow;
        bool fromHeld = false;
        bool ownerHeld = false;
        if (!PermissionLedgerSession::query(fromRow, fromHeld, device_, pair.VisitorRecordID) ||
            !PermissionLedgerSession::query(ownerRow, ownerHeld, device_, wanted.owner)) {
            return false;
        }
        const bool ownCard = fromHeld && ownerHeld && !fromRow.CardNo.empty() && fromRow.CardNo != ownerRow.CardNo;
        if (!ownCard && !passRow(pair.VisitorRecordID, wanted.owner)) {
            return false;
        }
    }
    // Converged: its failure row goes. Not removed (the connection logged it): the row stays
    // until the next comparison.
    (void)Failures(pair.VisitorRecordID, device_).clear();
    return true;
}

bool CPermissionLane::passRow(const std::string& from, const std::string& owner)
{
    LedgerRow ownerRow;
    bool ownerHeld = false;
    if (!PermissionLedgerSession::query(ownerRow, ownerHeld, device_, owner)) {
        return false;
    }
    LedgerRow fromRow;
    bool fromHeld = false;
    if (ownerHeld && !PermissionLedgerSession::query(fromRow, fromHeld, device_, from)) {
        return false;
    }
    // Both rows name the numbers: the controller holds what was sent last, maybe only in part
    // (an add or a removal under the other row that never ended). The owner's row stays known
    // only when the other row confirms the same content; a face either may have left stays
    // possible.
    const bool sameContent = fromHeld && fromRow.State == kLedgerHeld && ownerRow.State == kLedgerHeld &&
                             fromRow.BeginTime == ownerRow.BeginTime && fromRow.EndTime == ownerRow.EndTime &&
                             fromRow.Doors == ownerRow.Doors && fromRow.Face == ownerRow.Face;
    if (ownerHeld && fromHeld && !sameContent) {
        ownerRow.State = kLedgerSending;
        ownerRow.Face = ownerRow.Face != 0 || fromRow.Face != 0 ? 1 : 0;
        if (!PermissionLedgerSession::store(ownerRow)) {
            return false;
        }
    }
    int64_t seq = 0;
    const bool passed = ownerHeld ? PermissionLedgerSession::remove(device_, from)
                                  : PermissionLedgerSession::pass(device_, from, owner);
    if (!passed || !PermissionLedgerSession::mark(device_, owner, seq)) {
        return false;
    }
    LOG_INFO("Visitor record [%s] on Device[%s] passes its numbers to record [%s].", from.c_str(), device_.c_str(),
             owner.c_str());
    return true;
}

void CPermissionLane::sendAdd(const MarkedPair& pair, const WantedPermission& wanted, const LedgerRow& ledger)
{
    std::string code;
    if (!knowDevice(code)) {
        storeFailure(pair.VisitorRecordID, Failures::kFailPerson, code, CMD_ADD);
        return;
    }
    ExchangeContent content;
    content.visitorRecordId = pair.VisitorRecordID;
    content.employeeNo = wanted.employeeNo;
    content.name = wanted.name;
    content.cardNo = wanted.cardNo;
    content.beginTime = wanted.window.begin;
    content.endTime = wanted.window.end;
    content.doors = wanted.doors;
    std::string pictureCode;
    const bool wantsFace = exchange_.faceCapable() && !wanted.faceUrl.empty();
    if (wantsFace && !hooks_.fetchPicture(content.facePicture, pictureCode, wanted.faceUrl)) {
        content.facePicture.clear();
        LOG_WARN("The face of visitor record [%s] could not be fetched [%s]; it stays owed to Device[%s].",
                 pair.VisitorRecordID.c_str(), pictureCode.c_str(), device_.c_str());
    }
    // A face an earlier add under these numbers left goes first.
    std::vector<LedgerRow> same;
    if (!PermissionLedgerSession::queryByNumber(same, device_, wanted.employeeNo, wanted.cardNo)) {
        return;
    }
    content.clearFace = std::any_of(same.begin(), same.end(), [](const LedgerRow& other) { return other.Face != 0; });
    LedgerRow row = ledger;
    row.DeviceGuid = device_;
    row.VisitorRecordID = pair.VisitorRecordID;
    row.EmployeeNo = wanted.employeeNo;
    row.CardNo = wanted.cardNo;
    row.State = kLedgerSending;
    // A face may be there from the moment one goes out.
    row.Face = row.Face != 0 || content.clearFace || !content.facePicture.empty() ? 1 : 0;
    // The add deletes before it adds: no visit of these numbers shows done meanwhile, and what
    // other rows under them say the controller holds is unknown until it is compared again (an
    // add that fails or is cut leaves their person or card deleted).
    if (!CDatabaseConn::runBatch([&] {
            if (!PermissionLedgerSession::store(row) ||
                !PermissionLedgerSession::noneYetForNumbers(row.EmployeeNo, row.CardNo)) {
                return false;
            }
            for (LedgerRow other : same) {
                int64_t seq = 0;
                if (other.VisitorRecordID == pair.VisitorRecordID || other.State != kLedgerHeld) {
                    continue;
                }
                other.State = kLedgerSending;
                if (!PermissionLedgerSession::store(other) ||
                    !PermissionLedgerSession::mark(device_, other.VisitorRecordID, seq)) {
                    return false;
                }
            }
            return true;
        })) {
        return;  // not written: nothing goes out (the connection logged it)
    }
    const ExchangeOutcome outcome = exchange_.add(content);
    if (outcome.late) {
        startBackoff(outcome.code);
    }
    const bool faceOnly = !outcome.done && !outcome.late && outcome.failType == Failures::kFailFace;
    if (outcome.done || faceOnly) {
        row.State = kLedgerHeld;
        row.BeginTime = wanted.window.begin;
        row.EndTime = wanted.window.end;
        row.Doors = wanted.doorText();
        row.Face = outcome.faceSent ? 1 : (wantsFace ? kLedgerFaceOwed : 0);
        if (!PermissionLedgerSession::store(row)) {
            return;
        }
    }
    if (!outcome.done) {
        storeFailure(pair.VisitorRecordID, outcome.failType, outcome.code, CMD_ADD);
    } else if (wantsFace && content.facePicture.empty()) {
        storeFailure(pair.VisitorRecordID, Failures::kFailFace, pictureCode, CMD_ADD);
    } else {
        (void)Failures(pair.VisitorRecordID, device_).clear();
    }
    if (outcome.done || faceOnly) {
        // Other records' rows under the same numbers: the controller holds this record's now.
        {
            for (const LedgerRow& other : same) {
                int64_t seq = 0;
                if (other.VisitorRecordID != pair.VisitorRecordID &&
                    (other.EmployeeNo != wanted.employeeNo || other.CardNo != wanted.cardNo ||
                     PermissionLedgerSession::remove(device_, other.VisitorRecordID))) {
                    (void)PermissionLedgerSession::mark(device_, other.VisitorRecordID, seq);
                }
            }
        }
    }
}

bool CPermissionLane::planRemoval(RemovalPlan& plan, const std::string& visitorRecordId, const LedgerRow& ledger)
{
    // What another record should hold there stays, and the row passes to it.
    std::vector<VisitorRecordInfo> holders;
    if (!VisitorRecordSession::queryRegisteredHolding(holders, ledger.EmployeeNo, ledger.CardNo, visitorRecordId)) {
        return false;
    }
    for (const VisitorRecordInfo& holder : holders) {
        WantedPermission other;
        if (!wantedOn(other, device_, holder.VisitorRecordID)) {
            return false;
        }
        if (other.kind != WantedPermission::Kind::Hold) {
            continue;
        }
        const bool person = !ledger.EmployeeNo.empty() && holder.EmployeeNo == ledger.EmployeeNo;
        const bool card = !ledger.CardNo.empty() && holder.CardNo == ledger.CardNo;
        plan.keepPerson = plan.keepPerson || person;
        plan.keepCard = plan.keepCard || card;
        if (plan.owner.empty() && person) {
            plan.owner = holder.VisitorRecordID;
        }
    }
    plan.cardGoes = !ledger.CardNo.empty() && !plan.keepCard;
    return true;
}

bool CPermissionLane::sendRemoval(const MarkedPair& pair, const LedgerRow& ledger)
{
    RemovalPlan plan;
    if (!planRemoval(plan, pair.VisitorRecordID, ledger)) {
        return false;
    }
    ExchangeContent content;
    content.visitorRecordId = pair.VisitorRecordID;
    content.employeeNo = ledger.EmployeeNo;
    content.cardNo = ledger.CardNo;
    content.keepPerson = plan.keepPerson;
    content.keepCard = plan.keepCard;
    const std::string owner = plan.owner;
    std::string code;
    if (!knowDevice(code)) {
        storeFailure(pair.VisitorRecordID, Failures::kFailPerson, code, CMD_DELETE);
        return false;
    }
    LedgerRow row = ledger;
    row.State = kLedgerRemoving;
    if (!CDatabaseConn::runBatch([&] {
            return PermissionLedgerSession::store(row) &&
                   PermissionLedgerSession::noneYetForNumbers(row.EmployeeNo, row.CardNo);
        })) {
        return false;
    }
    const ExchangeOutcome outcome = exchange_.remove(content);
    if (outcome.late) {
        startBackoff(outcome.code);
    }
    if (!outcome.done) {
        storeFailure(pair.VisitorRecordID, outcome.failType, outcome.code, CMD_DELETE);
        return false;
    }
    const bool gone = owner.empty() ? PermissionLedgerSession::remove(device_, pair.VisitorRecordID)
                                    : passRow(pair.VisitorRecordID, owner);
    if (gone) {
        (void)Failures(pair.VisitorRecordID, device_).clear();
    }
    return gone;
}

void CPermissionLane::finish(const MarkedPair& pair)
{
    std::vector<std::string> requests;
    bool covered = false;
    int result = kResultNone;
    int32_t notified = -1;
    size_t notices = 0;
    const bool stored = CDatabaseConn::runBatch([&] {
        requests.clear();
        std::set<std::string> removed;
        // A controller taken away meanwhile keeps no failure row.
        if (!PermissionLedgerSession::removedDevices(removed) ||
            (removed.count(device_) != 0 && !FailStatusRecordSession::removeResult(pair.VisitorRecordID, device_))) {
            return false;
        }
        if (!PermissionLedgerSession::unmark(pair) || !PermissionLedgerSession::compared(pair, requests, covered) ||
            !recordResult(result, pair.VisitorRecordID) ||
            !VisitorRecordSession::updateDownloadResult(pair.VisitorRecordID, result) ||
            !PermissionLedgerSession::lastNotified(notified, pair.VisitorRecordID)) {
            return false;
        }
        // Once for each asked-for download whose pairs have all been compared; a re-check only
        // when the result differs from the one last notified.
        notices = requests.size();
        if (notices == 0 && !covered && notified != result) {
            notices = 1;
        }
        return notices == 0 || PermissionLedgerSession::setNotified(pair.VisitorRecordID, result);
    });
    if (!stored) {
        LOG_ERROR("The comparison of visitor record [%s] on Device[%s] was not stored; it is compared again.",
                  pair.VisitorRecordID.c_str(), device_.c_str());
        return;
    }
    for (size_t i = 0; i < notices; ++i) {
        hooks_.notify(pair.VisitorRecordID, result);
    }
    judgeNumberSharers(pair.VisitorRecordID);
}

bool CPermissionLane::markSharers(const std::string& visitorRecordId)
{
    // The registered visits of its numbers are compared here too: one of them may have to hold
    // what this one no longer does.
    std::vector<VisitorRecordInfo> sharers;
    if (!VisitorRecordSession::queryRegisteredHolding(sharers, keys_.employeeNo, keys_.cardNo, visitorRecordId)) {
        return false;
    }
    for (const VisitorRecordInfo& sharer : sharers) {
        WantedPermission wanted;
        LedgerRow ledger;
        bool held = false;
        if (!wantedOn(wanted, device_, sharer.VisitorRecordID) ||
            !PermissionLedgerSession::query(ledger, held, device_, sharer.VisitorRecordID)) {
            return false;
        }
        int64_t seq = 0;
        if (wanted.kind == WantedPermission::Kind::Hold && !(held && ledgerMatches(ledger, wanted)) &&
            !PermissionLedgerSession::mark(device_, sharer.VisitorRecordID, seq)) {
            return false;
        }
    }
    return true;
}

void CPermissionLane::judgeNumberSharers(const std::string& visitorRecordId)
{
    // The other visits of its numbers count this pair as theirs too.
    std::vector<std::string> sharers;
    if (!PermissionLedgerSession::recordsWithNumbers(sharers, keys_.employeeNo, keys_.cardNo, visitorRecordId)) {
        return;
    }
    for (const std::string& sharer : sharers) {
        int result = kResultNone;
        bool changed = false;
        if (rejudgeRecord(result, changed, sharer) && changed) {
            hooks_.notify(sharer, result);
        }
    }
}

}  // namespace visitorserver

