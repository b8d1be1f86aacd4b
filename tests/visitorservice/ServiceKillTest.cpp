// The real VisitorService killed (SIGKILL) in the middle of a stream of writes through the real
// framework-host, then started again: every write it answered as stored is there whole, and no
// write is there in part.
#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceRun.h"
#include "support/Patience.h"

namespace {

using hosttest::elements;
using support::eventually;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using hosttest::text;
using namespace servicetest;

constexpr int kKillClients = 4;
constexpr int kDoorsPerGroup = 3;
constexpr size_t kAnsweredBeforeTheKill = 40;
const std::string kGroups = "/Orbit/v1/visitorManagement/visitor/accessPointGroup";

std::string addBody(const std::string& name)
{
    std::string doors;
    for (int door = 1; door <= kDoorsPerGroup; ++door) {
        doors += std::string(door > 1 ? ", " : "") + R"({"deviceGuid": "dev", "objectGuid": "door)" +
                 std::to_string(door) + R"(", "objGroupGuid": "", "objectName": "Door", "objectNo": )" +
                 std::to_string(door) + R"(, "objectType": 0})";
    }
    return R"({"visitAaccessGroupAddParam": {"name": ")" + name +
           R"(", "defaultGroup": 0, "description": "", "visitObjectAddList": [)" + doors + "]}}";
}

class ServiceKillConcurrency : public ::testing::Test {
protected:
    std::unique_ptr<hosttest::ChildProcess> start(const std::string& output)
    {
        return startService(
            {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
            installation_.dir() + "/" + output);
    }

    Installation installation_;
};

TEST_F(ServiceKillConcurrency, EveryGroupAnsweredBeforeAKillIsThereWithAllItsDoors)
{
    HostProcess host(installation_, bareHostArgs(installation_, support::kPatienceMs));
    GatewayClient gateway(installation_.runtimeDir());
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway));

    // Each client adds groups until a request is not answered as stored (the service is gone).
    std::mutex mutex;
    std::vector<std::string> answered;  // guarded by mutex
    std::atomic<size_t> answeredCount{0};
    std::vector<std::thread> clients;
    for (int client = 0; client < kKillClients; ++client) {
        clients.emplace_back([&, client] {
            for (int i = 0;; ++i) {
                const httplib::Result result =
                    gateway.send("POST", kGroups, addBody("kill " + std::to_string(client) + "-" + std::to_string(i)));
                if (!result || result->status != 200 || member(result->body, "code") != "0-0") {
                    return;
                }
                const protocol::JsonPtr reply(cJSON_Parse(result->body.c_str()));
                const std::string guid =
                    text(cJSON_GetObjectItemCaseSensitive(reply.get(), "data"), "accessGroupGuid");
                std::lock_guard<std::mutex> lock(mutex);
                answered.push_back(guid);
                ++answeredCount;
            }
        });
    }
    EXPECT_TRUE(eventually([&] { return answeredCount.load() >= kAnsweredBeforeTheKill; }));
    service->signal(SIGKILL);
    service->waitExit();
    for (std::thread& client : clients) {
        client.join();
    }

    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway, 2));
    const httplib::Result listed = gateway.send("POST", kGroups, "", {{"X-Method", "POST_GET"}});
    ASSERT_TRUE(listed);
    ASSERT_EQ(member(listed->body, "code"), "0-0") << listed->body;
    const protocol::JsonPtr reply(cJSON_Parse(listed->body.c_str()));
    std::map<std::string, size_t> doorsOf;
    for (const cJSON* group : elements(cJSON_GetObjectItemCaseSensitive(
             cJSON_GetObjectItemCaseSensitive(reply.get(), "data"), "visitAccessGroupQueryResponse"))) {
        doorsOf[text(group, "accessGroupGuid")] =
            elements(cJSON_GetObjectItemCaseSensitive(group, "vistObjectResList")).size();
    }
    for (const auto& group : doorsOf) {
        EXPECT_EQ(group.second, static_cast<size_t>(kDoorsPerGroup)) << "group " << group.first;
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_GE(answered.size(), kAnsweredBeforeTheKill);
    for (const std::string& guid : answered) {
        EXPECT_EQ(doorsOf.count(guid), 1u) << "answered group " << guid << " is missing";
    }
    callMethod(gateway, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
