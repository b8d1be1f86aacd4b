#include "schemashift/DBCheckImplHelper.h"

#include <filesystem>
#include <optional>

#include "keel/Log.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DatabaseGeneration.h"
#include "schemashift/SchemaSteps.h"
#include "schemashift/internal/FolderCheck.h"
#include "schemashift/internal/Generation.h"
#include "schemashift/internal/StagedImport.h"

namespace SchemaShift {

namespace {

namespace fs = std::filesystem;

// False, with `msg`, when the database `path`, found there at the start, holds a smaller
// generation than its marker says: a copy put in place by hand over a newer file, whose ledger
// went with that file. A generation that cannot be read (a damaged page) refuses nothing here.
bool notOlderThanItsMarker(RowKit::CSQLite3Conn& conn, const std::string& path, const std::string& marker,
                           int64_t marked, const DBCheckImplHelperParams& params, std::string& msg)
{
    int64_t generation = 0;
    std::string unread;
    if (!internal::readGeneration(conn, generation, unread) || generation >= marked) {
        return true;
    }
    const std::string name = fs::path(path).filename().string();
    const std::string setup = params.setupFile.empty() ? std::string("the framework's DESetup.xml") : params.setupFile;
    LOG_FATAL("The database file [%s] is older than the one this installation last wrote (generation %lld; the marker "
              "[%s] says %lld): it was put in place by hand over a newer one, or its log was discarded, and the "
              "access controllers may hold visitors it does not know. It is not used. To restore it so that the "
              "controllers follow it: stop the service, move it to [%s], copy the set-up file [%s] beside it as [%s], "
              "put the newer database file back in its place if you still have it, and start the service.",
              path.c_str(), static_cast<long long>(generation), marker.c_str(), static_cast<long long>(marked),
              (fs::path(params.importPath) / name).c_str(), setup.c_str(),
              (fs::path(params.importPath) / "DESetup.xml").c_str());
    msg = "database [" + path + "] is older than its marker [" + marker + "] (generation " +
          std::to_string(generation) + " of " + std::to_string(marked) + "): put in place by hand, it is refused";
    // Not even a checkpoint at the close: a log left beside it may be the newer file's.
    conn.KeepAsFound();
    return false;
}

}  // namespace

bool CDBCheckImplHelper::checkAndUpdateDB(std::string& msg, const DBCheckImplHelperParams& params)
{
    return checkAndUpdateDB(msg, params, nullptr);
}

bool CDBCheckImplHelper::checkAndUpdateDB(std::string& msg, const DBCheckImplHelperParams& params,
                                          const std::function<RowKit::CSQLite3Conn&(const std::string& name)>& open)
{
    msg.clear();
    if (!internal::isAbsoluteDirectory(params.dbPath)) {
        msg = "the database folder [" + params.dbPath + "] does not exist";
        return false;
    }
    for (const std::string& name : params.dbNames) {
        const std::vector<SchemaStep>* steps = internal::isPlainName(name) ? findSchema(name) : nullptr;
        if (steps == nullptr) {
            msg = "no schema is known for database [" + name + "]";
            return false;
        }
        internal::applyStagedImport(name, params);
        const std::string path = (fs::path(params.dbPath) / name).string();
        const std::string marker = internal::generationMarker(params.dbPath, name);
        std::error_code unknown;
        const bool found = fs::exists(path, unknown);
        const std::optional<int64_t> marked = internal::readGenerationMarker(marker);
        if (!found && marked) {
            LOG_ERROR("No database [%s] is found where this installation had one (the marker [%s] says generation "
                      "%lld): a new, empty one is made, and the access controllers may hold visitors it does not "
                      "know. If the file was moved, stop the service and put it back; else restore it from a copy "
                      "or an export, or empty the controllers of visitors and let each log in again.",
                      path.c_str(), marker.c_str(), static_cast<long long>(*marked));
        }
        RowKit::CSQLite3Conn own;
        if (!open) {
            try {
                own.Open(path, true, std::string());
            } catch (const RowKit::CSQlite3Error& error) {
                msg = "cannot open database [" + path + "]: " + internal::describe(error);
                return false;
            }
        }
        RowKit::CSQLite3Conn& conn = open ? open(name) : own;
        if ((found && marked && !notOlderThanItsMarker(conn, path, marker, *marked, params, msg)) ||
            !upgradeSchema(conn, name, *steps, msg)) {
            return false;
        }
        std::string why;
        if (!conn.Damaged() && !advanceGeneration(conn, params.dbPath, name, why)) {
            LOG_ERROR("The generation of database [%s] is not raised (%s): a copy of it put in place by hand may "
                      "go unnoticed at a later start.",
                      path.c_str(), why.c_str());
        }
    }
    return true;
}

}  // namespace SchemaShift
