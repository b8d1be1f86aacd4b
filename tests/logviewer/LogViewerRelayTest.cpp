// The log viewer's IPC package and command relay: against an in-process framework-host over a
// real IPC link (the test process is the log viewer "Log.C"), the calls of the framework become
// tasks on the delegate pool and reach the GUI thread (the test's main thread) as queued
// signals, whose slots answer the framework there.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/ThreadPoolForNetTask.h"
#include "JSONStruct/JsonText.h"
#include "support/ScratchFolder.h"
#include "courier/Courier.h"
#include "host/InProcessHost.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/LogCapture.h"
#include "keel/MessageLoop.h"
#include "keel/Singleton.h"
#include "logical/Communication/IpcBridgePackage.h"
#include "logical/Communication/LPCTask.h"
#include "logical/Communication/SignalTransmit.h"
#include "logical/Communication/SwitchUserMgr.h"
#include "tessera/NotifyCenterManager.h"
#include "ui/LogWindows.h"
#include "vexaguitoolkit/CalendarManager.h"
#include "vexaguitoolkit/ObjectSingleton.h"

namespace {

using hosttest::elements;
using hosttest::text;

constexpr int kReplyTimeoutMs = 3000;  // how long the host waits for a reply that must not come
const char kIpcPath[] = "/host/components/Log.C/ipc";

// Runs call on a thread of its own while this (the GUI) thread keeps its events flowing, so the
// relay's queued slots can answer; at most the tests' patience.
template <class Call>
auto whileSpinning(Call call) -> decltype(call())
{
    auto result = std::async(std::launch::async, call);
    const auto end = std::chrono::steady_clock::now() + support::kPatience;
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < end) {
        QTest::qWait(5);
    }
    return result.get();
}

// Counts the emissions of a signal that a pool thread emits, the way the relay's own slots get
// them: queued to this (the GUI) thread, where count and waitFor read them.
class QueuedCounter {
public:
    template <class Sender, class Signal>
    QueuedCounter(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_receiver, [this] { ++m_count; });
    }

    int count() const { return m_count; }
    // Keeps the events flowing until count reaches n (at most the tests' patience); true when
    // it has.
    bool waitFor(int n)
    {
        const auto end = std::chrono::steady_clock::now() + support::kPatience;
        while (m_count < n && std::chrono::steady_clock::now() < end) {
            QTest::qWait(5);
        }
        return m_count >= n;
    }

private:
    QObject m_receiver;
    int m_count = 0;
};

// Records each switch-user fan-out it receives and the thread it came on.
class RecordingObserver : public Log::CSwitchUserMgrObserver {
public:
    void updateSwitchUser(const Param& param) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        types.push_back(param.type);
        thread = std::this_thread::get_id();
    }
    size_t calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return types.size();
    }

    std::vector<int> types;
    std::thread::id thread;

private:
    std::mutex m_mutex;
};

class NotifyRecorder : public comm_method::INotifyCenterManagerObserver {
public:
    void updateNotify(const Param& param) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_types.push_back(param.type);
    }
    std::vector<std::string> types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_types;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_types;
};

class LogViewerRelayConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.started);
        Keel::CMessageLoopForNotify::Instance().Start();
        Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().start(8, 0, 0);
        Log::CSignalTransmit::Instance();
        Log::provideLogWindows();
        Keel::CSingleton<Log::CIpcBridgePackage>::Instance().Init();
    }
    void TearDown() override
    {
        ipcbridge::SetInvokeCallBack(nullptr, nullptr);
        Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance().stop();
        courier::CourierUnInit();
        ipcbridge::Uninit();
        Keel::CMessageLoopForNotify::Instance().Stop();
    }

    // The IPC method call {"method": method, "data": data} to the log viewer, through the gateway.
    httplib::Result call(const std::string& method, const std::string& data = "{}")
    {
        const std::string body = R"({"method": ")" + method + R"(", "data": )" + data + "}";
        return whileSpinning([this, body] { return m_gateway->send("POST", kIpcPath, body); });
    }

    // The window id of a "getWndHandle" reply; nullopt when the reply is not one.
    static std::optional<int> windowId(const httplib::Result& reply)
    {
        if (!reply || reply->status != 200) {
            return std::nullopt;
        }
        const protocol::JsonPtr root(cJSON_Parse(reply->body.c_str()));
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
        const cJSON* id = cJSON_GetObjectItemCaseSensitive(data, "wndId");
        if (text(root.get(), "method") != "getWndHandle" || !cJSON_IsNumber(id) ||
            !cJSON_IsNumber(cJSON_GetObjectItemCaseSensitive(root.get(), "errorCode"))) {
            return std::nullopt;
        }
        return id->valueint;
    }

    // The log viewer's identity token is the host's test token.
    support::Env m_token{"VS_IPC_TOKEN", std::string(hosttest::kToken)};
    hosttest::InProcessHost m_host{kReplyTimeoutMs};
    std::optional<hosttest::GatewayClient>& m_gateway = m_host.gateway;
};

TEST_F(LogViewerRelayConcurrency, TheLogViewerConnectsAndSubscribesToUserUpdates)
{
    std::vector<std::string> subscriptions;
    ASSERT_TRUE(support::eventually([&] {
        subscriptions.clear();
        const protocol::JsonPtr registrations = m_gateway->getJson("/host/registrations");
        for (const cJSON* entry : elements(registrations.get())) {
            if (text(entry, "component") == "Log.C") {
                for (const cJSON* type : elements(cJSON_GetObjectItemCaseSensitive(entry, "subscriptions"))) {
                    subscriptions.push_back(type->valuestring);
                }
            }
        }
        return !subscriptions.empty();
    }));
    EXPECT_EQ(subscriptions, std::vector<std::string>{"LogUpdateUserInfo"});
}

TEST_F(LogViewerRelayConcurrency, AWindowIsMadeOnceAndAnsweredWithItsId)
{
    const std::optional<int> search = windowId(call("getWndHandle", R"({"type": 0, "id": "LogSearch"})"));
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(windowId(call("getWndHandle", R"({"type": 0, "id": "LogSearch"})")), search);
    QWidget* window = QWidget::find(static_cast<WId>(*search));
    ASSERT_NE(window, nullptr);
    // The window is known by its class; its object name is its form's.
    EXPECT_TRUE(window->inherits("Log::CLocalLogWidget")) << window->metaObject()->className();
    EXPECT_EQ(window->parentWidget(), nullptr);

    const std::optional<int> file = windowId(call("getWndHandle", R"({"id": "OpenLogFileWID"})"));
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file, search);
    QWidget* fileWindow = QWidget::find(static_cast<WId>(*file));
    ASSERT_NE(fileWindow, nullptr);
    EXPECT_TRUE(fileWindow->inherits("Log::CLoadLogFile")) << fileWindow->metaObject()->className();

    // Any other name (exact names only): no reply.
    Keel::LogCapture capture;
    for (const char* name : {"Other", "logsearch"}) {
        const httplib::Result reply = call("getWndHandle", std::string(R"({"id": ")") + name + "\"}");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 504) << name;
    }
    EXPECT_EQ(capture.count(Keel::LogLevel::Info, "Get window id Error."), 2u);
}

TEST_F(LogViewerRelayConcurrency, ShowWndMakesAndShowsTheWindowAndRepliesEmpty)
{
    const httplib::Result shown = call("showWnd", R"({"type": 1, "id": "OpenLogFileWID"})");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    EXPECT_EQ(shown->body, "");
    const std::optional<int> id = windowId(call("getWndHandle", R"({"id": "OpenLogFileWID"})"));
    ASSERT_TRUE(id.has_value());
    QWidget* window = QWidget::find(static_cast<WId>(*id));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // An unknown window is shown nowhere, and the reply still comes.
    const httplib::Result unknown = call("showWnd", R"({"id": "Elsewhere"})");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 200);
    EXPECT_EQ(unknown->body, "");
}

