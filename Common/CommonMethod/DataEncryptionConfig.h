#pragma once

#include <string>

#include "keel/Encrypt.h"

namespace comm_method {

// Settings (environment variables; see docs/settings.md). Read on every call; never logged.
// The key and initialisation vector that set-up files ("DESetup.xml") are encrypted with:
// VS_SETUP_AES_KEY, VS_SETUP_AES_IV.
Keel::Encrypt::AESParams setupFileAESParams();
// The AES parameters of the visitor database that every successful load hands out:
// VS_DB_AES_KEY (default "8613tbnorazelpki"), VS_DB_AES_IV (default "2013580241302580").
Keel::Encrypt::AESParams databaseAESParams();

// One encrypted database set-up file: decrypts it, reads its four segments and derives the
// database key from them.
//
// The file holds the Base64 text of the AES-encrypted (CBC, PKCS#7, setupFileAESParams) XML
// document <DESetup><Segments><Segment1>..</Segment1>..<Segment4>..</Segment4></Segments></DESetup>.
// The database key is the Base64 text of bytes 16..31 of Sha256(segment1 + segment2, 100 rounds)
// followed by bytes 0..15 of Sha256(segment3 + segment4, 100 rounds); missing segments count as
// empty. Used on one thread.
class CDataEncryptionConfig {
public:
    CDataEncryptionConfig() = default;

    // Decrypts and reads the file at `path` (or its ".data" fallback). True sets the AES
    // parameters (always databaseAESParams) and the database key; false (logged) leaves both.
    bool loadConfig(const std::string& path);
    // The decrypted text of the file, or the empty text (logged) when it cannot be read or
    // decrypted.
    std::string decryptionXML(const std::string& path);

    const Keel::Encrypt::AESParams& aesParams() const { return aesParams_; }
    const std::string& databaseKey() const { return databaseKey_; }

private:
    std::string path_;
    Keel::Encrypt::AESParams aesParams_;
    std::string databaseKey_;
};

}  // namespace comm_method
