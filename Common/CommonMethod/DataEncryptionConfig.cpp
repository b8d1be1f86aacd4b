#include "CommonMethod/DataEncryptionConfig.h"

#include <algorithm>
#include <cstdlib>

#include "CommonMethod/Proto.h"
#include "CommonMethod/UserDataPath.h"
#include "keel/Log.h"

namespace comm_method {

namespace {

// Defaults of the settings. The set-up file's pair was drawn once at random for this project;
// every program that writes or reads set-up files (the service, framework-host, the tests) uses
// the same values.
const char kSetupKeySetting[] = "VS_SETUP_AES_KEY";
const char kSetupKeyDefault[] = "epUnyoCfzOm7VnegXFtpkWy96J1MVOnT";
const char kSetupIvSetting[] = "VS_SETUP_AES_IV";
const char kSetupIvDefault[] = "uvIp8N60BMkeDpEm";
const char kDatabaseKeySetting[] = "VS_DB_AES_KEY";
const char kDatabaseKeyDefault[] = "8613tbnorazelpki";
const char kDatabaseIvSetting[] = "VS_DB_AES_IV";
const char kDatabaseIvDefault[] = "2013580241302580";

// Rounds of SHA-256 in the derivation of the database key.
constexpr int kKeyHashRounds = 100;

// The value of environment variable `name`, or `fallback` when it is unset or empty.
std::string setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

Keel::Encrypt::AESParams setupFileAESParams()
{
    return {setting(kSetupKeySetting, kSetupKeyDefault), setting(kSetupIvSetting, kSetupIvDefault)};
}

Keel::Encrypt::AESParams databaseAESParams()
{
    return {setting(kDatabaseKeySetting, kDatabaseKeyDefault), setting(kDatabaseIvSetting, kDatabaseIvDefault)};
}

std::string CDataEncryptionConfig::decryptionXML(const std::string& path)
{
    std::string content;
    if (!readWholeFile(content, path) || content.empty()) {
        LOG_ERROR("Failed to read xml file [%s].", path.c_str());
        return std::string();
    }
    std::string text;
    {
        const Keel::Encrypt::CAESParamsSetRAII fileParams(setupFileAESParams());
        if (!Keel::Encrypt::AESBase64Decode(text, content)) {
            LOG_ERROR("Failed to read xml file [%s].", path.c_str());
        }
    }
    return text;
}

bool CDataEncryptionConfig::loadConfig(const std::string& path)
{
    const std::string text = decryptionXML(path);
    if (text.empty()) {
        LOG_ERROR("Faild to decryption config file [%s].", path.c_str());
        return false;
    }
    path_ = path;
    proto::CXmlProto document;
    if (!document.set_str(text)) {
        LOG_ERROR("Faild to load config file [%s].", path_.c_str());
        return false;
    }
    std::string segments[4];
    for (int i = 0; i < 4; ++i) {
        segments[i] = document.get_value("/DESetup/Segments/Segment" + std::to_string(i + 1), std::string());
    }
    unsigned char first[Keel::Encrypt::kSha256Size];
    unsigned char second[Keel::Encrypt::kSha256Size];
    Keel::Encrypt::Sha256(first, segments[0] + segments[1], kKeyHashRounds);
    Keel::Encrypt::Sha256(second, segments[2] + segments[3], kKeyHashRounds);
    unsigned char keyBytes[Keel::Encrypt::kSha256Size];
    std::copy(first + 16, first + 32, keyBytes);
    std::copy(second, second + 16, keyBytes + 16);
    Keel::Encrypt::Base64EncodeEx(databaseKey_, keyBytes, sizeof keyBytes);
    aesParams_ = databaseAESParams();
    return true;
}

}  // namespace comm_method
