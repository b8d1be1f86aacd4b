#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcClient.h"
#include "ipcbridge/IpcServer.h"
#include "ipcbridge/internal/Frame.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "IpcTestKit.h"
#include "support/Patience.h"

using ipcbridge::CIpcClient;
using ipcbridge::tag_LPCCallBackData;
using ipcbridge::tag_LPCReplyData;
using ipcbridge::tag_LPCRequestData;
using ipcbridge::tag_LPCResponseData;
using ipctest::kServer;
using ipctest::kServiceIdentity;

namespace {

// What a client's callback saw, recorded before it answers each call that wants a reply with
// "done:" + body.
struct CallbackLog {
    CIpcClient* client = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<tag_LPCCallBackData> calls;

    static bool Invoke(const tag_LPCCallBackData& call, void* context)
    {
        auto* self = static_cast<CallbackLog*>(context);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->calls.push_back(call);
            self->changed.notify_all();
        }
        if (call.needReply) {
            tag_LPCReplyData reply;
            reply.id1 = call.id1;
            reply.id2 = call.id2;
            reply.text1 = call.text1;
            reply.headers = call.headers;
            reply.body = "done:" + call.body;
            self->client->Reply(reply);
        }
        return true;
    }
    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, support::kPatience, [&] { return calls.size() >= n; });
    }
};

tag_LPCRequestData Request(const std::string& body, const std::string& mode = "")
{
    tag_LPCRequestData request;
    request.text1 = "0";
    request.headers["url"] = "/Orbit/v1/test";
    if (!mode.empty()) {
        request.headers["mode"] = mode;
    }
    request.body = body;
    return request;
}

bool Send(CIpcClient& client, tag_LPCResponseData& response, const tag_LPCRequestData& request, int timeoutMs)
{
    uint64_t value = ~0ull;
    return client.SendEx(response, request, value, timeoutMs);
}

class IpcBridgeConcurrency : public ::testing::Test {
protected:
    // A client of this test's server, connected under `identity`.
    void Connect(CIpcClient& client, const char* identity = kServiceIdentity)
    {
        ASSERT_TRUE(client.Init(identity, true));
        ASSERT_TRUE(client.ConnectToServer(kServer)) << ipcbridge::GetLPCLastError();
    }

    ipctest::ScopedSocketDir dir_;
};

TEST_F(IpcBridgeConcurrency, ManyThreadsEachGetTheirOwnAnswer)
{
    ipctest::TestServer host;
    ASSERT_TRUE(host.started);
    CIpcClient client;
    Connect(client);

    constexpr int kThreads = 8;
    constexpr int kCalls = 200;
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                const std::string body = "thread " + std::to_string(t) + " call " + std::to_string(i);
                tag_LPCResponseData response;
                if (!Send(client, response, Request(body), support::kPatienceMs)) {
                    ++failed;
                } else if (response.body != "echo:" + body || response.headers["url"] != "/Orbit/v1/test" ||
                           response.text1 != "0") {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
}

TEST_F(IpcBridgeConcurrency, ServerCallsReachTheCallbackAndRepliesKeepTheirIds)
{
    ipctest::TestServer host;
    CIpcClient client;
    CallbackLog log;
    log.client = &client;
    Connect(client);
    ASSERT_TRUE(client.SetInvokeCallBack(&CallbackLog::Invoke, &log));
    const ipcbridge::ConnectionId peer = host.PeerOf("VisitorManagement.S");
    ASSERT_NE(peer, 0);

    // A request: the callback sees needReply and the ids; its Reply comes back to the waiter.
    tag_LPCCallBackData call;
    call.text1 = "0";
    call.headers["url"] = "/Orbit/v1/visitorManagement/appointment";
    call.headers["method"] = "POST";
    call.body = "{\"a\":1}";
    tag_LPCReplyData reply;
    ASSERT_TRUE(host.server.Request(peer, call, reply, support::kPatienceMs)) << ipcbridge::GetLPCLastError();
    EXPECT_EQ(reply.id1, call.id1);
    EXPECT_EQ(reply.id2, call.id2);
    EXPECT_EQ(reply.body, "done:{\"a\":1}");
    EXPECT_EQ(reply.headers, call.headers);
    ASSERT_TRUE(log.WaitFor(1));
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_TRUE(log.calls[0].needReply);
        EXPECT_EQ(log.calls[0].id1, call.id1);
        EXPECT_EQ(log.calls[0].id2, call.id2);
        EXPECT_EQ(log.calls[0].headers, call.headers);
    }

    // A call whose reply nobody waits for: the reply reaches OnReply with the call's ids.
    tag_LPCCallBackData second;
    second.needReply = true;
    second.body = "second";
    ASSERT_TRUE(host.server.Call(peer, second));
    ASSERT_TRUE(host.handler.WaitFor("reply"));
    const auto replies = host.handler.Events("reply");
    EXPECT_EQ(replies[0].id1, second.id1);
    EXPECT_EQ(replies[0].id2, second.id2);
    EXPECT_EQ(replies[0].body, "done:second");
    EXPECT_NE(second.id2, call.id2);

    // A notification from the component.
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.headers["protocol"] = "websocket";
    notify.body = "initFinish";
    ASSERT_TRUE(client.Notify(notify));
    ASSERT_TRUE(host.handler.WaitFor("notify"));
    EXPECT_EQ(host.handler.Events("notify")[0].body, "initFinish");
}