TEST_F(LogViewerRelayConcurrency, TheCalendarTypeIsSetAndRepliedEmpty)
{
    QSignalSpy changed(VexaGUIToolkit::CObjectSingleton<VexaGUIToolkit::CCalendarManager>::Instance(),
                       &VexaGUIToolkit::CCalendarManager::signalCalendarTypeChanged);
    const httplib::Result reply = call("calendartype", R"({"CalendarType": 2})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "");
    EXPECT_EQ(VexaGUIToolkit::CCalendarManager::GetCalendarType(), VexaGUIToolkit::ThaiBuddhist);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<VexaGUIToolkit::CalendarType>(), VexaGUIToolkit::ThaiBuddhist);
    VexaGUIToolkit::CCalendarManager::SetCalendarType(VexaGUIToolkit::Gregorian);
}

TEST_F(LogViewerRelayConcurrency, DisconnectAndUninitBothEndTheProgramWithoutAReply)
{
    QueuedCounter ended(&Log::CSignalTransmit::Instance(), &Log::CSignalTransmit::signalClientDisconnected);
    for (const char* method : {"clientDisconnected", "componentUninit"}) {
        const httplib::Result reply = call(method);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 504) << method;
    }
    EXPECT_TRUE(ended.waitFor(2));
    EXPECT_EQ(ended.count(), 2);
}

TEST_F(LogViewerRelayConcurrency, AUserUpdateReachesTheSearchWindowsAndTheClientNotifyCentre)
{
    NotifyRecorder recorder;
    auto& centre = Keel::CSingleton<tessera::CNotifyCenterManager>::Instance();
    centre.addObserver(&recorder);
    QueuedCounter users(&Log::CSignalTransmit::Instance(), &Log::CSignalTransmit::signalUpdatUserListInfo);

    const httplib::Result pushed = m_gateway->send(
        "POST", "/host/notify", R"({"guid": "1", "type": "LogUpdateUserInfo", "data": {"updateUser": true}})");
    ASSERT_TRUE(pushed);
    EXPECT_NE(pushed->body.find("Log.C"), std::string::npos) << pushed->body;
    EXPECT_TRUE(users.waitFor(1));
    EXPECT_TRUE(support::eventually([&] { return !recorder.types().empty(); }));
    centre.removeObserver(&recorder);
    EXPECT_EQ(recorder.types(), std::vector<std::string>{"LogUpdateUserInfo"});
    EXPECT_EQ(users.count(), 1);
}

