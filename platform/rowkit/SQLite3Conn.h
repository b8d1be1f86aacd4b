#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <functional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "rowkit/SQLite3Recordset.h"
#include "rowkit/SQlite3Error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace RowKit {

// One value bound to the next "?" of a statement: a text, an integer or NULL. Outside values
// reach a statement only this way, never inside its text.
class CSQLite3Param {
public:
    enum class Kind { Null, Integer, Text };

    CSQLite3Param(std::nullptr_t) {}
    CSQLite3Param(int value) : kind_(Kind::Integer), integer_(value) {}
    CSQLite3Param(int64_t value) : kind_(Kind::Integer), integer_(value) {}
    CSQLite3Param(const char* text) : kind_(Kind::Text), text_(text) {}
    CSQLite3Param(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}

    Kind kind() const { return kind_; }
    int64_t integer() const { return integer_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_ = Kind::Null;
    int64_t integer_ = 0;
    std::string text_;
};

using CSQLite3Params = std::vector<CSQLite3Param>;

// A connection to one SQLCipher database file, shared by any number of threads.
//
// Statements are serialised on the connection. A batch (Begin to Commit) holds the connection for
// the thread that began it: until that thread commits, the statements and batches of every other
// thread wait, so batches of different threads never mix. Waiting threads take the connection in
// the order they asked for it. A thread must therefore not wait for another thread's database work
// while its own batch is open. Batches nest: an inner Begin and Commit join the outer batch, whose
// Commit ends the transaction.
//
// Every file is opened in write-ahead-log mode with full sync: a commit writes its pages to the log
// ("<file>-wal", with its index "<file>-shm" or, for an exclusive connection, in memory) and syncs that one file, so a committed batch survives a
// killed process and a power cut. Committed pages reach the database file itself at checkpoints, so
// whoever copies the file first checkpoints it (Checkpoint) while holding the connection.
//
// Each statement text is prepared once per connection and kept (up to kCachedStatements texts;
// beyond that the kept ones are dropped and prepared anew as used), so a repeated statement costs
// its binding and running only.
//
// A damaged file: once a statement fails because a page of the file does not read (the engine's
// SQLITE_CORRUPT or SQLITE_NOTADB, which a page that fails its check under the key gives), the
// connection is marked damaged (Damaged). From then on it writes nothing into the file: every
// statement that would change the database fails without running (SQLITE_READONLY), Checkpoint
// moves nothing, and closing does not checkpoint (the engine's handle stays open until the process
// ends). Reads still run; those that meet the damage fail. A write that fails with an error the
// engine gives for no known cause (SQLITE_ERROR, SQLITE_INTERNAL: what a damaged free page gives)
// runs the engine's quick integrity check, once an Open; a check that fails marks the file damaged
// the same way.
//
// A file that loses its name: the engine goes on writing a file it holds open after its folder was
// removed or renamed, or another file took its path, and no later open would ever find those
// writes. So before every statement that commits (a write outside a batch, the outermost COMMIT of
// a batch) the connection asks the engine whether the file at its path is still the one it opened
// (one stat of the path). When it is not, that statement fails (SQLITE_READONLY_DBMOVED), its batch
// is rolled back, and the connection is marked lost (Lost): from then on every statement that would
// change the database fails without running, as for a damaged file. Reads go on, from the file it
// holds.
//
// The engine checkpoints a log into its file when its last handle closes, and cannot be told not
// to. So a handle that may hold a log that does not belong to the file is never closed: a damaged
// file's, and one whose first read failed while a log lay beside the file (LogUnreadable). Such
// handles stay open until the process ends, unless CloseForRemoval closes them for a file about to
// be removed.
class CSQLite3Conn {
public:
    // The key of every connection opened afterwards with an empty key argument. Never logged.
    static void SetStaticKey(const std::string& key);

    CSQLite3Conn();
    virtual ~CSQLite3Conn();
    CSQLite3Conn(const CSQLite3Conn&) = delete;
    CSQLite3Conn& operator=(const CSQLite3Conn&) = delete;

