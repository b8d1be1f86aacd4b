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
// How long a step waits at most for terminal events to be answered before it goes on.
constexpr int64_t kGiveWayMs = 200;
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

CPermissionLane::Writes CPermissionLane::failure(const std::string& visitorRecordId, int failType,
                                                 const std::string& code, int downloadType)
{
    return [this, visitorRecordId, failType, code, downloadType] {
        return storeFailure(visitorRecordId, failType, code, downloadType);
    };
}

bool CPermissionLane::mayExchange(const MarkedPair& pair, int failType, int downloadType, Writes& tail)
{
    if (inBackoff()) {
        // Nothing is sent to a controller in its back-off.
        tail = then(tail, failure(pair.VisitorRecordID, Failures::kFailPerson, kTimedOut, downloadType));
        return false;
    }
    std::string code;
    if (!knowDevice(code)) {
        tail = then(tail, failure(pair.VisitorRecordID, failType, code, downloadType));
        return false;
    }
    return true;
}

CPermissionLane::Writes CPermissionLane::then(Writes first, Writes second)
{
    if (!first) {
        return second;
    }
    return [first, second] { return first() && (!second || second()); };
}

// ---- one step ----

bool CPermissionLane::step()
{
    if (stop_.isSet()) {
        throw DownloadStopped();
    }
    // The lanes give way to requests and terminal events for the connection, and to terminal
    // events waiting to be answered (a burst at the door), for a bounded time.
    CDatabaseConn::giveWayToForeground(kGiveWayMs);
    const CDatabaseConn::CBackground background;
    endBackoffIfDue();
    if (paused() || !runDueRecheck()) {
        return false;
    }
    MarkedPair pair;
    bool found = false;
    Comparison c;
    bool read = false;
    {
        // The step's reads in one hold of the connection, not one turn each.
        CDatabaseConn::CHold hold(database());
        if (!PermissionLedgerSession::firstMark(pair, found, device_)) {
            failed("The next marked pair");
            return false;
        }
        read = !found || compare(c, pair);
    }
    if (!found) {
        return false;
    }
    Writes tail;
    const StepEnd end = read ? actGuarded(pair, c, tail) : StepEnd::Failed;
    if (end == StepEnd::Failed || !store(pair, end, tail)) {
        failed("The comparison of visitor record [" + pair.VisitorRecordID + "]");
        return false;
    }
    return true;
}

bool CPermissionLane::store(const MarkedPair& pair, StepEnd end, const Writes& tail)
{
    // Not synced: what a crash of the machine may lose of it leaves the pair unknown ("sending" or
    // "removing", written synced before the exchange) and marked, so it is compared again.
    std::vector<std::pair<std::string, int>> notices;
    const bool stored = CDatabaseConn::runGrouped(
        [&] {
            notices.clear();
            return (!tail || tail()) && (end != StepEnd::Compared || finish(pair, notices));
        },
        false);
    if (!stored) {
        return false;
    }
    for (const auto& notice : notices) {
        hooks_.notify(notice.first, notice.second);
    }
    return true;
}

bool CPermissionLane::compare(Comparison& c, const MarkedPair& pair)
{
    std::set<std::string> removed;
    VisitorRecordInfo row;
    if (!PermissionLedgerSession::removedDevices(removed) || !VisitorRecordSession::queryById(row, pair.VisitorRecordID) ||
        !wantedOn(c.wanted, device_, row) ||
        !PermissionLedgerSession::query(c.ledger, c.held, device_, pair.VisitorRecordID) ||
        !FailStatusRecordSession::queryFailType(c.failType, pair.VisitorRecordID, device_)) {
        return false;
    }
    c.removed = removed.count(device_) != 0;
    keys_[0] = Numbers{row.EmployeeNo, row.CardNo};
    keys_[1] = c.held ? Numbers{c.ledger.EmployeeNo, c.ledger.CardNo} : Numbers();
    return true;
}

