// The lanes and the permission route that feeds them: a caller that marks a record never waits
// for a lane, a change made while an add is in flight ends with the removal, stop gives up the
// exchange in flight, whose pair is compared again at the next start, and the record's result and
// notification cover all its controllers.

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/PermissionLogic.h"
#include "PermissionDownloadKit.h"
#include "keel/LogCapture.h"

namespace {

using namespace downloadtest;
using visitorserver::VisitorAccessDownloadManager;
using Commands = std::vector<int>;

VisitorAccessDownloadManager& downloadManager()
{
    return Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
}

// Device D reaches door 1 of group G1; every visitor of the tests is in G1.
class PermissionDownloadQueueConcurrency : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        downloadManager().start();
        addGroup("G1", "Lobby");
        addDoor("G1", "D", 1);
    }
    void TearDown() override
    {
        gate.open();
        downloadManager().stop();  // before the framework stand-in goes
        DownloadFixture::TearDown();
    }

    // Device D, whose first exchange waits for the gate.
    void gatedDevice()
    {
        SimDevice sim;
        sim.userInfo = "true";
        sim.batch = [this](const protocol::BatchPassThroughReq& request, size_t index) {
            gate.pass();
            return plainAnswer(request, "B" + std::to_string(index));
        };
        framework->addDevice("D", sim);
    }

    void addVisitors(const std::vector<std::string>& ids, const std::string& status = "registered")
    {
        for (const std::string& id : ids) {
            Visitor v;
            v.id = id;
            v.employeeNo = "E-" + id;  // a person of its own: no visit keeps what another's removal takes
            v.registerStatus = status;
            v.accessGroups = "G1";
            addVisitor(v);
        }
    }

    static int rowCount(const char* table)
    {
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute(std::string("SELECT COUNT(*) FROM ") + table, rows));
        return rows.IsEOF() ? -1 : rows.GetInt(0);
    }

    std::vector<std::string> notifiedGuids(size_t n)
    {
        std::vector<std::string> guids;
        for (const Notified& notified : notifications(n)) {
            guids.push_back(notified.guid);
        }
        return guids;
    }

    Gate gate;
};

// Marking (also through the permission route) returns while a lane's exchange is held; a sign-off
// made while the add is in flight ends with the removal, and each asked-for download is notified
// once its pairs were compared.
TEST_F(PermissionDownloadQueueConcurrency, MarkingNeverWaitsAndAChangeDuringAnAddEndsWithTheRemoval)
{
    gatedDevice();
    addVisitors({"A", "B"});
    EXPECT_TRUE(downloadManager().addDownload("A", visitorserver::CMD_ADD));
    ASSERT_TRUE(eventually([this] { return !framework->exchanges("D").empty(); }));  // A's add in flight

    std::string reply;
    Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
        reply, R"({"downloadPermissionInfo": {"visitorRecordList": ["B"]}})");
    EXPECT_EQ(handlertest::Reply(reply).code, "0-0");
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = 'A'"));
    EXPECT_TRUE(downloadManager().addDownload("A", visitorserver::CMD_DELETE));
    EXPECT_EQ(downloadResult("A"), 0);  // still in flight

    gate.open();
    ASSERT_TRUE(eventually([] { return downloadResult("B") == 1 && downloadResult("A") == 1; }));
    EXPECT_TRUE(recordDevices("A").empty());
    const std::vector<std::string> guids = notifiedGuids(3);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), "A"), 2);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), "B"), 1);
    // A's add, then A's removal before B's add (marked earlier than A's sign-off: a visitor who
    // left goes before the adds that wait; B had no card number, the push gave it one as a live
    // registration would).
    EXPECT_EQ(framework->commands("D"), (Commands{8200, 8201, 8200, 8203, 8200, 8201, 8204}));
    EXPECT_EQ(recordDevices("B"), std::set<std::string>{"D"});
}

// The same record asked for twice before its lane runs: the marks coalesce, one comparison,
// one notification each.
TEST_F(PermissionDownloadQueueConcurrency, TheSameRecordAskedForTwiceIsComparedOnce)
{
    SimDevice sim;
    sim.userInfo = "true";
    framework->addDevice("D", sim);
    addVisitors({"R"});
    downloadManager().stop();
    EXPECT_TRUE(downloadManager().addDownload("R", visitorserver::CMD_ADD));
    EXPECT_TRUE(downloadManager().addDownload("R", visitorserver::CMD_BY_STATUS));
    downloadManager().start();
    EXPECT_EQ(notifiedGuids(2), (std::vector<std::string>{"R", "R"}));
    EXPECT_EQ(framework->commands("D"), (Commands{8200, 8201}));  // one add: delete, then add
}

