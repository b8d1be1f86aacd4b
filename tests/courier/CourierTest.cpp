#include "courier/Courier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/ComponentRegisterComm.h"
#include "courier/CourierRoutes.h"
#include "courier/GetComponentIDComm.h"
#include "courier/MessagesComm.h"
#include "courier/PermissionRegisterComm.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcTestKit.h"
#include "keel/Error.h"
#include "keel/LogCapture.h"

namespace {

using courier::RequestKind;
using Keel::Error::ErrorCode;

// The transport as the test drives it: records every request and answers with `answer`, or
// fails with `failure` when it is not (0, 0).
class RecordingClient : public courier::IHTTPClient {
public:
    explicit RecordingClient(std::atomic<int>* deleted = nullptr) : deleted_(deleted) {}
    ~RecordingClient() override
    {
        if (deleted_ != nullptr) {
            ++*deleted_;
        }
    }

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override
    {
        sent.push_back(params);
        retries.push_back(retry);
        if (failure != ErrorCode()) {
            Keel::Error::SetLastError(failure);
            return false;
        }
        rsp = answer;
        return true;
    }

    std::vector<courier::RequestParams> sent;
    std::vector<bool> retries;
    courier::RspInfos answer;
    ErrorCode failure;

private:
    std::atomic<int>* deleted_;
};

class Courier : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = new RecordingClient;
        ASSERT_TRUE(courier::CourierInit({client, nullptr}));
    }
    void TearDown() override { courier::CourierUnInit(); }

    RecordingClient* client = nullptr;  // owned by the layer
};

protocol::ComponentRegisterInfo registration()
{
    protocol::ComponentRegisterInfo info;
    info.supportUrlList = {"/Orbit/v1/template/tests"};
    info.supportMethodList = {"getPermCode"};
    return info;
}

protocol::PermissionItemInfos permissions()
{
    protocol::PermissionItemInfos infos;
    protocol::PermissionItem item;
    item.permissionCode = "945292288";
    item.describe = "Visitor Management";
    infos.permissionItemList.push_back(item);
    return infos;
}

protocol::Subscribe subscription()
{
    protocol::Subscribe subscribe;
    subscribe.typeList = {"deviceLogin", "alarmMessage", "deviceRemoved"};
    return subscribe;
}

protocol::QueryComponentCondition pcLogoff()
{
    protocol::QueryComponentCondition condition;
    condition.method = "pc logoff";
    return condition;
}

bool queryComponents()
{
    protocol::ComponentIDListData ids;
    return courier::CGetComponentIDComm::request(ids, pcLogoff());
}

// One typed request per row: what it sends and the body it must carry.
struct TypedRequest {
    const char* name;
    RequestKind kind;
    std::function<bool()> send;
    std::string body;
};

std::vector<TypedRequest> typedRequests()
{
    return {
        {"component register", RequestKind::ComponentRegister,
         [] { return courier::CComponentRegisterComm::request(registration()); },
         protocol::ToRootedJsonString(registration(), "componentRegisterInfo")},
        {"permission register", RequestKind::PermissionRegister,
         [] { return courier::CPermissionRegisterComm::request(permissions()); },
         protocol::ToRootedJsonString(permissions(), "permissionItemInfos")},
        {"component query", RequestKind::GetComponentID, queryComponents,
         protocol::ToRootedJsonString(pcLogoff(), "queryComponentCondition")},
        {"subscribe", RequestKind::Messages, [] { return courier::CMessagesComm::request(subscription()); },
         protocol::ToRootedJsonString(subscription(), "subscribe")},
    };
}

TEST(CourierRoutes, EveryKindHasOneRowWithItsOwnPath)
{
    std::set<std::string> paths;
    for (const auto& request : typedRequests()) {
        const courier::Route& row = courier::route(request.kind);
        EXPECT_EQ(row.kind, request.kind) << request.name;
        EXPECT_TRUE(paths.insert(row.path).second) << row.path;
        EXPECT_EQ(courier::findRoute(row.path), &row);
    }
    EXPECT_EQ(paths.size(), std::size(courier::kRoutes));
    EXPECT_EQ(courier::findRoute("/Orbit/v1/framework/component/register/"), nullptr);
    EXPECT_EQ(courier::findRoute(""), nullptr);
}

