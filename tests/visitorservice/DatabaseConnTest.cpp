#include "DatabaseSession/DatabaseConn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseSession/TestSession.h"
#include "RefusedWrites.h"
#include "VisitorDatabase.h"
#include "keel/LogCapture.h"
#include "support/Patience.h"
#include "schemashift/DBExportAndImportImplHelper.h"

namespace {

namespace fs = std::filesystem;
using visitorserver::CDatabaseConn;
using visitorserver::TestSession;

using visitorserver::database;

int countOf(const std::string& name)
{
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(database().execute("SELECT COUNT(*) FROM Test WHERE Name = ?", {name}, records));
    return records.GetInt(0);
}

class DatabaseConnTest : public ::testing::Test {
protected:
    DatabaseConnTest() : dbPath_(visitortest::prepareVisitorDatabase()) {}

    std::string dbPath_;
};

TEST_F(DatabaseConnTest, ServiceDatabaseIsTheEncryptedFileInTheComponentFolder)
{
    ASSERT_TRUE(TestSession::insert("first visitor"));
    const std::string file = dbPath_ + "VisitorManagement";
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::string header(16, '\0');
    FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fread(&header[0], 1, header.size(), in), header.size());
    std::fclose(in);
    EXPECT_NE(header, std::string("SQLite format 3\0", 16));
}

TEST_F(DatabaseConnTest, TemplateTextIsStoredAsOneRowWithItsQuotes)
{
    for (const std::string text : {"O'Neil", "it''s", "x'); DELETE FROM Test; --", "\"quoted\""}) {
        SCOPED_TRACE(text);
        const int before = countOf(text);
        CDatabaseConn::beginTransaction();
        EXPECT_TRUE(TestSession::insert(text));
        CDatabaseConn::commitTransaction();
        EXPECT_EQ(countOf(text), before + 1);
        RowKit::CSQLite3Recordset records;
        ASSERT_TRUE(database().execute("SELECT Name FROM Test ORDER BY rowid DESC LIMIT 1", records));
        EXPECT_EQ(records.GetString("Name"), text);
    }
}

// A failed statement gives false and one Error line with its text and the engine's message; the
// values bound to it never reach the log.
TEST_F(DatabaseConnTest, GuardedExecuteTurnsErrorsIntoFalseAndLogsEachOnceWithoutItsValues)
{
    handlertest::RefusedWrites refused("INSERT", "Test", "NEW.Name = 'refused secret'");
    struct Case {
        const char* sql;
        RowKit::CSQLite3Params params;
        const char* engineMessage;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO Missing (Name) VALUES (?)", {"missing secret"}, "no such table: Missing"},
        {"INSERT INTO Test (Name) VALUES (?)", {"refused secret"}, "refused by the test"},
        {"SELECT Name FROM Test WHERE Name = ?", {"count secret", "second secret"}, "1 parameters, 2 given"},
        {"SELEC ?", {"syntax secret"}, "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Keel::LogCapture capture;
        RowKit::CSQLite3Recordset records;
        EXPECT_FALSE(database().execute(c.sql, c.params, records));
        EXPECT_TRUE(records.IsEOF());
        const std::vector<Keel::LogRecord> lines = capture.records();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Keel::LogLevel::Error);
        EXPECT_NE(lines[0].message.find(std::string("[") + c.sql + "]"), std::string::npos) << lines[0].message;
        EXPECT_NE(lines[0].message.find(c.engineMessage), std::string::npos) << lines[0].message;
        EXPECT_EQ(lines[0].message.find("secret"), std::string::npos) << lines[0].message;
    }
    Keel::LogCapture capture;
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(database().execute("SELECT Name FROM Test", records));
    EXPECT_TRUE(capture.records().empty());
}

