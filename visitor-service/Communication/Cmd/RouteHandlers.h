#pragma once

#include <string>

namespace visitorserver {

// The operations that answer the service's routes, as the command manager calls them. Each writes
// the whole reply text (a ReturnData envelope) into `reply`; `body` is the request body and `guid`
// the GUID of the route's path. The program gives the command manager its handlers
// (serviceRouteHandlers(), Logic/ServiceRouteHandlers.h) before start-up; a test gives its own.
// Called from any number of threads at once.
class IRouteHandlers {
public:
    virtual ~IRouteHandlers() = default;

    virtual void addAppointment(std::string& reply, const std::string& body) = 0;
    virtual void queryAppointment(std::string& reply) = 0;
    virtual void queryAppointmentByCondition(std::string& reply, const std::string& body) = 0;
    virtual void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid) = 0;
    virtual void deleteAppointment(std::string& reply, const std::string& body) = 0;

    virtual void setBasicSetting(std::string& reply, const std::string& body) = 0;
    virtual void getBasicSetting(std::string& reply) = 0;

    virtual void queryAccessPointGroup(std::string& reply) = 0;
    virtual void addAccessPointGroup(std::string& reply, const std::string& body) = 0;
    virtual void modifyAccessPointGroup(std::string& reply, const std::string& body, const std::string& guid) = 0;
    virtual void deleteAccessPointGroup(std::string& reply, const std::string& body) = 0;

    virtual void queryVisitorRecord(std::string& reply, const std::string& body) = 0;
    virtual void queryVisitorErrorRecord(std::string& reply, const std::string& guid) = 0;
    virtual void queryDownloadFailedRecord(std::string& reply) = 0;

    virtual void setRightConfig(std::string& reply) = 0;
    virtual void downloadPermission(std::string& reply, const std::string& body) = 0;
};

}  // namespace visitorserver
