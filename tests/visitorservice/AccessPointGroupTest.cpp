#include "Logic/AccessPointGroupLogic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseSession/VisitAccessGroupSession.h"
#include "JSONStruct/AccessPointGroupRecords.h"
#include "RefusedWrites.h"
#include "RouteTestKit.h"

namespace {

// The group's name ("" without one); "<failed>" when the read failed.
std::string groupNameOf(const std::string& guid)
{
    std::string name;
    return visitorserver::VisitAccessGroupSession::queryName(name, guid) ? name : "<failed>";
}

// The default group's id ("" without one); "<failed>" when the read failed.
std::string defaultGroupOf()
{
    std::string guid;
    return visitorserver::VisitAccessGroupSession::queryDefaultGroupGuid(guid) ? guid : "<failed>";
}

// Whether another group has the name; a failed read fails the test.
bool nameUsed(const std::string& name, const std::string& guid)
{
    bool used = false;
    EXPECT_TRUE(visitorserver::VisitAccessGroupSession::isNameUsed(used, name, guid));
    return used;
}

using handlertest::database;
using handlertest::insertRow;
using handlertest::Reply;
using handlertest::rowCount;
using visitorserver::VisitAccessGroupDoorInfo;
using visitorserver::VisitAccessGroupDoorSession;
using visitorserver::VisitAccessGroupInfo;
using visitorserver::VisitAccessGroupSession;

visitorserver::CAccessPointGroupLogic& groupLogic()
{
    return Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance();
}

class AccessPointGroupTest : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        handlertest::RouteTest::SetUp();
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
    }
};

VisitAccessGroupInfo group(const std::string& guid, const std::string& name, int defaultGroup = 0)
{
    VisitAccessGroupInfo row;
    row.AccessGroupGuid = guid;
    row.GroupName = name;
    row.DefaultGroup = defaultGroup;
    row.Description = "about " + name;
    return row;
}

VisitAccessGroupDoorInfo door(const std::string& groupGuid, const std::string& device, int doorNo)
{
    VisitAccessGroupDoorInfo row;
    row.AccessGroupGuid = groupGuid;
    row.DeviceGuid = device;
    row.DoorGuid = device + "-door" + std::to_string(doorNo);
    row.DoorGroupGuid = "objgroup" + std::to_string(doorNo);
    row.DoorName = "Door " + std::to_string(doorNo);
    row.ObjcetType = 100 + doorNo;
    row.DoorNo = doorNo;
    return row;
}

// A door element of a request body.
std::string doorJson(const std::string& device, int doorNo, const std::string& name = "")
{
    return R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" + device + "-door" + std::to_string(doorNo) +
           R"(", "objGroupGuid": "objgroup)" + std::to_string(doorNo) + R"(", "objectName": ")" +
           (name.empty() ? "Door " + std::to_string(doorNo) : name) + R"(", "objectNo": )" + std::to_string(doorNo) +
           R"(, "objectType": )" + std::to_string(100 + doorNo) + "}";
}

// Adds a group through the route; gives the reply.
Reply add(const std::string& name, const std::string& doors, int defaultGroup = 0)
{
    std::string reply;
    groupLogic().addAccessPointGroup(reply, R"({"visitAaccessGroupAddParam": {"name": ")" + name +
                                           R"(", "defaultGroup": )" + std::to_string(defaultGroup) +
                                           R"(, "description": "desc", "visitObjectAddList": [)" + doors + "]}}");
    return Reply(reply);
}

std::string addedGuid(const std::string& name, const std::string& doors = "")
{
    const Reply answer = add(name, doors);
    EXPECT_EQ(answer.code, "0-0");
    return answer.dataAs<protocol::VisitAccessGroupAddedResult>().accessGroupGuid;
}

Reply modify(const std::string& guid, const std::string& name, const std::string& doors)
{
    std::string reply;
    groupLogic().modifyAccessPointGroup(reply,
                                   R"({"visitAccessGroupModifyParam": {"name": ")" + name +
                                       R"(", "description": "changed", "defaultGroup": 1, "objectModifyList": [)" +
                                       doors + "]}}",
                                   guid);
    return Reply(reply);
}

std::vector<protocol::VisitAccessGroupQueryResp> queryGroups()
{
    std::string reply;
    groupLogic().queryAccessPointGroup(reply);
    const Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    EXPECT_NE(cJSON_GetObjectItemCaseSensitive(answer.data, "visitAccessGroupQueryResponse"), nullptr);
    return answer.dataAs<protocol::VisitAccessGroupQueryResponseData>().visitAccessGroupQueryResponse;
}

