// The real VisitorService behind the real framework-host, fed broken bodies: each gets its error
// reply, the service keeps serving and its memory stays flat.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ServiceRun.h"
#include "support/Sanitizers.h"

namespace {

using hosttest::elements;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using namespace servicetest;

// The resident memory of process `pid` in KiB, from /proc; 0 when it cannot be read.
long residentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

class HostileInputConcurrency : public ::testing::Test {
protected:
    Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
};

TEST_F(HostileInputConcurrency, BrokenBodiesGetTheirErrorReplyAndTheServiceKeepsServing)
{
    const int patienceMs = static_cast<int>(std::chrono::milliseconds(support::kPatience).count());
    HostProcess host(installation_, hostArgs(installation_, patienceMs));
    GatewayClient gateway(installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(gateway));
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    ASSERT_EQ(elements(registrations.get()).size(), 1u);
    const int pid = cJSON_GetObjectItemCaseSensitive(elements(registrations.get()).front(), "pid")->valueint;
    const long before = residentKiB(pid);
    ASSERT_GT(before, 0);

    // More broken bodies than the service has request workers.
    for (const std::string body : {R"({"templateTest":{"key":[})", R"({"templateTest":{"test":"{\"key\":[}"})",
                                   R"({"templateTest":{"password":[ "a" , })"}) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(body);
            const httplib::Result reply = gateway.send("POST", "/Orbit/v1/template/tests", body);
            ASSERT_TRUE(reply);
            ASSERT_EQ(reply->status, 200);
            EXPECT_FALSE(member(reply->body, "code").empty()) << reply->body;
            EXPECT_NE(member(reply->body, "code"), "0-0") << reply->body;
        }
    }
    const httplib::Result stored =
        gateway.send("POST", "/Orbit/v1/template/tests", R"({"templateTest": {"test": "after"}})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(member(stored->body, "code"), "0-0");
    // Flat: a spinning excerpt grows by many megabytes a second. The sanitizers keep freed memory
    // aside on their own, so the bound holds only without them.
    if (!support::kUnderSanitizer) {
        EXPECT_LT(residentKiB(pid) - before, 64 * 1024);
    }
}

}  // namespace
