// The host run in-process (hostcore's CHost), the test itself acting as a component over a real
// IPC link, and the gateway reached over real HTTP.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "HostTestKit.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PassThroughRecords.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/RootedJsonString.h"
#include "support/ScratchFolder.h"
#include "courier/AccessParamComm.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "courier/VisitorDagComm.h"
#include "host/Host.h"
#include "host/SimulatedDevice.h"
#include "ipcbridge/IpcClient.h"
#include "keel/Error.h"

namespace {

using hosttest::elements;
using support::eventually;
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
    support::Env users_{"VS_PUBLIC_USERS_DIR", installation_.usersDir()};
    support::Env socketDir_{"VS_IPC_DIR", installation_.runtimeDir()};
    frameworkhost::CHost host_;
    std::optional<GatewayClient> gateway_;
};

// A start-up that fails on the IPC link says what the IPC error number means: a runtime folder open
// to other users is refused by the IPC server.
TEST(HostStartUp, AnIpcFailureIsGivenInWordsBesideItsNumber)
{
    Installation installation;
    std::filesystem::create_directories(installation.runtimeDir());
    ASSERT_EQ(::chmod(installation.runtimeDir().c_str(), 0755), 0);
    frameworkhost::HostOptions options;
    options.runtimeDir = installation.runtimeDir();
    options.userDataRoot = installation.usersDir();
    frameworkhost::CHost host;
    std::string error;
    EXPECT_FALSE(host.Start(options, error));
    EXPECT_EQ(error, "the IPC server cannot start in [" + installation.runtimeDir() +
                         "] (LastError 1010: socket folder unusable or unsafe)");
}

// The HTTP client of the communication layer over `client`'s link.
std::unique_ptr<comm_method::CHTTPOverIpcBridge> bridgeOver(ipcbridge::CIpcClient& client)
{
    return std::make_unique<comm_method::CHTTPOverIpcBridge>(
        [&client](ipcbridge::tag_LPCResponseData& rsp, const ipcbridge::tag_LPCRequestData& req, uint64_t& value,
                  int timeoutMs) { return client.SendEx(rsp, req, value, timeoutMs); },
        [] { return ipcbridge::GetLPCLastError(); });
}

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
    const std::unique_ptr<comm_method::CHTTPOverIpcBridge> bridge = bridgeOver(client);
    const std::string subscribeUrl = courier::route(courier::RequestKind::Messages).path;
    courier::RspInfos rsp;

    ASSERT_TRUE(bridge->request(rsp, subscribeRequest("normal", 20000), false));

    // Never: the request takes effect but its answer never comes.
    ASSERT_EQ(
        gateway_->send("POST", "/host/test/typed-request", R"({"url": ")" + subscribeUrl + R"(", "answer": "never"})")
            ->status,
        200);
    EXPECT_FALSE(bridge->request(rsp, subscribeRequest("unanswered", 300), false));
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
    registration.timeout = 20000;
    EXPECT_TRUE(bridge->request(rsp, registration, false));

    // Late: the answer comes after the delay, within the caller's patience.
    ASSERT_EQ(gateway_
                  ->send("POST", "/host/test/typed-request",
                         R"({"url": ")" + subscribeUrl + R"(", "answer": "late", "delayMs": 100})")
                  ->status,
              200);
    EXPECT_TRUE(bridge->request(rsp, subscribeRequest("late", 10000), false));

    // Cleared: answered at once again.
    ASSERT_EQ(gateway_->send("DELETE", "/host/test/typed-request")->status, 200);
    EXPECT_TRUE(bridge->request(rsp, subscribeRequest("again", 20000), false));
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
    EXPECT_EQ(support::permissions(tokenFile), 0600u);
    EXPECT_EQ(support::permissions(addressFile), 0600u);
    EXPECT_EQ(support::readFile(tokenFile), host_.gatewayToken() + "\n");
    EXPECT_EQ(support::readFile(addressFile), "127.0.0.1:" + std::to_string(host_.gatewayPort()) + "\n");
    EXPECT_EQ(gateway_->token().size(), 64u);

    host_.Stop();
    EXPECT_FALSE(hosttest::fs::exists(tokenFile));
    EXPECT_FALSE(hosttest::fs::exists(addressFile));
}

// ---- device pass-through through the communication layer ----------------------------------

// This process's communication layer sending over `client`'s link, for one test's scope.
class ScopedCourier {
public:
    explicit ScopedCourier(ipcbridge::CIpcClient& client)
    {
        EXPECT_TRUE(courier::CourierInit({bridgeOver(client).release(), nullptr}));
    }
    ~ScopedCourier() { courier::CourierUnInit(); }
    ScopedCourier(const ScopedCourier&) = delete;
    ScopedCourier& operator=(const ScopedCourier&) = delete;
};

