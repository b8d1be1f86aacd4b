// A check-out pass that cannot be stored (a refused write, a full disk, a disk with room for a part
// of it only) is tried again at the task's looks until it stores, and the controller then loses
// the visitors it signed off: the real task on its own thread, the service's connection, the
// download's marks and a stateful simulated controller.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DeviceModelKit.h"
#include "Logic/AutoCheckout/AutoCheckOutTask.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "RefusedWrites.h"
#include "keel/Clock.h"
#include "keel/LogCapture.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

namespace {

using namespace downloadtest;
using visitorserver::PassRetries;

constexpr int kOverdueVisitors = 60;
const char kNoSmallDisk[] = "no file system can be mounted here (needs the privilege to mount a tmpfs)";

class CheckOutRetryConcurrency : public DeviceModelFixture {
protected:
    void SetUp() override
    {
        DeviceModelFixture::SetUp();
        servicePath_ = visitortest::prepareVisitorDatabase() + "VisitorManagement";
    }
    void TearDown() override
    {
        Keel::CSingleton<visitorserver::AutoTaskManager>::Instance().stop();
        DeviceModelFixture::TearDown();
        if (moved_) {
            // Shared, as the other tests reopen it: a damaged file's handle of an earlier test may
            // still hold the file.
            database().Close();
            database().Open(servicePath_, false, std::string());
        }
    }

    // The service's database moved onto a small disk of its own, as the service opens it (no
    // mapped log index on a disk that runs full); false when none can be mounted here.
    bool onSmallDisk()
    {
        disk_ = std::make_unique<support::SmallDisk>(16 * 1024 * 1024);
        if (!disk_->mounted()) {
            return false;
        }
        EXPECT_TRUE(database().Checkpoint());
        const std::string moved = (*disk_)("/VisitorManagement");
        std::filesystem::copy_file(servicePath_, moved);
        database().Close();
        moved_ = true;
        database().Open(moved, false, std::string(), RowKit::CSQLite3Conn::Sharing::Exclusive);
        return true;
    }
    // The small disk filled but `leave` bytes, once the log has given its room back to it.
    void fillDisk(unsigned long long leave)
    {
        ASSERT_TRUE(database().Checkpoint());
        disk_->fill(leave);
    }

    // kOverdueVisitors registered visitors whose leave time went by yesterday, each with an
    // appointment, all held by controller "D".
    void storeVisitorsHeldByTheController()
    {
        hostDevices->addDevice("D", "person");
        addGroup("G1", "Lobby");
        addDoor("G1", "D", 1);
        for (int i = 0; i < kOverdueVisitors; ++i) {
            Visitor v;
            v.id = "V" + std::to_string(i);
            v.employeeNo = std::to_string(1000000001 + i);
            v.cardNo = std::to_string(12340000 + i);
            v.name = std::string(600, 'n') + std::to_string(i);  // a page of its own
            v.accessGroups = "G1";
            v.leaveTime = yesterdayEvening_;
            addVisitor(v);
            handlertest::insertRow("Appointment", {{"AppointmentID", v.id}, {"AuthCode", std::to_string(4000 + i)}});
        }
        auto& lanes = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
        lanes.start(false);
        for (int i = 0; i < kOverdueVisitors; ++i) {
            ASSERT_TRUE(lanes.addDownload("V" + std::to_string(i), visitorserver::CMD_ADD));
        }
        settleLanes();
        ASSERT_EQ(held(), static_cast<size_t>(kOverdueVisitors));
    }

    size_t held() { return listed(hostDevices->contents("D"), "persons", "employeeNo").size(); }
    static int stillRegistered() { return handlertest::rowCount("VisitorRecord", "RegisterStatus", "registered"); }

    // Waits until the task has looked at the clock and tried its pass again, or has none left.
    bool triedAgain()
    {
        // A look that tries reads the clock before and after its try; one that read it just
        // before the clock moved does not try, and the next one does. A look with no pass left
        // does not read it.
        const int64_t reads = clock_.reads();
        clock_.advance(PassRetries::kLongestWaitMs);
        return support::eventually([&] { return clock_.reads() >= reads + 3 || stillRegistered() == 0; });
    }

    // While every write fails: tried twice more, nothing stored; then `lift` lets writes through,
    // and the pass stores at its next try.
    void expectStoredOnceWritesGoThrough(const std::function<void()>& lift)
    {
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(triedAgain());
        }
        EXPECT_EQ(stillRegistered(), kOverdueVisitors) << "nothing stored while the writes fail";
        EXPECT_EQ(handlertest::rowCount("PermissionMark"), 0) << "no mark without its sign-off";
        lift();
        clock_.advance(PassRetries::kLongestWaitMs);
        ASSERT_TRUE(support::eventually([] { return stillRegistered() == 0; }));
        EXPECT_NE(expectStoredAndTheControllerEmptied().find("is stored, at its try 4:"), std::string::npos);
    }

