#include "DatabaseSession/AppointmentSession.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <set>
#include <utility>

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"
#include "DatabaseSession/PageBounds.h"
#include "JSONStruct/StringConvert.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

constexpr int32_t kCodeCount = 10000;  // the codes "0000" to "9999"
// Ids per IN list, well below the engine's limit on bound values.
constexpr size_t kIdsPerQuery = 500;

const RowColumnMap<AppointmentInfo> kColumns("Appointment", {
    {"AppointmentID", &AppointmentInfo::AppointmentID},
    {"Name", &AppointmentInfo::Name},
    {"Gender", &AppointmentInfo::Gender},
    {"Phone", &AppointmentInfo::Phone},
    {"VisitExpectTime", &AppointmentInfo::VisitExpectTime},
    {"LeaveExpectTime", &AppointmentInfo::LeaveExpectTime},
    {"VisitReasonID", &AppointmentInfo::VisitReasonID},
    {"VisitReason", &AppointmentInfo::VisitReason},
    {"ReceptionistID", &AppointmentInfo::ReceptionistID},
    {"AccessPointGroupID", &AppointmentInfo::AccessPointGroupID},
    {"AccompanyingPersonnelNumber", &AppointmentInfo::AccompanyingPersonnelNumber},
    {"IdentityType", &AppointmentInfo::IdentityType},
    {"IdentityCode", &AppointmentInfo::IdentityCode},
    {"PlateCode", &AppointmentInfo::PlateCode},
    {"Company", &AppointmentInfo::Company},
    {"Belongings", &AppointmentInfo::Belongings},
    {"Address", &AppointmentInfo::Address},
    {"Remark", &AppointmentInfo::Remark},
    {"AuthCode", &AppointmentInfo::AuthCode},
    {"ReceptionistName", &AppointmentInfo::ReceptionistName},
    {"ReceptionistDepartment", &AppointmentInfo::ReceptionistDepartment},
});

// The value of a code text (its leading decimal digits); -1 when it has none, so that an empty
// or malformed text stands for no code at all. Digits beyond the codes' range give a value past
// it (kCodeCount or more). Read digit by digit: the pool's build reads every stored code at
// start-up, and a stream per code cost a hundred thousand codes some 50 ms.
int32_t codeValue(const std::string& text)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return -1;
    }
    int32_t value = 0;
    for (size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < kCodeCount;
         ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Every stored AuthCode text, in row order; false when they cannot be read.
bool storedAuthCodes(std::vector<std::string>& codes)
{
    return database().executeEach("SELECT AuthCode FROM Appointment", {},
                                  [&](const RowKit::CSQLite3Row& row) { codes.push_back(row.GetString(0)); });
}

// Whole rows with their visit reason's name: one query, the name read by the reason's index.
const char kListedRows[] =
    "SELECT Appointment.*, (SELECT VisitReason.Name FROM VisitReason WHERE VisitReason.VisitReasonID = "
    "Appointment.VisitReasonID LIMIT 1) AS ListedVisitReasonName FROM Appointment";

bool listRows(const std::string& sql, const RowKit::CSQLite3Params& params, const AppointmentSession::OnListed& onRow)
{
    return kColumns.each(database(), sql, params, [&](AppointmentInfo&& row, const RowKit::CSQLite3Row& source) {
        onRow(std::move(row), source.GetString("ListedVisitReasonName"));
    });
}

// Draws an index below `size` from the system's cryptographic random source. Called under the
// pool's mutex only.
size_t randomIndex(size_t size)
{
    static std::random_device source;
    return std::uniform_int_distribution<size_t>(0, size - 1)(source);
}

}  // namespace

bool AppointmentSession::insert(const AppointmentInfo& row)
{
    return kColumns.insert(database(), row);
}

bool AppointmentSession::insertList(const std::vector<AppointmentInfo>& rows)
{
    return CDatabaseConn::runBatch([&] {
        return std::all_of(rows.begin(), rows.end(), [](const AppointmentInfo& row) { return insert(row); });
    });
}

bool AppointmentSession::queryAll(std::vector<AppointmentInfo>& rows)
{
    return kColumns.select(database(), "SELECT* FROM Appointment", {}, rows);
}

bool AppointmentSession::queryPage(std::vector<AppointmentInfo>& rows, const AppointmentPage& page)
{
    return kColumns.select(database(), "SELECT* FROM Appointment LIMIT ?, ?",
                           {pageOffset(page.pageNo, page.pageSize), boundedPageSize(page.pageSize)}, rows);
}

bool AppointmentSession::listAll(const OnListed& onRow)
{
    return listRows(kListedRows, {}, onRow);
}

bool AppointmentSession::listPage(const AppointmentPage& page, const OnListed& onRow)
{
    return listRows(std::string(kListedRows) + " LIMIT ?, ?",
                    {pageOffset(page.pageNo, page.pageSize), boundedPageSize(page.pageSize)}, onRow);
}

