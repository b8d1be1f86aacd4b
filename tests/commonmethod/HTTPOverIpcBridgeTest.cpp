#include "CommonMethod/HTTPOverIpcBridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/LogExcerpt.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcTestKit.h"
#include "keel/Error.h"
#include "keel/LogCapture.h"

namespace {

using comm_method::CHTTPOverIpcBridge;
using Keel::LogLevel;
using Headers = std::map<std::string, std::string>;

constexpr const char* kJson = "application/json; charset=\"UTF-8\"";

// The IPC link as the test scripts it: each SendEx takes the next outcome, in order, and the
// script records what each call was given.
struct ScriptedLink {
    struct Outcome {
        bool sent = true;
        int error = 0;        // GetLPCLastError after a failed send
        Headers headers;      // the answer, when sent
        std::string body;
    };
    struct Sent {
        ipcbridge::tag_LPCRequestData request;
        uint64_t value = 0;
        int timeoutMs = 0;
    };

    std::deque<Outcome> outcomes;
    std::vector<Sent> sent;
    int lastError = 0;

    CHTTPOverIpcBridge client()
    {
        return CHTTPOverIpcBridge(
            [this](ipcbridge::tag_LPCResponseData& response, const ipcbridge::tag_LPCRequestData& request,
                   uint64_t& value, int timeoutMs) {
                sent.push_back({request, value, timeoutMs});
                value = 0;  // what the link leaves must not reach the next attempt
                Outcome next = outcomes.empty() ? Outcome{false, 1004, {}, {}} : outcomes.front();
                if (!outcomes.empty()) {
                    outcomes.pop_front();
                }
                if (!next.sent) {
                    lastError = next.error;
                    return false;
                }
                response.headers = next.headers;
                response.body = next.body;
                return true;
            },
            [this] { return lastError; });
    }
};

courier::RequestParams params(const std::string& url = "/Orbit/v1/framework/component/register")
{
    courier::RequestParams p;
    p.url = url;
    p.method = 1;
    p.body = "{\"a\": 1}";
    p.timeout = 5000;
    return p;
}

// ---- headers ------------------------------------------------------------------------------

TEST(HTTPOverIpcBridge, SendsTheFixedHeadersThenTheSecondMapThenTheFirst)
{
    struct Row {
        const char* name;
        Headers first;   // RequestParams::headers
        Headers second;  // RequestParams::commonHeaders
        Headers expected;
    };
    const Headers fixed = {{"url", "/x"}, {"method", "1"}, {"protocol", "http"}, {"timeout", "5000"}};
    auto with = [&](Headers extra) {
        Headers h = fixed;
        for (const auto& e : extra) h[e.first] = e.second;
        return h;
    };
    const Row rows[] = {
        {"no extra headers", {}, {}, fixed},
        {"an extra header of either map is added", {{"Range", "bytes=0-9"}}, {{"X-A", "1"}},
         with({{"Range", "bytes=0-9"}, {"X-A", "1"}})},
        {"the first map wins over the second", {{"K", "first"}}, {{"K", "second"}}, with({{"K", "first"}})},
        {"a map replaces the fixed protocol", {}, {{"protocol", "websocket"}}, with({{"protocol", "websocket"}})},
        {"the first map replaces the url", {{"url", "/y"}}, {{"url", "/z"}}, with({{"url", "/y"}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedLink link;
        link.outcomes.push_back({});
        courier::RequestParams p = params("/x");
        p.headers = row.first;
        p.commonHeaders = row.second;
        courier::RspInfos rsp;
        EXPECT_TRUE(link.client().request(rsp, p, true));
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].request.headers, row.expected);
        EXPECT_EQ(link.sent[0].request.text1, "0");
        EXPECT_EQ(link.sent[0].request.body, p.body);
        EXPECT_EQ(link.sent[0].timeoutMs, 5000);
        EXPECT_EQ(link.sent[0].value, ~uint64_t{0});
    }
}

// ---- the busy link ------------------------------------------------------------------------

TEST(HTTPOverIpcBridge, RetriesOnlyABusyLinkAndOnlyWhenAllowed)
{
    struct Row {
        const char* name;
        bool retry;
        std::vector<int> failures;  // errors of the failed sends, before one success (if any)
        bool succeedsAfter;
        size_t attempts;
        size_t warnLines;
        int errorNumber;  // second number of the last error when the request fails
    };
    const Row rows[] = {
        {"three busy attempts and no more", true, {1015, 1015, 1015}, true, 3, 3, 1015},
        {"busy once, then answered", true, {1015}, true, 2, 1, 0},
        {"busy without retry: one Warn and the Error", false, {1015}, true, 1, 1, 1015},
        {"another error is not retried", true, {1008}, true, 1, 0, 1008},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedLink link;
        for (int error : row.failures) {
            link.outcomes.push_back({false, error, {}, {}});
        }
        if (row.succeedsAfter) {
            link.outcomes.push_back({true, 0, {}, "done"});
        }
        Keel::Error::SetLastError(9, 9);
        Keel::LogCapture log;
        courier::RspInfos rsp;
        const bool ok = link.client().request(rsp, params("/x"), row.retry);

        ASSERT_EQ(link.sent.size(), row.attempts);
        for (const auto& sent : link.sent) {
            EXPECT_EQ(sent.value, ~uint64_t{0});  // set afresh before every attempt
        }
        size_t warns = 0;
        for (size_t n = 1; n <= 3; ++n) {
            warns += log.count(LogLevel::Warn, "Failed to request [url-/x]. ipcbridge::SendEx failed. [error-1015].[Retry-" +
                                                   std::to_string(n) + "].");
        }
        EXPECT_EQ(warns, row.warnLines);
        const std::string errorLine =
            "Failed to request [url-/x]. ipcbridge::SendEx failed. [error-" + std::to_string(row.errorNumber) + "].";
        if (row.errorNumber == 0) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(rsp.body, "done");
            EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(9, 9));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(log.count(LogLevel::Error, errorLine), 1u);
            EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, row.errorNumber));
        }
    }
}