TEST_F(IpcBridgeConcurrency, RemovedCallbackGetsNoMoreCalls)
{
    ipctest::TestServer host;
    CIpcClient client;
    CallbackLog log;
    log.client = &client;
    Connect(client);
    const ipcbridge::ConnectionId peer = host.PeerOf("VisitorManagement.S");

    // Calls are delivered one at a time in order, so "after" arriving alone shows "dropped" was
    // not delivered while no callback was installed.
    ASSERT_TRUE(client.SetInvokeCallBack(nullptr, nullptr));
    tag_LPCCallBackData dropped;
    dropped.body = "dropped";
    ASSERT_TRUE(host.server.Call(peer, dropped));
    tag_LPCCallBackData after;
    after.needReply = true;
    after.body = "after";
    tag_LPCReplyData reply;
    EXPECT_FALSE(host.server.Request(peer, after, reply, 300));  // nobody answers it
    // The server's answer to a request of the client's comes behind both calls on the same stream:
    // once it is in, the client has dealt with both.
    tag_LPCResponseData barrier;
    ASSERT_TRUE(Send(client, barrier, Request("barrier"), support::kPatienceMs));
    ASSERT_TRUE(client.SetInvokeCallBack(&CallbackLog::Invoke, &log));
    ASSERT_TRUE(host.server.Request(peer, after, reply, support::kPatienceMs));
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].body, "after");
}

TEST_F(IpcBridgeConcurrency, SendExTimeOutGivesBusyErrorAndTheLinkStaysUsable)
{
    ipctest::TestServer host;
    CIpcClient client;
    Connect(client);

    tag_LPCResponseData response;
    EXPECT_FALSE(Send(client, response, Request("unanswered", "silent"), 200));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcTimeout);
    EXPECT_FALSE(Send(client, response, Request("no wait"), 0));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcInvalidParam);

    ASSERT_TRUE(Send(client, response, Request("answered"), support::kPatienceMs));
    EXPECT_EQ(response.body, "echo:answered");
}

TEST_F(IpcBridgeConcurrency, LastErrorIsKeptPerThread)
{
    CIpcClient client;  // not initialised: every call fails
    tag_LPCResponseData response;
    EXPECT_FALSE(Send(client, response, Request("x"), 1000));
    std::thread other([&] {
        EXPECT_EQ(ipcbridge::GetLPCLastError(), 0);
        EXPECT_FALSE(Send(client, response, Request("x"), 0));
        EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcInvalidParam);
    });
    other.join();
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcNotInitialised);
}

