#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace visitorserver {

// One access-point group: a named set of doors that appointments and visitor records name by id.
struct VisitAccessGroupInfo {
    std::string AccessGroupGuid;
    std::string GroupName;
    int32_t DefaultGroup = 0;  // 1 marks a default group
    std::string Description;
};

// One door of a group, as the client sent it; nothing makes a door unique within its group.
struct VisitAccessGroupDoorInfo {
    std::string AccessGroupGuid;
    std::string DeviceGuid;  // the access-control device that has the door
    std::string DoorGuid;
    std::string DoorGroupGuid;
    std::string DoorName;
    int32_t ObjcetType = 0;
    int32_t DoorNo = 0;  // the door's number on its device
};

// The group table VisitAccessGroup. Stateless; every function runs one statement on the shared
// CDatabaseConn, from any thread. A write gives true only when its statement ran (the connection
// has logged a failed one); a read gives false when its query failed, its outputs first.
class VisitAccessGroupSession {
public:
    [[nodiscard]] static bool insert(const VisitAccessGroupInfo& group);
    // Appends every group, in the database's order. False when the query failed.
    [[nodiscard]] static bool queryAll(std::vector<VisitAccessGroupInfo>& groups);
    // Every group's name by its id, read by one query. False when the query failed.
    [[nodiscard]] static bool queryNames(std::map<std::string, std::string>& names);
    // Fills `group` from the group `guid`; leaves it as it was when there is none. False when the
    // query failed.
    [[nodiscard]] static bool queryByGuid(VisitAccessGroupInfo& group, const std::string& guid);
    // Sets name, default mark and description of the group group.AccessGroupGuid.
    [[nodiscard]] static bool update(const VisitAccessGroupInfo& group);
    // Deletes the group's row only; its doors stay.
    [[nodiscard]] static bool remove(const std::string& guid);
    // `used`: a group other than `guid` has exactly this name.
    [[nodiscard]] static bool isNameUsed(bool& used, const std::string& name, const std::string& guid);
    // `name`: the group's name; "" when there is no such group.
    [[nodiscard]] static bool queryName(std::string& name, const std::string& guid);
    // `guid`: the id of the first group marked default; "" when none is.
    [[nodiscard]] static bool queryDefaultGroupGuid(std::string& guid);
};

// The door table VisitAccessGroupDoor, same rules.
class VisitAccessGroupDoorSession {
public:
    // Appends the doors of the group `guid` (also of a deleted group). False when the query failed.
    [[nodiscard]] static bool queryByGroup(std::vector<VisitAccessGroupDoorInfo>& doors, const std::string& guid);
    // Stores every door, in order, as one batch: all of them, or (false) none when one is refused.
    // Inside a batch of the caller, a refused door undoes that whole batch.
    [[nodiscard]] static bool insertList(const std::vector<VisitAccessGroupDoorInfo>& doors);
    // Deletes the doors of the group. False when the statement failed.
    [[nodiscard]] static bool removeByGroup(const std::string& guid);
    // Deletes the doors of the device in every group (the device was removed). False when the
    // statement failed.
    [[nodiscard]] static bool removeByDevice(const std::string& deviceGuid);
};

}  // namespace visitorserver
