// A controller that does not answer in time: later records skip it at once with its failure row,
// while their other controllers get them; when it logs in, or its back-off ends, it gets the
// registered visitors it missed, and each such record's result covers all its controllers. A
// late controller holds up neither the next records on the others nor their order on itself.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/DownloadQueueSession.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "PermissionDownloadKit.h"
#include "Task/AccessLoginTask.h"
#include "keel/Clock.h"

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
        downloads().addDownload(id, visitorserver::CMD_ADD);
    }
    EXPECT_EQ(notified(0, 3), (std::vector<std::string>{"A 2", "B 2", "C 2"}));
    EXPECT_EQ(personsAdded("FAST"), (Ids{"A", "B", "C"}));
    for (const char* slow : {"S1", "S2"}) {
        EXPECT_EQ(framework->capabilityQueries(slow), 1) << slow;
        EXPECT_TRUE(framework->commands(slow).empty()) << slow;
        for (const char* id : {"A", "B", "C"}) {
            EXPECT_EQ(failureOf(id, slow), "0 67-1015 1") << id << " " << slow;
        }
    }

    framework->addDevice("S1", answering());
    visitorserver::CAccessLoginTask(std::string("S1")).Exec();
    EXPECT_EQ(notified(3, 6), (std::vector<std::string>{"A 2", "B 2", "C 2"}));  // S2 still failed
    EXPECT_EQ(personsAdded("S1"), (Ids{"A", "B", "C"}));
    EXPECT_EQ(framework->commands("FAST").size(), 6u);  // a re-run goes to its one controller
    EXPECT_EQ(failureOf("A", "S1"), "");

    framework->addDevice("S2", answering());
    visitorserver::CAccessLoginTask(std::string("S2")).Exec();
    EXPECT_EQ(notified(6, 9), (std::vector<std::string>{"A 1", "B 1", "C 1"}));
    EXPECT_EQ(personsAdded("S2"), (Ids{"A", "B", "C"}));
    EXPECT_TRUE(eventually([] { return downloadResult("C") == 1; }));
    EXPECT_EQ(downloadResult("A"), 1);
    EXPECT_EQ(failureRows(), 0);
}

// Without a login: at the back-off's end the missed record is tried again; a controller still
// silent gets a back-off twice as long, during which later records skip it; at its end the
// controller, answering now, gets every record it missed.
TEST_F(ControllerBackoffConcurrency, ABackOffEndsByItselfAndGrowsWhileTheControllerStaysSilent)
{
    Keel::ScopedTestClock clock;
    const int64_t first = visitorserver::CControllerWatch::firstBackoffMs();
    device("FAST", answering());
    device("SLOW", silent());
    addVisitors({"A", "B", "C"});
    downloads().addDownload("A", visitorserver::CMD_ADD);
    EXPECT_EQ(notified(0, 1), (std::vector<std::string>{"A 2"}));

    clock.advance(first);  // the first back-off ends: A is tried again, and SLOW is still silent
    EXPECT_EQ(notified(1, 2), (std::vector<std::string>{"A 2"}));
    EXPECT_EQ(framework->capabilityQueries("SLOW"), 2);

    clock.advance(first);  // half of the second back-off
    downloads().addDownload("B", visitorserver::CMD_ADD);
    EXPECT_EQ(notified(2, 3), (std::vector<std::string>{"B 2"}));
    EXPECT_EQ(framework->capabilityQueries("SLOW"), 2);
    EXPECT_EQ(failureOf("B", "SLOW"), "0 67-1015 1");

    framework->addDevice("SLOW", answering());
    clock.advance(first);
    const std::vector<std::string> rerun = notified(3, 5);
    EXPECT_EQ(rerun, (std::vector<std::string>{"A 1", "B 1"}));
    EXPECT_EQ(personsAdded("SLOW"), (Ids{"A", "B"}));
    EXPECT_EQ(failureRows(), 0);
}

