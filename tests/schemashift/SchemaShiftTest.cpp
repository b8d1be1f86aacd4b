#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "keel/LogCapture.h"
#include "support/ScratchFolder.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DBCheckImplHelper.h"
#include "schemashift/SchemaSteps.h"

namespace {

using RowKit::CSQLite3Conn;
using RowKit::CSQLite3Recordset;
using SchemaShift::SchemaStep;

const std::string kKey = "schema test key";

int versionOf(CSQLite3Conn& conn)
{
    CSQLite3Recordset records;
    conn.Execute("PRAGMA user_version", records);
    return records.GetInt(0);
}

bool hasTable(CSQLite3Conn& conn, const std::string& table)
{
    CSQLite3Recordset records;
    conn.Execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {table}, records);
    return !records.IsEOF();
}

class SchemaShiftTest : public ::testing::Test {
protected:
    SchemaShiftTest()
    {
        std::filesystem::create_directories(dbPath());
        CSQLite3Conn::SetStaticKey(kKey);
    }
    ~SchemaShiftTest() override { CSQLite3Conn::SetStaticKey(""); }

    std::string dbPath() const { return folder_("/UserData/VisitorManagement.S/"); }

    bool check(std::string& msg, const std::vector<std::string>& names = {"VisitorManagement"},
               const std::string& folder = std::string())
    {
        SchemaShift::DBCheckImplHelperParams params;
        params.maintainPath = folder_("/install/maintain/");
        params.dbPath = folder.empty() ? dbPath() : folder;
        params.importPath = folder_("/UserData/Backup/Import/");
        params.dbNames = names;
        return SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params);
    }

    support::Folder folder_;
};

TEST_F(SchemaShiftTest, CheckCreatesTheVisitorDatabaseAtTheNewestVersionAndAgainChangesNothing)
{
    std::string msg = "left over";
    ASSERT_TRUE(check(msg)) << msg;
    EXPECT_EQ(msg, "");
    const std::string file = dbPath() + "VisitorManagement";
    EXPECT_EQ(support::permissions(file), 0600u);

    const int newest = static_cast<int>(SchemaShift::findSchema("VisitorManagement")->size());
    {
        CSQLite3Conn conn;
        conn.Open(file, false, kKey);
        EXPECT_EQ(versionOf(conn), newest);
        conn.Execute("INSERT INTO Test (Name) VALUES (?)", {"kept"});
    }

    ASSERT_TRUE(check(msg)) << msg;
    CSQLite3Conn conn;
    conn.Open(file, false, kKey);
    EXPECT_EQ(versionOf(conn), newest);
    CSQLite3Recordset records;
    conn.Execute("SELECT Name FROM Test", records);
    EXPECT_EQ(records.GetString("Name"), "kept");
}

TEST_F(SchemaShiftTest, UpgradeRunsOnlyTheStepsADatabaseLacks)
{
    const std::vector<SchemaStep> steps = {
        {"CREATE TABLE A (Id INTEGER)"},
        {"CREATE TABLE B (Name TEXT)"},
        {"ALTER TABLE A ADD COLUMN Note TEXT", "CREATE INDEX A_Note ON A (Note)"},
    };
    for (int start : {0, 1, 3}) {
        SCOPED_TRACE("from version " + std::to_string(start));
        CSQLite3Conn conn;
        conn.Open(dbPath() + "from" + std::to_string(start), true, kKey);
        std::string msg;
        const std::vector<SchemaStep> older(steps.begin(), steps.begin() + start);
        ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "Sample", older, msg)) << msg;
        ASSERT_EQ(versionOf(conn), start);

        ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "Sample", steps, msg)) << msg;
        EXPECT_EQ(versionOf(conn), 3);
        EXPECT_TRUE(hasTable(conn, "B"));
        conn.Execute("INSERT INTO A (Id, Note) VALUES (1, 'upgraded')");
    }
}

