#include "DatabaseSession/VisitAccessGroupSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"

namespace visitorserver {

namespace {

const RowColumnMap<VisitAccessGroupInfo> kGroupColumns("VisitAccessGroup", {
    {"AccessGroupGuid", &VisitAccessGroupInfo::AccessGroupGuid},
    {"GroupName", &VisitAccessGroupInfo::GroupName},
    {"DefaultGroup", &VisitAccessGroupInfo::DefaultGroup},
    {"Description", &VisitAccessGroupInfo::Description},
});

const RowColumnMap<VisitAccessGroupDoorInfo> kDoorColumns("VisitAccessGroupDoor", {
    {"AccessGroupGuid", &VisitAccessGroupDoorInfo::AccessGroupGuid},
    {"DeviceGuid", &VisitAccessGroupDoorInfo::DeviceGuid},
    {"DoorGuid", &VisitAccessGroupDoorInfo::DoorGuid},
    {"DoorName", &VisitAccessGroupDoorInfo::DoorName},
    {"DoorNo", &VisitAccessGroupDoorInfo::DoorNo},
    {"ObjcetType", &VisitAccessGroupDoorInfo::ObjcetType},
    {"DoorGroupGuid", &VisitAccessGroupDoorInfo::DoorGroupGuid},
});

}  // namespace

bool VisitAccessGroupSession::insert(const VisitAccessGroupInfo& group)
{
    return kGroupColumns.insert(database(), group);
}

bool VisitAccessGroupSession::queryAll(std::vector<VisitAccessGroupInfo>& groups)
{
    return kGroupColumns.select(database(), "SELECT * FROM VisitAccessGroup", {}, groups);
}

bool VisitAccessGroupSession::queryNames(std::map<std::string, std::string>& names)
{
    return database().executeEach("SELECT AccessGroupGuid, GroupName FROM VisitAccessGroup", {},
                                  [&](const RowKit::CSQLite3Row& row) { names.emplace(row.GetString(0), row.GetString(1)); });
}

bool VisitAccessGroupSession::queryByGuid(VisitAccessGroupInfo& group, const std::string& guid)
{
    RowKit::CSQLite3Recordset records;
    const bool ran = database().execute("SELECT * FROM VisitAccessGroup WHERE AccessGroupGuid = ?", {guid}, records);
    if (!records.IsEOF()) {
        kGroupColumns.read(records, group);
    }
    return ran;
}

bool VisitAccessGroupSession::update(const VisitAccessGroupInfo& group)
{
    return kGroupColumns.update(database(), group, {"GroupName", "DefaultGroup", "Description"},
                                {"AccessGroupGuid"});
}

bool VisitAccessGroupSession::remove(const std::string& guid)
{
    return database().execute("DELETE FROM VisitAccessGroup WHERE AccessGroupGuid = ?", {guid});
}

bool VisitAccessGroupSession::isNameUsed(bool& used, const std::string& name, const std::string& guid)
{
    return database().returnsAny(
        used, "SELECT AccessGroupGuid FROM VisitAccessGroup WHERE GroupName = ? AND AccessGroupGuid <> ?", {name, guid});
}

bool VisitAccessGroupSession::queryName(std::string& name, const std::string& guid)
{
    return database().firstText(name, "GroupName", "SELECT GroupName FROM VisitAccessGroup WHERE AccessGroupGuid = ?", {guid});
}

bool VisitAccessGroupSession::queryDefaultGroupGuid(std::string& guid)
{
    return database().firstText(guid, "AccessGroupGuid", "SELECT AccessGroupGuid FROM VisitAccessGroup WHERE DefaultGroup = 1",
                     {});
}

bool VisitAccessGroupDoorSession::queryByGroup(std::vector<VisitAccessGroupDoorInfo>& doors, const std::string& guid)
{
    return kDoorColumns.select(database(), "SELECT * FROM VisitAccessGroupDoor WHERE AccessGroupGuid = ?", {guid},
                               doors);
}

bool VisitAccessGroupDoorSession::insertList(const std::vector<VisitAccessGroupDoorInfo>& doors)
{
    return CDatabaseConn::runBatch([&] {
        for (const VisitAccessGroupDoorInfo& door : doors) {
            if (!kDoorColumns.insert(database(), door)) {
                return false;
            }
        }
        return true;
    });
}

bool VisitAccessGroupDoorSession::removeByGroup(const std::string& guid)
{
    return database().execute("DELETE FROM VisitAccessGroupDoor WHERE AccessGroupGuid = ?", {guid});
}

bool VisitAccessGroupDoorSession::removeByDevice(const std::string& deviceGuid)
{
    return database().execute("DELETE FROM VisitAccessGroupDoor WHERE DeviceGuid = ?", {deviceGuid});
}

}  // namespace visitorserver
