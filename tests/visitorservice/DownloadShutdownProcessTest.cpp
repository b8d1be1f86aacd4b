// The real VisitorService stopped (SIGTERM) while it downloads a walk-in's permissions to 32
// controllers that each answer 3 s late, through the real framework-host: it ends with its normal
// status instead of being killed, notifies nothing for the record it gave up, and its next start
// downloads that record and notifies it.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DownloadProcessKit.h"

namespace {

using support::eventually;
using namespace servicetest;

constexpr int kControllers = 32;
const char kTerminal[] = "VT1";

std::string controller(int i)
{
    return "ACS" + std::to_string(i);
}

class DownloadShutdownProcessConcurrency : public downloadprocess::DownloadProcessTest {};

TEST_F(DownloadShutdownProcessConcurrency, AStopDuringADownloadEndsNormallyAndTheRecordRunsAtTheNextStart)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    terminal(kTerminal);
    std::vector<std::string> controllers;
    for (int i = 0; i < kControllers; ++i) {
        controllers.push_back(controller(i));
        post("/host/devices/" + controller(i) + "/device", R"({"profile": "person"})");
        post("/host/devices/" + controller(i) + "/faults", R"({"slowMs": 3000})");
    }
    defaultGroup(controllers);

    // A walk-in: answered, its download under way on every controller.
    walkIn(kTerminal, "U1");
    ASSERT_TRUE(eventually([&] { return !receivedBy(kTerminal).empty(); }));
    ASSERT_TRUE(eventually([&] {
        for (const std::string& device : controllers) {
            if (receivedBy(device).empty()) {
                return false;
            }
        }
        return true;
    }));

    // Stopped with 32 exchanges in flight: the normal end (status 1), not a kill.
    service->signal(SIGTERM);
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
    EXPECT_TRUE(downloads().empty());

    // The next start downloads the record it gave up, to every controller, and notifies it.
    for (const std::string& device : controllers) {
        post("/host/devices/" + device + "/faults", "{}");
    }
    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway_, 2));
    ASSERT_TRUE(eventually([&] { return downloads().size() == 1; }));
    for (const std::string& device : controllers) {
        EXPECT_EQ(persons(device).size(), 1u) << device;
    }
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

// A stop that comes while the start-up check-out still signs off 100,000 overdue visitors: the
// framework's "clientDisconnected" is honoured, the pass rolls back at its next record, and the
// service ends with its normal status; no record is left half-changed (the next start runs the
// pass again).
TEST_F(DownloadShutdownProcessConcurrency, AStopDuringTheStartUpPassEndsNormallyAndChangesNoRecord)
{
    constexpr int kOverdue = 100000;
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    callMethod(gateway_, "clientDisconnected");
    ASSERT_EQ(service->waitExit(), std::optional<int>(1));
    const std::string root = userDataRoot(installation_.usersDir());
    {
        Database database(root);
        ASSERT_TRUE(database.execute(
            "INSERT INTO VisitorRecord (VisitorRecordID, RegisterStatus, AppointmentLeaveTime) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "SELECT 'R' || i, 'registered', '' FROM n",
            {kOverdue}));
    }

    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway_, 2));
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));

    Database database(root);
    RowKit::CSQLite3Recordset counts;
    ASSERT_TRUE(database.query("SELECT SUM(RegisterStatus = 'registered'), SUM(RegisterStatus = 'overdueAutoSignOff') "
                               "FROM VisitorRecord",
                               {}, counts));
    const int stillRegistered = counts.GetInt(0);
    const int signedOff = counts.GetInt(1);
    if (occurrences(serviceLogPath(root), "was stopped; nothing of it is stored") == 1) {
        EXPECT_EQ(stillRegistered, kOverdue);
    } else {
        ADD_FAILURE() << "the pass ended before the stop came";
        EXPECT_EQ(signedOff, kOverdue);
    }
}

}  // namespace