std::vector<std::string> doorGuidsOf(const std::string& groupGuid)
{
    std::vector<VisitAccessGroupDoorInfo> doors;
    EXPECT_TRUE(VisitAccessGroupDoorSession::queryByGroup(doors, groupGuid));
    std::vector<std::string> guids;
    for (const VisitAccessGroupDoorInfo& row : doors) {
        guids.push_back(row.DoorGuid);
    }
    return guids;
}

// ---- Tables ------------------------------------------------------------------------------------

TEST_F(AccessPointGroupTest, GroupRowsAreStoredReadUpdatedAndRemoved)
{
    EXPECT_TRUE(VisitAccessGroupSession::insert(group("G1", "O'Neil's doors")));
    EXPECT_TRUE(VisitAccessGroupSession::insert(group("G2", "Lobby", 1)));
    EXPECT_TRUE(VisitAccessGroupSession::insert(group("G3", "Garage", 1)));

    VisitAccessGroupInfo read = group("untouched", "untouched");
    EXPECT_TRUE(VisitAccessGroupSession::queryByGuid(read, "G9"));
    EXPECT_EQ(read.AccessGroupGuid, "untouched");
    EXPECT_TRUE(VisitAccessGroupSession::queryByGuid(read, "G1"));
    EXPECT_EQ(read.GroupName, "O'Neil's doors");
    EXPECT_EQ(read.Description, "about O'Neil's doors");
    EXPECT_EQ(groupNameOf("G1"), "O'Neil's doors");
    EXPECT_EQ(groupNameOf("G9"), "");
    EXPECT_EQ(defaultGroupOf(), "G2");

    VisitAccessGroupInfo changed = group("G2", "Front", 0);
    EXPECT_TRUE(VisitAccessGroupSession::update(changed));
    EXPECT_TRUE(VisitAccessGroupSession::queryByGuid(read, "G2"));
    EXPECT_EQ(read.GroupName, "Front");
    EXPECT_EQ(read.DefaultGroup, 0);
    EXPECT_EQ(defaultGroupOf(), "G3");

    // The name test leaves the group itself out.
    EXPECT_FALSE(nameUsed("Front", "G2"));
    EXPECT_TRUE(nameUsed("Front", "G1"));
    EXPECT_FALSE(nameUsed("front", "G1"));

    EXPECT_TRUE(VisitAccessGroupSession::remove("G3"));
    std::vector<VisitAccessGroupInfo> groups;
    EXPECT_TRUE(VisitAccessGroupSession::queryAll(groups));
    std::set<std::string> guids;
    for (const VisitAccessGroupInfo& row : groups) {
        guids.insert(row.AccessGroupGuid);
    }
    EXPECT_EQ(guids, (std::set<std::string>{"G1", "G2"}));
    EXPECT_EQ(defaultGroupOf(), "");
}

TEST_F(AccessPointGroupTest, DoorRowsKeepEveryColumnAndRepeatsAndGoByGroupOrDevice)
{
    VisitAccessGroupDoorInfo named = door("G1", "devA", 1);
    named.DoorName = "O'Neil's door";
    ASSERT_TRUE(VisitAccessGroupDoorSession::insertList({named, door("G1", "devB", 2), door("G1", "devB", 2),
                                                         door("G2", "devA", 3)}));
    ASSERT_TRUE(VisitAccessGroupDoorSession::insertList({}));

    std::vector<VisitAccessGroupDoorInfo> doors;
    ASSERT_TRUE(VisitAccessGroupDoorSession::queryByGroup(doors, "G1"));
    ASSERT_EQ(doors.size(), 3u);
    const VisitAccessGroupDoorInfo& first = doors[0];
    EXPECT_EQ(first.AccessGroupGuid, "G1");
    EXPECT_EQ(first.DeviceGuid, "devA");
    EXPECT_EQ(first.DoorGuid, "devA-door1");
    EXPECT_EQ(first.DoorGroupGuid, "objgroup1");
    EXPECT_EQ(first.DoorName, "O'Neil's door");
    EXPECT_EQ(first.ObjcetType, 101);
    EXPECT_EQ(first.DoorNo, 1);

    EXPECT_TRUE(VisitAccessGroupDoorSession::removeByDevice("devA"));
    EXPECT_EQ(doorGuidsOf("G1"), (std::vector<std::string>{"devB-door2", "devB-door2"}));
    EXPECT_TRUE(doorGuidsOf("G2").empty());
    EXPECT_TRUE(VisitAccessGroupDoorSession::removeByGroup("G1"));
    EXPECT_EQ(rowCount("VisitAccessGroupDoor"), 0);
}