// A visitor database from before the stored download queue is brought up to date at the check:
// its rows stay and the ledger that took the queue's place is there.
TEST_F(SchemaShiftTest, AVisitorDatabaseFromBeforeTheStoredDownloadQueueOpensWithItsRows)
{
    const std::vector<SchemaStep>& steps = *SchemaShift::findSchema("VisitorManagement");
    size_t queueStep = 0;
    while (queueStep < steps.size() && steps[queueStep].front().find("CREATE TABLE DownloadQueue") == std::string::npos) {
        ++queueStep;
    }
    ASSERT_LT(queueStep, steps.size()) << "no step creates DownloadQueue";
    const std::string file = dbPath() + "VisitorManagement";
    {
        CSQLite3Conn conn;
        conn.Open(file, true, kKey);
        std::string msg;
        const std::vector<SchemaStep> older(steps.begin(), steps.begin() + static_cast<long>(queueStep));
        ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", older, msg)) << msg;
        ASSERT_FALSE(hasTable(conn, "DownloadQueue"));
        conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID) VALUES (?)", {"kept"});
    }

    std::string msg;
    ASSERT_TRUE(check(msg)) << msg;
    CSQLite3Conn conn;
    conn.Open(file, false, kKey);
    EXPECT_EQ(versionOf(conn), static_cast<int>(steps.size()));
    EXPECT_TRUE(hasTable(conn, "PermissionLedger"));
    CSQLite3Recordset records;
    conn.Execute("SELECT VisitorRecordID FROM VisitorRecord", records);
    EXPECT_EQ(records.GetString("VisitorRecordID"), "kept");
}

// The upgrade that brings registered visits their leave time: each "registered" visitor stored
// without one gets the end of its local visit day (from its visit time, else its last change), so
// that the next start-up's check-out turns nobody out; other statuses and stored leave times stay.
TEST_F(SchemaShiftTest, RegisteredVisitsStoredWithoutALeaveTimeGetTheEndOfTheirLocalVisitDay)
{
    const std::vector<SchemaStep>& steps = *SchemaShift::findSchema("VisitorManagement");
    size_t leaveStep = 0;
    while (leaveStep < steps.size() &&
           steps[leaveStep].front().find("UPDATE VisitorRecord SET AppointmentLeaveTime") == std::string::npos) {
        ++leaveStep;
    }
    ASSERT_LT(leaveStep, steps.size()) << "no step gives registered visits a leave time";
    const struct {
        const char* id;
        const char* status;
        const char* visitTime;
        const char* updateTime;
        const char* leaveTime;  // nullptr: NULL
        const char* east;       // afterwards, at +08:00
        const char* west;       // afterwards, at -05:00
    } rows[] = {
        {"utc visit", "registered", "2026-12-16T20:00:00Z", "", "", "2026-12-17T23:59:59+08:00",
         "2026-12-16T23:59:59-05:00"},
        {"local visit, no leave", "registered", "2026-12-16 22:00", "", nullptr, "2026-12-16T23:59:59+08:00",
         "2026-12-16T23:59:59-05:00"},
        {"no visit time", "registered", "", "2026-12-16T09:00:00+08:00", "", "2026-12-16T23:59:59+08:00",
         "2026-12-15T23:59:59-05:00"},
        {"a leave time stays", "registered", "2026-12-16T20:00:00Z", "", "later", "later", "later"},
        {"not registered", "notRegister", "2026-12-16T20:00:00Z", "", "", "", ""},
        {"signed off", "signOff", "2026-12-16T20:00:00Z", "", "", "", ""},
    };
    for (const bool east : {true, false}) {
        SCOPED_TRACE(east ? "east" : "west");
        const support::TimeZone zone(east ? "<+08>-8" : "<-05>5");
        CSQLite3Conn conn;
        conn.Open(dbPath() + (east ? "east" : "west"), true, kKey);
        std::string msg;
        ASSERT_TRUE(SchemaShift::upgradeSchema(
            conn, "VisitorManagement", std::vector<SchemaStep>(steps.begin(), steps.begin() + long(leaveStep)), msg))
            << msg;
        for (const auto& row : rows) {
            RowKit::CSQLite3Params values = {row.id, row.status, row.visitTime, row.updateTime};
            values.push_back(row.leaveTime == nullptr ? RowKit::CSQLite3Param(nullptr) : RowKit::CSQLite3Param(row.leaveTime));
            conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, RegisterStatus, VisitTime, UpdateTime, "
                         "AppointmentLeaveTime) VALUES (?, ?, ?, ?, ?)",
                         values);
        }
        ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", steps, msg)) << msg;
        for (const auto& row : rows) {
            CSQLite3Recordset records;
            conn.Execute("SELECT AppointmentLeaveTime FROM VisitorRecord WHERE VisitorRecordID = ?", {row.id}, records);
            EXPECT_EQ(records.GetString(0), east ? row.east : row.west) << row.id;
        }
    }
}

