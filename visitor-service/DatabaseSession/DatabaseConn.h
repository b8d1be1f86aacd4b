#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keel/Singleton.h"
#include "rowkit/SQLite3Conn.h"

namespace visitorserver {

// The one connection to the visitor database, "VisitorManagement" in the component's user-data
// folder, shared by every thread of the service: Keel::CSingleton<CDatabaseConn>::Instance().
//
// It is opened on first use, with the key that start-up gave RowKit::CSQLite3Conn::SetStaticKey,
// as the file's only connection (Sharing::Exclusive: no other connection opens the file while the
// service runs, and the log's index is kept in memory, not in a mapped "-shm" file); a file that cannot be opened is logged once (Fatal) and every later
// statement then fails; so does a file whose log does not read with its key (kept aside, logged
// once at Fatal). A file found damaged while running (a page that does not read, or a failed
// integrity check after a write's unexplained error) is logged once (Fatal, with the restore
// steps) and written no more: reads go on, writes fail (docs/database.md). So is a file that loses
// its name while the service runs (its folder removed or renamed, the file replaced), found by
// the next commit, which fails. Statements are serialised; a batch (begin to commit) holds the connection
// for its thread, so other threads' statements wait and never join it. A thread with a batch open
// must not wait for another thread that uses the database.
class CDatabaseConn : public Keel::CNoncopyable, public RowKit::CSQLite3Conn {
public:
    // Guarded execute: true when the statement ran; a database error gives false. Every failed
    // statement (BEGIN, COMMIT and ROLLBACK of a batch too) is logged once, at Error, with its SQL
    // text and the engine's message; the bound values never are. Outside values go in `params`,
    // bound to the statement's "?" in order. A query fills `records` (empty when it failed).
    [[nodiscard]] bool execute(const std::string& sql);
    [[nodiscard]] bool execute(const std::string& sql, RowKit::CSQLite3Recordset& records);
    [[nodiscard]] bool execute(const std::string& sql, const RowKit::CSQLite3Params& params);
    [[nodiscard]] bool execute(const std::string& sql, const RowKit::CSQLite3Params& params,
                               RowKit::CSQLite3Recordset& records);
    // A query whose rows are handed to `onRow` one by one as they are read (RowKit's ExecuteEach):
    // true when the whole query ran; a failure gives false after the rows handed on before it.
    // `onRow` runs while the connection is held and must not use the database.
    [[nodiscard]] bool executeEach(const std::string& sql, const RowKit::CSQLite3Params& params,
                     const std::function<void(const RowKit::CSQLite3Row& row)>& onRow);
    // Guarded queries of one answer. firstText: `text` is the named column of the first row the
    // query returns, "" when it returns none. returnsAny: `found` tells whether it returns a row.
    // Both false when the query failed (`text` empty, `found` false).
    [[nodiscard]] bool firstText(std::string& text, const char* column, const std::string& sql,
                                 const RowKit::CSQLite3Params& params);
    [[nodiscard]] bool returnsAny(bool& found, const std::string& sql, const RowKit::CSQLite3Params& params);

    // The engine's page cache of the connection for a database of `databaseBytes` (the file and
    // its log), in KiB: VS_DB_CACHE_MB (a whole number of MiB, 1 to 1024) when set; else the
    // database's size and a quarter more (room to grow while the service runs), at least
    // kLeastCacheMiB and at most kCeilingCacheMiB. A database that fits is decrypted once, so a
    // request that reads every row costs the same whether the site is young or old.
    // cacheKiBForFile takes the size of the file at `path` and its log as they are now; the
    // connection sets it when it opens.
    static constexpr int kLeastCacheMiB = 64;
    static constexpr int kCeilingCacheMiB = 512;
    static int cacheKiB(unsigned long long databaseBytes);
    static int cacheKiBForFile(const std::string& path);

    // After a start-up that failed on the database: when the disk of `folder` has less than
    // kLeastFreeBytes free, says so (Fatal, and on the standard error stream, since a full disk
    // may keep the log from being written) and gives true.
    static constexpr unsigned long long kLeastFreeBytes = 1024 * 1024;
    static bool reportNoRoom(const std::string& folder);

    // True when the connection did not open the database because of its write-ahead log: the log
    // was damaged, with committed writes beyond the damage, or did not read with the database's
    // key (docs/database.md). The log is kept with a copy beside it; every statement fails.
    static bool logKeptAside();

