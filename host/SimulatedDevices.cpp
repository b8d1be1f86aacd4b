#include "host/SimulatedDevices.h"

#include <algorithm>

#include "JSONStruct/ErrorCodeText.h"
#include "host/SimulatedDevice.h"
#include "JSONStruct/JsonText.h"
#include "courier/CourierRecords.h"
#include "keel/Encrypt.h"

namespace frameworkhost {
namespace {

// True when `text` is an error code's text form: two decimal numbers joined by "-".
bool isDashedCodeText(const std::string& text)
{
    const size_t dash = text.find('-', 1);
    const auto digits = [&text](size_t from, size_t to) {
        if (from >= to) {
            return false;
        }
        for (size_t i = from; i < to; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
        }
        return true;
    };
    return dash != std::string::npos && digits(0, dash) && digits(dash + 1, text.size());
}

bool readReply(const cJSON* item, ScriptedReply& reply, std::string& error)
{
    if (!cJSON_IsObject(item)) {
        error = "each of \"replies\" must be an object";
        return false;
    }
    const cJSON* code = cJSON_GetObjectItemCaseSensitive(item, "code");
    if (code != nullptr) {
        if (!cJSON_IsString(code) || !isDashedCodeText(code->valuestring)) {
            error = "a reply's \"code\" must be a code text such as \"60-5003\"";
            return false;
        }
        reply.code = protocol::Str2ErrorCode(code->valuestring);
    }
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(item, "data");
    if (data != nullptr) {
        if (!cJSON_IsObject(data)) {
            error = "a reply's \"data\" must be an object";
            return false;
        }
        reply.data = protocol::printJson(data);
    }
    return true;
}

}  // namespace

CSimulatedDevices::CSimulatedDevices() : models_(std::make_shared<CDeviceModels>()) {}

void CSimulatedDevices::setScript(const std::string& guid, const DeviceScript& script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[guid].scripts[script.command] = Running{script, 0};
}

DeviceAnswer CSimulatedDevices::nextReply(Device& device, int32_t command)
{
    DeviceAnswer answer;
    answer.outcome = DeviceAnswer::NoReplyLeft;
    const auto running = device.scripts.find(command);
    if (running == device.scripts.end()) {
        return answer;
    }
    Running& current = running->second;
    answer.delayMs = current.script.delayMs;
    if (current.next < current.script.replies.size()) {
        answer.outcome = DeviceAnswer::Replied;
        answer.reply = current.script.replies[current.next++];
    }
    return answer;
}

DeviceAnswer CSimulatedDevices::answerCommand(const std::string& guid, int32_t command)
{
    if (const auto model = models_->find(guid)) {
        return model->answerCommand(command);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto device = devices_.find(guid);
    return device == devices_.end() ? DeviceAnswer() : nextReply(device->second, command);
}

DeviceAnswer CSimulatedDevices::answerBatch(const std::string& guid, const protocol::BatchPassThroughReq& request)
{
    if (const auto model = models_->find(guid)) {
        return model->answerBatch(request);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = devices_.find(guid);
    if (found == devices_.end()) {
        return DeviceAnswer();
    }
    Device& device = found->second;
    int32_t command = request.command;
    if (!request.guid.empty()) {
        const auto batch = device.openBatches.find(request.guid);
        if (batch == device.openBatches.end()) {
            DeviceAnswer answer;
            answer.outcome = DeviceAnswer::NoReplyLeft;
            return answer;
        }
        command = batch->second;
    }
    const DeviceAnswer answer = nextReply(device, command);
    if (answer.outcome == DeviceAnswer::Replied && !answer.reply.data.empty()) {
        protocol::BatchPassThroughRspData reply;
        const protocol::JsonPtr node = VS_PARSE_JSON_TEXT(answer.reply.data);
        reply.Parse(node.get());
        const protocol::BatchPassThroughRsp& body = reply.batchPassThroughRsp;
        if (body.isFinish) {
            device.openBatches.erase(body.guid);
        } else if (!body.guid.empty()) {
            device.openBatches[body.guid] = command;
        }
    }
    return answer;
}

void CSimulatedDevices::setCapability(const std::string& guid, const std::string& capability, const ScriptedReply& reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[guid].capabilities[capability] = reply;
}

DeviceAnswer CSimulatedDevices::answerCapability(const std::string& guid, const std::string& capability)
{
    if (const auto model = models_->find(guid)) {
        return model->answerCapability(capability);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    DeviceAnswer answer;
    const auto device = devices_.find(guid);
    if (device == devices_.end()) {
        return answer;
    }
    const auto reply = device->second.capabilities.find(capability);
    if (reply == device->second.capabilities.end()) {
        answer.outcome = DeviceAnswer::NoReplyLeft;
        return answer;
    }
    answer.outcome = DeviceAnswer::Replied;
    answer.reply = reply->second;
    return answer;
}

void CSimulatedDevices::setListing(const std::string& guid, const protocol::DeviceResponse& listing)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Device& device = devices_[guid];
    device.listed = true;
    device.listing = listing;
    device.listing.guid = guid;
}

void CSimulatedDevices::removeListing(const std::string& guid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto device = devices_.find(guid);
    if (device != devices_.end()) {
        device->second.listed = false;
    }
}

std::vector<protocol::DeviceResponse> CSimulatedDevices::listing(const std::vector<int32_t>& categories)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<protocol::DeviceResponse> out;
    for (const auto& [guid, device] : devices_) {
        const bool wanted = categories.empty() || std::find(categories.begin(), categories.end(),
                                                            device.listing.deviceCategory) != categories.end();
        if (device.listed && wanted) {
            out.push_back(device.listing);
        }
    }
    return out;
}

void CSimulatedDevices::setPicture(const std::string& picUrl, const std::string& base64)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_[picUrl] = base64;
}

bool CSimulatedDevices::picture(const std::string& picUrl, std::string& base64)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = pictures_.find(picUrl);
    if (found == pictures_.end()) {
        return false;
    }
    base64 = found->second;
    return true;
}