// A raw peer that has passed the handshake and then sends what the test writes.
int RawPeer(const std::string& dir, const std::string& identity)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir + "/" + kServer;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    ipcbridge::detail::FrameFields hello{ipcbridge::detail::FrameKind::Hello};
    hello.flag = ipcbridge::detail::kProtocolVersion;
    hello.text1 = &identity;
    const std::string frame = ipcbridge::detail::EncodeFrame(hello);
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(IpcBridgeConcurrency, BadOrOversizeFrameClosesOnlyThatConnection)
{
    ipcbridge::ServerOptions options;
    options.maxFrameBytes = 64 * 1024;
    ipctest::TestServer host(options);
    CIpcClient bystander;
    Connect(bystander);

    // An oversize request from a client whose own limit is larger: the server drops the link.
    CIpcClient big;
    Connect(big, "Log.C_A3C95E07B18D4F26E90C7A5D3B61F842");
    tag_LPCResponseData response;
    EXPECT_FALSE(Send(big, response, Request(std::string(128 * 1024, 'x')), support::kPatienceMs));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcLinkLost);
    ASSERT_TRUE(host.handler.WaitFor("disconnect", 1));
    EXPECT_FALSE(Send(big, response, Request("again"), support::kPatienceMs));
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcNotConnected);

    // Garbage after a good handshake, and a size field past the limit from a raw peer.
    const std::string garbage("\x1b\x00\x00\x00\x09xxxxxxxxxxxxxxxxxxxxxxxxxx", 31);
    const std::string huge("\xff\xff\xff\x7f", 4);
    size_t disconnects = 1;
    for (const std::string& bytes : {garbage, huge}) {
        const int fd = RawPeer(dir_.path(), kServiceIdentity);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(host.handler.WaitFor("connect", disconnects + 2));
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        EXPECT_TRUE(host.handler.WaitFor("disconnect", ++disconnects));
        ::close(fd);
    }

    ASSERT_TRUE(Send(bystander, response, Request("still here"), support::kPatienceMs));
    EXPECT_EQ(response.body, "echo:still here");
    EXPECT_EQ(host.server.Peers().size(), 1u);
}

TEST_F(IpcBridgeConcurrency, SlowReaderDelaysOnlyItsOwnConnectionAndKeepsIt)
{
    ipcbridge::ServerOptions options;
    options.sendTimeoutMs = 200;
    ipctest::TestServer host(options);
    const int stalled = RawPeer(dir_.path(), kServiceIdentity);  // reads nothing until the end
    ASSERT_GE(stalled, 0);
    ASSERT_TRUE(host.handler.WaitFor("connect"));
    const ipcbridge::ConnectionId stalledId = host.server.Peers().at(0).id;
    CIpcClient reader;
    Connect(reader, "Log.C_A3C95E07B18D4F26E90C7A5D3B61F842");
    CallbackLog log;
    log.client = &reader;
    ASSERT_TRUE(reader.SetInvokeCallBack(&CallbackLog::Invoke, &log));

    // Calls to the stalled peer fill its socket until one cannot be handed over in time: that
    // call fails alone, and the connection stays.
    tag_LPCCallBackData bulk;
    bulk.body.assign(1024 * 1024, 'b');
    bool handedOver = true;
    for (int i = 0; i < 64 && handedOver; ++i) {
        handedOver = host.server.Call(stalledId, bulk);
    }
    EXPECT_FALSE(handedOver);
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcTimeout);

    tag_LPCCallBackData call;
    call.needReply = true;
    call.body = "fine";
    tag_LPCReplyData reply;
    ASSERT_TRUE(host.server.Request(host.PeerOf("Log.C"), call, reply, support::kPatienceMs));
    EXPECT_EQ(reply.body, "done:fine");

    // Once the peer reads again, a frame cut off by its deadline is finished ahead of the next
    // one: every frame arrives whole, the next call included. The rest of the cut frame and the
    // next one must pass within the same short deadline, which a reader slowed by a loaded machine
    // can miss; a call that misses it is cut off in turn and finished by the next try.
    std::promise<std::vector<size_t>> bodies;
    std::thread drain([stalled, &bodies] {
        ipcbridge::detail::CFrameReader frames(stalled, 2 * 1024 * 1024);
        std::vector<size_t> sizes;
        ipcbridge::detail::Message m;
        while (frames.Read(m) == ipcbridge::detail::CFrameReader::Result::Frame && m.body != "after") {
            if (m.kind == ipcbridge::detail::FrameKind::Call) {
                sizes.push_back(m.body.size());
            }
        }
        sizes.push_back(m.body == "after" ? 0 : 1);
        bodies.set_value(sizes);
    });
    tag_LPCCallBackData after;
    after.body = "after";
    const bool handedOverAfter = support::eventually([&] { return host.server.Call(stalledId, after); });
    std::future<std::vector<size_t>> received = bodies.get_future();
    const bool drained = received.wait_for(support::kPatience) == std::future_status::ready;
    EXPECT_EQ(host.server.Peers().size(), 2u);
    ::shutdown(stalled, SHUT_RDWR);  // ends the reader whatever it has seen
    drain.join();
    ::close(stalled);
    EXPECT_TRUE(handedOverAfter);
    ASSERT_TRUE(drained);
    const std::vector<size_t> sizes = received.get();
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes.back(), 0u) << "the call after the stall did not arrive whole";
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
        EXPECT_EQ(sizes[i], bulk.body.size()) << "frame " << i;
    }
}