    // A failed statement as the connection logs it: the engine's code and message, and the
    // statement's text (never its values).
    struct Failure {
        int code = 0;  // 0: no statement failed
        std::string message;
        std::string statement;
    };
    // While alive, the statements that fail on the calling thread are not logged: the first one
    // is kept (first()). For work that is tried again until it stores, which logs each kind of
    // failure once (logFailure) instead of at every try. Nested objects: the innermost one keeps.
    class CQuietFailures {
    public:
        CQuietFailures();
        ~CQuietFailures();
        CQuietFailures(const CQuietFailures&) = delete;
        CQuietFailures& operator=(const CQuietFailures&) = delete;

        const Failure& first() const { return first_; }

    private:
        friend class CDatabaseConn;
        CQuietFailures* outer_;
        Failure first_;
    };
    // Logs `failure` as the connection logs a failed statement (Error); nothing when its code is 0.
    static void logFailure(const Failure& failure);
    // True while the calling thread is inside a CQuietFailures: work that is tried again logs its
    // failures once, so its own Error lines about a failed write are held back too.
    static bool failuresQuiet();

    // A batch of the calling thread; every begin needs its commit on the same thread, and an
    // exception between the two would leave the connection held for good. Every batch is
    // therefore written as a CDatabaseConn::CBatch (RowKit::CSQLite3Conn::CBatch) scope, which
    // commits whatever statements succeeded when the scope ends and rolls the batch back when an
    // exception leaves it. A write that must be stored whole or not at all calls the batch's
    // Rollback at its first failed statement; the batch's further statements then fail.
    [[nodiscard]] bool begin();
    [[nodiscard]] bool commit();
    static void beginTransaction();
    static void commitTransaction();

    // Runs `writes` as one batch of the calling thread that is stored whole or not at all: when
    // `writes` gives false (a write failed) or the commit fails, every statement of it is undone.
    // True only when `writes` gave true and the batch was committed. Inside an open batch of the
    // same thread it joins that batch, and its failure undoes that whole batch.
    [[nodiscard]] static bool runBatch(const std::function<bool()>& writes);

    // Runs `writes` as one batch that is committed together with the batches other threads hand in
    // meanwhile (a group commit: one synced commit serves them all). True only when `writes` gave
    // true and its batch was committed. A batch whose writes fail is undone alone (the others are
    // stored without it); a commit the engine refuses fails every batch of the group. `writes` may
    // run on another thread (the one that commits the group) while the caller waits, and again
    // after a batch of the group failed: it must touch only the database and what it captured, and
    // start from nothing each time. Inside an open batch of the caller it joins that batch.
    // `synced` false: the batch may be lost with the machine (not with the process) until a later
    // synced commit; a group is synced when one of its batches is.
    [[nodiscard]] static bool runGrouped(const std::function<bool()>& writes, bool synced = true);
    // How many batches wait for the next group now (for tests that must see them queue up).
    static size_t groupedWaiting();

    // While alive, work someone waits for is pending (a terminal's event, from the moment it is
    // queued until it is answered): background work gives way to it (giveWayToForeground).
    class CForegroundWork {
    public:
        CForegroundWork();
        ~CForegroundWork();
        CForegroundWork(const CForegroundWork&) = delete;
        CForegroundWork& operator=(const CForegroundWork&) = delete;
    };
    // Waits until no foreground work is pending, at most `mostMs` milliseconds (real time).
    static void giveWayToForeground(int64_t mostMs);

    // Runs `work` on the calling thread while it holds the connection with no transaction open,
    // after moving the log's committed pages into the database file, so the file alone is the
    // complete database and nothing writes it; returns work's result, or false (work not run, an
    // Error logged) when the log could not be moved. For copying the file (configuration export).
    [[nodiscard]] static bool runExclusive(const std::function<bool()>& work);

protected:
    void OnStatementFailed(const std::string& sql, const RowKit::CSQlite3Error& error) override;
    void OnDamaged(const std::string& sql, const RowKit::CSQlite3Error& error) override;
    void OnLost(const std::string& sql, const RowKit::CSQlite3Error& error) override;

private:
    friend class Keel::CSingleton<CDatabaseConn>;
    CDatabaseConn();
    ~CDatabaseConn() override = default;

    const std::string path_;  // the service's database file
};

// The service's connection, Keel::CSingleton<CDatabaseConn>::Instance(), for the sessions.
inline CDatabaseConn& database()
{
    return Keel::CSingleton<CDatabaseConn>::Instance();
}

}  // namespace visitorserver
