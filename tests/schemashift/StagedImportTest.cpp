#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "keel/LogCapture.h"
#include "keel/Singleton.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DBCheckImplHelper.h"
#include "schemashift/DataEncryptionMgr.h"
#include "schemashift/SchemaSteps.h"

namespace fs = std::filesystem;

namespace {

using RowKit::CSQLite3Conn;
using RowKit::CSQLite3Recordset;
using Rows = std::vector<std::string>;

// Raw 256-bit keys, which open without the passphrase derivation.
const std::string kCurrentKey = "x'" + std::string(64, 'c') + "'";
const std::string kImportedKey = "x'" + std::string(64, 'a') + "'";
const std::string kOtherKey = "x'" + std::string(64, 'b') + "'";
const Keel::Encrypt::AESParams kAES = {"8613tbnorazelpki", "2013580241302580"};
const std::string kName = "VisitorManagement";

SchemaShift::CDataEncryptionMgr& encryption()
{
    return Keel::CSingleton<SchemaShift::CDataEncryptionMgr>::Instance();
}

int newestVersion()
{
    return static_cast<int>(SchemaShift::findSchema(kName)->size());
}

// A visitor database at `path` with `key`, at the newest version (or at `version` with no
// tables), holding `rows` in the Test table.
void makeDatabase(const std::string& path, const std::string& key, const Rows& rows, int version = -1)
{
    fs::create_directories(fs::path(path).parent_path());
    CSQLite3Conn conn;
    conn.Open(path, true, key);
    if (version >= 0) {
        conn.Execute("PRAGMA user_version = " + std::to_string(version));
        return;
    }
    std::string msg;
    ASSERT_TRUE(SchemaShift::upgradeSchema(conn, kName, *SchemaShift::findSchema(kName), msg)) << msg;
    for (const std::string& row : rows) {
        conn.Execute("INSERT INTO Test (Name) VALUES (?)", {row});
    }
}

Rows rowsOf(const std::string& path, const std::string& key)
{
    CSQLite3Conn conn;
    conn.Open(path, false, key);
    CSQLite3Recordset records;
    conn.Execute("SELECT Name FROM Test ORDER BY rowid", records);
    Rows rows;
    for (; !records.IsEOF(); records.Next()) {
        rows.push_back(records.GetString("Name"));
    }
    return rows;
}

int versionOf(const std::string& path, const std::string& key)
{
    CSQLite3Conn conn;
    conn.Open(path, false, key);
    CSQLite3Recordset records;
    conn.Execute("PRAGMA user_version", records);
    return records.GetInt(0);
}

class StagedImportTest : public ::testing::Test {
protected:
    StagedImportTest()
    {
        fs::create_directories(dbPath());
        fs::create_directories(importPath());
        CSQLite3Conn::SetStaticKey(kCurrentKey);
        importedSetup(true, kImportedKey);
    }
    ~StagedImportTest() override
    {
        CSQLite3Conn::SetStaticKey("");
        encryption().Init({}, "", false, {}, "", false);
    }

    // What start-up hands the encryption manager: the current set-up, and whether the import
    // folder held a set-up file with `key`.
    static void importedSetup(bool imported, const std::string& key)
    {
        encryption().Init(kAES, kCurrentKey, imported, imported ? kAES : Keel::Encrypt::AESParams(), key, true);
    }

    std::string dbPath() const { return dbFolder_.empty() ? folder_("/UserData/VisitorManagement.S/") : dbFolder_; }
    std::string importPath() const { return folder_("/UserData/Backup/Import/"); }
    std::string current() const { return dbPath() + kName; }
    std::string backup() const { return dbPath() + kName + ".bak"; }
    std::string staged() const { return importPath() + kName; }

    // The start-up check, on a connection of the test's own as the service runs it. leftByImport_
    // holds the database file's bytes as the staged import left them, before the check opened the
    // file (and raised its generation).
    bool check(std::string& msg)
    {
        SchemaShift::DBCheckImplHelperParams params;
        params.maintainPath = folder_("/install/maintain/");
        params.dbPath = dbPath();
        params.importPath = importPath();
        params.dbNames = {kName};
        CSQLite3Conn conn;
        return SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params, [&](const std::string&) -> CSQLite3Conn& {
            leftByImport_ = fs::exists(current()) ? support::readFile(current()) : std::string();
            conn.Open(current(), true, std::string(), CSQLite3Conn::Sharing::Exclusive);
            return conn;
        });
    }

