#include "DatabaseSession/VisitorRecordSession.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <unordered_set>

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"
#include "DatabaseSession/PageBounds.h"
#include "JSONStruct/StringConvert.h"
#include "keel/Log.h"
#include "keel/TimeUtil.h"
#include "rowkit/StoredMoment.h"
#include "schemashift/SchemaSteps.h"

namespace visitorserver {

namespace {

using Info = VisitorRecordInfo;

// The 36 columns in the order of the table.
const RowColumnMap<Info> kRecordColumns("VisitorRecord", {
    {"VisitorRecordID", &Info::VisitorRecordID},
    {"Uuid", &Info::Uuid},
    {"MasterVisitorUuid", &Info::MasterVisitorUuid},
    {"Name", &Info::Name},
    {"Gender", &Info::Gender},
    {"Phone", &Info::Phone},
    {"State", &Info::State},
    {"VisitTime", &Info::VisitTime},
    {"LeaveTime", &Info::LeaveTime},
    {"VisitReasonID", &Info::VisitReasonID},
    {"VisitReason", &Info::VisitReason},
    {"ReceptionistID", &Info::ReceptionistID},
    {"AccompanyingPersonnelNumber", &Info::AccompanyingPersonnelNumber},
    {"IdentityType", &Info::IdentityType},
    {"IdentityCode", &Info::IdentityCode},
    {"PlateCode", &Info::PlateCode},
    {"Company", &Info::Company},
    {"Belongings", &Info::Belongings},
    {"Remark", &Info::Remark},
    {"AuthCode", &Info::AuthCode},
    {"CardNo", &Info::CardNo},
    {"ORCodeEnabled", &Info::ORCodeEnabled},
    {"RegisterType", &Info::RegisterType},
    {"RegisterStatus", &Info::RegisterStatus},
    {"EmployeeNo", &Info::EmployeeNo},
    {"AppointmentVisitTime", &Info::AppointmentVisitTime},
    {"AppointmentLeaveTime", &Info::AppointmentLeaveTime},
    {"AccessGroupGuid", &Info::AccessGroupGuid},
    {"DownloadResult", &Info::DownloadResult},
    {"ImageSize", &Info::ImageSize},
    {"FaceImageUrl", &Info::FaceImageUrl},
    {"UpdateTime", &Info::UpdateTime},
    {"Address", &Info::Address},
    {"ReceptionistName", &Info::ReceptionistName},
    {"ReceptionistDepartment", &Info::ReceptionistDepartment},
    {"AuthType", &Info::AuthType},
});

// The columns that update writes over the record chosen by its id; LeaveTime stays.
const std::vector<const char*> kUpdateByIdColumns = {
    "Name", "Gender", "Phone", "State", "VisitTime", "AppointmentVisitTime", "AppointmentLeaveTime",
    "AccessGroupGuid", "VisitReasonID", "VisitReason", "ReceptionistID", "AccompanyingPersonnelNumber",
    "IdentityType", "IdentityCode", "PlateCode", "Company", "Belongings", "Address", "Remark", "FaceImageUrl",
    "UpdateTime", "ReceptionistName", "ReceptionistDepartment", "RegisterStatus", "EmployeeNo", "CardNo", "Uuid",
    "AuthType"};
// The columns that update writes over the records chosen by uuid; chosen by authorization code,
// they also take the row's Uuid. FaceImageUrl and AuthType stay.
const std::vector<const char*> kUpdateByUuidColumns = {
    "Name", "Gender", "Phone", "State", "VisitTime", "LeaveTime", "AppointmentVisitTime", "AppointmentLeaveTime",
    "AccessGroupGuid", "VisitReasonID", "VisitReason", "ReceptionistID", "AccompanyingPersonnelNumber",
    "IdentityType", "IdentityCode", "PlateCode", "Company", "Belongings", "Address", "Remark", "UpdateTime",
    "ReceptionistName", "ReceptionistDepartment", "RegisterStatus", "EmployeeNo", "CardNo"};
// The columns that updateState writes, chosen by id, respectively by uuid.
const std::vector<const char*> kStateByIdColumns = {"State", "LeaveTime", "UpdateTime", "RegisterStatus"};
const std::vector<const char*> kStateByUuidColumns = {
    "Name", "Gender", "Phone", "State", "VisitTime", "LeaveTime", "AppointmentVisitTime", "AppointmentLeaveTime",
    "AccessGroupGuid", "VisitReason", "ReceptionistID", "AccompanyingPersonnelNumber", "IdentityType",
    "IdentityCode", "PlateCode", "Company", "Belongings", "Address", "Remark", "UpdateTime", "ReceptionistName",
    "ReceptionistDepartment", "RegisterStatus"};

// The numeric value of each row's `column` (leading digits, 0 without). False when the query
// failed.
bool queryNumbers(std::vector<int32_t>& numbers, const std::string& column, const std::string& sql)
{
    RowKit::CSQLite3Recordset records;
    if (!database().execute(sql, records)) {
        return false;
    }
    for (; !records.IsEOF(); records.Next()) {
        numbers.push_back(stringToInt(records.GetString(column)));
    }
    return true;
}

// Builds a WHERE part clause by clause: the first clause after WHERE, the others after AND.
class WhereClause {
public:
    void add(const std::string& clause) { text_ += (text_.empty() ? " WHERE " : " AND ") + clause; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// One time range of the page filter: only with both ends, both ends included, compared as the
// moments the texts name, on the column that holds the moment of each stored text (indexed, kept
// by the database at every write: VisitInstant, LeaveInstant; NULL where the text names none).
// A range with an end that names no moment holds nothing (the routes refuse such ends before they
// get here).
void addTimeRange(WhereClause& where, RowKit::CSQLite3Params& params, const char* instantColumn,
                  const std::string& begin, const std::string& end)
{
    if (begin.empty() || end.empty()) {
        return;
    }
    time_t from = 0;
    time_t to = 0;
    if (!Keel::TimeUtil::ReadMoment(begin, from) || !Keel::TimeUtil::ReadMoment(end, to)) {
        where.add("0");
        return;
    }
    where.add(std::string(instantColumn) + " BETWEEN ? AND ?");
    params.push_back(static_cast<int64_t>(from));
    params.push_back(static_cast<int64_t>(to));
}

// The WHERE part shared by the page and its count.
std::string pageFilter(const VisitorRecordCondition& condition, RowKit::CSQLite3Params& params)
{
    WhereClause where;
    if (!condition.name.empty()) {
        where.add("Name LIKE '%' || ? || '%'");
        params.push_back(condition.name);
    }
    if (!condition.registerStatus.empty() && condition.registerStatus != "All") {
        where.add("RegisterStatus = ?");
        params.push_back(condition.registerStatus);
    }
    addTimeRange(where, params, "VisitInstant", condition.visitBeginTime, condition.visitEndTime);
    addTimeRange(where, params, "LeaveInstant", condition.leaveBeginTime, condition.leaveEndTime);
    return where.text();
}

bool runUpdate(const Info& row, const std::vector<const char*>& columns, const char* key)
{
    return kRecordColumns.update(database(), row, columns, {key});
}

constexpr int64_t kFirstCardNo = 1000000000;
constexpr int64_t kFirstEmployeeNo = 1000010000;  // above 1000000000 + any appointment code

// Numbers a lookup passes over before it raises its kind's floor (a write): a few taken numbers
// above the floor cost less to step over than a write each time.
constexpr int64_t kRaiseFloorAfter = 32;

}  // namespace

namespace {

// The moments of the three times, stored with the row (the triggers that keep them for other
// writers then leave it alone).
const std::vector<RowColumnMap<Info>::Derived> kMoments = {
    {"VisitInstant", "VisitTime", RowKit::momentSql},
    {"LeaveInstant", "LeaveTime", RowKit::momentSql},
    {"UpdateInstant", "UpdateTime", RowKit::momentSql},
};

// kMoments, and the moment a booking was made: the UpdateTime its record is stored with.
const std::vector<RowColumnMap<Info>::Derived> kBookingColumns = [] {
    std::vector<RowColumnMap<Info>::Derived> columns = kMoments;
    columns.push_back({"BookingMadeTime", "UpdateTime", [](const std::string& value) { return value; }});
    return columns;
}();

// The rows in one batch, each inserted with the `derived` columns.
bool insertRows(const std::vector<VisitorRecordInfo>& rows, const std::vector<RowColumnMap<Info>::Derived>& derived)
{
    return CDatabaseConn::runBatch([&] {
        return std::all_of(rows.begin(), rows.end(),
                           [&](const VisitorRecordInfo& row) { return kRecordColumns.insert(database(), row, derived); });
    });
}

}  // namespace

bool VisitorRecordSession::insert(const VisitorRecordInfo& row)
{
    return kRecordColumns.insert(database(), row, kMoments);
}

bool VisitorRecordSession::insertList(const std::vector<VisitorRecordInfo>& rows)
{
    return insertRows(rows, kMoments);
}

bool VisitorRecordSession::insertBookings(const std::vector<VisitorRecordInfo>& rows)
{
    return insertRows(rows, kBookingColumns);
}

bool VisitorRecordSession::queryById(VisitorRecordInfo& row, const std::string& visitorRecordId)
{
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT* FROM VisitorRecord WHERE VisitorRecordID = ?", {visitorRecordId}, records)) {
        return false;
    }
    if (!records.IsEOF()) {
        kRecordColumns.read(records, row);
    }
    return true;
}

bool VisitorRecordSession::updateVisitTime(const std::string& visitorRecordId, const std::string& visitTime)
{
    Info row;
    row.VisitorRecordID = visitorRecordId;
    row.VisitTime = visitTime;
    return runUpdate(row, {"VisitTime"}, "VisitorRecordID");
}

bool VisitorRecordSession::updateDownloadResult(const std::string& visitorRecordId, int32_t result)
{
    Info row;
    row.VisitorRecordID = visitorRecordId;
    row.DownloadResult = result;
    return runUpdate(row, {"DownloadResult"}, "VisitorRecordID");
}

namespace {

// Entries of the status index that one statement of the overdue scan reads: between two of them
// the connection serves other statements, so a scan of many visitors keeps no request waiting for
// its whole length.
constexpr int32_t kOverdueReadRows = 2000;

// The statuses of visitors who are expected or present, the ones the check-out signs off.
const char* const kPresentStatuses[] = {"registered", "notRegister"};

bool isPresentStatus(const std::string& status)
{
    return std::find(std::begin(kPresentStatuses), std::end(kPresentStatuses), status) != std::end(kPresentStatuses);
}

// Whether a visitor with leave time `leaveTime` is due at moment `at`: the time is empty, names no
// moment (`noTime` then true), or names one not after `at`.
bool leaveTimeDue(const std::string& leaveTime, time_t at, bool& noTime)
{
    time_t leave = 0;
    noTime = !leaveTime.empty() && !Keel::TimeUtil::ReadMoment(leaveTime, leave);
    return leaveTime.empty() || noTime || leave <= at;
}

}  // namespace

bool VisitorRecordSession::queryOverdue(OverdueVisitorList& list, const std::string& time)
{
    time_t at = 0;
    if (!Keel::TimeUtil::ReadMoment(time, at)) {
        LOG_ERROR("The check-out time [%s] is no time; no visitor is overdue.", time.c_str());
        return true;
    }
    // The stored leave times are texts in whatever form their writers gave, so the database
    // selects by status only and each leave time is compared here as the moment it names. The
    // status, the leave time and the row's place come from the status index alone (no page of the
    // table is read), each compared as the engine reads it, in index order and kOverdueReadRows
    // entries per statement, each statement going on after the last entry of the one before; the
    // ids of the overdue ones only are read then, in the order stored.
    struct Overdue {
        int64_t rowid;
        std::string status;
        bool noTime;  // the leave time names no moment
    };
    std::vector<Overdue> found;
    for (const char* status : kPresentStatuses) {
        std::string lastLeave;
        int64_t lastRowid = 0;
        int32_t read = 0;
        const auto onRow = [&](const RowKit::CSQLite3Row& row) {
            ++read;
            lastRowid = std::stoll(row.GetString(0));
            lastLeave = row.GetString(1);
            bool noTime = false;
            if (leaveTimeDue(lastLeave, at, noTime)) {
                found.push_back({lastRowid, status, noTime});
            }
        };
        // Rows without a leave time have no place in the order below.
        if (!database().executeEach("SELECT rowid, AppointmentLeaveTime FROM VisitorRecord "
                                    "WHERE RegisterStatus = ? AND AppointmentLeaveTime IS NULL",
                                    {status}, onRow)) {
            return false;
        }
        read = 0;
        if (!database().executeEach("SELECT rowid, AppointmentLeaveTime FROM VisitorRecord "
                                    "WHERE RegisterStatus = ? AND AppointmentLeaveTime IS NOT NULL "
                                    "ORDER BY AppointmentLeaveTime, rowid LIMIT ?",
                                    {status, kOverdueReadRows}, onRow)) {
            return false;
        }
        // Each further statement starts after the last entry read: first the entries of its leave
        // time with a later row number, then those of later leave times. Both are searches of the
        // index (no statement passes over entries read before, also when thousands share a time).
        while (read == kOverdueReadRows) {
            read = 0;
            if (!database().executeEach("SELECT rowid, AppointmentLeaveTime FROM VisitorRecord "
                                        "WHERE RegisterStatus = ? AND AppointmentLeaveTime = ? AND rowid > ? "
                                        "ORDER BY rowid LIMIT ?",
                                        {status, lastLeave, lastRowid, kOverdueReadRows}, onRow)) {
                return false;
            }
            if (read == kOverdueReadRows) {
                continue;
            }
            const std::string before = lastLeave;
            const int64_t beforeRowid = lastRowid;
            read = 0;
            if (!database().executeEach("SELECT rowid, AppointmentLeaveTime FROM VisitorRecord "
                                        "WHERE RegisterStatus = ? AND AppointmentLeaveTime > ? "
                                        "ORDER BY AppointmentLeaveTime, rowid LIMIT ?",
                                        {status, before, kOverdueReadRows}, onRow)) {
                return false;
            }
            if (lastRowid == beforeRowid && lastLeave == before) {
                break;  // no step forward: leave times stored as blobs, which read back as texts
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Overdue& a, const Overdue& b) { return a.rowid < b.rowid; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Overdue& a, const Overdue& b) { return a.rowid == b.rowid; }),
                found.end());
    for (const Overdue& entry : found) {
        std::string id;
        if (!database().firstText(id, "VisitorRecordID", "SELECT VisitorRecordID FROM VisitorRecord WHERE rowid = ?",
                       {entry.rowid})) {
            return false;
        }
        if (entry.noTime) {
            LOG_WARN("Visitor record [%s] has an appointment leave time that is no time; it counts as empty.",
                     id.c_str());
        }
        list.emplace_back(entry.status, id);
    }
    return true;
}

bool VisitorRecordSession::overdueStatus(const std::string& visitorRecordId, const std::string& time,
                                         std::string& status)
{
    status.clear();
    time_t at = 0;
    if (!Keel::TimeUtil::ReadMoment(time, at)) {
        return true;
    }
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT RegisterStatus, AppointmentLeaveTime FROM VisitorRecord WHERE VisitorRecordID = ?",
                            {visitorRecordId}, records)) {
        return false;
    }
    bool noTime = false;
    if (!records.IsEOF() && isPresentStatus(records.GetString(0)) && leaveTimeDue(records.GetString(1), at, noTime)) {
        status = records.GetString(0);
    }
    return true;
}

