#include "Communication/LpcInterface.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "JSONStruct/RegistrationRecords.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcTestKit.h"
#include "keel/LogCapture.h"

namespace {

using Keel::LogLevel;

// A record that gives no JSON object.
struct Unprintable : protocol::IInboundData {
    const char* name() const override { return "unprintable"; }
    void Parse(const cJSON*) override {}
    cJSON* ToJson() const override { return nullptr; }
};

protocol::TemplateStateNotifyData stateOf(int32_t state)
{
    protocol::TemplateStateNotifyData data;
    data.state = state;
    return data;
}

TEST(LpcInterface, ToJsonStringPutsTheRecordUnderItsName)
{
    EXPECT_EQ(visitorserver::toJsonString(stateOf(1)), "{\n\t\"templateState\":\t{\n\t\t\"state\":\t1\n\t}\n}");
    EXPECT_EQ(visitorserver::toJsonString(Unprintable()), "");
}

TEST(LpcInterface, MakeReturnStringGivesCodeAndMsgAndNoData)
{
    EXPECT_EQ(visitorserver::makeReturnString({{31, 3}, "param input error"}),
              "{\n\t\"code\":\t\"31-3\",\n\t\"msg\":\t\"param input error\"\n}");
    EXPECT_EQ(visitorserver::makeReturnString({}, ""), "{\n\t\"code\":\t\"0-0\",\n\t\"msg\":\t\"\"\n}");
}

TEST(LpcInterface, SendingWithoutALinkFailsAndIsLogged)
{
    Keel::LogCapture log;
    EXPECT_FALSE(visitorserver::lpcReply(ipcbridge::tag_LPCReplyData()));
    EXPECT_TRUE(log.has(LogLevel::Error, "Failed to ipchub::Reply. LastError: [1001]."));
    EXPECT_FALSE(visitorserver::lpcNotify(ipcbridge::tag_LPCNotifyData()));
    EXPECT_TRUE(log.has(LogLevel::Error, "Failed to ipchub::Notify. LastError: [1001]."));

    log.clear();
    EXPECT_FALSE(visitorserver::TWebsocket(stateOf(1)));
    EXPECT_TRUE(log.has(LogLevel::Error, "Failed to ipchub::Notify. LastError: [1001]."));
    EXPECT_TRUE(log.has(LogLevel::Error, "Websocket Notify Failed.Type[templateState]"));
    EXPECT_FALSE(log.has(LogLevel::Info, "Websocket Notify Success.Type[templateState]"));
}

// The notification record itself: the header and leading text the framework reads.
TEST(LpcInterface, AWebsocketNotificationCarriesTheProtocolHeader)
{
    const auto notify = visitorserver::detail::makeWebsocketNotify(std::make_shared<protocol::TemplateStateNotifyData>());
    EXPECT_EQ(notify.text1, "0");
    EXPECT_EQ(notify.headers, (ipcbridge::LPCHeaders{{"protocol", "websocket"}}));
    const auto again = visitorserver::detail::makeWebsocketNotify(std::make_shared<protocol::TemplateStateNotifyData>());
    EXPECT_NE(notify.body, again.body);  // a new guid each time
}

// No framework to connect to: lpcInit stops at the connection with its Error line, and lpcUnInit
// releases what the half-done start had set up, so the IPC library can be readied again.
TEST(LpcInterface, ALinkThatCannotConnectFailsAndIsReleasedByLpcUnInit)
{
    ipctest::ScopedSocketDir emptyDir;  // no server listens here
    Keel::LogCapture log;
    EXPECT_FALSE(visitorserver::lpcInit());
    EXPECT_TRUE(log.has(LogLevel::Error, "Failed to ipcbridge::connectToServer. LastError: [1006]."));

    EXPECT_FALSE(ipcbridge::Init(ipctest::kServiceIdentity, true));  // still readied by the failed start
    EXPECT_EQ(ipcbridge::GetLPCLastError(), 1002);
    visitorserver::lpcUnInit();
    EXPECT_TRUE(ipcbridge::Init(ipctest::kServiceIdentity, true));
    EXPECT_TRUE(ipcbridge::Uninit());
}

// ---- over a real link ---------------------------------------------------------------------

// The service connected to an in-process framework server that records what arrives.
class LpcInterfaceConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.started);
        ASSERT_TRUE(ipcbridge::Init(ipctest::kServiceIdentity, true));
        ASSERT_TRUE(ipcbridge::ConnectToServer(ipctest::kServer));
        // The server lists the peer once its handshake is through.
        ASSERT_TRUE(support::eventually([this] { return host.PeerOf("VisitorManagement.S") != 0; }));
    }
    void TearDown() override { ipcbridge::Uninit(); }

    ipctest::ScopedSocketDir dir;
    ipctest::TestServer host;
};

