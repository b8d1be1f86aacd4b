// The terminal road end to end: the real VisitorService, started by the real framework-host, with
// one visitor terminal and two simulated access controllers. Everything reaches the service as the
// framework sends it (the gateway's /Orbit/ routes and /host/notify); what the terminal was sent is
// read back from the host's record of the commands each device received, and what the controllers
// hold from their contents (they keep the persons and cards they are sent).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TerminalRoadKit.h"
#include "support/Patience.h"

namespace {

using hosttest::elements;
using support::eventually;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using hosttest::text;
using namespace servicetest;

// The person delete of the permission download (the person form of the access controllers).
constexpr int kDeletePerson = 8200;

const char kOtherTerminal[] = "VT2";
const char kFirstDoor[] = "ACS1";
const char kSecondDoor[] = "ACS2";

class TerminalRoadProcessConcurrency : public TerminalRoadKit {
protected:
    const GatewayClient& gateway() const override { return gateway_; }

    Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
    HostProcess host_{installation_, hostArgs(installation_, support::kPatienceMs)};
    GatewayClient gateway_{installation_.runtimeDir()};
};

TEST_F(TerminalRoadProcessConcurrency, ATerminalRegistersVisitorsAndTheDevicesFollow)
{
    ASSERT_TRUE(serviceUp(gateway_));
    accessController(kFirstDoor);
    accessController(kSecondDoor);
    terminal(kTerminal, R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})", 8000);
    terminal(kOtherTerminal, R"({"code": "60-5003", "data": {"dagPassThroughRsp": {"outBuffer": "offline"}}})", 8001);