// stop does not wait for the exchange in flight: the pair is neither notified nor judged, its
// ledger says "sending" and its mark stays; the next start sends the whole add again.
TEST_F(PermissionDownloadQueueConcurrency, StopGivesUpTheExchangeInFlightWhichRunsAgainAtTheNextStart)
{
    gatedDevice();
    addVisitors({"A"});
    EXPECT_TRUE(downloadManager().addDownload("A", visitorserver::CMD_ADD));
    ASSERT_TRUE(eventually([this] { return !framework->exchanges("D").empty(); }));  // A's exchange in flight

    Keel::LogCapture log;
    downloadManager().stop();  // returns with D's exchange still held by the gate
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn,
                        "Download lanes stopped with an exchange still in flight; it is let go with the IPC link."));
    gate.open();
    downloadManager().release();
    EXPECT_TRUE(host.handler.Events("notify").empty());
    EXPECT_EQ(downloadResult("A"), 0);
    EXPECT_EQ(handlertest::columnOf("PermissionLedger", "VisitorRecordID", "A", "State"), "sending");
    EXPECT_EQ(rowCount("FailStatusRecord"), 0);

    const size_t sent = framework->commands("D").size();
    downloadManager().start();
    EXPECT_EQ(notifiedGuids(1), (std::vector<std::string>{"A"}));
    ASSERT_TRUE(eventually([] { return downloadResult("A") == 1; }));
    EXPECT_EQ(framework->commands("D").size(), sent + 2);  // the whole add again
    EXPECT_EQ(handlertest::columnOf("PermissionLedger", "VisitorRecordID", "A", "State"), "held");
}

// A record without any device: the notification says 3 at once, and so does its DownloadResult.
TEST_F(PermissionDownloadQueueConcurrency, ARecordWithoutDevicesEndsWithResult3)
{
    Visitor v;
    v.id = "R";
    addVisitor(v);  // no group, and no default group
    EXPECT_TRUE(downloadManager().addDownload("R", visitorserver::CMD_ADD));
    const auto sent = notifications(1);
    EXPECT_EQ(sent.at(0).result, 3);
    EXPECT_EQ(sent.at(0).accessgroup, "");
    EXPECT_TRUE(eventually([] { return downloadResult("R") == 3; }));
}

// A start judges again what no lane will compare: a record left at 0 with no mark, though a
// download was asked for it (a step cut after it showed 0), or one showing 2 with nothing left to
// compare; a record never asked for keeps its 0.
TEST_F(PermissionDownloadQueueConcurrency, AStartJudgesAgainAResultNothingWillCompare)
{
    downloadManager().stop();
    addVisitors({"asked", "failed", "never"}, "signOff");
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET DownloadResult = CASE VisitorRecordID WHEN 'failed' "
                                   "THEN 2 ELSE 0 END"));
    ASSERT_TRUE(database().execute("INSERT INTO PermissionNotice (VisitorRecordID, Result) VALUES ('asked', 1)"));
    downloadManager().start();
    EXPECT_EQ(downloadResult("asked"), 1);
    EXPECT_EQ(downloadResult("failed"), 1);
    EXPECT_EQ(downloadResult("never"), 0);
}

// A record without groups takes the default group, which is written into the record.
TEST_F(PermissionDownloadQueueConcurrency, ARecordWithoutGroupsTakesTheDefaultGroup)
{
    SimDevice sim;
    sim.userInfo = "true";
    framework->addDevice("D", sim);
    addGroup("G2", "Default", 1);
    addDoor("G2", "D", 2);
    Visitor v;
    v.id = "R";
    addVisitor(v);
    EXPECT_TRUE(downloadManager().addDownload("R", visitorserver::CMD_ADD));
    EXPECT_EQ(notifications(1).at(0).accessgroup, "Default");
    ASSERT_TRUE(eventually([] { return downloadResult("R") == 1; }));
    EXPECT_EQ(handlertest::columnOf("VisitorRecord", "VisitorRecordID", "R", "AccessGroupGuid"), "G2");
    EXPECT_EQ(member(framework->firstOf("D", 8201).batchSendDataList.at(0).inBuffer, "UserInfo", "doorRight"), "2");
}