TEST_F(LogViewerRelayConcurrency, ASwitchUserFansOutOnTheNotifyLoopWithoutAReply)
{
    RecordingObserver observer;
    auto& manager = Log::CSwitchUserMgr::Instance();
    ASSERT_TRUE(manager.addObserver(&observer));
    const httplib::Result reply = call("switchUserUpdateFrame", R"({"updateFrame": 1})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 504);
    EXPECT_TRUE(support::eventually([&] { return observer.calls() == 1; }));
    manager.removeObserver(&observer);
    EXPECT_EQ(observer.types, std::vector<int>{1});
    EXPECT_NE(observer.thread, std::this_thread::get_id());
}

// ---- the classification of a call, without a link ----------------------------------------

TEST(LogViewerRelayTasks, EachCallIsRelayedByItsProtocolAndMethod)
{
    Log::CSignalTransmit& relay = Log::CSignalTransmit::Instance();
    struct Case {
        const char* name;
        const char* protocol;  // null: no protocol header
        const char* body;
        const char* signal;    // null: none
    };
    const Case cases[] = {
        {"another protocol", "x", R"({"method": "getWndHandle"})", nullptr},
        {"a command that is no JSON", nullptr, "not json", nullptr},
        {"a command without a method", nullptr, R"({"data": {}})", nullptr},
        {"an unknown method", nullptr, R"({"method": "getPermCode"})", nullptr},
        {"the method key in other letter case", nullptr, R"({"Method": "componentUninit"})", "disconnected"},
        {"a notification that is no JSON", "websocket", "not json", nullptr},
        {"another notification", "websocket", R"({"guid": "1", "type": "deviceLogin", "data": {}})", nullptr},
        {"the user update", "websocket", R"({"guid": "1", "type": "LogUpdateUserInfo", "data": {}})", "users"},
    };
    for (const Case& c : cases) {
        QSignalSpy disconnected(&relay, &Log::CSignalTransmit::signalClientDisconnected);
        QSignalSpy users(&relay, &Log::CSignalTransmit::signalUpdatUserListInfo);
        QSignalSpy windows(&relay, &Log::CSignalTransmit::SignalGetWnd);
        ipcbridge::tag_LPCCallBackData data;
        if (c.protocol != nullptr) {
            data.headers["protocol"] = c.protocol;
        }
        data.body = c.body;
        // On a thread of its own, as on the pool: the slots would run queued, later. The spies
        // record on that thread, which has ended when they are read.
        std::thread([&data] { Log::CLPCTask("", "", data, nullptr).Exec(); }).join();
        const std::string signal = c.signal != nullptr ? c.signal : "";
        EXPECT_EQ(disconnected.count(), signal == "disconnected" ? 1 : 0) << c.name;
        EXPECT_EQ(users.count(), signal == "users" ? 1 : 0) << c.name;
        EXPECT_EQ(windows.count(), 0) << c.name;
    }
}

TEST(LogViewerRelayTasks, ACallWithoutUrlMethodOrWebsocketProtocolIsReportedAndStillHandedOn)
{
    auto& pool = Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance();
    pool.start(1, 0, 0);
    ipcbridge::tag_LPCCallBackData data;
    data.headers["protocol"] = "x";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Log::CIpcBridgePackage::invokeCallBack(data, nullptr));
    data.headers["protocol"] = "websocket";
    EXPECT_TRUE(Log::CIpcBridgePackage::invokeCallBack(data, nullptr));
    const std::string output = testing::internal::GetCapturedStderr();
    pool.stop();
    EXPECT_EQ(output, "[DeravAzadez] Invalid http request. url: [], method: [].\n");
}

// ---- the switch-user fan-out ---------------------------------------------------------------

// Blocks its first fan-out until released.
class BlockingObserver : public Log::CSwitchUserMgrObserver {
public:
    void updateSwitchUser(const Param&) override
    {
        if (++m_calls == 1) {
            m_entered.set_value();
            m_release.get_future().wait();
        }
    }
    std::future<void> entered() { return m_entered.get_future(); }
    void release() { m_release.set_value(); }
    int calls() const { return m_calls; }

private:
    std::atomic<int> m_calls{0};
    std::promise<void> m_entered;
    std::promise<void> m_release;
};

TEST(LogViewerSwitchUserConcurrency, AnObserverRemovedDuringAFanOutLeavesAfterThePassAndIsNotCalledAgain)
{
    Keel::CMessageLoopForNotify::Instance().Start();
    auto& manager = Log::CSwitchUserMgr::Instance();
    EXPECT_FALSE(manager.addObserver(nullptr));
    BlockingObserver first;
    RecordingObserver second;
    ASSERT_TRUE(manager.addObserver(&first));
    ASSERT_TRUE(manager.addObserver(&second));

    manager.switchUserUpdateFrame();
    ASSERT_EQ(first.entered().wait_for(support::kPatience), std::future_status::ready);
    std::future<bool> removal = std::async(std::launch::async, [&] { return manager.removeObserver(&second); });
    // The removal waits for the pass, which goes on to the second observer.
    EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    first.release();
    EXPECT_TRUE(removal.get());
    EXPECT_EQ(second.types, std::vector<int>{1});

    manager.switchUserUpdateFrame();
    EXPECT_TRUE(support::eventually([&] { return first.calls() == 2; }));
    EXPECT_EQ(second.calls(), 1u);
    manager.removeObserver(&first);
    Keel::CMessageLoopForNotify::Instance().Stop();
}

}  // namespace
