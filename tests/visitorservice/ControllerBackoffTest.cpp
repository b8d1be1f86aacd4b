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
#include "FailingReads.h"
#include "RefusedWrites.h"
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

// A controller whose outage reached the back-off's cap, once one exchange goes through, gets the
// first back-off's length at its next time-out, not the cap's.
TEST_F(ControllerBackoffConcurrency, AStepThatGoesThroughMakesTheNextBackOffTheFirstsLength)
{
    downloads().stop();
    downloads().start(false);
    Keel::ScopedTestClock clock;
    Keel::LogCapture log;
    const int64_t first = visitorserver::CPermissionLane::firstBackoffMs();
    bool silentNow = true;
    SimDevice sim = answering();
    sim.batch = [&](const protocol::BatchPassThroughReq& request, size_t index) {
        BatchAnswer answer = plainAnswer(request, "B" + std::to_string(index));
        answer.code = silentNow ? "67-1015" : answer.code;
        return answer;
    };
    device("D", sim);
    addVisitors({"A", "B"});
    const auto backedOff = [&](int64_t ms) {
        return log.has(Keel::LogLevel::Warn, "Device[D] did not answer in time [67-1015]; its pairs are judged "
                                             "without it for [" + std::to_string(ms) + "] ms.");
    };
    EXPECT_TRUE(downloads().addDownload("A", visitorserver::CMD_ADD));
    downloads().stepLane("D");
    ASSERT_TRUE(backedOff(first));
    // The outage goes on until the back-off is at its cap.
    for (int64_t length = first; length < visitorserver::CPermissionLane::kBackoffCapMs;) {
        clock.advance(length);
        downloads().stepLane("D");  // the back-off's end: A is sent again, and times out again
        length = std::min(2 * length, visitorserver::CPermissionLane::kBackoffCapMs);
        ASSERT_TRUE(backedOff(length)) << length;
    }

    silentNow = false;
    clock.advance(visitorserver::CPermissionLane::kBackoffCapMs);
    while (downloads().stepLane("D")) {
    }
    EXPECT_EQ(downloadResult("A"), 1);

    silentNow = true;
    log.clear();
    EXPECT_TRUE(downloads().addDownload("B", visitorserver::CMD_ADD));
    downloads().stepLane("D");
    EXPECT_TRUE(backedOff(first));
}

// A visitor who leaves a controller with adds waiting is taken off it by its next exchange.
TEST_F(ControllerBackoffConcurrency, ALeaverGoesBeforeTheAddsThatWait)
{
    downloads().stop();
    device("D", answering());
    addVisitors({"leaver"});
    downloadNow("leaver", visitorserver::CMD_ADD);  // the lanes run by hand from here on
    Ids waiting;
    for (int i = 0; i < 20; ++i) {
        waiting.push_back("V" + std::to_string(i));
    }
    addVisitors(waiting);
    for (const std::string& id : waiting) {
        EXPECT_TRUE(downloads().addDownload(id, visitorserver::CMD_ADD));
    }
    downloads().stepLane("D");  // V0's add
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = 'leaver'"));
    EXPECT_TRUE(downloads().addDownload("leaver", visitorserver::CMD_DELETE));

    const size_t before = framework->exchanges("D").size();
    downloads().stepLane("D");
    const std::vector<Exchange> sent = framework->exchanges("D");
    ASSERT_GT(sent.size(), before);
    EXPECT_EQ(sent[before].request.command, 8200);
    EXPECT_EQ(sent[before].request.batchSendDataList.at(0).id, "leaver#Eleaver");
    EXPECT_TRUE(recordDevices("leaver").empty());
    EXPECT_EQ(personsAdded("D"), (Ids{"leaver", "V0"}));
}

// A step whose own read or write fails keeps the pair's mark and its ledger state, sends nothing
// that is not written first, and the lane comes back to it after the first back-off's length.
TEST_F(ControllerBackoffConcurrency, AStepThatCannotReadOrStoreKeepsItsMark)
{
    const int64_t first = visitorserver::CPermissionLane::firstBackoffMs();
    const struct {
        const char* name;
        bool removal;
        const char* readsTable;  // a failing read, or
        const char* operation;   // a refused write
        const char* when;
        size_t sentBefore;  // exchanges that went out before the lane came back
    } cases[] = {
        {"the add's reads", false, "PermissionLedger", "", "", 0},
        {"the removal's reads", true, "PermissionLedger", "", "", 0},
        {"the add's \"sending\"", false, "", "INSERT", "", 0},
        {"the removal's \"removing\"", true, "", "UPDATE", "NEW.State = 'removing'", 0},
        {"the add's \"held\" after its answer", false, "", "UPDATE", "NEW.State = 'held'", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        downloads().stop();
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        ASSERT_TRUE(database().execute("DELETE FROM PermissionLedger"));
        ASSERT_TRUE(database().execute("DELETE FROM PermissionMark"));
        Keel::ScopedTestClock clock;
        Keel::LogCapture log;
        framework->addDevice("D", answering());
        addDoor("G1", "D", 1);
        addVisitors({"A"});
        if (c.removal) {
            downloadNow("A", visitorserver::CMD_ADD);
            ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff'"));
        } else {
            downloads().start(false);
        }
        EXPECT_TRUE(downloads().addDownload("A", visitorserver::CMD_BY_STATUS));
        const size_t before = framework->exchanges("D").size();
        {
            std::unique_ptr<handlertest::FailingReads> reads;
            std::unique_ptr<handlertest::RefusedWrites> writes;
            if (*c.readsTable != '\0') {
                reads = std::make_unique<handlertest::FailingReads>(c.readsTable);
            } else {
                writes = std::make_unique<handlertest::RefusedWrites>(c.operation, "PermissionLedger", c.when);
            }
            EXPECT_FALSE(downloads().stepLane("D"));
            EXPECT_FALSE(downloads().stepLane("D")) << "the lane waits before it comes back";
        }
        EXPECT_EQ(framework->exchanges("D").size() - before, c.sentBefore);
        std::set<std::string> marked;
        EXPECT_TRUE(visitorserver::PermissionLedgerSession::markedDevices(marked));
        EXPECT_EQ(marked, std::set<std::string>{"D"});
        EXPECT_NE(downloadResult("A"), 1);
        EXPECT_EQ(downloads().untilBackoffEndMs("D"), first);

        clock.advance(first);
        settleLanes();
        EXPECT_EQ(recordDevices("A"), c.removal ? std::set<std::string>() : std::set<std::string>{"D"});
        EXPECT_EQ(downloadResult("A"), 1);
    }
}

}  // namespace