// The step that adds the ledger fills it, state unknown, with every pair a controller may hold:
// those of the controllers an add was sent to, of the failure rows, of the stored queue's items
// for one controller and of the registered records' groups (several groups, a group id inside
// another's, no group: the default group); a record no longer registered only where it was sent.
// Every pair is marked; the stored queue and the per-record controllers go.
TEST_F(SchemaShiftTest, TheLedgerStartsWithEveryPairAControllerMayHoldAllMarked)
{
    const std::vector<SchemaStep>& steps = *SchemaShift::findSchema("VisitorManagement");
    const auto ledgerStep = std::find_if(steps.begin(), steps.end(), [](const SchemaStep& step) {
        return step.front().find("CREATE TABLE PermissionLedger") != std::string::npos;
    });
    ASSERT_NE(ledgerStep, steps.end()) << "no step adds the ledger";
    CSQLite3Conn conn;
    conn.Open(dbPath() + "ledger", true, kKey);
    std::string msg;
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", std::vector<SchemaStep>(steps.begin(), ledgerStep),
                                           msg))
        << msg;
    conn.Execute("INSERT INTO VisitAccessGroup (AccessGroupGuid, DefaultGroup) VALUES ('G', 1), ('G2', 0), "
                 "('H', 0)");
    conn.Execute("INSERT INTO VisitAccessGroupDoor (AccessGroupGuid, DeviceGuid, DoorNo) VALUES ('G', 'P1', 1), "
                 "('G', 'P1', 2), ('G2', 'P2', 1), ('H', 'P3', 1)");
    conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, RegisterStatus, AccessGroupGuid, EmployeeNo, CardNo) "
                 "VALUES ('two groups', 'registered', 'G;H', 'E1', 'C1'), ('an id inside another', 'registered', "
                 "'G2', 'E2', ''), ('default group', 'registered', '', 'E3', ''), ('signed off', 'signOff', 'G', "
                 "'E4', 'C4'), ('no numbers', 'signOff', 'G', '', '')");
    conn.Execute("DELETE FROM VisitorRecordDevice");  // the earlier step's own fill
    conn.Execute("INSERT INTO VisitorRecordDevice VALUES ('signed off', 'P2'), ('no numbers', 'P2')");
    conn.Execute("INSERT INTO FailStatusRecord (VisitorRecordID, DeviceGuid, FailType, ErrorCode, DownloadType) "
                 "VALUES ('signed off', 'P3', 0, '67-1015', 0)");
    conn.Execute("INSERT INTO DownloadQueue (ItemKey, VisitorRecordID, Command, DeviceGuid) VALUES "
                 "('k1', 'signed off', 0, 'P4'), ('k2', 'signed off', 0, '')");
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", steps, msg)) << msg;
    std::vector<std::string> pairs;
    CSQLite3Recordset records;
    conn.Execute("SELECT l.VisitorRecordID, l.DeviceGuid, l.EmployeeNo, l.CardNo, l.State, m.DeviceGuid IS NOT NULL "
                 "FROM PermissionLedger l LEFT JOIN PermissionMark m ON m.DeviceGuid = l.DeviceGuid AND "
                 "m.VisitorRecordID = l.VisitorRecordID ORDER BY 1, 2",
                 records);
    for (; !records.IsEOF(); records.Next()) {
        pairs.push_back(records.GetString(0) + " " + records.GetString(1) + " " + records.GetString(2) + " " +
                        records.GetString(3) + " " + records.GetString(4) + " " + records.GetString(5));
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{
                         "an id inside another P2 E2  sending 1", "default group P1 E3  sending 1",
                         "signed off P2 E4 C4 sending 1", "signed off P3 E4 C4 sending 1",
                         "signed off P4 E4 C4 sending 1", "two groups P1 E1 C1 sending 1",
                         "two groups P3 E1 C1 sending 1"}));
    EXPECT_FALSE(hasTable(conn, "DownloadQueue"));
    EXPECT_FALSE(hasTable(conn, "VisitorRecordDevice"));
}