// ---- the reply ----------------------------------------------------------------------------

TEST(HTTPOverIpcBridge, JudgesTheCodeOfExactlyJsonReplies)
{
    struct Row {
        const char* name;
        const char* contentType;  // null: no Content-Type header
        std::string body;
        bool ok;
        Keel::Error::ErrorCode lastError;  // when !ok
    };
    const Row rows[] = {
        {"success code", kJson, "{\"code\": \"0-0\", \"msg\": \"\"}", true, {}},
        {"failure code", kJson, "{\"code\": \"2-7\", \"msg\": \"busy\"}", false, {2, 7}},
        {"only the second number decides", kJson, "{\"code\": \"5-0\"}", true, {}},
        {"no code is success", kJson, "{\"msg\": \"x\"}", true, {}},
        {"the largest numbers", kJson, "{\"code\": \"2147483647-0\"}", true, {}},
        {"a number past the largest", kJson, "{\"code\": \"0-2147483648\"}", false, {67, 1000}},
        {"a code that is a number", kJson, "{\"code\": 0}", false, {67, 1000}},
        {"a code that is null", kJson, "{\"code\": null}", false, {67, 1000}},
        {"a code of one number", kJson, "{\"code\": \"0\"}", false, {67, 1000}},
        {"a code of three numbers", kJson, "{\"code\": \"0-0-0\"}", false, {67, 1000}},
        {"a code of words", kJson, "{\"code\": \"ok-fine\"}", false, {67, 1000}},
        {"an empty code", kJson, "{\"code\": \"\"}", false, {67, 1000}},
        {"bad JSON", kJson, "{\"code\": ", false, {1, 7}},
        {"JSON without the charset is not judged", "application/json", "{\"code\": \"2-7\"}", true, {}},
        {"another spelling of the charset is not judged", "application/json; charset=\"utf-8\"",
         "{\"code\": \"2-7\"}", true, {}},
        {"no content type is not judged", nullptr, "{\"code\": \"2-7\"}", true, {}},
        {"a picture is not judged", "image/jpeg", std::string("\xff\xd8\xff\x00jpeg", 8), true, {}},
        {"an empty body is success", kJson, "", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedLink link;
        Headers headers;
        if (row.contentType != nullptr) {
            headers["Content-Type"] = row.contentType;
        }
        link.outcomes.push_back({true, 0, headers, row.body});
        Keel::Error::SetLastError(0, 0);
        Keel::LogCapture log;
        courier::RspInfos rsp;
        EXPECT_EQ(link.client().request(rsp, params("/x"), true), row.ok);
        EXPECT_EQ(rsp.body, row.body);  // written also when the judgement fails
        if (!row.ok) {
            EXPECT_EQ(Keel::Error::GetLastError(), row.lastError);
        }
        if (row.lastError == Keel::Error::ErrorCode(2, 7)) {
            EXPECT_TRUE(log.has(LogLevel::Warn, "Failed to request [url-/x]. [error-2-7]."));
        }
        if (row.lastError == Keel::Error::ErrorCode(67, 1000)) {
            EXPECT_TRUE(log.has(LogLevel::Warn, "Failed to request [url-/x]. The reply's code is unreadable. [body-" +
                                                    protocol::logExcerpt(row.body) + "]."));
        }
    }
}

TEST(HTTPOverIpcBridge, PassesOnOnlyTheContentAndRangeHeaders)
{
    ScriptedLink link;
    link.outcomes.push_back({true, 0,
                             {{"Content-Type", "image/jpeg"}, {"Range", "bytes=0-3"}, {"Content-Range", "bytes 0-3/9"},
                              {"url", "/x"}, {"Set-Cookie", "s=1"}},
                             "jpeg"});
    courier::RspInfos rsp;
    rsp.headers["Range"] = "stale";
    ASSERT_TRUE(link.client().request(rsp, params("/x"), true));
    EXPECT_EQ(rsp.headers,
              (Headers{{"Content-Type", "image/jpeg"}, {"Range", "bytes=0-3"}, {"Content-Range", "bytes 0-3/9"}}));
}

TEST(HTTPOverIpcBridge, LogsAReplyThatDoesNotParseOnlyAsAMaskedExcerpt)
{
    const std::string body = "{\"password\": \"hunter2\", \"note\": \"" + std::string(5000, 'x') + "\"";
    ScriptedLink link;
    link.outcomes.push_back({true, 0, {{"Content-Type", kJson}}, body});
    Keel::LogCapture log;
    courier::RspInfos rsp;
    EXPECT_FALSE(link.client().request(rsp, params("/x"), true));
    bool warned = false;
    for (const Keel::LogRecord& line : log.records()) {
        EXPECT_EQ(line.message.find("hunter2"), std::string::npos) << line.message;
        EXPECT_LT(line.message.size(), 1000u);
        warned = warned || line.message.rfind("Failed to request [url-/x]. JSON paring failed. [body-", 0) == 0;
    }
    EXPECT_TRUE(warned);
}

// ---- over a real link ---------------------------------------------------------------------

// The component's real link to an in-process server that records every call.
class HTTPOverIpcBridgeConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.started);
        ASSERT_TRUE(ipcbridge::Init(ipctest::kServiceIdentity, true));
        ASSERT_TRUE(ipcbridge::ConnectToServer(ipctest::kServer));
    }
    void TearDown() override { ipcbridge::Uninit(); }

    ipctest::ScopedSocketDir dir;
    ipctest::TestServer host;
};

