#include "rowkit/SQLite3Conn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

namespace RowKit {

namespace {

std::mutex& keyMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& staticKey()
{
    static std::string key;
    return key;
}

// CTestNoRoom's choice of files, guarded by keyMutex().
std::function<bool(const std::string& path)>& noRoomFor()
{
    static std::function<bool(const std::string& path)> limited;
    return limited;
}

// Whether a log with frames lies beside the database file at `path`.
bool logBeside(const std::string& path)
{
    struct stat status {};
    return ::stat((path + "-wal").c_str(), &status) == 0 && status.st_size > 0;
}

// The errors the engine gives a write for no cause it can name; a damaged free page gives one.
bool unexplained(int code)
{
    return code == SQLITE_ERROR || code == SQLITE_INTERNAL;
}

// Why a write of a file that lost its name fails.
const char kLostText[] = "the database file is no longer at its path (its folder was removed or renamed, or the file "
                         "removed or replaced): nothing is written to it";

CSQlite3Error engineError(sqlite3* db, int code)
{
    return CSQlite3Error(code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// Finalizes a prepared statement when it goes out of scope.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    sqlite3_stmt** out() { return &stmt_; }
    sqlite3_stmt* release()
    {
        sqlite3_stmt* taken = stmt_;
        stmt_ = nullptr;
        return taken;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool onlyBlank(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (std::isspace(static_cast<unsigned char>(*text)) == 0) {
            return false;
        }
    }
    return true;
}

void bindValues(sqlite3* db, sqlite3_stmt* stmt, const CSQLite3Params& params)
{
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (static_cast<size_t>(wanted) != params.size()) {
        throw CSQlite3Error(SQLITE_RANGE, "the statement takes " + std::to_string(wanted) + " parameters, " +
                                              std::to_string(params.size()) + " given");
    }
    for (int i = 0; i < wanted; ++i) {
        const CSQLite3Param& param = params[static_cast<size_t>(i)];
        int rc = SQLITE_OK;
        switch (param.kind()) {
        case CSQLite3Param::Kind::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case CSQLite3Param::Kind::Integer:
            rc = sqlite3_bind_int64(stmt, i + 1, param.integer());
            break;
        case CSQLite3Param::Kind::Text:
            rc = sqlite3_bind_text64(stmt, i + 1, param.text().data(), param.text().size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        if (rc != SQLITE_OK) {
            throw engineError(db, rc);
        }
    }
}

}  // namespace

void CSQLite3Conn::SetStaticKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(keyMutex());
    staticKey() = key;
}

CSQLite3Conn::CSQLite3Conn() = default;

void CSQLite3Conn::OnStatementFailed(const std::string&, const CSQlite3Error&) {}

CSQLite3Conn::~CSQLite3Conn()
{
    CloseEngine(false);
    if (!keptOpen_.empty()) {
        // Their files are released when the process ends, each database file as it was found.
        static std::mutex keptMutex;
        static std::vector<sqlite3*>* kept = new std::vector<sqlite3*>;  // never freed, on purpose
        std::lock_guard<std::mutex> lock(keptMutex);
        kept->insert(kept->end(), keptOpen_.begin(), keptOpen_.end());
    }
}

void CSQLite3Conn::CloseEngine(bool evenKept)
{
    DropPrepared();
    bool damaged = false;
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        damaged = damaged_;
        damaged_ = false;
        lost_ = false;
    }
    if (damaged && !evenKept && db_ != nullptr) {
        // Closing the last connection of a file checkpoints its log into it, and this engine
        // cannot be told not to: a damaged file's handle is kept open (one per Open).
        keptOpen_.push_back(db_);
    } else {
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    if (evenKept) {
        for (sqlite3* kept : keptOpen_) {
            sqlite3_close_v2(kept);
        }
        keptOpen_.clear();
    }
}

void CSQLite3Conn::Open(const std::string& path, bool create, const std::string& key, Sharing sharing)
{
    CHold hold(*this);
    Close();
    logUnreadable_ = false;
    checkedAfterError_ = false;
    if (path.empty() || path[0] != '/') {
        throw CSQlite3Error(SQLITE_CANTOPEN, "the database path is not absolute: [" + path + "]");
    }
    std::string useKey = key;
    if (useKey.empty()) {
        std::lock_guard<std::mutex> lock(keyMutex());
        useKey = staticKey();
    }
    if (useKey.empty()) {
        // Without a key the engine would write the visitors' data in clear.
        throw CSQlite3Error(SQLITE_AUTH, "no database key is set");
    }
    if (create) {
        // An empty file is an empty database to the engine; made here so that it is owner-only.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
        // The engine falls back to reading a file it may not write; no write would ever be stored.
        sqlite3_close_v2(db);
        throw CSQlite3Error(SQLITE_READONLY, "the database file is read-only, or the process has no permission to "
                                             "write it");
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_key(db, useKey.data(), static_cast<int>(useKey.size()));
    }
    if (rc == SQLITE_OK && sharing == Sharing::Exclusive) {
        // Before the first read: the engine then keeps the log's index in the heap and never
        // maps "<file>-shm".
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
    }
    bool firstReadFailed = false;
    if (rc == SQLITE_OK) {
        // The key is checked only when the first page is read.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        firstReadFailed = rc != SQLITE_OK;
    }
    if (rc == SQLITE_OK) {
        // A commit costs one sync of the log instead of the several of a rollback journal, and is
        // still on disk when it is answered. The log mode stays with the file; the sync level is
        // the connection's.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        std::lock_guard<std::mutex> lock(keyMutex());
        if (noRoomFor() && noRoomFor()(path)) {
            rc = sqlite3_exec(db, "PRAGMA max_page_count = 1;", nullptr, nullptr, nullptr);  // the file's size
        }
    }
    if (rc != SQLITE_OK) {
        CSQlite3Error error = engineError(db, rc);
        if (firstReadFailed && error.Damage() && logBeside(path)) {
            // The handle has taken in the log, whose pages may be another file's; closing it would
            // checkpoint that log into this file and remove it.
            keptOpen_.push_back(db);
            logUnreadable_ = true;
        } else {
            sqlite3_close_v2(db);
        }
        throw error;
    }
    db_ = db;
}

void CSQLite3Conn::Close()
{
    CHold hold(*this);
    CloseEngine(false);
}

void CSQLite3Conn::CloseForRemoval()
{
    CHold hold(*this);
    CloseEngine(true);
}

bool CSQLite3Conn::LogUnreadable() const
{
    return logUnreadable_;
}

CSQLite3Conn::CTestNoRoom::CTestNoRoom(std::function<bool(const std::string& path)> limited)
{
    std::lock_guard<std::mutex> lock(keyMutex());
    noRoomFor() = std::move(limited);
}

CSQLite3Conn::CTestNoRoom::~CTestNoRoom()
{
    std::lock_guard<std::mutex> lock(keyMutex());
    noRoomFor() = nullptr;
}

void CSQLite3Conn::Rekey(const std::string& key)
{
    CHold hold(*this);
    if (db_ == nullptr) {
        throw CSQlite3Error(SQLITE_MISUSE, "the database is not open");
    }
    if (key.empty()) {
        throw CSQlite3Error(SQLITE_AUTH, "no database key is given");
    }
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        if (batchDepth_ > 0) {
            throw CSQlite3Error(SQLITE_MISUSE, "a batch is open");
        }
    }
    const int rc = sqlite3_rekey(db_, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
        throw engineError(db_, rc);
    }
}

namespace {

std::vector<std::string> columnNames(sqlite3_stmt* stmt)
{
    std::vector<std::string> names;
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

}  // namespace

bool CSQLite3Conn::Execute(const std::string& sql)
{
    Run(sql, nullptr, nullptr);
    return true;
}

bool CSQLite3Conn::Execute(const std::string& sql, CSQLite3Recordset& records)
{
    return Execute(sql, CSQLite3Params(), records);
}

bool CSQLite3Conn::Execute(const std::string& sql, const CSQLite3Params& params)
{
    Run(sql, &params, nullptr);
    return true;
}

bool CSQLite3Conn::Execute(const std::string& sql, const CSQLite3Params& params, CSQLite3Recordset& records)
{
    records.Reset({});
    CSQLite3Recordset rows;
    bool named = false;
    const std::function<void(sqlite3_stmt*)> onRow = [&](sqlite3_stmt* stmt) {
        if (!named) {
            rows.Reset(columnNames(stmt));
            named = true;
        }
        const int columns = sqlite3_column_count(stmt);
        std::vector<CSQLite3Recordset::Cell> row(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                continue;
            }
            const unsigned char* text = sqlite3_column_text(stmt, i);
            const int size = sqlite3_column_bytes(stmt, i);
            auto& cell = row[static_cast<size_t>(i)];
            cell.text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
            cell.integer = sqlite3_column_int64(stmt, i);
        }
        rows.AddRow(std::move(row));
    };
    Run(sql, &params, &onRow);
    records = std::move(rows);
    return true;
}

bool CSQLite3Conn::ExecuteEach(const std::string& sql, const CSQLite3Params& params,
                               const std::function<void(const CSQLite3Row& row)>& onRow)
{
    std::vector<std::string> names;
    bool named = false;
    const std::function<void(sqlite3_stmt*)> handOn = [&](sqlite3_stmt* stmt) {
        if (!named) {
            names = columnNames(stmt);
            named = true;
        }
        onRow(CSQLite3Row(stmt, names));
    };
    Run(sql, &params, &handOn);
    return true;
}

bool CSQLite3Conn::Damaged() const
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    return damaged_;
}

void CSQLite3Conn::OnDamaged(const std::string&, const CSQlite3Error&) {}

void CSQLite3Conn::KeepAsFound()
{
    CHold hold(*this);
    if (db_ != nullptr) {
        MarkDamaged();
    }
}

bool CSQLite3Conn::Lost() const
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    return lost_;
}

void CSQLite3Conn::OnLost(const std::string&, const CSQlite3Error&) {}

bool CSQLite3Conn::FileMoved()
{
    int moved = 0;
    return db_ != nullptr && sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

void CSQLite3Conn::MarkLost(const std::string& sql, const CSQlite3Error& error)
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        if (lost_) {
            return;
        }
        lost_ = true;
    }
    OnLost(sql, error);
}

