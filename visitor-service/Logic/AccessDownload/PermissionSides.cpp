#include "Logic/AccessDownload/PermissionSides.h"

#include <algorithm>
#include <map>

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "JSONStruct/StringConvert.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"

namespace visitorserver {
namespace {

constexpr const char kRegistered[] = "registered";

// The time a device is sent for a moment: its local date and time, "YYYY-MM-DDThh:mm:ss" (the
// devices keep local time and take no zone). "2021-03-01T01:00:00Z" at +08:00 gives
// "2021-03-01T09:00:00".
std::string deviceTime(time_t moment)
{
    const std::string local = Keel::TimeUtil::TimeT2LocalTimeStrISO(moment);
    return local.size() >= 19 ? local.substr(0, 19) : std::string();
}

bool isRegistered(const VisitorRecordInfo& row)
{
    return !row.VisitorRecordID.empty() && row.RegisterStatus == kRegistered;
}

}  // namespace

ValidityWindow validityWindow(const VisitorRecordInfo& row, time_t now)
{
    Keel::TimeUtil::LocalDay today{now, now};
    Keel::TimeUtil::LocalDayOf(now, today);
    time_t from = today.first;
    time_t to = today.last;
    Keel::TimeUtil::ReadMoment(row.VisitTime, from);
    Keel::TimeUtil::ReadMoment(row.AppointmentLeaveTime, to);
    Keel::TimeUtil::LocalDay visitDay{from, from};
    // Where the clock repeats an hour, a later moment can read as an earlier local time.
    if ((to < from || deviceTime(to) < deviceTime(from)) && Keel::TimeUtil::LocalDayOf(from, visitDay)) {
        to = visitDay.last;
    }
    return ValidityWindow{deviceTime(from), deviceTime(std::max(to, from))};
}

std::string WantedPermission::doorText() const
{
    std::vector<int32_t> numbers(doors.begin(), doors.end());
    std::string text;
    joinIntList(text, numbers, ',');
    return text;
}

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

namespace {

// The doors of the record's groups on each controller they reach, in ascending order.
bool doorsByDevice(std::map<std::string, std::vector<int>>& doors, const VisitorRecordInfo& row)
{
    std::vector<std::string> groups;
    if (!groupsOf(groups, row)) {
        return false;
    }
    for (const std::string& group : groups) {
        std::vector<VisitAccessGroupDoorInfo> rows;
        if (!VisitAccessGroupDoorSession::queryByGroup(rows, group)) {
            return false;
        }
        for (const VisitAccessGroupDoorInfo& door : rows) {
            std::vector<int>& on = doors[door.DeviceGuid];
            if (std::find(on.begin(), on.end(), door.DoorNo) == on.end()) {
                on.push_back(door.DoorNo);
            }
        }
    }
    for (auto& entry : doors) {
        std::sort(entry.second.begin(), entry.second.end());
    }
    return true;
}

}  // namespace

bool groupDevices(std::set<std::string>& devices, const VisitorRecordInfo& row, const std::string& device,
                  std::vector<int>* doors)
{
    std::map<std::string, std::vector<int>> byDevice;
    if (!doorsByDevice(byDevice, row)) {
        return false;
    }
    for (const auto& entry : byDevice) {
        devices.insert(entry.first);
    }
    const auto on = byDevice.find(device);
    if (doors != nullptr && on != byDevice.end()) {
        doors->insert(doors->end(), on->second.begin(), on->second.end());
        std::sort(doors->begin(), doors->end());
        doors->erase(std::unique(doors->begin(), doors->end()), doors->end());
    }
    return true;
}

bool wantedOn(WantedPermission& wanted, const std::string& device, const std::string& visitorRecordId)
{
    VisitorRecordInfo row;
    return VisitorRecordSession::queryById(row, visitorRecordId) && wantedOn(wanted, device, row);
}

bool wantedOn(WantedPermission& wanted, const std::string& device, const VisitorRecordInfo& row)
{
    std::map<std::string, WantedPermission> on;
    if (!wantedOnEach(on, {device}, row)) {
        return false;
    }
    wanted = on[device];
    return true;
}

bool wantedOnEach(std::map<std::string, WantedPermission>& wanted, const std::set<std::string>& devices,
                  const VisitorRecordInfo& row)
{
    wanted.clear();
    for (const std::string& device : devices) {
        wanted[device];
    }
    std::map<std::string, std::vector<int>> doors;
    if (!isRegistered(row) || !doorsByDevice(doors, row)) {
        return !isRegistered(row);
    }
    // The registered records with its numbers stored after it that reach a controller hold those
    // keys there: the newest with its employee number its person, any with its card number its card.
    std::vector<VisitorRecordInfo> holders;
    if (!VisitorRecordSession::queryRegisteredHolding(holders, row.EmployeeNo, row.CardNo, std::string())) {
        return false;
    }
    std::vector<std::pair<const VisitorRecordInfo*, std::set<std::string>>> later;  // with what each reaches
    for (const VisitorRecordInfo& holder : holders) {
        if (holder.VisitorRecordID == row.VisitorRecordID) {
            break;
        }
        later.emplace_back(&holder, std::set<std::string>());
        if (!groupDevices(later.back().second, holder)) {
            return false;
        }
    }
    const ValidityWindow window = validityWindow(row, Keel::WallClock::Now());
    for (auto& entry : wanted) {
        const auto reached = doors.find(entry.first);
        if (reached == doors.end()) {
            continue;
        }
        const VisitorRecordInfo* personOwner = nullptr;
        bool cardTaken = false;
        for (const auto& holder : later) {
            if (holder.second.count(entry.first) == 0) {
                continue;
            }
            const bool person = !row.EmployeeNo.empty() && holder.first->EmployeeNo == row.EmployeeNo;
            personOwner = person && personOwner == nullptr ? holder.first : personOwner;
            cardTaken = cardTaken || (!row.CardNo.empty() && holder.first->CardNo == row.CardNo);
        }
        WantedPermission& on = entry.second;
        on.kind = personOwner != nullptr ? WantedPermission::Kind::Passed : WantedPermission::Kind::Hold;
        on.owner = personOwner != nullptr ? personOwner->VisitorRecordID : std::string();
        on.employeeNo = row.EmployeeNo;
        on.cardNo = cardTaken || (personOwner != nullptr && personOwner->CardNo == row.CardNo) ? std::string()
                                                                                                : row.CardNo;
        on.cardElsewhere = cardTaken;
        on.name = row.Name;
        on.faceUrl = personOwner != nullptr ? std::string() : row.FaceImageUrl;
        on.ownFace = !row.FaceImageUrl.empty();
        on.window = window;
        on.doors = reached->second;
    }
    return true;
}

bool faceCardFits(const LedgerRow& row, const WantedPermission& wanted)
{
    return row.FaceCard.empty() ||
           (row.FaceCard == wanted.cardNo && wanted.ownFace &&
            (wanted.kind == WantedPermission::Kind::Passed || wanted.kind == WantedPermission::Kind::Hold));
}

bool ledgerMatches(const LedgerRow& row, const WantedPermission& wanted)
{
    return wanted.holdsAny() && row.State == kLedgerHeld && faceCardFits(row, wanted) &&
           row.EmployeeNo == wanted.employeeNo && row.CardNo == wanted.cardNo &&
           row.BeginTime == wanted.window.begin && row.EndTime == wanted.window.end && row.Doors == wanted.doorText() &&
           // The face goes with the person: a row of its card alone leaves it to the person's
           // holder, and holds no person of its own.
           (wanted.kind != WantedPermission::Kind::Hold ||
            (row.Person != 0 && (row.Face == 0 || !wanted.faceUrl.empty()) && row.Face != kLedgerFaceOwed));
}

namespace {

// True when the controller holds what it should of `owner`, and nothing of the pair is pending.
bool ownerConverged(bool& converged, const std::string& device, const std::string& owner)
{
    WantedPermission wanted;
    LedgerRow ledger;
    bool held = false;
    int32_t failType = -1;
    std::set<std::string> marked;
    if (!wantedOn(wanted, device, owner) || !PermissionLedgerSession::query(ledger, held, device, owner) ||
        !FailStatusRecordSession::queryFailType(failType, owner, device) ||
        !PermissionLedgerSession::markedOf(marked, owner)) {
        return false;
    }
    converged = held && ledgerMatches(ledger, wanted) && failType == -1 && marked.count(device) == 0;
    return true;
}

// A record's pairs and what each side says of them, as recordResult judges them.
struct RecordPairs {
    VisitorRecordInfo row;                           // empty: not stored
    std::set<std::string> pairs;                     // its controllers
    std::set<std::string> removed;                   // the controllers taken away
    std::map<std::string, LedgerRow> ledgerRows;     // its ledger, by controller
    std::set<std::string> marked;                    // pairs marked and not compared yet
    std::set<std::string> failed;                    // pairs with a failure row
    std::set<std::string> orphans;                   // controllers with its numbers for a visit not stored
    std::set<std::string> orphansMarked;             // of those, the ones marked
    std::map<std::string, WantedPermission> wanted;  // what each pair should hold
};

// Reads the record, the controllers taken away and its pairs: the controllers of its groups (also
// for a removal, whose converged pairs leave no row), of its ledger, its failure rows, its marks
// and those that hold its numbers for a visit no longer stored, with what each should hold. False
// when a read failed.
bool gatherPairs(RecordPairs& record, const std::string& visitorRecordId)
{
    std::set<std::string> reached;
    std::vector<FailStatusRecordInfo> failures;
    if (!VisitorRecordSession::queryById(record.row, visitorRecordId) || !groupDevices(reached, record.row) ||
        !PermissionLedgerSession::rowsOf(record.ledgerRows, visitorRecordId) ||
        !FailStatusRecordSession::queryByRecord(failures, visitorRecordId) ||
        !PermissionLedgerSession::removedDevices(record.removed)) {
        return false;
    }
    for (const auto& entry : record.ledgerRows) {
        record.pairs.insert(entry.first);
    }
    record.pairs.insert(reached.begin(), reached.end());
    if (!PermissionLedgerSession::markedOf(record.marked, visitorRecordId)) {
        return false;
    }
    for (const FailStatusRecordInfo& failure : failures) {
        record.failed.insert(failure.DeviceGuid);
    }
    record.pairs.insert(record.failed.begin(), record.failed.end());
    record.pairs.insert(record.marked.begin(), record.marked.end());
    // A controller that holds its numbers for a visit no longer stored (an import took it away)
    // has not lost them yet.
    if (!record.row.VisitorRecordID.empty() &&
        !PermissionLedgerSession::orphansWithNumbers(record.orphans, record.orphansMarked, record.row.EmployeeNo,
                                                     record.row.CardNo)) {
        return false;
    }
    record.pairs.insert(record.orphans.begin(), record.orphans.end());
    return wantedOnEach(record.wanted, record.pairs, record.row);
}

// Counts the pairs on controllers not taken away into the result (recordResult's). A marked pair
// is outstanding until its lane has compared it, but has not failed. False when a read failed.
bool countPairs(int& result, const RecordPairs& record)
{
    size_t outstanding = 0;
    size_t failedPairs = 0;
    size_t counted = 0;
    bool anyWanted = false;
    for (const std::string& device : record.pairs) {
        if (record.removed.count(device) != 0) {
            continue;
        }
        ++counted;
        const WantedPermission& wanted = record.wanted.at(device);
        const auto found = record.ledgerRows.find(device);
        const bool held = found != record.ledgerRows.end();
        const LedgerRow ledger = held ? found->second : LedgerRow();
        anyWanted = anyWanted || wanted.kind != WantedPermission::Kind::Absent;
        bool matches = wanted.holdsAny() ? held && ledgerMatches(ledger, wanted) : !held;
        if (matches && wanted.kind == WantedPermission::Kind::Passed) {
            // The controller holds its numbers for the record it passed them to.
            if (!ownerConverged(matches, device, wanted.owner)) {
                return false;
            }
        }
        const bool pending = record.marked.count(device) != 0 || record.orphansMarked.count(device) != 0;
        const bool notDone = !matches || record.failed.count(device) != 0 || record.orphans.count(device) != 0;
        outstanding += (notDone || pending) ? 1 : 0;
        failedPairs += (notDone && !pending) ? 1 : 0;
    }
    if (isRegistered(record.row) && !anyWanted) {
        result = kResultFailed;
    } else if (outstanding == 0) {
        result = kResultDone;
    } else if (failedPairs >= counted) {
        result = kResultFailed;
    } else {
        result = kResultSomeFailed;
    }
    return true;
}

}  // namespace

bool recordResult(int& result, const std::string& visitorRecordId)
{
    RecordPairs record;
    return gatherPairs(record, visitorRecordId) && countPairs(result, record);
}

bool rejudgeRecord(int& result, bool& notify, const std::string& visitorRecordId)
{
    return CDatabaseConn::runBatch([&] {
        int32_t notified = -1;
        if (!recordResult(result, visitorRecordId) ||
            !VisitorRecordSession::updateDownloadResult(visitorRecordId, result) ||
            !PermissionLedgerSession::lastNotified(notified, visitorRecordId)) {
            return false;
        }
        notify = notified != -1 && notified != result;
        return !notify || PermissionLedgerSession::setNotified(visitorRecordId, result);
    });
}

namespace {

// The registered records that share a number with `row` may hold a key of it on the controllers
// just marked now (or no longer): each is marked there too, and one that shows 1 shows 0 until
// its lane has compared it.
bool markSharers(const std::set<std::string>& devices, const VisitorRecordInfo& row)
{
    if (devices.empty()) {
        return true;
    }
    std::vector<VisitorRecordInfo> sharers;
    if (!VisitorRecordSession::queryRegisteredHolding(sharers, row.EmployeeNo, row.CardNo, row.VisitorRecordID)) {
        return false;
    }
    for (const VisitorRecordInfo& sharer : sharers) {
        for (const std::string& device : devices) {
            int64_t seq = 0;
            if (!PermissionLedgerSession::mark(device, sharer.VisitorRecordID, seq)) {
                return false;
            }
        }
        if (sharer.DownloadResult == kResultDone &&
            !VisitorRecordSession::updateDownloadResult(sharer.VisitorRecordID, kResultNone)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool markRecord(std::set<std::string>& devices, const std::string& visitorRecordId, const std::string& requestKey,
                const std::set<std::string>* touched)
{
    VisitorRecordInfo row;
    if (!VisitorRecordSession::queryById(row, visitorRecordId)) {
        return false;
    }
    if (row.VisitorRecordID.empty()) {
        return true;  // no record: nothing to compare (an empty key would reach every controller)
    }
    if (row.AccessGroupGuid.empty()) {
        std::vector<std::string> groups;
        if (!groupsOf(groups, row)) {
            return false;
        }
        if (!groups.empty()) {
            if (!VisitorRecordSession::updateAccessGroupGuid(visitorRecordId, groups.front())) {
                return false;
            }
            row.AccessGroupGuid = groups.front();
        }
    }
    std::set<std::string> reached;
    std::set<std::string> pairs;
    std::set<std::string> removed;
    std::vector<FailStatusRecordInfo> failures;
    // A pair still marked is marked again: its lane may have read what the controller should
    // hold before this change, and its finish then leaves the newer mark.
    std::set<std::string> marked;
    if (!groupDevices(reached, row) || !PermissionLedgerSession::devicesOf(pairs, visitorRecordId) ||
        !FailStatusRecordSession::queryByRecord(failures, visitorRecordId) ||
        !PermissionLedgerSession::removedDevices(removed) || !PermissionLedgerSession::markedOf(marked, visitorRecordId)) {
        return false;
    }
    for (const FailStatusRecordInfo& failure : failures) {
        pairs.insert(failure.DeviceGuid);
    }
    for (const std::string& device : reached) {
        // Of a door change, a controller the record still reaches counts only when its doors changed.
        if (touched == nullptr || touched->count(device) != 0) {
            pairs.insert(device);
        } else {
            pairs.erase(device);
        }
    }
    pairs.insert(marked.begin(), marked.end());
    for (const std::string& device : pairs) {
        if (removed.count(device) != 0) {
            continue;
        }
        // A visitor who should no longer be on the controller is compared before its adds.
        const MarkUrgency urgency =
            isRegistered(row) && reached.count(device) != 0 ? MarkUrgency::Change : MarkUrgency::Removal;
        MarkedPair pair{device, visitorRecordId, 0};
        if (!PermissionLedgerSession::mark(device, visitorRecordId, pair.Seq, urgency) ||
            (!requestKey.empty() && !PermissionLedgerSession::addRequestPair(requestKey, pair))) {
            return false;
        }
        devices.insert(device);
    }
    if (!devices.empty() && row.DownloadResult == kResultDone &&
        !VisitorRecordSession::updateDownloadResult(visitorRecordId, kResultNone)) {
        return false;
    }
    return markSharers(devices, row);
}

}  // namespace visitorserver