bool VisitorRecordSession::updateRegisterStatus(const std::string& visitorRecordId, const std::string& status,
                                                const std::string& time)
{
    Info row;
    row.VisitorRecordID = visitorRecordId;
    row.RegisterStatus = status;
    row.UpdateTime = time;
    row.LeaveTime = time;
    return runUpdate(row, {"RegisterStatus", "UpdateTime", "LeaveTime"}, "VisitorRecordID");
}

bool VisitorRecordSession::updateAccessGroupGuid(const std::string& visitorRecordId,
                                                 const std::string& accessGroupGuid)
{
    Info row;
    row.VisitorRecordID = visitorRecordId;
    row.AccessGroupGuid = accessGroupGuid;
    return runUpdate(row, {"AccessGroupGuid"}, "VisitorRecordID");
}

bool VisitorRecordSession::isAccessGroupUsed(bool& used, const std::string& accessGroupGuid)
{
    return database().returnsAny(used,
                    "SELECT VisitorRecordID FROM VisitorRecord WHERE AccessGroupGuid LIKE '%' || ? || '%' "
                    "AND (RegisterStatus = 'registered' OR RegisterStatus = 'notRegister') LIMIT 1",
                    {accessGroupGuid});
}

bool VisitorRecordSession::queryRegisteredInGroup(std::vector<VisitorRecordInfo>& rows,
                                                  const std::string& accessGroupGuid, bool defaultGroup)
{
    return kRecordColumns.select(database(),
                                 "SELECT* FROM VisitorRecord WHERE RegisterStatus = 'registered' "
                                 "AND (instr(';' || ifnull(AccessGroupGuid, '') || ';', ';' || ? || ';') > 0 "
                                 "OR (? AND ifnull(AccessGroupGuid, '') = ''))",
                                 {accessGroupGuid, defaultGroup ? 1 : 0}, rows);
}

