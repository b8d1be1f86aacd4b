#include "DatabaseSession/DatabaseConn.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "CommonMethod/UserDataPath.h"
#include "keel/CodePage.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"
#include "osl/OslFile.h"
#include "rowkit/WalCheck.h"

namespace visitorserver {

namespace {

const char kDatabaseName[] = "VisitorManagement";
// The engine's answer when another connection holds the file (an exclusive open of another process).
constexpr int kFileHeldElsewhere = 5;
constexpr long kMostCacheMiB = 1024;

// The guarded execute: a database error becomes false (OnStatementFailed has logged it).
template <typename Run>
bool guarded(Run run)
{
    try {
        return run();
    } catch (const RowKit::CSQlite3Error&) {
        return false;
    }
}

std::atomic<bool> logAside{false};

// The calling thread's innermost CQuietFailures, if any.
thread_local CDatabaseConn::CQuietFailures* tQuiet = nullptr;

std::string servicePath()
{
    Keel::FileUtil::InitCurExeDirUtf8(Keel::LocalToUTF8(Keel::FileUtil::GetCurExeDir()));
    return Keel::LocalToUTF8(Keel::CSingleton<comm_method::CUserDataPath>::Instance().componentPath() + kDatabaseName);
}

// Whether the files `a` and `b` hold the same bytes, read a piece at a time.
bool sameBytes(const std::string& a, const std::string& b)
{
    std::ifstream first(a, std::ios::binary | std::ios::ate);
    std::ifstream second(b, std::ios::binary | std::ios::ate);
    if (!first || !second || first.tellg() != second.tellg()) {
        return false;
    }
    first.seekg(0);
    second.seekg(0);
    constexpr size_t kPiece = 64 * 1024;
    std::vector<char> one(kPiece);
    std::vector<char> other(kPiece);
    while (first && second) {
        first.read(one.data(), static_cast<std::streamsize>(kPiece));
        second.read(other.data(), static_cast<std::streamsize>(kPiece));
        if (first.gcount() != second.gcount() ||
            std::memcmp(one.data(), other.data(), static_cast<size_t>(first.gcount())) != 0) {
            return false;
        }
    }
    return first.eof() && second.eof();
}

// Copies the damaged log `wal` beside it, to the first free name of "<wal>.damaged", ".damaged.1",
// ...; a copy already there with the same bytes is kept as it is. The name of the copy, or ""
// when none could be written.
std::string copyLogAside(const std::string& wal)
{
    constexpr int kMostCopies = 100;
    for (int n = 0; n < kMostCopies; ++n) {
        const std::string name = wal + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (::access(name.c_str(), F_OK) == 0) {
            if (sameBytes(name, wal)) {
                return name;
            }
            continue;
        }
        return OSL_CopyFile(wal.c_str(), name.c_str(), 1) == 0 ? name : std::string();
    }
    return std::string();
}

// Keeps the log `wal` as it is (logKeptAside) with a copy beside it; the words that say where the
// copy is.
std::string keepLogAside(const std::string& wal)
{
    logAside = true;
    const std::string copy = copyLogAside(wal);
    return copy.empty() ? " (no copy could be written)" : ", with a copy in [" + copy + "]";
}

// After the file failed to open: when it, or its folder, cannot be written, says so (Fatal, and on
// the standard error stream).
void reportNotWritable(const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (const std::string& target : {path, folder}) {
        if (::access(target.c_str(), W_OK) == 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) {
            continue;
        }
        const char* why = errno == EROFS ? "on a read-only file system" : "read-only, or without write permission";
        LOG_FATAL("The database file cannot be written: [%s] is %s for the service.", target.c_str(), why);
        std::fprintf(stderr, "VisitorManagement.S: the database file cannot be written: [%s] is %s for the service.\n",
                     target.c_str(), why);
        return;
    }
}

}  // namespace

CDatabaseConn::CDatabaseConn() : path_(servicePath())
{
    const std::string& path = path_;
    // The engine replays a log only up to its first part that fails, and its next checkpoint drops
    // the rest: a log with committed writes beyond such a part is kept as it is, with a copy beside
    // it, and the database is not opened at all (nothing replays or checkpoints the log), so every
    // statement fails until an operator restores or discards the log (docs/database.md).
    const std::string wal = path + "-wal";
    const RowKit::WalCheck log = RowKit::CheckWal(wal);
    if (log.damaged) {
        LOG_FATAL("The database log [%s] is damaged at byte %llu and holds %llu committed writes beyond the damage; "
                  "it is kept as it is%s. The database is not opened: every request that uses it answers the "
                  "database-failure reply until the log is restored or discarded.",
                  wal.c_str(), static_cast<unsigned long long>(log.damageOffset),
                  static_cast<unsigned long long>(log.committedBeyond), keepLogAside(wal).c_str());
        return;
    }
    try {
        // The service is the file's one user while it runs: the log's index stays in memory.
        Open(path, true, std::string(), Sharing::Exclusive);
        Execute("PRAGMA cache_size = -" + std::to_string(cacheKiBForFile(path)));
    } catch (const RowKit::CSQlite3Error& error) {
        if (LogUnreadable()) {
            // The handle was not closed, so the log was not checkpointed into the file: both stay
            // as they are until an operator removes the log or restores the file.
            LOG_FATAL("The database log [%s] cannot be read with this database's key (not this database's log, or "
                      "damaged: %s); it is kept as it is%s, and the database file is not written. The database "
                      "is not opened: every request that uses it answers the database-failure reply until the log "
                      "is removed or the database file restored.",
                      wal.c_str(), error.ErrMsg(), keepLogAside(wal).c_str());
            return;
        }
        LOG_FATAL("data base error, error code: %d, error message: %s", error.ErrCode(), error.ErrMsg());
        if (error.ErrCode() == kFileHeldElsewhere) {
            LOG_FATAL("The database file [%s] is held by another process (an earlier visitor service that still "
                      "runs?): this service cannot start until that process ends.",
                      path.c_str());
            std::fprintf(stderr, "VisitorManagement.S: the database file [%s] is held by another process: this service "
                                 "cannot start until that process ends.\n",
                         path.c_str());
        }
        reportNotWritable(path);
    }
}

bool CDatabaseConn::logKeptAside()
{
    return logAside;
}

int CDatabaseConn::cacheKiB(unsigned long long databaseBytes)
{
    const unsigned long long mib = 1024 * 1024;
    const unsigned long long wanted = (databaseBytes + databaseBytes / 4 + mib - 1) / mib;
    const int share = static_cast<int>(std::min<unsigned long long>(
        std::max<unsigned long long>(wanted, kLeastCacheMiB), kCeilingCacheMiB));
    const char* configured = std::getenv("VS_DB_CACHE_MB");
    if (configured == nullptr || *configured == '\0') {
        return share * 1024;
    }
    char* end = nullptr;
    const long value = std::strtol(configured, &end, 10);
    if (*configured < '0' || *configured > '9' || *end != '\0' || value < 1 || value > kMostCacheMiB) {
        LOG_WARN("VS_DB_CACHE_MB must be a number of MiB from 1 to %ld; using %d.", kMostCacheMiB, share);
        return share * 1024;
    }
    return static_cast<int>(value) * 1024;
}

int CDatabaseConn::cacheKiBForFile(const std::string& path)
{
    unsigned long long bytes = 0;
    for (const std::string& file : {path, path + "-wal"}) {
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0) {
            bytes += static_cast<unsigned long long>(status.st_size);
        }
    }
    return cacheKiB(bytes);
}