CPermissionLane::StepEnd CPermissionLane::actGuarded(const MarkedPair& pair, Comparison& c, Writes& tail)
{
    try {
        return act(pair, c, tail);
    } catch (const std::exception& e) {
        // The pair's exchange failed; the lane goes on. What it sent is unknown in the ledger,
        // and the failure row has it compared again at the next re-check.
        LOG_ERROR("The download of visitor record [%s] to Device[%s] ended by an exception.What[%s]",
                  pair.VisitorRecordID.c_str(), device_.c_str(), e.what());
        known_ = false;
        tail = failure(pair.VisitorRecordID, Failures::kFailPerson, std::string(),
                       c.wanted.holdsAny() ? CMD_ADD : CMD_DELETE);
        return StepEnd::Compared;
    }
}

CPermissionLane::StepEnd CPermissionLane::act(const MarkedPair& pair, Comparison& c, Writes& tail)
{
    if (c.removed) {
        // Taken away by the framework: it keeps its ledger and is sent nothing until it is back.
        return StepEnd::Compared;
    }
    if (c.wanted.kind == WantedPermission::Kind::Absent) {
        // The registered visits of its numbers are compared too: one of them may have to hold what
        // this one no longer does.
        const std::string id = pair.VisitorRecordID;
        tail = [this, id] { return markSharers(id); };
    }
    if (!c.held) {
        if (!c.wanted.holdsAny()) {
            tail = then(tail, converge(pair));
            return StepEnd::Compared;
        }
        return sendAdd(pair, c, tail);
    }
    if (!c.wanted.holdsAny()) {
        return takeRowOff(pair, c, false, tail);
    }
    // A row under another person, or another card of its own, is taken off before the add under
    // the record's own keys.
    const bool keysDiffer =
        c.ledger.EmployeeNo != c.wanted.employeeNo ||
        (!c.ledger.CardNo.empty() && !c.wanted.cardNo.empty() && c.ledger.CardNo != c.wanted.cardNo);
    return keysDiffer ? takeRowOff(pair, c, true, tail) : compareHeld(pair, c, tail);
}

CPermissionLane::StepEnd CPermissionLane::compareHeld(const MarkedPair& pair, Comparison& c, Writes& tail)
{
    Writes cardLeft;
    if (!c.ledger.CardNo.empty() && c.wanted.cardNo.empty()) {
        // Its card is held there for a later record now. When that record's row carries it, the
        // card is that record's affair and leaves this row; otherwise the add deletes it.
        bool cardLeaves = false;
        if (!cardCarried(cardLeaves, c.ledger.CardNo, pair.VisitorRecordID)) {
            return StepEnd::Failed;
        }
        if (cardLeaves) {
            const std::string id = pair.VisitorRecordID;
            const std::string card = c.ledger.CardNo;
            cardLeft = [this, id, card] { return PermissionLedgerSession::dropCard(device_, id, card); };
            c.ledger.CardNo.clear();
        }
    }
    if (!faceCardFits(c.ledger, c.wanted)) {
        // A face filed under a card that is not its own there goes first; the rest follows.
        tail = cardLeft;
        return takeFaceOff(pair, c.ledger, tail);
    }
    if (c.failType == -1 && ledgerMatches(c.ledger, c.wanted)) {
        tail = then(cardLeft, converge(pair));
        return StepEnd::Compared;
    }
    return sendAdd(pair, c, tail);
}