TEST_F(LpcInterfaceConcurrency, TWebsocketSendsTheEnvelopeAsAWebsocketNotification)
{
    Keel::LogCapture log;
    ASSERT_TRUE(visitorserver::TWebsocket(stateOf(7)));
    EXPECT_TRUE(log.has(LogLevel::Info, "Websocket Notify Success.Type[templateState]"));
    ASSERT_TRUE(host.handler.WaitFor("notify"));
    const auto notifies = host.handler.Events("notify");
    ASSERT_EQ(notifies.size(), 1u);
    EXPECT_EQ(notifies[0].peer.component, "VisitorManagement.S");

    cJSON* root = cJSON_Parse(notifies[0].body.c_str());
    ASSERT_NE(root, nullptr);
    const cJSON* guid = cJSON_GetObjectItemCaseSensitive(root, "guid");
    ASSERT_TRUE(cJSON_IsString(guid));
    EXPECT_EQ(std::string(guid->valuestring).size(), 32u);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(root, "type")->valuestring, "templateState");
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root, "data");
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(data, "state")->valueint, 7);
    cJSON_Delete(root);
}

// The call the service received, kept by the test callback.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<ipcbridge::tag_LPCCallBackData> call;
} g_inbox;

bool keepCall(const ipcbridge::tag_LPCCallBackData& call, void*)
{
    std::lock_guard<std::mutex> lock(g_inbox.mutex);
    g_inbox.call = call;
    g_inbox.arrived.notify_all();
    return true;
}

// Has the host call the service and answers the call with lpcReply and `body`: what lpcReply gave
// and the reply the host received (nothing when it received none).
struct Answered {
    bool sent = false;
    std::optional<ipcbridge::tag_LPCReplyData> answer;
};

Answered answerOneCall(ipctest::TestServer& host, const std::string& body)
{
    g_inbox.call.reset();
    EXPECT_TRUE(ipcbridge::SetInvokeCallBack(keepCall, nullptr));
    const ipcbridge::ConnectionId peer = host.PeerOf("VisitorManagement.S");

    ipcbridge::tag_LPCReplyData answer;
    bool answered = false;
    std::thread framework([&] {
        ipcbridge::tag_LPCCallBackData call;
        call.headers["url"] = "/Orbit/v1/template/tests";
        call.body = "question";
        answered = host.server.Request(peer, call, answer, 20000);
    });

    ipcbridge::tag_LPCCallBackData call;
    bool received = false;
    {
        std::unique_lock<std::mutex> lock(g_inbox.mutex);
        received = g_inbox.arrived.wait_for(lock, support::kPatience, [] { return g_inbox.call.has_value(); });
        if (received) {
            call = *g_inbox.call;
        }
    }
    Answered result;
    if (!received) {
        framework.join();
        ADD_FAILURE() << "the call never reached the service";
        return result;
    }
    ipcbridge::tag_LPCReplyData reply;
    reply.id1 = call.id1;
    reply.id2 = call.id2;
    reply.text1 = call.text1;
    reply.headers = call.headers;
    reply.body = body;
    result.sent = visitorserver::lpcReply(reply);
    framework.join();
    ipcbridge::SetInvokeCallBack(nullptr, nullptr);
    if (answered) {
        result.answer = answer;
    }
    return result;
}

TEST_F(LpcInterfaceConcurrency, LpcReplyAnswersTheCallNamedByItsIds)
{
    const std::string body = visitorserver::makeReturnString({{0, 0}, "ok"});
    const Answered result = answerOneCall(host, body);
    EXPECT_TRUE(result.sent);
    ASSERT_TRUE(result.answer.has_value());
    EXPECT_EQ(result.answer->body, body);
    EXPECT_EQ(result.answer->headers.at("url"), "/Orbit/v1/template/tests");
}

// The service's end takes frames of at most 4096 bytes (the limit is read when it connects).
class LpcReplyFrameConcurrency : public LpcInterfaceConcurrency {
protected:
    void SetUp() override
    {
        ::setenv("VS_IPC_MAX_FRAME", "4096", 1);
        LpcInterfaceConcurrency::SetUp();
    }
    void TearDown() override
    {
        LpcInterfaceConcurrency::TearDown();
        ::unsetenv("VS_IPC_MAX_FRAME");
    }
};

TEST_F(LpcReplyFrameConcurrency, AReplyOverTheFrameLimitIsAnsweredWithTheTooLargeReplyAtOnce)
{
    const std::string tooLarge = "{\"code\": \"0-0\", \"msg\": \"" + std::string(5000, 'x') + "\"}";
    const struct {
        const char* what;
        std::string body;
        std::string expected;
    } cases[] = {
        {"fits", visitorserver::makeReturnString({{0, 0}, ""}, std::string(3000, 'y')), ""},
        {"over the limit", tooLarge, visitorserver::makeReturnString({{31, 9}, "Reply Too Large."})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Keel::LogCapture log;
        const Answered result = answerOneCall(host, c.body);
        EXPECT_TRUE(result.sent);
        ASSERT_TRUE(result.answer.has_value()) << "the host got an answer, not its time-out";
        EXPECT_EQ(result.answer->body, c.expected.empty() ? c.body : c.expected);
        EXPECT_EQ(result.answer->headers.at("url"), "/Orbit/v1/template/tests");
        size_t errors = 0;
        for (const Keel::LogRecord& line : log.records()) {
            errors += line.level == LogLevel::Error && line.message.rfind("Reply Too Large For One Frame.", 0) == 0;
        }
        EXPECT_EQ(errors, c.expected.empty() ? 0u : 1u);
    }
}

}  // namespace