bool CSQLite3Conn::Checkpoint()
{
    CHold hold(*this);
    if (db_ == nullptr || Damaged() || Lost()) {
        return false;
    }
    if (FileMoved()) {
        // The log would go into a file that no open finds any more.
        MarkLost("PRAGMA wal_checkpoint(TRUNCATE)", CSQlite3Error(SQLITE_READONLY_DBMOVED, kLostText));
        return false;
    }
    return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
}

void CSQLite3Conn::Run(const std::string& sql, const CSQLite3Params* params,
                       const std::function<void(sqlite3_stmt*)>* onRow)
{
    CHold hold(*this);
    try {
        {
            std::lock_guard<std::mutex> lock(holdMutex_);
            if (spoilt_) {
                throw CSQlite3Error(SQLITE_ABORT, "the batch was rolled back");
            }
        }
        RunStatement(sql, params, onRow);
    } catch (const CSQlite3Error& error) {
        bool newlyDamaged = false;
        bool alreadyDamaged = false;
        {
            // The engine undoes the whole transaction after some errors (a full disk, ...): the
            // rest of the batch must not run on its own.
            std::lock_guard<std::mutex> lock(holdMutex_);
            if (batchDepth_ > 0 && db_ != nullptr && sqlite3_get_autocommit(db_) != 0) {
                spoilt_ = true;
            }
            alreadyDamaged = damaged_ || db_ == nullptr;
            newlyDamaged = error.Damage() && !alreadyDamaged;
        }
        const bool unexpectedWrite = std::exchange(unexpectedWrite_, false);
        CSQlite3Error damage = error;
        if (unexpectedWrite && !alreadyDamaged && !newlyDamaged && !checkedAfterError_) {
            checkedAfterError_ = true;
            newlyDamaged = CheckFails(error, damage);
        }
        if (newlyDamaged) {
            MarkDamaged();
            OnDamaged(sql, damage);
        }
        if (std::exchange(movedNow_, false)) {
            MarkLost(sql, error);
        }
        OnStatementFailed(sql, error);
        throw;
    }
}

