// What the ledger says around a lane's exchange and after the writes that make it unknown (the
// desk's push, "deviceRemoved"), read right after the step, against framework-host's stateful
// controllers in process.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/PermissionLedgerSession.h"
#include "DeviceModelKit.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

namespace {

using namespace downloadtest;
using visitorserver::PermissionLedgerSession;
using Texts = std::vector<std::string>;

const char kPersonNo[] = "1000000001";

class LedgerWritesConcurrency : public DeviceModelFixture {
protected:
    static visitorserver::VisitorAccessDownloadManager& lanes()
    {
        return Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    }

    // A person controller `device` with door 1 in group G1, and visitor `id` of `employeeNo` with
    // card `cardNo` in G1.
    void controllerWithVisitor(const std::string& device, const std::string& id, const std::string& employeeNo,
                               const std::string& cardNo)
    {
        hostDevices->addDevice(device, "person");
        addGroup("G1", "Lobby");
        addDoor("G1", device, 1);
        addVisitor(visitor(id, employeeNo, cardNo));
    }

    static Visitor visitor(const std::string& id, const std::string& employeeNo, const std::string& cardNo)
    {
        Visitor v;
        v.id = id;
        v.employeeNo = employeeNo;
        v.cardNo = cardNo;
        v.accessGroups = "G1";
        return v;
    }

    // The pair's ledger state ("" without a row) and whether it is marked.
    static std::string stateOf(const std::string& device, const std::string& id)
    {
        visitorserver::LedgerRow row;
        bool found = false;
        std::set<std::string> marked;
        EXPECT_TRUE(PermissionLedgerSession::query(row, found, device, id));
        EXPECT_TRUE(PermissionLedgerSession::markedOf(marked, id));
        return (found ? row.State : std::string("none")) + (marked.count(device) != 0 ? ", marked" : "");
    }

    Texts persons(const std::string& device) { return listed(hostDevices->contents(device), "persons", "employeeNo"); }
};

// Visit V1 of a person is on D; her second visit V2 (the same person, a card of its own) is added,
// and D refuses the person add after the add's deletes went out: D has lost her person, and right
// after that step V1's row says so (unknown, marked), not "held".
TEST_F(LedgerWritesConcurrency, AnAddThatFailsAfterItsDeletesLeavesTheRowsUnderItsPersonUnknown)
{
    controllerWithVisitor("D", "V1", kPersonNo, "1111");
    downloadNow("V1", visitorserver::CMD_ADD);
    ASSERT_EQ(stateOf("D", "V1"), "held");
    addVisitor(visitor("V2", kPersonNo, "2222"));
    ASSERT_EQ(frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), "D",
                                                  R"({"refuse": [{"command": 8201, "code": "23-6200"}]})")
                  .status,
              200);

    ASSERT_TRUE(lanes().addDownload("V2", visitorserver::CMD_ADD));
    EXPECT_TRUE(lanes().stepLane("D"));  // V2's add: its person delete went out, its person add was refused
    EXPECT_EQ(failureOf("V2", "D"), "0 23-6200 1");
    EXPECT_EQ(persons("D"), Texts{});
    EXPECT_EQ(stateOf("D", "V1"), "sending, marked");
}

// Two visits of one person on D: V1 (group G1) and the later V2 (group G2), who holds the person.
// V1 signs off and D leaves G2 before either lane step: V1's removal takes the person off D (no
// visit should hold it there now), and right after it V2's row says it may not be there. D is
// named by G2 again: D holds V2 once the lane has run.
TEST_F(LedgerWritesConcurrency, ARemovalMakesTheRowsOfTheKeysItDeletesUnknown)
{
    controllerWithVisitor("D", "V1", kPersonNo, "1111");
    addGroup("G2", "Lab");
    addDoor("G2", "D", 1);
    Visitor v2 = visitor("V2", kPersonNo, "2222");
    v2.accessGroups = "G2";
    addVisitor(v2);
    downloadNow("V1", visitorserver::CMD_ADD);
    downloadNow("V2", visitorserver::CMD_ADD);
    ASSERT_EQ(stateOf("D", "V2"), "held");
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = 'V1'"));
    ASSERT_TRUE(lanes().addDownload("V1", visitorserver::CMD_DELETE));
    ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor WHERE AccessGroupGuid = 'G2'"));
    ASSERT_TRUE(lanes().addDownload("V2", visitorserver::CMD_BY_STATUS));

    EXPECT_TRUE(lanes().stepLane("D"));  // V1's removal
    EXPECT_EQ(persons("D"), Texts{});
    EXPECT_EQ(stateOf("D", "V2"), "sending, marked");

    addDoor("G2", "D", 1);
    downloadNow("V2", visitorserver::CMD_BY_STATUS);
    EXPECT_EQ(persons("D"), Texts{kPersonNo});
    EXPECT_EQ(downloadResult("V2"), 1);
}

// D holds visitor R and is emptied under its old id without a login (reset, replaced): the desk's
// push sends R again, whatever the ledger says.
TEST_F(LedgerWritesConcurrency, TheDesksPushSendsTheRecordAgainWhateverTheLedgerSays)
{
    controllerWithVisitor("D", "R", kPersonNo, "1111");
    downloadNow("R", visitorserver::CMD_ADD);
    ASSERT_EQ(stateOf("D", "R"), "held");
    hostDevices->addDevice("D", "person");

    ASSERT_TRUE(lanes().pushDownload("R"));
    settleLanes();
    EXPECT_EQ(persons("D"), Texts{kPersonNo});
    EXPECT_EQ(downloadResult("R"), 1);
}

// R is on Y only, but D still holds her employee number for a visit an import took away: R shows
// 2. D is removed ("deviceRemoved"): it counts no more, and R shows 1 at once.
TEST_F(LedgerWritesConcurrency, ADeviceRemovedJudgesAgainTheRecordsOfTheNumbersItHolds)
{
    controllerWithVisitor("Y", "R", kPersonNo, "1111");
    hostDevices->addDevice("D", "person");
    insertRow("PermissionLedger", {{"DeviceGuid", "D"}, {"VisitorRecordID", "gone"}, {"EmployeeNo", kPersonNo},
                                   {"CardNo", ""}, {"State", "held"}});
    downloadNow("R", visitorserver::CMD_ADD);
    ASSERT_EQ(persons("Y"), Texts{kPersonNo});
    ASSERT_EQ(downloadResult("R"), 2);

    lanes().deviceRemoved("D");
    EXPECT_EQ(downloadResult("R"), 1);
}

}  // namespace
