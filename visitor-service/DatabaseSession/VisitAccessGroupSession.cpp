#include "DatabaseSession/VisitAccessGroupSession.h"

#include "DatabaseSession/DatabaseConn.h"

namespace visitorserver {

namespace {

CDatabaseConn& database()
{
    return Keel::CSingleton<CDatabaseConn>::Instance();
}

VisitAccessGroupInfo readGroup(const RowKit::CSQLite3Recordset& records)
{
    VisitAccessGroupInfo group;
    group.AccessGroupGuid = records.GetString("AccessGroupGuid");
    group.GroupName = records.GetString("GroupName");
    group.DefaultGroup = records.GetInt("DefaultGroup");
    group.Description = records.GetString("Description");
    return group;
}

// The first row's text in column 0 of what `sql` selects; "" when there is none.
std::string firstText(const std::string& sql, const RowKit::CSQLite3Params& params)
{
    RowKit::CSQLite3Recordset records;
    database().execute(sql, params, records);
    return records.IsEOF() ? std::string() : records.GetString(0);
}

}  // namespace

bool VisitAccessGroupSession::insert(const VisitAccessGroupInfo& group)
{
    return database().execute(
        "INSERT INTO VisitAccessGroup (AccessGroupGuid, GroupName, DefaultGroup, Description) VALUES (?, ?, ?, ?)",
        {group.AccessGroupGuid, group.GroupName, group.DefaultGroup, group.Description});
}

void VisitAccessGroupSession::queryAll(std::vector<VisitAccessGroupInfo>& groups)
{
    RowKit::CSQLite3Recordset records;
    database().execute("SELECT * FROM VisitAccessGroup", records);
    for (; !records.IsEOF(); records.Next()) {
        groups.push_back(readGroup(records));
    }
}

bool VisitAccessGroupSession::queryByGuid(VisitAccessGroupInfo& group, const std::string& guid)
{
    RowKit::CSQLite3Recordset records;
    const bool ran = database().execute("SELECT * FROM VisitAccessGroup WHERE AccessGroupGuid = ?", {guid}, records);
    if (!records.IsEOF()) {
        group = readGroup(records);
    }
    return ran;
}

bool VisitAccessGroupSession::update(const VisitAccessGroupInfo& group)
{
    return database().execute(
        "UPDATE VisitAccessGroup SET GroupName = ?, DefaultGroup = ?, Description = ? WHERE AccessGroupGuid = ?",
        {group.GroupName, group.DefaultGroup, group.Description, group.AccessGroupGuid});
}

bool VisitAccessGroupSession::remove(const std::string& guid)
{
    return database().execute("DELETE FROM VisitAccessGroup WHERE AccessGroupGuid = ?", {guid});
}

bool VisitAccessGroupSession::isNameUsed(const std::string& name, const std::string& guid)
{
    RowKit::CSQLite3Recordset records;
    database().execute("SELECT AccessGroupGuid FROM VisitAccessGroup WHERE GroupName = ? AND AccessGroupGuid <> ?",
                       {name, guid}, records);
    return !records.IsEOF();
}

std::string VisitAccessGroupSession::queryName(const std::string& guid)
{
    return firstText("SELECT GroupName FROM VisitAccessGroup WHERE AccessGroupGuid = ?", {guid});
}

std::string VisitAccessGroupSession::queryDefaultGroupGuid()
{
    return firstText("SELECT AccessGroupGuid FROM VisitAccessGroup WHERE DefaultGroup = 1", {});
}

bool VisitAccessGroupDoorSession::queryByGroup(std::vector<VisitAccessGroupDoorInfo>& doors, const std::string& guid)
{
    RowKit::CSQLite3Recordset records;
    const bool ran = database().execute("SELECT * FROM VisitAccessGroupDoor WHERE AccessGroupGuid = ?", {guid}, records);
    // Read by position: the table keeps its columns in this order.
    for (; !records.IsEOF(); records.Next()) {
        VisitAccessGroupDoorInfo door;
        door.AccessGroupGuid = guid;
        door.DeviceGuid = records.GetString(1);
        door.DoorGuid = records.GetString(2);
        door.DoorName = records.GetString(3);
        door.DoorNo = records.GetInt(4);
        door.ObjcetType = records.GetInt(5);
        door.DoorGroupGuid = records.GetString(6);
        doors.push_back(door);
    }
    return ran;
}

bool VisitAccessGroupDoorSession::insertList(const std::vector<VisitAccessGroupDoorInfo>& doors)
{
    return CDatabaseConn::runBatch([&] {
        for (const VisitAccessGroupDoorInfo& door : doors) {
            if (!database().execute("INSERT INTO VisitAccessGroupDoor (AccessGroupGuid, DeviceGuid, DoorGuid, DoorName, "
                                    "DoorNo, ObjcetType, DoorGroupGuid) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                    {door.AccessGroupGuid, door.DeviceGuid, door.DoorGuid, door.DoorName, door.DoorNo,
                                     door.ObjcetType, door.DoorGroupGuid})) {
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
