#include "CommonMethod/UserDataPath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CommonMethod/Proto.h"
#include "keel/CodePage.h"
#include "keel/StringUtil.h"
#include "osl/OslFile.h"

namespace comm_method {

namespace {

namespace fs = std::filesystem;

const char kPublicUsersDirSetting[] = "VS_PUBLIC_USERS_DIR";
const char kPublicUsersDirUnderHome[] = "/.local/share/VisitorSuite/Public";
const char kMaintainDir[] = "maintain/";
const char kProductConfigFile[] = "Setup.xml.benchmark";
const char kLogTemplateFile[] = "log4cxx.properties.benchmark";
const char kPropertiesSuffix[] = ".log4cxx.properties";
const char kLogFileKey[] = "log4j.appender.R.File=";
// The component's log in its log folder, as the properties file names it.
const char kLogSuffix[] = ".txt";
const char kErrorLogFileKey[] = "log4j.appender.error.File=";

// The whole of a regular, non-empty file; false otherwise.
bool readNonEmptyFile(std::string& content, const std::string& path)
{
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error) || fs::file_size(path, error) == 0 || error) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) {
        return false;
    }
    content.swap(bytes);
    return true;
}

// The ".data" file beside `path`: same folder, file name without its last extension.
bool splitFilePath(std::string& alternative, const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return false;
    }
    std::string name = path.substr(separator + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    alternative = path.substr(0, separator) + "/" + name + ".data";
    return true;
}

// The public users' folder, without a closing "/": the setting, else a folder of the user's own
// below HOME; empty when neither is set.
std::string publicUsersDir()
{
    const char* setting = std::getenv(kPublicUsersDirSetting);
    const char* home = std::getenv("HOME");
    std::string dir;
    if (setting != nullptr && *setting != '\0') {
        dir = setting;
    } else if (home != nullptr && *home != '\0') {
        dir = std::string(home) + kPublicUsersDirUnderHome;
    } else {
        return std::string();
    }
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

// Whether `path` lies on the drive of the public users' folder: its first byte equals that of
// HOMEDRIVE when HOMEDRIVE is set, else "/".
bool isOnSystemDrive(const std::string& path)
{
    const char* homeDrive = std::getenv("HOMEDRIVE");
    const char drive = (homeDrive != nullptr && *homeDrive != '\0') ? homeDrive[0] : '/';
    return !path.empty() && path[0] == drive;
}

bool hasCjkChar(const std::string& text)
{
    for (const wchar_t c : Keel::LocalToWide(text)) {
        if (c >= 0x4E00 && c <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

bool exists(const std::string& path)
{
    return OSL_AccessFile(path.c_str(), 0) == 0;
}

// A directory that exists counts as ensured; a missing one must be made.
bool ensureDir(const std::string& dir)
{
    return exists(dir) || OSL_MakeDir(dir.c_str()) == 0;
}

// Ensures `dir` and every missing folder above it.
bool ensureDirTree(const std::string& dir)
{
    if (dir.empty()) {
        return false;
    }
    for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
        if (!ensureDir(dir.substr(0, slash))) {
            return false;
        }
    }
    return ensureDir(dir);
}

bool createRootDirs(const std::string& root)
{
    if (OSL_MakeDir(root.c_str()) != 0) {
        return false;
    }
    for (const char* sub : {"Dump", "Log", "Capture", "Video", "ABREM", "Backup"}) {
        if (OSL_MakeDir((root + sub).c_str()) != 0) {
            return false;
        }
    }
    const std::string backup = root + "Backup/";
    if (ensureDir(backup) && ensureDir(backup + "AutoBackup/")) {
        ensureDir(backup + "Import/");
    }
    return true;
}

std::string toForwardSlashes(const std::string& path)
{
    return Keel::StringUtil::StringReplace(path, "\\", "/");
}

// Removes each "dir/.." pair, so "/a/b/../c/" becomes "/a/c/". A "/.." with no folder before it
// stands for the top folder, whose parent is itself: "/../a/" becomes "/a/".
std::string collapseParentRefs(std::string path)
{
    size_t from = 0;
    for (size_t ref = path.find("/../", from); ref != std::string::npos; ref = path.find("/../", from)) {
        const size_t start = ref == 0 ? std::string::npos : path.rfind('/', ref - 1);
        if (ref == 0) {
            path.erase(0, 3);
            from = 0;
        } else if (start == std::string::npos) {
            path.erase(0, ref + 4);  // a relative first folder: "a/../b" -> "b"
            from = 0;
        } else {
            path.erase(start, ref + 3 - start);
            from = start;
        }
    }
    return path;
}

// Reads the product and version types from the product configuration file; -1 when missing.
void readProductConfig(const std::string& baseDir, int& productType, int& versionType)
{
    productType = -1;
    versionType = -1;
    std::string text;
    if (!readWholeFile(text, baseDir + kMaintainDir + kProductConfigFile)) {
        return;
    }
    proto::CXmlProto document;
    document.set_str(text);
    productType = document.get_int_value("/Configs/ProductType/Value", -1);
    versionType = document.get_int_value("/Configs/VersionType/Value", -1);
}

// Product words by product type (their closing blank belongs to them), edition folders by
// version type.
constexpr const char* kProductWords[] = {"Vexa-Orbit ", "Tavu V3 "};
constexpr const char* kEditionDirs[] = {"Quarta/", "Brisa/", "Corvo/", "Valsend/"};

template <size_t N>
const char* tableEntry(const char* const (&table)[N], int index, const char* outside)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : outside;
}

// Writes `lines`, each followed by a line feed, to a new owner-only file.
bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    std::error_code error;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error) {
        return false;
    }
    for (const std::string& line : lines) {
        out << line << '\n';
    }
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

bool readWholeFile(std::string& content, const std::string& path, const std::string& alternative)
{
    std::string bytes;
    if (!readNonEmptyFile(bytes, path)) {
        std::string other = alternative;
        if (other.empty() && !splitFilePath(other, path)) {
            return false;
        }
        if (!readNonEmptyFile(bytes, other)) {
            return false;
        }
    }
    const size_t last = bytes.find_last_not_of('\n');
    if (last != std::string::npos) {
        bytes.erase(last + 1);
    }
    content.swap(bytes);
    return true;
}

bool CUserDataPath::init(const std::string& base, const std::string& component, int productType, int versionType)
{
    if (component.empty()) {
        return false;
    }
    baseDir = base;
    int configProduct = -1;
    int configVersion = -1;
    if (productType == -1) {
        readProductConfig(base, configProduct, configVersion);
        productType = configProduct;
    }
    if (versionType == -1) {
        readProductConfig(base, configProduct, configVersion);
        versionType = configVersion;
    }
    const char* words = tableEntry(kProductWords, productType, nullptr);
    if (words == nullptr) {
        return false;
    }
    std::string root;
    if (isOnSystemDrive(base)) {
        // The public folder itself is a per-user setting on this platform and may not exist yet.
        const std::string publicDir = publicUsersDir();
        const std::string dir = publicDir + "/" + words + tableEntry(kEditionDirs, versionType, "");
        if (!ensureDirTree(publicDir) || !ensureDir(dir)) {
            return false;
        }
        root = dir + "UserData/";
    } else {
        root = base + "../../UserData/";
    }
    if (!exists(root) && !createRootDirs(root)) {
        return false;
    }
    rootDir = collapseParentRefs(toForwardSlashes(root));
    componentName = component;
    std::error_code missing;
    const std::string log = rootDir + "Log/" + component + "/" + component + kLogSuffix;
    const std::uintmax_t logBytes = fs::file_size(log, missing);
    componentFolderGone = !exists(rootDir + component + "/") && !missing && logBytes > 0;
    componentPath();
    prepareLogProperties(base);
    return true;
}

std::string CUserDataPath::rootPath() const
{
    return rootDir;
}

std::string CUserDataPath::componentSubPath(const std::string& sub) const
{
    if (rootDir.empty() || componentName.empty()) {
        return std::string();
    }
    const std::string dir = rootDir + sub + componentName + "/";
    return ensureDir(dir) ? dir : std::string();
}

std::string CUserDataPath::componentPath()
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (componentDirCache.empty()) {
        componentDirCache = componentSubPath(std::string());
        logPath();
        dumpPath();
    }
    return componentDirCache;
}

