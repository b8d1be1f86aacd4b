// The request road inside the service: invokeCallBack classifies each call into a task on its
// pool, and the task hands it on (command manager or notify centre). Real pools, a real notify
// loop; the command manager's tables stay empty, so a dispatch only logs that it found nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CommonMethod/NotifyCenterManager.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"
#include "Communication/LpcInterface.h"
#include "JSONStruct/RegistrationRecords.h"
#include "Communication/CallTask.h"
#include "keel/LogCapture.h"
#include "keel/MessageLoop.h"
#include "support/Patience.h"

namespace {

using Keel::LogLevel;

comm_method::CThreadPoolForNetTask& delegatePool()
{
    return Keel::CSingleton<comm_method::CThreadPoolForNetTask>::Instance();
}

comm_method::CThreadPoolForInnerTask& stealPool()
{
    return Keel::CSingleton<comm_method::CThreadPoolForInnerTask>::Instance();
}

ipcbridge::tag_LPCCallBackData makeCall(const ipcbridge::LPCHeaders& headers, const std::string& body)
{
    ipcbridge::tag_LPCCallBackData call;
    call.id1 = 7;
    call.id2 = 8;
    call.needReply = true;
    call.text1 = "0";
    call.headers = headers;
    call.body = body;
    return call;
}

class RequestRoadConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Keel::CMessageLoopForNotify::Instance().Start());
        stealPool().start(8);
        ASSERT_EQ(delegatePool().start(8, 0, 0), 0);
    }
    void TearDown() override
    {
        delegatePool().stop();
        stealPool().stop();
        Keel::CMessageLoopForNotify::Instance().Stop();
    }

    // Hands call to the service as the IPC library does and waits for `line` at `level`.
    bool deliverAndAwait(const ipcbridge::tag_LPCCallBackData& call, LogLevel level, const std::string& line)
    {
        EXPECT_TRUE(visitorserver::invokeCallBack(call, nullptr));
        return support::eventually([&] { return log.has(level, line); });
    }

    Keel::LogCapture log;
};

TEST_F(RequestRoadConcurrency, EachCallBecomesTheTaskItsHeadersSay)
{
    const std::string notifyBody = R"({"guid": "1", "type": "deviceLogin", "data": {}})";
    struct Case {
        const char* name;
        ipcbridge::LPCHeaders headers;
        std::string body;
        const char* received;  // the callback's line
        LogLevel level;
        const char* handled;   // the line of the task that ran it
    } cases[] = {
        {"a url decides before the protocol", {{"url", "/Orbit/v1/none"}, {"method", "POST"}, {"protocol", "websocket"}},
         notifyBody, "Recevice Callback Data.Url:[/Orbit/v1/none],Method:[POST],Protocol:[websocket]", LogLevel::Info,
         "Get Http Request.URL[/Orbit/v1/none]"},
        {"no headers: an IPC method", {}, R"({"method": "noSuchMethod"})",
         "Recevice Callback Data.Url:[],Method:[],Protocol:[]", LogLevel::Info, "Get LPC Request.Method[noSuchMethod]"},
        {"the protocol matches exactly", {{"protocol", "WebSocket"}}, R"({"method": "otherMethod"})",
         "Recevice Callback Data.Url:[],Method:[],Protocol:[WebSocket]", LogLevel::Info,
         "Get LPC Request.Method[otherMethod]"},
        {"a websocket call is a notification", {{"protocol", "websocket"}}, notifyBody,
         "Recevice Callback Data.Url:[],Method:[],Protocol:[websocket]", LogLevel::Info,
         "Add Notify Success.Type:[deviceLogin]"},
        {"an unknown type has no payload, still added", {{"protocol", "websocket"}},
         R"({"guid": "2", "type": "noSuchType", "data": {"a": 1}})",
         "Recevice Callback Data.Url:[],Method:[],Protocol:[websocket]", LogLevel::Info,
         "Add Notify Success.Type:[noSuchType]"},
        {"an empty notification", {{"protocol", "websocket"}}, "", "Recevice Callback Data.Url:[],Method:[],Protocol:[websocket]",
         LogLevel::Error, "Notify Input Data Error.Protocol:[websocket]"},
        {"an IPC call without a method", {}, R"({"data": {}})", "Recevice Callback Data.Url:[],Method:[],Protocol:[]",
         LogLevel::Error, "Get LPC Method Error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_TRUE(deliverAndAwait(makeCall(c.headers, c.body), c.level, c.handled));
        EXPECT_TRUE(log.has(LogLevel::Info, c.received));
    }
    // The unknown URL and method found no route: logged by the command manager, nothing replied.
    log.clear();
    EXPECT_TRUE(deliverAndAwait(makeCall({{"url", "/Orbit/v1/none"}, {"method", "POST"}}, "{}"), LogLevel::Error,
                                "Url Is InValid.Url[/Orbit/v1/none]"));
}

// The body of a call that does not parse is logged only as a bounded excerpt with its secrets
// masked, never whole.
TEST_F(RequestRoadConcurrency, AnUnreadableIpcBodyIsLoggedAsAMaskedExcerpt)
{
    const std::string body = R"({"method": "getPermCode", "password": "hunter2", "note": ")" + std::string(400, 'n');
    ASSERT_TRUE(deliverAndAwait(makeCall({}, body), LogLevel::Error, "Get LPC Method Error."));
    std::string logged;
    for (const Keel::LogRecord& record : log.records()) {
        if (record.message.rfind("Parse Request Error.Data[", 0) == 0) {
            logged = record.message;
        }
    }
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.find("hunter2"), std::string::npos) << logged;
    EXPECT_NE(logged.find("***"), std::string::npos) << logged;
    EXPECT_LT(logged.size(), body.size());
    EXPECT_NE(logged.find("(" + std::to_string(body.size()) + " bytes)"), std::string::npos) << logged;
}

