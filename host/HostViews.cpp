#include "host/HostViews.h"

#include "JSONStruct/JsonText.h"
#include "host/HostRecords.h"

namespace frameworkhost {
namespace {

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

EventView eventView(const HostEvent& event)
{
    EventView view;
    view.seq = static_cast<int64_t>(event.seq);
    view.component = event.component;
    view.kind = eventKindName(event.kind);
    view.accepted = event.accepted;
    if (event.kind != EventKind::Connect) {
        view.items.push_back("accepted");
    }
    if (event.kind != EventKind::Answer) {
        view.items.push_back("request");
    }
    view.url = event.url;
    view.method = event.method;
    view.device = event.device;
    view.request = static_cast<int64_t>(event.request);
    view.body = event.body;
    return view;
}

NotificationView notificationView(const NotificationEntry& entry)
{
    NotificationView view;
    view.seq = static_cast<int64_t>(entry.seq);
    view.component = entry.component;
    view.type = entry.type;
    view.body = entry.body;
    return view;
}

RegistrationView registrationView(const ComponentEntry& entry)
{
    RegistrationView view;
    view.component = entry.component;
    view.connection = entry.connection;
    view.pid = entry.pid;
    view.urls = entry.urls;
    view.methods = entry.methods;
    for (const PermissionEntry& permission : entry.permissionItems) {
        PermissionView item;
        item.permissionCode = permission.permissionCode;
        item.describe = permission.describe;
        view.permissionItems.push_back(item);
    }
    view.subscriptions = entry.subscriptions;
    return view;
}

}  // namespace

std::string eventsJson(const std::vector<HostEvent>& events)
{
    std::vector<EventView> views;
    for (const HostEvent& event : events) {
        views.push_back(eventView(event));
    }
    return viewListJson(views);
}

std::string notificationsJson(const std::vector<NotificationEntry>& notifications)
{
    std::vector<NotificationView> views;
    for (const NotificationEntry& entry : notifications) {
        views.push_back(notificationView(entry));
    }
    return viewListJson(views);
}

std::string registrationsJson(const std::vector<ComponentEntry>& components)
{
    std::vector<RegistrationView> views;
    for (const ComponentEntry& entry : components) {
        views.push_back(registrationView(entry));
    }
    return viewListJson(views);
}

std::string switchJson(const TypedRequestSwitch& typedRequest)
{
    SwitchView view;
    view.url = typedRequest.url;
    view.answer = answerName(typedRequest.mode);
    view.delayMs = typedRequest.delayMs;
    return viewJson(view);
}

std::string deliveryJson(const std::string& type, const std::vector<std::string>& components)
{
    DeliveryView view;
    view.type = type;
    view.deliveredTo = components;
    return viewJson(view);
}

std::string deviceScriptJson(const std::string& guid, const DeviceScript& script)
{
    DeviceScriptView view;
    view.guid = guid;
    view.command = script.command;
    view.replies = static_cast<int64_t>(script.replies.size());
    view.delayMs = script.delayMs;
    return viewJson(view);
}

std::string textsJson(const std::map<std::string, std::string>& members)
{
    // The keys are the caller's: an object of texts, not one record shape.
    protocol::JsonPtr object(cJSON_CreateObject());
    for (const auto& [key, value] : members) {
        cJSON_AddStringToObject(object.get(), key.c_str(), value.c_str());
    }
    return viewText(object.get());
}

std::string errorJson(const std::string& message)
{
    ErrorView view;
    view.error = message;
    return viewJson(view);
}

}  // namespace frameworkhost
