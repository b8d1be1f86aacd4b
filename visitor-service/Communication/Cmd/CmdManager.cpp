#include "Communication/Cmd/CmdManager.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Communication/Cmd/RouteTable.h"
#include "Communication/LpcInterface.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/StringConvert.h"
#include "courier/ComponentRegisterComm.h"
#include "courier/PermissionRegisterComm.h"
#include "keel/Error.h"
#include "keel/Log.h"
#include "osl/OslMemory.h"

namespace visitorserver {

namespace {

// A reply from this size on gives its memory back to the system once it is sent.
constexpr size_t kLargeReplyBytes = 4 * 1024 * 1024;
const std::string kIdSegment = "<id>";

// A permission item as the framework defines it: four flags, two numbers and a description.
struct PermissionDefinition {
    bool firstFlag;
    bool secondFlag;
    bool thirdFlag;
    bool fourthFlag;
    int firstNumber;
    int secondNumber;
    std::string describe;
};

const std::map<int, PermissionDefinition>& permissionItems()
{
    static const std::map<int, PermissionDefinition> items = {
        {0, {false, true, true, true, 11, 0, "Visitor Management"}},
    };
    return items;
}

// normalizeUrl of url; pathGuid (when given) becomes the first segment that turned into "<guid>",
// "" when none did.
std::string normalize(const std::string& url, std::string* pathGuid)
{
    std::vector<std::string> segments;
    splitString(segments, url, '/');
    std::string out;
    for (const std::string& segment : segments) {
        out += '/';
        // A number is an id ("Orbit", the first segment of every route, is none); a 32-character
        // segment is a GUID.
        if (isNumeric(segment)) {
            out += kIdSegment;
        } else if (segment.size() == kPathGuidLength) {
            out += kGuidSegment;
            if (pathGuid != nullptr && pathGuid->empty()) {
                *pathGuid = segment;
            }
        } else {
            out += segment;
        }
    }
    return out;
}

bool findIn(const std::unordered_map<std::string, CCmdManager::Callback>& table, CCmdManager::Callback& out,
            const std::string& key)
{
    const auto entry = table.find(key);
    if (entry == table.end()) {
        return false;
    }
    out = entry->second;
    return true;
}

}  // namespace

bool CCmdManager::init()
{
    initHttpMap();
    LOG_INFO("Init Http Map Success.");
    initLpcMap();
    LOG_INFO("Init Lpc Map Success.");
    if (!registerSupport()) {
        LOG_ERROR("Register Support Failed.");
        return false;
    }
    LOG_INFO("Register Support Success.");
    if (registerPermission()) {
        LOG_INFO("Register Permission Success.");
    } else {
        LOG_ERROR("Register Permission Failed.");
    }
    return true;
}

void CCmdManager::initHttpMap()
{
    for (const RouteRow& row : routeTable()) {
        httpMap[row.pattern] = row.operation;
    }
}

void CCmdManager::initLpcMap()
{
    for (const MethodRow& row : methodTable()) {
        lpcMap[row.name] = row.operation;
    }
}

void CCmdManager::clear()
{
    httpMap.clear();
    lpcMap.clear();
}

bool CCmdManager::dispatchHttp(const std::string& url, const ipcbridge::tag_LPCCallBackData& call)
{
    std::string pattern;
    std::string pathGuid;
    Callback callback = nullptr;
    if (!matchUrl(pattern, pathGuid, url) || !findHttpCallback(callback, pattern)) {
        return false;
    }
    return run(callback, call, std::move(pathGuid));
}

bool CCmdManager::dispatchLpc(const std::string& method, const ipcbridge::tag_LPCCallBackData& call)
{
    Callback callback = nullptr;
    if (method == kClientDisconnected) {
        // The framework's stop is honoured whenever the link is up: also while the service is
        // still starting (the method table not filled yet) and while it stops.
        callback = &CLpcCmd::exitProcess;
    } else if (!isValidMethod(method) || !findLpcCallback(callback, method)) {
        return false;
    }
    return run(callback, call, std::string());
}

bool CCmdManager::run(Callback callback, const ipcbridge::tag_LPCCallBackData& call, std::string pathGuid) const
{
    ipcbridge::tag_LPCReplyData reply;
    CLpcCmd command(reply, call, handlers_.load(), std::move(pathGuid));
    (command.*callback)();
    const bool replied = !call.needReply || lpcReply(reply);
    if (reply.body.size() >= kLargeReplyBytes) {
        // A large reply (a list of every appointment) leaves its memory freed but held by the
        // allocator: given back, the service's resident size falls back to what it was.
        std::string().swap(reply.body);
        OSL_ReleaseFreeMemory();
    }
    return replied;
}

bool CCmdManager::isValidUrl(std::string& out, const std::string& url) const
{
    std::string pathGuid;
    return matchUrl(out, pathGuid, url);
}

bool CCmdManager::matchUrl(std::string& pattern, std::string& pathGuid, const std::string& url) const
{
    if (httpMap.count(url) != 0) {
        pattern = url;
        pathGuid.clear();
        return true;
    }
    std::string guid;
    std::string normalized = normalize(url, &guid);
    if (httpMap.count(normalized) != 0) {
        pattern = std::move(normalized);
        pathGuid = std::move(guid);
        return true;
    }
    LOG_ERROR("Url Is InValid.Url[%s]", protocol::logExcerpt(url).c_str());
    return false;
}

bool CCmdManager::isValidMethod(const std::string& method) const
{
    if (lpcMap.count(method) != 0) {
        return true;
    }
    LOG_ERROR("Method Is InValid.Method[%s]", protocol::logExcerpt(method).c_str());
    return false;
}

std::string CCmdManager::normalizeUrl(const std::string& url)
{
    return normalize(url, nullptr);
}

bool CCmdManager::findHttpCallback(Callback& out, const std::string& key) const
{
    return findIn(httpMap, out, key);
}

bool CCmdManager::findLpcCallback(Callback& out, const std::string& key) const
{
    return findIn(lpcMap, out, key);
}

std::string CCmdManager::findPermissionCode(const std::string& url, int method) const
{
    const auto entry = permissionCodes.find(makePermissionKey(url, method));
    return entry != permissionCodes.end() ? entry->second : std::string("1");
}

std::string CCmdManager::makePermissionKey(const std::string& url, int method)
{
    return url + "++##" + intToString(method);
}

bool CCmdManager::registerSupport()
{
    protocol::ComponentRegisterInfo info;
    for (const RouteRow& row : routeTable()) {
        info.supportUrlList.push_back(row.pattern);
    }
    for (const MethodRow& row : methodTable()) {
        info.supportMethodList.push_back(row.name);
    }
    if (courier::CComponentRegisterComm::request(info)) {
        LOG_INFO("Component Register Success.");
        return true;
    }
    const Keel::Error::ErrorCode error = Keel::Error::GetLastError();
    LOG_ERROR("Component Register Failed.Code[%d-%d]", error.first, error.second);
    return false;
}

bool CCmdManager::registerPermission()
{
    protocol::PermissionItemInfos infos;
    for (const auto& entry : permissionItems()) {
        const PermissionDefinition& item = entry.second;
        protocol::PermissionItem permission;
        permission.permissionCode = makePermissionCode(item.firstFlag, item.secondFlag, item.thirdFlag,
                                                       item.fourthFlag, item.firstNumber, item.secondNumber, 0,
                                                       std::string());
        permission.describe = item.describe;
        infos.permissionItemList.push_back(permission);
    }
    if (!courier::CPermissionRegisterComm::request(infos)) {
        LOG_ERROR("Register Permission Failed.");
        return false;
    }
    permissionCodes.clear();
    return true;
}

std::string makePermissionCode(bool firstFlag, bool secondFlag, bool thirdFlag, bool fourthFlag, int firstNumber,
                               int secondNumber, int lowBits, const std::string& prefix)
{
    const uint32_t code = (static_cast<uint32_t>(firstFlag) << 30) | (static_cast<uint32_t>(secondFlag) << 29) |
                          (static_cast<uint32_t>(thirdFlag) << 28) | (static_cast<uint32_t>(fourthFlag) << 27) |
                          (static_cast<uint32_t>(firstNumber) << 19) | (static_cast<uint32_t>(secondNumber) << 11) |
                          0x400u | static_cast<uint32_t>(lowBits);
    const std::string decimal = std::to_string(code);
    return firstFlag && !prefix.empty() ? prefix + "," + decimal : decimal;
}

}  // namespace visitorserver
