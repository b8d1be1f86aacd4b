#include "schemashift/internal/StagedImport.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "keel/Log.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DataEncryptionMgr.h"
#include "schemashift/SchemaSteps.h"
#include "schemashift/internal/DatabaseFiles.h"
#include "schemashift/internal/FolderCheck.h"
#include "schemashift/internal/Generation.h"

namespace SchemaShift {
namespace internal {

namespace {

namespace fs = std::filesystem;

const char kWorkSuffix[] = ".import";
const char kBackupSuffix[] = ".bak";
const char kUnchanged[] = "; the database is unchanged";
// The engine's files that belong to a database file and must stay beside it under its name.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};
// The rows of a carried table read from the current database at a time.
constexpr size_t kCarriedRowsAtATime = 1000;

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

// The bytes of a database file and of the logs beside it; 0 for what is not there.
std::uintmax_t bytesWithLogs(const fs::path& file)
{
    std::uintmax_t bytes = 0;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        std::error_code missing;
        const std::uintmax_t size = fs::file_size(withSuffix(file, suffix), missing);
        bytes += missing ? 0 : size;
    }
    return bytes;
}

// What ran out while the work copy was written. The re-key and the carry-over need about as much
// room again as the work copy takes, and the engine names some writes that found none otherwise
// (a damaged file, a current database that is not a database), so the room is measured once a
// step failed, while the work copy is still there.
struct Room {
    fs::path folder;  // the database folder
    fs::path work;    // the work copy
    fs::path staged;  // the staged copy, which the work copy is when whole
    bool engineFull = false;

    void failed(const RowKit::CSQlite3Error& error) { engineFull = engineFull || error.NoRoom(); }

