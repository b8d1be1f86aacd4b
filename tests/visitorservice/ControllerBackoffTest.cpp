// A controller that does not answer in time: its lane judges the later records at once with their
// failure row, while the other lanes put them on their controllers; when it logs in, or its
// back-off ends, its lane compares again every pair it missed, and each record's result covers all
// its controllers. A late controller holds up neither the others nor its own order.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "PermissionDownloadKit.h"
#include "Task/AccessLoginTask.h"
#include "keel/Clock.h"
#include "keel/LogCapture.h"

namespace {

using namespace downloadtest;
using visitorserver::VisitorAccessDownloadManager;
using Commands = std::vector<int>;
using Ids = std::vector<std::string>;

VisitorAccessDownloadManager& downloads()
{
    return Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
}

SimDevice answering()
{
    SimDevice sim;
    sim.userInfo = "true";
    return sim;
}

SimDevice silent()
{
    SimDevice sim = answering();
    sim.capabilityCode = "67-1015";  // the framework's time-out of the capability query
    return sim;
}

class ControllerBackoffConcurrency : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        downloads().start();
        addGroup("G1", "Lobby");
    }
    void TearDown() override
    {
        gate.open();
        downloads().stop();  // before the framework stand-in goes
        DownloadFixture::TearDown();
    }

    void device(const std::string& guid, const SimDevice& sim)
    {
        framework->addDevice(guid, sim);
        addDoor("G1", guid, 1);
    }

    // Registered visitors of G1 whose window is today's (no visit or leave time).
    static void addVisitors(const Ids& ids)
    {
        for (const std::string& id : ids) {
            Visitor v;
            v.id = id;
            v.employeeNo = "E" + id;
            v.accessGroups = "G1";
            v.visitTime = "";
            v.leaveTime = "";
            addVisitor(v);
        }
    }

    // The notifications after the first `from`, as "<guid> <result>", once there are `n` in all.
    std::vector<std::string> notified(size_t from, size_t n)
    {
        const std::vector<Notified> sent = notifications(n);
        std::vector<std::string> out;
        for (size_t i = from; i < sent.size(); ++i) {
            out.push_back(sent[i].guid + " " + std::to_string(sent[i].result));
        }
        return out;
    }

    // The records whose person was added on the device, in the order of the adds.
    std::vector<std::string> personsAdded(const std::string& device) const
    {
        std::vector<std::string> out;
        for (const Exchange& exchange : framework->exchanges(device)) {
            if (exchange.request.command == 8201 && !exchange.request.batchSendDataList.empty()) {
                const std::string& id = exchange.request.batchSendDataList.front().id;
                out.push_back(id.substr(0, id.find('#')));
            }
        }
        return out;
    }

    static int failureRows()
    {
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute("SELECT COUNT(*) FROM FailStatusRecord", rows));
        return rows.IsEOF() ? -1 : rows.GetInt(0);
    }

    Gate gate;
};

// Two silent controllers beside an answering one: only the first record asks each of them; the
// later ones store their time-out row at once. Each login brings that controller what it missed,
// and the records' results become 1 only when no failure row of theirs is left.
TEST_F(ControllerBackoffConcurrency, ASilentControllerIsSkippedAndGetsWhatItMissedAtItsLogin)
{
    Keel::ScopedTestClock clock;  // no back-off ends by itself here
    device("FAST", answering());
    device("S1", silent());
    device("S2", silent());
    addVisitors({"A", "B", "C"});
    for (const char* id : {"A", "B", "C"}) {
        EXPECT_TRUE(downloads().addDownload(id, visitorserver::CMD_ADD));
    }
    std::vector<std::string> first = notified(0, 3);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"A 2", "B 2", "C 2"}));
    EXPECT_EQ(personsAdded("FAST"), (Ids{"A", "B", "C"}));
    for (const char* slow : {"S1", "S2"}) {
        EXPECT_EQ(framework->capabilityQueries(slow), 1) << slow;
        EXPECT_TRUE(framework->commands(slow).empty()) << slow;
        for (const char* id : {"A", "B", "C"}) {
            EXPECT_EQ(failureOf(id, slow), "0 67-1015 1") << id << " " << slow;
        }
    }

    // S1's login: its lane adds what it missed; the results stay 2 (S2 still failed), so nothing
    // is notified again.
    framework->addDevice("S1", answering());
    visitorserver::CAccessLoginTask(std::string("S1")).Exec();
    EXPECT_TRUE(eventually([this] { return personsAdded("S1").size() == 3; }));
    EXPECT_EQ(framework->commands("FAST").size(), 6u);  // FAST's pairs are not compared again
    EXPECT_EQ(failureOf("A", "S1"), "");

    framework->addDevice("S2", answering());
    visitorserver::CAccessLoginTask(std::string("S2")).Exec();
    std::vector<std::string> last = notified(3, 6);
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{"A 1", "B 1", "C 1"}));
    EXPECT_EQ(personsAdded("S2").size(), 3u);
    EXPECT_TRUE(eventually([] { return downloadResult("C") == 1; }));
    EXPECT_EQ(downloadResult("A"), 1);
    EXPECT_EQ(failureRows(), 0);
}