TEST_F(Courier, EachTypedRequestIsSentByItsRowWithItsRecordUnderItsName)
{
    client->answer.headers["Content-Type"] = courier::kJsonContentType;
    client->answer.body = "{\"code\": \"0-0\", \"msg\": \"\", \"data\": {\"componentIDList\": []}}";
    for (const auto& request : typedRequests()) {
        SCOPED_TRACE(request.name);
        client->sent.clear();
        client->retries.clear();
        EXPECT_TRUE(request.send());
        ASSERT_EQ(client->sent.size(), 1u);
        const courier::Route& row = courier::route(request.kind);
        const courier::RequestParams& sent = client->sent[0];
        EXPECT_EQ(sent.url, row.path);
        EXPECT_EQ(sent.method, row.method);
        EXPECT_EQ(sent.timeout, row.timeoutMs);
        EXPECT_EQ(client->retries[0], row.retry);
        EXPECT_EQ(sent.body, request.body);
        EXPECT_EQ(sent.commonHeaders.at("Content-Type"), courier::kJsonContentType);
        EXPECT_TRUE(sent.headers.empty());
    }
}

TEST_F(Courier, AFailureOfTheClientIsTheRequestsFailure)
{
    client->failure = ErrorCode(67, 1015);
    for (const auto& request : typedRequests()) {
        SCOPED_TRACE(request.name);
        Keel::Error::SetLastError(0, 0);
        EXPECT_FALSE(request.send());
        EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(67, 1015));
    }
}

TEST_F(Courier, TheComponentQueryReadsItsReplyData)
{
    struct Row {
        const char* name;
        std::string body;
        bool ok;
        ErrorCode lastError;
        std::vector<std::string> ids;
    };
    const Row rows[] = {
        {"the listed components", "{\"code\": \"0-0\", \"data\": {\"componentIDList\": [\"a\", \"b\"]}}", true, {},
         {"a", "b"}},
        {"no data leaves the list", "{\"code\": \"0-0\"}", true, {}, {"kept"}},
        {"a failure code", "{\"code\": \"60-5003\", \"data\": {\"componentIDList\": [\"a\"]}}", false, {60, 5003},
         {"a"}},
        {"a reply that is not JSON", "<html>", false, {1, 7}, {"kept"}},
        {"no reply at all", "", false, {1, 7}, {"kept"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->answer.headers.clear();  // not judged by the client: the layer reads the envelope itself
        client->answer.body = row.body;
        protocol::ComponentIDListData ids;
        ids.componentIDList = {"kept"};
        Keel::Error::SetLastError(0, 0);
        EXPECT_EQ(courier::CGetComponentIDComm::request(ids, pcLogoff()), row.ok);
        EXPECT_EQ(ids.componentIDList, row.ids);
        if (!row.ok) {
            EXPECT_EQ(Keel::Error::GetLastError(), row.lastError);
        }
    }
}

TEST(CourierLifecycle, RequestsFailWithoutAClientAndANullClientIsRefused)
{
    courier::CourierUnInit();
    Keel::LogCapture log;
    EXPECT_FALSE(courier::CourierInit({nullptr, nullptr}));
    for (const auto& request : typedRequests()) {
        SCOPED_TRACE(request.name);
        Keel::Error::SetLastError(0, 0);
        EXPECT_FALSE(request.send());
        EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(67, 1001));
    }
    EXPECT_TRUE(log.has(Keel::LogLevel::Error,
                        "Failed to request [url-/Orbit/v1/framework/messages/subscribe]. Courier is not initialised."));
    EXPECT_TRUE(courier::CourierUnInit());
}

TEST(CourierLifecycle, AReplacedClientIsDeletedAndTheNewOneUsed)
{
    std::atomic<int> deleted{0};
    auto* first = new RecordingClient(&deleted);
    auto* second = new RecordingClient(&deleted);
    ASSERT_TRUE(courier::CourierInit({first, nullptr}));
    ASSERT_TRUE(courier::CourierInit({second, nullptr}));
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_TRUE(courier::CMessagesComm::request(subscription()));
    EXPECT_EQ(second->sent.size(), 1u);
    courier::CourierUnInit();
    EXPECT_EQ(deleted.load(), 2);
}

// ---- threads and the real link -----------------------------------------------------------------

// A client whose request waits at a gate until the test opens it.
class GatedClient : public RecordingClient {
public:
    using RecordingClient::RecordingClient;
    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        inside_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        lock.unlock();
        return RecordingClient::request(rsp, params, retry);
    }
    bool waitInside()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, ipctest::kPatience, [this] { return inside_; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool open_ = false;
};

TEST(CourierConcurrency, AClientStaysAliveUntilItsRequestInFlightEnds)
{
    std::atomic<int> deleted{0};
    auto* gated = new GatedClient(&deleted);
    ASSERT_TRUE(courier::CourierInit({gated, nullptr}));
    bool result = false;
    std::thread caller([&] { result = courier::CMessagesComm::request(subscription()); });
    const bool inside = gated->waitInside();

    courier::CourierUnInit();  // while the request runs
    EXPECT_EQ(deleted.load(), 0);
    gated->open();
    caller.join();
    ASSERT_TRUE(inside);
    EXPECT_TRUE(result);
    EXPECT_EQ(deleted.load(), 1);
}

// The framework as the test plays it: answers each typed request by the URL table with the
// reply body the test set for that path, and records what arrived.
class RouteHost : public ipcbridge::IServerHandler {
public:
    ipcbridge::CIpcServer* server = nullptr;
    std::map<std::string, std::string> replies;  // path -> reply body, set before the requests

    void OnConnect(const ipcbridge::PeerInfo&) override {}
    void OnDisconnect(const ipcbridge::PeerInfo&) override {}
    void OnNotify(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCNotifyData&) override {}
    void OnReply(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCReplyData&) override {}
    void OnCall(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCCallBackData& call) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(call);
        }
        ipcbridge::tag_LPCReplyData reply;
        reply.id1 = call.id1;
        reply.id2 = call.id2;
        const auto url = call.headers.find("url");
        const courier::Route* row = url == call.headers.end() ? nullptr : courier::findRoute(url->second);
        if (row != nullptr) {
            reply.headers["Content-Type"] = courier::kJsonContentType;
            reply.body = replies.at(row->path);
        }
        server->Reply(peer.id, reply);
    }
    std::vector<ipcbridge::tag_LPCCallBackData> calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::vector<ipcbridge::tag_LPCCallBackData> calls_;
};

