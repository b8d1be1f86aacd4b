#include "rowkit/SQLite3Conn.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/Patience.h"

namespace {

using RowKit::CSQLite3Conn;
using RowKit::CSQLite3Params;
using RowKit::CSQLite3Recordset;
using RowKit::CSQlite3Error;

const std::string kKey = "visitor database key";

class SQLite3ConnTest : public ::testing::Test {
protected:
    std::string path(const std::string& name = "visitors") const { return folder_("/" + name); }

    // Opens (creating) the database `name` with table T (Id, Name).
    void openWithTable(CSQLite3Conn& conn, const std::string& name = "visitors")
    {
        conn.Open(path(name), true, kKey);
        conn.Execute("CREATE TABLE T (Id INTEGER, Name TEXT UNIQUE)");
    }

    // The error code that `run` throws, or 0 when it throws none.
    template <typename Run>
    static int thrownCode(Run run)
    {
        try {
            run();
        } catch (const CSQlite3Error& error) {
            EXPECT_NE(std::string(error.ErrMsg()), "");
            return error.ErrCode();
        }
        return 0;
    }

    support::Folder folder_;
};

TEST_F(SQLite3ConnTest, FileIsEncryptedOwnerOnlyAndOpensOnlyWithItsKey)
{
    {
        CSQLite3Conn conn;
        openWithTable(conn);
        conn.Execute("INSERT INTO T (Id, Name) VALUES (?, ?)", {1, "Visitor Walker"});
    }
    const std::string content = support::readFile(path());
    ASSERT_GE(content.size(), 16u);
    EXPECT_NE(content.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(content.find("Visitor Walker"), std::string::npos);
    EXPECT_EQ(support::permissions(path()), 0600u);

    CSQLite3Conn conn;
    EXPECT_EQ(thrownCode([&] { conn.Open(path(), false, "another key"); }), SQLITE_NOTADB);

    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(plain, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close(plain);

    conn.Open(path(), false, kKey);
    CSQLite3Recordset records;
    conn.Execute("SELECT Name FROM T", records);
    ASSERT_FALSE(records.IsEOF());
    EXPECT_EQ(records.GetString("Name"), "Visitor Walker");
}

// A commit is written to the log with full sync; a checkpoint moves it into the file, which alone
// is then the whole database.
TEST_F(SQLite3ConnTest, FileIsKeptWithAWriteAheadLogAtFullSyncAndACheckpointEmptiesIt)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    CSQLite3Recordset records;
    conn.Execute("PRAGMA journal_mode", records);
    EXPECT_EQ(records.GetString(0), "wal");
    conn.Execute("PRAGMA synchronous", records);
    EXPECT_EQ(records.GetInt(0), 2);  // FULL
    conn.Execute("INSERT INTO T (Id, Name) VALUES (?, ?)", {1, "in the log"});
    EXPECT_GT(std::filesystem::file_size(path() + "-wal"), 0u);

    EXPECT_TRUE(conn.Checkpoint());
    EXPECT_EQ(std::filesystem::file_size(path() + "-wal"), 0u);
    std::filesystem::copy_file(path(), path("copy"));
    CSQLite3Conn copy;
    copy.Open(path("copy"), false, kKey);
    copy.Execute("SELECT Name FROM T", records);
    ASSERT_FALSE(records.IsEOF());
    EXPECT_EQ(records.GetString("Name"), "in the log");

    CSQLite3Conn closed;
    EXPECT_FALSE(closed.Checkpoint());
}


// An exclusive connection keeps the log's index in memory: no "-shm" is made or read (here a folder
// stands where it would be, which a shared connection cannot open); no other connection opens the
// file until it closes, and then its writes are in the file.
TEST_F(SQLite3ConnTest, AnExclusiveConnectionHasNoMappedIndexAndTheFileToItself)
{
    {
        CSQLite3Conn shared;
        openWithTable(shared);
        shared.Execute("INSERT INTO T (Id, Name) VALUES (1, 'shared')");
    }
    std::filesystem::remove(path() + "-shm");
    std::filesystem::create_directory(path() + "-shm");  // nothing could map this

    CSQLite3Conn exclusive;
    exclusive.Open(path(), false, kKey, CSQLite3Conn::Sharing::Exclusive);
    CSQLite3Recordset records;
    exclusive.Execute("SELECT COUNT(*) FROM T", records);
    EXPECT_EQ(records.GetInt(0), 1);
    exclusive.Execute("INSERT INTO T (Id, Name) VALUES (2, 'exclusive')");
    exclusive.Execute("PRAGMA journal_mode", records);
    EXPECT_EQ(records.GetString(0), "wal");
    EXPECT_TRUE(std::filesystem::is_directory(path() + "-shm"));

    CSQLite3Conn other;
    EXPECT_EQ(thrownCode([&] { other.Open(path(), false, kKey); }), SQLITE_BUSY);
    exclusive.Close();
    std::filesystem::remove(path() + "-shm");
    other.Open(path(), false, kKey);
    other.Execute("SELECT COUNT(*) FROM T", records);
    EXPECT_EQ(records.GetInt(0), 2);
}
TEST_F(SQLite3ConnTest, StaticKeyServesOpensWithoutKeyAndNoKeyIsRefused)
{
    CSQLite3Conn conn;
    CSQLite3Conn::SetStaticKey("");
    EXPECT_EQ(thrownCode([&] { conn.Open(path(), true, ""); }), SQLITE_AUTH);
    EXPECT_FALSE(std::filesystem::exists(path()));

    CSQLite3Conn::SetStaticKey(kKey);
    conn.Open(path(), true, "");
    conn.Execute("CREATE TABLE T (Id INTEGER)");
    conn.Close();
    conn.Open(path(), false, kKey);  // the static key is the one the file was written with
    CSQLite3Conn::SetStaticKey("");
}

TEST_F(SQLite3ConnTest, OpenRefusesARelativePathAndAMissingFileWithoutCreate)
{
    CSQLite3Conn conn;
    EXPECT_EQ(thrownCode([&] { conn.Open("visitors", true, kKey); }), SQLITE_CANTOPEN);
    EXPECT_EQ(thrownCode([&] { conn.Open(path("missing"), false, kKey); }), SQLITE_CANTOPEN);
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(SQLite3ConnTest, BoundTextsAreStoredAndReadBackUnchanged)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"single quote", "O'Neil"},
        {"doubled quotes", "it''s"},
        {"statement in a text", "x'); DROP TABLE T; --"},
        {"empty", ""},
        {"question mark", "?"},
        {"multi-byte", "Zoë 名字"},
    };
    CSQLite3Conn conn;
    openWithTable(conn);
    int id = 0;
    for (const auto& [name, text] : cases) {
        conn.Execute("INSERT INTO T (Id, Name) VALUES (?, ?)", {++id, text});
    }
    id = 0;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        CSQLite3Recordset records;
        conn.Execute("SELECT Id, Name FROM T WHERE Name = ?", {text}, records);
        ASSERT_FALSE(records.IsEOF());
        EXPECT_EQ(records.GetInt("Id"), ++id);
        EXPECT_EQ(records.GetString("name"), text);
        EXPECT_EQ(records.GetString(1), text);
        records.Next();
        EXPECT_TRUE(records.IsEOF());
    }
}

