#include "Logic/AccessPointGroupLogic.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "JSONStruct/AccessPointGroupRecords.h"
#include "JSONStruct/StringConvert.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/Handlers/RequestFrame.h"
#include "keel/GuidUtil.h"

namespace visitorserver {

namespace {

constexpr const char kSuccessCode[] = "0-0";
constexpr const char kGroupInUseCode[] = "1-1";
constexpr const char kGroupNotFound[] = "access point group not found";

// The door rows of group `guid` from the doors of an add or modify body, in their order.
template <class Door>
std::vector<VisitAccessGroupDoorInfo> toDoorRows(const std::string& guid, const std::vector<Door>& doors)
{
    std::vector<VisitAccessGroupDoorInfo> rows;
    rows.reserve(doors.size());
    for (const Door& door : doors) {
        VisitAccessGroupDoorInfo row;
        row.AccessGroupGuid = guid;
        row.DeviceGuid = door.deviceGuid;
        row.DoorGuid = door.objectGuid;
        row.DoorGroupGuid = door.objGroupGuid;
        row.DoorName = door.objectName;
        row.ObjcetType = door.objectType;
        row.DoorNo = door.objectNo;
        rows.push_back(row);
    }
    return rows;
}

// `used`: an appointment, or a visitor record that is registered or still to register, names the
// group. False when a read failed.
[[nodiscard]] bool isGroupUsed(bool& used, const std::string& guid)
{
    if (!AppointmentSession::isAccessPointGroupUsed(used, guid)) {
        return false;
    }
    return used || VisitorRecordSession::isAccessGroupUsed(used, guid);
}

// Door numbers by the device they are on.
using DeviceDoors = std::map<std::string, std::set<int32_t>>;

void addDoors(DeviceDoors& into, const std::vector<VisitAccessGroupDoorInfo>& doors)
{
    for (const VisitAccessGroupDoorInfo& door : doors) {
        into[door.DeviceGuid].insert(door.DoorNo);
    }
}

// The "registered" records of group `guid` whose doors change with the group's change from
// `before` to `after` (over all their groups), into `records`, each with the controllers whose
// doors for it changed. False when a read failed.
[[nodiscard]] bool recordsOfDoorChange(std::vector<std::pair<std::string, std::set<std::string>>>& records,
                                       const std::string& guid, bool defaultGroup,
                                       const std::vector<VisitAccessGroupDoorInfo>& before,
                                       const std::vector<VisitAccessGroupDoorInfo>& after)
{
    DeviceDoors groupBefore;
    DeviceDoors groupAfter;
    addDoors(groupBefore, before);
    addDoors(groupAfter, after);
    if (groupBefore == groupAfter) {
        return true;
    }
    std::vector<VisitorRecordInfo> rows;
    if (!VisitorRecordSession::queryRegisteredInGroup(rows, guid, defaultGroup)) {
        return false;
    }
    std::map<std::string, std::vector<VisitAccessGroupDoorInfo>> otherGroups;  // read once each
    for (const VisitorRecordInfo& record : rows) {
        std::vector<std::string> groups;
        splitString(groups, record.AccessGroupGuid, ';');
        DeviceDoors was = groupBefore;
        DeviceDoors now = groupAfter;
        for (const std::string& group : groups) {
            if (group == guid) {
                continue;
            }
            auto doors = otherGroups.find(group);
            if (doors == otherGroups.end()) {
                doors = otherGroups.emplace(group, std::vector<VisitAccessGroupDoorInfo>()).first;
                if (!VisitAccessGroupDoorSession::queryByGroup(doors->second, group)) {
                    return false;
                }
            }
            addDoors(was, doors->second);
            addDoors(now, doors->second);
        }
        std::set<std::string> touched;
        const auto addChanged = [&touched](const DeviceDoors& from, const DeviceDoors& to) {
            for (const auto& doors : from) {
                const auto there = to.find(doors.first);
                if (there == to.end() || there->second != doors.second) {
                    touched.insert(doors.first);
                }
            }
        };
        addChanged(was, now);
        addChanged(now, was);
        if (!touched.empty()) {
            records.emplace_back(record.VisitorRecordID, std::move(touched));
        }
    }
    return true;
}

}  // namespace

void CAccessPointGroupLogic::queryAccessPointGroup(std::string& reply)
{
    std::vector<VisitAccessGroupInfo> groups;
    if (!VisitAccessGroupSession::queryAll(groups)) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    auto data = std::make_shared<protocol::VisitAccessGroupQueryResponseData>();
    for (const VisitAccessGroupInfo& group : groups) {
        protocol::VisitAccessGroupQueryResp listed;
        listed.accessGroupGuid = group.AccessGroupGuid;
        listed.groupName = group.GroupName;
        listed.defaultGroup = group.DefaultGroup;
        listed.description = group.Description;
        std::vector<VisitAccessGroupDoorInfo> doors;
        if (!VisitAccessGroupDoorSession::queryByGroup(doors, group.AccessGroupGuid)) {
            handler::answerDatabaseFailed(reply);
            return;
        }
        for (const VisitAccessGroupDoorInfo& door : doors) {
            protocol::VistObjectRes object;
            object.deviceGuid = door.DeviceGuid;
            object.objectGuid = door.DoorGuid;
            object.objGroupGuid = door.DoorGroupGuid;
            object.objectName = door.DoorName;
            object.objectNo = door.DoorNo;
            object.objectType = door.ObjcetType;
            listed.vistObjectResList.push_back(object);
        }
        data->visitAccessGroupQueryResponse.push_back(listed);
    }
    handler::answerSuccess(reply, data);
}

void CAccessPointGroupLogic::addAccessPointGroup(std::string& reply, const std::string& body)
{
    protocol::VisitAaccessGroupAddParam request;
    if (!handler::readRequest(reply, request, body, {"visitObjectAddList"})) {
        return;
    }
    VisitAccessGroupInfo group;
    group.AccessGroupGuid = Keel::GuidUtil::CreateGuid();
    group.GroupName = request.groupName;
    group.DefaultGroup = request.defaultGroup;
    group.Description = request.description;
    // The group and its doors are one batch: a group is never stored without its doors.
    const std::vector<VisitAccessGroupDoorInfo> doors = toDoorRows(group.AccessGroupGuid, request.visitObjectAddList);
    if (!CDatabaseConn::runBatch(
            [&] { return VisitAccessGroupSession::insert(group) && VisitAccessGroupDoorSession::insertList(doors); })) {
        handler::answerDatabaseFailed(reply);
        return;
    }

    auto data = std::make_shared<protocol::VisitAccessGroupAddedResult>();
    data->groupName = request.groupName;
    data->accessGroupGuid = group.AccessGroupGuid;
    data->code = kSuccessCode;
    handler::answerSuccess(reply, data);
}

void CAccessPointGroupLogic::modifyAccessPointGroup(std::string& reply, const std::string& body,
                                                    const std::string& guid)
{
    protocol::VisitAccessGroupModifyParam request;
    if (!handler::readRequest(reply, request, body, {"objectModifyList"})) {
        return;
    }
    // One batch from the tests to the new doors: two modifications never mix their door sets or
    // both take a free name, no reader sees the group between its doors, and a failed statement
    // leaves the group as it was.
    enum class Outcome { Stored, NotFound, NameUsed };
    Outcome outcome = Outcome::Stored;
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    std::set<std::string> named;
    const bool ran = CDatabaseConn::runBatch([&] {
        named.clear();
        VisitAccessGroupInfo existing;
        if (!VisitAccessGroupSession::queryByGuid(existing, guid)) {
            return false;
        }
        if (existing.AccessGroupGuid.empty()) {
            outcome = Outcome::NotFound;
            return true;
        }
        bool nameUsed = false;
        if (!VisitAccessGroupSession::isNameUsed(nameUsed, request.groupName, guid)) {
            return false;
        }
        if (nameUsed) {
            outcome = Outcome::NameUsed;
            return true;
        }
        VisitAccessGroupInfo group;
        group.AccessGroupGuid = guid;
        group.GroupName = request.groupName;
        group.DefaultGroup = request.defaultGroup;
        group.Description = request.description;
        // The doors are replaced whole; the registered visitors whose doors change are asked for
        // again in this batch (their pairs marked on every controller of their ledger and groups),
        // and a controller taken away that the group names again is back.
        std::vector<VisitAccessGroupDoorInfo> before;
        const std::vector<VisitAccessGroupDoorInfo> after = toDoorRows(guid, request.objectModifyList);
        std::vector<std::pair<std::string, std::set<std::string>>> records;
        if (!VisitAccessGroupDoorSession::queryByGroup(before, guid) || !VisitAccessGroupSession::update(group) ||
            !VisitAccessGroupDoorSession::removeByGroup(guid) || !VisitAccessGroupDoorSession::insertList(after) ||
            !recordsOfDoorChange(records, guid, existing.DefaultGroup == 1 || request.defaultGroup == 1, before,
                                 after)) {
            return false;
        }
        for (const VisitAccessGroupDoorInfo& door : after) {
            named.insert(door.DeviceGuid);
        }
        for (const std::string& device : named) {
            if (!downloads.deviceBack(device)) {
                return false;
            }
        }
        for (const auto& record : records) {
            if (!downloads.addDownload(record.first, CMD_BY_STATUS, &record.second)) {
                return false;
            }
        }
        return true;
    });
    if (!ran) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    if (outcome == Outcome::NotFound) {
        reply = makeReturnString(replies::kInputRefused, kGroupNotFound);
        return;
    }
    if (outcome == Outcome::NameUsed) {
        protocol::ReturnData envelope;
        envelope.msg = "name existed.";
        reply = envelope.ToJson();
        return;
    }
    // The route answers without waiting for the lanes.
    downloads.wake(named);
    auto data = std::make_shared<protocol::VisitAccessGroupModifyResultData>();
    data->visitAccessGroupModifyResult.groupName = request.groupName;
    data->visitAccessGroupModifyResult.accessGroupGuid = guid;
    data->visitAccessGroupModifyResult.code = kSuccessCode;
    handler::answerSuccess(reply, data);
}

void CAccessPointGroupLogic::deleteAccessPointGroup(std::string& reply, const std::string& body)
{
    protocol::DeleteAccessPointGroupCondition request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    // The use tests and the removals are one batch, so that no appointment or visitor record
    // naming a group is stored between its test and its removal; a failed removal, or an id that
    // names no group, undoes them all.
    auto data = std::make_shared<protocol::DeleteAccessPointGroupResultData>();
    bool notFound = false;
    const bool removed = CDatabaseConn::runBatch([&] {
        for (const std::string& guid : request.deleteAccessPointGroupIDList) {
            protocol::DeleteAccessPointGroupRe result;
            result.guid = guid;
            VisitAccessGroupInfo existing;
            if (!VisitAccessGroupSession::queryByGuid(existing, guid)) {
                return false;
            }
            if (existing.AccessGroupGuid.empty()) {
                notFound = true;
                return false;
            }
            bool used = false;
            if (!isGroupUsed(used, guid)) {
                return false;
            }
            if (used) {
                result.code = kGroupInUseCode;
            } else if (VisitAccessGroupSession::remove(guid)) {
                result.code = kSuccessCode;
            } else {
                return false;
            }
            data->deleteAccessPointGroupResult.push_back(result);
        }
        return true;
    });
    if (notFound) {
        reply = makeReturnString(replies::kInputRefused, kGroupNotFound);
        return;
    }
    if (!removed) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    handler::answerSuccess(reply, data);
}

}  // namespace visitorserver