TEST(CourierConcurrency, TypedRequestsReachTheFrameworkOverTheRealLink)
{
    ipctest::ScopedSocketDir dir;
    RouteHost host;
    ipcbridge::CIpcServer server;
    host.server = &server;
    using courier::route;
    host.replies[route(RequestKind::ComponentRegister).path] = "{\"code\": \"0-0\", \"msg\": \"\"}";
    host.replies[route(RequestKind::PermissionRegister).path] = "{\"code\": \"0-0\", \"msg\": \"\"}";
    host.replies[route(RequestKind::GetComponentID).path] =
        "{\"code\": \"0-0\", \"msg\": \"\", \"data\": {\"componentIDList\": [\"VisitorManagement.S\"]}}";
    host.replies[route(RequestKind::Messages).path] = "{\"code\": \"2-7\", \"msg\": \"unknown type\"}";
    ipcbridge::ServerOptions options;
    options.serverNames = {ipctest::kServer};
    ASSERT_TRUE(server.Start(options, host));
    ASSERT_TRUE(ipcbridge::Init(ipctest::kServiceIdentity, true));
    ASSERT_TRUE(ipcbridge::ConnectToServer(ipctest::kServer));
    ASSERT_TRUE(courier::CourierInit({new comm_method::CHTTPOverIpcBridge, nullptr}));

    EXPECT_TRUE(courier::CComponentRegisterComm::request(registration()));
    EXPECT_TRUE(courier::CPermissionRegisterComm::request(permissions()));
    protocol::ComponentIDListData ids;
    EXPECT_TRUE(courier::CGetComponentIDComm::request(ids, pcLogoff()));
    EXPECT_EQ(ids.componentIDList, std::vector<std::string>{"VisitorManagement.S"});
    Keel::Error::SetLastError(0, 0);
    EXPECT_FALSE(courier::CMessagesComm::request(subscription()));
    EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(2, 7));

    courier::CourierUnInit();
    ipcbridge::Uninit();
    server.Stop();

    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 4u);
    // What the framework reads: the route's path and method, and the record under its name.
    EXPECT_EQ(calls[0].headers.at("url"), route(RequestKind::ComponentRegister).path);
    EXPECT_EQ(calls[0].headers.at("method"), "1");
    EXPECT_EQ(calls[0].headers.at("protocol"), "http");
    EXPECT_EQ(calls[0].headers.at("timeout"), "10000");
    protocol::ComponentRegisterInfo received;
    EXPECT_TRUE(protocol::TParseJSONStr(received, calls[0].body));
    EXPECT_EQ(received.supportUrlList, registration().supportUrlList);
    EXPECT_EQ(received.supportMethodList, registration().supportMethodList);
    protocol::Subscribe subscribed;
    EXPECT_TRUE(protocol::TParseJSONStr(subscribed, calls[3].body));
    EXPECT_EQ(subscribed.typeList, subscription().typeList);
}

}  // namespace
