// A group's doors change under its registered visitors, in process against framework-host's
// stateful controllers: the modify marks the visitors whose doors change, their controllers' lanes
// follow, and a later removal reaches every controller that may still hold one.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/FailStatusRecordSession.h"
#include "DatabaseSession/PermissionLedgerSession.h"
#include "DeviceModelKit.h"
#include "JSONStruct/DeviceNotifyRecords.h"
#include "Logic/AccessDownload/OberverNotifyManager.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AccessPointGroupLogic.h"
#include "PermissionDownloadKit.h"
#include "host/SimulatedDevice.h"

namespace {

using namespace downloadtest;
using support::eventually;
using Texts = std::vector<std::string>;
using Doors = std::vector<std::pair<std::string, int>>;  // (controller, door number)

visitorserver::VisitorAccessDownloadManager& groupChangeQueue()
{
    return Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
}

class GroupDoorChangeConcurrency : public DeviceModelFixture {
protected:
    void SetUp() override
    {
        DeviceModelFixture::SetUp();
        groupChangeQueue().start();
        for (const char* device : {"P1", "P2"}) {
            hostDevices->addDevice(device, "person");
        }
    }
    void TearDown() override
    {
        groupChangeQueue().stop();  // before the framework stand-in goes
        DeviceModelFixture::TearDown();
    }

    // Group `guid` with `doors`, stored as the add route stores it.
    void group(const std::string& guid, const Doors& doors)
    {
        addGroup(guid, guid);
        for (const auto& [device, door] : doors) {
            addDoor(guid, device, door);
        }
    }

    // The modify route for group `guid` with `doors` in place of its own; it must succeed.
    void modify(const std::string& guid, const Doors& doors)
    {
        std::string list;
        for (const auto& [device, door] : doors) {
            list += std::string(list.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                    device + "-" + std::to_string(door) + R"(", "objectName": "Door", "objectNo": )" +
                    std::to_string(door) + R"(, "objectType": 101})";
        }
        std::string reply;
        Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance().modifyAccessPointGroup(
            reply,
            R"({"visitAccessGroupModifyParam": {"name": ")" + guid +
                R"(", "description": "", "defaultGroup": 0, "objectModifyList": [)" + list + "]}}",
            guid);
        const protocol::JsonPtr answer(cJSON_Parse(reply.c_str()));
        std::string code;
        protocol::readTextMember(answer.get(), "code", code);
        EXPECT_EQ(code, "0-0") << reply;
    }

    // Registered visitor `id` (employee number `id`) in `groups`, put on its controllers.
    void registered(const std::string& id, const std::string& groups, const std::string& cardNo = "")
    {
        Visitor v;
        v.id = id;
        v.employeeNo = id;
        v.cardNo = cardNo;
        v.accessGroups = groups;
        addVisitor(v);
        EXPECT_TRUE(groupChangeQueue().addDownload(id, visitorserver::CMD_ADD));
    }

    // The visitor signs off: its status, then its removal queued, as the terminal's sign-off does.
    void signOff(const std::string& id)
    {
        ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = ?",
                                       {id}));
        EXPECT_TRUE(groupChangeQueue().addDownload(id, visitorserver::CMD_DELETE));
    }

    std::set<std::string> persons(const std::string& device)
    {
        const Texts held = listed(hostDevices->contents(device), "persons", "employeeNo");
        return {held.begin(), held.end()};
    }

    // The doors of person `employeeNo` on `device` ("" when it holds no such person).
    std::string doorRight(const std::string& device, const std::string& employeeNo)
    {
        const Texts numbers = listed(hostDevices->contents(device), "persons", "employeeNo");
        const Texts doors = listed(hostDevices->contents(device), "persons", "doorRight");
        for (size_t i = 0; i < numbers.size() && i < doors.size(); ++i) {
            if (numbers[i] == employeeNo) {
                return doors[i];
            }
        }
        return "";
    }

    static std::set<std::string> marked(const std::string& id)
    {
        std::set<std::string> devices;
        EXPECT_TRUE(visitorserver::PermissionLedgerSession::markedOf(devices, id));
        return devices;
    }

    static bool noFailures(const std::string& id)
    {
        std::vector<visitorserver::FailStatusRecordInfo> rows;
        return visitorserver::FailStatusRecordSession::queryByRecord(rows, id) && rows.empty();
    }

    void faults(const std::string& device, const std::string& body)
    {
        ASSERT_EQ(frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), device, body).status, 200);
    }
};

