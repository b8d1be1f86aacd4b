#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/PassThroughRecords.h"
#include "keel/Error.h"

namespace frameworkhost {

class CDeviceModels;

// One reply of a device as a script gives it: the reply envelope's code and its "data" object.
struct ScriptedReply {
    Keel::Error::ErrorCode code;  // (0, 0) unless the script says otherwise
    std::string data;             // a JSON object's text; "" for a reply without "data"
};

// How a device answers one pass-through command for now: its replies in order, one a request,
// each delayMs after the request came.
struct DeviceScript {
    int32_t command = 0;
    std::vector<ScriptedReply> replies;
    int delayMs = 0;
};

// What a device makes of one request.
struct DeviceAnswer {
    enum Outcome {
        Replied,        // `reply` is the next reply of the command's script
        UnknownDevice,  // no device has that guid
        NoReplyLeft,    // the device has no script for the command, or its replies are used up
        Unanswered,     // a silent stateful device: no answer ever goes out
    };
    Outcome outcome = UnknownDevice;
    ScriptedReply reply;
    int delayMs = 0;  // the wait before the answer goes out (Replied, NoReplyLeft)
};

// The access-control devices and visitor terminals the host simulates, by guid. A device comes
// into being with its first script, capability answer or listing and keeps one script per
// command; the device pass-through requests of the components are answered from them. A batch is
// tied to its command by the batch "guid" of the device's first reply, so its follow-ups (which
// carry only that guid) draw on the same script until a reply says "isFinish". Beside the
// devices, the pictures of the framework's picture storage that the devices' visitors refer to.
// Thread-safe.
class CSimulatedDevices {
public:
    CSimulatedDevices();

    // Gives device `guid` its answer to the query of `capability` ("AccessControl" or
    // "AcsAbility"): the code and the "data" object ({"AccessControl": {...}}), given every time.
    void setCapability(const std::string& guid, const std::string& capability, const ScriptedReply& reply);
    // The device's answer to a capability query: UnknownDevice, NoReplyLeft when it has no answer
    // for that capability, else Replied.
    DeviceAnswer answerCapability(const std::string& guid, const std::string& capability);
    // Lists device `guid` in the framework's device list as `listing` (its "guid" becomes guid).
    void setListing(const std::string& guid, const protocol::DeviceResponse& listing);
    // Takes device `guid` out of the device list (its scripts and answers stay).
    void removeListing(const std::string& guid);
    // The listed devices whose "deviceCategory" is one of categories (all when it is empty), in
    // guid order.
    std::vector<protocol::DeviceResponse> listing(const std::vector<int32_t>& categories);
    // The stored picture named by picUrl, as Base64.
    void setPicture(const std::string& picUrl, const std::string& base64);
    // False when no picture has that address.
    bool picture(const std::string& picUrl, std::string& base64);

    // Gives device `guid` `script` for script.command, replacing an earlier one for that command
    // (whose unused replies are dropped).
    void setScript(const std::string& guid, const DeviceScript& script);
    // The device's answer to a single command; a reply given out is used up.
    DeviceAnswer answerCommand(const std::string& guid, int32_t command);
    // The device's answer to one exchange of a batch: the first (empty "guid") by its "command",
    // a later one by the command of the open batch its "guid" names (NoReplyLeft when the device
    // has none of that guid).
    DeviceAnswer answerBatch(const std::string& guid, const protocol::BatchPassThroughReq& request);

    // The devices that keep what they are sent (host/SimulatedDevice.h); one of them answers in
    // place of any script for its guid.
    CDeviceModels& models() { return *models_; }

private:
    struct Running {
        DeviceScript script;
        size_t next = 0;  // the index of the next reply
    };
    struct Device {
        std::map<int32_t, Running> scripts;         // by command
        std::map<std::string, int32_t> openBatches;  // batch guid -> command
        std::map<std::string, ScriptedReply> capabilities;
        bool listed = false;
        protocol::DeviceResponse listing;
    };
    // The next reply of `command`'s script on `device`; the caller holds mutex_.
    static DeviceAnswer nextReply(Device& device, int32_t command);

    std::mutex mutex_;
    std::map<std::string, Device> devices_;
    std::map<std::string, std::string> pictures_;  // picUrl -> Base64
    std::shared_ptr<CDeviceModels> models_;
};

// Reads the body of POST /host/devices/{guid}/script: {"command": N, "replies": [{"code":
// "<code text>", "data": {...}}, ...], "delayMs": M}. "command" is required; "replies" must be
// an array of objects, each with an optional "code" (an error code's text, default "0-0") and an
// optional "data" object; "delayMs" is optional (0) and not negative. False with `error` set.
bool parseDeviceScript(const std::string& body, DeviceScript& script, std::string& error);

// Reads the body of POST /host/devices/{guid}/capability: {"capability": "AccessControl" or
// "AcsAbility", "code": "<code text>", "data": {...}}; "code" and "data" as in a script's reply.
bool parseCapabilityAnswer(const std::string& body, std::string& capability, ScriptedReply& reply,
                           std::string& error);

// Reads the body of POST /host/devices/{guid}/listing: an object with the members of a
// protocol::DeviceResponse ("deviceCategory", "loginIp", "loginPort", ...).
bool parseListing(const std::string& body, protocol::DeviceResponse& listing, std::string& error);

// Reads the body of POST /host/pictures: {"picUrl": "...", "pictureData": "<Base64>"}, both
// required, the data valid Base64.
bool parsePicture(const std::string& body, std::string& picUrl, std::string& base64, std::string& error);

}  // namespace frameworkhost
