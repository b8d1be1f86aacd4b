#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "keel/Singleton.h"

namespace visitorserver {

// One row of table Appointment: a visit registered in advance. Each field carries the column of
// the same name.
struct AppointmentInfo {
    std::string AppointmentID;  // GUID; also the VisitorRecordID of the appointment's visitor record
    std::string Name;
    int32_t Gender = 0;
    std::string Phone;
    std::string VisitExpectTime;
    std::string LeaveExpectTime;
    std::string VisitReason;
    std::string VisitReasonID;
    std::string ReceptionistID;
    std::string ReceptionistName;
    std::string ReceptionistDepartment;
    std::string AccessPointGroupID;  // access-point group ids joined with ";"
    int32_t AccompanyingPersonnelNumber = 0;
    int32_t IdentityType = 0;
    std::string IdentityCode;
    std::string PlateCode;
    std::string Company;
    std::string Belongings;
    std::string Address;
    std::string Remark;
    std::string AuthCode;  // "0000" to "9999"; empty when no code was free
};

// One page of a paged read; page numbers start at 1. The page reads `pageSize` rows from offset
// (pageNo - 1) * pageSize, within the bounds of PageBounds.h (a page number below 1 reads page
// 1, a page size is cut to 0 to kMaxPageSize).
struct AppointmentPage {
    int32_t pageSize = 0;
    int32_t pageNo = 0;
};

// The statements of table Appointment, on the shared connection. Stateless and lock-free. A write
// gives true only when it was stored; a read gives false when it failed (its rows are then not
// the table's). Lists are the caller's: functions append and never clear them.
class AppointmentSession {
public:
    [[nodiscard]] static bool insert(const AppointmentInfo& row);
    // All rows in one batch, in list order; on a failure none is stored.
    [[nodiscard]] static bool insertList(const std::vector<AppointmentInfo>& rows);
    // Every row, in the order the database returns them.
    [[nodiscard]] static bool queryAll(std::vector<AppointmentInfo>& rows);
    // One page of rows, unordered; pageSize 0 reads none.
    [[nodiscard]] static bool queryPage(std::vector<AppointmentInfo>& rows, const AppointmentPage& page);
    // A row as listed, with the name of its visit reason as table VisitReason holds it now (empty
    // when no reason has its id), read by the same query.
    using OnListed = std::function<void(AppointmentInfo&& row, const std::string& visitReasonName)>;
    // Every row, respectively one page, handed to `onRow` one by one as the one query reads them.
    [[nodiscard]] static bool listAll(const OnListed& onRow);
    [[nodiscard]] static bool listPage(const AppointmentPage& page, const OnListed& onRow);
    // The number of rows; -1 when the count cannot be read.
    static int32_t queryCount();
    // The number of rows and the bytes of all their stored texts, read by one query without
    // reading the rows themselves; false when it failed.
    [[nodiscard]] static bool queryListedSize(int64_t& rows, int64_t& textBytes);
    // The numeric value of every stored code, in row order; an empty code gives 0.
    [[nodiscard]] static bool queryAllAuthCode(std::vector<int32_t>& codes);
    // Rewrites the row with row.AppointmentID, all but its AuthCode; an unknown id changes nothing.
    [[nodiscard]] static bool update(const AppointmentInfo& row);
    // Deletes the rows with these ids, in one batch; on a failure none is deleted.
    [[nodiscard]] static bool removeList(const std::vector<std::string>& appointmentIds);
    [[nodiscard]] static bool removeByAuthCode(const std::string& authCode);
    // `used`: some row's AccessPointGroupID holds the group id anywhere in its text.
    [[nodiscard]] static bool isAccessPointGroupUsed(bool& used, const std::string& groupId);
    // Appends the AuthCode text of every row whose id is listed; no statement for an empty list.
    [[nodiscard]] static bool queryAuthCodeByIds(std::vector<std::string>& authCodes,
                                                  const std::vector<std::string>& appointmentIds);
    // Appends (AppointmentID, AuthCode) of every row whose id is listed; false when a query failed.
    [[nodiscard]] static bool queryIdsAndAuthCodes(std::vector<std::pair<std::string, std::string>>& found,
                                     const std::vector<std::string>& appointmentIds);
};

// The appointment facade: Keel::CSingleton<AppointmentManager>::Instance(). Owns the pool of free
// authorization codes (the values 0 to 9999 that no stored appointment holds), built from the
// table when the instance is created; the pool lives in memory only. The pool operations are
// serialised by one mutex and may be called from any thread; the mutex is never held while a
// statement runs or waits for the connection, so a code is taken before a batch opens and given
// back after it has ended.
class AppointmentManager : public Keel::CNoncopyable {
public:
    // Rebuilds the pool: every value 0 to 9999 except the codes stored in the table. When the codes
    // cannot be read the pool is not built (false): it holds no code until a later build reads
    // them, so no code is ever handed out as free on a failed read.
    [[nodiscard]] bool initAuthCodePool();
    // True when the pool is built, building it now (initAuthCodePool) when it is not. Called
    // before codes are taken: false means the table's codes cannot be read.
    [[nodiscard]] bool ensureAuthCodePool();
    // Takes a code at random from the pool, as four digits ("0042"); empty when the pool is empty.
    std::string allocAuthCode();
    // Gives a code back to the pool. A text that does not start with a digit (the empty text), a
    // value outside 0 to 9999 or one the pool already holds frees nothing. The pool never holds a
    // code twice; that no live appointment holds a free code rests on the callers, which give a
    // code back only after the batch that deleted its row has committed (deleteAppointments,
    // deleteAppointmentByAuthCode's `removed`, removeAppointmentsInBatch). Rows stored with an
    // empty code hold no code.
    void releaseAuthCode(const std::string& authCode);
    void releaseAuthCodes(const std::vector<std::string>& authCodes);

