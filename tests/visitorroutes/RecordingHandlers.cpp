#include "visitorroutes/RecordingHandlers.h"

#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "Logic/PermissionLogic.h"
#include "Logic/VisitorConfigTaskManager.h"
#include "Logic/VisitorRecordLogic.h"

namespace routetest {

namespace {
const char kMarker[] = "recorded:";
}  // namespace

// "recorded:<name>\n<guid>\n<body>": name and GUID never hold a line break, the body may.
std::string recordCall(const HandlerCall& call)
{
    return kMarker + call.name + "\n" + call.guid + "\n" + call.body;
}

HandlerCall readRecordedCall(const std::string& text)
{
    const std::string marker = kMarker;
    const size_t nameEnd = text.find('\n');
    const size_t guidEnd = nameEnd == std::string::npos ? nameEnd : text.find('\n', nameEnd + 1);
    if (text.compare(0, marker.size(), marker) != 0 || guidEnd == std::string::npos) {
        return HandlerCall();
    }
    return {text.substr(marker.size(), nameEnd - marker.size()), text.substr(guidEnd + 1),
            text.substr(nameEnd + 1, guidEnd - nameEnd - 1)};
}

}  // namespace routetest

namespace visitorserver {

using routetest::recordCall;

void CAppointmentLogic::addAppointment(std::string& reply, const std::string& body)
{
    reply = recordCall({"addAppointment", body, ""});
}
void CAppointmentLogic::queryAppointment(std::string& reply) { reply = recordCall({"queryAppointment", "", ""}); }
void CAppointmentLogic::queryAppointmentByCondition(std::string& reply, const std::string& body)
{
    reply = recordCall({"queryAppointmentByCondition", body, ""});
}
void CAppointmentLogic::modifyAppointment(std::string& reply, const std::string& body, const std::string& guid)
{
    reply = recordCall({"modifyAppointment", body, guid});
}
void CAppointmentLogic::deleteAppointment(std::string& reply, const std::string& body)
{
    reply = recordCall({"deleteAppointment", body, ""});
}

void CVisitorRecordLogic::queryVisitorRecord(std::string& reply, const std::string& body)
{
    reply = recordCall({"queryVisitorRecord", body, ""});
}
void CVisitorRecordLogic::queryVisitorErrorRecord(std::string& reply, const std::string& guid)
{
    reply = recordCall({"queryVisitorErrorRecord", "", guid});
}
void CVisitorRecordLogic::queryDownloadFailedRecord(std::string& reply)
{
    reply = recordCall({"queryDownloadFailedRecord", "", ""});
}

void CPermissionLogic::downloadPermission(std::string& reply, const std::string& body)
{
    reply = recordCall({"downloadPermission", body, ""});
}

void CBasicSettingLogic::setBasicSetting(std::string& reply, const std::string& body)
{
    reply = recordCall({"setBasicSetting", body, ""});
}
void CBasicSettingLogic::getBasicSetting(std::string& reply) { reply = recordCall({"getBasicSetting", "", ""}); }

void CAccessPointGroupLogic::queryAccessPointGroup(std::string& reply)
{
    reply = recordCall({"queryAccessPointGroup", "", ""});
}
void CAccessPointGroupLogic::addAccessPointGroup(std::string& reply, const std::string& body)
{
    reply = recordCall({"addAccessPointGroup", body, ""});
}
void CAccessPointGroupLogic::modifyAccessPointGroup(std::string& reply, const std::string& body,
                                                    const std::string& guid)
{
    reply = recordCall({"modifyAccessPointGroup", body, guid});
}
void CAccessPointGroupLogic::deleteAccessPointGroup(std::string& reply, const std::string& body)
{
    reply = recordCall({"deleteAccessPointGroup", body, ""});
}

void VisitorConfigTaskManager::setRightConfig(std::string& reply) { reply = recordCall({"setRightConfig", "", ""}); }

}  // namespace visitorserver