bool VisitorRecordSession::queryIdByAuthCode(std::string& id, const std::string& authCode, const std::string& status)
{
    return database().firstText(id, "VisitorRecordID", "SELECT* FROM VisitorRecord WHERE AuthCode = ? AND RegisterStatus = ?",
                     {authCode, status});
}

bool VisitorRecordSession::queryByAuthCode(std::vector<VisitorRecordInfo>& rows, const std::string& authCode)
{
    return kRecordColumns.select(database(), "SELECT* FROM VisitorRecord WHERE AuthCode = ?", {authCode}, rows);
}

bool VisitorRecordSession::queryByUuid(std::vector<VisitorRecordInfo>& rows, const std::string& uuid)
{
    if (uuid.empty()) {
        return true;
    }
    return kRecordColumns.select(database(), "SELECT* FROM VisitorRecord WHERE Uuid = ? ORDER BY rowid", {uuid}, rows);
}

bool VisitorRecordSession::queryRegisteredHolding(std::vector<VisitorRecordInfo>& rows, const std::string& employeeNo,
                                                  const std::string& cardNo, const std::string& exceptId)
{
    // The rows of either number through its own index, not every registered row.
    return kRecordColumns.select(database(),
                                 "SELECT* FROM VisitorRecord WHERE rowid IN (SELECT rowid FROM VisitorRecord WHERE "
                                 "EmployeeNo = ? AND ? <> '' UNION SELECT rowid FROM VisitorRecord WHERE CardNo = ? AND "
                                 "? <> '') AND +RegisterStatus = 'registered' AND +VisitorRecordID <> ? ORDER BY rowid DESC",
                                 {employeeNo, employeeNo, cardNo, cardNo, exceptId}, rows);
}

