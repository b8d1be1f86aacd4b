#pragma once

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DatabaseSession/PermissionLedgerSession.h"
#include "DatabaseSession/VisitorRecordSession.h"

namespace visitorserver {

// The two sides of a (controller, visitor record) pair: what the database says the controller
// should hold, and what it may hold (the ledger, PermissionLedgerSession), and the record's result
// that follows from all its pairs.

// When a visitor's permission on the devices begins and ends, as local texts without zone.
struct ValidityWindow {
    std::string begin;
    std::string end;
};

// The window of `row` at `now`: its visit time to its appointment leave time, each as the local
// date and time of the moment it names; an empty begin is the start of the day of `now`, an empty
// end the end of that day, and so is a stored text that names no moment (never sent as text). The
// window never ends before it begins: when the leave time comes
// before the visit time, or reads as an earlier local time (in an hour the clock repeats), the end
// is the end of the visit day.
ValidityWindow validityWindow(const VisitorRecordInfo& row, time_t now);

// What a controller should hold of a record. Per key: the controller should hold person N while a
// registered record with employee number N reaches it, and card C while one with card number C
// does; of several, the one stored last holds the key there (its window and doors), and the face
// goes with the person.
struct WantedPermission {
    enum class Kind {
        Absent,  // nothing of it
        Hold,    // its person (with its window, doors and face), and its card unless a later record holds it
        Passed,  // its person is held for `owner`, a later registered record with its employee number;
                 // `cardNo` is its own card there when no later record holds it
    };
    Kind kind = Kind::Absent;
    std::string owner;
    std::string employeeNo;
    std::string cardNo;  // the card it holds there; "" none
    bool cardElsewhere = false;  // its own card is held there for a later record
    std::string name;
    std::string faceUrl;  // Hold only
    bool ownFace = false;  // the record has a face picture (of any kind)
    ValidityWindow window;
    std::vector<int> doors;  // in ascending order

    // True when the record holds a key of its own there (its person, or only its card).
    bool holdsAny() const { return kind == Kind::Hold || (kind == Kind::Passed && !cardNo.empty()); }
    std::string doorText() const;
};

// The record's access-point groups: its own, else the default group (none without one).
[[nodiscard]] bool groupsOf(std::vector<std::string>& groups, const VisitorRecordInfo& row);
// The controllers the record's groups reach, with the record's doors on `device` into `doors`
// (when not null).
[[nodiscard]] bool groupDevices(std::set<std::string>& devices, const VisitorRecordInfo& row,
                                const std::string& device = std::string(), std::vector<int>* doors = nullptr);

// What `device` should hold of record `visitorRecordId` (WantedPermission's keys).
[[nodiscard]] bool wantedOn(WantedPermission& wanted, const std::string& device, const std::string& visitorRecordId);
// The same of the record `row` as the caller read it (empty: not stored).
[[nodiscard]] bool wantedOn(WantedPermission& wanted, const std::string& device, const VisitorRecordInfo& row);
// The same for each of `devices`, the record's groups read once.
[[nodiscard]] bool wantedOnEach(std::map<std::string, WantedPermission>& wanted, const std::set<std::string>& devices,
                                const VisitorRecordInfo& row);

// True when the card the row's face went out under (a controller that files faces by card) may
// keep it: none, or the record's own card there while it holds its person with a face, or has
// passed its person on and has a face of its own (its face filed under its own card stays with it
// while it is there).
bool faceCardFits(const LedgerRow& row, const WantedPermission& wanted);

// True when the ledger row says the controller holds what `wanted` says (a key of its own, "held",
// the same keys, window and doors, no face that `wanted` has none of, no face owed, no face under
// a card that is not its own there).
bool ledgerMatches(const LedgerRow& row, const WantedPermission& wanted);

// Download results (DownloadResult and the notification's "result").
constexpr int kResultNone = 0;
constexpr int kResultDone = 1;
constexpr int kResultSomeFailed = 2;
constexpr int kResultFailed = 3;

// The record's result from its pairs on controllers not taken away: 1 when none is outstanding
// (marked, with a failure row, or its ledger not matching what it should hold), also a record not
// registered and held nowhere; 3 when the record is registered and no controller should hold it,
// or when none of its controllers has converged; otherwise 2.
[[nodiscard]] bool recordResult(int& result, const std::string& visitorRecordId);

// Judges the record again outside any request and stores its result, in one batch; `notify` says
// whether it differs from the result last notified (it is then recorded as notified; a record
// never notified is not).
[[nodiscard]] bool rejudgeRecord(int& result, bool& notify, const std::string& visitorRecordId);

// Marks the pairs of the record: every controller of its ledger, its groups, its failure rows and
// its pending marks (a controller taken away excepted), enters them into request `requestKey`
// (none when empty), writes the default group into a record without groups, and sets
// DownloadResult 0 where it is 1. With `touched` (a door change), of the controllers its groups
// still reach only those in `touched`. `devices` gets the controllers marked. Inside the caller's
// batch when it has one.
[[nodiscard]] bool markRecord(std::set<std::string>& devices, const std::string& visitorRecordId,
                              const std::string& requestKey, const std::set<std::string>* touched = nullptr);

}  // namespace visitorserver