// The bodies of the typed requests to `url` that the host has seen, in arrival order.
std::vector<std::string> requestBodies(const GatewayClient& gateway, const std::string& url)
{
    std::vector<std::string> bodies;
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        if (text(event, "kind") == "request" && text(event, "url") == url) {
            bodies.push_back(text(event, "body"));
        }
    }
    return bodies;
}

// A batch's first exchange that adds the person E1, "Visitor".
protocol::BatchPassThroughReq personAdd()
{
    protocol::BatchPassThroughReq request;
    request.command = 8201;
    protocol::BatchSendData item;
    item.id = "R1#E1";
    item.inBuffer = R"({"UserInfo": {"employeeNo": "E1", "name": "Visitor"}})";
    request.batchSendDataList.push_back(item);
    return request;
}

protocol::DagPassThroughReq singleCommand(int command, const std::string& inBuffer)
{
    protocol::DagPassThroughReq request;
    request.command = command;
    request.inBuffer = inBuffer;
    return request;
}

TEST_F(HostInProcessConcurrency, ABatchRunsItsExchangesOnTheGuidTheDeviceGave)
{
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(connect(client, kToken));
    const ScopedCourier layer(client);
    const httplib::Result scripted = gateway_->send("POST", "/host/devices/ACS1/script", R"({"command": 8201,
        "replies": [
            {"data": {"batchPassThroughRsp": {"guid": "B1", "isFinish": false,
                                              "batchReturnDataList": [{"id": "R1#E1", "code": "0-0"}]}}},
            {"data": {"batchPassThroughRsp": {"guid": "B1", "isFinish": false, "batchReturnDataList": []}}},
            {"data": {"batchPassThroughRsp": {"guid": "B1", "isFinish": true,
                                              "batchReturnDataList": [{"id": "R1#E2", "code": "23-6109"}]}}}]})");
    ASSERT_TRUE(scripted);
    ASSERT_EQ(scripted->status, 200) << scripted->body;

    // The first exchange: no batch guid yet.
    protocol::BatchPassThroughReq first;
    first.command = 8201;
    for (const char* id : {"R1#E1", "R1#E2"}) {
        protocol::BatchSendData item;
        item.id = id;
        item.inBuffer = "{}";
        first.batchSendDataList.push_back(item);
    }
    protocol::BatchPassThroughRspData reply;
    std::string code = "0-0";
    EXPECT_TRUE(courier::accessParamComm::batchPassThroughRequest(first, "ACS1", reply, code));
    EXPECT_EQ(code, "0-0");
    const protocol::BatchPassThroughRsp& body = reply.batchPassThroughRsp;
    ASSERT_EQ(body.guid, "B1");
    EXPECT_FALSE(body.isFinish);
    ASSERT_EQ(body.batchReturnDataList.size(), 1u);
    EXPECT_EQ(body.batchReturnDataList[0].id, "R1#E1");

    // Follow-ups carry the batch guid and nothing else, as the download sends them.
    protocol::BatchPassThroughReq followUp;
    followUp.guid = body.guid;
    for (int round = 0; round < 2; ++round) {
        reply.batchPassThroughRsp.batchReturnDataList.clear();
        reply.batchPassThroughRsp.isFinish = false;
        code = "0-0";
        EXPECT_TRUE(courier::accessParamComm::batchPassThroughRequest(followUp, "ACS1", reply, code));
        EXPECT_EQ(code, "0-0");
    }
    EXPECT_TRUE(body.isFinish);
    ASSERT_EQ(body.batchReturnDataList.size(), 1u);
    EXPECT_EQ(body.batchReturnDataList[0].id, "R1#E2");
    EXPECT_EQ(body.batchReturnDataList[0].code, "23-6109");

    // What crossed the link: the device and the batch guid of each exchange.
    const std::vector<std::string> bodies =
        requestBodies(*gateway_, courier::route(courier::RequestKind::AccessBatchPassThrough).path);
    ASSERT_EQ(bodies.size(), 3u);
    std::vector<std::string> batchGuids;
    for (const std::string& sent : bodies) {
        protocol::BatchPassThroughReq received;
        EXPECT_TRUE(protocol::TParseJSONStr(received, sent));
        batchGuids.push_back(received.guid);
        const protocol::JsonPtr root(cJSON_Parse(sent.c_str()));
        EXPECT_EQ(text(root.get(), courier::kDeviceGuidKey), "ACS1");
    }
    EXPECT_EQ(batchGuids, (std::vector<std::string>{"", "B1", "B1"}));
}

