#include "host/HostViews.h"

#include "JSONStruct/JsonText.h"

namespace frameworkhost {
namespace {

using protocol::JsonPtr;

cJSON* stringArray(const std::vector<std::string>& texts)
{
    cJSON* array = cJSON_CreateArray();
    for (const std::string& text : texts) {
        cJSON_AddItemToArray(array, cJSON_CreateString(text.c_str()));
    }
    return array;
}

void addTextIfAny(cJSON* object, const char* key, const std::string& text)
{
    if (!text.empty()) {
        cJSON_AddStringToObject(object, key, text.c_str());
    }
}

const char* answerName(AnswerMode mode)
{
    switch (mode) {
    case AnswerMode::Normal:
        return "normal";
    case AnswerMode::Late:
        return "late";
    case AnswerMode::Never:
        return "never";
    }
    return "";
}

// Every text the host writes as JSON: UTF-8 whatever bytes its texts came with.
std::string printed(const JsonPtr& json)
{
    return protocol::validUtf8(protocol::printJson(json.get()));
}

}  // namespace

std::string eventsJson(const std::vector<HostEvent>& events)
{
    JsonPtr array(cJSON_CreateArray());
    for (const HostEvent& event : events) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "seq", static_cast<double>(event.seq));
        cJSON_AddStringToObject(item, "component", event.component.c_str());
        cJSON_AddStringToObject(item, "kind", eventKindName(event.kind));
        if (event.kind == EventKind::Connect) {
            cJSON_AddBoolToObject(item, "accepted", event.accepted);
        }
        addTextIfAny(item, "url", event.url);
        addTextIfAny(item, "method", event.method);
        cJSON_AddStringToObject(item, "body", event.body.c_str());
        cJSON_AddItemToArray(array.get(), item);
    }
    return printed(array);
}

std::string notificationsJson(const std::vector<NotificationEntry>& notifications)
{
    JsonPtr array(cJSON_CreateArray());
    for (const NotificationEntry& entry : notifications) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "seq", static_cast<double>(entry.seq));
        cJSON_AddStringToObject(item, "component", entry.component.c_str());
        cJSON_AddStringToObject(item, "type", entry.type.c_str());
        cJSON_AddStringToObject(item, "body", entry.body.c_str());
        cJSON_AddItemToArray(array.get(), item);
    }
    return printed(array);
}

std::string registrationsJson(const std::vector<ComponentEntry>& components)
{
    JsonPtr array(cJSON_CreateArray());
    for (const ComponentEntry& entry : components) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "component", entry.component.c_str());
        cJSON_AddNumberToObject(item, "connection", entry.connection);
        cJSON_AddNumberToObject(item, "pid", entry.pid);
        cJSON_AddItemToObject(item, "urls", stringArray(entry.urls));
        cJSON_AddItemToObject(item, "methods", stringArray(entry.methods));
        cJSON* permissions = cJSON_AddArrayToObject(item, "permissionItems");
        for (const PermissionEntry& permission : entry.permissionItems) {
            cJSON* element = cJSON_CreateObject();
            cJSON_AddStringToObject(element, "permissionCode", permission.permissionCode.c_str());
            cJSON_AddStringToObject(element, "describe", permission.describe.c_str());
            cJSON_AddItemToArray(permissions, element);
        }
        cJSON_AddItemToObject(item, "subscriptions", stringArray(entry.subscriptions));
        cJSON_AddItemToArray(array.get(), item);
    }
    return printed(array);
}

std::string switchJson(const TypedRequestSwitch& typedRequest)
{
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "url", typedRequest.url.c_str());
    cJSON_AddStringToObject(object.get(), "answer", answerName(typedRequest.mode));
    cJSON_AddNumberToObject(object.get(), "delayMs", typedRequest.delayMs);
    return printed(object);
}

std::string deliveryJson(const std::string& type, const std::vector<std::string>& components)
{
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "type", type.c_str());
    cJSON_AddItemToObject(object.get(), "deliveredTo", stringArray(components));
    return printed(object);
}

std::string deviceScriptJson(const std::string& guid, const DeviceScript& script)
{
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "guid", guid.c_str());
    cJSON_AddNumberToObject(object.get(), "command", script.command);
    cJSON_AddNumberToObject(object.get(), "replies", static_cast<double>(script.replies.size()));
    cJSON_AddNumberToObject(object.get(), "delayMs", script.delayMs);
    return printed(object);
}

std::string textsJson(const std::map<std::string, std::string>& members)
{
    JsonPtr object(cJSON_CreateObject());
    for (const auto& [key, value] : members) {
        cJSON_AddStringToObject(object.get(), key.c_str(), value.c_str());
    }
    return printed(object);
}

std::string errorJson(const std::string& message)
{
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "error", message.c_str());
    return printed(object);
}

}  // namespace frameworkhost
