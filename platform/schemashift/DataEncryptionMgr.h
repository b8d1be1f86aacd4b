#pragma once

#include <mutex>
#include <string>

#include "keel/Encrypt.h"
#include "keel/Singleton.h"

namespace SchemaShift {

// What start-up learnt from the set-up files: the current parameters (from the framework's
// "DESetup.xml") and, after a configuration import, those of the imported installation (from
// the "DESetup.xml" in the import folder), with which a staged database copy was written.
struct DataEncryptionParams {
    Keel::Encrypt::AESParams aesParams;          // the current AES parameters
    std::string databaseKey;                     // the current database key
    bool imported = false;                       // an imported set-up file was found
    Keel::Encrypt::AESParams importedAESParams;  // its AES parameters (default when not imported)
    std::string importedDatabaseKey;             // its database key (empty when not imported)
    bool aesParamsSet = false;                   // the current AES parameters are in effect in keel
};

// The process's database encryption parameters, reached through
// Keel::CSingleton<SchemaShift::CDataEncryptionMgr>::Instance(). Set by start-up before the
// schema check (CDBCheckImplHelper::checkAndUpdateDB), which re-keys a staged import with them.
// Thread-safe. The keys are never logged.
class CDataEncryptionMgr : public Keel::CNoncopyable {
public:
    CDataEncryptionMgr() = default;

    // Replaces whatever an earlier Init gave. The arguments in the order start-up has them: the
    // current AES parameters and database key, whether an imported set-up file was found, its AES
    // parameters and database key, and the result of Keel::Encrypt::SetAESParams.
    void Init(const Keel::Encrypt::AESParams& aesParams, const std::string& databaseKey, bool imported,
              const Keel::Encrypt::AESParams& importedAESParams, const std::string& importedDatabaseKey,
              bool aesParamsSet);

    // A copy of the parameters; all default before Init.
    DataEncryptionParams params() const;

private:
    mutable std::mutex mutex_;
    DataEncryptionParams params_;
};

}  // namespace SchemaShift