// A removal goes to every controller that may hold the record (its ledger), whatever its groups
// say now, and by the ledger's keys; a controller that never got it is sent nothing.
TEST_F(PermissionDownloadQueueConcurrency, ARemovalGoesWhereTheLedgerSaysTheRecordMayBe)
{
    SimDevice sim;
    sim.userInfo = "true";
    framework->addDevice("D", sim);
    framework->addDevice("X", sim);
    addVisitors({"S"});
    EXPECT_TRUE(downloadManager().addDownload("S", visitorserver::CMD_ADD));
    ASSERT_TRUE(eventually([] { return downloadResult("S") == 1; }));
    // X held it under a number the record no longer has; D is out of its group now.
    handlertest::insertRow("PermissionLedger", {{"DeviceGuid", "X"}, {"VisitorRecordID", "S"},
                                                {"EmployeeNo", "E-old"}, {"State", "held"}});
    ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff'"));
    EXPECT_TRUE(downloadManager().addDownload("S", visitorserver::CMD_DELETE));
    ASSERT_TRUE(eventually([] { return recordDevices("S").empty() && downloadResult("S") == 1; }));
    EXPECT_EQ(framework->commands("D"), (Commands{8200, 8201, 8200}));
    EXPECT_EQ(framework->commands("X"), (Commands{8200}));
    EXPECT_EQ(framework->firstOf("X", 8200).batchSendDataList.at(0).inBuffer, "E-old");
}

// Three devices ending 1, 3, 1: one notification with 2, DownloadResult 2; the failed device's
// row stays, the others' earlier rows go.
TEST_F(PermissionDownloadQueueConcurrency, MixedDeviceOutcomesGiveResult2)
{
    struct Case {
        const char* record;
        std::vector<const char*> cardCodes;  // one device each
        int result;
    };
    const Case cases[] = {
        {"R1", {"0-0", "1-2", "0-0"}, 2},
        {"R2", {"0-0", "0-0", "0-0"}, 1},
        {"R3", {"1-2", "1-2", "1-2"}, 3},
    };
    size_t notified = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        for (size_t i = 0; i < c.cardCodes.size(); ++i) {
            const std::string device = std::string(c.record) + "-D" + std::to_string(i);
            SimDevice sim;
            sim.userInfo = "true";
            sim.itemCodes[8204] = c.cardCodes[i];
            framework->addDevice(device, sim);
            addDoor("G1", device, 1);
            addFailure(c.record, device, 0, visitorserver::CMD_ADD);
        }
        Visitor v;
        v.id = c.record;
        v.employeeNo = std::string("E-") + c.record;  // visitors of their own numbers
        v.cardNo = std::string("C-") + c.record;
        v.accessGroups = "G1";
        addVisitor(v);

        EXPECT_TRUE(downloadManager().addDownload(c.record, visitorserver::CMD_ADD));
        const auto sent = notifications(++notified);
        ASSERT_EQ(sent.size(), notified);
        EXPECT_EQ(sent.back().guid, c.record);
        EXPECT_EQ(sent.back().result, c.result);
        EXPECT_TRUE(eventually([&] { return downloadResult(c.record) == c.result; }));
        for (size_t i = 0; i < c.cardCodes.size(); ++i) {
            const std::string device = std::string(c.record) + "-D" + std::to_string(i);
            const bool failed = std::string(c.cardCodes[i]) != "0-0";
            EXPECT_EQ(failureOf(c.record, device), failed ? "1 1-2 1" : "") << device;
        }
    }
    EXPECT_EQ(host.handler.Events("notify").size(), notified);  // one per record
}

// The permission route asks for each id and answers 0-0: the registered records are put on the
// controller (each with the card number the push gave it, as a live registration would), the one
// signed off (never sent there) is sent nothing.
TEST_F(PermissionDownloadQueueConcurrency, ThePermissionRouteAsksForEachId)
{
    SimDevice sim;
    sim.userInfo = "true";
    framework->addDevice("D", sim);
    addVisitors({"A", "C"});
    addVisitors({"B"}, "signOff");

    std::string reply;
    Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
        reply, R"({"downloadPermissionInfo": {"visitorRecordList": ["A", "B", "C"]}})");
    const handlertest::Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    EXPECT_EQ(answer.data, nullptr);

    std::vector<std::string> guids = notifiedGuids(3);
    std::sort(guids.begin(), guids.end());
    EXPECT_EQ(guids, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(eventually([] { return downloadResult("C") == 1 && downloadResult("A") == 1; }));
    EXPECT_EQ(downloadResult("B"), 1);
    EXPECT_EQ(framework->commands("D"), (Commands{8203, 8200, 8201, 8204, 8203, 8200, 8201, 8204}));
}

}  // namespace