// V is in two groups that both name P1; U only in the one that drops P1. U loses P1 and both
// gain P2; V keeps P1, which its other group still names.
TEST_F(GroupDoorChangeConcurrency, AVisitorKeepsADoorThatAnotherOfItsGroupsStillNames)
{
    group("Hall", {{"P1", 1}});
    group("Lab", {{"P1", 1}});
    registered("V", "Hall;Lab");
    registered("U", "Hall");
    ASSERT_TRUE(eventually([&] { return persons("P1") == std::set<std::string>{"U", "V"}; }));

    modify("Hall", {{"P2", 1}});
    ASSERT_TRUE(eventually([&] { return persons("P2") == std::set<std::string>{"U", "V"}; }));
    ASSERT_TRUE(eventually([&] { return persons("P1") == std::set<std::string>{"V"}; }));
    // U's removal from P1 has ended once P1 is out of its ledger (its result was 1 before).
    EXPECT_TRUE(eventually([] { return recordDevices("U") == std::set<std::string>{"P2"}; }));
    EXPECT_EQ(recordDevices("V"), (std::set<std::string>{"P1", "P2"}));
    EXPECT_TRUE(eventually([] { return downloadResult("U") == 1 && downloadResult("V") == 1; }));
}

// A door added on P2 marks the group's visitor on P2 alone: P1's doors for it are unchanged, and
// its lane has nothing to compare ahead of later marks.
TEST_F(GroupDoorChangeConcurrency, ADoorChangeMarksItsVisitorsOnlyWhereTheirDoorsChange)
{
    group("Hall", {{"P1", 1}});
    registered("V", "Hall");
    ASSERT_TRUE(eventually([] { return downloadResult("V") == 1; }));
    groupChangeQueue().stop();  // the marks stay to be read

    modify("Hall", {{"P1", 1}, {"P2", 1}});
    EXPECT_EQ(marked("V"), std::set<std::string>{"P2"});
    modify("Hall", {{"P2", 1}});
    EXPECT_EQ(marked("V"), (std::set<std::string>{"P1", "P2"}));
}

// P1's lane has taken V's mark and read that P1 should hold V; V then moves to a group without
// P1, before the lane writes anything of P1 (which is then neither in V's groups, ledger nor
// failure rows). The change marks the pair again, so the lane's finish leaves a mark to compare.
TEST_F(GroupDoorChangeConcurrency, AChangeWhileALaneComparesThePairMarksItAgain)
{
    groupChangeQueue().stop();  // the lane's steps are taken by hand
    group("Hall", {{"P1", 1}});
    group("Lab", {{"P2", 1}});
    registered("V", "Hall");
    visitorserver::MarkedPair taken;
    bool found = false;
    ASSERT_TRUE(visitorserver::PermissionLedgerSession::firstMark(taken, found, "P1"));
    ASSERT_TRUE(found);

    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET AccessGroupGuid = 'Lab' WHERE VisitorRecordID = 'V'"));
    EXPECT_TRUE(groupChangeQueue().addDownload("V", visitorserver::CMD_BY_STATUS));
    ASSERT_TRUE(visitorserver::PermissionLedgerSession::unmark(taken));
    EXPECT_EQ(marked("V"), (std::set<std::string>{"P1", "P2"}));
}

// Door 2 of P1 leaves the group while door 1 stays: the visitor is sent again with door 1 alone.
TEST_F(GroupDoorChangeConcurrency, ADoorTakenOutOfAGroupLeavesTheOtherDoorsOfItsController)
{
    group("Hall", {{"P1", 1}, {"P1", 2}});
    registered("V", "Hall");
    ASSERT_TRUE(eventually([&] { return !doorRight("P1", "V").empty(); }));
    const std::string bothDoors = doorRight("P1", "V");

    modify("Hall", {{"P1", 1}});
    EXPECT_TRUE(eventually([&] { return doorRight("P1", "V") != bothDoors && !doorRight("P1", "V").empty(); }));
    EXPECT_EQ(doorRight("P1", "V"), "1");
    EXPECT_TRUE(eventually([] { return downloadResult("V") == 1; }));
}

// P1 refuses W1's card: W1's person is on P1 with an add failure there. P1 then leaves the
// group: P1 loses W1 (it may hold it, and has its failure row), P2 gains it, the row goes.
TEST_F(GroupDoorChangeConcurrency, AControllerThatRefusedPartOfAnAddLosesTheVisitorWhenItLeavesTheGroup)
{
    group("Hall", {{"P1", 1}});
    faults("P1", R"({"refuse": [{"command": 8204, "code": "23-6120"}]})");
    registered("W1", "Hall", "12345678");
    ASSERT_TRUE(eventually([] { return downloadResult("W1") == 3; }));
    ASSERT_EQ(persons("P1"), std::set<std::string>{"W1"});
    ASSERT_FALSE(noFailures("W1"));
    faults("P1", "{}");

    modify("Hall", {{"P2", 1}});
    EXPECT_TRUE(eventually([&] { return persons("P1").empty() && persons("P2") == std::set<std::string>{"W1"}; }));
    EXPECT_TRUE(eventually([] { return noFailures("W1") && downloadResult("W1") == 1; }));
    EXPECT_EQ(recordDevices("W1"), std::set<std::string>{"P2"});
}