bool CSQLite3Conn::CheckFails(const CSQlite3Error& error, CSQlite3Error& damage)
{
    Statement check;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, check.out(), nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check.get());
    }
    std::string found;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check.get(), 0);
        found = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        if (found == "ok") {
            return false;
        }
    } else if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || unexplained(rc)) {
        found = sqlite3_errmsg(db_);  // the check could not read the file either
    } else {
        return false;  // no answer (out of memory, ...): nothing is known of the file
    }
    damage = CSQlite3Error(SQLITE_CORRUPT, "after \"" + std::string(error.ErrMsg()) +
                                               "\" the integrity check found: " + found.substr(0, 200));
    return true;
}

void CSQLite3Conn::MarkDamaged()
{
    // Whatever the log holds stays there: no checkpoint moves it into the damaged file (see
    // CloseEngine for the one at close).
    sqlite3_exec(db_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(holdMutex_);
    damaged_ = true;
}

sqlite3_stmt* CSQLite3Conn::Prepared(const std::string& sql)
{
    const auto kept = prepared_.find(sql);
    if (kept != prepared_.end()) {
        return kept->second;
    }
    Statement stmt;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size() + 1), stmt.out(), &tail);
    if (rc != SQLITE_OK) {
        throw engineError(db_, rc);
    }
    if (stmt.get() == nullptr) {
        throw CSQlite3Error(SQLITE_MISUSE, "the text holds no statement");
    }
    if (tail != nullptr && !onlyBlank(tail)) {
        Statement next;
        if (sqlite3_prepare_v2(db_, tail, -1, next.out(), nullptr) != SQLITE_OK || next.get() != nullptr) {
            throw CSQlite3Error(SQLITE_MISUSE, "the text holds more than one statement");
        }
    }
    if (prepared_.size() >= kCachedStatements) {
        DropPrepared();
    }
    sqlite3_stmt* taken = stmt.release();
    prepared_.emplace(sql, taken);
    return taken;
}