TEST_F(HostInProcessConcurrency, ALateControllerAndALateTerminalAreEachTriedOnce)
{
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(connect(client, kToken));
    const ScopedCourier layer(client);
    // The late answers would come long after the test has ended (they are dropped at stop); the
    // controller ACS1 answers soon.
    for (const char* script : {R"({"command": 11000, "replies": [{}, {}, {}], "delayMs": 600000})",
                               R"({"command": 2250, "replies": [{}, {}, {}], "delayMs": 600000})"}) {
        const std::string device = std::string(script).find("11000") != std::string::npos ? "VT1" : "ACS2";
        ASSERT_EQ(gateway_->send("POST", "/host/devices/" + device + "/script", script)->status, 200);
    }
    ASSERT_EQ(gateway_
                  ->send("POST", "/host/devices/ACS1/script",
                         R"({"command": 2250, "replies": [{"data": {"dagPassThroughRsp": {"outBuffer": "1,3"}}}],
                             "delayMs": 50})")
                  ->status,
              200);

    // A device command is never repeated by the transport (the permission download has its own
    // resend rule): one attempt, then the time-out, for a terminal and a controller alike.
    protocol::DagPassThroughRspData late;
    Keel::Error::SetLastError(0, 0);
    EXPECT_FALSE(courier::VisitorDagComm::dagThroughRequest(singleCommand(11000, "{}"), "VT1", late, 200));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, 1015));
    EXPECT_EQ(late.dagPassThroughRsp.outBuffer, "67-1015");
    EXPECT_FALSE(courier::accessParamComm::dagThroughRequest(singleCommand(2250, "2"), "ACS2", late, 200));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, 1015));
    const std::string controllerUrl = courier::route(courier::RequestKind::AccessDagPassThrough).path;
    EXPECT_TRUE(eventually([&] { return requestBodies(*gateway_, controllerUrl).size() == 1; }));
    const std::string terminalUrl = courier::route(courier::RequestKind::VisitorDagPassThrough).path;
    EXPECT_EQ(requestBodies(*gateway_, terminalUrl).size(), 1u);

    // An answer within the time-out arrives, held back off the link's receive thread.
    protocol::DagPassThroughRspData readers;
    EXPECT_TRUE(courier::accessParamComm::dagThroughRequest(singleCommand(2250, "2"), "ACS1", readers, 15000));
    EXPECT_EQ(readers.dagPassThroughRsp.outBuffer, "1,3");
}

// A stateful device made through the gateway keeps what a batch sends it, shows it, and takes
// faults; bodies it cannot use are refused.
TEST_F(HostInProcessConcurrency, AStatefulDeviceKeepsWhatItIsSentAndTakesFaults)
{
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(connect(client, kToken));
    const ScopedCourier layer(client);
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"POST", "/host/devices/ACS9/device", R"({"profile": "nine doors"})", 400},
        {"POST", "/host/devices/ACS9/faults", "{}", 404},
        {"GET", "/host/devices/ACS9/contents", "", 404},
        {"POST", "/host/devices/ACS1/device", R"({"profile": "person-face"})", 200},
        {"POST", "/host/devices/ACS1/faults", R"({"slowMs": -1})", 400},
        {"POST", "/host/devices/ACS1/faults", R"({"rounds": 0})", 400},
        {"POST", "/host/devices/ACS1/faults", R"({"refuse": [{"command": 8200, "code": "refused"}]})", 400},
        {"POST", "/host/devices/ACS1/faults", R"({"unreported": ["8200"]})", 400},
        {"POST", "/host/devices/ACS1/faults", R"({"slowMs": 10, "slowIn": ["door"]})", 400},
        {"POST", "/host/devices/ACS1/faults", R"({"silent": "yes"})", 400},
        {"POST", "/host/devices/ACS1/faults", R"({"rounds": 2, "refuse": [{"command": 8203, "code": "23-6120"}]})", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        const httplib::Result answer = gateway_->send(c.method, c.path, c.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
    }

    const protocol::BatchPassThroughReq request = personAdd();
    protocol::BatchPassThroughRspData reply;
    std::string code;
    ASSERT_TRUE(courier::accessParamComm::batchPassThroughRequest(request, "ACS1", reply, code));
    EXPECT_FALSE(reply.batchPassThroughRsp.isFinish);  // the first of two rounds
    protocol::BatchPassThroughReq followUp;
    followUp.guid = reply.batchPassThroughRsp.guid;
    ASSERT_TRUE(courier::accessParamComm::batchPassThroughRequest(followUp, "ACS1", reply, code));
    EXPECT_TRUE(reply.batchPassThroughRsp.isFinish);
    ASSERT_EQ(reply.batchPassThroughRsp.batchReturnDataList.size(), 1u);
    EXPECT_EQ(reply.batchPassThroughRsp.batchReturnDataList[0].code, "0-0");

    const httplib::Result contents = gateway_->send("GET", "/host/devices/ACS1/contents", "");
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->body,
              R"({"profile":"person-face","persons":[{"employeeNo":"E1","name":"Visitor","doorRight":"",)"
              R"("beginTime":"","endTime":""}],"cards":[],"faces":[]})");
}