TEST_F(SQLite3ConnTest, QueryGivesAllRowsInOrderWithNullAsEmpty)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'first'), (2, NULL), (3, '42')");

    CSQLite3Recordset records;
    conn.Execute("SELECT Id, Name FROM T WHERE Id >= ? ORDER BY Id", {int64_t{1}}, records);
    std::vector<std::pair<int, std::string>> rows;
    for (; !records.IsEOF(); records.Next()) {
        rows.emplace_back(records.GetInt(0), records.GetString("Name"));
    }
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{{1, "first"}, {2, ""}, {3, "42"}}));
    EXPECT_EQ(records.GetString("Name"), "");  // past the last row

    conn.Execute("SELECT Name, COUNT(*) FROM T WHERE Id = 3", records);
    EXPECT_EQ(records.GetInt("Name"), 42);
    EXPECT_EQ(records.GetInt(1), 1);
    EXPECT_EQ(records.GetString("NoSuchColumn"), "");
    EXPECT_EQ(records.GetInt(7), 0);

    conn.Execute("SELECT Id FROM T WHERE Id > 3", records);
    EXPECT_TRUE(records.IsEOF());
}

TEST_F(SQLite3ConnTest, FailedStatementThrowsItsCodeAndLeavesNoRows)
{
    struct Case {
        const char* name;
        const char* sql;
        CSQLite3Params params;
        int code;
    };
    const std::vector<Case> cases = {
        {"syntax error", "SELEC Id FROM T", {}, SQLITE_ERROR},
        {"missing table", "SELECT Id FROM Missing", {}, SQLITE_ERROR},
        {"constraint", "INSERT INTO T (Id, Name) VALUES (9, 'taken')", {}, SQLITE_CONSTRAINT},
        {"too few values", "SELECT Id FROM T WHERE Id = ? AND Name = ?", {1}, SQLITE_RANGE},
        {"too many values", "SELECT Id FROM T", {1}, SQLITE_RANGE},
        {"two statements", "SELECT Id FROM T; DELETE FROM T", {}, SQLITE_MISUSE},
        {"no statement", " -- nothing", {}, SQLITE_MISUSE},
    };
    CSQLite3Conn conn;
    openWithTable(conn);
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'taken')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSQLite3Recordset records;
        conn.Execute("SELECT Id FROM T", records);
        ASSERT_FALSE(records.IsEOF());
        EXPECT_EQ(thrownCode([&] { conn.Execute(c.sql, c.params, records); }), c.code);
        EXPECT_TRUE(records.IsEOF());
    }
    CSQLite3Recordset records;
    conn.Execute("SELECT COUNT(*) FROM T", records);
    EXPECT_EQ(records.GetInt(0), 1);  // the second statement of the refused text did not run

    CSQLite3Conn closed;
    EXPECT_EQ(thrownCode([&] { closed.Execute("SELECT 1"); }), SQLITE_MISUSE);
}