CPermissionLane::StepEnd CPermissionLane::takeFaceOff(const MarkedPair& pair, const LedgerRow& ledger, Writes& tail)
{
    if (!mayExchange(pair, Failures::kFailFace, CMD_DELETE, tail)) {
        return StepEnd::Compared;
    }
    const std::string id = pair.VisitorRecordID;
    const std::string card = ledger.FaceCard;
    if (!exchange_.filesFacesByCard()) {
        // Faces go by person here: the card names none (a row from before faces were filed by card).
        tail = then(tail, [this, id, card] { return PermissionLedgerSession::dropFaceCard(device_, id, card); });
        return StepEnd::Again;
    }
    // The ledger says already that a face may be under the card; the other rows whose face went out
    // under it become unknown before the delete goes out.
    std::vector<LedgerRow> others;
    if (!PermissionLedgerSession::queryByNumber(others, device_, std::string(), card, true) ||
        !unknowFaces(others, card, id)) {
        return StepEnd::Failed;
    }
    ExchangeContent content;
    content.visitorRecordId = id;
    content.employeeNo = ledger.EmployeeNo;
    content.cardNo = ledger.CardNo;
    content.keepPerson = true;
    content.keepCard = true;
    content.faceCardNo = card;
    const ExchangeOutcome outcome = exchange_.remove(content);
    noteAnswer(outcome);
    if (!outcome.done) {
        tail = then(tail, failure(id, outcome.failType, outcome.code, CMD_DELETE));
        return StepEnd::Compared;
    }
    // The row's face is gone: what the controller holds of the pair is compared whole again, so that
    // a face it is owed later (its card back) goes out.
    tail = then(tail, [this, id, card] { return PermissionLedgerSession::faceTakenOff(device_, id, card); });
    return StepEnd::Again;
}

bool CPermissionLane::unknowFaces(const std::vector<LedgerRow>& rows, const std::string& faceCard,
                                  const std::string& exceptId)
{
    std::vector<std::string> ids;
    for (const LedgerRow& row : rows) {
        if (row.FaceCard == faceCard && row.VisitorRecordID != exceptId) {
            ids.push_back(row.VisitorRecordID);
        }
    }
    return ids.empty() || CDatabaseConn::runGrouped([&] {
               for (const std::string& other : ids) {
                   int64_t seq = 0;
                   if (!PermissionLedgerSession::unknownIfHeld(device_, other) ||
                       !PermissionLedgerSession::mark(device_, other, seq)) {
                       return false;
                   }
               }
               return true;
           });
}