std::string VisitorRecordSession::pageStatement(const VisitorRecordCondition& condition, RowKit::CSQLite3Params& params)
{
    const std::string where = pageFilter(condition, params);
    params.push_back(pageOffset(condition.pageNo, condition.pageSize));
    params.push_back(boundedPageSize(condition.pageSize));
    const bool anyStatus = condition.registerStatus.empty() || condition.registerStatus == "All";
    const bool anyVisit = condition.visitBeginTime.empty() || condition.visitEndTime.empty();
    const bool anyLeave = condition.leaveBeginTime.empty() || condition.leaveEndTime.empty();
    if (!condition.name.empty() && anyStatus && anyVisit && anyLeave) {
        // A part of the name cannot be sought: the names' index is read whole (a small part of the
        // table's pages), and the table only for the page's rows.
        return "SELECT* FROM VisitorRecord WHERE rowid IN (SELECT rowid FROM VisitorRecord INDEXED BY "
               "VisitorRecordByName" + where + " LIMIT ?, ?)";
    }
    return "SELECT* FROM VisitorRecord" + where + " LIMIT ?, ?";
}

std::string VisitorRecordSession::countStatement(const VisitorRecordCondition& condition,
                                                 RowKit::CSQLite3Params& params)
{
    return "SELECT COUNT(*) FROM VisitorRecord" + pageFilter(condition, params);
}