// A connection that keeps what it was told of damage.
class DamageSeen : public CSQLite3Conn {
public:
    std::vector<CSQlite3Error> damages;

protected:
    void OnDamaged(const std::string&, const CSQlite3Error& error) override { damages.push_back(error); }
};

// A write that fails for no cause the engine names runs the integrity check: where the free pages
// do not read (the engine's "SQL logic error" when a write takes one), the file is named damaged
// and written no more, its bytes as they were; on a sound file the error stays the write's own.
TEST_F(SQLite3ConnTest, AWriteThatFailsForNoNamedCauseIsCheckedAndDamageIsNamed)
{
    const struct {
        const char* name;
        bool freePagesDamaged;
        const char* write;
        bool damaged;
    } cases[] = {
        {"the free pages damaged", true, "INSERT INTO Visit (Body) VALUES (zeroblob(3000))", true},
        {"a sound file, a value out of range", false, "INSERT INTO Visit (Body) VALUES (abs(-9223372036854775808))",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string("checked-") + (c.damaged ? "1" : "0"));
        long long firstFree = 0;
        long long pages = 0;
        {
            CSQLite3Conn conn;
            conn.Open(file, true, kKey);
            conn.Execute("CREATE TABLE Visit (Body BLOB)");
            conn.Execute("INSERT INTO Visit (Body) VALUES (zeroblob(300))");
            CSQLite3Recordset records;
            conn.Execute("PRAGMA page_count", records);
            firstFree = records.GetInt(0) + 1;
            // Pages that go to the free list once their table is dropped.
            conn.Execute("CREATE TABLE Gone (Body BLOB)");
            for (int i = 0; i < 40; ++i) {
                conn.Execute("INSERT INTO Gone (Body) VALUES (zeroblob(300))");
            }
            conn.Execute("PRAGMA page_count", records);
            pages = records.GetInt(0);
            conn.Execute("DROP TABLE Gone");
        }
        if (c.freePagesDamaged) {
            std::string bytes = support::readFile(file);
            for (long long page = firstFree; page <= pages; ++page) {
                bytes.replace(static_cast<size_t>((page - 1) * 1024 + 64), 16, 16, '\x5a');
            }
            support::writeFile(file, bytes);
        }
        const std::string before = support::readFile(file);

        DamageSeen conn;
        conn.Open(file, false, kKey);
        EXPECT_EQ(thrownCode([&] { conn.Execute(c.write); }), SQLITE_ERROR);
        EXPECT_EQ(conn.Damaged(), c.damaged);
        ASSERT_EQ(conn.damages.size(), c.damaged ? 1u : 0u);
        if (c.damaged) {
            EXPECT_EQ(conn.damages[0].ErrCode(), SQLITE_CORRUPT);
            EXPECT_NE(std::string(conn.damages[0].ErrMsg()).find("the integrity check found"), std::string::npos)
                << conn.damages[0].ErrMsg();
        }
        EXPECT_EQ(thrownCode([&] { conn.Execute("INSERT INTO Visit (Body) VALUES (1)"); }),
                  c.damaged ? SQLITE_READONLY : 0);
        conn.Close();
        if (c.damaged) {
            EXPECT_EQ(support::readFile(file), before) << "nothing written into the damaged file";
        }
    }
}

