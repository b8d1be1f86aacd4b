#include <gtest/gtest.h>

#include <string>

#include "support/ScratchFolder.h"
#include "rowkit/SQLite3Conn.h"

namespace {

using RowKit::CSQLite3Conn;
using RowKit::CSQlite3Error;

const std::string kOldKey = "x'" + std::string(64, '1') + "'";
const std::string kNewKey = "x'" + std::string(64, '2') + "'";

TEST(RekeyTest, TheFileOpensWithTheNewKeyOnlyAndKeepsItsRows)
{
    support::Folder folder;
    const std::string path = folder("/db");
    {
        CSQLite3Conn conn;
        conn.Open(path, true, kOldKey);
        conn.Execute("CREATE TABLE Test (Name TEXT)");
        conn.Execute("INSERT INTO Test (Name) VALUES (?)", {"kept"});
        conn.Rekey(kNewKey);
    }
    CSQLite3Conn conn;
    EXPECT_THROW(conn.Open(path, false, kOldKey), CSQlite3Error);
    conn.Open(path, false, kNewKey);
    RowKit::CSQLite3Recordset records;
    conn.Execute("SELECT Name FROM Test", records);
    EXPECT_EQ(records.GetString("Name"), "kept");
}

TEST(RekeyTest, RefusedWithoutAnOpenDatabaseOrAKeyAndInsideABatch)
{
    support::Folder folder;
    CSQLite3Conn conn;
    EXPECT_THROW(conn.Rekey(kNewKey), CSQlite3Error);
    conn.Open(folder("/db"), true, kOldKey);
    EXPECT_THROW(conn.Rekey(""), CSQlite3Error);
    ASSERT_TRUE(conn.Begin());
    EXPECT_THROW(conn.Rekey(kNewKey), CSQlite3Error);
    EXPECT_TRUE(conn.Commit());
    conn.Rekey(kNewKey);
}

}  // namespace