// ---- Routes ------------------------------------------------------------------------------------

TEST_F(AccessPointGroupTest, AddStoresGroupAndDoorsAndQueryListsThem)
{
    EXPECT_TRUE(queryGroups().empty());

    const Reply answer = add("O'Neil's doors", doorJson("devA", 1, "Gate 'A'") + "," + doorJson("devB", 2), 1);
    ASSERT_EQ(answer.code, "0-0");
    EXPECT_EQ(answer.msg, "");
    const auto added = answer.dataAs<protocol::VisitAccessGroupAddedResult>();
    EXPECT_EQ(added.groupName, "O'Neil's doors");
    EXPECT_EQ(added.code, "0-0");
    EXPECT_EQ(added.accessGroupGuid.size(), 32u);  // the modify route takes only a 32-character id
    const std::string emptyGuid = addedGuid("O'Neil's doors");  // same name again, no doors
    EXPECT_NE(emptyGuid, added.accessGroupGuid);

    const auto groups = queryGroups();
    ASSERT_EQ(groups.size(), 2u);
    for (const auto& listed : groups) {
        SCOPED_TRACE(listed.accessGroupGuid);
        EXPECT_EQ(listed.groupName, "O'Neil's doors");
        EXPECT_EQ(listed.description, "desc");
        if (listed.accessGroupGuid == emptyGuid) {
            EXPECT_EQ(listed.defaultGroup, 0);
            EXPECT_TRUE(listed.vistObjectResList.empty());
            continue;
        }
        EXPECT_EQ(listed.accessGroupGuid, added.accessGroupGuid);
        EXPECT_EQ(listed.defaultGroup, 1);
        ASSERT_EQ(listed.vistObjectResList.size(), 2u);
        const protocol::VistObjectRes& gate = listed.vistObjectResList[0];
        EXPECT_EQ(gate.deviceGuid, "devA");
        EXPECT_EQ(gate.objectGuid, "devA-door1");
        EXPECT_EQ(gate.objGroupGuid, "objgroup1");
        EXPECT_EQ(gate.objectName, "Gate 'A'");
        EXPECT_EQ(gate.objectNo, 1);
        EXPECT_EQ(gate.objectType, 101);
        EXPECT_EQ(listed.vistObjectResList[1].objectGuid, "devB-door2");
    }
}

TEST_F(AccessPointGroupTest, ModifyReplacesTheGroupAndItsWholeDoorSetUnlessAnotherGroupHasTheName)
{
    const std::string lobby = addedGuid("Lobby", doorJson("devA", 1) + "," + doorJson("devA", 2));
    const std::string garage = addedGuid("Garage", doorJson("devB", 3));

    // Its own current name is free; the reply's code sits under "code " with the blank.
    Reply answer = modify(lobby, "Lobby", doorJson("devC", 4));
    ASSERT_EQ(answer.code, "0-0");
    EXPECT_EQ(answer.msg, "");
    const cJSON* result = cJSON_GetObjectItemCaseSensitive(answer.data, "visitAccessGroupModifyResult");
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(result, "code ")), "0-0");
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(result, "accessGroupGuid")), lobby.c_str());
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(result, "name")), "Lobby");
    EXPECT_EQ(handlertest::columnOf("VisitAccessGroup", "AccessGroupGuid", lobby, "Description"), "changed");
    EXPECT_EQ(handlertest::columnOf("VisitAccessGroup", "AccessGroupGuid", lobby, "DefaultGroup"), "1");
    EXPECT_EQ(doorGuidsOf(lobby), (std::vector<std::string>{"devC-door4"}));

    // Another group's name: refused without data, nothing changes.
    answer = modify(lobby, "Garage", "");
    EXPECT_EQ(answer.code, "0-0");
    EXPECT_EQ(answer.msg, "name existed.");
    EXPECT_EQ(answer.data, nullptr);
    EXPECT_EQ(groupNameOf(lobby), "Lobby");
    EXPECT_EQ(doorGuidsOf(lobby), (std::vector<std::string>{"devC-door4"}));

    // An empty door list leaves the group without doors.
    EXPECT_EQ(modify(garage, "Garage", "").code, "0-0");
    EXPECT_TRUE(doorGuidsOf(garage).empty());
}

