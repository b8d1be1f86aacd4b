// The real VisitorService stopped (SIGTERM) while it downloads a walk-in's permissions to 32
// controllers that each answer 3 s late, through the real framework-host: it ends with its normal
// status instead of being killed, notifies nothing for the record it gave up, and its next start
// downloads that record and notifies it.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceRun.h"

namespace {

using hosttest::elements;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using hosttest::text;
using support::eventually;
using namespace servicetest;

constexpr int kControllers = 32;
constexpr int kPatientReplyMs = 60000;  // every request here is meant to be answered
const char kTerminal[] = "VT1";

std::string controller(int i)
{
    return "ACS" + std::to_string(i);
}

class DownloadShutdownProcessConcurrency : public ::testing::Test {
protected:
    std::unique_ptr<hosttest::ChildProcess> start(const std::string& output)
    {
        return startService(
            {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
            installation_.dir() + "/" + output);
    }

    // A POST through the gateway that must answer 200; its body.
    std::string post(const std::string& path, const std::string& body, const httplib::Headers& headers = {})
    {
        const httplib::Result result = gateway_.send("POST", path, body, headers);
        EXPECT_TRUE(result && result->status == 200) << path << ": " << (result ? result->body : "no answer");
        return result ? result->body : std::string();
    }

    // How many requests `device` has received (batches and single commands).
    size_t receivedBy(const std::string& device)
    {
        return elements(gateway_.getJson("/host/devices/" + device + "/received").get()).size();
    }

    // The record guids of the "downloadPermission" notifications, oldest first.
    std::vector<std::string> downloads()
    {
        std::vector<std::string> out;
        const protocol::JsonPtr list = gateway_.getJson("/host/notifications");
        for (const cJSON* entry : elements(list.get())) {
            if (text(entry, "type") == "downloadPermission") {
                const protocol::JsonPtr body(cJSON_Parse(text(entry, "body").c_str()));
                out.push_back(text(cJSON_GetObjectItemCaseSensitive(body.get(), "data"), "guid"));
            }
        }
        return out;
    }

    bool holdsAPerson(const std::string& device)
    {
        const protocol::JsonPtr contents = gateway_.getJson("/host/devices/" + device + "/contents");
        return !elements(cJSON_GetObjectItemCaseSensitive(contents.get(), "persons")).empty();
    }

    Installation installation_;
    HostProcess host_{installation_, {"--runtime-dir", installation_.runtimeDir(), "--user-data-root",
                                      installation_.usersDir(), "--reply-timeout", std::to_string(kPatientReplyMs)}};
    GatewayClient gateway_{installation_.runtimeDir()};
};

TEST_F(DownloadShutdownProcessConcurrency, AStopDuringADownloadEndsNormallyAndTheRecordRunsAtTheNextStart)
{
    auto service = start("service.out");
    ASSERT_TRUE(serviceUp(gateway_));
    for (int command = 11000; command <= 11004; ++command) {
        post("/host/devices/" + std::string(kTerminal) + "/script",
             "{\"command\": " + std::to_string(command) +
                 R"(, "replies": [{"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}}]})");
    }
    std::string doors;
    for (int i = 0; i < kControllers; ++i) {
        post("/host/devices/" + controller(i) + "/device", R"({"profile": "person"})");
        post("/host/devices/" + controller(i) + "/faults", R"({"slowMs": 3000})");
        doors += std::string(i == 0 ? "" : ",") + R"({"deviceGuid": ")" + controller(i) + R"(", "objectGuid": ")" +
                 controller(i) + R"(-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101})";
    }
    const std::string group = post("/Orbit/v1/visitorManagement/visitor/accessPointGroup",
                                   R"({"visitAaccessGroupAddParam": {"name": "Lobby", "defaultGroup": 1, )"
                                   R"("visitObjectAddList": [)" +
                                       doors + "]}}");
    ASSERT_EQ(member(group, "code"), "0-0") << group;

    // A walk-in: answered at once, its download under way on every controller.
    cJSON* data = cJSON_CreateObject();
    cJSON* content = cJSON_AddObjectToObject(data, "alarmContent");
    cJSON_AddNumberToObject(content, "eventType", 1602);
    cJSON_AddStringToObject(content, "deviceGuid", kTerminal);
    cJSON_AddStringToObject(content, "detail",
                            R"({"VisitorEvent": {"uuid": "U1", "name": "Ann", "registerType": "noAppointment", )"
                            R"("registerStatus": "registered", "currentEvent": true, )"
                            R"("appointmentVisitTime": "2026-12-16T09:00:00+08:00"}})");
    cJSON* envelope = cJSON_CreateObject();
    cJSON_AddStringToObject(envelope, "type", "alarmMessage");
    cJSON_AddItemToObject(envelope, "data", data);
    char* printed = cJSON_PrintUnformatted(envelope);
    post("/host/notify", printed);
    cJSON_free(printed);
    cJSON_Delete(envelope);
    ASSERT_TRUE(eventually([&] { return receivedBy(kTerminal) >= 1; }));
    ASSERT_TRUE(eventually([&] {
        for (int i = 0; i < kControllers; ++i) {
            if (receivedBy(controller(i)) == 0) {
                return false;
            }
        }
        return true;
    }));

    // Stopped with 32 exchanges in flight: the normal end (status 1), not a kill.
    service->signal(SIGTERM);
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
    EXPECT_TRUE(downloads().empty());

    // The next start downloads the record it gave up, to every controller, and notifies it.
    for (int i = 0; i < kControllers; ++i) {
        post("/host/devices/" + controller(i) + "/faults", "{}");
    }
    service = start("service-again.out");
    ASSERT_TRUE(serviceUp(gateway_, 2));
    ASSERT_TRUE(eventually([&] { return downloads().size() == 1; }));
    for (int i = 0; i < kControllers; ++i) {
        EXPECT_TRUE(holdsAPerson(controller(i))) << controller(i);
    }
    callMethod(gateway_, "clientDisconnected");
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