// Without a login: at the back-off's end the missed record is compared again; a controller still
// silent gets a back-off twice as long, during which later records are judged at once; at its end
// the controller, answering now, gets every record it missed. An unchanged result is not notified
// again.
TEST_F(ControllerBackoffConcurrency, ABackOffEndsByItselfAndGrowsWhileTheControllerStaysSilent)
{
    Keel::ScopedTestClock clock;
    Keel::LogCapture log;
    const int64_t first = visitorserver::CPermissionLane::firstBackoffMs();
    device("FAST", answering());
    device("SLOW", silent());
    addVisitors({"A", "B"});
    EXPECT_TRUE(downloads().addDownload("A", visitorserver::CMD_ADD));
    EXPECT_EQ(notified(0, 1), (std::vector<std::string>{"A 2"}));

    clock.advance(first);  // the first back-off ends: A is compared again, and SLOW is still silent
    EXPECT_TRUE(eventually([this] { return framework->capabilityQueries("SLOW") == 2; }));
    // The second back-off starts when the lane has read the time-out, not when the query arrived.
    EXPECT_TRUE(eventually([&] {
        return log.has(Keel::LogLevel::Warn, "Device[SLOW] did not answer in time [67-1015]; its pairs are judged "
                                             "without it for [" + std::to_string(2 * first) + "] ms.");
    }));

    clock.advance(first);  // half of the second back-off
    EXPECT_TRUE(downloads().addDownload("B", visitorserver::CMD_ADD));
    EXPECT_EQ(notified(1, 2), (std::vector<std::string>{"B 2"}));  // A's unchanged 2 was not sent again
    EXPECT_EQ(framework->capabilityQueries("SLOW"), 2);
    EXPECT_EQ(failureOf("B", "SLOW"), "0 67-1015 1");

    framework->addDevice("SLOW", answering());
    clock.advance(first);
    std::vector<std::string> rerun = notified(2, 4);
    std::sort(rerun.begin(), rerun.end());
    EXPECT_EQ(rerun, (std::vector<std::string>{"A 1", "B 1"}));
    EXPECT_EQ(personsAdded("SLOW"), (Ids{"A", "B"}));
    EXPECT_EQ(failureRows(), 0);
}

// What a login compares again on its controller, which may have lost what it held (reset,
// replaced): every pair, a "held" one whose content matches too, each sent again whole; the
// unknown removals and the failed ones are sent.
TEST_F(ControllerBackoffConcurrency, ALoginSendsEveryPairAgainWhole)
{
    downloads().stop();
    device("S", answering());
    addVisitors({"held", "sending", "failed", "removing", "left"});
    for (const char* id : {"held", "sending", "failed", "removing", "left"}) {
        downloadNow(id, visitorserver::CMD_ADD);
    }
    ASSERT_TRUE(database().execute("UPDATE PermissionLedger SET State = 'sending' WHERE VisitorRecordID = 'sending'"));
    ASSERT_TRUE(database().execute("UPDATE PermissionLedger SET State = 'removing' WHERE VisitorRecordID = 'removing'"));
    ASSERT_TRUE(database().execute(
        "UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID IN ('removing', 'left')"));
    addFailure("failed", "S", 1, visitorserver::CMD_ADD);
    addFailure("left", "S", 0, visitorserver::CMD_DELETE);
    const size_t before = framework->commands("S").size();

    visitorserver::CAccessLoginTask(std::string("S")).Exec();
    settleLanes();
    const Ids all = personsAdded("S");
    const Ids added(all.begin() + 5, all.end());
    EXPECT_EQ(std::set<std::string>(added.begin(), added.end()), (std::set<std::string>{"held", "sending", "failed"}));
    EXPECT_EQ(framework->commands("S").size() - before, 3u * 2 + 2);  // three adds, two removals
    EXPECT_TRUE(recordDevices("removing").empty());
    EXPECT_TRUE(recordDevices("left").empty());
    EXPECT_EQ(recordDevices("held"), std::set<std::string>{"S"});
    EXPECT_EQ(failureRows(), 0);
}

// A controller whose capability query is late: the other controllers get the next visitors
// meanwhile, the late one gets them in the order they were marked once it answers, and each
// record is notified once all its controllers were compared.
TEST_F(ControllerBackoffConcurrency, ALateControllerHoldsUpNeitherTheOthersNorItsOwnOrder)
{
    SimDevice late = answering();
    late.beforeCapability = [this] { gate.pass(); };
    device("FAST", answering());
    device("LATE", late);
    addVisitors({"A", "B"});
    EXPECT_TRUE(downloads().addDownload("A", visitorserver::CMD_ADD));
    EXPECT_TRUE(downloads().addDownload("B", visitorserver::CMD_ADD));
    ASSERT_TRUE(eventually([this] { return personsAdded("FAST").size() == 2; }));
    EXPECT_TRUE(host.handler.Events("notify").empty());  // neither has been compared on LATE

    gate.open();
    EXPECT_EQ(notified(0, 2), (std::vector<std::string>{"A 1", "B 1"}));
    EXPECT_EQ(personsAdded("LATE"), (Ids{"A", "B"}));
    EXPECT_EQ(personsAdded("FAST"), (Ids{"A", "B"}));
}

}  // namespace
