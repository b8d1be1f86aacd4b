#pragma once
// A visitor site, end to end: the real VisitorService in the site's zone (TZ, which the service
// inherits), reached through the real framework-host, with a scripted visitor terminal and access
// controllers that keep what they are sent. The fixture base of the process tests that drive
// visitors through the terminal's events and read the records and controllers.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TerminalRoadKit.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

namespace servicetest {

const std::string kAppointmentRoute = kVisitorManagement + "visitor/appointment";

class VisitorSiteProcess : public TerminalRoadKit {
protected:
    explicit VisitorSiteProcess(const char* zone) : zone_(zone) {}

    const hosttest::GatewayClient& gateway() const override { return gateway_; }

    // The service, started beside the host (so that a test can end it and start it again) in the
    // test's zone.
    std::unique_ptr<hosttest::ChildProcess> start(const std::string& output)
    {
        return startService(
            {{"VS_IPC_DIR", installation_.runtimeDir()}, {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
            installation_.dir() + "/" + output);
    }

    // A visitor terminal, and the default group "Lobby" with door 1 of each controller, each made
    // of its profile.
    void site(const std::vector<std::pair<std::string, std::string>>& controllers)
    {
        terminal(kTerminal, R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})", 8000);
        std::string doors;
        for (const auto& [device, profile] : controllers) {
            post("/host/devices/" + device + "/device", R"({"profile": ")" + profile + "\"}");
            doors += std::string(doors.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                     device + R"(-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101})";
        }
        const std::string added = post(kVisitorManagement + "visitor/accessPointGroup",
                                       R"({"visitAaccessGroupAddParam": {"name": "Lobby", "defaultGroup": 1, )"
                                       R"("visitObjectAddList": [)" + doors + "]}}");
        ASSERT_EQ(member(added, "code"), "0-0") << added;
    }

    // Adds the appointments whose elements are `elements` (JSON objects joined with ","); the
    // codes they were given, in order.
    std::vector<std::string> addAppointments(const std::string& elements)
    {
        const std::string added = post(kAppointmentRoute, R"({"addAppointment": {"appointmentList": [)" + elements + "]}}");
        EXPECT_EQ(member(added, "code"), "0-0") << added.substr(0, 300);
        const protocol::JsonPtr json(cJSON_Parse(added.c_str()));
        std::vector<std::string> codes;
        for (const cJSON* result : hosttest::elements(cJSON_GetObjectItemCaseSensitive(
                 cJSON_GetObjectItemCaseSensitive(json.get(), "data"), "addAppointmentResultList"))) {
            codes.push_back(hosttest::text(result, "code"));
        }
        return codes;
    }

    // How many appointments are stored; -1 when the answer has no total.
    int appointmentTotal()
    {
        const std::string page = post(kVisitorManagement + "visitor/appointmentByCondition",
                                      R"({"queryAppointmentResultCondition": {"pageNo": 1, "pageSize": 1}})", "POST_GET");
        const protocol::JsonPtr json(cJSON_Parse(page.c_str()));
        const cJSON* total =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"), "total");
        return cJSON_IsNumber(total) ? total->valueint : -1;
    }

    // The visitor records the filter `condition` (members, joined with ",") selects, each as the
    // values of `keys` (a text as it is, a number in digits) joined with " ", sorted.
    std::vector<std::string> records(const std::string& condition, const std::vector<const char*>& keys = {"name", "registerStatus"})
    {
        const std::string answer = post(kVisitorManagement + "visitor/visitorRecord",
                                        R"({"queryVisitorRecordCondition": {"pageNo": 1, "pageSize": 100)" +
                                            (condition.empty() ? "" : ", " + condition) + "}}",
                                        "POST_GET");
        const protocol::JsonPtr json(cJSON_Parse(answer.c_str()));
        std::vector<std::string> out;
        for (const cJSON* record : hosttest::elements(cJSON_GetObjectItemCaseSensitive(
                 cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(json.get(), "data"),
                                                  "queryVisitorRecordResultList"),
                 "visitorRecordResultList"))) {
            std::string line;
            for (const char* key : keys) {
                const cJSON* number = cJSON_GetObjectItemCaseSensitive(record, key);
                line += (line.empty() ? "" : " ") +
                        (cJSON_IsNumber(number) ? std::to_string(number->valueint) : hosttest::text(record, key));
            }
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The guid of the one record named `name`.
    std::string guidOf(const std::string& name)
    {
        const std::vector<std::string> guids = records(R"("name": ")" + name + "\"", {"guid"});
        EXPECT_EQ(guids.size(), 1u) << name;
        return guids.empty() ? std::string() : guids.front();
    }

    // Every record as "name registerStatus DownloadResult", sorted.
    std::vector<std::string> results() { return records("", {"name", "registerStatus", "DownloadResult"}); }

    // The records of the download-failed list; -1 without a list.
    int downloadFailedCount()
    {
        return downloadFailedListed(post(kVisitorManagement + "visitor/visitorDownLoadFaildRecord", "{}", "POST_GET"));
    }

    // The terminal's n-th confirmation (from 0) once it has come: its result, and "+QR" when it
    // carries a QR code.
    std::string confirmation(size_t n)
    {
        EXPECT_TRUE(waitReceived(kTerminal, 11000, n + 1));
        const std::vector<std::string> answers = inBuffers(kTerminal, 11000);
        if (answers.size() <= n) {
            return "none";
        }
        const protocol::JsonPtr json(cJSON_Parse(answers[n].c_str()));
        const cJSON* confirm = cJSON_GetObjectItemCaseSensitive(json.get(), "VisitorEventConfirm");
        return hosttest::text(confirm, "result") + (cJSON_GetObjectItemCaseSensitive(confirm, "QRCodeInfo") ? "+QR" : "");
    }

    // A visitor event of the terminal, live or (currentEvent false) as a sync; `more` adds members,
    // `images` the picture-store keys of the visitor's face.
    void visitorEvent(const std::string& uuid, const std::string& name, const std::string& registerType,
                      const std::string& status, const std::string& authCode, const std::string& more = "",
                      bool live = true, const std::vector<std::string>& images = {})
    {
        terminalEvent(1602,
                      R"({"VisitorEvent": {"uuid": ")" + uuid + R"(", "name": ")" + name + R"(", "registerType": ")" +
                          registerType + R"(", "registerStatus": ")" + status + R"(", "authCode": ")" + authCode +
                          R"(", "currentEvent": )" + (live ? "true" : "false") + more + "}}",
                      images);
    }

    // The next confirmation's result.
    std::string answered() { return confirmation(answers_++); }

    // The "name beginTime endTime" of every person `device` holds, sorted.
    std::vector<std::string> windows(const std::string& device)
    {
        std::vector<std::string> out;
        const protocol::JsonPtr contents = gateway().getJson("/host/devices/" + device + "/contents");
        for (const cJSON* person : hosttest::elements(cJSON_GetObjectItemCaseSensitive(contents.get(), "persons"))) {
            out.push_back(hosttest::text(person, "name") + " " + hosttest::text(person, "beginTime") + " " + hosttest::text(person, "endTime"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void stopService(std::unique_ptr<hosttest::ChildProcess>& service)
    {
        callMethod(gateway_, "clientDisconnected");
        EXPECT_EQ(service->waitExit(), std::optional<int>(1));
    }

    support::TimeZone zone_;  // before the host: the service inherits it
    hosttest::Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
    hosttest::HostProcess host_{installation_, bareHostArgs(installation_, support::kPatienceMs)};
    hosttest::GatewayClient gateway_{installation_.runtimeDir()};
    size_t answers_ = 0;
};

}  // namespace servicetest