    // An import that runs out of room: it frees every file it made (none of them stays open), says
    // the disk is full, and leaves the database as it was, so that its next write goes through.
    void expectOutOfRoom(const std::function<void()>& runOutOfRoom)
    {
        Keel::LogCapture capture;
        const std::string before = support::readFile(current());
        runOutOfRoom();
        EXPECT_TRUE(support::openFilesUnder(fs::path(dbPath()).parent_path().string()).empty());
        EXPECT_FALSE(fs::exists(current() + ".import"));
        EXPECT_FALSE(fs::exists(current() + ".import-wal"));
        bool named = false;
        for (const Keel::LogRecord& record : capture.records()) {
            named = named || (record.level == Keel::LogLevel::Error &&
                              record.message.rfind("Staged database [" + staged() + "] is not applied: the disk is "
                                                   "full (", 0) == 0);
            EXPECT_EQ(record.message.find("current database does not read"), std::string::npos) << record.message;
            EXPECT_EQ(record.message.find("current database cannot be read"), std::string::npos) << record.message;
        }
        EXPECT_TRUE(named) << "the Error line says what ran out";
        EXPECT_EQ(leftByImport_, before);
        {
            CSQLite3Conn service;
            service.Open(current(), false, kCurrentKey, CSQLite3Conn::Sharing::Exclusive);
            EXPECT_NO_THROW(service.Execute("INSERT INTO Test (Name) VALUES (?)", {"written after"}));
        }
        EXPECT_EQ(rowsOf(current(), kCurrentKey), (Rows{"kept", "written after"}));
        EXPECT_TRUE(fs::exists(staged())) << "kept for a later start";
    }

    // Stages an export whose ledger says C2 holds "old" and whose visitor "present" (employee
    // number E2, shown downloaded) is registered in the default group G, with a door on C2 and C3.
    void stagePresentVisitor()
    {
        makeDatabase(staged(), kImportedKey, {});
        CSQLite3Conn conn;
        conn.Open(staged(), false, kImportedKey);
        conn.Execute("INSERT INTO PermissionLedger (DeviceGuid, VisitorRecordID, EmployeeNo, State) VALUES "
                     "('C2', 'old', 'E1', 'held')");
        conn.Execute("INSERT INTO VisitAccessGroup (AccessGroupGuid, DefaultGroup) VALUES ('G', 1)");
        conn.Execute("INSERT INTO VisitAccessGroupDoor (AccessGroupGuid, DeviceGuid, DoorNo) VALUES ('G', 'C2', 1), "
                     "('G', 'C3', 1)");
        conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, RegisterStatus, AccessGroupGuid, EmployeeNo, "
                     "DownloadResult) VALUES ('present', 'registered', 'G', 'E2', 1)");
    }

    // Stages an export at schema `version` that holds `visitors` registered visitors with long
    // names, the file alone (no log beside it).
    void stageVisitors(int version, int visitors)
    {
        fs::create_directories(importPath());
        {
            CSQLite3Conn conn;
            conn.Open(staged(), true, kImportedKey);
            const std::vector<SchemaShift::SchemaStep>& steps = *SchemaShift::findSchema(kName);
            std::string msg;
            ASSERT_TRUE(SchemaShift::upgradeSchema(conn, kName, {steps.begin(), steps.begin() + version}, msg)) << msg;
            CSQLite3Conn::CBatch batch(conn);
            for (int i = 0; i < visitors; ++i) {
                conn.Execute("INSERT INTO VisitorRecord (VisitorRecordID, RegisterStatus, Name, UpdateTime) VALUES "
                             "(?, 'registered', ?, '2026-01-01T10:00:00+08:00')",
                             {"R" + std::to_string(i), std::string(600, 'n')});
            }
        }
        ASSERT_FALSE(fs::exists(staged() + "-wal"));
    }

    support::Folder folder_;
    std::string dbFolder_;  // the database folder when not below folder_
    std::string leftByImport_;
};

