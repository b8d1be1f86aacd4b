#pragma once

#include <string>
#include <vector>

#include "JSONStruct/AccessControlRecords.h"
#include "JSONStruct/AcsAbilityRecords.h"
#include "Logic/AccessDownload/DownloadCommand.h"

namespace visitorserver {

// What one device can do, as its capability queries said, and the device commands that follow
// from it: which form of each step (person form with "isSupportUserInfo", face library with
// "isSupportFDLib"), the device's doors and its face-capable card readers.
class CDeviceCommandPlan {
public:
    // Kinds of getCommand.
    static constexpr int kKindCard = 1;
    static constexpr int kKindPerson = 2;
    static constexpr int kKindFace = 4;
    // Kind of getFaceCardReaders that keeps face-capable readers.
    static constexpr int kFaceReaderKind = 2;
    // The highest door number the door walk goes to. The "doorNo" range comes from the device
    // and is only a description of it: a range up to 2147483647 would have the walk allocate
    // gigabytes (and abort). No controller has more doors than this.
    static constexpr int64_t kMaxDoorNo = 256;

    bool supportsUserInfo() const;
    bool supportsFaceLibrary() const;
    // The device's own doors: its "doorNo" range, min to max, clamped to 0..kMaxDoorNo (a Warn
    // line naming deviceId when the device reports more).
    std::vector<int> deviceDoors(const std::string& deviceId) const;
    // The face-capable card readers among the two readers 2d-1 and 2d of every door d (0
    // skipped), in door order, joined with ","; only kind 2 (face) keeps any. "" when none.
    std::string getFaceCardReaders(const std::vector<int>& doors, int kind) const;
    // The device command number of a download command and a kind (1 card, 2 person, 3, 4 face),
    // by the device's supported functions; 0 for any other command.
    int getCommand(CMDDownload cmd, int kind) const;

    // The device's "AccessControl" and "AcsAbility" capabilities and face-capable readers.
    protocol::AccessControl m_struAccessCapability;
    protocol::CommonAcsAbility acsAbility;
    std::vector<int> faceReaders;
    // The code of the capability query that found the device unreachable ("60-13001", "50-7", or
    // "67-1015" when the query timed out); "" when it is reachable. An unreachable device is
    // sent nothing.
    std::string unreachableCode;
};

}  // namespace visitorserver