bool CDatabaseConn::execute(const std::string& sql)
{
    return guarded([&] { return Execute(sql); });
}

bool CDatabaseConn::execute(const std::string& sql, RowKit::CSQLite3Recordset& records)
{
    return guarded([&] { return Execute(sql, records); });
}

bool CDatabaseConn::execute(const std::string& sql, const RowKit::CSQLite3Params& params)
{
    return guarded([&] { return Execute(sql, params); });
}

bool CDatabaseConn::execute(const std::string& sql, const RowKit::CSQLite3Params& params,
                            RowKit::CSQLite3Recordset& records)
{
    return guarded([&] { return Execute(sql, params, records); });
}

bool CDatabaseConn::firstText(std::string& text, const char* column, const std::string& sql,
                              const RowKit::CSQLite3Params& params)
{
    text.clear();
    RowKit::CSQLite3Recordset records;
    if (!execute(sql, params, records)) {
        return false;
    }
    if (!records.IsEOF()) {
        text = records.GetString(column);
    }
    return true;
}

bool CDatabaseConn::returnsAny(bool& found, const std::string& sql, const RowKit::CSQLite3Params& params)
{
    RowKit::CSQLite3Recordset records;
    const bool ran = execute(sql, params, records);
    found = ran && !records.IsEOF();
    return ran;
}