    // Opens the database at the absolute UTF-8 `path` with `key` (the static key when empty),
    // first closing what was open, in write-ahead-log mode with full sync. With `create` a missing
    // file is made, owner-only (0600); the engine gives its log files the same mode.
    // Throws CSQlite3Error when the path is relative, no key is set, the file cannot be opened,
    // or the file is not a database readable with the key (SQLITE_NOTADB). When that first read
    // finds a page that does not read (SQLITE_NOTADB, SQLITE_CORRUPT) while a non-empty log
    // "<file>-wal" lies beside the file, the log may be another file's: the handle is kept open,
    // not closed (see the class comment), and LogUnreadable tells so until the next Open.
    //
    // Sharing::Shared: other connections, of this process or another, may open the file meanwhile;
    // the log's index is the memory-mapped "<file>-shm" that they share. Sharing::Exclusive: the
    // file is this connection's alone until it closes (another connection's Open fails with
    // SQLITE_BUSY) and the log's index is kept in this process's memory, so no "<file>-shm" is
    // made or read: a -shm that cannot be written, or that shrinks under the mapping, cannot stop
    // the process with SIGBUS.
    enum class Sharing { Shared, Exclusive };
    void Open(const std::string& path, bool create, const std::string& key, Sharing sharing = Sharing::Shared);
    void Close();
    // Closes the engine's handles as Close does, and also those a damaged file or an unreadable
    // log keeps open; closing may then checkpoint the log into the file. For a file that is
    // removed right after (an import's work copy), whose room must be given back.
    void CloseForRemoval();
    // True when the last Open's first read found a page that does not read while a log lay beside
    // the file.
    bool LogUnreadable() const;

    // Re-encrypts the open database with `key` (the key argument of later Opens of this file);
    // the key is handed to the engine, never put into a statement. Throws CSQlite3Error when the
    // connection is not open, `key` is empty, a batch is open or the engine refuses.
    void Rekey(const std::string& key);

    // Run one statement, its outside values bound to its "?" in order; a query fills `records`
    // with all its rows. True when the statement ran; throws CSQlite3Error when it did not
    // (the connection not open, a text of no or of several statements, a parameter count that
    // does not match, or an error of the engine), leaving `records` empty.
    bool Execute(const std::string& sql);
    bool Execute(const std::string& sql, CSQLite3Recordset& records);
    bool Execute(const std::string& sql, const CSQLite3Params& params);
    bool Execute(const std::string& sql, const CSQLite3Params& params, CSQLite3Recordset& records);

    // Runs one query and hands each result row to `onRow` as it is read, holding no row after the
    // call: for reads of many rows that keep only what they make of each. `onRow` runs while the
    // connection is held, so it must not use the database. Throws as Execute does (rows handed on
    // before an error stay handed on).
    bool ExecuteEach(const std::string& sql, const CSQLite3Params& params,
                     const std::function<void(const CSQLite3Row& row)>& onRow);

    // True once a statement has met a damaged page (see the class comment); stays true until the
    // next Open.
    bool Damaged() const;
    // True once a commit found that the file has lost its name (see the class comment); stays
    // true until the next Open.
    bool Lost() const;
    // Leaves the open file and its log as they are found, for a file its owner refuses: the
    // connection is marked as a damaged one is (Damaged; nothing more is written, and its handle
    // is not closed, so no checkpoint moves the log into the file). No OnDamaged is told.
    void KeepAsFound();

    // The most statement texts kept prepared.
    static constexpr size_t kCachedStatements = 64;

    // Moves every committed page from the log into the database file and empties the log, so that
    // the file alone holds the whole database and may be copied. Run while the connection is held
    // (CHold) and no transaction is open. True when the whole log was moved; false when the
    // connection is not open, the file is damaged or has lost its name (which marks it lost, as a
    // commit does), or the engine could not move all of it. Never throws.
    [[nodiscard]] bool Checkpoint();

    // Batch of the calling thread. Begin waits for the connection and holds it; Commit (and
    // Rollback, which undoes the whole open transaction at once) ends one level and releases the
    // connection after the outermost one. Begin gives false when the engine refused BEGIN; the
    // connection is held all the same until the matching Commit. Commit and Rollback give false
    // when the engine refused the statement (the level ends all the same) or when the calling
    // thread has no batch open (then nothing happens). A COMMIT the engine refuses is followed by
    // a ROLLBACK, so no transaction stays open. Never throw.
    //
    // Once the transaction is gone before the outermost level ends (an inner Rollback, or the
    // engine undid it after an error), the batch is spoilt: its further statements fail without
    // running, instead of each committing on its own, and its outer Commit gives false.
    [[nodiscard]] bool Begin();
    [[nodiscard]] bool Commit();
    bool Rollback();

