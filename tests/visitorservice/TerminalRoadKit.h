#pragma once
// What the tests of the terminal road through the real framework-host share: requests through the
// gateway, the simulated terminals' and access controllers' set-up and contents, the events a
// terminal sends, and what the terminals and the framework were sent. A test fixture derives from
// TerminalRoadKit and gives it the gateway of the host it runs.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceRun.h"

namespace servicetest {

const std::string kVisitorManagement = "/Orbit/v1/visitorManagement/";
// The visitor terminal whose events terminalEvent sends.
const char kTerminal[] = "VT1";

// The JSON text of `json`, unformatted; frees it.
inline std::string printed(cJSON* json)
{
    const protocol::JsonPtr owned(json);
    char* text = cJSON_PrintUnformatted(owned.get());
    std::string out = text != nullptr ? text : "";
    cJSON_free(text);
    return out;
}

class TerminalRoadKit : public ::testing::Test {
protected:
    // The gateway of the host the test runs.
    virtual const hosttest::GatewayClient& gateway() const = 0;

    // A POST through the gateway that must answer 200; its body.
    std::string post(const std::string& path, const std::string& body, const std::string& method = "")
    {
        httplib::Headers headers;
        if (!method.empty()) {
            headers.emplace("X-Method", method);
        }
        const httplib::Result result = gateway().send("POST", path, body, headers);
        EXPECT_TRUE(result && result->status == 200) << path << ": " << (result ? result->body : "no answer");
        return result ? result->body : std::string();
    }

    // Gives `device` the same answer `count` times for `command`.
    void script(const std::string& device, int command, const std::string& reply, int count = 40)
    {
        std::string replies;
        for (int i = 0; i < count; ++i) {
            replies += (i == 0 ? "" : ",") + reply;
        }
        post("/host/devices/" + device + "/script",
             "{\"command\": " + std::to_string(command) + ", \"replies\": [" + replies + "]}");
    }

    // An access controller of the person form without face readers that keeps what it is sent.
    void accessController(const std::string& device)
    {
        post("/host/devices/" + device + "/device", R"({"profile": "person"})");
    }

    // Sets the faults of a controller; "{}" clears them.
    void faults(const std::string& device, const std::string& body)
    {
        post("/host/devices/" + device + "/faults", body);
    }

    // The texts of `key` of the entries of `list` ("persons" or "cards") that `device` holds.
    std::vector<std::string> held(const std::string& device, const char* list, const char* key)
    {
        std::vector<std::string> out;
        const protocol::JsonPtr contents = gateway().getJson("/host/devices/" + device + "/contents");
        for (const cJSON* entry : hosttest::elements(cJSON_GetObjectItemCaseSensitive(contents.get(), list))) {
            out.push_back(hosttest::text(entry, key));
        }
        return out;
    }

    // The record guids of the "downloadPermission" notifications, oldest first.
    std::vector<std::string> downloads()
    {
        std::vector<std::string> out;
        for (const std::string& body : notifications("downloadPermission")) {
            const protocol::JsonPtr json(cJSON_Parse(body.c_str()));
            out.push_back(hosttest::text(cJSON_GetObjectItemCaseSensitive(json.get(), "data"), "guid"));
        }
        return out;
    }

    // Whether `device` holds exactly the person `employeeNo` and that person's card `cardNo`.
    bool holds(const std::string& device, const std::string& employeeNo, const std::string& cardNo)
    {
        return held(device, "persons", "employeeNo") == std::vector<std::string>{employeeNo} &&
               held(device, "cards", "cardNo") == std::vector<std::string>{cardNo} &&
               held(device, "cards", "employeeNo") == std::vector<std::string>{employeeNo};
    }

    // Whether `device` holds no person and no card.
    bool holdsNothing(const std::string& device)
    {
        return held(device, "persons", "employeeNo").empty() && held(device, "cards", "cardNo").empty();
    }