void CSQLite3Conn::DropPrepared()
{
    for (const auto& kept : prepared_) {
        sqlite3_finalize(kept.second);
    }
    prepared_.clear();
}

void CSQLite3Conn::RunStatement(const std::string& sql, const CSQLite3Params* params,
                                const std::function<void(sqlite3_stmt*)>* onRow)
{
    if (db_ == nullptr) {
        throw CSQlite3Error(SQLITE_MISUSE, "the database is not open");
    }
    sqlite3_stmt* stmt = Prepared(sql);
    // The kept statement is reset and loses its values whichever way this call ends.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    bindValues(db_, stmt, params != nullptr ? *params : CSQLite3Params());
    const bool writes = sqlite3_stmt_readonly(stmt) == 0;
    // A write outside a batch commits by itself; COMMIT (whose statement counts as read-only)
    // commits a batch.
    const bool commits = sqlite3_get_autocommit(db_) != 0 ? writes : sql == "COMMIT";
    std::function<bool(const std::string&)> failingReads;
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        if (damaged_ && writes) {
            throw CSQlite3Error(SQLITE_READONLY, "the database file is damaged: nothing is written to it");
        }
        if (lost_ && (writes || commits)) {
            throw CSQlite3Error(SQLITE_READONLY_DBMOVED, kLostText);
        }
        failingReads = failingReads_;
    }
    if (commits && FileMoved()) {
        movedNow_ = true;
        throw CSQlite3Error(SQLITE_READONLY_DBMOVED, kLostText);
    }
    if (failingReads && sqlite3_stmt_readonly(stmt) != 0 && failingReads(sql)) {
        throw CSQlite3Error(SQLITE_IOERR_READ, "disk I/O error");
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (onRow != nullptr) {
            (*onRow)(stmt);
        }
    }
    if (rc != SQLITE_DONE) {
        unexpectedWrite_ = unexplained(rc) && sqlite3_stmt_readonly(stmt) == 0;
        throw engineError(db_, rc);
    }
    if (syncedCommits_ && sqlite3_stmt_readonly(stmt) == 0 && sqlite3_get_autocommit(db_) != 0 &&
        sql.compare(0, 6, "PRAGMA") != 0) {
        commits_.fetch_add(1);  // a write outside a batch commits by itself
    }
}

uint64_t CSQLite3Conn::Commits() const
{
    return commits_.load();
}

bool CSQLite3Conn::SyncCommits(bool synced)
{
    try {
        Execute(synced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    } catch (const CSQlite3Error&) {
        return false;
    }
    syncedCommits_ = synced;
    return true;
}

bool CSQLite3Conn::Begin()
{
    Acquire();
    bool outermost = false;
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        outermost = batchDepth_++ == 0;
    }
    if (!outermost) {
        std::lock_guard<std::mutex> lock(holdMutex_);
        return !spoilt_;
    }
    try {
        return Execute("BEGIN");
    } catch (const CSQlite3Error&) {
        return false;
    }
}

bool CSQLite3Conn::Commit()
{
    return EndBatch("COMMIT", false);
}

bool CSQLite3Conn::Rollback()
{
    return EndBatch("ROLLBACK", true);
}

bool CSQLite3Conn::InBatch() const
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    return batchDepth_ > 0 && owner_ == std::this_thread::get_id();
}

void CSQLite3Conn::AfterCommit(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        if (batchDepth_ > 0 && owner_ == std::this_thread::get_id()) {
            afterCommit_.push_back(std::move(work));
            return;
        }
    }
    work();
}