TEST_F(RequestRoadConcurrency, AnHttpCallThePoolRefusesIsLoggedAndGetsNoTask)
{
    delegatePool().stop();
    EXPECT_TRUE(visitorserver::invokeCallBack(makeCall({{"url", "/Orbit/v1/template/tests"}, {"method", "POST"}}, "{}"),
                                              nullptr));
    EXPECT_TRUE(log.has(LogLevel::Error, "Failed To Post Net Task.Url:[/Orbit/v1/template/tests],Method:[POST]."));
    EXPECT_FALSE(log.has(LogLevel::Info, "Get Http Request.URL[/Orbit/v1/template/tests]"));
}

// What the notify centre's observers see of a pushed notification, and on which thread.
class StateObserver : public comm_method::INotifyCenterManagerObserver {
public:
    void updateNotify(const Param& param) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        type = param.type;
        auto state = std::dynamic_pointer_cast<protocol::TemplateStateNotifyData>(param.data);
        value = state ? state->state : -1;
        thread = std::this_thread::get_id();
        delivered = true;
    }

    std::mutex mutex;
    std::atomic<bool> delivered{false};
    std::string type;
    int value = 0;
    std::thread::id thread;
};

TEST_F(RequestRoadConcurrency, APushedNotificationReachesTheObserversOnTheNotifyLoop)
{
    // The notify loop's thread, as a task on it sees it.
    struct WhoAmI : Keel::CTask {
        std::thread::id& out;
        std::atomic<bool>& done;
        WhoAmI(std::thread::id& id, std::atomic<bool>& flag) : out(id), done(flag) {}
        void Run() override
        {
            out = std::this_thread::get_id();
            done = true;
        }
    };
    std::thread::id loopThread;
    std::atomic<bool> known{false};
    ASSERT_TRUE(Keel::CMessageLoopForNotify::Instance().PostTask(new WhoAmI(loopThread, known)));
    ASSERT_TRUE(support::eventually([&] { return known.load(); }));

    StateObserver observer;
    auto& centre = Keel::CSingleton<comm_method::CNotifyCenterManager>::Instance();
    centre.addObserver(&observer);
    EXPECT_TRUE(visitorserver::invokeCallBack(
        makeCall({{"protocol", "websocket"}}, R"({"guid": "3", "type": "templateState", "data": {"state": 9}})"),
        nullptr));
    const bool delivered = support::eventually([&] { return observer.delivered.load(); });
    centre.removeObserver(&observer);
    ASSERT_TRUE(delivered);

    std::lock_guard<std::mutex> lock(observer.mutex);
    EXPECT_EQ(observer.type, "templateState");
    EXPECT_EQ(observer.value, 9);
    EXPECT_EQ(observer.thread, loopThread);
    // The task writes its line after handing the notification on, so the observer may be first.
    EXPECT_TRUE(support::eventually(
        [&] { return log.has(LogLevel::Info, "Add Notify Success.Type:[templateState]"); }));
}

}  // namespace