TEST_F(SchemaShiftTest, FailedStepLeavesTheVersionBeforeItAndANewerDatabaseIsRefused)
{
    CSQLite3Conn conn;
    conn.Open(dbPath() + "sample", true, kKey);
    std::string msg;
    const std::vector<SchemaStep> broken = {
        {"CREATE TABLE A (Id INTEGER)"},
        {"CREATE TABLE C (Id INTEGER)", "CREATE TABLE A (Id INTEGER)"},
    };
    EXPECT_FALSE(SchemaShift::upgradeSchema(conn, "Sample", broken, msg));
    EXPECT_NE(msg.find("step 2 of database [Sample] failed"), std::string::npos) << msg;
    EXPECT_EQ(versionOf(conn), 1);
    EXPECT_FALSE(hasTable(conn, "C"));

    msg.clear();
    EXPECT_FALSE(SchemaShift::upgradeSchema(conn, "Sample", {}, msg));
    EXPECT_NE(msg.find("version 1"), std::string::npos) << msg;
    EXPECT_EQ(versionOf(conn), 1);
}

TEST_F(SchemaShiftTest, CheckFailsWithAMessageNamingTheCause)
{
    {
        CSQLite3Conn other;
        other.Open(dbPath() + "VisitorManagement", true, "a key of another installation");
        other.Execute("CREATE TABLE Old (Id INTEGER)");
    }
    struct Case {
        const char* name;
        std::vector<std::string> dbNames;
        std::string folder;
        const char* inMessage;
    };
    const std::vector<Case> cases = {
        {"missing folder", {"VisitorManagement"}, folder_("/missing/"), "missing/] does not exist"},
        {"relative folder", {"VisitorManagement"}, "UserData/", "[UserData/] does not exist"},
        {"unknown database", {"Unknown"}, "", "no schema is known for database [Unknown]"},
        {"name with a folder", {"../VisitorManagement"}, "", "[../VisitorManagement]"},
        {"another key", {"VisitorManagement"}, "", "cannot open database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string msg;
        EXPECT_FALSE(check(msg, c.dbNames, c.folder));
        EXPECT_NE(msg.find(c.inMessage), std::string::npos) << msg;
    }
}

TEST_F(SchemaShiftTest, CheckOnTheCallersConnectionUpgradesThatConnectionAndFailsWhenItIsNotOpen)
{
    SchemaShift::DBCheckImplHelperParams params;
    params.dbPath = dbPath();
    params.importPath = folder_("/UserData/Backup/Import/");
    params.dbNames = {"VisitorManagement"};
    const int newest = static_cast<int>(SchemaShift::findSchema("VisitorManagement")->size());

    CSQLite3Conn kept;
    std::vector<std::string> asked;
    std::string msg = "left over";
    ASSERT_TRUE(SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params, [&](const std::string& name) -> CSQLite3Conn& {
        asked.push_back(name);
        kept.Open(dbPath() + name, true, std::string());
        return kept;
    })) << msg;
    EXPECT_EQ(msg, "");
    EXPECT_EQ(asked, std::vector<std::string>{"VisitorManagement"});
    EXPECT_EQ(versionOf(kept), newest) << "the caller's connection goes on at the newest version";

    CSQLite3Conn closed;
    EXPECT_FALSE(SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(
        msg, params, [&](const std::string&) -> CSQLite3Conn& { return closed; }));
    EXPECT_NE(msg.find("cannot read the version of database [VisitorManagement]"), std::string::npos) << msg;
}

