#pragma once

#include <functional>
#include <string>
#include <vector>

namespace RowKit {
class CSQLite3Conn;
}

namespace SchemaShift {

// Where the databases of a component live and which ones it has.
struct DBCheckImplHelperParams {
    std::string maintainPath;          // the maintenance folder beside the program; not read here
    std::string dbPath;                // the folder of the databases (absolute, existing)
    std::string importPath;            // the folder of imported configuration files (staged databases)
    std::vector<std::string> dbNames;  // file names of the databases, such as "VisitorManagement"
    std::string setupFile;             // the current set-up file, named in the restore steps the log gives
};

// Start-up check of a component's databases.
class CDBCheckImplHelper {
public:
    // Creates each named database in dbPath when it is missing, with the key of
    // RowKit::CSQLite3Conn::SetStaticKey, and brings its schema to the newest version this
    // program knows (see SchemaSteps.h). Before that, a copy of the database that a configuration
    // import staged in importPath replaces it, re-keyed from the imported key to the current one
    // (CDataEncryptionMgr), the former file kept as "<name>.bak"; a staged copy that cannot be
    // applied is logged and left in place, and does not fail the check. Last, the database's
    // generation is raised (DatabaseGeneration.h); a file whose generation is below its marker's
    // was put in place by hand over a newer one and is refused (Fatal, with the restore steps),
    // and a missing file where the marker says one was is made anew with an Error line.
    // False, with `msg` telling which database and why, when the folder is missing, a name has no
    // schema here, a file cannot be opened with the key, is refused, or a step fails; the
    // databases before it are already done. `msg` is empty after success.
    bool checkAndUpdateDB(std::string& msg, const DBCheckImplHelperParams& params);

    // The same on connections the caller keeps: once a database's staged copy is applied,
    // `open(name)` gives the caller's connection to dbPath/name, opened with the key (one that
    // could not be opened fails the check when it is read). A program that goes on to use that
    // connection opens the file, and derives its key, once at start-up instead of twice.
    bool checkAndUpdateDB(std::string& msg, const DBCheckImplHelperParams& params,
                          const std::function<RowKit::CSQLite3Conn&(const std::string& name)>& open);
};

}  // namespace SchemaShift