    // A group with a door on each controller, and an appointment in it.
    const std::string groupAdded = post(
        kVisitorManagement + "visitor/accessPointGroup",
        std::string(R"({"visitAaccessGroupAddParam": {"name": "Lobby", "defaultGroup": 1, "visitObjectAddList": [)") +
            R"({"deviceGuid": "ACS1", "objectGuid": "ACS1-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101},)" +
            R"({"deviceGuid": "ACS2", "objectGuid": "ACS2-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101}]}})");
    const protocol::JsonPtr groupJson(cJSON_Parse(groupAdded.c_str()));
    const std::string group = text(cJSON_GetObjectItemCaseSensitive(groupJson.get(), "data"), "accessGroupGuid");
    ASSERT_EQ(group.size(), 32u);
    const std::string added = post(kVisitorManagement + "visitor/appointment",
                                   R"({"addAppointment": {"appointmentList": [{"name": "Ann", "accessPointGroup": ")" +
                                       group + R"("}]}})");
    const protocol::JsonPtr addedJson(cJSON_Parse(added.c_str()));
    const cJSON* results = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(addedJson.get(), "data"),
                                                            "addAppointmentResultList");
    ASSERT_EQ(elements(results).size(), 1u) << added;
    const std::string authCode = text(elements(results).front(), "code");
    ASSERT_EQ(authCode.size(), 4u) << added;

    // The visitor registers at the terminal with the code: confirmed with a QR code, the
    // appointment ended and announced, the person and card on both controllers.
    terminalEvent(1602, R"({"VisitorEvent": {"uuid": "U1", "name": "Ann", "authCode": ")" + authCode +
                            R"(", "registerType": "appointment", "registerStatus": "registered", "currentEvent": true, "ORCodeEnabled": true}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11000, 1));
    const std::string confirmation = inBuffers(kTerminal, 11000).at(0);
    EXPECT_NE(confirmation.find("\"success\""), std::string::npos) << confirmation;
    const protocol::JsonPtr confirmed(cJSON_Parse(confirmation.c_str()));
    const std::string cardNo = text(
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(confirmed.get(), "VisitorEventConfirm"),
                                         "QRCodeInfo"),
        "cardNo");
    ASSERT_EQ(cardNo.size(), 10u) << confirmation;
    ASSERT_TRUE(eventually([&] { return !notifications("appointmentDeleted").empty(); }));
    // The host's journal keeps the notification with its code masked, as the logs do.
    EXPECT_EQ(notifications("appointmentDeleted").at(0).find(authCode), std::string::npos);
    EXPECT_NE(notifications("appointmentDeleted").at(0).find("\"authCode\""), std::string::npos);
    const std::string left = post(kVisitorManagement + "visitor/appointment", "{}", "POST_GET");
    EXPECT_EQ(member(left, "code"), "0-0") << left;
    EXPECT_EQ(left.find("\"Ann\""), std::string::npos) << left;
    ASSERT_TRUE(eventually([&] { return !downloads().empty(); }));
    const std::string record = downloads().at(0);
    ASSERT_EQ(record.size(), 32u) << notifications("downloadPermission").at(0);
    const std::vector<std::string> owners = held(kFirstDoor, "cards", "employeeNo");
    ASSERT_EQ(owners.size(), 1u);
    const std::string person = owners.at(0);
    EXPECT_FALSE(person.empty());
    for (const char* device : {kFirstDoor, kSecondDoor}) {
        EXPECT_TRUE(holds(device, person, cardNo)) << device;
    }

    // The sign-off takes them off again; the second controller is offline for it, keeps them and
    // has a failure row.
    faults(kSecondDoor, R"({"offline": true})");
    terminalEvent(1602, R"({"VisitorEvent": {"uuid": "U1", "name": "Ann", "authCode": ")" + authCode +
                            R"(", "registerType": "appointment", "registerStatus": "signOff", "currentEvent": true}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11000, 2));
    ASSERT_TRUE(eventually([&] { return downloads().size() >= 2; }));
    EXPECT_EQ(downloads().at(1), record);
    EXPECT_TRUE(holdsNothing(kFirstDoor));
    EXPECT_TRUE(holds(kSecondDoor, person, cardNo));
    const std::vector<std::string> offline{std::string(kSecondDoor) + " 60-13001"};
    EXPECT_TRUE(eventually([&] { return failures(record) == offline; }));
    EXPECT_EQ(failures(record), offline);
    const size_t firstDeletes = received(kFirstDoor, kDeletePerson).size();

    // The offline controller logs in: its lane repeats the removal that failed there (the first
    // controller, which lost the record, is sent nothing again), and its failure row goes.
    // Registration, sign-off and the login's changed result: three notifications.
    faults(kSecondDoor, "{}");
    deviceEvent("deviceLogin", kSecondDoor, 102, 8100);
    ASSERT_TRUE(eventually([&] { return downloads().size() >= 3; }));
    EXPECT_EQ(downloads().at(2), record);
    EXPECT_TRUE(holdsNothing(kSecondDoor));
    EXPECT_TRUE(holdsNothing(kFirstDoor));
    EXPECT_TRUE(eventually([&] { return failures(record).empty(); }));
    EXPECT_EQ(received(kFirstDoor, kDeletePerson).size(), firstDeletes);

    // A walk-in gets a record of its own and its permissions.
    terminalEvent(1602, R"({"VisitorEvent": {"uuid": "U2", "name": "Bo", "registerType": "noAppointment", )"
                        R"("registerStatus": "registered", "currentEvent": true, "ORCodeEnabled": true, )"
                        R"("appointmentVisitTime": "2026-12-16T09:00:00+08:00"}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11000, 3));
    const protocol::JsonPtr walkIn(cJSON_Parse(inBuffers(kTerminal, 11000).at(2).c_str()));
    const std::string walkInCard = text(
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(walkIn.get(), "VisitorEventConfirm"),
                                         "QRCodeInfo"),
        "cardNo");
    EXPECT_EQ(walkInCard.size(), 10u);
    EXPECT_NE(walkInCard, cardNo);
    ASSERT_TRUE(eventually([&] { return downloads().size() >= 4; }));
    EXPECT_NE(downloads().at(3), record);
    const std::vector<std::string> walkInOwners = held(kFirstDoor, "cards", "employeeNo");
    ASSERT_EQ(walkInOwners.size(), 1u);
    EXPECT_NE(walkInOwners.at(0), person);
    for (const char* device : {kFirstDoor, kSecondDoor}) {
        EXPECT_TRUE(holds(device, walkInOwners.at(0), walkInCard)) << device;
    }

    // Employee cards: a valid owner may register visitors, an expired one may not.
    post("/host/persons", R"({"basic": {"guid": "P1", "effectiveTime": "2020-01-01T00:00:00+00:00", )"
                          R"("expireTime": "2099-01-01T00:00:00+00:00"}, "cardList": [{"no": "8800000001"}]})");
    post("/host/persons", R"({"basic": {"guid": "P2", "effectiveTime": "2020-01-01T00:00:00+00:00", )"
                          R"("expireTime": "2021-01-01T00:00:00+00:00"}, "cardList": [{"no": "8800000002"}]})");
    terminalEvent(1603, R"({"EmployeeAuthEvent": {"uuid": "E1", "cardNo": "8800000001"}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11001, 1));
    terminalEvent(1603, R"({"EmployeeAuthEvent": {"uuid": "E2", "cardNo": "8800000002"}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11001, 2));
    std::vector<std::string> auth = inBuffers(kTerminal, 11001);
    std::sort(auth.begin(), auth.end());
    EXPECT_EQ(auth, (std::vector<std::string>{R"({"EmployeeAuthEventConfirm":{"uuid":"E1","visitorRegeiterEnabled":true}})",
                                              R"({"EmployeeAuthEventConfirm":{"uuid":"E2","visitorRegeiterEnabled":false}})"}));

    // A search over 2,500 waiting visitors comes in three answers.
    std::string many;
    for (int i = 0; i < 2500; ++i) {
        many += std::string(i == 0 ? "" : ",") + R"({"name": "Guest )" + std::to_string(i) + "\"}";
    }
    post(kVisitorManagement + "visitor/appointment", R"({"addAppointment": {"appointmentList": [)" + many + "]}}");
    terminalEvent(1604, R"({"VisitorInfoSearchEvent": {"searchID": "S1", "registerStatus": ["notRegister"]}})");
    ASSERT_TRUE(waitReceived(kTerminal, 11002, 3));
    std::vector<std::string> statuses;
    for (const std::string& answer : inBuffers(kTerminal, 11002)) {
        const protocol::JsonPtr json(cJSON_Parse(answer.c_str()));
        const cJSON* search = cJSON_GetObjectItemCaseSensitive(json.get(), "VisitorInfoSearchEventConfirm");
        statuses.push_back(text(search, "responseStatusStrg") + " " +
                           std::to_string(cJSON_GetObjectItemCaseSensitive(search, "numOfMatches")->valueint) + "/" +
                           std::to_string(cJSON_GetObjectItemCaseSensitive(search, "totalMatches")->valueint));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"MORE 1000/2500", "MORE 1000/2500", "OK 500/2500"}));

    // The terminal logs in: exactly its right list and its advanced parameters.
    deviceEvent("deviceLogin", kTerminal, 108, 8000);
    ASSERT_TRUE(waitReceived(kTerminal, 11003, 1));
    ASSERT_TRUE(waitReceived(kTerminal, 11004, 1));
    EXPECT_EQ(inBuffers(kTerminal, 11003).at(0),
              R"({"VisitorRightListCfg":{"VisitorRightList":[{"uuid":")" + group + R"(","remark":"Lobby"}]}})");
    EXPECT_EQ(inBuffers(kTerminal, 11004).at(0),
              R"({"VisitorAdvanceParamCfg":{"autoSyncInfoEnabled":true,"visitorAppointEnabled":true,"currentEventConfirmEnabled":true}})");

    // The right list to every terminal: one took it, the other is offline.
    const std::string pushed = post(kVisitorManagement + "config/visitorRight", "{}");
    EXPECT_EQ(member(pushed, "code"), "0-0");
    const protocol::JsonPtr pushedJson(cJSON_Parse(pushed.c_str()));
    const cJSON* perTerminal = cJSON_GetObjectItemCaseSensitive(
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(pushedJson.get(), "data"),
                                         "visitorRightConfigResult"),
        "rightListResult");
    ASSERT_EQ(elements(perTerminal).size(), 2u) << pushed;
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(elements(perTerminal)[0], "result")->valueint, 1);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(elements(perTerminal)[0], "port")->valueint, 8000);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(elements(perTerminal)[1], "result")->valueint, 0);
    EXPECT_EQ(text(elements(perTerminal)[1], "code"), "offline");

    // A controller removed from the framework leaves the group's doors.
    deviceEvent("deviceRemoved", kFirstDoor);
    EXPECT_TRUE(eventually([&] {
        const std::string groups = post(kVisitorManagement + "visitor/accessPointGroup", "{}", "POST_GET");
        return groups.find("ACS1-door1") == std::string::npos && groups.find("ACS2-door1") != std::string::npos;
    }));
}

}  // namespace
