#pragma once
// The service's database as start-up makes it, in a throw-away folder below /tmp that goes, with
// everything in it, when the object does: the user-data paths of "VisitorManagement.S" below the
// folder, the database key, and the schema of "VisitorManagement". For benchmarks that run the
// service's database code in process.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CommonMethod/UserDataPath.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DBCheckImplHelper.h"

namespace benchservice {

class ScratchDatabase {
public:
    ScratchDatabase(const std::string& key, const char* name)
    {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr) {
            return;
        }
        dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/install/bin");
        ::setenv("VS_PUBLIC_USERS_DIR", (dir_ + "/Public").c_str(), 1);
        ::unsetenv("HOMEDRIVE");
        auto& paths = Keel::CSingleton<comm_method::CUserDataPath>::Instance();
        if (!paths.init(dir_ + "/install/bin/../", "VisitorManagement.S", 0, 0)) {
            return;
        }
        RowKit::CSQLite3Conn::SetStaticKey(key);
        SchemaShift::DBCheckImplHelperParams params;
        params.dbPath = paths.dbPath();
        params.importPath = paths.importPath();
        params.dbNames = {"VisitorManagement"};
        std::string msg;
        if (SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params)) {
            path_ = paths.componentPath() + "VisitorManagement";
        }
    }
    ~ScratchDatabase()
    {
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // True when the database is ready; its file, and the scratch folder.
    bool ready() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::string path_;
};

}  // namespace benchservice
