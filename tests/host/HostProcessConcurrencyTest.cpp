// framework-host as a real process with real test components (host/testing/HostTestComponent.cpp),
// reached through its gateway.
#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HostTestKit.h"

namespace {

using hosttest::elements;
using support::eventually;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using hosttest::text;
namespace fs = std::filesystem;

const std::string kGuid = "0123456789abcdef0123456789ABCDEF";

// The (kind, url or method) of each event of `component`, in journal order.
std::vector<std::string> eventTrail(const GatewayClient& gateway, const std::string& component)
{
    std::vector<std::string> trail;
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        if (text(event, "component") == component) {
            const std::string url = text(event, "url");
            trail.push_back(text(event, "kind") + " " + (url.empty() ? text(event, "method") : url));
        }
    }
    return trail;
}

TEST(HostProcessConcurrency, RoutesGatewayRequestsToTheComponentThatRegisteredThem)
{
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-timeout", "5000", "--component-args", "7 x"});
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));

    // The component's connect, its three typed requests and its "initFinish", in this order.
    EXPECT_EQ(eventTrail(gateway, "ComponentA"),
              (std::vector<std::string>{"connect ", "request /Orbit/v1/framework/component/register",
                                        "request /Orbit/v1/framework/permission/register",
                                        "request /Orbit/v1/framework/messages/subscribe", "notify initFinish"}));

    struct Case {
        const char* name;
        const char* verb;
        std::string path;
        httplib::Headers headers;
        int status;
        std::string url;     // what the component saw as "url"
        std::string method;  // and as "method"
    };
    const std::string item = "/Orbit/v1/ComponentA/item";
    const std::vector<Case> cases = {
        {"GET with a GUID segment and a query",
         "GET",
         item + "/" + kGuid + "?page=2",
         {},
         200,
         item + "/" + kGuid,
         "POST_GET"},
        {"POST", "POST", item, {}, 200, item, "POST"},
        {"DELETE", "DELETE", item + "/" + kGuid, {}, 200, item + "/" + kGuid, "POST_DELETE"},
        {"X-Method overrides", "POST", item, {{"X-Method", "POST_GET"}}, 200, item, "POST_GET"},
        {"doubled and trailing slashes",
         "POST",
         "//Orbit/v1/ComponentA//item/",
         {},
         200,
         "//Orbit/v1/ComponentA//item/",
         "POST"},
        {"unregistered path under the component's prefix",
         "POST",
         "/Orbit/v1/ComponentA/other",
         {},
         200,
         "/Orbit/v1/ComponentA/other",
         "POST"},
        {"31-character segment still reaches the prefix",
         "GET",
         item + "/" + kGuid.substr(1),
         {},
         200,
         item + "/" + kGuid.substr(1),
         "POST_GET"},
        {"a path no component claims", "GET", "/Orbit/v1/nobody/item", {}, 404, "", ""},
        {"a registered path that never answers", "GET", "/Orbit/v1/ComponentA/silent", {}, 504, "", ""},
    };
    for (const Case& c : cases) {
        const httplib::Result result = gateway.send(c.verb, c.path, "{\"probe\": 1}", c.headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        if (c.status == 200) {
            const protocol::JsonPtr reply(cJSON_Parse(result->body.c_str()));
            const cJSON* data = cJSON_GetObjectItemCaseSensitive(reply.get(), "data");
            EXPECT_EQ(text(data, "url"), c.url) << c.name;
            EXPECT_EQ(text(data, "method"), c.method) << c.name;
            EXPECT_EQ(text(data, "componentArgs"), "7 x") << c.name;
        }
    }

    // Access token: wrong or missing -> 401 on every route.
    for (const std::string& path : {std::string("/host/events"), item}) {
        EXPECT_EQ(gateway.send("GET", path, "", {}, std::string("wrong"))->status, 401) << path;
        EXPECT_EQ(gateway.send("GET", path, "", {{"Authorization", ""}})->status, 401) << path;
    }

    // An IPC method call with a reply, and one to a component that is not there.
    const httplib::Result echo =
        gateway.send("POST", "/host/components/ComponentA/ipc", R"({"method": "echo", "data": {"n": 5}})");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->status, 200);
    const protocol::JsonPtr echoed(cJSON_Parse(echo->body.c_str()));
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(echoed.get(), "data"), "n")->valueint,
              5);
    EXPECT_EQ(gateway.send("POST", "/host/components/Nobody/ipc", R"({"method": "echo"})")->status, 404);

    // A pushed notification reaches the subscriber, which acknowledges it.
    const httplib::Result pushed =
        gateway.send("POST", "/host/notify", R"({"guid": "G1", "type": "ComponentAPing", "data": {}})");
    ASSERT_TRUE(pushed);
    EXPECT_NE(pushed->body.find("\"ComponentA\""), std::string::npos) << pushed->body;
    const protocol::JsonPtr unheard(
        cJSON_Parse(gateway.send("POST", "/host/notify", R"({"guid": "G2", "type": "nobodyListens"})")->body.c_str()));
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(unheard.get(), "deliveredTo")), 0);
    EXPECT_TRUE(eventually([&] {
        const std::vector<std::string> trail = eventTrail(gateway, "ComponentA");
        return !trail.empty() && trail.back() == "notify pushReceived";
    }));
    EXPECT_EQ(gateway.send("POST", "/host/notify", "not json")->status, 400);
}

