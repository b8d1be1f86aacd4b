#include "Logic/AccessDownload/DeviceCommandPlan.h"

#include <algorithm>
#include <cstdint>

#include "JSONStruct/StringConvert.h"
#include "keel/Log.h"

namespace visitorserver {
namespace {

const char* const kTrue = "true";

}  // namespace

bool CDeviceCommandPlan::supportsUserInfo() const
{
    return m_struAccessCapability.isSupportUserInfo == kTrue;
}

bool CDeviceCommandPlan::supportsFaceLibrary() const
{
    return m_struAccessCapability.isSupportFDLib == kTrue;
}

std::vector<int> CDeviceCommandPlan::deviceDoors(const std::string& deviceId) const
{
    std::vector<int> doors;
    const int64_t first = std::max<int64_t>(acsAbility.doorNo.min, 0);
    const int64_t last = std::min<int64_t>(acsAbility.doorNo.max, kMaxDoorNo);
    if (acsAbility.doorNo.max > kMaxDoorNo) {
        LOG_WARN("Device[%s] reports doors up to [%lld]; only doors up to [%lld] are walked.", deviceId.c_str(),
                 static_cast<long long>(acsAbility.doorNo.max), static_cast<long long>(kMaxDoorNo));
    }
    for (int64_t door = first; door <= last; ++door) {
        doors.push_back(static_cast<int>(door));
    }
    return doors;
}

std::string CDeviceCommandPlan::getFaceCardReaders(const std::vector<int>& doors, int kind) const
{
    std::vector<int32_t> kept;
    if (kind != kFaceReaderKind) {
        return std::string();
    }
    for (int door : doors) {
        if (door == 0) {
            continue;
        }
        for (int64_t reader : {2 * static_cast<int64_t>(door) - 1, 2 * static_cast<int64_t>(door)}) {
            for (int faceReader : faceReaders) {
                if (faceReader == reader) {
                    kept.push_back(faceReader);
                    break;
                }
            }
        }
    }
    std::string text;
    joinIntList(text, kept, ',');
    return text;
}

int CDeviceCommandPlan::getCommand(CMDDownload cmd, int kind) const
{
    if (cmd != CMD_DELETE && cmd != CMD_ADD && cmd != CMD_MODIFY) {
        return 0;
    }
    // The base numbers of delete; add and modify follow it. A device's own variant is 53 above.
    constexpr int kVariantOffset = 53;
    int base = 0;
    bool variant = false;
    switch (kind) {
    case kKindCard:
        base = 8150;
        variant = supportsUserInfo();
        break;
    case kKindPerson:
        base = 8200;
        break;
    case 3:
        base = 8153;
        variant = supportsUserInfo();
        break;
    case kKindFace:
        base = 8156;
        variant = supportsFaceLibrary();
        break;
    default:
        return 0;
    }
    return base + static_cast<int>(cmd) + (variant ? kVariantOffset : 0);
}

}  // namespace visitorserver