// What a login queues for the controller alone, beside its failed removals: the records still
// registered, with their window open, whose add failed on it with a code that says it was not
// reached.
TEST_F(ControllerBackoffConcurrency, OnlyRegisteredVisitorsWithAnOpenWindowThatDidNotReachItAreQueuedAgain)
{
    downloads().stop();
    const struct {
        const char* id;
        const char* code;
        int downloadType;
        const char* status;
        const char* visitTime;
        const char* leaveTime;
        bool queued;
    } cases[] = {
        {"timed-out", "67-1015", 1, "registered", "", "", true},
        {"offline", "60-13001", 1, "registered", "", "", true},
        {"offline-other", "50-7", 1, "registered", "", "", true},
        {"offline-delete-code", "60-5003", 1, "registered", "", "2099-01-01T00:00:00+08:00", true},
        {"refused", "23-6109", 1, "registered", "", "", false},
        {"failed-removal", "67-1015", 0, "registered", "", "", false},
        {"signed-off", "67-1015", 1, "signOff", "", "", false},
        {"window-over", "67-1015", 1, "registered", "2021-03-01T09:00:00+08:00", "2021-03-01T18:00:00+08:00", false},
        // a late arrival's window lasts to the end of its visit day (today)
        {"late-arrival", "67-1015", 1, "registered", "", "2021-03-01T18:00:00+08:00", true},
    };
    Ids expected;
    for (const auto& c : cases) {
        Visitor v;
        v.id = c.id;
        v.accessGroups = "G1";
        v.registerStatus = c.status;
        v.visitTime = c.visitTime;
        v.leaveTime = c.leaveTime;
        addVisitor(v);
        handlertest::insertRow("FailStatusRecord", {{"VisitorRecordID", std::string(c.id)},
                                                    {"DeviceGuid", std::string("S")},
                                                    {"FailType", 0},
                                                    {"ErrorCode", std::string(c.code)},
                                                    {"DownloadType", c.downloadType}});
        if (c.queued) {
            expected.push_back(c.id);
        }
    }
    addFailure("timed-out", "OTHER", 0, 1);  // another controller's row: not this login's affair

    visitorserver::CAccessLoginTask(std::string("S")).Exec();
    downloads().queueMissed("S");  // queued once, however often it is asked meanwhile
    std::vector<visitorserver::DownloadQueueRow> rows;
    ASSERT_TRUE(visitorserver::DownloadQueueSession::queryAll(rows));
    Ids queued;
    for (const auto& row : rows) {
        if (row.Command == visitorserver::CMD_DELETE) {  // the failed removal, as before, to its devices
            EXPECT_EQ(row.VisitorRecordID, "failed-removal");
            EXPECT_EQ(row.DeviceGuid, "");
            continue;
        }
        EXPECT_EQ(row.DeviceGuid, "S") << row.VisitorRecordID;
        EXPECT_EQ(row.Command, visitorserver::CMD_BY_STATUS) << row.VisitorRecordID;
        queued.push_back(row.VisitorRecordID);
    }
    EXPECT_EQ(rows.size(), expected.size() + 1);
    std::sort(queued.begin(), queued.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(queued, expected);
}

// A controller whose capability query is late: the next record's other controllers get their
// visitor meanwhile, the late one gets the records in queue order once it answers, and the
// records end (notify) in queue order.
TEST_F(ControllerBackoffConcurrency, ALateControllerHoldsUpNeitherTheOthersNorItsOwnOrder)
{
    SimDevice late = answering();
    late.beforeCapability = [this] { gate.pass(); };
    device("FAST", answering());
    device("LATE", late);
    addVisitors({"A", "B"});
    downloads().addDownload("A", visitorserver::CMD_ADD);
    downloads().addDownload("B", visitorserver::CMD_ADD);
    ASSERT_TRUE(eventually([this] { return personsAdded("FAST").size() == 2; }));
    EXPECT_TRUE(host.handler.Events("notify").empty());  // A has not ended, so B is not notified either

    gate.open();
    EXPECT_EQ(notified(0, 2), (std::vector<std::string>{"A 1", "B 1"}));
    EXPECT_EQ(personsAdded("LATE"), (Ids{"A", "B"}));
    EXPECT_EQ(personsAdded("FAST"), (Ids{"A", "B"}));
}

}  // namespace
