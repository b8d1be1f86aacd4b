#pragma once
// The service's visitor database in a scratch folder for a benchmark: the user-data paths below
// the folder, the database key and the schema, as start-up sets them up. The folder is removed
// when the object goes (the benchmark's main keeps it to the end).

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CommonMethod/UserDataPath.h"
#include "DatabaseSession/DatabaseConn.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DBCheckImplHelper.h"

namespace bench {

class ScratchVisitorDatabase {
public:
    ~ScratchVisitorDatabase()
    {
        if (!root_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
        }
    }

    // Makes the folder and the database; false when any of it fails.
    bool open(const char* name)
    {
        std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        root_ = pattern;
        std::error_code error;
        std::filesystem::create_directories(root_ + "/install/bin", error);
        ::setenv("VS_PUBLIC_USERS_DIR", (root_ + "/Public").c_str(), 1);
        auto& paths = Keel::CSingleton<comm_method::CUserDataPath>::Instance();
        if (error || !paths.init(root_ + "/install/bin/../", "VisitorManagement.S", 0, 0)) {
            return false;
        }
        RowKit::CSQLite3Conn::SetStaticKey("x'6b2f1c0e9a4d83b7552e0f19c6a7d4e1b08f3a62d95c7e41f0a83b6d2c9e5714'");
        SchemaShift::DBCheckImplHelperParams params;
        params.dbPath = paths.dbPath();
        params.importPath = paths.importPath();
        params.dbNames = {"VisitorManagement"};
        std::string msg;
        return SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params);
    }

    static bool run(const std::string& sql, const RowKit::CSQLite3Params& params = {})
    {
        return Keel::CSingleton<visitorserver::CDatabaseConn>::Instance().execute(sql, params);
    }

private:
    std::string root_;
};

}  // namespace bench
