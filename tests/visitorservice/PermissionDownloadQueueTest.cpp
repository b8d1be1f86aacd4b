// The download queue and its manager thread, and the permission route that feeds it: records
// are downloaded one after the other in queue order, a caller of addDownload never waits for the
// record in progress, every queued item is stored until its record has ended, and stop gives up
// the record in progress, which runs again at the next start.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/DownloadQueueSession.h"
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

    // The record ids of the stored queue, oldest first.
    std::vector<std::string> storedQueue()
    {
        std::vector<visitorserver::DownloadQueueRow> rows;
        EXPECT_TRUE(visitorserver::DownloadQueueSession::queryAll(rows));
        std::vector<std::string> ids;
        for (const auto& row : rows) {
            ids.push_back(row.VisitorRecordID);
        }
        return ids;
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

// Queuing (also through the permission route) returns while a record's devices are held;
// the records then end in the order they were queued.
TEST_F(PermissionDownloadQueueConcurrency, QueuingNeverWaitsForTheRecordInProgressAndRecordsEndInOrder)
{
    gatedDevice();
    addVisitors({"A", "B", "C", "D"});
    downloadManager().addDownload("A", visitorserver::CMD_ADD);
    ASSERT_TRUE(eventually([this] { return !framework->exchanges("D").empty(); }));  // A is in progress

    downloadManager().addDownload("B", visitorserver::CMD_ADD);
    std::string reply;
    Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
        reply, R"({"downloadPermissionInfo": {"visitorRecordList": ["C", "D"]}})");
    EXPECT_EQ(handlertest::Reply(reply).code, "0-0");
    EXPECT_EQ(downloadManager().queuedCount(), 3u);
    EXPECT_EQ(downloadResult("A"), 0);  // still in progress
    EXPECT_EQ(storedQueue(), (std::vector<std::string>{"A", "B", "C", "D"}));

    gate.open();
    EXPECT_EQ(notifiedGuids(4), (std::vector<std::string>{"A", "B", "C", "D"}));
    ASSERT_TRUE(eventually([] { return downloadResult("D") == 1; }));
    for (const char* id : {"A", "B", "C"}) {
        EXPECT_EQ(downloadResult(id), 1) << id;
    }
    EXPECT_TRUE(eventually([this] { return storedQueue().empty(); }));
}

// The same record twice: both downloads run, the second after the first.
TEST_F(PermissionDownloadQueueConcurrency, TheSameRecordQueuedTwiceIsDownloadedTwiceInOrder)
{
    SimDevice sim;
    sim.userInfo = "true";
    framework->addDevice("D", sim);
    addVisitors({"R"}, "signOff");  // a removal reaches the doors of a record no longer registered
    downloadManager().stop();
    downloadManager().addDownload(visitorserver::DownloadQueueItem{"R", visitorserver::CMD_ADD});
    downloadManager().addDownload("R", visitorserver::CMD_DELETE);
    EXPECT_EQ(downloadManager().queuedCount(), 2u);
    downloadManager().start();

    EXPECT_EQ(notifiedGuids(2), (std::vector<std::string>{"R", "R"}));
    ASSERT_TRUE(eventually([this] { return framework->commands("D").size() == 3; }));
    EXPECT_EQ(framework->commands("D"), (Commands{8200, 8201, 8200}));  // the add, then the delete
}

