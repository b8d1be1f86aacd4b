#pragma once
// A database that refuses chosen writes, for the tests of what a failed write leaves behind: while
// alive, a trigger of the connection (not of the file) aborts every `operation` ("INSERT",
// "UPDATE" or "DELETE") on `table` whose row meets `when` (an SQL condition on NEW or OLD; every
// row when empty), with the engine's error, as a full disk or a locked file would.

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "DatabaseSession/DatabaseConn.h"

namespace handlertest {

class RefusedWrites {
public:
    RefusedWrites(const std::string& operation, const std::string& table, const std::string& when = "")
        : name_("refuse_" + std::to_string(next()))
    {
        EXPECT_TRUE(conn().execute("CREATE TEMP TRIGGER " + name_ + " BEFORE " + operation + " ON main." + table +
                                   (when.empty() ? "" : " WHEN " + when) +
                                   " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    }
    ~RefusedWrites() { EXPECT_TRUE(conn().execute("DROP TRIGGER temp." + name_)); }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

private:
    static visitorserver::CDatabaseConn& conn() { return Keel::CSingleton<visitorserver::CDatabaseConn>::Instance(); }
    static int next()
    {
        static std::atomic<int> count{0};
        return ++count;
    }

    std::string name_;
};

}  // namespace handlertest