int32_t AppointmentSession::queryCount()
{
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT COUNT(*) FROM Appointment", records)) {
        return -1;
    }
    return records.IsEOF() ? 0 : records.GetInt(0);
}

bool AppointmentSession::queryListedSize(int64_t& rows, int64_t& textBytes)
{
    std::string sum;
    for (const char* column : {"AppointmentID", "Name", "Phone", "VisitExpectTime", "LeaveExpectTime", "VisitReasonID",
                               "ReceptionistID", "ReceptionistName", "ReceptionistDepartment", "AccessPointGroupID",
                               "IdentityCode", "PlateCode", "Company", "Belongings", "Address", "Remark", "AuthCode"}) {
        sum += std::string(sum.empty() ? "" : " + ") + "ifnull(length(CAST(" + column + " AS BLOB)), 0)";
    }
    return database().executeEach("SELECT COUNT(*), ifnull(SUM(" + sum + "), 0) FROM Appointment", {},
                                  [&](const RowKit::CSQLite3Row& row) {
                                      rows = std::stoll(row.GetString(0));
                                      textBytes = std::stoll(row.GetString(1));
                                  });
}

bool AppointmentSession::queryAllAuthCode(std::vector<int32_t>& codes)
{
    std::vector<std::string> texts;
    if (!storedAuthCodes(texts)) {
        return false;
    }
    for (const std::string& code : texts) {
        codes.push_back(stringToInt(code));
    }
    return true;
}

bool AppointmentSession::update(const AppointmentInfo& row)
{
    return kColumns.update(database(), row,
                           {"Name", "Gender", "Phone", "VisitExpectTime", "LeaveExpectTime", "AccessPointGroupID",
                            "VisitReasonID", "VisitReason", "ReceptionistID", "AccompanyingPersonnelNumber",
                            "IdentityType", "IdentityCode", "PlateCode", "Company", "Address", "Belongings", "Remark",
                            "ReceptionistName", "ReceptionistDepartment"},
                           {"AppointmentID"});
}

bool AppointmentSession::removeList(const std::vector<std::string>& appointmentIds)
{
    CDatabaseConn& db = database();
    return CDatabaseConn::runBatch([&] {
        return std::all_of(appointmentIds.begin(), appointmentIds.end(), [&](const std::string& id) {
            return db.execute("DELETE FROM Appointment WHERE AppointmentID = ?", {id});
        });
    });
}

bool AppointmentSession::removeByAuthCode(const std::string& authCode)
{
    return database().execute("DELETE FROM Appointment WHERE AuthCode = ?", {authCode});
}

bool AppointmentSession::isAccessPointGroupUsed(bool& used, const std::string& groupId)
{
    return database().returnsAny(
        used, "SELECT AppointmentID FROM Appointment WHERE AccessPointGroupID LIKE '%' || ? || '%' LIMIT 1", {groupId});
}

bool AppointmentSession::queryAuthCodeByIds(std::vector<std::string>& authCodes,
                                            const std::vector<std::string>& appointmentIds)
{
    std::vector<std::pair<std::string, std::string>> found;
    if (!queryIdsAndAuthCodes(found, appointmentIds)) {
        return false;
    }
    for (auto& idAndCode : found) {
        authCodes.push_back(std::move(idAndCode.second));
    }
    return true;
}

bool AppointmentSession::queryIdsAndAuthCodes(std::vector<std::pair<std::string, std::string>>& found,
                                              const std::vector<std::string>& appointmentIds)
{
    for (size_t first = 0; first < appointmentIds.size(); first += kIdsPerQuery) {
        const size_t count = std::min(kIdsPerQuery, appointmentIds.size() - first);
        RowKit::CSQLite3Params params(appointmentIds.begin() + first, appointmentIds.begin() + first + count);
        RowKit::CSQLite3Recordset records;
        if (!database().execute("SELECT AppointmentID, AuthCode FROM Appointment WHERE AppointmentID IN (" +
                                    sqlPlaceholders(count) + ")",
                                params, records)) {
            return false;
        }
        for (; !records.IsEOF(); records.Next()) {
            found.emplace_back(records.GetString("AppointmentID"), records.GetString("AuthCode"));
        }
    }
    return true;
}

AppointmentManager::AppointmentManager()
{
    // A pool that cannot be read now is logged and built at the first add that needs it
    // (ensureAuthCodePool); until then no code is handed out.
    static_cast<void>(initAuthCodePool());
}

