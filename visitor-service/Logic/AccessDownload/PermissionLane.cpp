#include "Logic/AccessDownload/PermissionLane.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "Logic/AccessDownload/DownloadCommand.h"
#include "Logic/AccessDownload/DownloadFailureRecorder.h"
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

// ---- the back-off, the retry wait, the pause and the re-checks ----

bool CPermissionLane::inBackoff() const
{
    std::lock_guard<std::mutex> lock(backoffLock_);
    return backoffRunning_;
}

int64_t CPermissionLane::untilBackoffEndMs() const
{
    std::lock_guard<std::mutex> lock(backoffLock_);
    const int64_t now = Keel::Clock::NowMs();
    if (pausedUntilMs_ != 0) {
        return std::max<int64_t>(pausedUntilMs_ - now, 0);
    }
    if (recheck_.due) {
        return 0;
    }
    // A back-off's end compares the failed pairs as well.
    const int64_t next = backoffRunning_ ? backoffEndMs_ : retryAtMs_;
    return next == 0 ? -1 : std::max<int64_t>(next - now, 0);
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

void CPermissionLane::noteAnswer(const ExchangeOutcome& outcome)
{
    if (outcome.late) {
        startBackoff(outcome.code);
        return;
    }
    // The controller answered the whole exchange: its next back-off is the first's length.
    std::lock_guard<std::mutex> lock(backoffLock_);
    if (!backoffRunning_) {
        backoffLengthMs_ = 0;
    }
}

void CPermissionLane::endBackoffIfDue()
{
    std::lock_guard<std::mutex> lock(backoffLock_);
    if (forgetDevice_) {
        forgetDevice_ = false;
        known_ = false;
    }
    const int64_t now = Keel::Clock::NowMs();
    const bool retry = retryAtMs_ != 0 && now >= retryAtMs_ && !backoffRunning_;
    if (!retry && (!backoffRunning_ || now < backoffEndMs_)) {
        return;
    }
    backoffRunning_ = false;
    retryAtMs_ = 0;
    recheck_.due = true;
    ++rechecksAsked_;
    LOG_INFO("The back-off or retry wait of Device[%s] has ended; its unknown and failed pairs are compared again.",
             device_.c_str());
}

bool CPermissionLane::writeRecheck(const Recheck& recheck)
{
    return CDatabaseConn::runBatch([&] {
        return (!recheck.comesBack || PermissionLedgerSession::setRemoved(device_, false)) &&
               PermissionLedgerSession::markRecheck(device_, recheck.allPairs, recheck.resend);
    });
}

void CPermissionLane::loggedIn(bool comesBack)
{
    {
        std::lock_guard<std::mutex> lock(backoffLock_);
        backoffRunning_ = false;
        backoffLengthMs_ = 0;
        retryAtMs_ = 0;
        forgetDevice_ = true;
    }
    const Recheck login{true, true, true, comesBack};
    if (writeRecheck(login)) {
        return;
    }
    LOG_ERROR("The pairs of Device[%s] could not be marked at its login; its lane marks them at its pace.",
              device_.c_str());
    std::lock_guard<std::mutex> lock(backoffLock_);
    recheck_.due = true;
    recheck_.allPairs = true;
    recheck_.resend = true;
    recheck_.comesBack = recheck_.comesBack || comesBack;
    ++rechecksAsked_;
}

bool CPermissionLane::runDueRecheck()
{
    Recheck due;
    uint64_t asked = 0;
    {
        std::lock_guard<std::mutex> lock(backoffLock_);
        due = recheck_;
        asked = rechecksAsked_;
    }
    if (!due.due) {
        return true;
    }
    if (!writeRecheck(due)) {
        LOG_ERROR("The pairs of Device[%s] could not be marked for their re-check; the lane tries again in [%lld] ms.",
                  device_.c_str(), static_cast<long long>(firstBackoffMs()));
        std::lock_guard<std::mutex> lock(backoffLock_);
        pausedUntilMs_ = Keel::Clock::NowMs() + firstBackoffMs();
        return false;
    }
    std::lock_guard<std::mutex> lock(backoffLock_);
    if (rechecksAsked_ == asked) {
        recheck_ = Recheck();
    }
    return true;
}

bool CPermissionLane::paused()
{
    std::lock_guard<std::mutex> lock(backoffLock_);
    if (pausedUntilMs_ == 0) {
        return false;
    }
    if (Keel::Clock::NowMs() < pausedUntilMs_) {
        return true;
    }
    pausedUntilMs_ = 0;
    return false;
}

void CPermissionLane::failed(const std::string& what)
{
    const int64_t wait = firstBackoffMs();
    LOG_ERROR("%s of Device[%s] could not be read or stored; it stays marked and the lane comes back to it in [%lld] "
              "ms.",
              what.c_str(), device_.c_str(), static_cast<long long>(wait));
    std::lock_guard<std::mutex> lock(backoffLock_);
    pausedUntilMs_ = Keel::Clock::NowMs() + wait;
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

bool CPermissionLane::storeFailure(const std::string& visitorRecordId, int failType, const std::string& code,
                                   int downloadType)
{
    if (!Failures(visitorRecordId, device_).store(failType, code, downloadType)) {
        return false;
    }
    // A failure is compared again at the latest after the first back-off's length.
    std::lock_guard<std::mutex> lock(backoffLock_);
    if (retryAtMs_ == 0) {
        retryAtMs_ = Keel::Clock::NowMs() + firstBackoffMs();
    }
    return true;
}

CPermissionLane::StepEnd CPermissionLane::failure(const std::string& visitorRecordId, int failType,
                                                  const std::string& code, int downloadType)
{
    return storeFailure(visitorRecordId, failType, code, downloadType) ? StepEnd::Compared : StepEnd::Failed;
}

CPermissionLane::StepEnd CPermissionLane::judgedInBackoff(const MarkedPair& pair, int downloadType)
{
    // Nothing is sent to a controller in its back-off.
    return failure(pair.VisitorRecordID, Failures::kFailPerson, kTimedOut, downloadType);
}

// ---- one step ----

bool CPermissionLane::step()
{
    if (stop_.isSet()) {
        throw DownloadStopped();
    }
    endBackoffIfDue();
    if (paused() || !runDueRecheck()) {
        return false;
    }
    MarkedPair pair;
    bool found = false;
    if (!PermissionLedgerSession::firstMark(pair, found, device_)) {
        failed("The next marked pair");
        return false;
    }
    if (!found) {
        return false;
    }
    Comparison c;
    StepEnd end = compare(c, pair) ? actGuarded(pair, c) : StepEnd::Failed;
    if (end == StepEnd::Compared && !finish(pair)) {
        end = StepEnd::Failed;
    }
    if (end == StepEnd::Failed) {
        failed("The comparison of visitor record [" + pair.VisitorRecordID + "]");
        return false;
    }
    if (end == StepEnd::Compared) {
        judgeNumberSharers(pair.VisitorRecordID);
    }
    return true;
}

bool CPermissionLane::compare(Comparison& c, const MarkedPair& pair)
{
    std::set<std::string> removed;
    if (!PermissionLedgerSession::removedDevices(removed) || !wantedOn(c.wanted, device_, pair.VisitorRecordID) ||
        !PermissionLedgerSession::query(c.ledger, c.held, device_, pair.VisitorRecordID) ||
        !FailStatusRecordSession::queryFailType(c.failType, pair.VisitorRecordID, device_)) {
        return false;
    }
    c.removed = removed.count(device_) != 0;
    keys_.employeeNo = c.held ? c.ledger.EmployeeNo : c.wanted.employeeNo;
    keys_.cardNo = c.held ? c.ledger.CardNo : c.wanted.cardNo;
    if (keys_.employeeNo.empty() && keys_.cardNo.empty()) {
        VisitorRecordInfo row;
        if (!VisitorRecordSession::queryById(row, pair.VisitorRecordID)) {
            return false;
        }
        keys_.employeeNo = row.EmployeeNo;
        keys_.cardNo = row.CardNo;
    }
    return true;
}

CPermissionLane::StepEnd CPermissionLane::actGuarded(const MarkedPair& pair, Comparison& c)
{
    try {
        return act(pair, c);
    } catch (const std::exception& e) {
        // The pair's exchange failed; the lane goes on. What it sent is unknown in the ledger,
        // and the failure row has it compared again at the next re-check.
        LOG_ERROR("The download of visitor record [%s] to Device[%s] ended by an exception.What[%s]",
                  pair.VisitorRecordID.c_str(), device_.c_str(), e.what());
        known_ = false;
        return failure(pair.VisitorRecordID, Failures::kFailPerson, std::string(),
                       c.wanted.holdsAny() ? CMD_ADD : CMD_DELETE);
    }
}

CPermissionLane::StepEnd CPermissionLane::act(const MarkedPair& pair, Comparison& c)
{
    if (c.removed) {
        // Taken away by the framework: it keeps its ledger and is sent nothing until it is back.
        return StepEnd::Compared;
    }
    if (c.wanted.kind == WantedPermission::Kind::Absent && !markSharers(pair.VisitorRecordID)) {
        return StepEnd::Failed;
    }
    if (!c.held) {
        return c.wanted.holdsAny() ? sendAdd(pair, c) : converge(pair);
    }
    if (!c.wanted.holdsAny()) {
        return takeRowOff(pair, c, false);
    }
    // A row under another person, or another card of its own, is taken off before the add under
    // the record's own keys.
    const bool keysDiffer =
        c.ledger.EmployeeNo != c.wanted.employeeNo ||
        (!c.ledger.CardNo.empty() && !c.wanted.cardNo.empty() && c.ledger.CardNo != c.wanted.cardNo);
    return keysDiffer ? takeRowOff(pair, c, true) : compareHeld(pair, c);
}

CPermissionLane::StepEnd CPermissionLane::compareHeld(const MarkedPair& pair, Comparison& c)
{
    if (!c.ledger.CardNo.empty() && c.wanted.cardNo.empty()) {
        // Its card is held there for a later record now. When that record's row carries it, the
        // card is that record's affair and leaves this row; otherwise the add deletes it.
        bool carried = false;
        if (!cardCarried(carried, c.ledger.CardNo, pair.VisitorRecordID)) {
            return StepEnd::Failed;
        }
        if (carried) {
            c.ledger.CardNo.clear();
            if (!PermissionLedgerSession::store(c.ledger)) {
                return StepEnd::Failed;
            }
        }
    }
    if (c.failType == -1 && ledgerMatches(c.ledger, c.wanted)) {
        return converge(pair);
    }
    return sendAdd(pair, c);
}

CPermissionLane::StepEnd CPermissionLane::converge(const MarkedPair& pair)
{
    return Failures(pair.VisitorRecordID, device_).clear() ? StepEnd::Compared : StepEnd::Failed;
}

bool CPermissionLane::cardCarried(bool& carried, const std::string& cardNo, const std::string& exceptId)
{
    std::vector<LedgerRow> rows;
    if (!PermissionLedgerSession::queryByNumber(rows, device_, std::string(), cardNo)) {
        return false;
    }
    carried = std::any_of(rows.begin(), rows.end(), [&](const LedgerRow& row) { return row.VisitorRecordID != exceptId; });
    return true;
}

// ---- a removal ----

CPermissionLane::StepEnd CPermissionLane::takeRowOff(const MarkedPair& pair, const Comparison& c, bool thenAdd)
{
    RemovalPlan plan;
    if (!planRemoval(plan, pair.VisitorRecordID, c.ledger)) {
        return StepEnd::Failed;
    }
    if (plan.keepPerson && !plan.cardGoes) {
        // Its keys are kept there for other visits: the row passes on, nothing is sent.
        if (!passRow(pair.VisitorRecordID, plan) || !Failures(pair.VisitorRecordID, device_).clear()) {
            return StepEnd::Failed;
        }
        return thenAdd ? StepEnd::Again : StepEnd::Compared;
    }
    if (inBackoff()) {
        return judgedInBackoff(pair, CMD_DELETE);
    }
    return sendRemoval(pair, c.ledger, plan, thenAdd);
}

bool CPermissionLane::planRemoval(RemovalPlan& plan, const std::string& visitorRecordId, const LedgerRow& ledger)
{
    // Per key: the person stays when another registered visit holds it there (the row passes to
    // that visit), the card when another visit holds it there and its row carries it or the row
    // passes to it.
    std::vector<VisitorRecordInfo> holders;
    if (!VisitorRecordSession::queryRegisteredHolding(holders, ledger.EmployeeNo, ledger.CardNo, visitorRecordId)) {
        return false;
    }
    std::string cardHolder;
    for (const VisitorRecordInfo& holder : holders) {
        WantedPermission other;
        if (!wantedOn(other, device_, holder.VisitorRecordID)) {
            return false;
        }
        if (!ledger.EmployeeNo.empty() && other.kind == WantedPermission::Kind::Hold &&
            other.employeeNo == ledger.EmployeeNo && plan.owner.empty()) {
            plan.owner = holder.VisitorRecordID;
        }
        if (!ledger.CardNo.empty() && other.holdsAny() && other.cardNo == ledger.CardNo && cardHolder.empty()) {
            cardHolder = holder.VisitorRecordID;
        }
    }
    plan.keepPerson = !plan.owner.empty();
    if (!cardHolder.empty()) {
        LedgerRow holderRow;
        bool holderHeld = false;
        if (!PermissionLedgerSession::query(holderRow, holderHeld, device_, cardHolder)) {
            return false;
        }
        const bool carries = holderHeld && holderRow.CardNo == ledger.CardNo;
        plan.cardToOwner = cardHolder == plan.owner && (!holderHeld || holderRow.CardNo.empty() || carries);
        plan.keepCard = carries || plan.cardToOwner;
    }
    plan.cardGoes = !ledger.CardNo.empty() && !plan.keepCard;
    return true;
}

CPermissionLane::StepEnd CPermissionLane::sendRemoval(const MarkedPair& pair, const LedgerRow& ledger,
                                                      const RemovalPlan& plan, bool thenAdd)
{
    std::string code;
    if (!knowDevice(code)) {
        return failure(pair.VisitorRecordID, Failures::kFailPerson, code, CMD_DELETE);
    }
    if (!markBeforeRemoval(ledger, plan)) {
        return StepEnd::Failed;
    }
    ExchangeContent content;
    content.visitorRecordId = pair.VisitorRecordID;
    content.employeeNo = ledger.EmployeeNo;
    content.cardNo = ledger.CardNo;
    content.keepPerson = plan.keepPerson;
    content.keepCard = plan.keepCard;
    const ExchangeOutcome outcome = exchange_.remove(content);
    noteAnswer(outcome);
    if (!outcome.done) {
        return failure(pair.VisitorRecordID, outcome.failType, outcome.code, CMD_DELETE);
    }
    const bool gone = CDatabaseConn::runBatch([&] {
        return (plan.owner.empty() ? PermissionLedgerSession::remove(device_, pair.VisitorRecordID)
                                   : passRow(pair.VisitorRecordID, plan)) &&
               Failures(pair.VisitorRecordID, device_).clear();
    });
    if (!gone) {
        return StepEnd::Failed;  // the row stays "removing": the removal is sent again
    }
    return thenAdd ? StepEnd::Again : StepEnd::Compared;
}

bool CPermissionLane::markBeforeRemoval(const LedgerRow& ledger, const RemovalPlan& plan)
{
    // The row "removing", no visit of its keys shown done meanwhile, and the other rows that carry
    // a key this removal deletes (a visit that left, whose own removal has not run) unknown: the
    // controller will not hold what they say.
    const std::string person = plan.keepPerson ? std::string() : ledger.EmployeeNo;
    const std::string card = plan.cardGoes ? ledger.CardNo : std::string();
    std::vector<LedgerRow> same;
    if (!PermissionLedgerSession::queryByNumber(same, device_, person, card)) {
        return false;
    }
    return CDatabaseConn::runBatch([&] {
        LedgerRow row = ledger;
        row.State = kLedgerRemoving;
        if (!PermissionLedgerSession::store(row) ||
            !PermissionLedgerSession::noneYetForNumbers(device_, ledger.EmployeeNo, ledger.CardNo)) {
            return false;
        }
        for (LedgerRow other : same) {
            int64_t seq = 0;
            if (other.VisitorRecordID == ledger.VisitorRecordID) {
                continue;
            }
            other.State = other.State == kLedgerHeld ? kLedgerSending : other.State;
            if (!PermissionLedgerSession::store(other) ||
                !PermissionLedgerSession::mark(device_, other.VisitorRecordID, seq)) {
                return false;
            }
        }
        return true;
    });
}

bool CPermissionLane::passRow(const std::string& from, const RemovalPlan& plan)
{
    LedgerRow ownerRow;
    LedgerRow fromRow;
    bool ownerHeld = false;
    bool fromHeld = false;
    if (!PermissionLedgerSession::query(ownerRow, ownerHeld, device_, plan.owner) ||
        !PermissionLedgerSession::query(fromRow, fromHeld, device_, from)) {
        return false;
    }
    // The card goes with the row only when it is kept for the owner.
    const std::string card = plan.cardToOwner ? fromRow.CardNo : std::string();
    int64_t seq = 0;
    if (!ownerHeld) {
        if (!PermissionLedgerSession::pass(device_, from, plan.owner, card) ||
            !PermissionLedgerSession::mark(device_, plan.owner, seq)) {
            return false;
        }
    } else {
        // Both rows name the person: the controller holds what was sent last, maybe only in part
        // (an add or a removal under the other row that never ended). The owner's row stays known
        // only when the other row confirms the same content; a face either may have left stays
        // possible; a card passing with the row joins the owner's.
        const bool sameContent = fromHeld && fromRow.State == kLedgerHeld && ownerRow.State == kLedgerHeld &&
                                 fromRow.BeginTime == ownerRow.BeginTime && fromRow.EndTime == ownerRow.EndTime &&
                                 fromRow.Doors == ownerRow.Doors && fromRow.Face == ownerRow.Face;
        if (!sameContent || (!card.empty() && ownerRow.CardNo != card)) {
            ownerRow.State = kLedgerSending;
            ownerRow.Face = ownerRow.Face != 0 || fromRow.Face != 0 ? 1 : 0;
            ownerRow.CardNo = ownerRow.CardNo.empty() ? card : ownerRow.CardNo;
        }
        if (!PermissionLedgerSession::store(ownerRow) || !PermissionLedgerSession::remove(device_, from) ||
            !PermissionLedgerSession::mark(device_, plan.owner, seq)) {
            return false;
        }
    }
    LOG_INFO("Visitor record [%s] on Device[%s] passes its numbers to record [%s].", from.c_str(), device_.c_str(),
             plan.owner.c_str());
    return true;
}

// ---- an add ----

CPermissionLane::StepEnd CPermissionLane::sendAdd(const MarkedPair& pair, const Comparison& c)
{
    if (inBackoff()) {
        return judgedInBackoff(pair, CMD_ADD);
    }
    std::string code;
    if (!knowDevice(code)) {
        return failure(pair.VisitorRecordID, Failures::kFailPerson, code, CMD_ADD);
    }
    AddPlan add;
    if (!planAdd(add, pair, c) || !markBeforeAdd(add)) {
        return StepEnd::Failed;  // not written: nothing goes out
    }
    const ExchangeOutcome outcome = exchange_.add(add.content);
    noteAnswer(outcome);
    return recordAdd(add, outcome, c.wanted) ? StepEnd::Compared : StepEnd::Failed;
}

bool CPermissionLane::planAdd(AddPlan& add, const MarkedPair& pair, const Comparison& c)
{
    const WantedPermission& wanted = c.wanted;
    ExchangeContent& content = add.content;
    content.visitorRecordId = pair.VisitorRecordID;
    content.employeeNo = wanted.employeeNo;
    content.name = wanted.name;
    content.cardNo = wanted.cardNo;
    content.beginTime = wanted.window.begin;
    content.endTime = wanted.window.end;
    content.doors = wanted.doors;
    content.withPerson = wanted.kind == WantedPermission::Kind::Hold;
    if (c.held && !c.ledger.CardNo.empty() && c.ledger.CardNo != wanted.cardNo) {
        content.dropCardNo = c.ledger.CardNo;  // a card of its row that it no longer holds there
    }
    // A face needs its key: the person on a controller that keeps persons, else the card (whose
    // face a later record holding it there gives).
    add.wantsFace = content.withPerson && exchange_.faceCapable() && !wanted.faceUrl.empty() &&
                    (exchange_.plan().supportsUserInfo() || !wanted.cardElsewhere);
    if (add.wantsFace && !hooks_.fetchPicture(content.facePicture, add.pictureCode, wanted.faceUrl)) {
        content.facePicture.clear();
        LOG_WARN("The face of visitor record [%s] could not be fetched [%s]; it stays owed to Device[%s].",
                 pair.VisitorRecordID.c_str(), add.pictureCode.c_str(), device_.c_str());
    }
    const std::string& card = content.cardNo.empty() ? content.dropCardNo : content.cardNo;
    if (!PermissionLedgerSession::queryByNumber(add.same, device_, wanted.employeeNo, card)) {
        return false;
    }
    // A face an earlier add under this person left goes first.
    content.clearFace = content.withPerson &&
                        std::any_of(add.same.begin(), add.same.end(), [](const LedgerRow& other) { return other.Face != 0; });
    add.row = c.held ? c.ledger : LedgerRow();
    add.row.DeviceGuid = device_;
    add.row.VisitorRecordID = pair.VisitorRecordID;
    add.row.EmployeeNo = wanted.employeeNo;
    add.row.CardNo = content.dropCardNo.empty() ? content.cardNo : content.dropCardNo;
    add.row.State = kLedgerSending;
    // A face may be there from the moment one goes out.
    add.row.Face = add.row.Face != 0 || content.clearFace || !content.facePicture.empty() ? 1 : 0;
    return true;
}

bool CPermissionLane::markBeforeAdd(const AddPlan& add)
{
    // The add deletes before it adds: no visit of its keys shows done meanwhile, what the other
    // rows under its person say the controller holds is unknown until they are compared again (an
    // add that fails or is cut leaves that person deleted), and its card leaves the rows of other
    // persons (this record holds it there now; its own row carries it from here on).
    return CDatabaseConn::runBatch([&] {
        const std::string person = add.content.withPerson ? add.row.EmployeeNo : std::string();
        const std::string& card = add.row.CardNo;
        if (!PermissionLedgerSession::store(add.row) ||
            !PermissionLedgerSession::noneYetForNumbers(device_, person, add.content.cardNo)) {
            return false;
        }
        for (LedgerRow other : add.same) {
            const bool samePerson = !person.empty() && other.EmployeeNo == person;
            const bool sameCard = !card.empty() && other.CardNo == card;
            if (other.VisitorRecordID == add.row.VisitorRecordID || (!samePerson && !sameCard)) {
                continue;
            }
            other.State = samePerson && other.State == kLedgerHeld ? kLedgerSending : other.State;
            other.CardNo = samePerson ? other.CardNo : std::string();
            int64_t seq = 0;
            if (!PermissionLedgerSession::store(other) ||
                !PermissionLedgerSession::mark(device_, other.VisitorRecordID, seq)) {
                return false;
            }
        }
        return true;
    });
}

bool CPermissionLane::recordAdd(const AddPlan& add, const ExchangeOutcome& outcome, const WantedPermission& wanted)
{
    const bool faceOnly = !outcome.done && !outcome.late && outcome.failType == Failures::kFailFace;
    const std::string& id = add.row.VisitorRecordID;
    return CDatabaseConn::runBatch([&] {
        if (outcome.done || faceOnly) {
            LedgerRow row = add.row;
            row.State = kLedgerHeld;
            row.CardNo = add.content.cardNo;
            row.BeginTime = wanted.window.begin;
            row.EndTime = wanted.window.end;
            row.Doors = wanted.doorText();
            if (add.content.withPerson) {
                row.Face = outcome.faceSent ? 1 : (add.wantsFace ? kLedgerFaceOwed : 0);
            }
            if (!PermissionLedgerSession::store(row) || !afterAdd(add)) {
                return false;
            }
        }
        if (!outcome.done) {
            return storeFailure(id, outcome.failType, outcome.code, CMD_ADD);
        }
        if (add.wantsFace && add.content.facePicture.empty()) {
            return storeFailure(id, Failures::kFailFace, add.pictureCode, CMD_ADD);
        }
        return Failures(id, device_).clear();
    });
}

bool CPermissionLane::afterAdd(const AddPlan& add)
{
    // The other rows under its keys: the controller holds this record's person and card now.
    for (LedgerRow other : add.same) {
        const bool samePerson = add.content.withPerson && !other.EmployeeNo.empty() &&
                                other.EmployeeNo == add.row.EmployeeNo;
        const bool sameCard = !add.content.cardNo.empty() && other.CardNo == add.content.cardNo;
        if (other.VisitorRecordID == add.row.VisitorRecordID || (!samePerson && !sameCard)) {
            continue;
        }
        bool written = false;
        if (samePerson && (other.CardNo.empty() || sameCard)) {
            written = PermissionLedgerSession::remove(device_, other.VisitorRecordID);
        } else {
            // A card of its own stays with its row, unknown; a card now this record's leaves it.
            other.State = samePerson ? kLedgerSending : other.State;
            other.CardNo = sameCard ? std::string() : other.CardNo;
            written = PermissionLedgerSession::store(other);
        }
        int64_t seq = 0;
        if (!written || !PermissionLedgerSession::mark(device_, other.VisitorRecordID, seq)) {
            return false;
        }
    }
    return true;
}

// ---- after the comparison ----

bool CPermissionLane::finish(const MarkedPair& pair)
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
        return false;
    }
    for (size_t i = 0; i < notices; ++i) {
        hooks_.notify(pair.VisitorRecordID, result);
    }
    return true;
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
        int32_t failType = -1;
        if (!wantedOn(wanted, device_, sharer.VisitorRecordID) ||
            !PermissionLedgerSession::query(ledger, held, device_, sharer.VisitorRecordID) ||
            !FailStatusRecordSession::queryFailType(failType, sharer.VisitorRecordID, device_)) {
            return false;
        }
        // One with a failure row is compared again at the retry wait.
        int64_t seq = 0;
        if (wanted.holdsAny() && !(held && ledgerMatches(ledger, wanted)) && failType == -1 &&
            !PermissionLedgerSession::mark(device_, sharer.VisitorRecordID, seq)) {
            return false;
        }
    }
    return true;
}

void CPermissionLane::judgeNumberSharers(const std::string& visitorRecordId)
{
    // The other visits of its numbers count this pair as theirs too. A judgment not stored is
    // made again at their own comparison: every record of these numbers that could show 1 while
    // this pair was in an exchange shows 0 and is marked.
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
