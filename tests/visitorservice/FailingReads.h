#pragma once
// A table that cannot be read, for the tests of what a failed read answers: while alive, a view
// of the connection (not of the file) stands in for `table`, and evaluating it overflows an
// integer, so every read of the table fails with the engine's error, as a damaged page would make
// it. Writes to the table fail too (a view takes none).

#include <string>

#include <gtest/gtest.h>

#include "DatabaseSession/DatabaseConn.h"

namespace handlertest {

class FailingReads {
public:
    explicit FailingReads(const std::string& table) : table_(table)
    {
        EXPECT_TRUE(visitorserver::database().execute("CREATE TEMP VIEW " + table_ + " AS SELECT * FROM main." +
                                                      table_ + " WHERE abs(-9223372036854775807 - 1) > 0"));
    }
    ~FailingReads() { EXPECT_TRUE(visitorserver::database().execute("DROP VIEW temp." + table_)); }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

private:
    std::string table_;
};

}  // namespace handlertest
