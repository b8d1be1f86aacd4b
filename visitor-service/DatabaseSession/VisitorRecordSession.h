#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "keel/Singleton.h"
#include "rowkit/SQLite3Conn.h"

namespace visitorserver {

// One row of table VisitorRecord: one visitor, with an appointment or from a visitor terminal.
// Each field carries the column of the same name. Times are ISO 8601 texts with the zone offset.
struct VisitorRecordInfo {
    std::string VisitorRecordID;  // GUID; an appointment's record carries the appointment's id
    std::string Uuid;             // the visitor's uuid on the visitor terminal
    std::string MasterVisitorUuid;
    std::string Name;
    std::string EmployeeNo;  // person number on access-control devices, decimal
    int32_t Gender = 0;
    int32_t State = 0;  // 0 not registered, 1 registered, 2 signed off
    std::string Phone;
    std::string VisitTime;
    std::string LeaveTime;
    std::string VisitReasonID;
    std::string VisitReason;
    std::string ReceptionistID;
    std::string ReceptionistName;
    std::string ReceptionistDepartment;
    std::string AccessGroupGuid;  // access-point group ids joined with ";"
    int32_t AccompanyingPersonnelNumber = 0;
    int32_t IdentityType = 0;
    std::string IdentityCode;
    std::string PlateCode;
    std::string Company;
    std::string Address;
    std::string Belongings;
    std::string Remark;
    std::string AuthType;  // credential kinds joined with ","
    std::string AuthCode;
    std::string CardNo;  // card number on access-control devices, decimal
    int32_t ORCodeEnabled = 0;
    std::string RegisterType;    // "appointment", "noAppointment" or "goTogether"
    std::string RegisterStatus;  // "notRegister", "registered", "signOff", "overdueNotRegister", "overdueAutoSignOff"
    std::string AppointmentVisitTime;
    std::string AppointmentLeaveTime;
    std::string FaceImageUrl;
    int32_t ImageSize = 0;
    int32_t DownloadResult = 0;  // 0 none yet, 1 all devices, 2 some devices, 3 none
    std::string UpdateTime;
};

// Filter of the visitor-record page and its count. An empty text filters nothing; a time range
// filters only with both of its ends set.
struct VisitorRecordCondition {
    std::string name;            // part of Name (LIKE: ASCII case ignored, % and _ are wildcards)
    std::string registerStatus;  // RegisterStatus equal to it; "All" filters nothing
    // Time ranges, both ends included, compared as moments (Keel::TimeUtil::ReadMoment: any zone
    // offset or local time, seconds optional) with the moments the stored texts name; a stored
    // text that names no moment is in no range, and so is every text when an end names none.
    std::string visitBeginTime;
    std::string visitEndTime;
    std::string leaveBeginTime;
    std::string leaveEndTime;
    int32_t pageSize = 0;    // 0 to kMaxPageSize (PageBounds.h); outside, cut to that range
    int32_t pageNo = 0;      // from 1; below 1 reads page 1
    std::string sortRole;    // not used by the queries
    bool descending = false;  // not used by the queries
};

// Filter of a visitor terminal's search; every member that is not empty narrows the result.
struct VisitorSearchCondition {
    std::string uuid;     // Uuid equal
    std::string IDNum;    // IdentityCode equal
    std::string authCode;  // AuthCode equal
    std::string phoneNo;  // Phone ending with it, literally (no wildcards)
    std::string cardNo;   // CardNo equal
    std::vector<std::string> registerStatus;  // RegisterStatus one of them
    // Each end alone narrows: UpdateTime not before, respectively not after it, compared as the
    // moments they name (Keel::TimeUtil::ReadMoment); an end that names no moment selects nothing.
    std::string startTime;
    std::string endTime;
};

// An appointment visitor's sign-off that came before the registration, kept on the waiting
// ("notRegister") record of its code: the uuid that signed off and its moment, a date-time text.
// Empty members: none kept.
struct KeptSignOff {
    std::string uuid;
    std::string time;
};

// Records due for the automatic check-out: (RegisterStatus, VisitorRecordID) pairs.
using OverdueVisitorList = std::vector<std::pair<std::string, std::string>>;

// The statements of table VisitorRecord, on the shared connection. Stateless and lock-free;
// outside values are bound, never part of a statement's text. A write gives true only when it was
// stored; a read gives true when its statement ran and false when it failed (the connection has
// logged it), its outputs first: a row that is not there is a read that ran, with the output left
// empty (or as it was, where said). Lists are the caller's: functions append and never clear them.
// Unless a query says otherwise, rows come in the order the database returns them.
class VisitorRecordSession {
public:
    [[nodiscard]] static bool insert(const VisitorRecordInfo& row);
    // All rows in one batch, in list order; on a failure none is stored.
    [[nodiscard]] static bool insertList(const std::vector<VisitorRecordInfo>& rows);
    // The waiting records of new appointment bookings, as insertList, each with the moment its
    // booking was made (BookingMadeTime): the UpdateTime it is stored with. No other write sets
    // that column, so it stays the making moment whatever later changes the record.
    [[nodiscard]] static bool insertBookings(const std::vector<VisitorRecordInfo>& rows);
    // Reads the first row with that id into `row`; leaves `row` as it was when there is none.
    [[nodiscard]] static bool queryById(VisitorRecordInfo& row, const std::string& visitorRecordId);
    [[nodiscard]] static bool updateDownloadResult(const std::string& visitorRecordId, int32_t result);
    // Rows "registered" or "notRegister" whose AppointmentLeaveTime names a moment at most the
    // moment `time` names (Keel::TimeUtil::ReadMoment), and those whose AppointmentLeaveTime is
    // empty or names no moment (each of the latter with a Warn line naming the record), in the order
    // they were stored. Read a part at a time, each part one statement: outside a batch, other
    // statements may run and change rows between two parts. False when a read failed (the list may
    // then hold a part of the rows).
    [[nodiscard]] static bool queryOverdue(OverdueVisitorList& list, const std::string& time);
    // The RegisterStatus of the record with that id when queryOverdue would list it at `time`, ""
    // when it would not (or there is no such record); false when the read failed.
    [[nodiscard]] static bool overdueStatus(const std::string& visitorRecordId, const std::string& time,
                                            std::string& status);
    // Sets RegisterStatus to `status`, and UpdateTime and LeaveTime to `time`.
    [[nodiscard]] static bool updateRegisterStatus(const std::string& visitorRecordId, const std::string& status,
                                     const std::string& time);
    [[nodiscard]] static bool updateVisitTime(const std::string& visitorRecordId, const std::string& visitTime);
    [[nodiscard]] static bool updateAccessGroupGuid(const std::string& visitorRecordId, const std::string& accessGroupGuid);
    // `used`: a "registered" or "notRegister" row holds the group id inside its AccessGroupGuid.
    [[nodiscard]] static bool isAccessGroupUsed(bool& used, const std::string& accessGroupGuid);
    // The "registered" records whose AccessGroupGuid names group `accessGroupGuid` (one of its
    // ";"-separated ids), and, when `defaultGroup`, those without any group.
    [[nodiscard]] static bool queryRegisteredInGroup(std::vector<VisitorRecordInfo>& rows,
                                                     const std::string& accessGroupGuid, bool defaultGroup);
    // `id`: VisitorRecordID of the first row with that code and status; empty when there is none.
    [[nodiscard]] static bool queryIdByAuthCode(std::string& id, const std::string& authCode,
                                                const std::string& status);
    [[nodiscard]] static bool queryByAuthCode(std::vector<VisitorRecordInfo>& rows, const std::string& authCode);
    // Every row with that uuid, in the order they were stored; none for the empty uuid (no
    // statement runs).
    [[nodiscard]] static bool queryByUuid(std::vector<VisitorRecordInfo>& rows, const std::string& uuid);
    // The "registered" rows other than `exceptId` that hold `employeeNo` as their EmployeeNo or
    // `cardNo` as their CardNo (an empty number matches nothing), the one stored last first.
    [[nodiscard]] static bool queryRegisteredHolding(std::vector<VisitorRecordInfo>& rows, const std::string& employeeNo,
                                                     const std::string& cardNo, const std::string& exceptId);
    // One page of the rows the condition selects (false when the query failed); queryCount counts
    // them over all pages (-1 when the count cannot be read).
    [[nodiscard]] static bool queryPage(std::vector<VisitorRecordInfo>& rows, const VisitorRecordCondition& condition);
    static int32_t queryCount(const VisitorRecordCondition& condition);
    // The statements queryPage, queryCount and searchIds run for a condition, their values
    // appended to `params`.
    static std::string pageStatement(const VisitorRecordCondition& condition, RowKit::CSQLite3Params& params);
    static std::string countStatement(const VisitorRecordCondition& condition, RowKit::CSQLite3Params& params);
    static std::string searchIdsStatement(const VisitorSearchCondition& condition, RowKit::CSQLite3Params& params);
    // The page and count statements, each with its values bound to its "?" in order (for measuring
    // them against the bare engine).
    struct PageStatements {
        std::string page;
        RowKit::CSQLite3Params pageValues;
        std::string count;
        RowKit::CSQLite3Params countValues;
    };
    static PageStatements pageStatements(const VisitorRecordCondition& condition);
    // Every row the condition selects, in the table's row order; an empty condition selects every
    // row. False when a read failed.
    [[nodiscard]] static bool search(std::vector<VisitorRecordInfo>& rows, const VisitorSearchCondition& condition);
    // The row numbers (rowid) of the rows the condition selects, ascending, appended to `ids`: a
    // search's fixed set. False when the read failed (`ids` may then hold a part).
    [[nodiscard]] static bool searchIds(std::vector<int64_t>& ids, const VisitorSearchCondition& condition);
    // The rows with these row numbers (ascending) that are still stored, in that order, appended to
    // `rows`, and the row number of each to `positions`; the condition is not tested again. False
    // when a read failed (the lists may then hold a part).
    [[nodiscard]] static bool searchRows(std::vector<VisitorRecordInfo>& rows, std::vector<int64_t>& positions,
                                         const std::vector<int64_t>& ids);
    // Deletes the rows with these ids, in one batch; on a failure none is deleted.
    [[nodiscard]] static bool removeList(const std::vector<std::string>& visitorRecordIds);
    // Numeric value of every stored CardNo and of every card number in PermissionLedger (a text
    // without digits gives 0), in no order.
    [[nodiscard]] static bool queryAllCardNo(std::vector<int32_t>& cardNos);
    // EmployeeNo, respectively VisitorRecordID, of the first row with that uuid; empty when none.
    [[nodiscard]] static bool queryEmployeeNoByUuid(std::string& employeeNo, const std::string& uuid);
    [[nodiscard]] static bool queryIdByUuid(std::string& id, const std::string& uuid);
    // Keeps `signOff` on the "notRegister" record `visitorRecordId` (in place of one kept before);
    // a record of another status is left as it is.
    [[nodiscard]] static bool keepSignOff(const std::string& visitorRecordId, const KeptSignOff& signOff);
    // The sign-off kept on record `visitorRecordId`; left as it was when there is no such record.
    [[nodiscard]] static bool queryKeptSignOff(KeptSignOff& signOff, const std::string& visitorRecordId);
    // The moment the booking of record `visitorRecordId` was made, as insertBookings stored it;
    // empty for a record stored otherwise (a walk-in, a booking stored before the moment was
    // kept) and when there is no such record.
    [[nodiscard]] static bool queryBookingMadeTime(std::string& madeTime, const std::string& visitorRecordId);
    // Rows whose last permission download failed on some or all devices (DownloadResult >= 2).
    // False when the query failed.
    [[nodiscard]] static bool queryDownloadFailed(std::vector<VisitorRecordInfo>& rows);
    // Numeric value of every stored EmployeeNo and of every employee number in PermissionLedger.
    [[nodiscard]] static bool queryAllEmployeeNo(std::vector<int32_t>& employeeNos);
    // Writes the row over the stored rows with its VisitorRecordID, else with its AuthCode, else
    // with its Uuid; nothing when all three are empty. The columns written depend on the key.
    [[nodiscard]] static bool update(const VisitorRecordInfo& row);
    // By VisitorRecordID: State, LeaveTime, UpdateTime, RegisterStatus. Else by Uuid: the
    // terminal's data (not VisitReasonID, EmployeeNo, CardNo). Nothing when both are empty.
    [[nodiscard]] static bool updateState(const VisitorRecordInfo& row);
};

// The visitor-record facade: Keel::CSingleton<VisitorRecordManager>::Instance(). Holds no state;
// each method forwards to VisitorRecordSession.
class VisitorRecordManager : public Keel::CNoncopyable {
public:
    [[nodiscard]] bool addVisitorRecord(const VisitorRecordInfo& row);
    [[nodiscard]] bool addVisitorRecords(const std::vector<VisitorRecordInfo>& rows);
    [[nodiscard]] bool modifyVisitorRecord(const VisitorRecordInfo& row);
    [[nodiscard]] bool updateVisitorRecordStatus(const VisitorRecordInfo& row);
    [[nodiscard]] bool deleteVisitorRecord(const std::vector<std::string>& visitorRecordIds);
    [[nodiscard]] bool queryByAuthCodeAndStatus(std::string& id, const std::string& authCode,
                                                const std::string& status);
    [[nodiscard]] bool queryByAuthCode(std::vector<VisitorRecordInfo>& rows, const std::string& authCode);

private:
    friend class Keel::CSingleton<VisitorRecordManager>;
    VisitorRecordManager() = default;
    ~VisitorRecordManager() = default;
};

// The smallest card number from 1000000000 upward, respectively employee number from 1000010000
// upward, that no stored visitor record holds and no controller may still hold for a visitor
// (PermissionLedger), in decimal. Employee numbers start above
// 1000000000 + 9999, the numbers of the appointments' visitors (1000000000 + their code), so the
// two never collide. Nothing is reserved: a number is taken once a row holding it is stored.
// Nor is a number that a row of any table of SchemaShift::personNumberHolders() holds. Each is
// found from its kind's floor (table FreeNumberFloor) through the column's index, never by
// reading every record. False (`number` untouched) when the numbers in use cannot be read.
[[nodiscard]] bool newCardNo(std::string& number);
[[nodiscard]] bool newEmployeeNo(std::string& number);

// Gives the "registered" record `visitorRecordId` the numbers a live registration gives a visitor
// who has none: a card number when it has none (`cardNo` when not empty, else newCardNo's) and an
// employee number when it has none (newEmployeeNo's), stored in one batch (the caller's, when one
// is open). `numbered`: the record took a number. A record of another status, one that has both
// numbers, or the empty id, is left as it is. False when a read or the write failed.
[[nodiscard]] bool numberRegisteredVisit(const std::string& visitorRecordId, const std::string& cardNo,
                                         bool& numbered);

// The smallest number from `first` upward, from the floor of kind `column` ("CardNo" or
// "EmployeeNo") on, that no row of the `holders` tables holds in its `column` (read as leading
// digits); raises the floor when it passed many held numbers. Every table of `holders` has the
// column indexed and the floor triggers of SchemaShift::numberFloorTriggers.
[[nodiscard]] bool smallestFreeNumber(std::string& number, const std::string& column, int64_t first,
                                      const std::vector<std::string>& holders);

}  // namespace visitorserver
