#include "schemashift/internal/StagedImport.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "keel/Log.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DataEncryptionMgr.h"
#include "schemashift/SchemaSteps.h"
#include "schemashift/internal/DatabaseFiles.h"
#include "schemashift/internal/FolderCheck.h"

namespace SchemaShift {
namespace internal {

namespace {

namespace fs = std::filesystem;

const char kWorkSuffix[] = ".import";
const char kBackupSuffix[] = ".bak";
const char kUnchanged[] = "; the database is unchanged";
// Less free room than this on the disk of the database folder after a failed import means the
// disk ran full, whatever the engine made of it.
constexpr std::uintmax_t kLeastFreeBytes = 1024 * 1024;
// The engine's files that belong to a database file and must stay beside it under its name.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// Renames `from` with its companions to `to`, replacing what was there.
bool moveWithCompanions(const fs::path& from, const fs::path& to, std::string& why)
{
    removeWithCompanions(to);
    std::error_code error;
    for (const char* companion : kCompanions) {
        const fs::path file = withSuffix(from, companion);
        if (fs::exists(file, error)) {
            fs::rename(file, withSuffix(to, companion), error);
        }
    }
    if (!error) {
        fs::rename(from, to, error);
    }
    if (error) {
        why = "cannot move [" + from.string() + "] to [" + to.string() + "]: " + error.message();
        return false;
    }
    return true;
}

std::string describe(const RowKit::CSQlite3Error& error)
{
    return std::string(error.ErrMsg()) + " (code " + std::to_string(error.ErrCode()) + ")";
}

// What ran out while the work copy was written: whether the engine said the disk is full, and the
// least free room on the database folder's disk seen when a write failed (the engine names some
// writes that found no room as a damaged file).
struct Room {
    fs::path folder;
    bool engineFull = false;
    std::uintmax_t leastFree = UINTMAX_MAX;

    void failed(const RowKit::CSQlite3Error& error)
    {
        engineFull = engineFull || error.NoRoom();
        std::error_code unknown;
        const fs::space_info disk = fs::space(folder, unknown);
        if (!unknown && disk.available < leastFree) {
            leastFree = disk.available;
        }
    }
    bool ranOut() const { return engineFull || leastFree < kLeastFreeBytes; }
};

// A connection to the work copy. It is closed for good when it goes, also when the copy is found
// damaged (RowKit would keep such a handle open): a failed import removes the copy, and only a
// closed file gives its room back. Its failures go to the import's Room.
class WorkConn : public RowKit::CSQLite3Conn {
public:
    explicit WorkConn(Room& room) : room_(room) {}
    ~WorkConn() override { CloseForRemoval(); }
    WorkConn(const WorkConn&) = delete;
    WorkConn& operator=(const WorkConn&) = delete;

    // Notes a failure thrown outside a statement (Open, Rekey); gives it back.
    const RowKit::CSQlite3Error& noted(const RowKit::CSQlite3Error& error)
    {
        room_.failed(error);
        return error;
    }

protected:
    void OnStatementFailed(const std::string&, const RowKit::CSQlite3Error& error) override { noted(error); }

private:
    Room& room_;
};

// The work copy: the staged database, re-keyed and brought up to date beside the component's
// database. Removed again unless it was taken, after every connection to it has closed.
class WorkCopy {
public:
    explicit WorkCopy(fs::path path) : path_(std::move(path)) { removeWithCompanions(path_); }
    ~WorkCopy()
    {
        if (!taken_) {
            removeWithCompanions(path_);
        }
    }
    WorkCopy(const WorkCopy&) = delete;
    WorkCopy& operator=(const WorkCopy&) = delete;

