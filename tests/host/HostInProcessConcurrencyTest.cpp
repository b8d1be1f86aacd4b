// The host run in-process (hostcore's CHost), the test itself acting as a component over a real
// IPC link, and the gateway reached over real HTTP.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "HostTestKit.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "commonmethod/ScratchFolder.h"
#include "courier/CourierRoutes.h"
#include "host/Host.h"
#include "ipcbridge/IpcClient.h"
#include "keel/Error.h"

namespace {

using hosttest::elements;
using hosttest::eventually;
using hosttest::GatewayClient;
using hosttest::Installation;
using hosttest::kToken;
using hosttest::text;

class HostInProcessConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameworkhost::HostOptions options;
        options.runtimeDir = installation_.runtimeDir();
        options.userDataRoot = installation_.usersDir();
        options.programs = {installation_.component("ComponentA")};
        options.token = kToken;
        std::string error;
        ASSERT_TRUE(host_.Start(options, error)) << error;
        gateway_.emplace(installation_.runtimeDir());
        // ComponentA has made its typed requests before a test sets a switch.
        ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(*gateway_) == 1; }));
    }
    void TearDown() override { host_.Stop(); }

    // A client of this process connected to `server` as "HostTest.T" with `token`.
    bool connect(ipcbridge::CIpcClient& client, const std::string& token,
                 const std::string& server = frameworkhost::kServerFramework)
    {
        return client.Init("HostTest.T_" + token, true) && client.ConnectToServer(server);
    }

    Installation installation_;
    scratch::Env users_{"VS_PUBLIC_USERS_DIR", installation_.usersDir()};
    scratch::Env socketDir_{"VS_IPC_DIR", installation_.runtimeDir()};
    frameworkhost::CHost host_;
    std::optional<GatewayClient> gateway_;
};

// A subscription request as the communication layer sends it, waiting `timeoutMs`.
courier::RequestParams subscribeRequest(const std::string& type, int timeoutMs)
{
    const courier::Route& row = courier::route(courier::RequestKind::Messages);
    protocol::Subscribe subscribe;
    subscribe.typeList = {type};
    courier::RequestParams params;
    params.url = row.path;
    params.method = row.method;
    params.body = protocol::ToRootedJsonString(subscribe, subscribe.name());
    params.timeout = timeoutMs;
    return params;
}

// The subscriptions the host holds for "HostTest.T".
std::vector<std::string> subscriptionsOfTestClient(const GatewayClient& gateway)
{
    std::vector<std::string> types;
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    for (const cJSON* entry : elements(registrations.get())) {
        if (text(entry, "component") == "HostTest.T") {
            for (const cJSON* type : elements(cJSON_GetObjectItemCaseSensitive(entry, "subscriptions"))) {
                types.push_back(type->valuestring);
            }
        }
    }
    return types;
}

