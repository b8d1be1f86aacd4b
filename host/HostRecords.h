#pragma once
// The records of what the gateway's /host/ routes show (docs/host.md gives their form): each view
// lists its members once and the record engine writes them. Only HostViews.cpp and the simulated
// device include this header.

#include <cstdint>
#include <string>
#include <vector>

#include "JSONStruct/JsonRecord.h"

namespace frameworkhost {

// One journal event. "accepted" belongs to connect events only, "request" to answer events only:
// for any other kind the key filter leaves them out (items).
struct EventView : protocol::IReturnData {
    int64_t seq = 0;
    std::string component;
    std::string kind;
    bool accepted = false;
    std::string url;
    std::string method;
    std::string device;
    int64_t request = 0;
    std::string body;
    VS_JSON_RECORD(EventView, VS_FIELD("seq", seq), VS_FIELD("component", component), VS_FIELD("kind", kind),
                   VS_FIELD("accepted", accepted), VS_FIELD("url", url).notEmpty(),
                   VS_FIELD("method", method).notEmpty(), VS_FIELD("device", device).notEmpty(),
                   VS_FIELD("request", request), VS_FIELD("body", body))
};

// One notification a component sent.
struct NotificationView : protocol::IReturnData {
    int64_t seq = 0;
    std::string component;
    std::string type;
    std::string body;
    VS_JSON_RECORD(NotificationView, VS_FIELD("seq", seq), VS_FIELD("component", component),
                   VS_FIELD("type", type), VS_FIELD("body", body))
};

struct PermissionView : protocol::IReturnData {
    std::string permissionCode;
    std::string describe;
    VS_JSON_RECORD(PermissionView, VS_FIELD("permissionCode", permissionCode), VS_FIELD("describe", describe))
};

// One connected component.
struct RegistrationView : protocol::IReturnData {
    std::string component;
    int32_t connection = 0;
    int32_t pid = 0;
    std::vector<std::string> urls;
    std::vector<std::string> methods;
    std::vector<PermissionView> permissionItems;
    std::vector<std::string> subscriptions;
    VS_JSON_RECORD(RegistrationView, VS_FIELD("component", component), VS_FIELD("connection", connection),
                   VS_FIELD("pid", pid), VS_FIELD("urls", urls), VS_FIELD("methods", methods),
                   VS_FIELD("permissionItems", permissionItems), VS_FIELD("subscriptions", subscriptions))
};

// The typed-request test switch; answer is "normal", "late" or "never".
struct SwitchView : protocol::IReturnData {
    std::string url;
    std::string answer;
    int32_t delayMs = 0;
    VS_JSON_RECORD(SwitchView, VS_FIELD("url", url), VS_FIELD("answer", answer), VS_FIELD("delayMs", delayMs))
};

// Where a notification went.
struct DeliveryView : protocol::IReturnData {
    std::string type;
    std::vector<std::string> deliveredTo;
    VS_JSON_RECORD(DeliveryView, VS_FIELD("type", type), VS_FIELD("deliveredTo", deliveredTo))
};

// A simulated device's script for one command; replies is how many it holds.
struct DeviceScriptView : protocol::IReturnData {
    std::string guid;
    int32_t command = 0;
    int64_t replies = 0;
    int32_t delayMs = 0;
    VS_JSON_RECORD(DeviceScriptView, VS_FIELD("guid", guid), VS_FIELD("command", command),
                   VS_FIELD("replies", replies), VS_FIELD("delayMs", delayMs))
};

struct ErrorView : protocol::IReturnData {
    std::string error;
    VS_JSON_RECORD(ErrorView, VS_FIELD("error", error))
};

// What a stateful simulated device holds.
struct DevicePersonView : protocol::IReturnData {
    std::string employeeNo;
    std::string name;
    std::string doorRight;
    std::string beginTime;
    std::string endTime;
    VS_JSON_RECORD(DevicePersonView, VS_FIELD("employeeNo", employeeNo), VS_FIELD("name", name),
                   VS_FIELD("doorRight", doorRight), VS_FIELD("beginTime", beginTime), VS_FIELD("endTime", endTime))
};

struct DeviceCardView : protocol::IReturnData {
    std::string cardNo;
    std::string employeeNo;
    std::string name;
    VS_JSON_RECORD(DeviceCardView, VS_FIELD("cardNo", cardNo), VS_FIELD("employeeNo", employeeNo),
                   VS_FIELD("name", name))
};

struct DeviceFaceView : protocol::IReturnData {
    std::string owner;
    int64_t bytes = 0;
    VS_JSON_RECORD(DeviceFaceView, VS_FIELD("owner", owner), VS_FIELD("bytes", bytes))
};

struct DeviceContentsView : protocol::IReturnData {
    std::string profile;
    std::vector<DevicePersonView> persons;
    std::vector<DeviceCardView> cards;
    std::vector<DeviceFaceView> faces;
    VS_JSON_RECORD(DeviceContentsView, VS_FIELD("profile", profile), VS_FIELD("persons", persons),
                   VS_FIELD("cards", cards), VS_FIELD("faces", faces))
};

// A JSON tree as the views answer it: cJSON's formatted print made valid UTF-8 (whatever bytes
// the texts came with); "" for a null tree.
std::string viewText(const cJSON* json);
// The record's ToJson, respectively the records as one JSON array, printed as viewText.
std::string viewJson(const protocol::IJSONStruct& record);
std::string viewListJson(const std::vector<const protocol::IJSONStruct*>& records);

template <class View>
std::string viewListJson(const std::vector<View>& views)
{
    std::vector<const protocol::IJSONStruct*> records;
    records.reserve(views.size());
    for (const View& view : views) {
        records.push_back(&view);
    }
    return viewListJson(records);
}

}  // namespace frameworkhost
