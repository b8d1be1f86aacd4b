#pragma once

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "CommonMethod/UserDataPath.h"
#include "support/ScratchFolder.h"
#include "rowkit/SQLite3Conn.h"
#include "schemashift/DBCheckImplHelper.h"

namespace visitortest {

// A raw 256-bit key in the engine's x'..' form, which spares the tests the key derivation of
// every open; the service takes any text.
inline const std::string kDatabaseKey = "x'6b2f1c0e9a4d83b7552e0f19c6a7d4e1b08f3a62d95c7e41f0a83b6d2c9e5714'";

// Sets the service up as start-up does, once per process: the user-data paths of
// "VisitorManagement.S" below a scratch folder, the database key, and the schema of
// "VisitorManagement". Returns the database folder. The connection itself is opened by the first
// statement, as in the service; the scratch folder goes when the process ends, after the
// connection (made later) has closed.
inline std::string prepareVisitorDatabase(const std::string& key = kDatabaseKey)
{
    static std::once_flag once;
    static std::string dbPath;
    std::call_once(once, [&] {
        static support::Folder scratch;
        std::filesystem::create_directories(scratch("/install/bin"));
        ::setenv("VS_PUBLIC_USERS_DIR", scratch("/Public").c_str(), 1);
        ::unsetenv("HOMEDRIVE");
        auto& paths = Keel::CSingleton<comm_method::CUserDataPath>::Instance();
        if (!paths.init(scratch("/install/bin/../"), "VisitorManagement.S", 0, 0)) {
            ADD_FAILURE() << "user-data paths not set up";
        }
        dbPath = paths.dbPath();
        RowKit::CSQLite3Conn::SetStaticKey(key);
        SchemaShift::DBCheckImplHelperParams params;
        params.dbPath = dbPath;
        params.importPath = paths.importPath();
        params.dbNames = {"VisitorManagement"};
        std::string msg;
        if (!SchemaShift::CDBCheckImplHelper().checkAndUpdateDB(msg, params)) {
            ADD_FAILURE() << "schema check failed: " << msg;
        }
    });
    return dbPath;
}

}  // namespace visitortest