// A log that is not the file's (another installation's, here another key's) beside a sound file:
// its pages do not read with the file's key, so the first read fails; the handle that took the
// log in is never closed, so nothing checkpoints that log into the file: the file and the log keep
// their bytes, also once the connection is gone. A close for removal gives the handle back.
TEST_F(SQLite3ConnTest, ALogThatDoesNotReadWithTheKeyIsNeverPlayedIntoTheFile)
{
    {
        CSQLite3Conn sound;
        openWithTable(sound, "sound");
        sound.Execute("INSERT INTO T (Id, Name) VALUES (1, 'kept')");
    }
    std::string otherLog;
    {
        CSQLite3Conn other;
        other.Open(path("other"), true, "another installation's key");
        other.Execute("CREATE TABLE T (Id INTEGER, Name TEXT UNIQUE)");
        other.Execute("INSERT INTO T (Id, Name) VALUES (2, 'not ours')");
        otherLog = support::readFile(path("other") + "-wal");
    }
    ASSERT_FALSE(otherLog.empty());
    const std::string sound = support::readFile(path("sound"));
    // The sound file with the other log beside it, in a folder of its own.
    const auto place = [&](const std::string& site) {
        support::writeFile(path(site + "/visitors"), sound);
        support::writeFile(path(site + "/visitors-wal"), otherLog);
        return path(site + "/visitors");
    };
    const auto failingOpen = [&](CSQLite3Conn& conn, const std::string& file) {
        EXPECT_EQ(thrownCode([&] { conn.Open(file, false, kKey, CSQLite3Conn::Sharing::Exclusive); }), SQLITE_NOTADB);
        EXPECT_TRUE(conn.LogUnreadable());
        EXPECT_EQ(thrownCode([&] { conn.Execute("SELECT 1"); }), SQLITE_MISUSE) << "nothing is open";
    };

    const std::string kept = place("kept");
    {
        CSQLite3Conn conn;
        failingOpen(conn, kept);
        conn.Close();
    }
    EXPECT_EQ(support::readFile(kept), sound);
    EXPECT_EQ(support::readFile(kept + "-wal"), otherLog);
    EXPECT_FALSE(support::openFilesUnder(path("kept")).empty()) << "the handle stays open";

    const std::string removed = place("removed");
    CSQLite3Conn conn;
    failingOpen(conn, removed);
    conn.CloseForRemoval();
    EXPECT_TRUE(support::openFilesUnder(path("removed")).empty());
}

// A statement is kept prepared: run again it takes its new values, also after it failed, after the
// table it reads changed, and after more texts than are kept ran in between.
TEST_F(SQLite3ConnTest, AKeptStatementRunsAgainWithItsNewValues)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    const std::string insert = "INSERT INTO T (Id, Name) VALUES (?, ?)";
    const std::string byName = "SELECT Id FROM T WHERE Name = ?";
    const auto idOf = [&](const std::string& name) {
        CSQLite3Recordset records;
        conn.Execute(byName, {name}, records);
        return records.IsEOF() ? -1 : records.GetInt(0);
    };
    conn.Execute(insert, {1, "one"});
    EXPECT_EQ(thrownCode([&] { conn.Execute(insert, {2, "one"}); }), SQLITE_CONSTRAINT);
    conn.Execute(insert, {2, "two"});
    EXPECT_EQ(idOf("one"), 1);
    EXPECT_EQ(idOf("two"), 2);

    conn.Execute("ALTER TABLE T ADD COLUMN Extra TEXT");
    conn.Execute(insert, {3, "three"});
    EXPECT_EQ(idOf("three"), 3);

    for (size_t i = 0; i <= CSQLite3Conn::kCachedStatements; ++i) {
        conn.Execute("SELECT " + std::to_string(i));
    }
    EXPECT_EQ(idOf("two"), 2);
}