    // The words that say the disk is full and how full, or "" when there is room.
    std::string shortage() const
    {
        std::error_code unknown;
        const fs::space_info disk = fs::space(folder, unknown);
        const std::uintmax_t needed = std::max(bytesWithLogs(work), bytesWithLogs(staged));
        const std::string free = unknown ? std::string("?") : std::to_string(disk.available);
        if (!unknown && disk.available < needed) {
            return "the disk is full (" + free + " bytes free in [" + folder.string() + "], less than the " +
                   std::to_string(needed) + " bytes of the work copy)";
        }
        if (engineFull) {
            return "the disk is full (the engine found no room; " + free + " bytes free in [" + folder.string() + "])";
        }
        return std::string();
    }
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

// What of the current database's ledger (its carried tables) did not come over: "" when all of it
// did, or when no database was there to replace.
struct Gaps {
    std::string said;
    void add(const std::string& what) { said += (said.empty() ? "" : "; ") + what; }
};

// The columns of `table` in the database of `conn`, in order; none when it has no such table.
std::vector<std::string> columnsOf(RowKit::CSQLite3Conn& conn, const std::string& table)
{
    std::vector<std::string> columns;
    conn.ExecuteEach("PRAGMA table_info(" + table + ")", {},
                     [&columns](const RowKit::CSQLite3Row& row) { columns.push_back(row.GetString("name")); });
    return columns;
}

// Copies the rows of `table` that read in the current database (`source`) into the work copy
// (`target`), the columns both have, in row order and kCarriedRowsAtATime at a time: a damaged
// page ends the table there, the rows before it carried, and `gaps` says so. Throws what a write
// of the work copy throws, and a failed read of the current database for another cause.
void carryTable(RowKit::CSQLite3Conn& source, RowKit::CSQLite3Conn& target, const std::string& table, Gaps& gaps)
{
    std::vector<std::string> columns;
    try {
        const std::vector<std::string> theirs = columnsOf(source, table);
        for (const std::string& column : columnsOf(target, table)) {
            if (std::find(theirs.begin(), theirs.end(), column) != theirs.end()) {
                columns.push_back(column);
            }
        }
    } catch (const RowKit::CSQlite3Error& error) {
        if (!error.Damage()) {
            throw;
        }
        gaps.add(table + " does not read (" + describe(error) + ")");
        return;
    }
    if (columns.empty()) {
        gaps.add(table + " is not there");
        return;
    }
    std::string list;
    std::string values;
    for (const std::string& column : columns) {
        list += (list.empty() ? "" : ", ") + column;
        values += values.empty() ? "?" : ", ?";
    }
    // NOT INDEXED: the table's own pages in row order, whatever index could serve.
    const std::string read = "SELECT rowid, " + list + " FROM " + table + " NOT INDEXED WHERE rowid > ? ORDER BY rowid LIMIT " +
                             std::to_string(kCarriedRowsAtATime);
    const std::string write = "INSERT INTO " + table + " (" + list + ") VALUES (" + values + ")";
    int64_t after = INT64_MIN;
    size_t carried = 0;
    for (;;) {
        std::vector<RowKit::CSQLite3Params> rows;
        std::string unread;
        try {
            source.ExecuteEach(read, {after}, [&](const RowKit::CSQLite3Row& row) {
                after = row.GetInt64(0);
                RowKit::CSQLite3Params copied;
                for (int i = 1; i <= static_cast<int>(columns.size()); ++i) {
                    if (row.IsNull(i)) {
                        copied.emplace_back(nullptr);
                    } else if (row.IsInteger(i)) {
                        copied.emplace_back(row.GetInt64(i));
                    } else {
                        copied.emplace_back(row.GetString(i));
                    }
                }
                rows.push_back(std::move(copied));
            });
        } catch (const RowKit::CSQlite3Error& error) {
            if (!error.Damage()) {
                throw;
            }
            unread = describe(error);
        }
        for (const RowKit::CSQLite3Params& row : rows) {
            target.Execute(write, row);
        }
        carried += rows.size();
        if (!unread.empty()) {
            gaps.add(table + " reads only in part (" + std::to_string(carried) + " rows carried, then " + unread + ")");
            return;
        }
        if (rows.size() < kCarriedRowsAtATime) {
            return;
        }
    }
}

// Has the work copy take over what the current database carries (see CarriedTables) and a
// generation above the current one's and its marker's, in one transaction. The current database
// is read by a connection of its own: when it is there, its carried tables replace the imported
// ones as far as they read; when none is there, the imported ones stay. Every pair is marked
// either way. What did not come over goes into `gaps`. False, with `why`, when the work copy
// cannot be written, or the current database cannot be opened for another cause than its damage,
// or while the disk is short of room (then nothing is applied).
bool carryOver(const WorkCopy& work, const fs::path& current, const std::string& name, const DataEncryptionParams& keys,
               Room& room, Gaps& gaps, std::string& why)
{
    const CarriedTables* carried = findCarriedTables(name);
    const std::optional<int64_t> marked = readGenerationMarker(generationMarker(current.parent_path().string(), name));
    int64_t generation = marked.value_or(0);
    RowKit::CSQLite3Conn source;
    bool readable = false;
    std::error_code unknown;
    if (fs::exists(current, unknown)) {
        try {
            source.Open(current.string(), false, keys.databaseKey, RowKit::CSQLite3Conn::Sharing::Exclusive);
            readable = true;
        } catch (const RowKit::CSQlite3Error& error) {
            // A disk short of room makes opens fail oddly too: that is no reason to give up the ledger.
            if (!error.Damage() || !room.shortage().empty()) {
                why = "the current database could not be opened beside it: " + describe(error);
                return false;
            }
            gaps.add("the current database does not read (" + describe(error) + ")");
        }
    } else if (marked) {
        gaps.add("no current database is there, though this installation had one");
    }
    int64_t theirs = 0;
    std::string unread;
    if (readable && readGeneration(source, theirs, unread)) {
        if (marked && theirs < *marked) {
            gaps.add("the current database is older than the one this installation last wrote (generation " +
                     std::to_string(theirs) + " of " + std::to_string(*marked) + ")");
        }
        generation = std::max(generation, theirs);
    }
    WorkConn conn(room);
    try {
        conn.Open(work.path().string(), false, keys.databaseKey);
    } catch (const RowKit::CSQlite3Error& error) {
        why = "the re-keyed work copy does not open with the current key: " + describe(conn.noted(error));
        return false;
    }
    try {
        int64_t own = 0;
        if (readGeneration(conn, own, unread)) {
            generation = std::max(generation, own);
        }
        RowKit::CSQLite3Conn::CBatch batch(conn);
        if (carried != nullptr) {
            for (const std::string& table : carried->tables) {
                if (readable) {
                    conn.Execute("DELETE FROM " + table);
                    carryTable(source, conn, table, gaps);
                }
            }
            for (const std::string& statement : carried->afterCarry) {
                conn.Execute(statement);
            }
        }
        storeGeneration(conn, generation);
        if (!batch.Commit()) {
            why = "what the current database carries over cannot be stored";
            return false;
        }
    } catch (const RowKit::CSQlite3Error& error) {
        why = "what the current database carries over cannot be copied: " + describe(error);
        return false;
    }
    if (carried != nullptr && !carried->notice.empty()) {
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
    Room room{dbFolder, work.path(), staged};
    Gaps gaps;
    if (!prepareWorkCopy(work, staged, name, keys, room, why) ||
        !carryOver(work, current, name, keys, room, gaps, why)) {
        // What ran out is said first, measured before the work copy goes: the engine may have
        // named it otherwise.
        const std::string shortage = room.shortage();
        if (!shortage.empty()) {
            why = shortage + ": " + why;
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
    if (!gaps.said.empty()) {
        LOG_ERROR("Staged database [%s] is applied without all that the access controllers were sent (%s): they may "
                  "hold visitors the restored database does not know. To clear them, empty each access controller of "
                  "visitors and let it log in again: it is sent every visitor the database holds as present.",
                  staged.c_str(), gaps.said.c_str());
    }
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
        LOG_ERROR("Staged database [%s] is not applied: no imported set-up file came with it.", staged.c_str());
        return;
    }
    std::string why;
    if (!applyImport(staged, name, fs::path(params.dbPath), keys, why)) {
        LOG_ERROR("Staged database [%s] is not applied: %s.", staged.c_str(), why.c_str());
    }
}

}  // namespace internal
}  // namespace SchemaShift