TEST_F(AccessPointGroupTest, DeleteKeepsGroupsThatAppointmentsOrOpenVisitorRecordsName)
{
    const std::string byAppointment = addedGuid("A", doorJson("devA", 1));
    const std::string byRegistered = addedGuid("B");
    const std::string byWaiting = addedGuid("C");
    const std::string bySignedOff = addedGuid("D", doorJson("devD", 4));
    const std::string unused = addedGuid("E");
    insertRow("Appointment", {{"AppointmentID", "AP1"}, {"AccessPointGroupID", "X;" + byAppointment}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "VR1"}, {"AccessGroupGuid", byRegistered},
                                {"RegisterStatus", "registered"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "VR2"}, {"AccessGroupGuid", byWaiting},
                                {"RegisterStatus", "notRegister"}});
    for (const char* status : {"signOff", "overdueNotRegister", "overdueAutoSignOff"}) {
        insertRow("VisitorRecord", {{"VisitorRecordID", std::string("VR-") + status}, {"AccessGroupGuid", bySignedOff},
                                    {"RegisterStatus", status}});
    }
    const std::string missing(32, 'f');

    const std::string listed = R"({"deleteAccessPointGroupCondition": {"deleteAccessPointGroupIDList": [")" +
                               byAppointment + R"(", ")" + byRegistered + R"(", ")" + byWaiting + R"(", ")" +
                               bySignedOff + R"(", ")" + unused;
    // An id that names no group refuses the whole request: nothing is deleted.
    std::string reply;
    groupLogic().deleteAccessPointGroup(reply, listed + R"(", ")" + missing + R"("]}})");
    const Reply refused(reply);
    EXPECT_EQ(refused.code, "31-3");
    EXPECT_EQ(refused.msg, "Input Parameters Is Invalid.access point group not found");
    EXPECT_EQ(rowCount("VisitAccessGroup"), 5);

    groupLogic().deleteAccessPointGroup(reply, listed + R"("]}})");
    const Reply answer(reply);
    ASSERT_EQ(answer.code, "0-0");
    const auto results = answer.dataAs<protocol::DeleteAccessPointGroupResultData>().deleteAccessPointGroupResult;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {byAppointment, "1-1"}, {byRegistered, "1-1"}, {byWaiting, "1-1"}, {bySignedOff, "0-0"}, {unused, "0-0"},
    };
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].guid, expected[i].first);
        EXPECT_EQ(results[i].code, expected[i].second);
        EXPECT_EQ(rowCount("VisitAccessGroup", "AccessGroupGuid", expected[i].first),
                  expected[i].second == "1-1" ? 1 : 0);
    }
    // Only the group row goes: the download still finds the doors of a deleted group.
    EXPECT_EQ(doorGuidsOf(bySignedOff), (std::vector<std::string>{"devD-door4"}));

    groupLogic().deleteAccessPointGroup(reply, R"({"deleteAccessPointGroupCondition": {"deleteAccessPointGroupIDList": []}})");
    const Reply none(reply);
    EXPECT_EQ(none.code, "0-0");
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(none.data, "deleteAccessPointGroupResult");
    ASSERT_TRUE(cJSON_IsArray(list));
    EXPECT_EQ(cJSON_GetArraySize(list), 0);
}

TEST_F(AccessPointGroupTest, BodiesThatAreNotTheRouteRecordAreRefusedAndChangeNothing)
{
    const std::string lobby = addedGuid("Lobby", doorJson("devA", 1));
    const std::string bodies[] = {
        "",
        "not json",
        R"({"somethingElse": {"name": "x"}})",
        R"(["visitAaccessGroupAddParam"])",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        std::string replies[3];
        groupLogic().addAccessPointGroup(replies[0], body);
        groupLogic().modifyAccessPointGroup(replies[1], body, lobby);
        groupLogic().deleteAccessPointGroup(replies[2], body);
        for (const std::string& reply : replies) {
            const Reply answer(reply);
            EXPECT_EQ(answer.code, "31-7");
            EXPECT_EQ(answer.msg, "Parse Json Failed.");
            EXPECT_EQ(answer.data, nullptr);
        }
    }
    EXPECT_EQ(rowCount("VisitAccessGroup"), 1);
    EXPECT_EQ(doorGuidsOf(lobby), (std::vector<std::string>{"devA-door1"}));
}

// Every row of both group tables, in storage order, as one text.
std::string groupTables()
{
    std::string text;
    const std::pair<const char*, int> tables[] = {{"VisitAccessGroup", 4}, {"VisitAccessGroupDoor", 7}};
    for (const auto& table : tables) {
        RowKit::CSQLite3Recordset records;
        EXPECT_TRUE(database().execute(std::string("SELECT * FROM ") + table.first + " ORDER BY rowid", records));
        for (; !records.IsEOF(); records.Next()) {
            for (int column = 0; column < table.second; ++column) {
                text += records.GetString(column) + "|";
            }
            text += "\n";
        }
    }
    return text;
}

