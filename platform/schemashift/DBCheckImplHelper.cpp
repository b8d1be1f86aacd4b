#include "schemashift/DBCheckImplHelper.h"

#include <filesystem>

#include "rowkit/SQLite3Conn.h"
#include "schemashift/SchemaSteps.h"
#include "schemashift/internal/FolderCheck.h"
#include "schemashift/internal/StagedImport.h"

namespace SchemaShift {

bool CDBCheckImplHelper::checkAndUpdateDB(std::string& msg, const DBCheckImplHelperParams& params)
{
    return checkAndUpdateDB(msg, params, nullptr);
}

bool CDBCheckImplHelper::checkAndUpdateDB(std::string& msg, const DBCheckImplHelperParams& params,
                                          const std::function<RowKit::CSQLite3Conn&(const std::string& name)>& open)
{
    msg.clear();
    if (!internal::isAbsoluteDirectory(params.dbPath)) {
        msg = "the database folder [" + params.dbPath + "] does not exist";
        return false;
    }
    for (const std::string& name : params.dbNames) {
        const std::vector<SchemaStep>* steps = internal::isPlainName(name) ? findSchema(name) : nullptr;
        if (steps == nullptr) {
            msg = "no schema is known for database [" + name + "]";
            return false;
        }
        internal::applyStagedImport(name, params);
        if (open) {
            if (!upgradeSchema(open(name), name, *steps, msg)) {
                return false;
            }
            continue;
        }
        const std::string path = (std::filesystem::path(params.dbPath) / name).string();
        RowKit::CSQLite3Conn conn;
        try {
            conn.Open(path, true, std::string());
        } catch (const RowKit::CSQlite3Error& error) {
            msg = "cannot open database [" + path + "]: " + error.ErrMsg() + " (code " +
                  std::to_string(error.ErrCode()) + ")";
            return false;
        }
        if (!upgradeSchema(conn, name, *steps, msg)) {
            return false;
        }
    }
    return true;
}

}  // namespace SchemaShift