    const fs::path& path() const { return path_; }
    void taken() { taken_ = true; }

private:
    fs::path path_;
    bool taken_ = false;
};

bool prepareWorkCopy(const WorkCopy& work, const fs::path& staged, const std::string& name,
                     const DataEncryptionParams& keys, Room& room, std::string& why)
{
    // With the log that came beside it: committed pages of the staged copy may still be there.
    if (!copyWithCompanions(staged, work.path(), why)) {
        return false;
    }
    WorkConn conn(room);
    try {
        conn.Open(work.path().string(), false, keys.importedDatabaseKey);
    } catch (const RowKit::CSQlite3Error& error) {
        why = "it does not open with the imported key: " + describe(conn.noted(error));
        return false;
    }
    try {
        conn.Rekey(keys.databaseKey);
    } catch (const RowKit::CSQlite3Error& error) {
        why = "it cannot be re-keyed: " + describe(conn.noted(error));
        return false;
    }
    return upgradeSchema(conn, name, *findSchema(name), why);
}

// Copies the carried tables of the current database into the work copy (see CarriedTables).
bool carryOver(const WorkCopy& work, const fs::path& current, const std::string& name, const DataEncryptionParams& keys,
               Room& room, std::string& why)
{
    const CarriedTables* carried = findCarriedTables(name);
    std::error_code error;
    if (carried == nullptr || !fs::exists(current, error)) {
        return true;
    }
    WorkConn conn(room);
    try {
        conn.Open(work.path().string(), false, keys.databaseKey);
        conn.Execute("ATTACH DATABASE ? AS carried KEY ?", {current.string(), keys.databaseKey});
    } catch (const RowKit::CSQlite3Error& e) {
        why = "the current database cannot be read beside it: " + describe(conn.noted(e));
        return false;
    }
    RowKit::CSQLite3Conn::CBatch batch(conn);
    try {
        for (const std::string& table : carried->tables) {
            conn.Execute("DELETE FROM main." + table);
            conn.Execute("INSERT INTO main." + table + " SELECT * FROM carried." + table);
        }
        for (const std::string& statement : carried->afterCarry) {
            conn.Execute(statement);
        }
    } catch (const RowKit::CSQlite3Error& e) {
        batch.Rollback();
        why = "what the current database carries over cannot be copied: " + describe(e);
        return false;
    }
    if (!batch.Commit()) {
        why = "what the current database carries over cannot be stored";
        return false;
    }
    try {
        conn.Execute("DETACH DATABASE carried");
    } catch (const RowKit::CSQlite3Error&) {
    }
    if (!carried->notice.empty()) {
        LOG_INFO("Staged database [%s] takes over what the current database carries: %s.", work.path().c_str(),
                 carried->notice.c_str());
    }
    return true;
}

bool applyImport(const fs::path& staged, const std::string& name, const fs::path& dbFolder,
                 const DataEncryptionParams& keys, std::string& why)
{
    if (keys.importedDatabaseKey.empty()) {
        why = "the imported set-up file gave no database key";
        return false;
    }
    if (keys.databaseKey.empty()) {
        why = "no current database key is set";
        return false;
    }
    const fs::path current = dbFolder / name;
    WorkCopy work(withSuffix(current, kWorkSuffix));
    Room room{dbFolder};
    if (!prepareWorkCopy(work, staged, name, keys, room, why) || !carryOver(work, current, name, keys, room, why)) {
        // What ran out is said first: the engine may have named it otherwise.
        if (room.ranOut()) {
            why = "the disk is full (" +
                  (room.leastFree == UINTMAX_MAX ? std::string("?") : std::to_string(room.leastFree)) +
                  " bytes free in [" + dbFolder.string() + "] when a write failed): " + why;
        }
        return false;
    }
    std::error_code error;
    const fs::path backup = withSuffix(current, kBackupSuffix);
    const bool hadDatabase = fs::exists(current, error);
    if (hadDatabase && !moveWithCompanions(current, backup, why)) {
        why += kUnchanged;
        return false;
    }
    const auto putBack = [&] {
        std::string ignored;
        if (hadDatabase) {
            moveWithCompanions(backup, current, ignored);
        } else {
            removeWithCompanions(current);
        }
    };
    if (!moveWithCompanions(work.path(), current, why)) {
        putBack();
        why += kUnchanged;
        return false;
    }
    // The staged copy goes only once the work copy is in place, and the swap is undone when it
    // cannot go, so that it is never applied twice and never lost.
    fs::remove(staged, error);
    if (error) {
        why = "cannot remove it: " + error.message() + kUnchanged;
        putBack();
        return false;
    }
    removeWithCompanions(staged);
    work.taken();
    LOG_INFO("Staged database [%s] imported into [%s]; the former database is kept as [%s].", staged.c_str(),
             current.c_str(), hadDatabase ? backup.c_str() : "");
    return true;
}

}  // namespace

void applyStagedImport(const std::string& name, const DBCheckImplHelperParams& params)
{
    if (!isAbsoluteDirectory(params.importPath)) {
        return;
    }
    const fs::path staged = fs::path(params.importPath) / name;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(staged, error))) {
        return;
    }
    const DataEncryptionParams keys = Keel::CSingleton<CDataEncryptionMgr>::Instance().params();
    if (!keys.imported) {
        LOG_WARN("Staged database [%s] is not applied: no imported set-up file came with it.", staged.c_str());
        return;
    }
    std::string why;
    if (!applyImport(staged, name, fs::path(params.dbPath), keys, why)) {
        LOG_ERROR("Staged database [%s] is not applied: %s.", staged.c_str(), why.c_str());
    }
}

}  // namespace internal
}  // namespace SchemaShift
