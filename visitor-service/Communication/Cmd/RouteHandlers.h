#pragma once

#include <string>

namespace visitorserver {

// The handler operations that the route operations of CLpcCmd call, one interface a handler
// object. Each operation writes the whole reply text (a ReturnData envelope) into `reply`; `body`
// is the request body and `guid` the route's path GUID. The handler objects of Logic/ implement
// them (CAppointmentLogic, CVisitorRecordLogic, CPermissionLogic, CBasicSettingLogic,
// CAccessPointGroupLogic, VisitorConfigTaskManager); a route test gives objects of its own. Called
// from any number of threads at once. The command manager's library knows the handlers only
// through these, so it does not depend on the handlers' library.

class IAppointmentHandler {
public:
    virtual void addAppointment(std::string& reply, const std::string& body) = 0;
    virtual void queryAppointment(std::string& reply) = 0;
    virtual void queryAppointmentByCondition(std::string& reply, const std::string& body) = 0;
    virtual void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid) = 0;
    virtual void deleteAppointment(std::string& reply, const std::string& body) = 0;

protected:
    virtual ~IAppointmentHandler() = default;
};

class IVisitorRecordHandler {
public:
    virtual void queryVisitorRecord(std::string& reply, const std::string& body) = 0;
    virtual void queryVisitorErrorRecord(std::string& reply, const std::string& guid) = 0;
    virtual void queryDownloadFailedRecord(std::string& reply) = 0;

protected:
    virtual ~IVisitorRecordHandler() = default;
};

class IPermissionHandler {
public:
    virtual void downloadPermission(std::string& reply, const std::string& body) = 0;

protected:
    virtual ~IPermissionHandler() = default;
};

class IBasicSettingHandler {
public:
    virtual void setBasicSetting(std::string& reply, const std::string& body) = 0;
    virtual void getBasicSetting(std::string& reply) = 0;

protected:
    virtual ~IBasicSettingHandler() = default;
};

class IAccessPointGroupHandler {
public:
    virtual void queryAccessPointGroup(std::string& reply) = 0;
    virtual void addAccessPointGroup(std::string& reply, const std::string& body) = 0;
    virtual void modifyAccessPointGroup(std::string& reply, const std::string& body, const std::string& guid) = 0;
    virtual void deleteAccessPointGroup(std::string& reply, const std::string& body) = 0;

protected:
    virtual ~IAccessPointGroupHandler() = default;
};

class IVisitorRightHandler {
public:
    virtual void setRightConfig(std::string& reply) = 0;

protected:
    virtual ~IVisitorRightHandler() = default;
};

// The handler objects of the routes (not owned; they outlive every dispatch). The program gives
// the command manager the process-wide instances (main); a route test gives recording objects.
struct RouteHandlers {
    IAppointmentHandler& appointments;
    IVisitorRecordHandler& visitorRecords;
    IPermissionHandler& permission;
    IBasicSettingHandler& basicSetting;
    IAccessPointGroupHandler& accessPointGroups;
    IVisitorRightHandler& visitorRight;
};

}  // namespace visitorserver