    // The download failures of visitor record `record`, each as "<device> <error code>".
    std::vector<std::string> failures(const std::string& record)
    {
        const std::string answer = post(kVisitorManagement + "visitor/visitorErrorRecord/" + record, "{}", "POST_GET");
        const protocol::JsonPtr json(cJSON_Parse(answer.c_str()));
        const cJSON* response =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"),
                                             "VisitorErrorRecordResponse");
        std::vector<std::string> out;
        for (const cJSON* entry : hosttest::elements(cJSON_GetObjectItemCaseSensitive(response, "VisitorErrorRecordList"))) {
            out.push_back(hosttest::text(entry, "DeviceGuid") + " " + hosttest::text(entry, "ErrorCode"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // A visitor terminal that takes every command it is sent.
    void terminal(const std::string& device, const std::string& reply, int port)
    {
        for (int command = 11000; command <= 11004; ++command) {
            script(device, command, reply, 10);
        }
        post("/host/devices/" + device + "/listing",
             R"({"deviceCategory": 108, "loginIp": "10.0.0.)" + std::to_string(port % 100) +
                 R"(", "loginPort": )" + std::to_string(port) + "}");
    }

    // Pushes a notification as the framework sends it.
    void notify(const std::string& type, cJSON* data)
    {
        cJSON* envelope = cJSON_CreateObject();
        cJSON_AddStringToObject(envelope, "type", type.c_str());
        cJSON_AddItemToObject(envelope, "data", data);
        const std::string body = printed(envelope);
        const std::string delivered = post("/host/notify", body);
        EXPECT_NE(delivered.find(kComponent), std::string::npos) << delivered;
    }

    // A visitor terminal's event of `eventType` with `detail` as its text.
    void terminalEvent(int eventType, const std::string& detail, const std::vector<std::string>& images = {})
    {
        cJSON* data = cJSON_CreateObject();
        cJSON* content = cJSON_AddObjectToObject(data, "alarmContent");
        cJSON_AddNumberToObject(content, "eventType", eventType);
        cJSON_AddStringToObject(content, "deviceGuid", kTerminal);
        cJSON_AddStringToObject(content, "detail", detail.c_str());
        if (!images.empty()) {
            cJSON* list = cJSON_AddArrayToObject(content, "imageGuidList");
            for (const std::string& image : images) {
                cJSON_AddItemToArray(list, cJSON_CreateString(image.c_str()));
            }
        }
        notify("alarmMessage", data);
    }

    // A device's "deviceLogin" (with its category and login address) or "deviceRemoved" (without).
    void deviceEvent(const std::string& type, const std::string& device, int category = 0, int port = 0)
    {
        cJSON* data = cJSON_CreateObject();
        cJSON_AddStringToObject(data, "guid", device.c_str());
        if (category != 0) {
            cJSON_AddNumberToObject(data, "deviceCategory", category);
            cJSON_AddStringToObject(data, "loginIp", ("10.0.0." + std::to_string(port % 100)).c_str());
            cJSON_AddNumberToObject(data, "loginPort", port);
        }
        notify(type, data);
    }

    // The requests `device` received with `command`, as texts, oldest first.
    std::vector<std::string> received(const std::string& device, int command)
    {
        std::vector<std::string> out;
        const protocol::JsonPtr list = gateway().getJson("/host/devices/" + device + "/received");
        for (const cJSON* entry : hosttest::elements(list.get())) {
            const cJSON* number = cJSON_GetObjectItemCaseSensitive(entry, "command");
            if (cJSON_IsNumber(number) && number->valueint == command) {
                out.push_back(printed(cJSON_Duplicate(cJSON_GetObjectItemCaseSensitive(entry, "request"), true)));
            }
        }
        return out;
    }

    // The "inBuffer" texts of the single commands `device` received with `command`, unformatted.
    std::vector<std::string> inBuffers(const std::string& device, int command)
    {
        std::vector<std::string> out;
        for (const std::string& request : received(device, command)) {
            out.push_back(printed(cJSON_Parse(member(request, "inBuffer").c_str())));
        }
        return out;
    }

    // Waits until `device` has received `count` requests with `command`.
    bool waitReceived(const std::string& device, int command, size_t count)
    {
        return support::eventually([&] { return received(device, command).size() >= count; });
    }

    // The notifications of `type` the service sent, as their bodies.
    std::vector<std::string> notifications(const std::string& type)
    {
        std::vector<std::string> out;
        const protocol::JsonPtr list = gateway().getJson("/host/notifications");
        for (const cJSON* entry : hosttest::elements(list.get())) {
            if (hosttest::text(entry, "type") == type) {
                out.push_back(hosttest::text(entry, "body"));
            }
        }
        return out;
    }

};

}  // namespace servicetest