// stop does not wait for the exchange in flight: the record in progress is given up without a
// notification or a result, and it and the records still queued stay stored; the next start
// queues them again, in their order, and they end and leave the stored queue. The stored queue
// is no download failure and does not narrow the delete to "failed" devices.
TEST_F(PermissionDownloadQueueConcurrency, StopGivesUpTheRecordInProgressWhichRunsAgainAtTheNextStart)
{
    gatedDevice();
    SimDevice plain;
    plain.userInfo = "true";
    framework->addDevice("E", plain);
    addDoor("G1", "E", 1);
    addVisitors({"A"}, "signOff");
    addVisitors({"B"});
    downloadManager().addDownload("A", visitorserver::CMD_DELETE);
    downloadManager().addDownload("B", visitorserver::CMD_ADD);
    ASSERT_TRUE(eventually([this] { return !framework->exchanges("D").empty(); }));  // A's exchange in flight

    Keel::LogCapture log;
    downloadManager().stop();  // returns with D's exchange still held by the gate
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn,
                        "Download manager stopped with an exchange still in flight; it is let go with the IPC link."));
    EXPECT_EQ(downloadManager().queuedCount(), 0u);
    gate.open();
    downloadManager().release();
    EXPECT_TRUE(host.handler.Events("notify").empty());
    EXPECT_EQ(downloadResult("A"), 0);
    EXPECT_EQ(storedQueue(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(rowCount("FailStatusRecord"), 0);

    const size_t sentToE = framework->commands("E").size();
    downloadManager().start();
    EXPECT_EQ(notifiedGuids(2), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(eventually([] { return downloadResult("B") == 1; }));
    EXPECT_EQ(downloadResult("A"), 1);
    EXPECT_EQ(framework->commands("E").size(), sentToE + 3);  // A's delete reached E too, then B's add
    EXPECT_TRUE(eventually([this] { return storedQueue().empty(); }));
}

// A record without any device: the notification says 3 at once, and so does its DownloadResult.
TEST_F(PermissionDownloadQueueConcurrency, ARecordWithoutDevicesEndsWithResult3)
{
    Visitor v;
    v.id = "R";
    addVisitor(v);  // no group, and no default group
    downloadManager().addDownload("R", visitorserver::CMD_ADD);
    const auto sent = notifications(1);
    EXPECT_EQ(sent.at(0).result, 3);
    EXPECT_EQ(sent.at(0).accessgroup, "");
    EXPECT_TRUE(eventually([] { return downloadResult("R") == 3; }));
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
    downloadManager().addDownload("R", visitorserver::CMD_ADD);
    EXPECT_EQ(notifications(1).at(0).accessgroup, "Default");
    ASSERT_TRUE(eventually([] { return downloadResult("R") == 1; }));
    EXPECT_EQ(handlertest::columnOf("VisitorRecord", "VisitorRecordID", "R", "AccessGroupGuid"), "G2");
    EXPECT_EQ(member(framework->firstOf("D", 8201).batchSendDataList.at(0).inBuffer, "UserInfo", "doorRight"), "2");
}

// A registered record's delete goes only where an earlier delete of it failed, and never to a
// controller its groups name now (R: X, which left its group, but not E, which is in it again).
// A record no longer registered loses every controller of its groups and every one that may hold
// it, whatever its failure rows (S: D and E of its group and X, where an add was sent earlier).
TEST_F(PermissionDownloadQueueConcurrency, ADeleteGoesOnlyWhereAnEarlierDeleteFailedWhileTheRecordIsRegistered)
{
    SimDevice sim;
    sim.userInfo = "true";
    framework->addDevice("D", sim);
    framework->addDevice("E", sim);
    framework->addDevice("X", sim);
    addDoor("G1", "E", 1);
    addVisitors({"R"});
    addVisitors({"S"}, "signOff");
    addFailure("R", "E", 1, visitorserver::CMD_DELETE);
    addFailure("R", "X", 1, visitorserver::CMD_DELETE);
    addFailure("S", "E", 1, visitorserver::CMD_DELETE);
    ASSERT_TRUE(database().execute("INSERT INTO VisitorRecordDevice VALUES ('S', 'X'), ('S', 'D')"));

    downloadManager().addDownload("R", visitorserver::CMD_DELETE);
    downloadManager().addDownload("S", visitorserver::CMD_DELETE);
    ASSERT_EQ(notifications(2).size(), 2u);
    ASSERT_TRUE(eventually([] { return downloadResult("S") == 1; }));
    EXPECT_EQ(framework->commands("D"), (Commands{8200}));        // S only
    EXPECT_EQ(framework->commands("E"), (Commands{8200}));        // S only: R's groups name E
    EXPECT_EQ(framework->commands("X"), (Commands{8200, 8200}));  // R and S
    EXPECT_EQ(failureOf("R", "X"), "");  // the delete succeeded this time
    EXPECT_NE(failureOf("R", "E"), "");  // still owed, so R is not counted as done
    EXPECT_EQ(downloadResult("R"), 2);
    EXPECT_EQ(failureOf("S", "E"), "");
    EXPECT_EQ(recordDevices("S"), std::set<std::string>{});  // the removals took S out of every set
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
        v.cardNo = "C1";
        v.accessGroups = "G1";
        addVisitor(v);

        downloadManager().addDownload(c.record, visitorserver::CMD_ADD);
        const auto sent = notifications(++notified);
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

// The permission route queues each id with "by status" in request order and answers 0-0.
TEST_F(PermissionDownloadQueueConcurrency, ThePermissionRouteQueuesEachIdByStatus)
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

    EXPECT_EQ(notifiedGuids(3), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(eventually([] { return downloadResult("C") == 1; }));
    // A and C registered: modified (delete, then add); B signed off: deleted (no card, no card delete).
    EXPECT_EQ(framework->commands("D"), (Commands{8200, 8201, 8200, 8200, 8201}));
}

}  // namespace
