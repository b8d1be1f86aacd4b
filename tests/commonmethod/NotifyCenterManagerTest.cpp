#include "CommonMethod/NotifyCenterManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/RegistrationRecords.h"
#include "courier/MessagesComm.h"
#include "keel/LogCapture.h"
#include "keel/MessageLoop.h"
#include "keel/ThreadProbe.h"

namespace {

// The framework's side of the subscription: every request the centre sends, and the answer.
struct SubscribeDouble {
    std::vector<std::vector<std::string>> requests;
    bool accept = true;
} g_subscriptions;

}  // namespace

// Link-time stand-in for the communication layer's request.
bool courier::CMessagesComm::request(const protocol::Subscribe& subscribe)
{
    g_subscriptions.requests.push_back(subscribe.typeList);
    return g_subscriptions.accept;
}

namespace {

using comm_method::CNotifyCenterManager;
using comm_method::INotifyCenterManagerObserver;

struct Payload : protocol::IWebsocketData {
    explicit Payload(std::string type) : type_(std::move(type)) {}
    const char* name() const override { return type_.c_str(); }
    void Parse(const cJSON*) override {}
    cJSON* ToJson() const override { return cJSON_CreateObject(); }

private:
    std::string type_;
};

// Every call of every observer of one test, in call order.
class Journal {
public:
    struct Call {
        std::string observer;
        std::string type;
        const protocol::IWebsocketData* data;
        std::thread::id thread;
    };

    void add(Call call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // "observer:type" for each call.
    std::vector<std::string> summary() const
    {
        std::vector<std::string> lines;
        for (const Call& call : calls()) {
            lines.push_back(call.observer + ":" + call.type);
        }
        return lines;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

class Observer : public INotifyCenterManagerObserver {
public:
    Observer(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    void updateNotify(const Param& param) override
    {
        journal_.add({label_, param.type, param.data.get(), std::this_thread::get_id()});
        if (gate != nullptr) {
            gate->pass();
        }
        if (removeDuringCall != nullptr) {
            centre->removeObserver(removeDuringCall);
            removeDuringCall = nullptr;
        }
    }

    probe::Gate* gate = nullptr;                    // parks the call here
    CNotifyCenterManager* centre = nullptr;
    INotifyCenterManagerObserver* removeDuringCall = nullptr;

private:
    Journal& journal_;
    std::string label_;
};

class NotifyCenterConcurrency : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loop().Start()); }
    void TearDown() override { loop().Stop(); }

    static Keel::CMessageLoopWorkThread& loop() { return Keel::CMessageLoopForNotify::Instance(); }

    // Waits until everything queued on the notify loop so far has run.
    static void drain()
    {
        struct Marker : Keel::CTask {
            std::atomic<bool>& done;
            explicit Marker(std::atomic<bool>& flag) : done(flag) {}
            void Run() override { done = true; }
        };
        std::atomic<bool> done{false};
        loop().PostTask(new Marker(done));
        ASSERT_TRUE(support::eventually([&] { return done.load(); }));
    }

    static std::shared_ptr<protocol::IWebsocketData> payload(const std::string& type)
    {
        return std::make_shared<Payload>(type);
    }

    Journal journal_;
};

TEST_F(NotifyCenterConcurrency, EveryObserverGetsEveryNotificationInOrderOnTheNotifyLoop)
{
    CNotifyCenterManager centre;
    Observer a(journal_, "A");
    Observer b(journal_, "B");
    EXPECT_FALSE(centre.addObserver(nullptr));
    EXPECT_TRUE(centre.addObserver(&a));
    EXPECT_TRUE(centre.addObserver(&b));

    auto removed = payload("deviceRemoved");
    centre.addNotify(payload("deviceLogin"));
    centre.addNotify(nullptr);
    centre.addNotify(removed);
    drain();

    EXPECT_EQ(journal_.summary(),
              (std::vector<std::string>{"A:deviceLogin", "B:deviceLogin", "A:deviceRemoved", "B:deviceRemoved"}));
    const auto calls = journal_.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].data, removed.get());
    for (const auto& call : calls) {
        EXPECT_EQ(call.thread, calls.front().thread);
    }
    EXPECT_NE(calls.front().thread, std::this_thread::get_id());
}

TEST_F(NotifyCenterConcurrency, AnObserverAddedTwiceIsCalledTwiceAndOneRemovalErasesOneEntry)
{
    CNotifyCenterManager centre;
    Observer a(journal_, "A");
    Observer b(journal_, "B");
    centre.addObserver(&a);
    centre.addObserver(&a);
    centre.addObserver(&b);
    centre.addNotify(payload("alarmMessage"));
    drain();
    EXPECT_TRUE(centre.removeObserver(&a));
    EXPECT_FALSE(centre.removeObserver(nullptr));
    centre.addNotify(payload("deviceLogin"));
    drain();

    EXPECT_EQ(journal_.summary(), (std::vector<std::string>{"A:alarmMessage", "A:alarmMessage", "B:alarmMessage",
                                                            "A:deviceLogin", "B:deviceLogin"}));
}