CPermissionLane::Writes CPermissionLane::converge(const MarkedPair& pair)
{
    // Nothing to send: its failure row goes.
    const std::string id = pair.VisitorRecordID;
    return [this, id] { return Failures(id, device_).clear(); };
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

CPermissionLane::StepEnd CPermissionLane::takeRowOff(const MarkedPair& pair, const Comparison& c, bool thenAdd,
                                                     Writes& tail)
{
    RemovalPlan plan;
    if (!planRemoval(plan, pair.VisitorRecordID, c.ledger)) {
        return StepEnd::Failed;
    }
    if (plan.keepPerson && !plan.cardGoes && !plan.faceGoes) {
        // Its keys are kept there for other visits: the row passes on, nothing is sent.
        tail = then(tail, rowGone(pair.VisitorRecordID, plan));
        return thenAdd ? StepEnd::Again : StepEnd::Compared;
    }
    if (!mayExchange(pair, Failures::kFailPerson, CMD_DELETE, tail)) {
        return StepEnd::Compared;
    }
    return sendRemoval(pair, c.ledger, plan, thenAdd, tail);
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
        if (!wantedOn(other, device_, holder)) {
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
    LedgerRow holderRow;
    if (!cardHolder.empty()) {
        bool holderHeld = false;
        if (!PermissionLedgerSession::query(holderRow, holderHeld, device_, cardHolder)) {
            return false;
        }
        const bool carries = holderHeld && holderRow.CardNo == ledger.CardNo;
        plan.cardToOwner = cardHolder == plan.owner && (!holderHeld || holderRow.CardNo.empty() || carries);
        plan.keepCard = carries || plan.cardToOwner;
    }
    plan.cardGoes = !ledger.CardNo.empty() && !plan.keepCard;
    // A face filed under a card goes with the row, unless the card passes to the owner with it
    // (whose row then names it, having no other).
    plan.faceGoes = !ledger.FaceCard.empty() &&
                    !(plan.cardToOwner && ledger.FaceCard == ledger.CardNo &&
                      (holderRow.FaceCard.empty() || holderRow.FaceCard == ledger.FaceCard));
    return true;
}

CPermissionLane::StepEnd CPermissionLane::sendRemoval(const MarkedPair& pair, const LedgerRow& ledger,
                                                      const RemovalPlan& plan, bool thenAdd, Writes& tail)
{
    bool unchanged = false;
    if (!markBeforeRemoval(unchanged, ledger, plan)) {
        return StepEnd::Failed;
    }
    if (!unchanged) {
        return StepEnd::Again;  // the row changed since it was read: nothing goes out, it is compared again
    }
    ExchangeContent content;
    content.visitorRecordId = pair.VisitorRecordID;
    content.employeeNo = ledger.EmployeeNo;
    content.cardNo = ledger.CardNo;
    content.keepPerson = plan.keepPerson;
    content.keepCard = plan.keepCard;
    content.faceCardNo = plan.faceGoes ? ledger.FaceCard : std::string();
    const ExchangeOutcome outcome = exchange_.remove(content);
    noteAnswer(outcome);
    if (!outcome.done) {
        tail = then(tail, failure(pair.VisitorRecordID, outcome.failType, outcome.code, CMD_DELETE));
        return StepEnd::Compared;
    }
    // Not written: the row stays "removing", and the removal is sent again.
    tail = then(tail, rowGone(pair.VisitorRecordID, plan));
    return thenAdd ? StepEnd::Again : StepEnd::Compared;
}

CPermissionLane::Writes CPermissionLane::rowGone(const std::string& visitorRecordId, const RemovalPlan& plan)
{
    // The controller lost the record's keys, or keeps them for the owner: the row goes or passes.
    return [this, visitorRecordId, plan] {
        return (plan.owner.empty() ? PermissionLedgerSession::remove(device_, visitorRecordId)
                                   : passRow(visitorRecordId, plan)) &&
               Failures(visitorRecordId, device_).clear();
    };
}

bool CPermissionLane::markBeforeRemoval(bool& unchanged, const LedgerRow& ledger, const RemovalPlan& plan)
{
    // The row "removing", no visit of its keys shown done meanwhile, and the other rows that carry
    // a key this removal deletes (a visit that left, whose own removal has not run; a face filed
    // under the card it deletes the face of) unknown: the controller will not hold what they say.
    // Each row as it is in this batch, written only where it still is as the step read it.
    const std::string person = plan.keepPerson ? std::string() : ledger.EmployeeNo;
    const std::string card = plan.cardGoes ? ledger.CardNo : std::string();
    const std::string faceCard = plan.faceGoes ? ledger.FaceCard : std::string();
    return CDatabaseConn::runGrouped([&] {
        std::vector<LedgerRow> same;
        if (!PermissionLedgerSession::storeRemoving(unchanged, ledger)) {
            return false;
        }
        if (!unchanged) {
            return true;
        }
        if (!PermissionLedgerSession::noneYetForNumbers(device_, ledger.EmployeeNo, ledger.CardNo) ||
            !PermissionLedgerSession::queryByNumber(same, device_, person, card) ||
            !PermissionLedgerSession::queryByNumber(same, device_, std::string(), faceCard, true)) {
            return false;
        }
        std::set<std::string> done;
        for (const LedgerRow& other : same) {
            const bool carries = (!person.empty() && other.EmployeeNo == person) ||
                                 (!card.empty() && other.CardNo == card) ||
                                 (!faceCard.empty() && other.FaceCard == faceCard);
            int64_t seq = 0;
            if (other.VisitorRecordID == ledger.VisitorRecordID || !carries ||
                !done.insert(other.VisitorRecordID).second) {
                continue;
            }
            if (!PermissionLedgerSession::unknownIfHeld(device_, other.VisitorRecordID) ||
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
    // The card goes with the row only when it is kept for the owner, and a face filed under it
    // with it; a face the removal took off does not.
    const std::string card = plan.cardToOwner ? fromRow.CardNo : std::string();
    const std::string faceCard = plan.faceGoes ? std::string() : fromRow.FaceCard;
    int64_t seq = 0;
    if (!ownerHeld) {
        if (!PermissionLedgerSession::pass(device_, from, plan.owner, card, faceCard) ||
            !PermissionLedgerSession::mark(device_, plan.owner, seq)) {
            return false;
        }
    } else {
        // Both rows name the person: the controller holds what was sent last, maybe only in part
        // (an add or a removal under the other row that never ended). The owner's row stays known
        // only when the other row confirms the same content; a face either may have left stays
        // possible; a card passing with the row joins the owner's.
        const bool sameContent = fromHeld && fromRow.State == kLedgerHeld && ownerRow.State == kLedgerHeld &&
                                 (fromRow.Person == 0 ||
                                  (fromRow.BeginTime == ownerRow.BeginTime && fromRow.EndTime == ownerRow.EndTime &&
                                   fromRow.Doors == ownerRow.Doors && fromRow.Face == ownerRow.Face));
        const bool keep = sameContent && (card.empty() || ownerRow.CardNo == card);
        if (!PermissionLedgerSession::joinPassed(device_, plan.owner, keep, card, faceCard, fromRow.Face) ||
            !PermissionLedgerSession::remove(device_, from) || !PermissionLedgerSession::mark(device_, plan.owner, seq)) {
            return false;
        }
    }
    LOG_INFO("Visitor record [%s] on Device[%s] passes its numbers to record [%s].", from.c_str(), device_.c_str(),
             plan.owner.c_str());
    return true;
}

// ---- an add ----

CPermissionLane::StepEnd CPermissionLane::sendAdd(const MarkedPair& pair, const Comparison& c, Writes& tail)
{
    if (!mayExchange(pair, Failures::kFailPerson, CMD_ADD, tail)) {
        return StepEnd::Compared;
    }
    AddPlan add;
    if (!planAdd(add, pair, c) || !markBeforeAdd(add)) {
        return StepEnd::Failed;  // not written: nothing goes out
    }
    const ExchangeOutcome outcome = exchange_.add(add.content);
    noteAnswer(outcome);
    const WantedPermission wanted = c.wanted;
    tail = then(tail, [this, add, outcome, wanted] { return recordAdd(add, outcome, wanted); });
    return StepEnd::Compared;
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
    add.byCard = exchange_.filesFacesByCard();
    const std::string& card = content.cardNo.empty() ? content.dropCardNo : content.cardNo;
    if (!PermissionLedgerSession::queryByNumber(add.same, device_, wanted.employeeNo, card, add.byCard)) {
        return false;
    }
    // A face an earlier add under this person left goes first: filed by person, under its person;
    // filed by card, one that a row filed under the add's card.
    content.clearFace = content.withPerson && std::any_of(add.same.begin(), add.same.end(), [&](const LedgerRow& other) {
                            return add.byCard ? !content.cardNo.empty() && other.FaceCard == content.cardNo
                                              : other.Face != 0;
                        });
    add.faceCardBefore = c.held ? c.ledger.FaceCard : std::string();
    add.row = c.held ? c.ledger : LedgerRow();
    add.row.DeviceGuid = device_;
    add.row.VisitorRecordID = pair.VisitorRecordID;
    add.row.EmployeeNo = wanted.employeeNo;
    add.row.CardNo = content.dropCardNo.empty() ? content.cardNo : content.dropCardNo;
    add.row.State = kLedgerSending;
    // A face may be there from the moment one goes out, filed by card under the add's card.
    add.row.Face = add.row.Face != 0 || content.clearFace || !content.facePicture.empty() ? 1 : 0;
    add.row.FaceCard = add.byCard && !content.facePicture.empty() ? content.cardNo : add.faceCardBefore;
    return true;
}

bool CPermissionLane::markBeforeAdd(const AddPlan& add)
{
    // The add deletes before it adds: no visit of its keys shows done meanwhile, what the other
    // rows under its person (or with a face filed under its card) say the controller holds is
    // unknown until they are compared again (an add that fails or is cut leaves that person or
    // face deleted), and its card leaves the rows of other persons (this record holds it there
    // now; its own row carries it from here on). Each other row as it is in this batch, and only
    // the columns decided written.
    //
    // A second net: an add that goes through writes the same for those rows after its answer
    // (afterAdd). Written before the exchange as well, it holds for an add that fails or is cut
    // after its deletes went out: the rows it touched are unknown and marked, so a visit whose
    // person or card the controller lost meanwhile never shows done on the ledger's word.
    return CDatabaseConn::runGrouped([&] {
        const std::string person = add.content.withPerson ? add.row.EmployeeNo : std::string();
        const std::string& card = add.row.CardNo;
        const std::string faceCard =
            add.byCard && (add.content.clearFace || !add.content.facePicture.empty()) ? add.content.cardNo : std::string();
        std::vector<LedgerRow> same;
        if (!PermissionLedgerSession::storeSending(add.row) ||
            !PermissionLedgerSession::noneYetForNumbers(device_, person, add.content.cardNo) ||
            !PermissionLedgerSession::queryByNumber(same, device_, person, card) ||
            !PermissionLedgerSession::queryByNumber(same, device_, std::string(), faceCard, true)) {
            return false;
        }
        std::set<std::string> done;
        for (const LedgerRow& other : same) {
            const bool samePerson = !person.empty() && other.EmployeeNo == person;
            const bool sameCard = !card.empty() && other.CardNo == card;
            const bool sameFace = !faceCard.empty() && other.FaceCard == faceCard;
            if (other.VisitorRecordID == add.row.VisitorRecordID || (!samePerson && !sameCard && !sameFace) ||
                !done.insert(other.VisitorRecordID).second) {
                continue;
            }
            int64_t seq = 0;
            if (((samePerson || sameFace) && !PermissionLedgerSession::unknownIfHeld(device_, other.VisitorRecordID)) ||
                (sameCard && !samePerson && !PermissionLedgerSession::dropCard(device_, other.VisitorRecordID, card)) ||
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
    if (outcome.done || faceOnly) {
        LedgerRow row = add.row;
        row.State = kLedgerHeld;
        row.CardNo = add.content.cardNo;
        row.BeginTime = wanted.window.begin;
        row.EndTime = wanted.window.end;
        row.Doors = wanted.doorText();
        row.Person = add.content.withPerson ? 1 : 0;
        if (add.content.withPerson) {
            row.Face = outcome.faceSent ? 1 : (add.wantsFace ? kLedgerFaceOwed : 0);
        }
        // Filed by card: under the add's card once its face went out, else where it was.
        row.FaceCard = !add.byCard ? std::string() : outcome.faceSent ? add.content.cardNo : add.faceCardBefore;
        bool written = false;
        if (!PermissionLedgerSession::storeHeld(written, row, add.row)) {
            return false;
        }
        if (!written) {
            // The row changed while the add was out: it is left as it is and compared again.
            int64_t seq = 0;
            return PermissionLedgerSession::mark(device_, id, seq);
        }
        if (!afterAdd(add, outcome.faceSent)) {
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
}

bool CPermissionLane::afterAdd(const AddPlan& add, bool faceSent)
{
    // The other rows under its keys, as they are in this batch: the controller holds this record's
    // person and card now, and, when its face went out under its card, the face filed there.
    const std::string person = add.content.withPerson ? add.row.EmployeeNo : std::string();
    const std::string& card = add.content.cardNo;
    std::vector<LedgerRow> same;
    if (!PermissionLedgerSession::queryByNumber(same, device_, person, card, faceSent && add.byCard)) {
        return false;
    }
    std::set<std::string> done;
    for (const LedgerRow& other : same) {
        const std::string& otherId = other.VisitorRecordID;
        const bool samePerson = !person.empty() && !other.EmployeeNo.empty() && other.EmployeeNo == person;
        const bool sameCard = !card.empty() && other.CardNo == card;
        const bool faceReplaced = faceSent && add.byCard && !card.empty() && other.FaceCard == card;
        if (otherId == add.row.VisitorRecordID || (!samePerson && !sameCard && !faceReplaced) ||
            !done.insert(otherId).second) {
            continue;
        }
        bool written = true;
        if (samePerson && (other.CardNo.empty() || sameCard) && (other.FaceCard.empty() || faceReplaced)) {
            if (!PermissionLedgerSession::removeIfUnchanged(written, other)) {
                return false;
            }
        } else if ((samePerson && !PermissionLedgerSession::unknown(device_, otherId)) ||
                   (sameCard && !PermissionLedgerSession::dropCard(device_, otherId, card)) ||
                   (faceReplaced && !PermissionLedgerSession::dropFaceCard(device_, otherId, card))) {
            // A card of its own stays with its row, unknown; a card now this record's leaves it.
            return false;
        }
        int64_t seq = 0;
        if (!PermissionLedgerSession::mark(device_, otherId, seq)) {
            return false;
        }
    }
    return true;
}

// ---- after the comparison ----

bool CPermissionLane::finish(const MarkedPair& pair, std::vector<std::pair<std::string, int>>& notices)
{
    std::vector<std::string> requests;
    bool covered = false;
    int result = kResultNone;
    int32_t notified = -1;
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
    // Once for each asked-for download whose pairs have all been compared; a re-check only when
    // the result differs from the one last notified.
    const size_t count = requests.empty() && !covered && notified != result ? 1 : requests.size();
    if (count != 0 && !PermissionLedgerSession::setNotified(pair.VisitorRecordID, result)) {
        return false;
    }
    notices.insert(notices.end(), count, {pair.VisitorRecordID, result});
    // The other visits of its numbers count this pair as theirs too.
    std::set<std::string> sharers;
    if (!sharersOf(sharers, pair.VisitorRecordID, false)) {
        return false;
    }
    for (const std::string& sharer : sharers) {
        bool changed = false;
        if (!rejudgeRecord(result, changed, sharer)) {
            return false;
        }
        if (changed) {
            notices.emplace_back(sharer, result);
        }
    }
    return true;
}

bool CPermissionLane::markSharers(const std::string& visitorRecordId)
{
    // The registered visits of its numbers are compared here too: one of them may have to hold
    // what this one no longer does.
    std::set<std::string> sharers;
    if (!sharersOf(sharers, visitorRecordId, true)) {
        return false;
    }
    for (const std::string& sharer : sharers) {
        WantedPermission wanted;
        LedgerRow ledger;
        bool held = false;
        int32_t failType = -1;
        if (!wantedOn(wanted, device_, sharer) || !PermissionLedgerSession::query(ledger, held, device_, sharer) ||
            !FailStatusRecordSession::queryFailType(failType, sharer, device_)) {
            return false;
        }
        // One with a failure row is compared again at the retry wait.
        int64_t seq = 0;
        if (wanted.holdsAny() && !(held && ledgerMatches(ledger, wanted)) && failType == -1 &&
            !PermissionLedgerSession::mark(device_, sharer, seq)) {
            return false;
        }
    }
    return true;
}

bool CPermissionLane::sharersOf(std::set<std::string>& ids, const std::string& visitorRecordId, bool registeredOnly)
{
    for (const Numbers& numbers : keys_) {
        if (numbers.employeeNo.empty() && numbers.cardNo.empty()) {
            continue;
        }
        std::vector<VisitorRecordInfo> registered;
        std::vector<std::string> any;
        if (registeredOnly
                ? !VisitorRecordSession::queryRegisteredHolding(registered, numbers.employeeNo, numbers.cardNo,
                                                                visitorRecordId)
                : !PermissionLedgerSession::recordsWithNumbers(any, numbers.employeeNo, numbers.cardNo, visitorRecordId)) {
            return false;
        }
        for (const VisitorRecordInfo& row : registered) {
            ids.insert(row.VisitorRecordID);
        }
        ids.insert(any.begin(), any.end());
    }
    return true;
}

}  // namespace visitorserver