// P1 held W1, went offline (W1's download again failed there) and is then removed: it keeps its
// ledger but counts for no result, so W1's sign-off ends with 1 and no failure row once P2 has
// lost W1.
TEST_F(GroupDoorChangeConcurrency, AControllerRemovedIsNoLongerOwedAVisitorsRemoval)
{
    group("Hall", {{"P1", 1}, {"P2", 1}});
    registered("W1", "Hall");
    ASSERT_TRUE(eventually([] { return downloadResult("W1") == 1; }));
    ASSERT_EQ(recordDevices("W1"), (std::set<std::string>{"P1", "P2"}));
    // What P1 holds is unknown (an add cut short), and P1 is offline when it is sent again.
    ASSERT_TRUE(database().execute("UPDATE PermissionLedger SET State = 'sending' WHERE DeviceGuid = 'P1'"));
    faults("P1", R"({"offline": true})");
    EXPECT_TRUE(groupChangeQueue().addDownload("W1", visitorserver::CMD_BY_STATUS));
    ASSERT_TRUE(eventually([] { return downloadResult("W1") == 2; }));

    auto removed = std::make_shared<protocol::DeviceRemovedNotifyData>();
    removed->guid = "P1";
    Keel::CSingleton<visitorserver::COberverNotifyManager>::Instance().updateNotify({"deviceRemoved", removed});
    EXPECT_EQ(recordDevices("W1"), (std::set<std::string>{"P1", "P2"}));

    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET DownloadResult = 0"));
    signOff("W1");
    EXPECT_TRUE(eventually([&] { return downloadResult("W1") == 1 && persons("P2").empty(); }));
    EXPECT_TRUE(noFailures("W1"));
}

// A sign-off reaches a controller that its group no longer names but that may still hold the
// visitor (its removal when the group changed failed): P1 loses W1 at its next removal.
TEST_F(GroupDoorChangeConcurrency, ASignOffReachesAControllerTheGroupNoLongerNames)
{
    group("Hall", {{"P1", 1}});
    registered("W1", "Hall");
    ASSERT_TRUE(eventually([&] { return persons("P1") == std::set<std::string>{"W1"}; }));

    faults("P1", R"({"offline": true})");
    modify("Hall", {{"P2", 1}});
    ASSERT_TRUE(eventually([&] { return persons("P2") == std::set<std::string>{"W1"}; }));
    ASSERT_TRUE(eventually([] { return !noFailures("W1") && downloadResult("W1") == 2; }));

    faults("P1", "{}");
    groupChangeQueue().loggedIn("P1");  // back online: its offline answer's back-off ends
    signOff("W1");
    EXPECT_TRUE(eventually([&] { return persons("P1").empty() && persons("P2").empty(); }));
    EXPECT_TRUE(eventually([] { return noFailures("W1") && downloadResult("W1") == 1; }));
    EXPECT_TRUE(recordDevices("W1").empty());
}

// Two visits of one person: the one stored last (R2) gives what the controller holds, also while
// its own add has not reached it (offline then). R1's sign-off sends nothing for the person, whose
// row passes to R2; once P1 is back R2's window and doors are on it and both results are 1.
TEST_F(GroupDoorChangeConcurrency, APersonStaysWhileAnotherVisitOfItShouldBeOnTheController)
{
    group("Hall", {{"P1", 1}});
    Visitor v;
    v.id = "R1";
    v.employeeNo = "E";
    v.accessGroups = "Hall";
    addVisitor(v);
    EXPECT_TRUE(groupChangeQueue().addDownload("R1", visitorserver::CMD_ADD));
    ASSERT_TRUE(eventually([&] { return persons("P1") == std::set<std::string>{"E"}; }));
    faults("P1", R"({"offline": true})");
    v.id = "R2";
    v.leaveTime = "2021-03-01T20:00:00+08:00";  // a window of its own
    addVisitor(v);
    EXPECT_TRUE(groupChangeQueue().addDownload("R2", visitorserver::CMD_ADD));
    ASSERT_TRUE(eventually([] { return downloadResult("R2") == 3; }));

    signOff("R1");
    EXPECT_TRUE(eventually([] { return recordDevices("R1").empty() && downloadResult("R1") == 1; }));
    EXPECT_EQ(recordDevices("R2"), std::set<std::string>{"P1"});
    faults("P1", "{}");
    groupChangeQueue().loggedIn("P1");
    EXPECT_TRUE(eventually([] { return downloadResult("R2") == 1; }));
    EXPECT_EQ(persons("P1"), std::set<std::string>{"E"});
}

}  // namespace
