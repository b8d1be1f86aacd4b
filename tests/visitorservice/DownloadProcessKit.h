#pragma once
// What the process tests of the permission download share: the real framework-host without a
// component of its own, the real VisitorService started (and stopped, and started again) by the
// test, visitor terminals and access controllers simulated by the host, and what they received.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceRun.h"
#include "support/Patience.h"

namespace downloadprocess {

using hosttest::elements;
using hosttest::text;

const std::string kVisitorManagement = "/Orbit/v1/visitorManagement/";

class DownloadProcessTest : public ::testing::Test {
protected:
    // The service, with `settings` over the test's own.
    std::unique_ptr<hosttest::ChildProcess> start(const std::string& output,
                                                  std::map<std::string, std::string> settings = {})
    {
        settings["VS_IPC_DIR"] = installation_.runtimeDir();
        settings["VS_PUBLIC_USERS_DIR"] = installation_.usersDir();
        return servicetest::startService(settings, installation_.dir() + "/" + output);
    }

    // The "deviceLogin" of an access controller (category 102), as the framework pushes it.
    void controllerLogin(const std::string& device)
    {
        post("/host/notify", R"({"type": "deviceLogin", "data": {"guid": ")" + device + R"(", "deviceCategory": 102}})");
    }

    // The records of the download-failed list (their last download failed on some or all
    // devices); -1 without an answer.
    int downloadFailedCount()
    {
        return servicetest::downloadFailedListed(
            post(kVisitorManagement + "visitor/visitorDownLoadFaildRecord", "{}", {{"X-Method", "POST_GET"}}));
    }

    // The download failures of `record`, each as "<device> <error code>".
    std::vector<std::string> failures(const std::string& record)
    {
        const std::string answer =
            post(kVisitorManagement + "visitor/visitorErrorRecord/" + record, "{}", {{"X-Method", "POST_GET"}});
        const protocol::JsonPtr json(cJSON_Parse(answer.c_str()));
        const cJSON* response = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"),
                                                                 "VisitorErrorRecordResponse");
        std::vector<std::string> out;
        for (const cJSON* entry : elements(cJSON_GetObjectItemCaseSensitive(response, "VisitorErrorRecordList"))) {
            out.push_back(text(entry, "DeviceGuid") + " " + text(entry, "ErrorCode"));
        }
        return out;
    }

    // A POST through the gateway that must answer 200; its body.
    std::string post(const std::string& path, const std::string& body, const httplib::Headers& headers = {})
    {
        const httplib::Result result = gateway_.send("POST", path, body, headers);
        EXPECT_TRUE(result && result->status == 200) << path << ": " << (result ? result->body : "no answer");
        return result ? result->body : std::string();
    }

    // A visitor terminal that takes every command it is sent.
    void terminal(const std::string& device)
    {
        for (int command = 11000; command <= 11004; ++command) {
            post("/host/devices/" + device + "/script",
                 "{\"command\": " + std::to_string(command) +
                     R"(, "replies": [)" + std::string(R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})") +
                     "]}");
        }
    }

    // A default access-point group with door 1 of each controller; its guid.
    std::string defaultGroup(const std::vector<std::string>& controllers)
    {
        std::string doors;
        for (const std::string& device : controllers) {
            doors += std::string(doors.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                     device + R"(-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101})";
        }
        const std::string added = post(kVisitorManagement + "visitor/accessPointGroup",
                                       R"({"visitAaccessGroupAddParam": {"name": "Lobby", "defaultGroup": 1, )"
                                       R"("visitObjectAddList": [)" +
                                           doors + "]}}");
        EXPECT_EQ(servicetest::member(added, "code"), "0-0") << added;
        const protocol::JsonPtr json(cJSON_Parse(added.c_str()));
        return text(cJSON_GetObjectItemCaseSensitive(json.get(), "data"), "accessGroupGuid");
    }

    // A walk-in of visitor `uuid` (named "Walk-in <uuid>") at `terminal`, as the framework pushes it.
    void walkIn(const std::string& terminal, const std::string& uuid)
    {
        cJSON* data = cJSON_CreateObject();
        cJSON* content = cJSON_AddObjectToObject(data, "alarmContent");
        cJSON_AddNumberToObject(content, "eventType", 1602);
        cJSON_AddStringToObject(content, "deviceGuid", terminal.c_str());
        cJSON_AddStringToObject(content, "detail",
                                (R"({"VisitorEvent": {"uuid": ")" + uuid + R"(", "name": "Walk-in )" + uuid +
                                 R"(", "registerType": "noAppointment", )"
                                 R"("registerStatus": "registered", "currentEvent": true, )"
                                 R"("appointmentVisitTime": "2096-12-16T09:00:00+08:00"}})")
                                    .c_str());
        cJSON* envelope = cJSON_CreateObject();
        cJSON_AddStringToObject(envelope, "type", "alarmMessage");
        cJSON_AddItemToObject(envelope, "data", data);
        char* printed = cJSON_PrintUnformatted(envelope);
        post("/host/notify", printed);
        cJSON_free(printed);
        cJSON_Delete(envelope);
    }

    // The commands `device` received (batches and single commands), oldest first.
    std::vector<int> receivedBy(const std::string& device)
    {
        std::vector<int> out;
        const protocol::JsonPtr list = gateway_.getJson("/host/devices/" + device + "/received");
        for (const cJSON* entry : elements(list.get())) {
            const cJSON* number = cJSON_GetObjectItemCaseSensitive(entry, "command");
            out.push_back(cJSON_IsNumber(number) ? number->valueint : -1);
        }
        return out;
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

    // The employee numbers of the persons `device` holds.
    std::vector<std::string> persons(const std::string& device)
    {
        std::vector<std::string> out;
        const protocol::JsonPtr contents = gateway_.getJson("/host/devices/" + device + "/contents");
        for (const cJSON* person : elements(cJSON_GetObjectItemCaseSensitive(contents.get(), "persons"))) {
            out.push_back(text(person, "employeeNo"));
        }
        return out;
    }

    hosttest::Installation installation_;
    hosttest::HostProcess host_{installation_, servicetest::bareHostArgs(installation_, support::kPatienceMs)};
    hosttest::GatewayClient gateway_{installation_.runtimeDir()};
};

}  // namespace downloadprocess