    // True when the calling thread has a batch open (its statements join it).
    bool InBatch() const;
    // How many synced commits the connection made since it was made: outermost batches committed,
    // and writes run outside a batch (each commits by itself), while commits are synced. For the
    // benchmarks and tests that count them.
    uint64_t Commits() const;
    // Whether the next commits wait until the log is on the disk (the default: "PRAGMA synchronous
    // FULL"), or only hand it to the system ("NORMAL": a crash of the machine, not of the process,
    // may lose them; a later synced commit makes them durable too). Run while holding the
    // connection (CHold) with no batch open; false when the engine refused it.
    bool SyncCommits(bool synced);

    // Runs `work` once what the calling thread has written is stored: at once when the thread has
    // no batch open, else on the same thread after its outermost batch has committed (with the
    // connection released); dropped when that batch is undone or its commit refused. For what
    // tells others of a change (a notification), which must not go out for a change not stored.
    void AfterCommit(std::function<void()> work);

    // A batch of the calling thread for the life of the object, the form every Begin/Commit pair
    // takes: Begin when made; when the scope is left normally, Commit; when it is left by an
    // exception (of any type), Rollback. Either way the batch ends and, at the outermost level,
    // the connection is released, so no exception leaves it held by a thread that lives on.
    class CBatch {
    public:
        explicit CBatch(CSQLite3Conn& conn);
        ~CBatch();
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;

        // False when the engine refused BEGIN; the batch is open all the same.
        bool Begun() const { return begun_; }
        // End the batch now, as CSQLite3Conn's Commit and Rollback do; false once it has ended.
        [[nodiscard]] bool Commit();
        bool Rollback();

    private:
        bool End(bool rollback);

        CSQLite3Conn& conn_;
        const int exceptions_;  // in flight when it was made: more at its end means unwinding
        const bool begun_;
        bool ended_ = false;
    };

