#pragma once

#include <string>

#include "host/SimulatedDevices.h"

namespace frameworkhost {

// A notification as the host pushes it to the subscribers of its type.
struct PushedNotification {
    std::string type;
    std::string envelope;  // the text sent
};

// Reads the body of POST /host/notify, an envelope {"guid", "type", "data"}, and makes of it what
// the framework would send. A type of the framework's own notifications (one the registry knows
// as a notification: "alarmMessage", "deviceLogin", "deviceRemoved", ...) has its "data" read into
// that type's record and written back whole, so the components get every member under its exact
// key; a missing "guid" becomes a new one. Any other type (a test's own) goes out as it came.
// False with `error` set when the body is no object, has no "type", or a framework type's "data"
// is not an object.
bool readNotification(const std::string& body, PushedNotification& pushed, std::string& error);

// What the framework itself does when it sends `pushed`: a device that logged in ("deviceLogin"
// with a "guid") is listed in the device list with its "deviceCategory", "loginIp" and "loginPort";
// a removed one ("deviceRemoved" with its "guid") is taken out of it.
void applyNotification(const PushedNotification& pushed, CSimulatedDevices& devices);

}  // namespace frameworkhost