TEST_F(NotifyCenterConcurrency, AnObserverThatRemovesItselfDuringItsCallGetsNothingMore)
{
    CNotifyCenterManager centre;
    Observer self(journal_, "S");
    Observer other(journal_, "O");
    self.centre = &centre;
    self.removeDuringCall = &self;
    centre.addObserver(&self);
    centre.addObserver(&other);

    centre.addNotify(payload("deviceRemoved"));
    centre.addNotify(payload("deviceLogin"));
    drain();

    EXPECT_EQ(journal_.summary(), (std::vector<std::string>{"S:deviceRemoved", "O:deviceRemoved", "O:deviceLogin"}));
}

TEST_F(NotifyCenterConcurrency, AnObserverRemovedFromAnotherThreadDuringASlowDeliveryIsNotCalledAgain)
{
    CNotifyCenterManager centre;
    probe::Gate gate;
    Observer slow(journal_, "slow");
    slow.gate = &gate;
    Observer later(journal_, "later");
    centre.addObserver(&slow);
    centre.addObserver(&later);

    centre.addNotify(payload("alarmMessage"));
    ASSERT_TRUE(gate.awaitArrivals(1));
    EXPECT_TRUE(centre.removeObserver(&later));  // the delivery holds the list: queued
    gate.open();
    drain();
    centre.addNotify(payload("deviceLogin"));
    drain();

    EXPECT_EQ(journal_.summary(), (std::vector<std::string>{"slow:alarmMessage", "slow:deviceLogin"}));
}

// The stop function: it waits for the delivery in progress, and nothing reaches an observer
// afterwards, so observers never run while shut-down stops or destroys what they use.
TEST_F(NotifyCenterConcurrency, UninitDetachesEveryObserverAfterTheDeliveryInProgress)
{
    CNotifyCenterManager centre;
    probe::Gate gate;
    Observer slow(journal_, "slow");
    slow.gate = &gate;
    Observer other(journal_, "other");
    centre.addObserver(&slow);
    centre.addObserver(&other);

    centre.addNotify(payload("alarmMessage"));
    ASSERT_TRUE(gate.awaitArrivals(1));
    std::atomic<bool> detached{false};
    std::thread stopping([&] {
        centre.uninit();
        detached = true;
    });
    EXPECT_FALSE(detached.load());
    gate.open();
    stopping.join();
    drain();
    centre.addNotify(payload("deviceRemoved"));
    drain();

    EXPECT_EQ(journal_.summary(), (std::vector<std::string>{"slow:alarmMessage", "other:alarmMessage"}));
    centre.addObserver(&other);  // start-up may attach again
    centre.addNotify(payload("deviceLogin"));
    drain();
    EXPECT_EQ(journal_.summary().back(), "other:deviceLogin");
}

TEST_F(NotifyCenterConcurrency, DeliveriesStillQueuedWhenTheCentreIsDestroyedCallNothing)
{
    probe::Gate gate;
    struct Hold : Keel::CTask {
        probe::Gate& gate;
        explicit Hold(probe::Gate& g) : gate(g) {}
        void Run() override { gate.pass(); }
    };
    loop().PostTask(new Hold(gate));
    ASSERT_TRUE(gate.awaitArrivals(1));

    Observer a(journal_, "A");
    auto centre = std::make_unique<CNotifyCenterManager>();
    centre->addObserver(&a);
    centre->addNotify(payload("deviceLogin"));
    centre->addNotify(payload("deviceRemoved"));
    centre.reset();
    gate.open();
    drain();

    EXPECT_TRUE(journal_.calls().empty());
}

class NotifyCenter : public ::testing::Test {
protected:
    void SetUp() override { g_subscriptions = SubscribeDouble(); }
};

TEST_F(NotifyCenter, SubscribeSendsOneRequestWithTheTopicsInOrder)
{
    struct Row {
        const char* name;
        std::vector<std::string> topics;
        bool accept;
        size_t requests;
        Keel::LogLevel level;
        const char* logged;  // null: nothing logged
    };
    const Row rows[] = {
        {"no topics", {}, true, 0, Keel::LogLevel::Warn, "Nothing to subscribe."},
        {"accepted", {"deviceLogin", "alarmMessage", "deviceRemoved"}, true, 1, Keel::LogLevel::Info, nullptr},
        {"refused", {"deviceLogin", "alarmMessage", "deviceRemoved"}, false, 1, Keel::LogLevel::Error,
         "Failed to subscribe messages."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_subscriptions = SubscribeDouble();
        g_subscriptions.accept = row.accept;
        CNotifyCenterManager centre;
        centre.setSubscribeTypes(row.topics);
        Keel::LogCapture capture;
        centre.subscribe();

        ASSERT_EQ(g_subscriptions.requests.size(), row.requests);
        if (row.requests == 1) {
            EXPECT_EQ(g_subscriptions.requests[0], row.topics);
        }
        if (row.logged != nullptr) {
            EXPECT_TRUE(capture.has(row.level, row.logged));
        } else {
            EXPECT_TRUE(capture.records().empty());
        }
    }
}

}  // namespace