bool CDatabaseConn::reportNoRoom(const std::string& folder)
{
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) {
        return false;
    }
    const unsigned long long freeBytes =
        static_cast<unsigned long long>(disk.f_bavail) * static_cast<unsigned long long>(disk.f_frsize);
    if (freeBytes >= kLeastFreeBytes) {
        return false;
    }
    LOG_FATAL("The disk of the database folder [%s] is full (%llu bytes free): the database cannot be opened.",
              folder.c_str(), freeBytes);
    std::fprintf(stderr, "VisitorManagement.S: the disk of the database folder [%s] is full (%llu bytes free): the "
                         "database cannot be opened.\n", folder.c_str(), freeBytes);
    return true;
}

bool CDatabaseConn::executeEach(const std::string& sql, const RowKit::CSQLite3Params& params,
                                const std::function<void(const RowKit::CSQLite3Row& row)>& onRow)
{
    return guarded([&] { return ExecuteEach(sql, params, onRow); });
}

bool CDatabaseConn::begin()
{
    return Begin();
}

bool CDatabaseConn::commit()
{
    return Commit();
}

// Their callers do not look at the result: a BEGIN or COMMIT the engine refuses is logged
// (OnStatementFailed), and the batch ends either way.
void CDatabaseConn::beginTransaction()
{
    static_cast<void>(Keel::CSingleton<CDatabaseConn>::Instance().begin());
}

void CDatabaseConn::commitTransaction()
{
    static_cast<void>(Keel::CSingleton<CDatabaseConn>::Instance().commit());
}

namespace {

// One batch handed to the group commit, and how it ended.
struct GroupedBatch {
    const std::function<bool()>* writes = nullptr;
    bool synced = true;
    bool done = false;
    bool stored = false;
};

std::mutex groupLock;
std::condition_variable groupEnded;
std::vector<GroupedBatch*> groupQueue;  // under groupLock
bool groupCommitting = false;           // under groupLock

bool runWrites(const GroupedBatch& batch)
{
    try {
        return (*batch.writes)();
    } catch (const std::exception& e) {
        LOG_ERROR("A batch of the group commit failed by an exception.What[%s]", e.what());
        return false;
    }
}

// Runs batches of `group` in one transaction and commits it once: every one of them, unless a
// thread outside the background (a request, a terminal's event) comes to wait for the connection
// while they run, which ends the group early after the batch under way; the batches not run are
// left for the next. When one batch's writes fail, the transaction is undone and every batch
// that ran is run again in a transaction of its own, so that one failing batch fails alone. Gives
// how many of the first batches of `group` ran (each with its `stored`).
size_t commitGroup(const std::vector<GroupedBatch*>& group)
{
    bool written = true;
    bool committed = false;
    size_t ran = 0;
    const bool synced =
        std::any_of(group.begin(), group.end(), [](const GroupedBatch* member) { return member->synced; });
    {
        CDatabaseConn::CHold hold(database());
        // Not synced: a refused setting leaves the commit synced, which is only slower.
        const bool unsynced = !synced && database().SyncCommits(false);
        CDatabaseConn::CBatch batch(database());
        written = batch.Begun();
        while (written && ran < group.size() && (ran == 0 || !database().ForegroundWaits())) {
            written = runWrites(*group[ran++]);
        }
        if (written) {
            committed = batch.Commit();
        } else {
            batch.Rollback();
        }
        if (unsynced && !database().SyncCommits(true)) {
            LOG_ERROR("The database's commits could not be made synced again; the next commits may be lost with the "
                      "machine.");
        }
    }
    for (size_t i = 0; i < ran; ++i) {
        // Each again alone, its exceptions caught as in the group: one escaping here would leave the
        // group committing for good, and every thread that handed in a batch waiting.
        group[i]->stored =
            written ? committed
                    : (ran == 1 ? false : CDatabaseConn::runBatch([&] { return runWrites(*group[i]); }));
    }
    return ran;
}

}  // namespace

bool CDatabaseConn::runGrouped(const std::function<bool()>& writes, bool synced)
{
    if (database().InBatch()) {
        return runBatch(writes);
    }
    GroupedBatch mine;
    mine.writes = &writes;
    mine.synced = synced;
    std::unique_lock<std::mutex> lock(groupLock);
    groupQueue.push_back(&mine);
    while (!mine.done) {
        if (groupCommitting) {
            groupEnded.wait(lock);
            continue;
        }
        // This thread commits the batches handed in so far, its own among them; those a waiting
        // request or event cut off go first in the next group.
        groupCommitting = true;
        std::vector<GroupedBatch*> group;
        group.swap(groupQueue);
        lock.unlock();
        const size_t ran = commitGroup(group);
        lock.lock();
        for (size_t i = 0; i < ran; ++i) {
            group[i]->done = true;
        }
        groupQueue.insert(groupQueue.begin(), group.begin() + static_cast<std::ptrdiff_t>(ran), group.end());
        groupCommitting = false;
        groupEnded.notify_all();
    }
    return mine.stored;
}

