#include "Logic/ServiceRouteHandlers.h"

#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "Logic/PermissionLogic.h"
#include "Logic/VisitorConfigTaskManager.h"
#include "Logic/VisitorRecordLogic.h"

namespace visitorserver {

namespace {

template <class T>
T& instance()
{
    return Keel::CSingleton<T>::Instance();
}

class CServiceRouteHandlers : public IRouteHandlers {
public:
    void addAppointment(std::string& reply, const std::string& body) override
    {
        instance<CAppointmentLogic>().addAppointment(reply, body);
    }
    void queryAppointment(std::string& reply) override { instance<CAppointmentLogic>().queryAppointment(reply); }
    void queryAppointmentByCondition(std::string& reply, const std::string& body) override
    {
        instance<CAppointmentLogic>().queryAppointmentByCondition(reply, body);
    }
    void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid) override
    {
        instance<CAppointmentLogic>().modifyAppointment(reply, body, guid);
    }
    void deleteAppointment(std::string& reply, const std::string& body) override
    {
        instance<CAppointmentLogic>().deleteAppointment(reply, body);
    }

    void setBasicSetting(std::string& reply, const std::string& body) override
    {
        instance<CBasicSettingLogic>().setBasicSetting(reply, body);
    }
    void getBasicSetting(std::string& reply) override { instance<CBasicSettingLogic>().getBasicSetting(reply); }

    void queryAccessPointGroup(std::string& reply) override
    {
        instance<CAccessPointGroupLogic>().queryAccessPointGroup(reply);
    }
    void addAccessPointGroup(std::string& reply, const std::string& body) override
    {
        instance<CAccessPointGroupLogic>().addAccessPointGroup(reply, body);
    }
    void modifyAccessPointGroup(std::string& reply, const std::string& body, const std::string& guid) override
    {
        instance<CAccessPointGroupLogic>().modifyAccessPointGroup(reply, body, guid);
    }
    void deleteAccessPointGroup(std::string& reply, const std::string& body) override
    {
        instance<CAccessPointGroupLogic>().deleteAccessPointGroup(reply, body);
    }

    void queryVisitorRecord(std::string& reply, const std::string& body) override
    {
        instance<CVisitorRecordLogic>().queryVisitorRecord(reply, body);
    }
    void queryVisitorErrorRecord(std::string& reply, const std::string& guid) override
    {
        instance<CVisitorRecordLogic>().queryVisitorErrorRecord(reply, guid);
    }
    void queryDownloadFailedRecord(std::string& reply) override
    {
        instance<CVisitorRecordLogic>().queryDownloadFailedRecord(reply);
    }

    void setRightConfig(std::string& reply) override { instance<VisitorConfigTaskManager>().setRightConfig(reply); }
    void downloadPermission(std::string& reply, const std::string& body) override
    {
        instance<CPermissionLogic>().downloadPermission(reply, body);
    }
};

}  // namespace

IRouteHandlers& serviceRouteHandlers()
{
    static CServiceRouteHandlers handlers;
    return handlers;
}

}  // namespace visitorserver