bool CSQLite3Conn::EndBatch(const char* finish, bool atAnyLevel)
{
    bool outermost = false;
    bool spoilt = false;
    std::vector<std::function<void()>> afterCommit;
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        if (batchDepth_ == 0 || owner_ != std::this_thread::get_id()) {
            return false;
        }
        outermost = --batchDepth_ == 0;
        spoilt = spoilt_;
        if (outermost) {
            spoilt_ = false;
            afterCommit.swap(afterCommit_);
        }
    }
    bool done = true;
    if (spoilt) {
        // The transaction is gone already: a commit stored nothing, a rollback has nothing left to undo.
        done = atAnyLevel;
    } else if (outermost || atAnyLevel) {
        try {
            Execute(finish);
            if (outermost && !atAnyLevel && syncedCommits_) {
                commits_.fetch_add(1);
            }
        } catch (const CSQlite3Error&) {
            done = false;
        }
        if (!done && db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
            try {
                Execute("ROLLBACK");  // a refused COMMIT leaves the transaction open
            } catch (const CSQlite3Error&) {
            }
        }
        if (!outermost) {
            std::lock_guard<std::mutex> lock(holdMutex_);
            spoilt_ = true;
        }
    }
    Release();
    if (outermost && done && !atAnyLevel && !spoilt) {
        for (const std::function<void()>& work : afterCommit) {
            work();
        }
    }
    return done;
}

CSQLite3Conn::CBatch::CBatch(CSQLite3Conn& conn)
    : conn_(conn), exceptions_(std::uncaught_exceptions()), begun_(conn.Begin())
{
}

CSQLite3Conn::CBatch::~CBatch()
{
    End(std::uncaught_exceptions() > exceptions_);
}

bool CSQLite3Conn::CBatch::Commit()
{
    return End(false);
}

bool CSQLite3Conn::CBatch::Rollback()
{
    return End(true);
}

bool CSQLite3Conn::CBatch::End(bool rollback)
{
    if (ended_) {
        return false;
    }
    ended_ = true;
    return rollback ? conn_.Rollback() : conn_.Commit();
}

namespace {

// How many CBackground scopes the calling thread is in.
thread_local int tBackground = 0;

}  // namespace

void CSQLite3Conn::Acquire()
{
    std::unique_lock<std::mutex> lock(holdMutex_);
    const std::thread::id me = std::this_thread::get_id();
    if (holdDepth_ > 0 && owner_ == me) {
        ++holdDepth_;
        return;
    }
    // First come, first served: a thread that runs batch after batch cannot shut the others out.
    // The releasing thread hands the connection to the first waiter alone, so a release wakes one
    // thread, however many wait.
    if (holdDepth_ == 0 && waiters_.empty()) {
        owner_ = me;
        holdDepth_ = 1;
        return;
    }
    Waiter waiter;
    waiter.id = me;
    waiter.background = tBackground > 0;
    waiters_.push_back(&waiter);
    waiter.turn.wait(lock, [&] { return waiter.handed; });
}

CSQLite3Conn::CBackground::CBackground()
{
    ++tBackground;
}

CSQLite3Conn::CBackground::~CBackground()
{
    --tBackground;
}

CSQLite3Conn::CTestFailingReads::CTestFailingReads(CSQLite3Conn& conn,
                                                   std::function<bool(const std::string& sql)> fails)
    : conn_(conn)
{
    std::lock_guard<std::mutex> lock(conn_.holdMutex_);
    outer_ = std::exchange(conn_.failingReads_, std::move(fails));
}

CSQLite3Conn::CTestFailingReads::~CTestFailingReads()
{
    std::lock_guard<std::mutex> lock(conn_.holdMutex_);
    conn_.failingReads_ = std::move(outer_);
}

bool CSQLite3Conn::ForegroundWaits() const
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    return std::find_if_not(waiters_.begin(), waiters_.end(), InBackground) != waiters_.end();
}

size_t CSQLite3Conn::Waiting() const
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    return waiters_.size();
}

void CSQLite3Conn::Release()
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    if (--holdDepth_ != 0) {
        return;
    }
    owner_ = std::thread::id();
    if (!waiters_.empty()) {
        // The first waiter in the foreground, unless one in the background has waited through
        // kForegroundFirst turns; else the first in the background.
        const auto foreground = std::find_if_not(waiters_.begin(), waiters_.end(), InBackground);
        const auto background = std::find_if(waiters_.begin(), waiters_.end(), InBackground);
        const bool foregroundTurn =
            foreground != waiters_.end() && (background == waiters_.end() || foregroundStreak_ < kForegroundFirst);
        foregroundStreak_ = foregroundTurn && background != waiters_.end() ? foregroundStreak_ + 1 : 0;
        const auto chosen = foregroundTurn ? foreground : background;
        Waiter* next = *chosen;
        waiters_.erase(chosen);
        owner_ = next->id;
        holdDepth_ = 1;
        next->handed = true;
        next->turn.notify_one();
    }
}

}  // namespace RowKit