// The link-ended callback hears a link that the server ends, never the client's own disconnect.
TEST_F(IpcBridgeConcurrency, TheLinkEndedCallbackHearsOnlyAnEndFromTheServersSide)
{
    ipctest::TestServer host;
    CIpcClient client;
    Connect(client);
    std::atomic<int> ended{0};
    ASSERT_TRUE(client.SetLinkEndedCallBack([](void* count) { ++*static_cast<std::atomic<int>*>(count); }, &ended));

    ASSERT_TRUE(host.server.Disconnect(host.PeerOf("VisitorManagement.S")));
    EXPECT_TRUE(support::eventually([&] { return ended == 1; }));
    ASSERT_TRUE(host.handler.WaitFor("connect", 1));
    ASSERT_TRUE(client.ConnectToServer(kServer));
    ASSERT_TRUE(host.handler.WaitFor("connect", 2));
    ASSERT_TRUE(client.DisconnectToServer());
    ASSERT_TRUE(host.handler.WaitFor("disconnect", 2));
    EXPECT_EQ(ended, 1);
}

TEST_F(IpcBridgeConcurrency, OnlyTheExpectedIdentityTokenIsAccepted)
{
    struct Case {
        const char* identity;
        std::string serverToken;  // empty: the built-in tokens
        bool accepted;
    };
    const Case cases[] = {
        {"VisitorManagement.S_QWT604218PLMZB095317XCVDA26RTY4K", "", true},
        {"Log.C_A3C95E07B18D4F26E90C7A5D3B61F842", "", true},
        {"VisitorManagement.S_A3C95E07B18D4F26E90C7A5D3B61F842", "", false},  // another component's token
        {"VisitorManagement.S_QWT604218PLMZB095317XCVDA26RTY4", "", false},   // one character short
        {"VisitorManagement.S", "", false},                                    // no token at all
        {"Test.C_QWT604218PLMZB095317XCVDA26RTY4K", "", false},               // no token known for it
        {"Test.C_T0KEN", "T0KEN", true},
        {"VisitorManagement.S_QWT604218PLMZB095317XCVDA26RTY4K", "T0KEN", false},
    };
    for (const Case& c : cases) {
        ipcbridge::ServerOptions options;
        options.token = c.serverToken;
        ipctest::TestServer host(options);
        CIpcClient client;
        ASSERT_TRUE(client.Init(c.identity, true));
        EXPECT_EQ(client.ConnectToServer(kServer), c.accepted) << c.identity;
        ASSERT_TRUE(host.handler.WaitFor(c.accepted ? "connect" : "refused")) << c.identity;
        if (!c.accepted) {
            EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcRefused) << c.identity;
            EXPECT_TRUE(host.server.Peers().empty());
        }
    }
}

TEST_F(IpcBridgeConcurrency, CallsAfterUninitFailWithoutHarm)
{
    ipctest::TestServer host;
    ASSERT_TRUE(ipcbridge::Init(kServiceIdentity, true));
    ASSERT_TRUE(ipcbridge::ConnectToServer(kServer));

    // A call waiting when the client is released fails at once with the link, not at its time-out.
    std::atomic<int> waiterError{0};
    std::thread waiter([&] {
        tag_LPCResponseData response;
        uint64_t value = ~0ull;
        EXPECT_FALSE(ipcbridge::SendEx(response, Request("pending", "silent"), value, 600000));
        waiterError = ipcbridge::GetLPCLastError();
    });
    ASSERT_TRUE(host.handler.WaitFor("call"));
    ASSERT_TRUE(ipcbridge::Uninit());
    waiter.join();
    EXPECT_EQ(waiterError, ipcbridge::kLpcLinkLost);

    tag_LPCResponseData response;
    uint64_t value = 0;
    struct Op {
        const char* name;
        bool result;
    };
    const Op ops[] = {
        {"ConnectToServer", ipcbridge::ConnectToServer(kServer)},
        {"SetInvokeCallBack", ipcbridge::SetInvokeCallBack(nullptr, nullptr)},
        {"Reply", ipcbridge::Reply(tag_LPCReplyData())},
        {"Notify", ipcbridge::Notify(ipcbridge::tag_LPCNotifyData())},
        {"SendEx", ipcbridge::SendEx(response, Request("late"), value, 1000)},
        {"DisconnectToServer", ipcbridge::DisconnectToServer()},
        {"Uninit", ipcbridge::Uninit()},
    };
    for (const Op& op : ops) {
        EXPECT_FALSE(op.result) << op.name;
    }
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcNotInitialised);
    EXPECT_TRUE(host.handler.WaitFor("disconnect"));
}