TEST_F(HTTPOverIpcBridgeConcurrency, ALateAnswerTimesOutEveryAttemptAndNeverReachesTheNextRequest)
{
    CHTTPOverIpcBridge client;
    courier::RequestParams silent = params("/late");
    silent.headers["mode"] = "silent";  // the test server does not answer this call
    silent.timeout = 200;
    Keel::LogCapture log;
    courier::RspInfos rsp;
    EXPECT_FALSE(client.request(rsp, silent, true));
    EXPECT_EQ(Keel::Error::GetLastError(), Keel::Error::ErrorCode(67, 1015));
    EXPECT_TRUE(log.has(LogLevel::Warn, "Failed to request [url-/late]. ipcbridge::SendEx failed. [error-1015].[Retry-3]."));

    // All three attempts reached the host; it answers them now, too late.
    ASSERT_TRUE(host.handler.WaitFor("call", 3));
    for (const auto& call : host.handler.Events("call")) {
        ipcbridge::tag_LPCReplyData late;
        late.id1 = call.id1;
        late.id2 = call.id2;
        late.headers["Content-Type"] = kJson;
        late.body = "{\"code\": \"2-7\"}";
        EXPECT_TRUE(host.server.Reply(call.peer.id, late));
    }

    courier::RspInfos next;
    courier::RequestParams prompt = params("/prompt");
    prompt.body = "second";
    EXPECT_TRUE(client.request(next, prompt, true));
    EXPECT_EQ(next.body, "echo:second");
}

TEST_F(HTTPOverIpcBridgeConcurrency, OneClientServesManyThreadsEachWithItsOwnAnswer)
{
    CHTTPOverIpcBridge client;
    constexpr int kThreads = 8;
    constexpr int kEach = 50;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                courier::RequestParams p = params("/t" + std::to_string(t));
                p.body = std::to_string(t) + ":" + std::to_string(i);
                courier::RspInfos rsp;
                if (!client.request(rsp, p, true) || rsp.body != "echo:" + p.body) {
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
