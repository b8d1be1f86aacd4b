#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/EventJournal.h"
#include "host/Registry.h"
#include "host/SimulatedDevices.h"
#include "host/TestSwitches.h"

// The JSON texts of what the gateway's /host/ routes show (docs/host.md gives their form).
namespace frameworkhost {

// [{"seq", "component", "kind", "accepted" (connect only), "url" and "method" (when not empty),
// "body"}, ...]
std::string eventsJson(const std::vector<HostEvent>& events);
// [{"seq", "component", "type", "body"}, ...]
std::string notificationsJson(const std::vector<NotificationEntry>& notifications);
// [{"component", "connection", "pid", "urls", "methods", "permissionItems": [{"permissionCode",
// "describe"}], "subscriptions"}, ...]
std::string registrationsJson(const std::vector<ComponentEntry>& components);
// {"url", "answer" ("normal", "late", "never"), "delayMs"}
std::string switchJson(const TypedRequestSwitch& typedRequest);
// {"type", "deliveredTo": [component, ...]}
std::string deliveryJson(const std::string& type, const std::vector<std::string>& components);
// {"guid", "command", "replies" (how many), "delayMs"}
std::string deviceScriptJson(const std::string& guid, const DeviceScript& script);
// An object of text members, in key order: what a gateway route stored, e.g. {"guid", "capability"}.
std::string textsJson(const std::map<std::string, std::string>& members);
// {"error": message}
std::string errorJson(const std::string& message);

}  // namespace frameworkhost