// A batch run through runBatch is stored whole or not at all, also when it is nested in another
// batch, whose later statements then fail instead of committing on their own.
TEST_F(DatabaseConnTest, RunBatchUndoesEveryStatementOfABatchWhoseWriteFailed)
{
    handlertest::RefusedWrites refused("INSERT", "Test", "NEW.Name = 'refused row'");
    const auto insertBoth = [](const std::string& first, const std::string& second) {
        return CDatabaseConn::runBatch([&] { return TestSession::insert(first) && TestSession::insert(second); });
    };
    EXPECT_TRUE(insertBoth("whole 1", "whole 2"));
    EXPECT_FALSE(insertBoth("half 1", "refused row"));
    EXPECT_FALSE(CDatabaseConn::runBatch([&] {
        EXPECT_TRUE(TestSession::insert("outer 1"));
        EXPECT_FALSE(insertBoth("inner 1", "refused row"));
        EXPECT_FALSE(TestSession::insert("outer 2"));  // the transaction is gone
        return true;
    }));
    EXPECT_FALSE(CDatabaseConn::runBatch([] { return false; }));
    for (const char* name : {"whole 1", "whole 2"}) {
        EXPECT_EQ(countOf(name), 1) << name;
    }
    for (const char* name : {"half 1", "outer 1", "inner 1", "outer 2"}) {
        EXPECT_EQ(countOf(name), 0) << name;
    }
    EXPECT_TRUE(TestSession::insert("after the batches"));  // nothing is left open or spoilt
    EXPECT_EQ(countOf("after the batches"), 1);
}

TEST_F(DatabaseConnTest, BatchWhoseThirdStatementFailsCommitsTheOthers)
{
    EXPECT_TRUE(database().begin());
    EXPECT_TRUE(TestSession::insert("batch row 1"));
    EXPECT_TRUE(TestSession::insert("batch row 2"));
    EXPECT_FALSE(database().execute("INSERT INTO Missing (Name) VALUES ('batch row 3')"));
    EXPECT_TRUE(TestSession::insert("batch row 4"));
    EXPECT_TRUE(database().commit());
    for (const char* name : {"batch row 1", "batch row 2", "batch row 4"}) {
        EXPECT_EQ(countOf(name), 1) << name;
    }
}

TEST_F(DatabaseConnTest, InsertReportsARowThatWasNotStored)
{
    ASSERT_TRUE(database().execute("ALTER TABLE Test RENAME TO TestAside"));
    EXPECT_FALSE(TestSession::insert("lost"));
    ASSERT_TRUE(database().execute("ALTER TABLE TestAside RENAME TO Test"));
    EXPECT_EQ(countOf("lost"), 0);
}