// Every check (a start) raises the database's generation, in the file and in its marker beside
// it. A file put back by hand over a newer one holds less than the marker, and is refused without
// a write, with a Fatal line that says how to restore it; so is a file from before the generation
// where a marker is. A copy put back before any start since it was taken is the same file, and is
// taken; a missing file where the marker says one was is made anew with an Error line, its
// generation above the marker's.
TEST_F(SchemaShiftTest, EveryStartRaisesTheGenerationAndAFilePutBackOverANewerOneIsRefused)
{
    const std::string file = dbPath() + "VisitorManagement";
    const std::string marker = file + ".generation";
    const auto generation = [&file] {
        CSQLite3Conn conn;
        conn.Open(file, false, kKey);
        CSQLite3Recordset records;
        conn.Execute("SELECT Generation FROM DatabaseGeneration", records);
        return records.GetString(0);
    };
    std::string msg;
    ASSERT_TRUE(check(msg)) << msg;
    EXPECT_EQ(generation(), "1");
    EXPECT_EQ(support::readFile(marker), "1\n");
    EXPECT_EQ(support::permissions(marker), 0600u);
    const std::string copy = support::readFile(file);
    ASSERT_TRUE(check(msg)) << msg;
    EXPECT_EQ(generation(), "2");
    EXPECT_EQ(support::readFile(marker), "2\n");
    const std::string sameAsNow = support::readFile(file);
    support::writeFile(file, sameAsNow);
    ASSERT_TRUE(check(msg)) << msg << ": a copy with no start since it was taken";

    std::string older;
    {
        support::Folder elsewhere;
        CSQLite3Conn conn;
        conn.Open(elsewhere("/VisitorManagement"), true, kKey);
        conn.Execute("CREATE TABLE Test (Name TEXT)");
        conn.Execute("PRAGMA user_version = 1");
        conn.Close();
        older = support::readFile(elsewhere("/VisitorManagement"));
    }
    const struct {
        const char* name;
        const std::string& bytes;
    } putBack[] = {{"a copy from two starts ago", copy}, {"a file from before the generation", older}};
    for (const auto& c : putBack) {
        SCOPED_TRACE(c.name);
        support::writeFile(file, c.bytes);
        const std::string markedBefore = support::readFile(marker);
        Keel::LogCapture capture;
        EXPECT_FALSE(check(msg));
        EXPECT_NE(msg.find("put in place by hand, it is refused"), std::string::npos) << msg;
        EXPECT_EQ(support::readFile(file), c.bytes) << "not written";
        EXPECT_EQ(support::readFile(marker), markedBefore);
        EXPECT_EQ(capture.countHolding(Keel::LogLevel::Fatal, "The database file [" + file + "] is older than the one this "
                                                       "installation last wrote"),
                  1u);
        EXPECT_EQ(capture.countHolding(Keel::LogLevel::Fatal, "move it to [" + folder_("/UserData/Backup/Import/") +
                                                       "VisitorManagement], copy the set-up file ["),
                  1u);
    }

    std::filesystem::remove(file);
    Keel::LogCapture capture;
    ASSERT_TRUE(check(msg)) << msg;
    EXPECT_EQ(capture.countHolding(Keel::LogLevel::Error, "No database [" + file + "] is found where this installation had "
                                                   "one (the marker [" + marker + "] says generation 3)"),
              1u);
    EXPECT_EQ(generation(), "4");
    EXPECT_EQ(support::readFile(marker), "4\n");
}

}  // namespace