// ExecuteEach hands every row on as it is read, in order, each column by name and by position.
TEST_F(SQLite3ConnTest, ExecuteEachHandsOnEveryRowAsItIsRead)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    for (int id = 1; id <= 3; ++id) {
        conn.Execute("INSERT INTO T (Id, Name) VALUES (?, ?)", {id, "name " + std::to_string(id)});
    }
    conn.Execute("INSERT INTO T (Id, Name) VALUES (4, NULL)");
    std::vector<std::pair<int, std::string>> rows;
    conn.ExecuteEach("SELECT Id, Name FROM T WHERE Id > ? ORDER BY Id", {1}, [&](const RowKit::CSQLite3Row& row) {
        EXPECT_EQ(row.GetInt(0), row.GetInt("id"));
        EXPECT_EQ(row.GetString(1), row.GetString("NAME"));
        EXPECT_EQ(row.GetString("Missing"), "");
        rows.emplace_back(row.GetInt("Id"), row.GetString("Name"));
    });
    const std::vector<std::pair<int, std::string>> expected = {{2, "name 2"}, {3, "name 3"}, {4, ""}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(thrownCode([&] { conn.ExecuteEach("SELECT Id FROM Missing", {}, [](const RowKit::CSQLite3Row&) {}); }),
              SQLITE_ERROR);
}

TEST_F(SQLite3ConnTest, BatchCommitsTheStatementsThatRanAndNestedBatchesJoinTheOuterOne)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    CSQLite3Conn reader;
    reader.Open(path(), false, kKey);
    const auto committedRows = [&] {
        CSQLite3Recordset records;
        reader.Execute("SELECT COUNT(*) FROM T", records);
        return records.GetInt(0);
    };

    EXPECT_FALSE(conn.Commit());  // no batch open
    ASSERT_TRUE(conn.Begin());
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'a')");
    conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'b')");
    EXPECT_NE(thrownCode([&] { conn.Execute("INSERT INTO T (Id, Name) VALUES (3, 'a')"); }), 0);
    EXPECT_TRUE(conn.Begin());
    conn.Execute("INSERT INTO T (Id, Name) VALUES (4, 'd')");
    EXPECT_TRUE(conn.Commit());
    EXPECT_EQ(committedRows(), 0);  // the inner commit leaves the outer batch open
    EXPECT_TRUE(conn.Commit());
    EXPECT_EQ(committedRows(), 3);
}

// A COMMIT the engine refuses (here a deferred foreign key) leaves no transaction open: the batch
// is undone, and the next statement commits on its own instead of joining a transaction that no
// one ends.
TEST_F(SQLite3ConnTest, RefusedCommitRollsTheBatchBack)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    conn.Execute("PRAGMA foreign_keys = ON");
    conn.Execute("CREATE TABLE P (Id INTEGER PRIMARY KEY)");
    conn.Execute("CREATE TABLE C (PId INTEGER REFERENCES P (Id) DEFERRABLE INITIALLY DEFERRED)");
    CSQLite3Conn reader;
    reader.Open(path(), false, kKey);
    const auto committed = [&](const char* table) {
        CSQLite3Recordset records;
        reader.Execute(std::string("SELECT COUNT(*) FROM ") + table, records);
        return records.GetInt(0);
    };

    ASSERT_TRUE(conn.Begin());
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'in the refused batch')");
    conn.Execute("INSERT INTO C (PId) VALUES (7)");
    EXPECT_FALSE(conn.Commit());
    conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'after it')");
    EXPECT_EQ(committed("T"), 1);
    EXPECT_EQ(committed("C"), 0);
}