Reply remove(const std::vector<std::string>& guids)
{
    std::string list;
    for (const std::string& guid : guids) {
        list += (list.empty() ? "\"" : ", \"") + guid + "\"";
    }
    std::string reply;
    groupLogic().deleteAccessPointGroup(reply,
                                   R"({"deleteAccessPointGroupCondition": {"deleteAccessPointGroupIDList": [)" + list + "]}}");
    return Reply(reply);
}

// A write the database refuses part-way is stored not at all: the route answers the database
// failure and the groups and doors are as they were before it.
TEST_F(AccessPointGroupTest, AWriteRefusedPartWayAnswersTheDatabaseFailureAndLeavesTheEarlierGroups)
{
    const std::string lobby = addedGuid("Lobby", doorJson("devA", 1) + "," + doorJson("devA", 2));
    const std::string garage = addedGuid("Garage");
    const std::string threeDoors = doorJson("devB", 1) + "," + doorJson("devB", 2) + "," + doorJson("devB", 3);
    struct Case {
        const char* name;
        const char* operation;
        const char* table;
        const char* when;
        std::function<Reply()> write;
    };
    const std::vector<Case> cases = {
        {"add, group row", "INSERT", "VisitAccessGroup", "", [&] { return add("New", threeDoors); }},
        {"add, third door", "INSERT", "VisitAccessGroupDoor", "NEW.DoorNo = 3", [&] { return add("New", threeDoors); }},
        {"modify, group row", "UPDATE", "VisitAccessGroup", "", [&] { return modify(lobby, "Hall", threeDoors); }},
        {"modify, old doors", "DELETE", "VisitAccessGroupDoor", "", [&] { return modify(lobby, "Hall", threeDoors); }},
        {"modify, third door", "INSERT", "VisitAccessGroupDoor", "NEW.DoorNo = 3",
         [&] { return modify(lobby, "Hall", threeDoors); }},
        {"delete, second group", "DELETE", "VisitAccessGroup", "OLD.GroupName = 'Lobby'",
         [&] { return remove({garage, lobby}); }},
    };
    const std::string before = groupTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handlertest::RefusedWrites refused(c.operation, c.table, c.when);
        const Reply answer = c.write();
        EXPECT_EQ(answer.code, "0-5");
        EXPECT_EQ(answer.msg, "Save Test Failed.");
        EXPECT_EQ(answer.data, nullptr);
        EXPECT_EQ(groupTables(), before);
    }
    EXPECT_EQ(doorGuidsOf(lobby), (std::vector<std::string>{"devA-door1", "devA-door2"}));
}

TEST_F(AccessPointGroupTest, ModifyOfAnIdWithoutAGroupRowIsRefusedAndStoresNoDoors)
{
    addedGuid("Lobby", doorJson("devA", 1));
    const std::string before = groupTables();
    const std::string missing(32, 'e');
    const Reply answer = modify(missing, "Ghost", doorJson("devB", 2));
    EXPECT_EQ(answer.code, "31-3");
    EXPECT_EQ(answer.msg, "Input Parameters Is Invalid.access point group not found");
    EXPECT_EQ(answer.data, nullptr);
    EXPECT_TRUE(doorGuidsOf(missing).empty());
    EXPECT_EQ(groupTables(), before);
}

// The download and the list route read a group's doors while it is modified; they must see one
// whole door set, never none or two mixed.
class AccessPointGroupConcurrency : public AccessPointGroupTest {};

TEST_F(AccessPointGroupConcurrency, ConcurrentModificationsLeaveOneWholeDoorSet)
{
    const std::string guid = addedGuid("Lobby", doorJson("start", 1) + "," + doorJson("start", 2));
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    std::atomic<bool> writing{true};
    std::atomic<int> partialReads{0};
    std::thread reader([&] {
        while (writing) {
            std::vector<std::string> doors = doorGuidsOf(guid);
            if (doors.size() != 2 || doors[0].substr(0, doors[0].find('-')) != doors[1].substr(0, doors[1].find('-'))) {
                ++partialReads;
            }
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string device = "writer" + std::to_string(w);
            for (int round = 0; round < kRounds; ++round) {
                modify(guid, "Lobby", doorJson(device, 1) + "," + doorJson(device, 2));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    writing = false;
    reader.join();
    EXPECT_EQ(partialReads, 0);
    const std::vector<std::string> doors = doorGuidsOf(guid);
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(doors[0].substr(0, doors[0].find('-')), doors[1].substr(0, doors[1].find('-')));
}

}  // namespace