TEST_F(StagedImportTest, StagedCopyReplacesTheDatabaseInTheCurrentKeyAndTheFormerOneIsKept)
{
    makeDatabase(current(), kCurrentKey, {"before the import"});
    makeDatabase(staged(), kImportedKey, {"imported 1", "imported 2"});

    Keel::LogCapture capture;
    std::string msg;
    ASSERT_TRUE(check(msg)) << msg;

    EXPECT_EQ(rowsOf(current(), kCurrentKey), (Rows{"imported 1", "imported 2"}));
    EXPECT_EQ(rowsOf(backup(), kCurrentKey), (Rows{"before the import"}));
    EXPECT_FALSE(fs::exists(staged()));
    EXPECT_FALSE(fs::exists(current() + ".import"));
    EXPECT_EQ(support::permissions(current()), 0600u);
    EXPECT_THROW(rowsOf(current(), kImportedKey), RowKit::CSQlite3Error);
    EXPECT_TRUE(capture.has(Keel::LogLevel::Info, "Staged database [" + staged() + "] imported into [" + current() +
                                                      "]; the former database is kept as [" + backup() + "]."));

    // Applied once: the next start keeps what was written since.
    {
        CSQLite3Conn conn;
        conn.Open(current(), false, kCurrentKey);
        conn.Execute("INSERT INTO Test (Name) VALUES (?)", {"after the import"});
    }
    ASSERT_TRUE(check(msg)) << msg;
    EXPECT_EQ(rowsOf(current(), kCurrentKey), (Rows{"imported 1", "imported 2", "after the import"}));
}

// What the controllers were sent stays with the installation: the imported database takes the
// current one's ledger, failure rows and removed controllers (its own go), and every pair of the
// ledger and of its registered visitors' groups is marked, so the controllers converge to it.
TEST_F(StagedImportTest, TheImportKeepsWhatTheControllersWereSentAndMarksEveryPair)
{
    makeDatabase(current(), kCurrentKey, {});
    {
        CSQLite3Conn conn;
        conn.Open(current(), false, kCurrentKey);
        conn.Execute("INSERT INTO PermissionLedger (DeviceGuid, VisitorRecordID, EmployeeNo, State) VALUES "
                     "('C1', 'gone', 'E9', 'held')");
        conn.Execute("INSERT INTO FailStatusRecord (VisitorRecordID, DeviceGuid, FailType, ErrorCode, DownloadType) "
                     "VALUES ('gone', 'C1', 0, '67-1015', 0)");
        conn.Execute("INSERT INTO RemovedController (DeviceGuid) VALUES ('C3')");
    }
    stagePresentVisitor();

    Keel::LogCapture capture;
    std::string msg;
    ASSERT_TRUE(check(msg)) << msg;

    CSQLite3Conn conn;
    conn.Open(current(), false, kCurrentKey);
    const auto rows = [&conn](const std::string& sql) {
        CSQLite3Recordset records;
        conn.Execute(sql, records);
        Rows out;
        for (; !records.IsEOF(); records.Next()) {
            out.push_back(records.GetString(0));
        }
        return out;
    };
    EXPECT_EQ(rows("SELECT DeviceGuid || ' ' || VisitorRecordID FROM PermissionLedger"), (Rows{"C1 gone"}));
    EXPECT_EQ(rows("SELECT DeviceGuid || ' ' || VisitorRecordID FROM FailStatusRecord"), (Rows{"C1 gone"}));
    EXPECT_EQ(rows("SELECT DeviceGuid || ' ' || VisitorRecordID FROM PermissionMark ORDER BY 1"),
              (Rows{"C1 gone", "C2 present"}));
    EXPECT_EQ(rows("SELECT DeviceGuid FROM VisitAccessGroupDoor"), (Rows{"C2"}));  // C3 was removed
    EXPECT_EQ(rows("SELECT DownloadResult FROM VisitorRecord"), (Rows{"0"}));
    EXPECT_TRUE(capture.has(Keel::LogLevel::Info,
                            "Staged database [" + current() + ".import] takes over what the current database "
                            "carries: applying it takes from the access controllers every visitor that the "
                            "imported database does not hold as present, and puts on them those it does."));
}