// A file that loses its name while open: the engine would go on writing into a file no open finds.
// The next commit (a write outside a batch, or a batch's COMMIT) fails and the batch is undone;
// from then on every write fails without running, reads go on, and the owner is told once.
TEST_F(SQLite3ConnTest, AFileThatLosesItsNameIsWrittenNoMore)
{
    class Told : public CSQLite3Conn {
    public:
        int lost = 0;

    protected:
        void OnLost(const std::string&, const CSQlite3Error& error) override
        {
            EXPECT_EQ(error.ErrCode(), SQLITE_READONLY_DBMOVED);
            ++lost;
        }
    };
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*loseIt)(const std::string& folder);  // the database is folder + "/visitors"
        bool batchFirst;                           // a batch's COMMIT notices it, else a write alone
        const char* renamedTo;                     // where the file's writes can still be read, if anywhere
    };
    const Case cases[] = {
        {"folder removed", [](const std::string& folder) { fs::remove_all(folder); }, false, nullptr},
        {"folder renamed", [](const std::string& folder) { fs::rename(folder, folder + "-renamed"); }, true,
         "-renamed/visitors"},
        {"file replaced",
         [](const std::string& folder) {
             support::writeFile(folder + "/other", "another file");
             fs::rename(folder + "/other", folder + "/visitors");
         },
         true, nullptr},
        {"file removed", [](const std::string& folder) { fs::remove(folder + "/visitors"); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = path(std::string("db-") + std::to_string(&c - cases));
        fs::create_directories(folder);
        Told conn;
        conn.Open(folder + "/visitors", true, kKey, CSQLite3Conn::Sharing::Exclusive);
        conn.Execute("CREATE TABLE T (Id INTEGER, Name TEXT UNIQUE)");
        conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'stored')");
        c.loseIt(folder);

        if (c.batchFirst) {
            ASSERT_TRUE(conn.Begin());
            conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'in the batch')");
            EXPECT_FALSE(conn.Commit());
            EXPECT_FALSE(conn.InBatch());
        } else {
            EXPECT_EQ(thrownCode([&] { conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'alone')"); }),
                      SQLITE_READONLY_DBMOVED);
        }
        EXPECT_TRUE(conn.Lost());
        EXPECT_EQ(thrownCode([&] { conn.Execute("INSERT INTO T (Id, Name) VALUES (3, 'later')"); }),
                  SQLITE_READONLY_DBMOVED);
        CSQLite3Recordset records;
        conn.Execute("SELECT Name FROM T ORDER BY Id", records);
        EXPECT_EQ(records.GetString(0), "stored");
        records.Next();
        EXPECT_TRUE(records.IsEOF()) << "nothing after it was stored";
        EXPECT_FALSE(conn.Checkpoint());
        EXPECT_EQ(conn.lost, 1);
        conn.Close();
        if (c.renamedTo != nullptr) {
            CSQLite3Conn renamed;
            renamed.Open(folder + c.renamedTo, false, kKey);
            renamed.Execute("SELECT COUNT(*) FROM T", records);
            EXPECT_EQ(records.GetInt(0), 1);
        }
    }

    // The control: a file that keeps its name (a second name added, the folder's mode changed)
    // is written as before.
    const std::string folder = path("kept");
    fs::create_directories(folder);
    Told conn;
    conn.Open(folder + "/visitors", true, kKey, CSQLite3Conn::Sharing::Exclusive);
    conn.Execute("CREATE TABLE T (Id INTEGER, Name TEXT UNIQUE)");
    fs::create_hard_link(folder + "/visitors", folder + "/second name");
    fs::permissions(folder, fs::perms::owner_all);
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'stored')");
    {
        CSQLite3Conn::CBatch batch(conn);
        conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'in a batch')");
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_TRUE(conn.Checkpoint());
    EXPECT_FALSE(conn.Lost());
    EXPECT_EQ(conn.lost, 0);
}

TEST_F(SQLite3ConnTest, GuardedBatchCommitsWhenItsScopeEndsAndRollsBackWhenAnExceptionLeavesIt)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    const auto rows = [&] {
        CSQLite3Recordset records;
        conn.Execute("SELECT COUNT(*) FROM T", records);
        return records.GetInt(0);
    };

    {
        CSQLite3Conn::CBatch batch(conn);
        EXPECT_TRUE(batch.Begun());
        conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'a')");
    }
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(conn.Commit());  // nothing left open

    // Any exception, not only the engine's, ends the batch and undoes it.
    EXPECT_THROW(
        {
            CSQLite3Conn::CBatch batch(conn);
            conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'b')");
            throw std::runtime_error("a failure outside the database");
        },
        std::runtime_error);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(conn.Commit());

    // Ended early with the engine's answer; the end of the scope adds nothing.
    {
        CSQLite3Conn::CBatch batch(conn);
        conn.Execute("INSERT INTO T (Id, Name) VALUES (3, 'c')");
        EXPECT_TRUE(batch.Commit());
        EXPECT_FALSE(batch.Rollback());
    }
    EXPECT_EQ(rows(), 2);
}