// A device slow in one kind of request answers the others at once; a silent one carries nothing
// out and answers nothing. The journal shows each answer as it goes out, naming the device and the
// request it answers.
TEST_F(HostInProcessConcurrency, ADeviceSlowInOneKindOrSilentAnswersAsItsFaultsSay)
{
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(connect(client, kToken));
    const ScopedCourier layer(client);
    ASSERT_EQ(gateway_->send("POST", "/host/devices/ACS1/device", R"({"profile": "person"})")->status, 200);
    // The single command's answer would come long after the test has ended (dropped at stop).
    ASSERT_EQ(gateway_->send("POST", "/host/devices/ACS1/faults", R"({"slowMs": 60000, "slowIn": ["command"]})")->status,
              200);

    const protocol::BatchPassThroughReq request = personAdd();
    protocol::BatchPassThroughRspData reply;
    std::string code;
    EXPECT_TRUE(courier::accessParamComm::batchPassThroughRequest(request, "ACS1", reply, code));
    protocol::DagPassThroughRspData late;
    EXPECT_FALSE(courier::accessParamComm::dagThroughRequest(singleCommand(2250, "2"), "ACS1", late, 200));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, 1015));

    ASSERT_EQ(gateway_->send("POST", "/host/devices/ACS1/faults", R"({"silent": true})")->status, 200);
    EXPECT_FALSE(courier::accessParamComm::dagThroughRequest(singleCommand(2250, "2"), "ACS1", late, 200));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, 1015));
    frameworkhost::DeviceProfile profile;
    ASSERT_TRUE(frameworkhost::deviceProfile("person", profile));
    frameworkhost::CSimulatedDevice silent(profile);
    frameworkhost::DeviceFaults faults;
    faults.silent = true;
    silent.setFaults(faults);
    EXPECT_EQ(silent.answerBatch(request).outcome, frameworkhost::DeviceAnswer::Unanswered);
    EXPECT_EQ(silent.contents(), R"({"profile":"person","persons":[],"cards":[],"faces":[]})");

    // Three requests reached ACS1; one answer went out, the batch's.
    std::vector<std::string> trail;
    const protocol::JsonPtr events = gateway_->getJson("/host/events");
    std::string batchSeq;
    for (const cJSON* event : elements(events.get())) {
        const cJSON* seq = cJSON_GetObjectItemCaseSensitive(event, "seq");
        if (text(event, "kind") == "request" && text(event, "body").find("ACS1") != std::string::npos) {
            trail.push_back("request " + text(event, "url"));
            if (batchSeq.empty()) {
                batchSeq = std::to_string(static_cast<long long>(seq->valuedouble));
            }
        } else if (text(event, "kind") == "answer") {
            const cJSON* answered = cJSON_GetObjectItemCaseSensitive(event, "request");
            trail.push_back("answer " + text(event, "url") + " " + text(event, "device") + " " +
                            std::to_string(static_cast<long long>(answered->valuedouble)));
        }
    }
    const std::string batchUrl = courier::route(courier::RequestKind::AccessBatchPassThrough).path;
    const std::string commandUrl = courier::route(courier::RequestKind::AccessDagPassThrough).path;
    EXPECT_EQ(trail, (std::vector<std::string>{"request " + batchUrl, "answer " + batchUrl + " ACS1 " + batchSeq,
                                               "request " + commandUrl, "request " + commandUrl}));
}

TEST_F(HostInProcessConcurrency, AnUnknownDeviceGetsTheHostsFailureCode)
{
    ipcbridge::CIpcClient client;
    ASSERT_TRUE(connect(client, kToken));
    const ScopedCourier layer(client);

    protocol::BatchPassThroughReq request;
    request.command = 8201;
    protocol::BatchPassThroughRspData batchReply;
    std::string code = "0-0";
    EXPECT_FALSE(courier::accessParamComm::batchPassThroughRequest(request, "NOSUCHDEVICE", batchReply, code));
    EXPECT_EQ(code, "60-5");

    protocol::DagPassThroughRspData reply;
    EXPECT_FALSE(courier::accessParamComm::dagThroughRequest(singleCommand(2250, "2"), "NOSUCHDEVICE", reply, 5000));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(60, 5));
    EXPECT_EQ(reply.dagPassThroughRsp.outBuffer, "60-5");

    // A script the gateway cannot read makes no device.
    EXPECT_EQ(gateway_->send("POST", "/host/devices/NOSUCHDEVICE/script", R"({"replies": []})")->status, 400);
    EXPECT_FALSE(courier::VisitorDagComm::dagThroughRequest(singleCommand(11000, "{}"), "NOSUCHDEVICE", reply, 5000));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(60, 5));
}

}  // namespace