namespace {

// A visitor database written before the step that keeps the moments of VisitTime and LeaveTime
// (a file exported then and imported now included): the steps fill them, and that of UpdateTime,
// for its stored rows, and the database keeps them from then on at every write of each text.
TEST_F(SchemaShiftTest, TheVisitAndLeaveMomentsAreFilledForStoredRowsAndKeptByEveryWrite)
{
    const std::vector<SchemaStep>& steps = *SchemaShift::findSchema("VisitorManagement");
    const auto addsMoments = std::find_if(steps.begin(), steps.end(), [](const SchemaStep& step) {
        return std::any_of(step.begin(), step.end(),
                           [](const std::string& sql) { return sql.find("ADD COLUMN VisitInstant") != std::string::npos; });
    });
    ASSERT_NE(addsMoments, steps.end());
    const std::vector<SchemaStep> before(steps.begin(), addsMoments);
    CSQLite3Conn conn;
    conn.Open(dbPath() + "VisitorManagement", true, std::string());
    std::string msg;
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", before, msg)) << msg;
    conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, VisitTime, LeaveTime, UpdateTime) VALUES (?, ?, ?, ?)",
                 {"stored", "2024-05-01T10:00:00+08:00", "2024-05-01 03:30Z", "2024-05-01T03:30:00Z"});
    conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, VisitTime, LeaveTime) VALUES (?, ?, ?)",
                 {"no moment", "2024-05-01", ""});
    conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, VisitTime, LeaveTime, UpdateTime) VALUES (?, ?, ?, ?)",
                 {"short offsets", "2024-05-01T10:00:00+0800", "2024-05-01t03:30z", "2024-05-01T11:30:00+08"});
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", steps, msg)) << msg;

    const auto moments = [&](const std::string& id) {
        CSQLite3Recordset records;
        conn.Execute("SELECT VisitInstant, LeaveInstant, UpdateInstant, typeof(VisitInstant) AS Kind FROM VisitorRecord "
                     "WHERE VisitorRecordID = ?",
                     {id}, records);
        return records.GetString("Kind") == "null"
                   ? std::string("null")
                   : records.GetString(0) + " " + records.GetString(1) + " " + records.GetString(2);
    };
    EXPECT_EQ(moments("stored"), "1714528800 1714534200 1714534200");
    EXPECT_EQ(moments("no moment"), "null");
    EXPECT_EQ(moments("short offsets"), "1714528800 1714534200 1714534200") << "filled by the later step that reads every form";

    // Every form the service reads a time in, and texts that name no moment, at an insert.
    const struct {
        const char* text;
        const char* moment;
    } forms[] = {
        {"2024-05-01T10:00:00+08:00", "1714528800"}, {"2024-05-01T10:00:00+0800", "1714528800"},
        {"2024-05-01T10:00:00+08", "1714528800"},    {"2024-04-30T21:00-05", "1714528800"},
        {"2024-04-30T20:30:00-0530", "1714528800"},  {"2024-05-01t02:00:00.750z", "1714528800"},
        {"2024-05-01T02:00:00Z", "1714528800"},      {"2024-05-01", ""},
        {"20240501T100000", ""},                     {"garbage", ""},
    };
    for (const auto& form : forms) {
        conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, VisitTime, LeaveTime, UpdateTime) VALUES (?, ?, ?, ?)",
                     {form.text, form.text, form.text, form.text});
        EXPECT_EQ(moments(form.text),
                  *form.moment ? std::string(form.moment) + " " + form.moment + " " + form.moment : "null")
            << form.text;
    }

    conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, VisitTime, LeaveTime, UpdateTime) VALUES (?, ?, ?, ?)",
                 {"added", "2024-05-01T02:00:00Z", "2024-05-01T03:30:00+00:00", "2024-05-01 11:30+08:00"});
    EXPECT_EQ(moments("added"), "1714528800 1714534200 1714534200");
    conn.Execute("UPDATE VisitorRecord SET VisitTime = ? WHERE VisitorRecordID = ?", {"2024-05-01T02:00:01Z", "stored"});
    conn.Execute("UPDATE VisitorRecord SET LeaveTime = ? WHERE VisitorRecordID = ?", {"2024-05-01T03:30:01Z", "stored"});
    conn.Execute("UPDATE VisitorRecord SET UpdateTime = ? WHERE VisitorRecordID = ?", {"2024-05-01T03:30:02Z", "stored"});
    EXPECT_EQ(moments("stored"), "1714528801 1714534201 1714534202");
    conn.Execute("INSERT OR REPLACE INTO VisitorRecord (rowid, VisitorRecordID, VisitTime, LeaveTime, UpdateTime) "
                 "SELECT rowid, VisitorRecordID, '2024-05-01T02:00:02Z', LeaveTime, UpdateTime FROM VisitorRecord "
                 "WHERE VisitorRecordID = 'stored'");
    EXPECT_EQ(moments("stored"), "1714528802 1714534201 1714534202");
}

}  // namespace

namespace {

// A visitor database whose records hold person numbers before the free-number floors came: each
// floor starts at the smallest number from its kind's first that no record holds.
TEST_F(SchemaShiftTest, TheNumberFloorsStartAtTheSmallestFreeNumberOfTheStoredRecords)
{
    const std::vector<SchemaStep>& steps = *SchemaShift::findSchema("VisitorManagement");
    const auto addsFloors = std::find_if(steps.begin(), steps.end(), [](const SchemaStep& step) {
        return std::any_of(step.begin(), step.end(),
                           [](const std::string& sql) { return sql.find("CREATE TABLE FreeNumberFloor") == 0; });
    });
    ASSERT_NE(addsFloors, steps.end());
    CSQLite3Conn conn;
    conn.Open(dbPath() + "VisitorManagement", true, std::string());
    std::string msg;
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", std::vector<SchemaStep>(steps.begin(), addsFloors),
                                           msg))
        << msg;
    for (const char* card : {"1000000001", "1000000000", " 1000000002x", "1000000004", "", "abc"}) {
        conn.Execute("INSERT INTO VisitorRecord (CardNo, EmployeeNo) VALUES (?, NULL)", {card});
    }
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, "VisitorManagement", steps, msg)) << msg;
    CSQLite3Recordset floors;
    conn.Execute("SELECT group_concat(Kind || ' ' || Floor, ', ') FROM (SELECT * FROM FreeNumberFloor ORDER BY Kind)",
                 floors);
    EXPECT_EQ(floors.GetString(0), "CardNo 1000000003, EmployeeNo 1000010000");
}

}  // namespace