VisitorRecordSession::PageStatements VisitorRecordSession::pageStatements(const VisitorRecordCondition& condition)
{
    PageStatements statements;
    statements.page = pageStatement(condition, statements.pageValues);
    statements.count = countStatement(condition, statements.countValues);
    return statements;
}

bool VisitorRecordSession::queryPage(std::vector<VisitorRecordInfo>& rows, const VisitorRecordCondition& condition)
{
    RowKit::CSQLite3Params params;
    const std::string sql = pageStatement(condition, params);
    return kRecordColumns.select(database(), sql, params, rows);
}

int32_t VisitorRecordSession::queryCount(const VisitorRecordCondition& condition)
{
    RowKit::CSQLite3Params params;
    const std::string sql = countStatement(condition, params);
    RowKit::CSQLite3Recordset records;
    if (!database().execute(sql, params, records)) {
        return -1;
    }
    return records.IsEOF() ? 0 : records.GetInt(0);
}

namespace {

// The WHERE part of the terminal's search (WHERE or AND before each clause), its values appended
// to `params`.
WhereClause searchFilter(const VisitorSearchCondition& condition, RowKit::CSQLite3Params& params)
{
    WhereClause where;
    // A uuid, a code or a card seeks its own index; the statuses and the range then only narrow
    // what it found ("+" keeps the engine from seeking them instead).
    const bool sharper = !condition.uuid.empty() || !condition.authCode.empty() || !condition.cardNo.empty();
    const std::string unsought = sharper ? "+" : "";
    const auto addEqual = [&](const char* column, const std::string& value) {
        if (!value.empty()) {
            where.add(std::string(column) + " = ?");
            params.push_back(value);
        }
    };
    addEqual("Uuid", condition.uuid);
    addEqual("AuthCode", condition.authCode);
    addEqual("IdentityCode", condition.IDNum);
    if (!condition.phoneNo.empty()) {
        // A literal suffix: "%" and "_" in the terminal's text are characters, not wildcards.
        where.add("substr(Phone, -length(?)) = ?");
        params.push_back(condition.phoneNo);
        params.push_back(condition.phoneNo);
    }
    addEqual("CardNo", condition.cardNo);
    if (!condition.registerStatus.empty()) {
        where.add(unsought + "RegisterStatus IN (" + sqlPlaceholders(condition.registerStatus.size()) + ")");
        params.insert(params.end(), condition.registerStatus.begin(), condition.registerStatus.end());
    }
    // Each end alone narrows the search, compared as the moment it names with the moment the
    // stored UpdateTime names (UpdateInstant, indexed, kept by the database at every write); an end
    // that names no moment holds nobody.
    const auto addEnd = [&](const std::string& end, const char* comparison) {
        if (end.empty()) {
            return;
        }
        time_t at = 0;
        if (!Keel::TimeUtil::ReadMoment(end, at)) {
            where.add("0");
            return;
        }
        where.add(unsought + "UpdateInstant" + comparison + "?");
        params.push_back(static_cast<int64_t>(at));
    };
    addEnd(condition.startTime, " >= ");
    addEnd(condition.endTime, " <= ");
    return where;
}

// Ids that one statement of searchRows names (the engine takes at most 999 values).
constexpr size_t kSearchRowsPerRead = 500;

}  // namespace

