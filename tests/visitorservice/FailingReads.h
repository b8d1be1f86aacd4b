#pragma once
// Reads that fail, for the tests of what a failed read answers: while alive, the chosen reads of
// the service's connection fail with the engine's read error, as a damaged page or a failing disk
// would make them; every write, and every other read, runs as always. So a guard whose read fails
// is seen refusing: were its check taken out, the change it guards would be stored.

#include <functional>
#include <regex>
#include <string>

#include "DatabaseSession/DatabaseConn.h"

namespace handlertest {

class FailingReads {
public:
    // Which reads fail: with `statement` empty, every read of `table` (a statement that reads it
    // FROM or JOIN); otherwise only the reads whose statement text holds `statement`.
    struct Reads {
        std::string table;
        std::string statement;
    };

    explicit FailingReads(const std::string& table) : FailingReads(Reads{table, ""}) {}
    explicit FailingReads(const Reads& reads) : failing_(visitorserver::database(), matcher(reads)) {}

private:
    static std::function<bool(const std::string& sql)> matcher(const Reads& reads)
    {
        if (!reads.statement.empty()) {
            return [text = reads.statement](const std::string& sql) { return sql.find(text) != std::string::npos; };
        }
        const std::regex readsTable("\\b(FROM|JOIN)\\s+" + reads.table + "\\b", std::regex::icase);
        return [readsTable](const std::string& sql) { return std::regex_search(sql, readsTable); };
    }

    RowKit::CSQLite3Conn::CTestFailingReads failing_;
};

}  // namespace handlertest