bool parseDeviceScript(const std::string& body, DeviceScript& script, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!root || !cJSON_IsObject(root.get())) {
        error = "the body must be a JSON object";
        return false;
    }
    const cJSON* command = cJSON_GetObjectItemCaseSensitive(root.get(), "command");
    if (!cJSON_IsNumber(command)) {
        error = "the script needs a \"command\" number";
        return false;
    }
    script.command = command->valueint;
    const cJSON* replies = cJSON_GetObjectItemCaseSensitive(root.get(), "replies");
    if (replies != nullptr && !cJSON_IsArray(replies)) {
        error = "\"replies\" must be an array";
        return false;
    }
    script.replies.clear();
    for (const cJSON* item = replies != nullptr ? replies->child : nullptr; item != nullptr; item = item->next) {
        ScriptedReply reply;
        if (!readReply(item, reply, error)) {
            return false;
        }
        script.replies.push_back(reply);
    }
    const cJSON* delay = cJSON_GetObjectItemCaseSensitive(root.get(), "delayMs");
    script.delayMs = cJSON_IsNumber(delay) ? delay->valueint : 0;
    if ((delay != nullptr && !cJSON_IsNumber(delay)) || script.delayMs < 0) {
        error = "\"delayMs\" must be a number of 0 or more";
        return false;
    }
    return true;
}

bool parseCapabilityAnswer(const std::string& body, std::string& capability, ScriptedReply& reply, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!root || !cJSON_IsObject(root.get())) {
        error = "the body must be a JSON object";
        return false;
    }
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(root.get(), "capability");
    if (!cJSON_IsString(name) || (std::string(name->valuestring) != courier::kAccessControlCapability &&
                                  std::string(name->valuestring) != courier::kAcsAbilityCapability)) {
        error = "\"capability\" must be \"AccessControl\" or \"AcsAbility\"";
        return false;
    }
    capability = name->valuestring;
    reply = ScriptedReply();
    return readReply(root.get(), reply, error);
}

bool parseListing(const std::string& body, protocol::DeviceResponse& listing, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!root || !cJSON_IsObject(root.get())) {
        error = "the body must be a JSON object";
        return false;
    }
    listing = protocol::DeviceResponse();
    listing.Parse(root.get());
    return true;
}

bool parsePicture(const std::string& body, std::string& picUrl, std::string& base64, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    const cJSON* url = root ? cJSON_GetObjectItemCaseSensitive(root.get(), "picUrl") : nullptr;
    const cJSON* data = root ? cJSON_GetObjectItemCaseSensitive(root.get(), "pictureData") : nullptr;
    std::string bytes;
    if (!cJSON_IsString(url) || !cJSON_IsString(data) || !Keel::Encrypt::Base64Decode(bytes, data->valuestring)) {
        error = "the body must be {\"picUrl\": \"...\", \"pictureData\": \"<Base64>\"}";
        return false;
    }
    picUrl = url->valuestring;
    base64 = data->valuestring;
    return true;
}

}  // namespace frameworkhost