std::string CUserDataPath::dbPath()
{
    return componentPath();
}

std::string CUserDataPath::componentPathBelow(const std::string& top) const
{
    if (rootDir.empty() || !ensureDir(rootDir + top)) {
        return std::string();
    }
    return componentSubPath(top);
}

std::string CUserDataPath::logPath() const
{
    return componentPathBelow("Log/");
}

std::string CUserDataPath::dumpPath() const
{
    return componentPathBelow("Dump/");
}

std::string CUserDataPath::logPropertiesPath()
{
    // Always the absolute path of the file in the component's folder, which is also where the
    // copy of the other-drive branch of prepareLogProperties lands.
    const std::string dir = componentPath();
    return dir.empty() ? std::string() : dir + componentName + kPropertiesSuffix;
}

bool CUserDataPath::componentFolderWentMissing() const
{
    return componentFolderGone;
}

std::string CUserDataPath::importPath() const
{
    if (rootDir.empty()) {
        return std::string();
    }
    const std::string backup = rootDir + "Backup/";
    const std::string importDir = backup + "Import/";
    return ensureDir(backup) && ensureDir(importDir) ? importDir : std::string();
}

bool CUserDataPath::prepareLogProperties(const std::string& base)
{
    const std::string destination = logPropertiesPath();
    if (rootDir.empty() || componentName.empty() || destination.empty()) {
        return false;
    }
    if (exists(destination)) {
        return true;
    }
    if (!isOnSystemDrive(base) && hasCjkChar(base)) {
        // A ready-made properties file beside the installation is copied as it is.
        const std::string source = base + componentName + kPropertiesSuffix;
        return exists(source) && OSL_CopyFile(source.c_str(), destination.c_str(), 0) == 0;
    }
    std::ifstream in(base + kMaintainDir + kLogTemplateFile, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    std::vector<std::string> lines;
    Keel::StringUtil::SplitString(lines, text, "\n");
    for (std::string& line : lines) {
        if (line.find(kLogFileKey) != std::string::npos) {
            line = kLogFileKey + logPath() + componentName + kLogSuffix;
        } else if (line.find(kErrorLogFileKey) != std::string::npos) {
            line = kErrorLogFileKey + logPath() + componentName + ".Error.txt";
        }
    }
    return writeLines(destination, lines);
}

}  // namespace comm_method