// Runs `body` on `count` threads at once and joins them.
template <typename Body>
void onThreads(int count, Body body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back(body, i);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// A test's failing reads fail only the read-only statements they name, each as an engine read
// error; writes naming the same text run, and the outer object decides again once an inner one goes.
TEST_F(SQLite3ConnTest, TestFailingReadsFailOnlyTheReadsTheyName)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'a')");
    const auto names = [](const std::string& text) {
        return [text](const std::string& sql) { return sql.find(text) != std::string::npos; };
    };
    const auto count = [&conn](const std::string& sql) {
        CSQLite3Recordset records;
        conn.Execute(sql, records);
        return records.GetInt(0);
    };
    {
        const CSQLite3Conn::CTestFailingReads failing(conn, names("FROM T"));
        EXPECT_EQ(thrownCode([&] { count("SELECT COUNT(*) FROM T"); }), SQLITE_IOERR_READ);
        EXPECT_EQ(thrownCode([&] { conn.Execute("DELETE FROM T WHERE Id = 1"); }), 0);
        EXPECT_EQ(thrownCode([&] { conn.Execute("INSERT INTO T (Id, Name) SELECT 2, 'b' FROM T WHERE 0"); }), 0);
        {
            const CSQLite3Conn::CTestFailingReads inner(conn, names("WHERE Id = 2"));
            EXPECT_EQ(count("SELECT COUNT(*) FROM T"), 0);
            EXPECT_EQ(thrownCode([&] { count("SELECT COUNT(*) FROM T WHERE Id = 2"); }), SQLITE_IOERR_READ);
        }
        EXPECT_EQ(thrownCode([&] { count("SELECT COUNT(*) FROM T"); }), SQLITE_IOERR_READ);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM T"), 0);
}

class SQLite3ConnConcurrency : public SQLite3ConnTest {};

TEST_F(SQLite3ConnConcurrency, BatchesOfDifferentThreadsNeverMix)
{
    constexpr int kBatchWriters = 3;
    constexpr int kBatches = 20;
    constexpr int kRowsPerBatch = 5;
    CSQLite3Conn conn;
    conn.Open(path(), true, kKey);
    conn.Execute("CREATE TABLE Log (Seq INTEGER PRIMARY KEY AUTOINCREMENT, Writer INTEGER, Batch INTEGER)");

    onThreads(kBatchWriters + 1, [&](int writer) {
        if (writer == kBatchWriters) {  // single statements between the batches
            for (int i = 0; i < kBatches * kRowsPerBatch; ++i) {
                conn.Execute("INSERT INTO Log (Writer, Batch) VALUES (?, -1)", {writer});
                std::this_thread::yield();
            }
            return;
        }
        for (int batch = 0; batch < kBatches; ++batch) {
            EXPECT_TRUE(conn.Begin());
            for (int row = 0; row < kRowsPerBatch; ++row) {
                conn.Execute("INSERT INTO Log (Writer, Batch) VALUES (?, ?)", {writer, batch});
                std::this_thread::yield();
            }
            EXPECT_TRUE(conn.Commit());
        }
    });

    // Each batch must be one unbroken run of its rows in statement order.
    CSQLite3Recordset records;
    conn.Execute("SELECT Writer, Batch FROM Log ORDER BY Seq", records);
    std::map<std::pair<int, int>, std::vector<int>> runs;
    std::pair<int, int> previous{-1, -2};
    int total = 0;
    for (; !records.IsEOF(); records.Next(), ++total) {
        const std::pair<int, int> key{records.GetInt("Writer"), records.GetInt("Batch")};
        if (key.second < 0) {
            previous = key;
            continue;
        }
        if (key != previous) {
            runs[key].push_back(0);
        }
        ++runs[key].back();
        previous = key;
    }
    EXPECT_EQ(total, (kBatchWriters + 1) * kBatches * kRowsPerBatch);
    ASSERT_EQ(runs.size(), static_cast<size_t>(kBatchWriters * kBatches));
    for (const auto& [key, lengths] : runs) {
        EXPECT_EQ(lengths, std::vector<int>{kRowsPerBatch}) << "writer " << key.first << " batch " << key.second;
    }
}