TEST(DatabaseConnDeathTest, FileThatDoesNotOpenIsLoggedOnceAndEveryStatementFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, without an open connection
    EXPECT_EXIT(
        {
            visitortest::prepareVisitorDatabase();
            RowKit::CSQLite3Conn::SetStaticKey("a key the file was not written with");
            Keel::LogCapture capture;
            RowKit::CSQLite3Recordset records;
            const bool anyRan = database().execute("SELECT Name FROM Test", records) || !records.IsEOF() ||
                                TestSession::insert("lost") || database().execute("SELECT 1");
            const size_t fatal = capture.count(
                Keel::LogLevel::Fatal,
                "data base error, error code: 26, error message: file is encrypted or is not a database");
            size_t failedStatements = 0;
            for (const Keel::LogRecord& line : capture.records()) {
                failedStatements += line.level == Keel::LogLevel::Error &&
                                    line.message.find("the database is not open") != std::string::npos;
            }
            std::fprintf(stderr, "fatal lines: %zu, any statement ran: %d, lines: %zu\n", fatal, anyRan,
                         capture.records().size() - failedStatements);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "fatal lines: 1, any statement ran: 0, lines: 1");
}

class DatabaseConnConcurrency : public DatabaseConnTest {};

TEST_F(DatabaseConnConcurrency, ExportCopiesAWholeDatabaseWhileAnotherThreadWrites)
{
    constexpr int kRowsPerBatch = 10;
    const std::string text = "exported while written " + std::string(4000, 'x');  // a batch spans many pages
    const int before = countOf(text);
    std::atomic<int> batches{0};
    std::atomic<bool> stop{false};
    struct Writer {
        std::thread thread;
        std::atomic<bool>& stop;
        ~Writer()
        {
            stop = true;
            thread.join();
        }
    } writer{std::thread([&] {
                 while (!stop) {
                     CDatabaseConn::beginTransaction();
                     for (int i = 0; i < kRowsPerBatch; ++i) {
                         EXPECT_TRUE(TestSession::insert(text));
                     }
                     CDatabaseConn::commitTransaction();
                     ++batches;
                 }
             }),
             stop};

    // Copies while the writer runs, each into a folder of its own; they are read once it stops.
    constexpr int kCopies = 30;
    support::Folder target;
    for (int round = 0; round < kCopies; ++round) {
        const int seen = batches.load();
        while (batches.load() == seen) {
            std::this_thread::yield();  // at least one more batch before each copy
        }
        fs::create_directory(target("/" + std::to_string(round)));
        SchemaShift::DBImplHelperParams params;
        params.destPath = target("/" + std::to_string(round));
        params.destFolder = "VisitorManagement.S";
        params.sourcePath = dbPath_;
        params.dbNames = {"VisitorManagement"};
        std::string msg;
        ASSERT_TRUE(CDatabaseConn::runExclusive(
            [&] { return SchemaShift::CDBExportAndImportImplHelper().copyFiles(msg, params); }))
            << msg;
    }
    stop = true;

    for (int round = 0; round < kCopies; ++round) {
        SCOPED_TRACE(round);
        RowKit::CSQLite3Conn copy;
        copy.Open(target("/" + std::to_string(round) + "/VisitorManagement.S/VisitorManagement"), false,
                  visitortest::kDatabaseKey);
        RowKit::CSQLite3Recordset records;
        copy.Execute("PRAGMA integrity_check", records);
        EXPECT_EQ(records.GetString(0), "ok");
        copy.Execute("SELECT COUNT(*) FROM Test WHERE Name = ?", {text}, records);
        const int copied = records.GetInt(0) - before;
        EXPECT_GT(copied, 0);
        EXPECT_EQ(copied % kRowsPerBatch, 0) << copied << " rows: a batch was cut";
    }
}

// Batches handed in while a group is being committed are committed together, with one commit,
// each stored whole; one whose writes fail is undone alone, and the others are stored all the same.
TEST_F(DatabaseConnConcurrency, GroupedBatchesShareOneCommitAndOneThatFailsFailsAlone)
{
    handlertest::RefusedWrites refused("INSERT", "Test", "NEW.Name = 'refused row'");
    const struct {
        const char* name;
        bool oneFails;
        bool throws;  // the failing batch throws (each time it runs) instead of meeting a refused write
    } cases[] = {
        {"every batch goes through", false, false},
        {"one batch fails", true, false},
        {"one batch throws", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool oneFails = c.oneFails;
        constexpr int kBatches = 8;
        const std::string tag = c.throws ? "with a throw " : oneFails ? "with a failure " : "grouped ";
        std::vector<int> stored(kBatches, -1);
        std::vector<std::thread> writers;
        uint64_t commitsBefore = 0;
        // The first group holds the others back until they have all been handed in.
        const bool first = CDatabaseConn::runGrouped([&] {
            commitsBefore = database().Commits();
            for (int i = 0; i < kBatches; ++i) {
                writers.emplace_back([&, i] {
                    const std::string second = oneFails && i == 3 ? "refused row" : tag + std::to_string(i) + " b";
                    stored[i] = CDatabaseConn::runGrouped([&] {
                        if (!TestSession::insert(tag + std::to_string(i) + " a")) {
                            return false;
                        }
                        if (c.throws && i == 3) {
                            throw std::runtime_error("a batch that throws");
                        }
                        return TestSession::insert(second);
                    });
                });
            }
            const bool queued = support::eventually([&] { return CDatabaseConn::groupedWaiting() == kBatches; });
            return TestSession::insert(tag + "first") && queued;
        });
        for (std::thread& writer : writers) {
            writer.join();
        }
        EXPECT_TRUE(first);
        EXPECT_EQ(countOf(tag + "first"), 1);
        for (int i = 0; i < kBatches; ++i) {
            const bool fails = oneFails && i == 3;
            EXPECT_EQ(stored[i], fails ? 0 : 1) << i;
            EXPECT_EQ(countOf(tag + std::to_string(i) + " a"), fails ? 0 : 1) << i;
        }
        // The first group, then the eight in one commit. When one failed, the batches run before it
        // in that group are stored one by one, and those after it in the next group.
        const uint64_t commits = database().Commits() - commitsBefore;
        if (oneFails) {
            EXPECT_GE(commits, 2u);
            EXPECT_LE(commits, static_cast<uint64_t>(kBatches));
        } else {
            EXPECT_EQ(commits, 2u);
        }
    }
}

}  // namespace

// A start-up that failed on the database names a full disk: /proc stands for a file system with
// no free block.
TEST(DatabaseConnNoRoom, AFullDiskIsNamedAndAnyOtherIsNot)
{
    const struct {
        std::string folder;
        bool full;
    } cases[] = {
        {"/proc", true},
        {visitortest::prepareVisitorDatabase(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Keel::LogCapture capture;
        EXPECT_EQ(CDatabaseConn::reportNoRoom(c.folder), c.full);
        size_t named = 0;
        for (const Keel::LogRecord& line : capture.records()) {
            named += line.level == Keel::LogLevel::Fatal && line.message.find("[" + c.folder + "] is full") != std::string::npos;
        }
        EXPECT_EQ(named, c.full ? 1u : 0u);
    }
}

namespace {

// The page cache holds the whole database with room to grow, between a floor and a ceiling;
// VS_DB_CACHE_MB, when it is a number of MiB the service takes, sets it whatever the size.
TEST(DatabaseCache, FollowsTheDatabaseWithinItsBoundsUnlessSetByHand)
{
    constexpr unsigned long long kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        const char* setting;  // nullptr: unset
        unsigned long long databaseBytes;
        int cacheMiB;
    };
    const Case cases[] = {
        {"a young site", nullptr, 3 * kMiB, CDatabaseConn::kLeastCacheMiB},
        {"an empty setting", "", 3 * kMiB, CDatabaseConn::kLeastCacheMiB},
        {"300,000 visits", nullptr, 228 * kMiB, 285},
        {"past the ceiling", nullptr, 2048 * kMiB, CDatabaseConn::kCeilingCacheMiB},
        {"set by hand, smaller", "16", 228 * kMiB, 16},
        {"set by hand, past the ceiling", "1024", 228 * kMiB, 1024},
        {"a setting that is no number of MiB", "64k", 228 * kMiB, 285},
        {"a setting out of bounds", "4096", 3 * kMiB, CDatabaseConn::kLeastCacheMiB},
    };
    const char* before = std::getenv("VS_DB_CACHE_MB");
    const std::string kept = before != nullptr ? before : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting != nullptr) {
            ::setenv("VS_DB_CACHE_MB", c.setting, 1);
        } else {
            ::unsetenv("VS_DB_CACHE_MB");
        }
        EXPECT_EQ(CDatabaseConn::cacheKiB(c.databaseBytes), c.cacheMiB * 1024);
    }
    if (before != nullptr) {
        ::setenv("VS_DB_CACHE_MB", kept.c_str(), 1);
    } else {
        ::unsetenv("VS_DB_CACHE_MB");
    }
}

}  // namespace