// Damages, in the database at `path`, a page of the ledger's rows such that reading them in row
// order stops partway (found by trying each page on a copy); how many rows read before it.
size_t damageTheLedgerPartway(const std::string& path, const std::string& key)
{
    const auto readable = [&key](const std::string& file) {
        size_t read = 0;
        CSQLite3Conn conn;
        conn.Open(file, false, key);
        try {
            conn.ExecuteEach("SELECT rowid FROM PermissionLedger NOT INDEXED ORDER BY rowid", {},
                             [&read](const RowKit::CSQLite3Row&) { ++read; });
        } catch (const RowKit::CSQlite3Error&) {
            return std::make_pair(read, false);
        }
        return std::make_pair(read, true);
    };
    const size_t total = readable(path).first;
    long pageSize = 0;
    long pages = 0;
    {
        CSQLite3Conn conn;
        conn.Open(path, false, key);
        CSQLite3Recordset records;
        conn.Execute("PRAGMA page_size", records);
        pageSize = records.GetInt(0);
        conn.Execute("PRAGMA page_count", records);
        pages = records.GetInt(0);
    }
    const std::string bytes = support::readFile(path);
    for (long page = pages; page > 1; --page) {
        std::string damaged = bytes;
        damaged.replace(static_cast<size_t>((page - 1) * pageSize + 32), static_cast<size_t>(pageSize - 64),
                        static_cast<size_t>(pageSize - 64), '\x5a');
        support::writeFile(path + ".probe", damaged);
        const auto [read, whole] = readable(path + ".probe");
        fs::remove(path + ".probe");
        if (!whole && read > 0 && read < total) {
            support::writeFile(path, damaged);
            return read;
        }
    }
    ADD_FAILURE() << "no page holds only ledger rows in the middle";
    return 0;
}

// The import carries the current database's ledger as far as it reads, and is applied: a damaged
// page ends a table there; a current file that does not read at all, or none where this
// installation had one, leaves the imported ledger in place. Either way every pair is marked, the
// new file's generation is above the one this installation last wrote, and the Error line says
// that the controllers may hold visitors the restored database does not know, and how to clear
// them. A sound current database, or none in a new installation, says nothing.
TEST_F(StagedImportTest, TheImportCarriesTheCurrentLedgerAsFarAsItReads)
{
    constexpr size_t kLedgerRows = 3000;
    struct Case {
        const char* name;
        const char* current;  // "sound", "damaged", "not a database", "none"
        bool marker;          // this installation kept a generation marker (at 7)
        const char* gap;      // what the Error line says did not come over, "" for no Error line
    };
    const Case cases[] = {
        {"a sound current database", "sound", true, ""},
        {"a ledger page damaged", "damaged", true, "PermissionLedger reads only in part ("},
        {"a current file that is not a database", "not a database", true, "the current database does not read ("},
        {"no current database where there was one", "none", true,
         "no current database is there, though this installation had one"},
        {"no current database in a new installation", "none", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_("/UserData"));
        fs::create_directories(dbPath());
        const std::string what = c.current;
        size_t carried = 0;
        if (what == "sound" || what == "damaged") {
            makeDatabase(current(), kCurrentKey, {});
            CSQLite3Conn conn;
            conn.Open(current(), false, kCurrentKey);
            CSQLite3Conn::CBatch batch(conn);
            conn.Execute("UPDATE DatabaseGeneration SET Generation = 7");
            for (size_t i = 0; i < kLedgerRows; ++i) {
                conn.Execute("INSERT INTO PermissionLedger (DeviceGuid, VisitorRecordID, EmployeeNo, State) VALUES "
                             "('C1', ?, ?, 'held')",
                             {"gone " + std::to_string(i), "E" + std::to_string(i)});
            }
            carried = kLedgerRows;
        } else if (what == "not a database") {
            support::writeFile(current(), std::string(8192, 'z'));
        }
        if (what == "damaged") {
            carried = damageTheLedgerPartway(current(), kCurrentKey);
        }
        if (c.marker) {
            support::writeFile(dbPath() + kName + ".generation", "7\n");
        }
        stagePresentVisitor();

        Keel::LogCapture capture;
        std::string msg;
        ASSERT_TRUE(check(msg)) << msg;

        EXPECT_FALSE(fs::exists(staged())) << "applied";
        CSQLite3Conn conn;
        conn.Open(current(), false, kCurrentKey);
        const auto count = [&conn](const std::string& sql) {
            CSQLite3Recordset records;
            conn.Execute(sql, records);
            return static_cast<size_t>(records.GetInt(0));
        };
        const bool ownLedgerKept = what == "none" || what == "not a database";
        EXPECT_EQ(count("SELECT COUNT(*) FROM PermissionLedger WHERE DeviceGuid = 'C1'"), ownLedgerKept ? 0 : carried);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PermissionLedger WHERE DeviceGuid = 'C2'"), ownLedgerKept ? 1u : 0u);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PermissionMark"), count("SELECT COUNT(*) FROM PermissionLedger") + 2)
            << "every pair of the ledger, and the present visitor's on C2 and C3";
        const size_t generation = count("SELECT Generation FROM DatabaseGeneration");
        EXPECT_GT(generation, c.marker ? 7u : 0u);
        EXPECT_EQ(support::readFile(dbPath() + kName + ".generation"), std::to_string(generation) + "\n");
        size_t errors = 0;
        for (const Keel::LogRecord& record : capture.records()) {
            if (record.level != Keel::LogLevel::Error) {
                continue;
            }
            ++errors;
            const std::string said = "Staged database [" + staged() + "] is applied without all that the access "
                                     "controllers were sent (" + c.gap;
            EXPECT_EQ(record.message.rfind(said, 0), 0u) << record.message;
            EXPECT_NE(record.message.find("empty each access controller of visitors and let it log in again"),
                      std::string::npos);
        }
        EXPECT_EQ(errors, *c.gap == '\0' ? 0u : 1u);
    }
}