namespace {

std::mutex foregroundLock;
std::condition_variable foregroundDone;
int foregroundPending = 0;  // under foregroundLock

}  // namespace

CDatabaseConn::CForegroundWork::CForegroundWork()
{
    std::lock_guard<std::mutex> lock(foregroundLock);
    ++foregroundPending;
}

CDatabaseConn::CForegroundWork::~CForegroundWork()
{
    std::lock_guard<std::mutex> lock(foregroundLock);
    if (--foregroundPending == 0) {
        foregroundDone.notify_all();
    }
}

void CDatabaseConn::giveWayToForeground(int64_t mostMs)
{
    std::unique_lock<std::mutex> lock(foregroundLock);
    foregroundDone.wait_for(lock, std::chrono::milliseconds(mostMs), [] { return foregroundPending == 0; });
}

size_t CDatabaseConn::groupedWaiting()
{
    std::lock_guard<std::mutex> lock(groupLock);
    return groupQueue.size();
}

bool CDatabaseConn::runBatch(const std::function<bool()>& writes)
{
    CBatch batch(Keel::CSingleton<CDatabaseConn>::Instance());
    if (batch.Begun() && writes()) {
        return batch.Commit();
    }
    batch.Rollback();
    return false;
}

bool CDatabaseConn::failuresQuiet()
{
    return tQuiet != nullptr;
}

CDatabaseConn::CQuietFailures::CQuietFailures() : outer_(tQuiet)
{
    tQuiet = this;
}

CDatabaseConn::CQuietFailures::~CQuietFailures()
{
    tQuiet = outer_;
}

void CDatabaseConn::logFailure(const Failure& failure)
{
    if (failure.code != 0) {
        LOG_ERROR("database statement failed, error code: %d, error message: %s, statement: [%s]", failure.code,
                  failure.message.c_str(), failure.statement.c_str());
    }
}

void CDatabaseConn::OnStatementFailed(const std::string& sql, const RowKit::CSQlite3Error& error)
{
    const Failure failure{error.ErrCode(), error.ErrMsg(), sql};
    if (tQuiet == nullptr) {
        logFailure(failure);
    } else if (tQuiet->first_.code == 0) {
        tQuiet->first_ = failure;
    }
}

namespace {

// The restore of the database through the staged import, which carries over what the access
// controllers were sent, so that they follow the restored file (docs/database.md).
std::string restoreSteps()
{
    auto& paths = Keel::CSingleton<comm_method::CUserDataPath>::Instance();
    const std::string import = paths.importPath();
    return "put a copy or an export of the database file as [" + import + kDatabaseName + "] and copy the set-up file [" +
           paths.rootPath() + "Framework.S/DESetup.xml] beside it as [" + import +
           "DESetup.xml], and start the service: the copy replaces the database, and the access controllers follow it";
}

}  // namespace

void CDatabaseConn::OnDamaged(const std::string&, const RowKit::CSQlite3Error& error)
{
    LOG_FATAL("The database file is damaged (error code: %d, error message: %s): from now on nothing is written to "
              "it; reads that meet the damage answer the database-failure reply. To restore it: stop the service, "
              "leave [%s] and its log where they are, %s.",
              error.ErrCode(), error.ErrMsg(), path_.c_str(), restoreSteps().c_str());
}

void CDatabaseConn::OnLost(const std::string&, const RowKit::CSQlite3Error&)
{
    const std::string folder = path_.substr(0, path_.rfind('/') + 1);
    LOG_FATAL("The database file [%s] is no longer there (its folder was removed or renamed, or the file removed or "
              "replaced, while the service ran): from now on nothing is written to it, and every write answers the "
              "database-failure reply. Stop the service; if the folder was moved, put it back as [%s]; else %s.",
              path_.c_str(), folder.c_str(), restoreSteps().c_str());
}

bool CDatabaseConn::runExclusive(const std::function<bool()>& work)
{
    CDatabaseConn& database = Keel::CSingleton<CDatabaseConn>::Instance();
    RowKit::CSQLite3Conn::CHold hold(database);
    if (!database.Checkpoint()) {
        LOG_ERROR("The database log could not be moved into the database file; the file is not copied.");
        return false;
    }
    return work();
}

}  // namespace visitorserver
