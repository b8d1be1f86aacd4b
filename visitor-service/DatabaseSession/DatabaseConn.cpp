#include "DatabaseSession/DatabaseConn.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>

#include "CommonMethod/UserDataPath.h"
#include "keel/CodePage.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

const char kDatabaseName[] = "VisitorManagement";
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

}  // namespace

CDatabaseConn::CDatabaseConn()
{
    Keel::FileUtil::InitCurExeDirUtf8(Keel::LocalToUTF8(Keel::FileUtil::GetCurExeDir()));
    const std::string path =
        Keel::LocalToUTF8(Keel::CSingleton<comm_method::CUserDataPath>::Instance().componentPath() + kDatabaseName);
    try {
        // The service is the file's one user while it runs: the log's index stays in memory.
        Open(path, true, std::string(), Sharing::Exclusive);
        Execute("PRAGMA cache_size = -" + std::to_string(cacheKiB()));
    } catch (const RowKit::CSQlite3Error& error) {
        LOG_FATAL("data base error, error code: %d, error message: %s", error.ErrCode(), error.ErrMsg());
    }
}

int CDatabaseConn::cacheKiB()
{
    const char* configured = std::getenv("VS_DB_CACHE_MB");
    if (configured == nullptr || *configured == '\0') {
        return kDefaultCacheMiB * 1024;
    }
    char* end = nullptr;
    const long value = std::strtol(configured, &end, 10);
    if (*configured < '0' || *configured > '9' || *end != '\0' || value < 1 || value > kMostCacheMiB) {
        LOG_WARN("VS_DB_CACHE_MB must be a number of MiB from 1 to %ld; using %d.", kMostCacheMiB, kDefaultCacheMiB);
        return kDefaultCacheMiB * 1024;
    }
    return static_cast<int>(value) * 1024;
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

void CDatabaseConn::beginTransaction()
{
    Keel::CSingleton<CDatabaseConn>::Instance().begin();
}

void CDatabaseConn::commitTransaction()
{
    Keel::CSingleton<CDatabaseConn>::Instance().commit();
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

void CDatabaseConn::OnStatementFailed(const std::string& sql, const RowKit::CSQlite3Error& error)
{
    LOG_ERROR("database statement failed, error code: %d, error message: %s, statement: [%s]", error.ErrCode(),
              error.ErrMsg(), sql.c_str());
}

void CDatabaseConn::OnDamaged(const std::string&, const RowKit::CSQlite3Error& error)
{
    LOG_FATAL("The database file is damaged (error code: %d, error message: %s): from now on nothing is written to "
              "it; reads that meet the damage answer the database-failure reply.",
              error.ErrCode(), error.ErrMsg());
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