// A staged copy taken while its database was open comes with the log that holds its latest
// committed batches; the import brings them in, and a stale log beside the database goes with it
// to the backup, never into the imported database.
TEST_F(StagedImportTest, StagedCopyWithItsLogBringsEveryCommittedBatch)
{
    makeDatabase(current(), kCurrentKey, {"before the import"});
    {
        const std::string source = folder_("/elsewhere/VisitorManagement");
        makeDatabase(source, kImportedKey, {});
        CSQLite3Conn open;
        open.Open(source, false, kImportedKey);
        open.Execute("INSERT INTO Test (Name) VALUES (?)", {"only in the log"});
        ASSERT_GT(fs::file_size(source + "-wal"), 0u);
        fs::copy_file(source, staged());
        fs::copy_file(source + "-wal", staged() + "-wal");
    }

    std::string msg;
    ASSERT_TRUE(check(msg)) << msg;
    EXPECT_EQ(rowsOf(current(), kCurrentKey), (Rows{"only in the log"}));
    EXPECT_EQ(rowsOf(backup(), kCurrentKey), (Rows{"before the import"}));
    EXPECT_FALSE(fs::exists(staged()));
    EXPECT_FALSE(fs::exists(staged() + "-wal"));
}

TEST_F(StagedImportTest, StagedCopyOfAnOlderVersionIsBroughtUpToDateAndNeedsNoDatabaseBefore)
{
    makeDatabase(staged(), kImportedKey, {}, 0);

    std::string msg;
    ASSERT_TRUE(check(msg)) << msg;

    EXPECT_EQ(versionOf(current(), kCurrentKey), newestVersion());
    EXPECT_EQ(rowsOf(current(), kCurrentKey), Rows{});
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_FALSE(fs::exists(staged()));
}

TEST_F(StagedImportTest, AStagedCopyThatCannotBeAppliedLeavesTheDatabaseUntouched)
{
    struct Case {
        const char* name;
        bool stage;                // a staged copy is there
        std::string stagedKey;     // the key it was written with ("" for no database at all)
        int stagedVersion;         // -1: the newest
        bool imported;             // the import folder held a set-up file
        std::string importedKey;   // the key that file gave
        const char* error;         // the Error line's reason, "" for none
        bool blockBackup;          // a folder with a file in it takes the backup's name
    };
    const std::vector<Case> cases = {
        {"nothing staged", false, kImportedKey, -1, true, kImportedKey, "", false},
        {"no imported set-up file", true, kImportedKey, -1, false, "", "no imported set-up file came with it.", false},
        {"written with another key", true, kOtherKey, -1, true, kImportedKey, "it does not open with the imported key",
         false},
        {"imported set-up without a key", true, kImportedKey, -1, true, "",
         "the imported set-up file gave no database key.", false},
        {"newer than the program", true, kImportedKey, 99, true, kImportedKey, "has version 99", false},
        {"not a database", true, "", -1, true, kImportedKey, "it does not open with the imported key", false},
        {"the database cannot be set aside", true, kImportedKey, -1, true, kImportedKey, "cannot move [", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_("/UserData"));
        makeDatabase(current(), kCurrentKey, {"kept"});
        if (c.blockBackup) {
            support::writeFile(backup() + "/file", "in the way");
        }
        const std::string before = support::readFile(current());
        if (c.stage && c.stagedKey.empty()) {
            support::writeFile(staged(), std::string(4096, 'z'));
        } else if (c.stage) {
            makeDatabase(staged(), c.stagedKey, {"imported"}, c.stagedVersion);
        }
        fs::create_directories(importPath());
        const std::string stagedBefore = c.stage ? support::readFile(staged()) : "";
        importedSetup(c.imported, c.importedKey);

        Keel::LogCapture capture;
        std::string msg;
        ASSERT_TRUE(check(msg)) << msg;

        EXPECT_EQ(leftByImport_, before);
        EXPECT_EQ(rowsOf(current(), kCurrentKey), Rows{"kept"});
        EXPECT_EQ(fs::exists(backup()), c.blockBackup);
        EXPECT_FALSE(fs::exists(current() + ".import"));
        EXPECT_EQ(fs::exists(staged()), c.stage);
        if (c.stage) {
            EXPECT_EQ(support::readFile(staged()), stagedBefore);
        }
        const std::string prefix = "Staged database [" + staged() + "] is not applied: ";
        bool errorSeen = false;
        for (const Keel::LogRecord& record : capture.records()) {
            if (record.message.rfind(prefix, 0) != 0) {
                continue;
            }
            errorSeen = record.level == Keel::LogLevel::Error && *c.error != '\0' &&
                        record.message.substr(prefix.size()).find(c.error) != std::string::npos;
            EXPECT_TRUE(errorSeen) << record.message;
        }
        EXPECT_EQ(errorSeen, *c.error != '\0');
    }
}

}  // namespace