    // The task started on kOverdueVisitors overdue visitors held by the controller, after `block`
    // has set up what keeps its writes from being stored: its start-up pass does not store, and
    // says so once at Error.
    void startBlocked(const std::function<void()>& block)
    {
        Keel::TimeUtil::LocalDay today;
        ASSERT_TRUE(Keel::TimeUtil::LocalDayOf(Keel::WallClock::Now(), today));
        wallClock_.set(static_cast<int64_t>(today.first + 10 * 3600) * 1000);  // 10:00, far from the night
        yesterdayEvening_ = Keel::TimeUtil::TimeT2LocalTimeStrISO(today.first - 6 * 3600);
        midnight_ = Keel::TimeUtil::TimeT2LocalTimeStrISO(today.first);
        ASSERT_NO_FATAL_FAILURE(storeVisitorsHeldByTheController());
        log_.clear();
        block();
        Keel::CSingleton<visitorserver::AutoTaskManager>::Instance().start();  // its start-up pass
        ASSERT_TRUE(support::eventually([&] { return log_.countHolding(Keel::LogLevel::Error, notStored()) > 0; }));
    }

    // Once every visitor is signed off: the appointments are gone, the leave time is the pass's
    // moment, the failure was logged once and the store once (its line returned), and the controller
    // lost every visitor.
    std::string expectStoredAndTheControllerEmptied(const std::function<void()>& room = [] {})
    {
        Keel::CSingleton<visitorserver::AutoTaskManager>::Instance().stop();
        EXPECT_EQ(handlertest::rowCount("Appointment"), 0);
        EXPECT_EQ(handlertest::columnOf("VisitorRecord", "VisitorRecordID", "V7", "LeaveTime"), midnight_);
        EXPECT_EQ(log_.countHolding(Keel::LogLevel::Error, notStored()), 1u) << "once for its one kind of failure";
        std::string stored;
        for (const Keel::LogRecord& line : log_.records()) {
            if (line.level == Keel::LogLevel::Info && line.message.find("The automatic check-out at [" + midnight_ +
                                                                        "] is stored, at its try ") == 0) {
                EXPECT_EQ(stored, "") << "one line when it stores";
                stored = line.message;
            }
        }
        room();  // the controller's ledger is written as the lanes go
        settleLanes();
        EXPECT_EQ(held(), 0u) << "the controller lost every visitor signed off";
        return stored;
    }

    std::string notStored() const { return "The automatic check-out at [" + midnight_ + "] was not stored"; }

    std::unique_ptr<support::SmallDisk> disk_;  // unmounted after TearDown has moved the connection back
    std::string servicePath_;
    bool moved_ = false;
    Keel::ScopedTestWallClock wallClock_;
    Keel::ScopedTestClock clock_;
    Keel::LogCapture log_;
    std::string yesterdayEvening_;
    std::string midnight_;
};

TEST_F(CheckOutRetryConcurrency, ARefusedWriteIsTriedAgainUntilItGoesThrough)
{
    std::unique_ptr<handlertest::RefusedWrites> refused;
    ASSERT_NO_FATAL_FAILURE(
        startBlocked([&] { refused = std::make_unique<handlertest::RefusedWrites>("UPDATE", "VisitorRecord"); }));
    expectStoredOnceWritesGoThrough([&] { refused.reset(); });
}

TEST_F(CheckOutRetryConcurrency, AFullDiskIsTriedAgainUntilRoomIsMade)
{
    if (!onSmallDisk()) {
        GTEST_SKIP() << kNoSmallDisk;
    }
    ASSERT_NO_FATAL_FAILURE(startBlocked([&] { fillDisk(0); }));
    expectStoredOnceWritesGoThrough([&] { disk_->makeRoom(); });
}

// Room for the log of a part of the pass, not for the whole pass's: the pass stores in parts at
// its next tries, each part with its marks, without anyone making room.
TEST_F(CheckOutRetryConcurrency, APassThatNeedsMoreRoomThanTheDiskHasStoresInParts)
{
    if (!onSmallDisk()) {
        GTEST_SKIP() << kNoSmallDisk;
    }
    ASSERT_NO_FATAL_FAILURE(startBlocked([&] { fillDisk(64 * 1024); }));
    EXPECT_EQ(stillRegistered(), kOverdueVisitors) << "the whole pass found no room";
    for (int again = 0; again < 8 && stillRegistered() > 0; ++again) {
        ASSERT_TRUE(triedAgain());
    }
    ASSERT_EQ(stillRegistered(), 0);
    const std::string stored = expectStoredAndTheControllerEmptied([&] { disk_->makeRoom(); });
    EXPECT_EQ(stored.find(" in 1 parts."), std::string::npos) << stored;
}

}  // namespace