bool VisitorRecordSession::search(std::vector<VisitorRecordInfo>& rows, const VisitorSearchCondition& condition)
{
    std::vector<int64_t> ids;
    std::vector<int64_t> positions;
    return searchIds(ids, condition) && searchRows(rows, positions, ids);
}

std::string VisitorRecordSession::searchIdsStatement(const VisitorSearchCondition& condition,
                                                     RowKit::CSQLite3Params& params)
{
    const WhereClause where = searchFilter(condition, params);
    // A status list without a sharper criterion (uuid, code, card: each has an index of its own)
    // seeks the statuses, and the range when there is one, in the index of the status and the
    // update moment (the engine would take one that also holds other times and a name).
    const bool byStatus = !condition.registerStatus.empty() && condition.uuid.empty() &&
                          condition.authCode.empty() && condition.cardNo.empty();
    return std::string("SELECT rowid FROM VisitorRecord") +
           (byStatus ? " INDEXED BY VisitorRecordByStatusAndUpdateInstant" : "") + where.text();
}

bool VisitorRecordSession::searchIds(std::vector<int64_t>& ids, const VisitorSearchCondition& condition)
{
    RowKit::CSQLite3Params params;
    const std::string sql = searchIdsStatement(condition, params);
    // One pass in whatever order the engine finds them, then one sort of the numbers here.
    const size_t first = ids.size();
    const bool read = database().executeEach(sql, params, [&](const RowKit::CSQLite3Row& row) {
        ids.push_back(row.GetInt64(0));
    });
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end());
    return read;
}

bool VisitorRecordSession::searchRows(std::vector<VisitorRecordInfo>& rows, std::vector<int64_t>& positions,
                                      const std::vector<int64_t>& ids)
{
    for (size_t from = 0; from < ids.size(); from += kSearchRowsPerRead) {
        // Every statement names kSearchRowsPerRead ids (the last repeats its last id), so that
        // one kept statement serves every read.
        RowKit::CSQLite3Params params;
        for (size_t i = 0; i < kSearchRowsPerRead; ++i) {
            params.push_back(ids[std::min(from + i, ids.size() - 1)]);
        }
        static const std::string sql = "SELECT rowid AS SearchRowId, * FROM VisitorRecord WHERE rowid IN (" +
                                       sqlPlaceholders(kSearchRowsPerRead) + ") ORDER BY rowid";
        const bool read = kRecordColumns.each(database(), sql, params,
                                              [&](VisitorRecordInfo&& row, const RowKit::CSQLite3Row& source) {
                                                  positions.push_back(source.GetInt64(0));
                                                  rows.push_back(std::move(row));
                                              });
        if (!read) {
            return false;
        }
    }
    return true;
}