namespace {

// On a disk with room for the work copy and its re-keyed pages, not for a step's: the engine names
// what ran out a damaged file, and would keep the copy's handle open, so that the removed copy
// still filled the disk and no later write had room.
TEST_F(StagedImportTest, AnImportThatFillsTheDiskFreesItsFilesAndSaysTheDiskIsFull)
{
    support::SmallDisk disk(8 * 1024 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no file system can be mounted here (needs the privilege to mount a tmpfs)";
    }
    dbFolder_ = disk("/VisitorManagement.S/");
    makeDatabase(current(), kCurrentKey, {"kept"});
    // An export of an earlier version, whose visitors the twelfth step fills in.
    stageVisitors(11, 1500);
    disk.fill(fs::file_size(staged()) + 2500 * 1024);
    expectOutOfRoom([this] {
        std::string msg;
        EXPECT_TRUE(check(msg)) << msg;
    });
}

// Where no file system can be filled: the engine's own answer to a full disk on every write of the
// work copy that needs a new page.
TEST_F(StagedImportTest, AnImportRefusedRoomByTheEngineFreesItsFilesAndSaysTheDiskIsFull)
{
    makeDatabase(current(), kCurrentKey, {"kept"});
    makeDatabase(staged(), kImportedKey, {}, 0);
    expectOutOfRoom([this] {
        CSQLite3Conn::CTestNoRoom noRoom([this](const std::string& path) { return path == current() + ".import"; });
        std::string msg;
        EXPECT_TRUE(check(msg)) << msg;
    });
}

// The database folder on a disk just larger than the staged copy: the work copy fits, its re-key
// and the carry-over do not, and the engine names that otherwise (a work copy that does not open
// with its new key, "file is encrypted or is not a database"). The room is measured before the
// work copy goes: the disk is full, the current database is never taken for one that does not
// read, and nothing is applied.
TEST_F(StagedImportTest, AnImportOnADiskJustLargerThanTheStagedCopySaysTheDiskIsFull)
{
    stageVisitors(newestVersion(), 2000);
    const unsigned long long copy = fs::file_size(staged());
    for (const unsigned long long beyond : {256ull * 1024, 2048ull * 1024, copy / 2}) {
        SCOPED_TRACE("room for the copy and " + std::to_string(beyond) + " bytes");
        support::SmallDisk disk(4 * copy);
        if (!disk.mounted()) {
            GTEST_SKIP() << "no file system can be mounted here (needs the privilege to mount a tmpfs)";
        }
        dbFolder_ = disk("/VisitorManagement.S/");
        makeDatabase(current(), kCurrentKey, {"kept"});
        disk.fill(copy + beyond);
        expectOutOfRoom([this] {
            std::string msg;
            EXPECT_TRUE(check(msg)) << msg;
        });
        EXPECT_FALSE(fs::exists(backup()));
    }
}

}  // namespace