TEST_F(HostInProcessConcurrency, TheTypedRequestSwitchHoldsAnswersBackOrDropsThem)
{
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(connect(client, kToken));
    comm_method::CHTTPOverIpcBridge bridge(
        [&client](ipcbridge::tag_LPCResponseData& rsp, const ipcbridge::tag_LPCRequestData& req, uint64_t& value,
                  int timeoutMs) { return client.SendEx(rsp, req, value, timeoutMs); },
        [] { return ipcbridge::GetLPCLastError(); });
    const std::string subscribeUrl = courier::route(courier::RequestKind::Messages).path;
    courier::RspInfos rsp;

    ASSERT_TRUE(bridge.request(rsp, subscribeRequest("normal", 5000), false));

    // Never: the request takes effect but its answer never comes.
    ASSERT_EQ(
        gateway_->send("POST", "/host/test/typed-request", R"({"url": ")" + subscribeUrl + R"(", "answer": "never"})")
            ->status,
        200);
    EXPECT_FALSE(bridge.request(rsp, subscribeRequest("unanswered", 300), false));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, 1015));
    EXPECT_TRUE(eventually([&] { return subscriptionsOfTestClient(*gateway_).size() == 2; }));

    // The switch touches only its own URL.
    const courier::Route& registerRow = courier::route(courier::RequestKind::ComponentRegister);
    protocol::ComponentRegisterInfo info;
    info.supportUrlList = {"/Orbit/v1/hostTest/thing"};
    courier::RequestParams registration;
    registration.url = registerRow.path;
    registration.method = registerRow.method;
    registration.body = protocol::ToRootedJsonString(info, info.name());
    registration.timeout = 5000;
    EXPECT_TRUE(bridge.request(rsp, registration, false));

    // Late: the answer comes after the delay, within the caller's patience.
    ASSERT_EQ(gateway_
                  ->send("POST", "/host/test/typed-request",
                         R"({"url": ")" + subscribeUrl + R"(", "answer": "late", "delayMs": 100})")
                  ->status,
              200);
    EXPECT_TRUE(bridge.request(rsp, subscribeRequest("late", 10000), false));

    // Cleared: answered at once again.
    ASSERT_EQ(gateway_->send("DELETE", "/host/test/typed-request")->status, 200);
    EXPECT_TRUE(bridge.request(rsp, subscribeRequest("again", 5000), false));
    EXPECT_EQ(subscriptionsOfTestClient(*gateway_),
              (std::vector<std::string>{"normal", "unanswered", "late", "again"}));

    struct BadSwitch {
        const char* name;
        std::string body;
    };
    for (const BadSwitch& bad : std::vector<BadSwitch>{
             {"not a typed-request URL", R"({"url": "/Orbit/v1/elsewhere", "answer": "never"})"},
             {"unknown answer", R"({"url": ")" + subscribeUrl + R"(", "answer": "sometimes"})"},
             {"late without a delay", R"({"url": ")" + subscribeUrl + R"(", "answer": "late"})"},
             {"not JSON", "never"},
         }) {
        EXPECT_EQ(gateway_->send("POST", "/host/test/typed-request", bad.body)->status, 400) << bad.name;
    }
}

TEST_F(HostInProcessConcurrency, PeersAreCheckedAndTheGatewayFilesAreOwnerOnly)
{
    ipcbridge::CIpcClient refused;
    EXPECT_FALSE(connect(refused, "WRONGTOKEN"));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcRefused);
    ipcbridge::CIpcClient viaLogViewerName;
    EXPECT_TRUE(connect(viaLogViewerName, kToken, frameworkhost::kLogViewerServer));

    EXPECT_TRUE(eventually([&] {
        const protocol::JsonPtr events = gateway_->getJson("/host/events");
        size_t refusals = 0;
        for (const cJSON* event : elements(events.get())) {
            refusals += text(event, "component") == "HostTest.T" &&
                        cJSON_IsFalse(cJSON_GetObjectItemCaseSensitive(event, "accepted"));
        }
        return refusals == 1;
    }));
    const httplib::Result events = gateway_->send("GET", "/host/events");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->body.find("WRONGTOKEN"), std::string::npos);
    EXPECT_EQ(events->body.find(kToken), std::string::npos);

    const std::string tokenFile = installation_.runtimeDir() + "/gateway.token";
    const std::string addressFile = installation_.runtimeDir() + "/gateway.addr";
    EXPECT_EQ(hosttest::permissions(tokenFile), 0600u);
    EXPECT_EQ(hosttest::permissions(addressFile), 0600u);
    EXPECT_EQ(hosttest::readFile(tokenFile), host_.gatewayToken() + "\n");
    EXPECT_EQ(hosttest::readFile(addressFile), "127.0.0.1:" + std::to_string(host_.gatewayPort()) + "\n");
    EXPECT_EQ(gateway_->token().size(), 64u);

    host_.Stop();
    EXPECT_FALSE(hosttest::fs::exists(tokenFile));
    EXPECT_FALSE(hosttest::fs::exists(addressFile));
}

}  // namespace