bool AppointmentManager::initAuthCodePool()
{
    // Read before the mutex is taken: it is never held while a statement waits.
    std::vector<std::string> codes;
    const bool read = storedAuthCodes(codes);
    std::lock_guard<std::mutex> lock(mutex_);
    pool_.clear();
    built_ = read;
    if (!read) {
        LOG_ERROR("The authorization codes in use cannot be read; no code is handed out until they can.");
        return false;
    }
    std::vector<bool> stored(kCodeCount, false);
    for (const std::string& code : codes) {
        const int32_t value = codeValue(code);
        if (value >= 0 && value < kCodeCount) {
            stored[value] = true;
        }
    }
    for (int32_t value = 0; value < kCodeCount; ++value) {
        if (!stored[value]) {
            pool_.push_back(value);
        }
    }
    return true;
}

bool AppointmentManager::ensureAuthCodePool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (built_) {
            return true;
        }
    }
    return initAuthCodePool();
}

std::string AppointmentManager::allocAuthCode()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!built_ || pool_.empty()) {
        return std::string();
    }
    const auto taken = pool_.begin() + static_cast<std::ptrdiff_t>(randomIndex(pool_.size()));
    char code[16];
    std::snprintf(code, sizeof(code), "%04d", static_cast<int>(*taken));
    pool_.erase(taken);
    return code;
}

void AppointmentManager::releaseAuthCode(const std::string& authCode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    releaseLocked(codeValue(authCode));
}

void AppointmentManager::releaseAuthCodes(const std::vector<std::string>& authCodes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& code : authCodes) {
        releaseLocked(codeValue(code));
    }
}

void AppointmentManager::releaseLocked(int32_t code)
{
    // An unbuilt pool frees nothing: its build reads the table as it is then.
    if (!built_ || code < 0 || code >= kCodeCount || std::find(pool_.begin(), pool_.end(), code) != pool_.end()) {
        return;
    }
    pool_.push_back(code);
}

bool AppointmentManager::addAppointments(const std::vector<AppointmentInfo>& rows)
{
    return AppointmentSession::insertList(rows);
}

bool AppointmentManager::queryAppointments(std::vector<AppointmentInfo>& rows)
{
    return AppointmentSession::queryAll(rows);
}

bool AppointmentManager::queryAppointmentPage(std::vector<AppointmentInfo>& rows, const AppointmentPage& page)
{
    return AppointmentSession::queryPage(rows, page);
}

bool AppointmentManager::modifyAppointment(const AppointmentInfo& row)
{
    return AppointmentSession::update(row);
}

namespace {

// Reads the codes of these ids and deletes their rows, in the caller's batch, so the rows read
// are the rows deleted. `deleted` gets (id, code) of each; `alsoInBatch`, when set, writes with
// them.
bool removeWithCodes(const std::vector<std::string>& appointmentIds,
                     std::vector<std::pair<std::string, std::string>>& deleted,
                     const AppointmentManager::AlsoInBatch& alsoInBatch)
{
    if (!AppointmentSession::queryIdsAndAuthCodes(deleted, appointmentIds)) {
        return false;
    }
    std::set<std::string> found;
    for (const auto& idAndCode : deleted) {
        found.insert(idAndCode.first);
    }
    return (!alsoInBatch || alsoInBatch(found)) && AppointmentSession::removeList(appointmentIds);
}

}  // namespace

bool AppointmentManager::deleteAppointments(const std::vector<std::string>& appointmentIds,
                                            const AlsoInBatch& alsoInBatch)
{
    // The pool's mutex is taken only after the batch has ended.
    std::vector<std::pair<std::string, std::string>> deleted;
    if (!CDatabaseConn::runBatch([&] { return removeWithCodes(appointmentIds, deleted, alsoInBatch); })) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& idAndCode : deleted) {
        releaseLocked(codeValue(idAndCode.second));
    }
    return true;
}

bool AppointmentManager::removeAppointmentsInBatch(const std::vector<std::string>& appointmentIds,
                                                   std::vector<std::string>& codes)
{
    std::vector<std::pair<std::string, std::string>> deleted;
    if (!removeWithCodes(appointmentIds, deleted, nullptr)) {
        return false;
    }
    for (auto& idAndCode : deleted) {
        codes.push_back(std::move(idAndCode.second));
    }
    return true;
}

bool AppointmentManager::deleteAppointmentByAuthCode(const std::string& authCode, bool& removed)
{
    removed = false;
    if (authCode.empty()) {
        return true;
    }
    return CDatabaseConn::runBatch([&] {
        RowKit::CSQLite3Recordset records;
        if (!database().execute("SELECT AppointmentID FROM Appointment WHERE AuthCode = ?", {authCode}, records)) {
            return false;
        }
        removed = !records.IsEOF();
        return AppointmentSession::removeByAuthCode(authCode);
    });
}

bool AppointmentManager::queryAuthCodes(std::vector<std::string>& authCodes,
                                        const std::vector<std::string>& appointmentIds)
{
    return AppointmentSession::queryAuthCodeByIds(authCodes, appointmentIds);
}

}  // namespace visitorserver