TEST_F(SQLite3ConnConcurrency, AnotherThreadCannotEndABatchItDidNotBegin)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    ASSERT_TRUE(conn.Begin());
    std::thread other([&] { EXPECT_FALSE(conn.Commit()); });  // returns at once, the batch stays held
    other.join();
    conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'a')");
    EXPECT_TRUE(conn.Commit());

    std::atomic<bool> otherRan{false};
    ASSERT_TRUE(conn.Begin());
    std::thread waiter([&] {
        conn.Execute("INSERT INTO T (Id, Name) VALUES (2, 'b')");  // waits for the commit below
        otherRan = true;
    });
    EXPECT_TRUE(support::eventually([&] { return conn.Waiting() == 1; })) << "the other thread never queued up";
    CSQLite3Recordset records;
    conn.Execute("SELECT COUNT(*) FROM T", records);
    EXPECT_EQ(records.GetInt(0), 1);
    EXPECT_FALSE(otherRan.load());
    EXPECT_TRUE(conn.Commit());
    waiter.join();
    conn.Execute("SELECT COUNT(*) FROM T", records);
    EXPECT_EQ(records.GetInt(0), 2);
}

TEST_F(SQLite3ConnConcurrency, ExceptionInAGuardedBatchReleasesTheConnectionForOtherThreads)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    std::promise<void> batchLeft;
    std::promise<void> checked;
    // A worker that lives on after its batch, as a pool thread does.
    std::thread worker([&] {
        try {
            CSQLite3Conn::CBatch batch(conn);
            conn.Execute("INSERT INTO T (Id, Name) VALUES (1, 'a')");
            throw std::runtime_error("a failure outside the database");
        } catch (const std::runtime_error&) {
        }
        batchLeft.set_value();
        checked.get_future().wait();
        conn.Rollback();  // lets the reader on should the batch still hold the connection
    });
    batchLeft.get_future().wait();
    auto count = std::async(std::launch::async, [&] {
        CSQLite3Recordset records;
        conn.Execute("SELECT COUNT(*) FROM T", records);
        return records.GetInt(0);
    });
    const bool released = count.wait_for(support::kPatience) == std::future_status::ready;
    checked.set_value();
    worker.join();
    EXPECT_TRUE(released) << "the worker still holds the connection";
    EXPECT_EQ(count.get(), 0);
}

// A thread in the background (CBackground) waits for the connection behind the threads in the
// foreground that come after it, but never through more than kForegroundFirst of their turns.
TEST_F(SQLite3ConnConcurrency, BackgroundWorkGivesWayToTheForegroundForABoundedNumberOfTurns)
{
    CSQLite3Conn conn;
    openWithTable(conn);
    constexpr int kForeground = CSQLite3Conn::kForegroundFirst + 2;
    std::vector<std::thread> threads;
    {
        CSQLite3Conn::CHold hold(conn);
        threads.emplace_back([&] {
            CSQLite3Conn::CBackground background;
            conn.Execute("INSERT INTO T (Id, Name) VALUES (100, 'background')", {});
        });
        ASSERT_TRUE(support::eventually([&] { return conn.Waiting() == 1; }));
        for (int i = 0; i < kForeground; ++i) {
            threads.emplace_back([&conn, i] {
                conn.Execute("INSERT INTO T (Id, Name) VALUES (?, ?)",
                             {static_cast<int64_t>(i), "foreground " + std::to_string(i)});
            });
            ASSERT_TRUE(support::eventually([&] { return conn.Waiting() == static_cast<size_t>(i) + 2; }));
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<int64_t> order;
    CSQLite3Recordset records;
    conn.Execute("SELECT Id FROM T ORDER BY rowid", records);
    for (; !records.IsEOF(); records.Next()) {
        order.push_back(records.GetInt(0));
    }
    std::vector<int64_t> expected;
    for (int i = 0; i < kForeground; ++i) {
        if (i == CSQLite3Conn::kForegroundFirst) {
            expected.push_back(100);
        }
        expected.push_back(i);
    }
    EXPECT_EQ(order, expected);
}

}  // namespace
