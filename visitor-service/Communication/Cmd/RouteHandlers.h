#pragma once

namespace visitorserver {

class CAccessPointGroupLogic;
class CAppointmentLogic;
class CBasicSettingLogic;
class CPermissionLogic;
class CVisitorRecordLogic;
class VisitorConfigTaskManager;

// The handler objects that the route operations of CLpcCmd call (not owned; they outlive every
// dispatch). The program gives the command manager the process-wide instances (main); a route
// test gives objects of its own classes, derived from these, whose operations record what the
// routes pass on. The handlers are called from any number of threads at once.
struct RouteHandlers {
    CAppointmentLogic& appointments;
    CVisitorRecordLogic& visitorRecords;
    CPermissionLogic& permission;
    CBasicSettingLogic& basicSetting;
    CAccessPointGroupLogic& accessPointGroups;
    VisitorConfigTaskManager& visitorRight;
};

}  // namespace visitorserver
