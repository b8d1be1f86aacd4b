#include "host/FrameworkSetup.h"

#include <exception>
#include <filesystem>

#include "CommonMethod/DataEncryptionConfig.h"
#include "CommonMethod/UserDataPath.h"
#include "host/PrivateFile.h"
#include "keel/Encrypt.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

namespace fs = std::filesystem;

constexpr const char kFrameworkComponent[] = "Framework.S";
constexpr const char kSetupFileName[] = "DESetup.xml";
constexpr const char kSetupFallbackName[] = "DESetup.data";
constexpr int kSegmentCount = 4;

// The set-up document with fresh random segments; empty when the random source fails.
std::string newSetupDocument()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DESetup><Segments>";
    try {
        for (int i = 1; i <= kSegmentCount; ++i) {
            const std::string tag = "Segment" + std::to_string(i);
            xml += "<" + tag + ">" + Keel::GuidUtil::CreateGuid() + "</" + tag + ">";
        }
    } catch (const std::exception&) {
        return std::string();
    }
    return xml + "</Segments></DESetup>\n";
}

}  // namespace

bool prepareFrameworkPaths(const std::string& baseDir, FrameworkPaths& paths)
{
    comm_method::CUserDataPath userData;
    if (!userData.init(baseDir, kFrameworkComponent, -1, -1) || userData.componentPath().empty()) {
        LOG_ERROR("The user-data root cannot be found or made from [%s].", baseDir.c_str());
        return false;
    }
    paths.root = userData.rootPath();
    paths.setupFile = userData.componentPath() + kSetupFileName;
    paths.logProperties = userData.logPropertiesPath();
    return true;
}

bool ensureSetupFile(const std::string& path, bool& created)
{
    created = false;
    std::error_code error;
    const fs::path file(path);
    if (fs::exists(file, error) || fs::exists(file.parent_path() / kSetupFallbackName, error)) {
        return true;
    }
    const std::string document = newSetupDocument();
    std::string encrypted;
    {
        const Keel::Encrypt::CAESParamsSetRAII setupParams(comm_method::setupFileAESParams());
        if (document.empty() || !Keel::Encrypt::AESBase64Encode(encrypted, document)) {
            LOG_ERROR("The framework's set-up file [%s] cannot be made: no random segments or no usable set-up key.",
                      path.c_str());
            return false;
        }
    }
    if (!writePrivateFile(path, encrypted + "\n")) {
        LOG_ERROR("The framework's set-up file [%s] cannot be written.", path.c_str());
        return false;
    }
    created = true;
    LOG_INFO("The framework's set-up file [%s] was made.", path.c_str());
    return true;
}

}  // namespace frameworkhost