// A callback that calls into its own client once another thread has begun to disconnect it (the
// server has seen the link end, so that thread is joining the delivery thread).
struct CallbackDuringDisconnect {
    CIpcClient* client = nullptr;
    ipctest::RecordingHandler* host = nullptr;
    std::function<bool(CIpcClient&)> operation;
    std::promise<void> entered;
    std::atomic<bool> result{true};
    std::atomic<int> error{0};

    static bool Invoke(const tag_LPCCallBackData&, void* context)
    {
        auto* self = static_cast<CallbackDuringDisconnect*>(context);
        self->entered.set_value();
        self->host->WaitFor("disconnect");
        self->result = self->operation(*self->client);
        self->error = ipcbridge::GetLPCLastError();
        return true;
    }
};

TEST_F(IpcBridgeConcurrency, CallbackCallingItsClientWhileAnotherThreadDisconnectsIsRefused)
{
    struct Case {
        const char* name;
        std::function<bool(CIpcClient&)> operation;
        int error;
    };
    const Case cases[] = {
        {"DisconnectToServer", [](CIpcClient& c) { return c.DisconnectToServer(); }, ipcbridge::kLpcWrongThread},
        {"Uninit", [](CIpcClient& c) { return c.Uninit(); }, ipcbridge::kLpcWrongThread},
        {"ConnectToServer", [](CIpcClient& c) { return c.ConnectToServer(kServer); }, ipcbridge::kLpcWrongThread},
        {"Init", [](CIpcClient& c) { return c.Init(kServiceIdentity, true); }, ipcbridge::kLpcAlreadyInitialised},
        {"SendEx",
         [](CIpcClient& c) {
             tag_LPCResponseData response;
             return Send(c, response, Request("from the callback"), support::kPatienceMs);
         },
         ipcbridge::kLpcWrongThread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ipctest::TestServer host;
        // On a deadlock the client, the callback's state and the waiting disconnect are left
        // behind, still in use by their stuck threads, so that the other cases can run.
        auto client = std::make_unique<CIpcClient>();
        auto callback = std::make_unique<CallbackDuringDisconnect>();
        callback->client = client.get();
        callback->host = &host.handler;
        callback->operation = c.operation;
        Connect(*client);
        ASSERT_TRUE(client->SetInvokeCallBack(&CallbackDuringDisconnect::Invoke, callback.get()));
        tag_LPCCallBackData call;
        call.body = "call into the client";
        ASSERT_TRUE(host.server.Call(host.PeerOf("VisitorManagement.S"), call));
        ASSERT_EQ(callback->entered.get_future().wait_for(support::kPatience), std::future_status::ready);

        auto disconnect = std::make_unique<std::future<bool>>(
            std::async(std::launch::async, [raw = client.get()] { return raw->DisconnectToServer(); }));
        if (disconnect->wait_for(support::kPatience) != std::future_status::ready) {
            client.release();
            callback.release();
            disconnect.release();
            ADD_FAILURE() << "the disconnect and the callback wait for each other";
            continue;
        }
        EXPECT_TRUE(disconnect->get());
        EXPECT_FALSE(callback->result);
        EXPECT_EQ(callback->error, c.error);
    }
}

TEST_F(IpcBridgeConcurrency, ClientReconnectsAfterTheServerRestarts)
{
    CIpcClient client;
    ASSERT_TRUE(client.Init(kServiceIdentity, true));
    EXPECT_FALSE(client.ConnectToServer(kServer));  // nobody listens yet
    EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcConnectFailed);
    tag_LPCResponseData response;
    {
        ipctest::TestServer host;
        ASSERT_TRUE(client.ConnectToServer(kServer));
        EXPECT_FALSE(client.ConnectToServer(kServer));
        EXPECT_EQ(ipcbridge::GetLPCLastError(), ipcbridge::kLpcAlreadyConnected);
    }
    EXPECT_FALSE(Send(client, response, Request("gone"), support::kPatienceMs));
    ipctest::TestServer host;
    ASSERT_TRUE(client.ConnectToServer(kServer));
    ASSERT_TRUE(Send(client, response, Request("back"), support::kPatienceMs));
    EXPECT_EQ(response.body, "echo:back");
    EXPECT_TRUE(client.DisconnectToServer());
    EXPECT_TRUE(client.DisconnectToServer());  // no link: nothing to do
}

}  // namespace
