#include "schemashift/SchemaSteps.h"

#include "keel/Log.h"
#include "schemashift/internal/FolderCheck.h"

namespace SchemaShift {

using internal::describe;

bool upgradeSchema(RowKit::CSQLite3Conn& conn, const std::string& dbName, const std::vector<SchemaStep>& steps,
                   std::string& msg)
{
    int version = 0;
    try {
        RowKit::CSQLite3Recordset records;
        conn.Execute("PRAGMA user_version", records);
        version = records.GetInt(0);
    } catch (const RowKit::CSQlite3Error& error) {
        msg = "cannot read the version of database [" + dbName + "]: " + describe(error);
        return false;
    }
    const int last = static_cast<int>(steps.size());
    if (version < 0 || version > last) {
        msg = "database [" + dbName + "] has version " + std::to_string(version) + ", which this program does not know (" +
              std::to_string(last) + " is the newest)";
        return false;
    }
    for (int next = version + 1; next <= last; ++next) {
        const std::string step = "step " + std::to_string(next) + " of database [" + dbName + "]";
        RowKit::CSQLite3Conn::CBatch batch(conn);
        if (!batch.Begun()) {
            batch.Rollback();
            msg = step + " could not begin";
            return false;
        }
        try {
            for (const std::string& statement : steps[static_cast<size_t>(next - 1)]) {
                conn.Execute(statement);
            }
            conn.Execute("PRAGMA user_version = " + std::to_string(next));
        } catch (const RowKit::CSQlite3Error& error) {
            batch.Rollback();
            msg = step + " failed: " + describe(error);
            return false;
        }
        if (!batch.Commit()) {
            try {
                conn.Execute("ROLLBACK");  // a commit that failed may leave the transaction open
            } catch (const RowKit::CSQlite3Error&) {
            }
            msg = step + " could not be committed";
            return false;
        }
    }
    if (version < last) {
        LOG_INFO("Database [%s] upgraded from version %d to %d.", dbName.c_str(), version, last);
    }
    return true;
}

}  // namespace SchemaShift