    [[nodiscard]] bool addAppointments(const std::vector<AppointmentInfo>& rows);
    [[nodiscard]] bool queryAppointments(std::vector<AppointmentInfo>& rows);
    [[nodiscard]] bool queryAppointmentPage(std::vector<AppointmentInfo>& rows, const AppointmentPage& page);
    [[nodiscard]] bool modifyAppointment(const AppointmentInfo& row);
    // What else a deletion writes in its batch, given the ids that had an appointment row; false
    // undoes the whole batch.
    using AlsoInBatch = std::function<bool(const std::set<std::string>& found)>;
    // Reads the codes of these ids and deletes their rows in one batch, with what `alsoInBatch`
    // writes; once that batch has committed, the codes of the rows it deleted go back to the
    // pool. True when it committed. A row that was not deleted (gone already, or the batch failed)
    // frees nothing, so two deletions of one appointment free its code once.
    [[nodiscard]] bool deleteAppointments(const std::vector<std::string>& appointmentIds, const AlsoInBatch& alsoInBatch = nullptr);
    // The deletion of deleteAppointments for a caller that writes more in the same batch: runs in
    // the caller's open batch and appends the codes of the rows it deleted to `codes`; false when
    // a statement failed (the caller's batch is then undone). The caller gives `codes` back with
    // releaseAuthCodes only once its batch has committed.
    [[nodiscard]] bool removeAppointmentsInBatch(const std::vector<std::string>& appointmentIds, std::vector<std::string>& codes);
    // Deletes the appointments with this code in one batch (joining the caller's open batch);
    // `removed` tells whether that batch found a row to delete. The empty code names no
    // appointment: nothing is deleted. Frees no code: the caller frees it once its batch has
    // committed, and only when `removed`.
    [[nodiscard]] bool deleteAppointmentByAuthCode(const std::string& authCode, bool& removed);
    [[nodiscard]] bool queryAuthCodes(std::vector<std::string>& authCodes, const std::vector<std::string>& appointmentIds);

private:
    friend class Keel::CSingleton<AppointmentManager>;
    AppointmentManager();
    ~AppointmentManager() = default;

    // Appends a freed value unless it is out of range or already free. Caller holds mutex_.
    void releaseLocked(int32_t code);

    std::mutex mutex_;
    std::vector<int32_t> pool_;  // guarded by mutex_; in the order the codes became free
    bool built_ = false;         // guarded by mutex_: pool_ was built from a read of the table
};

}  // namespace visitorserver