bool VisitorRecordSession::removeList(const std::vector<std::string>& visitorRecordIds)
{
    CDatabaseConn& db = database();
    return CDatabaseConn::runBatch([&] {
        return std::all_of(visitorRecordIds.begin(), visitorRecordIds.end(), [&](const std::string& id) {
            return db.execute("DELETE FROM VisitorRecord WHERE VisitorRecordID = ?", {id});
        });
    });
}

bool VisitorRecordSession::queryAllCardNo(std::vector<int32_t>& cardNos)
{
    return queryNumbers(cardNos, "CardNo", "SELECT CardNo FROM VisitorRecord UNION ALL SELECT CardNo FROM PermissionLedger;");
}

bool VisitorRecordSession::queryEmployeeNoByUuid(std::string& employeeNo, const std::string& uuid)
{
    return database().firstText(employeeNo, "EmployeeNo", "SELECT* FROM VisitorRecord WHERE Uuid = ?", {uuid});
}

bool VisitorRecordSession::queryIdByUuid(std::string& id, const std::string& uuid)
{
    return database().firstText(id, "VisitorRecordID", "SELECT* FROM VisitorRecord WHERE Uuid = ?", {uuid});
}

bool VisitorRecordSession::keepSignOff(const std::string& visitorRecordId, const KeptSignOff& signOff)
{
    return database().execute("UPDATE VisitorRecord SET KeptSignOffUuid = ?, KeptSignOffTime = ? "
                              "WHERE VisitorRecordID = ? AND RegisterStatus = 'notRegister'",
                              {signOff.uuid, signOff.time, visitorRecordId});
}

bool VisitorRecordSession::queryKeptSignOff(KeptSignOff& signOff, const std::string& visitorRecordId)
{
    return database().executeEach("SELECT KeptSignOffUuid, KeptSignOffTime FROM VisitorRecord WHERE VisitorRecordID = ?",
                                  {visitorRecordId}, [&](const RowKit::CSQLite3Row& row) {
                                      signOff.uuid = row.GetString(0);
                                      signOff.time = row.GetString(1);
                                  });
}

bool VisitorRecordSession::queryBookingMadeTime(std::string& madeTime, const std::string& visitorRecordId)
{
    return database().firstText(madeTime, "BookingMadeTime",
                                "SELECT BookingMadeTime FROM VisitorRecord WHERE VisitorRecordID = ?", {visitorRecordId});
}

bool VisitorRecordSession::queryDownloadFailed(std::vector<VisitorRecordInfo>& rows)
{
    return kRecordColumns.select(database(), "SELECT* FROM VisitorRecord WHERE DownloadResult >=2", {}, rows);
}

bool VisitorRecordSession::queryAllEmployeeNo(std::vector<int32_t>& employeeNos)
{
    return queryNumbers(employeeNos, "EmployeeNo", "SELECT EmployeeNo FROM VisitorRecord UNION ALL SELECT EmployeeNo FROM PermissionLedger;");
}

bool VisitorRecordSession::update(const VisitorRecordInfo& row)
{
    if (!row.VisitorRecordID.empty()) {
        return runUpdate(row, kUpdateByIdColumns, "VisitorRecordID");
    }
    if (!row.AuthCode.empty()) {
        std::vector<const char*> columns = kUpdateByUuidColumns;
        columns.push_back("Uuid");
        return runUpdate(row, columns, "AuthCode");
    }
    if (!row.Uuid.empty()) {
        return runUpdate(row, kUpdateByUuidColumns, "Uuid");
    }
    return true;  // no key: nothing to write
}

bool VisitorRecordSession::updateState(const VisitorRecordInfo& row)
{
    if (!row.VisitorRecordID.empty()) {
        return runUpdate(row, kStateByIdColumns, "VisitorRecordID");
    }
    if (!row.Uuid.empty()) {
        return runUpdate(row, kStateByUuidColumns, "Uuid");
    }
    return true;  // no key: nothing to write
}

bool VisitorRecordManager::addVisitorRecord(const VisitorRecordInfo& row)
{
    return VisitorRecordSession::insert(row);
}

bool VisitorRecordManager::addVisitorRecords(const std::vector<VisitorRecordInfo>& rows)
{
    return VisitorRecordSession::insertList(rows);
}

bool VisitorRecordManager::modifyVisitorRecord(const VisitorRecordInfo& row)
{
    return VisitorRecordSession::update(row);
}

