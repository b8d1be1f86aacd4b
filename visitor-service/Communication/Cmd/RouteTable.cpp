#include "Communication/Cmd/RouteTable.h"

namespace visitorserver {

const char kGuidSegment[] = "<guid>";
const char kClientDisconnected[] = "clientDisconnected";

namespace {

const std::string kTemplateTests = "/Orbit/v1/template/tests";
const std::string kVisitorManagement = "/Orbit/v1/visitorManagement/";

}  // namespace

const std::vector<RouteRow>& routeTable()
{
    using H = const RouteCall&;
    static const std::vector<RouteRow> routes = {
        {kTemplateTests, &CLpcCmd::templateTest, {}},
        {kVisitorManagement + "visitor/appointment",
         &CLpcCmd::appointment,
         {{METHOD_POST, [](H c) { c.handlers.appointments.addAppointment(c.reply, c.body); }},
          {METHOD_POST_GET, [](H c) { c.handlers.appointments.queryAppointment(c.reply); }},
          {METHOD_POST_DELETE, [](H c) { c.handlers.appointments.deleteAppointment(c.reply, c.body); }}}},
        {kVisitorManagement + "visitor/appointmentByCondition",
         &CLpcCmd::appointmentByCondition,
         {{METHOD_POST_GET, [](H c) { c.handlers.appointments.queryAppointmentByCondition(c.reply, c.body); }}}},
        {kVisitorManagement + "visitor/appointment/" + kGuidSegment,
         &CLpcCmd::appointmentWithGuid,
         {{METHOD_POST, [](H c) { c.handlers.appointments.modifyAppointment(c.reply, c.body, c.guid); }}}},
        {kVisitorManagement + "setting/basic",
         &CLpcCmd::basicSetting,
         {{METHOD_POST, [](H c) { c.handlers.basicSetting.setBasicSetting(c.reply, c.body); }},
          {METHOD_POST_GET, [](H c) { c.handlers.basicSetting.getBasicSetting(c.reply); }}}},
        {kVisitorManagement + "visitor/accessPointGroup",
         &CLpcCmd::accessPointGroup,
         {{METHOD_POST, [](H c) { c.handlers.accessPointGroups.addAccessPointGroup(c.reply, c.body); }},
          {METHOD_POST_GET, [](H c) { c.handlers.accessPointGroups.queryAccessPointGroup(c.reply); }},
          {METHOD_POST_DELETE, [](H c) { c.handlers.accessPointGroups.deleteAccessPointGroup(c.reply, c.body); }}}},
        {kVisitorManagement + "visitor/accessPointGroup/" + kGuidSegment,
         &CLpcCmd::accessPointGroupWithGuid,
         {{METHOD_POST, [](H c) { c.handlers.accessPointGroups.modifyAccessPointGroup(c.reply, c.body, c.guid); }}}},
        {kVisitorManagement + "visitor/visitorRecord",
         &CLpcCmd::visitorRecord,
         {{METHOD_POST_GET, [](H c) { c.handlers.visitorRecords.queryVisitorRecord(c.reply, c.body); }}}},
        {kVisitorManagement + "visitor/visitorErrorRecord/" + kGuidSegment,
         &CLpcCmd::visitorErrorRecord,
         {{METHOD_POST_GET, [](H c) { c.handlers.visitorRecords.queryVisitorErrorRecord(c.reply, c.guid); }}}},
        {kVisitorManagement + "config/visitorRight",
         &CLpcCmd::visitorRight,
         {{METHOD_POST, [](H c) { c.handlers.visitorRight.setRightConfig(c.reply); }},
          {METHOD_POST_GET, [](H c) { c.handlers.visitorRight.setRightConfig(c.reply); }}}},
        {kVisitorManagement + "permission",
         &CLpcCmd::permission,
         {{METHOD_POST, [](H c) { c.handlers.permission.downloadPermission(c.reply, c.body); }}}},
        {kVisitorManagement + "visitor/visitorDownLoadFaildRecord",
         &CLpcCmd::visitorDownloadFailedRecord,
         {{METHOD_POST_GET, [](H c) { c.handlers.visitorRecords.queryDownloadFailedRecord(c.reply); }}}},
    };
    return routes;
}

const std::vector<MethodRow>& methodTable()
{
    static const std::vector<MethodRow> methods = {
        {"getPermCode", &CLpcCmd::getPermissionCode},
        {"exportConfigurationFiles", &CLpcCmd::exportConfigFile},
        {"importConfigurationFiles", &CLpcCmd::importConfigFile},
        {kClientDisconnected, &CLpcCmd::exitProcess},
    };
    return methods;
}

}  // namespace visitorserver
