#include "host/FrameworkNotification.h"

#include <memory>

#include "JSONStruct/DeviceNotifyRecords.h"
#include "JSONStruct/JSONStructFactory.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/WebSocket.h"
#include "keel/GuidUtil.h"

namespace frameworkhost {

bool readNotification(const std::string& body, PushedNotification& pushed, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!root || !cJSON_IsObject(root.get())) {
        error = "the body must be a JSON object";
        return false;
    }
    protocol::readTextMember(root.get(), "type", pushed.type);
    if (pushed.type.empty()) {
        error = "the envelope needs a \"type\"";
        return false;
    }
    std::shared_ptr<protocol::IWebsocketData> record = Keel::CSingleton<protocol::JSONStructFactory>::Instance()
                                                           .create<protocol::IWebsocketData>(
                                                               pushed.type, protocol::JSONStructKind::Notify);
    if (!record) {
        pushed.envelope = body;
        return true;
    }
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
    if (data != nullptr && !cJSON_IsObject(data)) {
        error = "the \"data\" of a \"" + pushed.type + "\" must be an object";
        return false;
    }
    if (data != nullptr) {
        record->Parse(data);
    }
    protocol::WebSocketNotifyData envelope(record);
    envelope.type = pushed.type;
    protocol::readTextMember(root.get(), "guid", envelope.guid);
    if (envelope.guid.empty()) {
        envelope.guid = Keel::GuidUtil::CreateGuid();
    }
    pushed.envelope = envelope.ToJson();
    return true;
}

void applyNotification(const PushedNotification& pushed, CSimulatedDevices& devices)
{
    if (pushed.type != "deviceLogin" && pushed.type != "deviceRemoved") {
        return;
    }
    protocol::WebSocketNotifyData envelope;
    if (!envelope.Parse(pushed.envelope)) {
        return;
    }
    if (const auto removed = std::dynamic_pointer_cast<protocol::DeviceRemovedNotifyData>(envelope.data)) {
        devices.removeListing(removed->guid);
        return;
    }
    const auto login = std::dynamic_pointer_cast<protocol::DeviceLoginNotifyData>(envelope.data);
    if (!login || login->guid.empty()) {
        return;
    }
    protocol::DeviceResponse listing;
    listing.deviceCategory = login->deviceCategory;
    listing.loginIp = login->loginIp;
    listing.loginPort = login->loginPort;
    listing.isOnline = true;
    devices.setListing(login->guid, listing);
}

}  // namespace frameworkhost
