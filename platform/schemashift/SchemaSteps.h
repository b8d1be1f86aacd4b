#pragma once

#include <string>
#include <vector>

#include "rowkit/SQLite3Conn.h"

namespace SchemaShift {

// The statements that bring a database schema from one version to the next.
using SchemaStep = std::vector<std::string>;

// The steps of a database that this program knows by name ("VisitorManagement"): step N (from 1)
// brings a database at PRAGMA user_version N-1 to N. Null for an unknown name.
const std::vector<SchemaStep>* findSchema(const std::string& dbName);

// What an import keeps of the database it replaces: the rows of `tables` (which describe the
// world outside the data, such as what other machines were sent) are copied from the current
// database into the imported one, replacing the imported rows, and then `afterCarry` runs on the
// imported one; all of it one transaction. Both databases are at the newest version.
struct CarriedTables {
    std::vector<std::string> tables;
    std::vector<std::string> afterCarry;
    // What applying the import does beyond the data, for its log line.
    std::string notice;
};

// The carried tables of a database known by name; null when an import keeps nothing.
const CarriedTables* findCarriedTables(const std::string& dbName);

// Brings the open database from its PRAGMA user_version to steps.size(), one step at a time; each
// step and its new version are one transaction, so a failed step leaves the database at the
// version before it. A database already at the last version is left alone. False, with `msg`
// telling why, when a step fails or the database is newer than the steps.
bool upgradeSchema(RowKit::CSQLite3Conn& conn, const std::string& dbName, const std::vector<SchemaStep>& steps,
                   std::string& msg);

}  // namespace SchemaShift