bool VisitorRecordManager::updateVisitorRecordStatus(const VisitorRecordInfo& row)
{
    return VisitorRecordSession::updateState(row);
}

bool VisitorRecordManager::deleteVisitorRecord(const std::vector<std::string>& visitorRecordIds)
{
    return VisitorRecordSession::removeList(visitorRecordIds);
}

bool VisitorRecordManager::queryByAuthCodeAndStatus(std::string& id, const std::string& authCode,
                                                    const std::string& status)
{
    return VisitorRecordSession::queryIdByAuthCode(id, authCode, status);
}

bool VisitorRecordManager::queryByAuthCode(std::vector<VisitorRecordInfo>& rows, const std::string& authCode)
{
    return VisitorRecordSession::queryByAuthCode(rows, authCode);
}

bool smallestFreeNumber(std::string& number, const std::string& column, int64_t first,
                        const std::vector<std::string>& holders)
{
    CDatabaseConn& db = database();
    // Held from reading the floor to raising it, so that no number below the new floor is let go
    // in between.
    RowKit::CSQLite3Conn::CBatch batch(db);
    int64_t from = first;
    if (!batch.Begun() ||
        !db.executeEach("SELECT Floor FROM FreeNumberFloor WHERE Kind = ?", {column},
                        [&](const RowKit::CSQLite3Row& row) { from = std::max(first, row.GetInt64(0)); })) {
        return false;
    }
    // A number is held by a text that reads as it (leading digits after blanks and a sign): its
    // decimal digits, with anything after them, found by the index on the column; and, read once,
    // the few texts that begin before the digit 1 (blanks, a sign, leading zeros).
    std::unordered_set<int64_t> oddlyWritten;
    for (const std::string& table : holders) {
        if (!db.executeEach("SELECT CAST(" + column + " AS INTEGER) FROM " + table + " WHERE " + column + " > '' AND " +
                                column + " < '1' AND CAST(" + column + " AS INTEGER) >= ?",
                            {from}, [&](const RowKit::CSQLite3Row& row) { oddlyWritten.insert(row.GetInt64(0)); })) {
            return false;
        }
    }
    const auto held = [&](int64_t candidate, bool& isHeld) {
        isHeld = oddlyWritten.count(candidate) != 0;
        const std::string digits = std::to_string(candidate);
        for (size_t i = 0; i < holders.size() && !isHeld; ++i) {
            if (!db.returnsAny(isHeld,
                          "SELECT 1 FROM " + holders[i] + " WHERE " + column + " >= ? AND " + column + " < ? AND CAST(" +
                              column + " AS INTEGER) = ? LIMIT 1",
                          {digits, digits + "\xff", candidate})) {
                return false;
            }
        }
        return true;
    };
    int64_t candidate = from;
    for (bool isHeld = true;; ++candidate) {
        if (!held(candidate, isHeld)) {
            return false;
        }
        if (!isHeld) {
            break;
        }
    }
    if (candidate - from >= kRaiseFloorAfter &&
        !db.execute("UPDATE FreeNumberFloor SET Floor = ? WHERE Kind = ? AND Floor < ?", {candidate, column, candidate})) {
        return false;
    }
    number = std::to_string(candidate);
    return true;
}

bool numberRegisteredVisit(const std::string& visitorRecordId, const std::string& cardNo, bool& numbered)
{
    numbered = false;
    if (visitorRecordId.empty()) {
        return true;
    }
    return CDatabaseConn::runBatch([&] {
        Info row;
        if (!VisitorRecordSession::queryById(row, visitorRecordId)) {
            return false;
        }
        if (row.RegisterStatus != "registered" || (!row.CardNo.empty() && !row.EmployeeNo.empty())) {
            return true;
        }
        if (row.CardNo.empty()) {
            row.CardNo = cardNo;
            if (row.CardNo.empty() && !newCardNo(row.CardNo)) {
                return false;
            }
        }
        if (row.EmployeeNo.empty() && !newEmployeeNo(row.EmployeeNo)) {
            return false;
        }
        numbered = true;
        return runUpdate(row, {"CardNo", "EmployeeNo"}, "VisitorRecordID");
    });
}

bool newCardNo(std::string& number)
{
    return smallestFreeNumber(number, "CardNo", kFirstCardNo, SchemaShift::personNumberHolders());
}

bool newEmployeeNo(std::string& number)
{
    return smallestFreeNumber(number, "EmployeeNo", kFirstEmployeeNo, SchemaShift::personNumberHolders());
}

}  // namespace visitorserver
