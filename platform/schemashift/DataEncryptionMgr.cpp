#include "schemashift/DataEncryptionMgr.h"

namespace SchemaShift {

void CDataEncryptionMgr::Init(const Keel::Encrypt::AESParams& aesParams, const std::string& databaseKey, bool imported,
                              const Keel::Encrypt::AESParams& importedAESParams,
                              const std::string& importedDatabaseKey, bool aesParamsSet)
{
    std::lock_guard<std::mutex> lock(mutex_);
    params_.aesParams = aesParams;
    params_.databaseKey = databaseKey;
    params_.imported = imported;
    params_.importedAESParams = importedAESParams;
    params_.importedDatabaseKey = importedDatabaseKey;
    params_.aesParamsSet = aesParamsSet;
}

DataEncryptionParams CDataEncryptionMgr::params() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return params_;
}

}  // namespace SchemaShift
