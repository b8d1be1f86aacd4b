#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace visitorserver {

// What one controller may hold of one visitor record (table PermissionLedger): the keys sent to
// it, what it last confirmed (window, doors, face) and the state of the pair. The state is written
// before an exchange goes out: "sending" before the first step of an add, "removing" before a
// removal; "held" once every step of an add was confirmed. The row goes when the controller
// confirms the removal or reports the record gone.
struct LedgerRow {
    std::string DeviceGuid;
    std::string VisitorRecordID;
    std::string EmployeeNo;
    std::string CardNo;
    std::string State;
    std::string BeginTime;
    std::string EndTime;
    std::string Doors;  // door numbers joined with ","
    int32_t Face = 0;   // 1 a face may be there (one went out), 2 none is there and one is owed, 0 none
    int32_t Person = 1;  // 1 the person (window, doors, face) went out with the row, 0 its card alone
    // On a controller that files faces by card: the card its face went out under, which the face is
    // deleted by, also once the row no longer carries that card ('' none; always '' on a controller
    // that files faces by person).
    std::string FaceCard;
};

constexpr const char kLedgerSending[] = "sending";
constexpr const char kLedgerHeld[] = "held";
constexpr const char kLedgerRemoving[] = "removing";
constexpr int32_t kLedgerFaceOwed = 2;

// A marked pair, with the sequence number of its latest mark.
struct MarkedPair {
    std::string DeviceGuid;
    std::string VisitorRecordID;
    int64_t Seq = 0;
};

// How soon a marked pair is compared on its controller: a visitor who should no longer be there
// first, then the pairs a change marked, then a re-check's (a login's re-sends). Marks of one
// pair keep the most urgent.
enum class MarkUrgency : int32_t { Removal = 0, Change = 1, Recheck = 2 };

// The ledger, the marks (PermissionMark: the pairs to compare, a set), the pairs each asked-for
// download still waits for (PermissionRequest), the result last notified per record
// (PermissionNotice) and the controllers taken away (RemovedController). Stateless; every
// function runs its statements on the shared CDatabaseConn, from any thread, inside the caller's
// open batch when there is one. A write gives true only when its statements ran; a read gives
// false when its query failed.
class PermissionLedgerSession {
public:
    // The pair's row; `found` false when there is none.
    [[nodiscard]] static bool query(LedgerRow& row, bool& found, const std::string& deviceGuid,
                                    const std::string& visitorRecordId);
    // Every row of the controller holding `employeeNo` (when not empty) or `cardNo` (when not
    // empty); with `faceCards`, also those whose face went out under `cardNo`.
    [[nodiscard]] static bool queryByNumber(std::vector<LedgerRow>& rows, const std::string& deviceGuid,
                                            const std::string& employeeNo, const std::string& cardNo,
                                            bool faceCards = false);
    // The controllers with a row of the record.
    [[nodiscard]] static bool devicesOf(std::set<std::string>& devices, const std::string& visitorRecordId);
    // The record's rows, by controller.
    [[nodiscard]] static bool rowsOf(std::map<std::string, LedgerRow>& rows, const std::string& visitorRecordId);
    // The records stored with `employeeNo` (when not empty) or `cardNo` (when not empty), other
    // than `exceptId`, any status.
    [[nodiscard]] static bool recordsWithNumbers(std::vector<std::string>& ids, const std::string& employeeNo,
                                                 const std::string& cardNo, const std::string& exceptId);
    // The controllers with a row under `employeeNo` or `cardNo` of a record that is not stored any
    // more (an import took it away); those of them whose row is marked go into `marked` as well.
    [[nodiscard]] static bool orphansWithNumbers(std::set<std::string>& devices, std::set<std::string>& marked,
                                                 const std::string& employeeNo, const std::string& cardNo);
    // Every registered record stored with `employeeNo` or `cardNo` that shows DownloadResult 1 shows
    // 0 ("none yet") and is marked on the controller, so that its lane judges it again: written
    // before an exchange that may take them off the controller goes out.
    [[nodiscard]] static bool noneYetForNumbers(const std::string& deviceGuid, const std::string& employeeNo,
                                                const std::string& cardNo);
    // The registered records whose groups reach the controller, added to `records`.
    [[nodiscard]] static bool recordsReaching(std::set<std::string>& records, const std::string& deviceGuid);
    // The records with a row of the controller, and those stored with an employee or card number
    // one of its rows carries (also a row whose record is gone), added to `records`.
    [[nodiscard]] static bool recordsOfNumbersOn(std::set<std::string>& records, const std::string& deviceGuid);
    // The writes of a lane step. Each writes only the columns it names, and only over the state
    // its caller read: `written` says whether the row was as expected and so written; a row that
    // changed meanwhile (a login, the desk's push, another step) is left as it is. Inside a batch.