TEST(HostProcessConcurrency, AComponentThatDiesTakesOnlyItselfAway)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({"ComponentA", "ComponentB"}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 2; }));

    const httplib::Result died = gateway.send("POST", "/Orbit/v1/ComponentA/item/die");
    ASSERT_TRUE(died);
    EXPECT_EQ(died->status, 502);
    EXPECT_TRUE(eventually([&] {
        const std::vector<std::string> trail = eventTrail(gateway, "ComponentA");
        return std::find(trail.begin(), trail.end(), "disconnect ") != trail.end();
    }));
    EXPECT_EQ(gateway.send("GET", "/Orbit/v1/ComponentA/item")->status, 503);
    EXPECT_EQ(gateway.send("GET", "/Orbit/v1/ComponentB/item")->status, 200);
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    ASSERT_EQ(cJSON_GetArraySize(registrations.get()), 1);
    EXPECT_EQ(text(cJSON_GetArrayItem(registrations.get(), 0), "component"), "ComponentB");
}

// A component that ends is reported: a journal entry with its exit status or signal, a line on
// the host's output, and its routes answer 503 naming it.
TEST(HostProcessConcurrency, AComponentThatEndsIsReportedAndItsRoutesAnswer503)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({"ComponentA", "ComponentB"}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 2; }));
    std::map<std::string, int> pids;
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    for (const cJSON* entry : elements(registrations.get())) {
        pids[text(entry, "component")] = cJSON_GetObjectItemCaseSensitive(entry, "pid")->valueint;
    }
    ASSERT_EQ(pids.size(), 2u);

    struct Case {
        const char* component;
        std::function<void()> end;
        std::string exitBody;  // the journal's "exit" body
        std::string how;
    };
    const Case cases[] = {
        {"ComponentA", [&] { ::kill(pids["ComponentA"], SIGKILL); },
         R"({"pid": )" + std::to_string(pids["ComponentA"]) + R"(, "signal": 9})", "killed by signal 9"},
        {"ComponentB", [&] { gateway.send("POST", "/Orbit/v1/ComponentB/item/die"); },
         R"({"pid": )" + std::to_string(pids["ComponentB"]) + R"(, "status": 3})", "exited with status 3"},
    };
    for (const Case& c : cases) {
        c.end();
        // The exit and the end of the link are both in the journal.
        ASSERT_TRUE(eventually([&] {
            const std::vector<std::string> trail = eventTrail(gateway, c.component);
            return std::count(trail.begin(), trail.end(), "exit ") == 1 &&
                   std::count(trail.begin(), trail.end(), "disconnect ") == 1;
        })) << c.component;
        const protocol::JsonPtr events = gateway.getJson("/host/events");
        std::string exitBody;
        for (const cJSON* event : elements(events.get())) {
            if (text(event, "component") == c.component && text(event, "kind") == "exit") {
                exitBody = text(event, "body");
            }
        }
        EXPECT_EQ(exitBody, c.exitBody) << c.component;
        const httplib::Result answer = gateway.send("POST", std::string("/Orbit/v1/") + c.component + "/item");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503) << c.component;
        EXPECT_NE(answer->body.find(std::string("component [") + c.component + "]"), std::string::npos) << answer->body;
        EXPECT_NE(answer->body.find(c.how), std::string::npos) << answer->body;
        // The host writes its line after the journal entry: wait for the whole line.
        const std::string line = std::string("component [") + c.component + "] (process " +
                                 std::to_string(pids[c.component]) + ") " + c.how + ".";
        EXPECT_TRUE(eventually([&] { return support::hasWholeLine(host.output(), line); })) << host.output();
    }
    // A path no component ever registered is still unknown.
    EXPECT_EQ(gateway.send("POST", "/Orbit/v1/Nobody/item")->status, 404);
}

