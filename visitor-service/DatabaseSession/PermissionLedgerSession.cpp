#include "DatabaseSession/PermissionLedgerSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"

namespace visitorserver {

namespace {

const RowColumnMap<LedgerRow> kLedgerColumns("PermissionLedger", {
    {"DeviceGuid", &LedgerRow::DeviceGuid},
    {"VisitorRecordID", &LedgerRow::VisitorRecordID},
    {"EmployeeNo", &LedgerRow::EmployeeNo},
    {"CardNo", &LedgerRow::CardNo},
    {"State", &LedgerRow::State},
    {"BeginTime", &LedgerRow::BeginTime},
    {"EndTime", &LedgerRow::EndTime},
    {"Doors", &LedgerRow::Doors},
    {"Face", &LedgerRow::Face},
    {"Person", &LedgerRow::Person},
    {"FaceCard", &LedgerRow::FaceCard},
});

// The pairs of a re-check: unknown, or with a failure row, each with its urgency (a removal's for
// an unknown removal or a failed delete).
constexpr const char kRecheckPairs[] =
    "SELECT DeviceGuid, VisitorRecordID, CASE State WHEN 'removing' THEN 0 ELSE 2 END AS Urgency "
    "FROM PermissionLedger WHERE State <> 'held' "
    "UNION ALL SELECT DeviceGuid, VisitorRecordID, CASE DownloadType WHEN 0 THEN 0 ELSE 2 END FROM FailStatusRecord";
// Marks the pairs `pairs` selects (DeviceGuid, VisitorRecordID, Urgency; a pair may come more than
// once), each with a new Seq and the more urgent of its new and its current urgency: a pair marked
// already gets a new Seq too, since its lane may be comparing it under the old one (and would take
// that mark away when it finishes).
std::string markPairs(const std::string& pairs)
{
    return "INSERT OR REPLACE INTO PermissionMark (DeviceGuid, VisitorRecordID, Seq, Urgency) "
           "SELECT p.DeviceGuid, p.VisitorRecordID, (SELECT ifnull(max(Seq), 0) + 1 FROM PermissionMark), "
           "min(p.Urgency, ifnull((SELECT m.Urgency FROM PermissionMark m WHERE m.DeviceGuid = p.DeviceGuid AND "
           "m.VisitorRecordID = p.VisitorRecordID), p.Urgency)) "
           "FROM (SELECT DeviceGuid, VisitorRecordID, min(Urgency) AS Urgency FROM (" + pairs + ") "
           "GROUP BY DeviceGuid, VisitorRecordID) p";
}

bool readInt(int64_t& value, const std::string& sql, const RowKit::CSQLite3Params& params)
{
    value = 0;
    RowKit::CSQLite3Recordset records;
    if (!database().execute(sql, params, records)) {
        return false;
    }
    if (!records.IsEOF()) {
        value = records.GetInt(0);
    }
    return true;
}

// Runs the write `sql` inside the caller's batch; `written` says whether it changed a row.
bool conditionalUpdate(bool& written, const std::string& sql, const RowKit::CSQLite3Params& params)
{
    int64_t changed = 0;
    written = false;
    if (!database().execute(sql, params) || !readInt(changed, "SELECT changes()", {})) {
        return false;
    }
    written = changed != 0;
    return true;
}

}  // namespace

bool PermissionLedgerSession::query(LedgerRow& row, bool& found, const std::string& deviceGuid,
                                    const std::string& visitorRecordId)
{
    std::vector<LedgerRow> rows;
    if (!kLedgerColumns.select(database(), "SELECT * FROM PermissionLedger WHERE DeviceGuid = ? AND VisitorRecordID = ?",
                               {deviceGuid, visitorRecordId}, rows)) {
        return false;
    }
    found = !rows.empty();
    row = found ? rows.front() : LedgerRow();
    return true;
}

bool PermissionLedgerSession::queryByNumber(std::vector<LedgerRow>& rows, const std::string& deviceGuid,
                                            const std::string& employeeNo, const std::string& cardNo, bool faceCards)
{
    // The rows of each number through its own index, not every row of the controller.
    if (employeeNo.empty() && cardNo.empty()) {
        return true;
    }
    return kLedgerColumns.select(database(),
                                 "SELECT * FROM PermissionLedger WHERE rowid IN (SELECT rowid FROM PermissionLedger "
                                 "WHERE EmployeeNo = ? AND ? <> '' UNION SELECT rowid FROM PermissionLedger WHERE "
                                 "CardNo = ? AND ? <> '' UNION SELECT rowid FROM PermissionLedger WHERE FaceCard = ? "
                                 "AND ? <> '' AND ?) AND +DeviceGuid = ?",
                                 {employeeNo, employeeNo, cardNo, cardNo, cardNo, cardNo, faceCards ? 1 : 0, deviceGuid},
                                 rows);
}

bool PermissionLedgerSession::devicesOf(std::set<std::string>& devices, const std::string& visitorRecordId)
{
    return database().executeEach("SELECT DeviceGuid FROM PermissionLedger WHERE VisitorRecordID = ?",
                                  {visitorRecordId},
                                  [&](const RowKit::CSQLite3Row& row) { devices.insert(row.GetString(0)); });
}

bool PermissionLedgerSession::rowsOf(std::map<std::string, LedgerRow>& rows, const std::string& visitorRecordId)
{
    std::vector<LedgerRow> all;
    if (!kLedgerColumns.select(database(), "SELECT * FROM PermissionLedger WHERE VisitorRecordID = ?", {visitorRecordId},
                               all)) {
        return false;
    }
    for (LedgerRow& row : all) {
        rows[row.DeviceGuid] = std::move(row);
    }
    return true;
}

bool PermissionLedgerSession::recordsWithNumbers(std::vector<std::string>& ids, const std::string& employeeNo,
                                                 const std::string& cardNo, const std::string& exceptId)
{
    return database().executeEach("SELECT VisitorRecordID FROM VisitorRecord WHERE VisitorRecordID <> ? AND "
                                  "((EmployeeNo = ? AND ? <> '') OR (CardNo = ? AND ? <> ''))",
                                  {exceptId, employeeNo, employeeNo, cardNo, cardNo},
                                  [&](const RowKit::CSQLite3Row& row) { ids.push_back(row.GetString(0)); });
}

bool PermissionLedgerSession::orphansWithNumbers(std::set<std::string>& devices, std::set<std::string>& marked,
                                                 const std::string& employeeNo, const std::string& cardNo)
{
    return database().executeEach(
        "SELECT l.DeviceGuid, EXISTS (SELECT 1 FROM PermissionMark m WHERE m.DeviceGuid = l.DeviceGuid AND "
        "m.VisitorRecordID = l.VisitorRecordID) FROM PermissionLedger l WHERE "
        "((l.EmployeeNo = ? AND ? <> '') OR (l.CardNo = ? AND ? <> '')) AND "
        "NOT EXISTS (SELECT 1 FROM VisitorRecord r WHERE r.VisitorRecordID = l.VisitorRecordID)",
        {employeeNo, employeeNo, cardNo, cardNo}, [&](const RowKit::CSQLite3Row& row) {
            devices.insert(row.GetString(0));
            if (row.GetInt(1) != 0) {
                marked.insert(row.GetString(0));
            }
        });
}

bool PermissionLedgerSession::noneYetForNumbers(const std::string& deviceGuid, const std::string& employeeNo,
                                                const std::string& cardNo)
{
    std::vector<std::string> shown;
    if (!database().executeEach("SELECT VisitorRecordID FROM VisitorRecord WHERE rowid IN (SELECT rowid FROM "
                                "VisitorRecord WHERE EmployeeNo = ? AND ? <> '' UNION SELECT rowid FROM VisitorRecord "
                                "WHERE CardNo = ? AND ? <> '') AND +DownloadResult = 1 AND +RegisterStatus = 'registered'",
                                {employeeNo, employeeNo, cardNo, cardNo},
                                [&](const RowKit::CSQLite3Row& row) { shown.push_back(row.GetString(0)); })) {
        return false;
    }
    for (const std::string& id : shown) {
        int64_t seq = 0;
        if (!database().execute("UPDATE VisitorRecord SET DownloadResult = 0 WHERE VisitorRecordID = ?", {id}) ||
            !mark(deviceGuid, id, seq)) {
            return false;
        }
    }
    return true;
}

bool PermissionLedgerSession::recordsReaching(std::set<std::string>& records, const std::string& deviceGuid)
{
    return database().executeEach(
        "SELECT DISTINCT r.VisitorRecordID FROM VisitorRecord r JOIN VisitAccessGroupDoor d ON "
        "CASE WHEN ifnull(r.AccessGroupGuid, '') = '' "
        "THEN d.AccessGroupGuid IN (SELECT AccessGroupGuid FROM VisitAccessGroup WHERE DefaultGroup = 1) "
        "ELSE instr(';' || r.AccessGroupGuid || ';', ';' || d.AccessGroupGuid || ';') > 0 END "
        "WHERE d.DeviceGuid = ? AND r.RegisterStatus = 'registered'",
        {deviceGuid}, [&](const RowKit::CSQLite3Row& row) { records.insert(row.GetString(0)); });
}

bool PermissionLedgerSession::recordsOfNumbersOn(std::set<std::string>& records, const std::string& deviceGuid)
{
    return database().executeEach(
        "SELECT VisitorRecordID FROM PermissionLedger WHERE DeviceGuid = ? "
        "UNION SELECT r.VisitorRecordID FROM PermissionLedger l JOIN VisitorRecord r ON r.EmployeeNo = l.EmployeeNo "
        "WHERE l.DeviceGuid = ? AND l.EmployeeNo <> '' "
        "UNION SELECT r.VisitorRecordID FROM PermissionLedger l JOIN VisitorRecord r ON r.CardNo = l.CardNo "
        "WHERE l.DeviceGuid = ? AND l.CardNo <> ''",
        {deviceGuid, deviceGuid, deviceGuid}, [&](const RowKit::CSQLite3Row& row) { records.insert(row.GetString(0)); });
}

bool PermissionLedgerSession::storeSending(const LedgerRow& row)
{
    bool written = false;
    return conditionalUpdate(written,
                             "UPDATE PermissionLedger SET State = 'sending', EmployeeNo = ?, CardNo = ?, Face = ?, "
                             "FaceCard = ? WHERE DeviceGuid = ? AND VisitorRecordID = ?",
                             {row.EmployeeNo, row.CardNo, row.Face, row.FaceCard, row.DeviceGuid, row.VisitorRecordID}) &&
           (written || kLedgerColumns.insert(database(), row));
}

bool PermissionLedgerSession::storeHeld(bool& written, const LedgerRow& row, const LedgerRow& sent)
{
    return conditionalUpdate(written,
                             "UPDATE PermissionLedger SET State = 'held', CardNo = ?, BeginTime = ?, EndTime = ?, "
                             "Doors = ?, Face = ?, Person = ?, FaceCard = ? WHERE DeviceGuid = ? AND "
                             "VisitorRecordID = ? AND State = 'sending' AND EmployeeNo = ? AND CardNo = ? AND "
                             "FaceCard = ?",
                             {row.CardNo, row.BeginTime, row.EndTime, row.Doors, row.Face, row.Person, row.FaceCard,
                              sent.DeviceGuid, sent.VisitorRecordID, sent.EmployeeNo, sent.CardNo, sent.FaceCard});
}

bool PermissionLedgerSession::storeRemoving(bool& written, const LedgerRow& read)
{
    return conditionalUpdate(written,
                             "UPDATE PermissionLedger SET State = 'removing' WHERE DeviceGuid = ? AND "
                             "VisitorRecordID = ? AND EmployeeNo = ? AND CardNo = ? AND FaceCard = ?",
                             {read.DeviceGuid, read.VisitorRecordID, read.EmployeeNo, read.CardNo, read.FaceCard});
}

bool PermissionLedgerSession::unknownIfHeld(const std::string& deviceGuid, const std::string& visitorRecordId)
{
    return database().execute("UPDATE PermissionLedger SET State = 'sending' WHERE DeviceGuid = ? AND "
                              "VisitorRecordID = ? AND State = 'held'",
                              {deviceGuid, visitorRecordId});
}

bool PermissionLedgerSession::unknown(const std::string& deviceGuid, const std::string& visitorRecordId)
{
    return database().execute("UPDATE PermissionLedger SET State = 'sending' WHERE DeviceGuid = ? AND VisitorRecordID = ?",
                              {deviceGuid, visitorRecordId});
}

bool PermissionLedgerSession::dropCard(const std::string& deviceGuid, const std::string& visitorRecordId,
                                       const std::string& cardNo)
{
    return database().execute("UPDATE PermissionLedger SET CardNo = '' WHERE DeviceGuid = ? AND VisitorRecordID = ? "
                              "AND CardNo = ?",
                              {deviceGuid, visitorRecordId, cardNo});
}

bool PermissionLedgerSession::dropFaceCard(const std::string& deviceGuid, const std::string& visitorRecordId,
                                           const std::string& cardNo)
{
    return database().execute("UPDATE PermissionLedger SET FaceCard = '' WHERE DeviceGuid = ? AND "
                              "VisitorRecordID = ? AND FaceCard = ?",
                              {deviceGuid, visitorRecordId, cardNo});
}

bool PermissionLedgerSession::faceTakenOff(const std::string& deviceGuid, const std::string& visitorRecordId,
                                           const std::string& cardNo)
{
    return database().execute("UPDATE PermissionLedger SET FaceCard = '', Face = 0, State = 'sending' WHERE "
                              "DeviceGuid = ? AND VisitorRecordID = ? AND FaceCard = ?",
                              {deviceGuid, visitorRecordId, cardNo});
}

bool PermissionLedgerSession::removeIfUnchanged(bool& written, const LedgerRow& read)
{
    return conditionalUpdate(written,
                             "DELETE FROM PermissionLedger WHERE DeviceGuid = ? AND VisitorRecordID = ? AND "
                             "EmployeeNo = ? AND CardNo = ? AND FaceCard = ?",
                             {read.DeviceGuid, read.VisitorRecordID, read.EmployeeNo, read.CardNo, read.FaceCard});
}

bool PermissionLedgerSession::remove(const std::string& deviceGuid, const std::string& visitorRecordId)
{
    return database().execute("DELETE FROM PermissionLedger WHERE DeviceGuid = ? AND VisitorRecordID = ?",
                              {deviceGuid, visitorRecordId});
}

bool PermissionLedgerSession::unknownEverywhere(const std::string& visitorRecordId)
{
    return database().execute("UPDATE PermissionLedger SET State = 'sending' WHERE VisitorRecordID = ? AND State = 'held'",
                              {visitorRecordId});
}

bool PermissionLedgerSession::pass(const std::string& deviceGuid, const std::string& fromRecord,
                                   const std::string& toRecord, const std::string& cardNo, const std::string& faceCard)
{
    // What the controller holds under these numbers is the other record's content, not this
    // one's (its face, its name): unknown for this record, which sends its whole add.
    return database().execute("UPDATE PermissionLedger SET VisitorRecordID = ?, State = 'sending', CardNo = ?, "
                              "FaceCard = ? WHERE DeviceGuid = ? AND VisitorRecordID = ?",
                              {toRecord, cardNo, faceCard, deviceGuid, fromRecord});
}

bool PermissionLedgerSession::joinPassed(const std::string& deviceGuid, const std::string& owner, bool keepState,
                                         const std::string& cardNo, const std::string& faceCard, int32_t face)
{
    // A face either row may have left stays possible.
    return database().execute(std::string("UPDATE PermissionLedger SET ") +
                                  (keepState ? "" : "State = 'sending', Face = CASE WHEN Face <> 0 OR ?4 <> 0 THEN 1 "
                                                    "ELSE 0 END, CardNo = CASE CardNo WHEN '' THEN ?3 ELSE CardNo END, ") +
                                  "FaceCard = CASE FaceCard WHEN '' THEN ?5 ELSE FaceCard END "
                                  "WHERE DeviceGuid = ?1 AND VisitorRecordID = ?2",
                              {deviceGuid, owner, cardNo, face, faceCard});
}

bool PermissionLedgerSession::mark(const std::string& deviceGuid, const std::string& visitorRecordId, int64_t& seq,
                                   MarkUrgency urgency)
{
    if (!readInt(seq, "SELECT ifnull(max(Seq), 0) + 1 FROM PermissionMark", {})) {
        return false;
    }
    return database().execute("INSERT OR REPLACE INTO PermissionMark (DeviceGuid, VisitorRecordID, Seq, Urgency) "
                              "VALUES (?1, ?2, ?3, min(?4, ifnull((SELECT Urgency FROM PermissionMark WHERE "
                              "DeviceGuid = ?1 AND VisitorRecordID = ?2), ?4)))",
                              {deviceGuid, visitorRecordId, seq, static_cast<int64_t>(urgency)});
}

bool PermissionLedgerSession::markRecheck(const std::string& deviceGuid, bool allHeld, bool resend)
{
    const std::string pairs =
        (allHeld || resend ? std::string("SELECT DeviceGuid, VisitorRecordID, 2 AS Urgency FROM PermissionLedger "
                                         "UNION ALL ")
                           : std::string()) +
        kRecheckPairs;
    return (!resend || database().execute("UPDATE PermissionLedger SET State = 'sending' WHERE DeviceGuid = ? AND "
                                          "State = 'held'",
                                          {deviceGuid})) &&
           database().execute(markPairs("SELECT * FROM (" + pairs + ") WHERE DeviceGuid = ?"), {deviceGuid}) &&
           database().execute("UPDATE VisitorRecord SET DownloadResult = 0 WHERE DownloadResult = 1 AND VisitorRecordID "
                              "IN (SELECT VisitorRecordID FROM PermissionMark WHERE DeviceGuid = ?)",
                              {deviceGuid});
}

bool PermissionLedgerSession::markRecheckAll()
{
    return database().execute(markPairs(kRecheckPairs));
}

bool PermissionLedgerSession::firstMark(MarkedPair& pair, bool& found, const std::string& deviceGuid)
{
    found = false;
    RowKit::CSQLite3Recordset records;
    if (!database().execute("SELECT VisitorRecordID, Seq FROM PermissionMark WHERE DeviceGuid = ? ORDER BY Urgency, Seq "
                            "LIMIT 1",
                            {deviceGuid}, records)) {
        return false;
    }
    if (!records.IsEOF()) {
        found = true;
        pair.DeviceGuid = deviceGuid;
        pair.VisitorRecordID = records.GetString(0);
        pair.Seq = records.GetInt(1);
    }
    return true;
}

bool PermissionLedgerSession::unmark(const MarkedPair& pair)
{
    return database().execute("DELETE FROM PermissionMark WHERE DeviceGuid = ? AND VisitorRecordID = ? AND Seq = ?",
                              {pair.DeviceGuid, pair.VisitorRecordID, pair.Seq});
}

bool PermissionLedgerSession::markedOf(std::set<std::string>& devices, const std::string& visitorRecordId)
{
    return database().executeEach("SELECT DeviceGuid FROM PermissionMark WHERE VisitorRecordID = ?", {visitorRecordId},
                                  [&](const RowKit::CSQLite3Row& row) { devices.insert(row.GetString(0)); });
}

bool PermissionLedgerSession::failedUnmarked(std::vector<std::string>& ids)
{
    // Also a registered record shown done whose groups reach no controller (an import, or a
    // controller taken away, left it so).
    return database().executeEach(
        "SELECT r.VisitorRecordID FROM VisitorRecord r WHERE r.VisitorRecordID NOT IN (SELECT VisitorRecordID FROM "
        "PermissionMark) AND (r.DownloadResult IN (2, 3) OR (r.DownloadResult = 0 AND (r.VisitorRecordID IN "
        "(SELECT VisitorRecordID FROM PermissionNotice) OR r.VisitorRecordID IN (SELECT VisitorRecordID FROM "
        "PermissionLedger))) OR (r.DownloadResult = 1 AND r.RegisterStatus = "
        "'registered' AND NOT EXISTS (SELECT 1 FROM VisitAccessGroupDoor d WHERE CASE WHEN "
        "ifnull(r.AccessGroupGuid, '') = '' THEN d.AccessGroupGuid IN (SELECT AccessGroupGuid FROM VisitAccessGroup "
        "WHERE DefaultGroup = 1) ELSE instr(';' || r.AccessGroupGuid || ';', ';' || d.AccessGroupGuid || ';') > 0 "
        "END)))",
        {}, [&](const RowKit::CSQLite3Row& row) { ids.push_back(row.GetString(0)); });
}

bool PermissionLedgerSession::markedDevices(std::set<std::string>& devices)
{
    return database().executeEach("SELECT DISTINCT DeviceGuid FROM PermissionMark", {},
                                  [&](const RowKit::CSQLite3Row& row) { devices.insert(row.GetString(0)); });
}

bool PermissionLedgerSession::addRequestPair(const std::string& requestKey, const MarkedPair& pair)
{
    return database().execute("INSERT INTO PermissionRequest (RequestKey, VisitorRecordID, DeviceGuid, Seq) "
                              "VALUES (?, ?, ?, ?)",
                              {requestKey, pair.VisitorRecordID, pair.DeviceGuid, pair.Seq});
}

bool PermissionLedgerSession::addRequestMarks(const std::string& requestKey, const std::string& visitorRecordId)
{
    return database().execute("INSERT INTO PermissionRequest (RequestKey, VisitorRecordID, DeviceGuid, Seq) "
                              "SELECT ?, VisitorRecordID, DeviceGuid, Seq FROM PermissionMark WHERE VisitorRecordID = ?",
                              {requestKey, visitorRecordId});
}

bool PermissionLedgerSession::compared(const MarkedPair& pair, std::vector<std::string>& requests, bool& covered)
{
    std::vector<std::string> keys;
    if (!database().executeEach("SELECT DISTINCT RequestKey FROM PermissionRequest WHERE DeviceGuid = ? AND "
                                "VisitorRecordID = ? AND Seq <= ?",
                                {pair.DeviceGuid, pair.VisitorRecordID, pair.Seq},
                                [&](const RowKit::CSQLite3Row& row) { keys.push_back(row.GetString(0)); }) ||
        !database().execute("DELETE FROM PermissionRequest WHERE DeviceGuid = ? AND VisitorRecordID = ? AND Seq <= ?",
                            {pair.DeviceGuid, pair.VisitorRecordID, pair.Seq})) {
        return false;
    }
    covered = !keys.empty();
    for (const std::string& key : keys) {
        int64_t left = 0;
        if (!readInt(left, "SELECT COUNT(*) FROM PermissionRequest WHERE RequestKey = ?", {key})) {
            return false;
        }
        if (left == 0) {
            requests.push_back(key);
        }
    }
    return true;
}

bool PermissionLedgerSession::lastNotified(int32_t& result, const std::string& visitorRecordId)
{
    int64_t value = 0;
    if (!readInt(value, "SELECT ifnull((SELECT Result FROM PermissionNotice WHERE VisitorRecordID = ?), -1)",
                 {visitorRecordId})) {
        return false;
    }
    result = static_cast<int32_t>(value);
    return true;
}

bool PermissionLedgerSession::setNotified(const std::string& visitorRecordId, int32_t result)
{
    return database().execute("INSERT OR REPLACE INTO PermissionNotice (VisitorRecordID, Result) VALUES (?, ?)",
                              {visitorRecordId, result});
}

bool PermissionLedgerSession::removedDevices(std::set<std::string>& devices)
{
    return database().executeEach("SELECT DeviceGuid FROM RemovedController", {},
                                  [&](const RowKit::CSQLite3Row& row) { devices.insert(row.GetString(0)); });
}

bool PermissionLedgerSession::setRemoved(const std::string& deviceGuid, bool removed)
{
    if (removed) {
        return database().execute("INSERT OR IGNORE INTO RemovedController (DeviceGuid) VALUES (?)", {deviceGuid});
    }
    return database().execute("DELETE FROM RemovedController WHERE DeviceGuid = ?", {deviceGuid});
}

}  // namespace visitorserver
