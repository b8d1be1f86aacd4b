#include "courier/AccessCapabilityComm.h"

#include "JSONStruct/ErrorCodeText.h"
#include "courier/CourierRecords.h"
#include "courier/internal/TypedRequest.h"

namespace courier {
namespace {

// Sends the query of `capability` to the device; reply is filled only when it succeeded.
template <class Reply>
bool queryCapability(RequestKind kind, const char* capability, const std::string& deviceGuid, Reply& reply,
                     Keel::Error::ErrorCode* code) {
    DeviceCapabilityQuery query;
    query.capability = capability;
    detail::CallOptions options;
    options.deviceGuid = deviceGuid;
    Reply answer;
    if (!detail::sendTypedRequest(kind, query, &answer, options, code)) {
        return false;
    }
    reply = answer;
    return true;
}

}  // namespace

bool accessCapabilityComm::requestTotalCapability(protocol::AccessControl& capability, const std::string& deviceGuid,
                                                  std::string& errorCode) {
    AccessControlCapabilityData reply;
    Keel::Error::ErrorCode code;
    const bool answered =
        queryCapability(RequestKind::AccessTotalCapability, kAccessControlCapability, deviceGuid, reply, &code);
    errorCode = protocol::ErrorCode2Str(code);
    if (answered) {
        capability = reply.accessControl;
    }
    return answered;
}

bool accessCapabilityComm::requestAcsCapability(protocol::CommonAcsAbility& ability, const std::string& deviceGuid) {
    AcsAbilityCapabilityData reply;
    if (!queryCapability(RequestKind::AccessAcsCapability, kAcsAbilityCapability, deviceGuid, reply, nullptr)) {
        return false;
    }
    ability = reply.acsAbility;
    return true;
}

}  // namespace courier