// A link lost at the host's end leaves no component that nothing can reach: the host says so and
// ends the component as at its own stop (the grace, then SIGTERM); the others go on.
TEST(HostProcessConcurrency, ALinkLostAtTheHostsEndEndsItsComponentAndIsReported)
{
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA", "ComponentB"});
    args.insert(args.end(), {"--grace", "200"});
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 2; }));
    int pid = 0;
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    for (const cJSON* entry : elements(registrations.get())) {
        if (text(entry, "component") == "ComponentA") {
            pid = cJSON_GetObjectItemCaseSensitive(entry, "pid")->valueint;
        }
    }
    ASSERT_GT(pid, 0);

    EXPECT_EQ(gateway.send("POST", "/host/test/components/ComponentA/close-link")->status, 200);
    const std::string process = "component [ComponentA] (process " + std::to_string(pid) + ")";
    EXPECT_TRUE(eventually([&] {
        return support::hasWholeLine(host.output(), "the link to [ComponentA] (process " + std::to_string(pid) +
                                                        ") was lost: closed at this end; the component is ended.") &&
               support::hasWholeLine(host.output(), process + " killed by signal 15.");
    })) << host.output();
    EXPECT_NE(::kill(pid, 0), 0) << "the component still runs";
    std::string disconnectBody;
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    for (const cJSON* event : elements(events.get())) {
        if (text(event, "component") == "ComponentA" && text(event, "kind") == "disconnect") {
            disconnectBody = text(event, "body");
        }
    }
    EXPECT_EQ(disconnectBody, R"({"lost": "closed at this end"})");
    EXPECT_EQ(gateway.send("GET", "/Orbit/v1/ComponentB/item")->status, 200);
    EXPECT_EQ(gateway.send("POST", "/host/test/components/ComponentA/close-link")->status, 404);
}

// A component that stops reading its link (paused) while large calls are written to it loses
// those calls (504 at their deadline), never its link: it answers again once it runs.
TEST(HostProcessConcurrency, APausedComponentKeepsItsLinkThroughLargeCalls)
{
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-timeout", "1000"});
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    const int pid = cJSON_GetObjectItemCaseSensitive(cJSON_GetArrayItem(registrations.get(), 0), "pid")->valueint;

    const std::string megabyte(1024 * 1024, 'm');
    ::kill(pid, SIGSTOP);
    // Both calls end at their deadline while the component still sleeps: the pause outlasts the
    // write deadline of the first frame and the wait for its turn of the second.
    std::vector<std::thread> callers;
    std::vector<int> statuses(2, 0);
    for (int& status : statuses) {
        callers.emplace_back([&gateway, &megabyte, &status] {
            const httplib::Result result = gateway.send("POST", "/Orbit/v1/ComponentA/size", megabyte);
            status = result ? result->status : -1;
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    ::kill(pid, SIGCONT);
    EXPECT_EQ(statuses, (std::vector<int>{504, 504}));

    const httplib::Result after = gateway.send("POST", "/Orbit/v1/ComponentA/size", megabyte);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200) << after->body;
    const protocol::JsonPtr answer(cJSON_Parse(after->body.c_str()));
    const cJSON* bytes = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(answer.get(), "data"), "bytes");
    EXPECT_TRUE(cJSON_IsNumber(bytes) && bytes->valuedouble == static_cast<double>(megabyte.size())) << after->body;
    const std::vector<std::string> trail = eventTrail(gateway, "ComponentA");
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "disconnect "), 0);
}

TEST(HostProcessConcurrency, AStopSignalTellsTheComponentsAndEndsWithStatusZero)
{
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal);
        Installation installation;
        std::vector<std::string> args = installation.hostArgs({"ComponentA", "StubbornB"});
        args.insert(args.end(), {"--grace", "3000"});
        HostProcess host(installation, args);
        GatewayClient gateway(installation.runtimeDir());
        ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 2; }));
        std::vector<int> pids;
        const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
        for (const cJSON* entry : elements(registrations.get())) {
            pids.push_back(cJSON_GetObjectItemCaseSensitive(entry, "pid")->valueint);
        }
        ASSERT_EQ(pids.size(), 2u);

        host.signal(stopSignal);
        EXPECT_EQ(host.waitExit(), std::optional<int>(0));
        // ComponentA heard "clientDisconnected"; StubbornB ignored it and was ended by SIGTERM.
        EXPECT_TRUE(fs::exists(installation.markersDir() + "/ComponentA.disconnected"));
        EXPECT_FALSE(fs::exists(installation.markersDir() + "/StubbornB.disconnected"));
        for (const int pid : pids) {
            EXPECT_NE(::kill(pid, 0), 0) << "component process " << pid << " still runs";
        }
        EXPECT_FALSE(fs::exists(installation.runtimeDir() + "/gateway.token"));
        EXPECT_FALSE(fs::exists(installation.runtimeDir() + "/ServerFramework"));
    }
}

}  // namespace