    // The pair's row before an add goes out: "sending", with the add's keys, Face and FaceCard
    // (the other columns as they are); a new row when the pair has none.
    [[nodiscard]] static bool storeSending(const LedgerRow& row);
    // After an add the controller confirmed: the row "held" with what it confirmed (CardNo,
    // BeginTime, EndTime, Doors, Face, Person, FaceCard), when it is still the "sending" row `sent`
    // (the same keys and FaceCard) written before the add went out.
    [[nodiscard]] static bool storeHeld(bool& written, const LedgerRow& row, const LedgerRow& sent);
    // The row "removing" before its removal goes out, when it still carries the keys of `read`.
    [[nodiscard]] static bool storeRemoving(bool& written, const LedgerRow& read);
    // A "held" row becomes "sending": what the controller holds of it is unknown.
    [[nodiscard]] static bool unknownIfHeld(const std::string& deviceGuid, const std::string& visitorRecordId);
    // The row becomes "sending", whatever its state.
    [[nodiscard]] static bool unknown(const std::string& deviceGuid, const std::string& visitorRecordId);
    // The row loses card `cardNo`, when it still carries it.
    [[nodiscard]] static bool dropCard(const std::string& deviceGuid, const std::string& visitorRecordId,
                                       const std::string& cardNo);
    // The row no longer names `cardNo` as the card its face went out under, when it still does.
    [[nodiscard]] static bool dropFaceCard(const std::string& deviceGuid, const std::string& visitorRecordId,
                                           const std::string& cardNo);
    // The face the row filed under `cardNo` was deleted, when the row still names that card: no face
    // of it is there, and it is "sending" (compared whole again).
    [[nodiscard]] static bool faceTakenOff(const std::string& deviceGuid, const std::string& visitorRecordId,
                                           const std::string& cardNo);
    // The row goes when it still carries the keys of `read` (EmployeeNo, CardNo, FaceCard).
    [[nodiscard]] static bool removeIfUnchanged(bool& written, const LedgerRow& read);
    [[nodiscard]] static bool remove(const std::string& deviceGuid, const std::string& visitorRecordId);
    // What every controller of the record's ledger holds of it becomes unknown ("held" rows become
    // "sending"): each is sent the record again whole, or its removal.
    [[nodiscard]] static bool unknownEverywhere(const std::string& visitorRecordId);
    // Hands the pair's row to another record of the same controller, state "sending" (what it
    // holds is the first record's, unknown for the other), with card `cardNo` ("" when the row's
    // card is not the other record's) and the face filed under `faceCard` ("" none).
    [[nodiscard]] static bool pass(const std::string& deviceGuid, const std::string& fromRecord,
                                   const std::string& toRecord, const std::string& cardNo, const std::string& faceCard);
    // The owner's row, when a row passes to it that has one: the face card `faceCard` when its own
    // is empty; unless `keepState`, also "sending", card `cardNo` when its own is empty, and a face
    // possible when either row's Face (`face` the passed one's) says so.
    [[nodiscard]] static bool joinPassed(const std::string& deviceGuid, const std::string& owner, bool keepState,
                                         const std::string& cardNo, const std::string& faceCard, int32_t face);

    // Marks the pair (a new sequence number when it is marked already, the more urgent of the two
    // urgencies). `seq` gets the mark's.
    [[nodiscard]] static bool mark(const std::string& deviceGuid, const std::string& visitorRecordId, int64_t& seq,
                                   MarkUrgency urgency = MarkUrgency::Change);
    // Marks every pair of the controller that is unknown ("sending", "removing") or has a failure
    // row; with `allHeld` every pair of its ledger as well; with `resend` (a login: the controller
    // may have lost what it held) every "held" row of it becomes "sending" first, so that each is
    // sent again whole. Re-check urgency, a removal's (an unknown removal, a failed delete) first;
    // the records marked that show DownloadResult 1 show 0.
    [[nodiscard]] static bool markRecheck(const std::string& deviceGuid, bool allHeld, bool resend = false);
    // The same for every controller (a start).
    [[nodiscard]] static bool markRecheckAll();
    // The controller's most urgent mark, of those the oldest; `found` false when it has none.
    [[nodiscard]] static bool firstMark(MarkedPair& pair, bool& found, const std::string& deviceGuid);
    // Removes the pair's mark when its sequence number is still `seq` (a mark made since stays).
    [[nodiscard]] static bool unmark(const MarkedPair& pair);
    // The controllers where the record is marked, added to `devices`.
    [[nodiscard]] static bool markedOf(std::set<std::string>& devices, const std::string& visitorRecordId);
    // The records without a mark that show a failed download (DownloadResult 2 or 3), show 1 while
    // registered with no controller in reach, or show 0 though a download was asked for them (or a
    // controller may hold them).
    [[nodiscard]] static bool failedUnmarked(std::vector<std::string>& ids);
    // The controllers with a mark.
    [[nodiscard]] static bool markedDevices(std::set<std::string>& devices);

    // Enters the pair into the request `requestKey` at the mark's sequence number.
    [[nodiscard]] static bool addRequestPair(const std::string& requestKey, const MarkedPair& pair);
    // Enters every marked pair of the record into the request `requestKey`, each at its mark's
    // sequence number.
    [[nodiscard]] static bool addRequestMarks(const std::string& requestKey, const std::string& visitorRecordId);
    // Takes out the request pairs that a comparison of the pair up to its mark `pair.Seq` covers;
    // `requests` gets the keys of the requests with no pair left (each also taken out) and
    // `covered` whether any request pair was taken.
    [[nodiscard]] static bool compared(const MarkedPair& pair, std::vector<std::string>& requests, bool& covered);

    // The result last notified for the record (-1 when none).
    [[nodiscard]] static bool lastNotified(int32_t& result, const std::string& visitorRecordId);
    [[nodiscard]] static bool setNotified(const std::string& visitorRecordId, int32_t result);

    // The controllers taken away by the framework ("deviceRemoved").
    [[nodiscard]] static bool removedDevices(std::set<std::string>& devices);
    [[nodiscard]] static bool setRemoved(const std::string& deviceGuid, bool removed);
};

}  // namespace visitorserver
