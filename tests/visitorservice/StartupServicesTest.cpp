#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "CommonMethod/NotifyCenterManager.h"
#include "JSONStruct/RegistrationRecords.h"
#include "Logic/AccessDownload/OberverNotifyManager.h"
#include "Logic/AutoCheckout/AutoTaskManager.h"
#include "TerminalEventsKit.h"
#include "VisitorDatabase.h"
#include "keel/MessageLoop.h"

namespace {

using visitorserver::AutoTaskManager;

AutoTaskManager& autoTasks()
{
    return Keel::CSingleton<AutoTaskManager>::Instance();
}

// A task queued behind the check-out task: records whether it ran before it was deleted.
class Behind : public Keel::CTask {
public:
    Behind(std::atomic<bool>& ran, std::atomic<bool>& deleted) : ran_(ran), deleted_(deleted) {}
    ~Behind() override { deleted_ = true; }
    void Run() override { ran_ = true; }

private:
    std::atomic<bool>& ran_;
    std::atomic<bool>& deleted_;
};

TEST(AutoTaskManagerTest, StartRunsTheCheckOutTaskUntilStopWhichJoinsRepeatably)
{
    visitortest::prepareVisitorDatabase();  // each start's first pass reads the visitor records
    autoTasks().stop();  // never started: nothing to do
    EXPECT_FALSE(autoTasks().IsRunning());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        autoTasks().start();
        autoTasks().start();  // a second start neither posts a second task nor restarts the loop
        EXPECT_TRUE(autoTasks().IsRunning());
        // The check-out task holds the loop from start to stop, so what is queued behind it is
        // dropped unrun by the stop.
        std::atomic<bool> ran{false};
        std::atomic<bool> deleted{false};
        ASSERT_TRUE(autoTasks().PostTask(new Behind(ran, deleted)));
        // Stop returns only once the check-out task has seen its stop and the thread is joined.
        autoTasks().stop();
        EXPECT_FALSE(autoTasks().IsRunning());
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(ran);
    }
    autoTasks().stop();
}

// The service's observers with a count of what reaches them.
template <typename Observer>
class Counted : public Observer {
public:
    void updateNotify(const comm_method::INotifyCenterManagerObserver::Param&) override { ++deliveries; }
    std::atomic<int> deliveries{0};
};

class ObserverTest : public ::testing::Test {
protected:
    ObserverTest() { Keel::CMessageLoopForNotify::Instance().Start(); }
    ~ObserverTest() override { Keel::CMessageLoopForNotify::Instance().Stop(); }

    // Delivers one notification to every observer of the centre and waits until it is through.
    static void deliverOne()
    {
        Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().addNotify(
            std::make_shared<protocol::TemplateStateNotifyData>());
        ASSERT_TRUE(terminaltest::drainNotifyLoop());
    }
};

TEST_F(ObserverTest, DeviceRemovalObserverJoinsTheCentreAtInit)
{
    Counted<visitorserver::COberverNotifyManager> observer;
    deliverOne();
    EXPECT_EQ(observer.deliveries, 0);
    observer.init();
    deliverOne();
    EXPECT_EQ(observer.deliveries, 1);
    Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance().removeObserver(&observer);
}

}  // namespace
