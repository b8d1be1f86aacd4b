#pragma once
// Records that travel only between the communication layer and the framework, where the typed
// request's own record is not the whole body or the whole reply: the capability query of a
// device and the replies of the capability and picture requests. The host reads and writes the
// same records.

#include <string>

#include "JSONStruct/AccessControlRecords.h"
#include "JSONStruct/AcsAbilityRecords.h"
#include "JSONStruct/JsonRecord.h"

namespace courier {

// Which capability of the device named beside it is asked for.
struct DeviceCapabilityQuery : protocol::IInboundData {
    std::string capability;  // kAccessControlCapability or kAcsAbilityCapability

    const char* name() const override { return "capabilityQuery"; }
    VS_JSON_RECORD(DeviceCapabilityQuery, VS_FIELD("capability", capability))
};

constexpr const char kAccessControlCapability[] = "AccessControl";
constexpr const char kAcsAbilityCapability[] = "AcsAbility";

// The reply "data" of the device's supported functions: {"AccessControl": {...}}.
struct AccessControlCapabilityData : protocol::IReturnData {
    protocol::AccessControl accessControl;

    VS_JSON_RECORD(AccessControlCapabilityData, VS_FIELD("AccessControl", accessControl))
};

// The reply "data" of the device's access-control ability: {"AcsAbility": {...}}.
struct AcsAbilityCapabilityData : protocol::IReturnData {
    protocol::CommonAcsAbility acsAbility;

    VS_JSON_RECORD(AcsAbilityCapabilityData, VS_FIELD("AcsAbility", acsAbility))
};

// The reply "data" of a stored picture: its bytes in standard Base64.
struct PictureData : protocol::IReturnData {
    std::string pictureData;

    VS_JSON_RECORD(PictureData, VS_FIELD("pictureData", pictureData))
};

}  // namespace courier