    // While alive, the calling thread holds the connection as a batch does, without a
    // transaction: no other thread's statement runs, and unless the calling thread has a batch
    // of its own open, no transaction is, so the file on disk is complete and may be copied.
    class CHold {
    public:
        explicit CHold(CSQLite3Conn& conn) : conn_(conn) { conn_.Acquire(); }
        ~CHold() { conn_.Release(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CSQLite3Conn& conn_;
    };

    // While alive, the calling thread's turns for the connection come after those of threads that
    // are in no such scope (a request, a terminal's event): work in the background gives way to
    // work someone waits for, though never more than kForegroundFirst turns in a row while it
    // waits. Nested scopes are one.
    class CBackground {
    public:
        CBackground();
        ~CBackground();
        CBackground(const CBackground&) = delete;
        CBackground& operator=(const CBackground&) = delete;
    };
    static constexpr int kForegroundFirst = 8;

    // How many threads wait for the connection now (behind a batch or hold of another thread).
    // For tests that must see a thread queue up.
    size_t Waiting() const;
    // True when a thread outside CBackground waits for the connection: background work that holds
    // it may end its turn early.
    bool ForegroundWaits() const;

    // For tests of what a failed read answers: while alive, every read-only statement of the
    // connection whose text `fails` accepts fails without running, as a read error of the engine
    // would (SQLITE_IOERR_READ, told to OnStatementFailed); every other statement, every write
    // above all, runs as always. Nested objects: the innermost one decides until it goes.
    class CTestFailingReads {
    public:
        CTestFailingReads(CSQLite3Conn& conn, std::function<bool(const std::string& sql)> fails);
        ~CTestFailingReads();
        CTestFailingReads(const CTestFailingReads&) = delete;
        CTestFailingReads& operator=(const CTestFailingReads&) = delete;

    private:
        CSQLite3Conn& conn_;
        std::function<bool(const std::string& sql)> outer_;
    };

    // For tests of a full disk where none can be made: while alive, every connection opened
    // afterwards on a file whose path `limited` accepts cannot grow the file; a write that needs a
    // new page fails with the engine's own answer to a full disk (SQLITE_FULL, "database or disk
    // is full"). Not nested.
    class CTestNoRoom {
    public:
        explicit CTestNoRoom(std::function<bool(const std::string& path)> limited);
        ~CTestNoRoom();
        CTestNoRoom(const CTestNoRoom&) = delete;
        CTestNoRoom& operator=(const CTestNoRoom&) = delete;
    };

protected:
    // Told once of every statement that failed (also BEGIN, COMMIT and ROLLBACK), on the thread
    // that ran it, before the error is thrown; the default does nothing. `sql` is the statement
    // text as given: outside values are bound, never part of it.
    virtual void OnStatementFailed(const std::string& sql, const CSQlite3Error& error);
    // Told once, on the thread that met it, when the connection is first marked damaged, before
    // OnStatementFailed of the statement that met it; the default does nothing.
    virtual void OnDamaged(const std::string& sql, const CSQlite3Error& error);
    // Told once, on the thread that found it, when the connection is first marked lost (the file
    // has lost its name), before OnStatementFailed of the statement refused; the default does
    // nothing.
    virtual void OnLost(const std::string& sql, const CSQlite3Error& error);

private:
    void Acquire();
    void Release();
    // Ends one batch level of the calling thread; `finish` runs at the outermost one, or at
    // once when `atAnyLevel`.
    bool EndBatch(const char* finish, bool atAnyLevel);
    // Runs the statement, handing each row to `onRow` (when given). Caller holds the connection.
    void Run(const std::string& sql, const CSQLite3Params* params,
             const std::function<void(sqlite3_stmt*)>* onRow);
    void RunStatement(const std::string& sql, const CSQLite3Params* params,
                      const std::function<void(sqlite3_stmt*)>* onRow);
    // The kept prepared statement of `sql`, prepared now when it is not kept yet. Throws.
    sqlite3_stmt* Prepared(const std::string& sql);
    void DropPrepared();
    // Finalizes the kept statements and closes the engine's handle; a damaged file's is kept
    // open instead, unless `evenKept`, which closes every handle kept open as well.
    void CloseEngine(bool evenKept);
    void MarkDamaged();
    // Whether the file at the path the connection opened is another one, or none. Caller holds
    // the connection.
    bool FileMoved();
    // Marks the connection lost and tells OnLost, once. Caller holds the connection.
    void MarkLost(const std::string& sql, const CSQlite3Error& error);
    // After a write failed with `error`: whether the engine's quick integrity check fails, with
    // the damage it names. Caller holds the connection.
    bool CheckFails(const CSQlite3Error& error, CSQlite3Error& damage);

    sqlite3* db_ = nullptr;  // used only by the thread that holds the connection
    std::unordered_map<std::string, sqlite3_stmt*> prepared_;  // likewise
    std::vector<sqlite3*> keptOpen_;  // likewise: handles never closed (see the class comment)
    bool logUnreadable_ = false;      // likewise
    bool checkedAfterError_ = false;  // likewise: the integrity check of this Open has run
    bool unexpectedWrite_ = false;    // likewise: the statement that just failed was such a write
    bool damaged_ = false;   // guarded by holdMutex_
    bool lost_ = false;      // guarded by holdMutex_
    bool movedNow_ = false;  // used only by the thread that holds the connection: the statement
                             // that just failed found the file moved

    mutable std::mutex holdMutex_;
    // A thread waiting for the connection; the one that releases it hands it to the first waiter.
    struct Waiter {
        std::condition_variable turn;
        std::thread::id id;
        bool background = false;
        bool handed = false;
    };
    static bool InBackground(const Waiter* waiter) { return waiter->background; }
    std::deque<Waiter*> waiters_;  // guarded by holdMutex_: first come, first served (CBackground aside)
    int foregroundStreak_ = 0;     // guarded by holdMutex_: turns given ahead of a background waiter
    std::thread::id owner_;  // guarded by holdMutex_
    int holdDepth_ = 0;      // guarded by holdMutex_
    int batchDepth_ = 0;     // guarded by holdMutex_
    bool spoilt_ = false;    // guarded by holdMutex_: the open batch lost its transaction
    std::atomic<uint64_t> commits_{0};
    bool syncedCommits_ = true;  // used only by the thread that holds the connection
    std::vector<std::function<void()>> afterCommit_;  // guarded by holdMutex_: AfterCommit's of the open batch
    std::function<bool(const std::string& sql)> failingReads_;  // guarded by holdMutex_: CTestFailingReads
};

}  // namespace RowKit
