// One visitor record downloaded to its devices, as the download manager runs it: which commands
// each device gets by its capabilities, the bodies they carry, how a batch exchange is judged and
// which failure rows it leaves.

#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Logic/AccessDownload/BatchExchange.h"
#include "Logic/AccessDownload/PermissionExchange.h"
#include "PermissionDownloadKit.h"
#include "keel/Clock.h"
#include "keel/LogCapture.h"
#include "keel/TimeUtil.h"

namespace {

using namespace downloadtest;
using visitorserver::CMDDownload;
using Commands = std::vector<int>;

const char kPicture[] = "\x89PNG\r\n\x1a\n face bytes \x00\xff";
const std::string kPictureBytes(kPicture, sizeof(kPicture) - 1);

// Visitor `id` without card or picture in the groups `groups`.
Visitor inGroup(const std::string& id, const std::string& groups)
{
    Visitor v;
    v.id = id;
    v.accessGroups = groups;
    return v;
}

class PermissionDownloadDeviceConcurrency : public DownloadFixture {
protected:
    // Asks for the record as a caller does and runs the lanes until they have compared it.
    int download(const std::string& id, CMDDownload cmd)
    {
        downloadNow(id, cmd);
        return downloadResult(id);
    }

    // Visitor R1 with card C1 and a picture, in group G1, which holds doors 1 and 2 of device D.
    Visitor withCardAndFace()
    {
        framework->addPicture("pic://R1", kPictureBytes);
        addGroup("G1", "Lobby");
        addDoor("G1", "D", 1);
        addDoor("G1", "D", 2);
        Visitor v;
        v.id = "R1";
        v.cardNo = "C1";
        v.accessGroups = "G1";
        v.faceImageUrl = "pic://R1";
        return v;
    }
};

// The device's supported functions choose the commands and the form of each body.
TEST_F(PermissionDownloadDeviceConcurrency, CapabilitiesChooseTheCommandsAndBodies)
{
    struct Case {
        const char* name;
        const char* userInfo;
        const char* fdLib;
        Commands commands;
        const char* cardAddRoot;    // root key of the card add's body
        const char* faceAddRoot;    // root key of the face add's body; null: a bare face-library record
        const char* faceDeleteRoot;  // likewise for the face delete
    };
    const Case cases[] = {
        {"person and face library", "true", "true", {8209, 8203, 8200, 8201, 8204, 8210}, "CardInfo", nullptr, nullptr},
        {"neither", "false", "", {8156, 8150, 8151, 8157}, "cardInfo", "FaceConfig", "faceDelete"},
        {"person without face library", "true", "false", {8156, 8203, 8200, 8201, 8204, 8157}, "CardInfo", nullptr,
         "faceDelete"},
    };
    addVisitor(withCardAndFace());
    std::string base64;
    Keel::Encrypt::Base64Encode(base64, kPictureBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string device = std::string("D-") + c.name;
        ASSERT_TRUE(database().execute("UPDATE VisitAccessGroupDoor SET DeviceGuid = ?", {device}));
        SimDevice sim;
        sim.userInfo = c.userInfo;
        sim.fdLib = c.fdLib;
        sim.doorMin = 1;
        sim.doorMax = 2;
        sim.faceReaders = "1,3";
        framework->addDevice(device, sim);

        EXPECT_EQ(download("R1", visitorserver::CMD_ADD), 1);
        const Commands sent = framework->commands(device);
        ASSERT_EQ(sent, c.commands);
        const bool personForm = std::string(c.userInfo) == "true";

        const int cardAdd = sent[sent.size() - 2];
        const auto card = framework->firstOf(device, cardAdd).batchSendDataList.at(0);
        EXPECT_EQ(member(card.inBuffer, c.cardAddRoot, "cardNo"), "C1");
        if (personForm) {
            EXPECT_EQ(card.id, "R1#1000000001#C1");
            EXPECT_EQ(member(card.inBuffer, "CardInfo", "employeeNo"), "1000000001");
            EXPECT_EQ(member(card.inBuffer, "CardInfo", "cardType"), "normalCard");
            const auto person = framework->firstOf(device, 8201).batchSendDataList.at(0);
            EXPECT_EQ(person.id, "R1#1000000001");
            EXPECT_EQ(member(person.inBuffer, "UserInfo", "employeeNo"), "1000000001");
            EXPECT_EQ(member(person.inBuffer, "UserInfo", "userType"), "normal");
            EXPECT_EQ(member(person.inBuffer, "UserInfo", "doorRight"), "1,2");
            EXPECT_EQ(member(person.inBuffer, "UserInfo", "Valid"),
                      R"({"enable":true,"beginTime":"2021-03-01T09:00:00","endTime":"2021-03-01T18:00:00","timeType":"local"})");
            EXPECT_EQ(member(person.inBuffer, "UserInfo", "RightPlan"),
                      R"([{"doorNo":1,"planTemplateNo":"1"},{"doorNo":2,"planTemplateNo":"1"}])");
            EXPECT_EQ(framework->firstOf(device, 8203).batchSendDataList.at(0).inBuffer, "C1");
        } else {
            EXPECT_EQ(card.id, "1000000001");
            EXPECT_EQ(member(card.inBuffer, "cardInfo", "employeeNo"), "0");
            EXPECT_EQ(member(card.inBuffer, "cardInfo", "cardValid"), "true");
            EXPECT_EQ(member(card.inBuffer, "cardInfo", "doorRight"), "[1,2]");
            EXPECT_EQ(member(card.inBuffer, "cardInfo", "cardRight"),
                      R"([{"doorNo":1,"planTemplateNo":"1"},{"doorNo":2,"planTemplateNo":"1"}])");
            const auto cardDelete = framework->firstOf(device, 8150).batchSendDataList.at(0);
            EXPECT_EQ(cardDelete.id, "1000000001#C1");
            EXPECT_EQ(member(cardDelete.inBuffer, "cardInfo", "cardValid"), "false");
            EXPECT_EQ(member(cardDelete.inBuffer, "cardInfo", "employeeNo"), "1000000001");
            EXPECT_EQ(member(cardDelete.inBuffer, "cardInfo", "cardRight"), "[]");
        }

        // The face add: readers 1 and 3 of the device's doors 1 and 2 read faces.
        const auto faceRequest = framework->firstOf(device, sent.back());
        EXPECT_EQ(member(faceRequest.condBuffer, "CredCfgCond", "enableCardReader"), "1,3");
        EXPECT_EQ(member(faceRequest.condBuffer, "CredCfgCond", "totalNum"), "1");
        const auto face = faceRequest.batchSendDataList.at(0);
        EXPECT_EQ(face.id, "1000000001#C1#R1#1");
        EXPECT_EQ(member(face.inBuffer, c.faceAddRoot, "faceData"), base64);
        if (c.faceAddRoot == nullptr) {
            EXPECT_EQ(member(face.inBuffer, nullptr, "FPID"), "1000000001");
            EXPECT_EQ(member(face.inBuffer, nullptr, "faceLibType"), "blackFD");
        } else {
            EXPECT_EQ(member(face.inBuffer, "FaceConfig", "cardNo"), "C1");
            EXPECT_EQ(member(face.inBuffer, "FaceConfig", "faceDataLength"), std::to_string(kPictureBytes.size()));
            EXPECT_EQ(member(face.inBuffer, "FaceConfig", "enableCardReader"), "[1,3]");
        }

        const auto faceDelete = framework->firstOf(device, sent.front()).batchSendDataList.at(0);
        if (c.faceDeleteRoot == nullptr) {
            EXPECT_EQ(faceDelete.id, "1000000001#cardNo#1");
            EXPECT_EQ(member(faceDelete.inBuffer, nullptr, "FPID"), "1000000001");
        } else {
            EXPECT_EQ(faceDelete.id, "1000000001#C1#1");
            EXPECT_EQ(member(faceDelete.inBuffer, "faceDelete", "cardNoMode"),
                      R"({"cardNo":"C1","enableCardReader":[1,3],"faceID":[1]})");
        }
        EXPECT_EQ(member(framework->firstOf(device, sent.front()).condBuffer, "CredCfgCond", "enableCardReader"),
                  "1,3");
    }
}

// Which steps run, by the command, the visitor's card and picture and the device's face readers.
TEST_F(PermissionDownloadDeviceConcurrency, TheStepsFollowTheCommandAndTheVisitorsData)
{
    struct Case {
        const char* name;
        CMDDownload cmd;
        const char* registerStatus;
        bool card;
        bool picture;
        const char* faceReaders;
        Commands commands;
    };
    const Case cases[] = {
        {"add without face readers", visitorserver::CMD_ADD, "registered", true, true, "", {8203, 8200, 8201, 8204}},
        {"add without card or picture", visitorserver::CMD_ADD, "registered", false, false, "1", {8200, 8201}},
        {"modify as delete then add", visitorserver::CMD_MODIFY, "registered", true, false, "1",
         {8203, 8200, 8201, 8204}},
        {"delete with face readers and no card", visitorserver::CMD_DELETE, "signOff", false, false, "1",
         {8209, 8200}},
        {"by status, registered", visitorserver::CMD_BY_STATUS, "registered", false, false, "", {8200, 8201}},
        {"by status, Registered", visitorserver::CMD_BY_STATUS, "Registered", true, false, "", {8203, 8200}},
        {"by status, empty", visitorserver::CMD_BY_STATUS, "", false, false, "", {8200}},
    };
    framework->addPicture("pic://R1", kPictureBytes);
    addGroup("G1", "Lobby");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "R" + std::to_string(++n);
        const std::string device = "D" + std::to_string(n);
        addDoor("G1", device, 1);
        SimDevice sim;
        sim.userInfo = "true";
        sim.fdLib = "true";
        sim.doorMin = 1;
        sim.doorMax = 1;
        sim.faceReaders = c.faceReaders;
        framework->addDevice(device, sim);
        // The case's visit is the only one, and no controller holds anything of an earlier case's.
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        ASSERT_TRUE(database().execute("DELETE FROM PermissionLedger"));
        Visitor v;
        v.id = id;
        v.registerStatus = c.registerStatus;
        v.cardNo = c.card ? "C" + id : "";
        v.faceImageUrl = c.picture ? "pic://R1" : "";
        v.accessGroups = "G1";
        addVisitor(v);
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor WHERE DeviceGuid <> ?", {device}));
        if (v.registerStatus != "registered") {
            // A removal goes where the controller may hold the visitor.
            handlertest::insertRow("PermissionLedger", {{"DeviceGuid", device}, {"VisitorRecordID", id},
                                                        {"EmployeeNo", v.employeeNo}, {"CardNo", v.cardNo},
                                                        {"State", "held"}});
        }

        EXPECT_EQ(download(id, c.cmd), 1);
        EXPECT_EQ(framework->commands(device), c.commands);
    }
}

// The devices and their doors come from the record's access-point groups; the validity from its
// times, cut to the local date and time.
TEST_F(PermissionDownloadDeviceConcurrency, DoorsComeFromTheGroupsOncePerDeviceInDeviceOrder)
{
    addGroup("G1", "Lobby");
    addGroup("G2", "Lab");
    addDoor("G1", "DEV-B", 3);
    addDoor("G1", "DEV-A", 1);
    addDoor("G2", "DEV-A", 1);
    addDoor("G2", "DEV-A", 2);
    addDoor("G3", "DEV-C", 1);  // a group the record does not name
    SimDevice sim;
    sim.userInfo = "true";
    for (const char* device : {"DEV-A", "DEV-B", "DEV-C"}) {
        framework->addDevice(device, sim);
    }
    Visitor v;
    v.id = "R1";
    v.accessGroups = "G1;G2;";
    v.visitTime = "2021-03-01T09:00:00-05:00";
    v.leaveTime = "";
    addVisitor(v);

    EXPECT_EQ(download("R1", visitorserver::CMD_ADD), 1);
    EXPECT_EQ(recordDevices("R1"), (std::set<std::string>{"DEV-A", "DEV-B"}));
    EXPECT_TRUE(framework->exchanges("DEV-C").empty());

    const std::string personA = framework->firstOf("DEV-A", 8201).batchSendDataList.at(0).inBuffer;
    EXPECT_EQ(member(personA, "UserInfo", "doorRight"), "1,2");
    EXPECT_EQ(member(framework->firstOf("DEV-B", 8201).batchSendDataList.at(0).inBuffer, "UserInfo", "doorRight"),
              "3");
    const std::string today = Keel::TimeUtil::TimeT2StrDate(std::time(nullptr));
    const std::string valid = member(personA, "UserInfo", "Valid");
    // 09:00 at -05:00 is 22:00 at the site (+08:00).
    EXPECT_NE(valid.find("\"beginTime\":\"2021-03-01T22:00:00\""), std::string::npos) << valid;
    EXPECT_NE(valid.find("\"endTime\":\"" + today + "T23:59:59\""), std::string::npos) << valid;

    const auto sent = notifications(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "downloadPermission");
    EXPECT_EQ(sent[0].guid, "R1");
    EXPECT_EQ(sent[0].accessgroup, "Lobby,Lab");
    EXPECT_EQ(sent[0].result, 1);
}

TEST(PermissionDownloadCodes, ASuccessIsEmptyASecondNumberZeroOr68Dash1)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},      {"0-0", true},    {"5-0", true},   {"68-1", true},  {"1-2", false},
        {"12", false},   {"68-2", false},  {"60-5003", false}, {"1-0-0", false}, {"-0", true},
    };
    for (const auto& [code, success] : cases) {
        EXPECT_EQ(visitorserver::CBatchExchange::isSuccessCode(code), success) << code;
    }
}

// Reply codes of the card step as the device's result: a success counts however it is spelt.
TEST_F(PermissionDownloadDeviceConcurrency, TheItemsCodeDecidesTheStep)
{
    const std::pair<const char*, int> cases[] = {{"68-1", 1}, {"5-0", 1}, {"1-2", 3}, {"12", 3}};
    addGroup("G1", "Lobby");
    int n = 0;
    for (const auto& [code, result] : cases) {
        SCOPED_TRACE(code);
        const std::string id = "R" + std::to_string(++n);
        const std::string device = "D" + std::to_string(n);
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        addDoor("G1", device, 1);
        SimDevice sim;
        sim.userInfo = "true";
        sim.itemCodes[8204] = code;
        framework->addDevice(device, sim);
        Visitor v;
        v.id = id;
        v.cardNo = "C1";
        v.accessGroups = "G1";
        addVisitor(v);

        EXPECT_EQ(download(id, visitorserver::CMD_ADD), result);
        EXPECT_EQ(failureOf(id, device), result == 1 ? "" : std::string("1 ") + code + " 1");
    }
}

// A send that times out is sent again; the results are merged once the batch finishes.
TEST_F(PermissionDownloadDeviceConcurrency, ASendThatTimesOutIsSentAgain)
{
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    SimDevice sim;
    sim.userInfo = "true";
    auto timeouts = std::make_shared<int>(0);
    sim.batch = [timeouts](const protocol::BatchPassThroughReq& request, size_t index) {
        if (request.command == 8201 && request.guid.empty() && (*timeouts)++ < 2) {
            return BatchAnswer{"67-1015", ""};
        }
        return plainAnswer(request, "B" + std::to_string(index));
    };
    framework->addDevice("D", sim);
    addVisitor(inGroup("R1", "G1"));

    EXPECT_EQ(download("R1", visitorserver::CMD_ADD), 1);
    EXPECT_EQ(framework->commands("D"), (Commands{8200, 8201, 8201, 8201}));
    const auto exchanges = framework->exchanges("D");
    EXPECT_EQ(exchanges[1].request.ToBareJsonString(), exchanges[3].request.ToBareJsonString());
}

// A delete whose follow-up finds the device offline leaves failure type 3, cancels the batch and
// ends the removal.
TEST_F(PermissionDownloadDeviceConcurrency, AnOfflineDeviceDuringADeleteIsCancelledAndRecorded)
{
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    SimDevice sim;
    sim.userInfo = "true";
    sim.batch = [](const protocol::BatchPassThroughReq& request, size_t index) {
        if (request.command == 8203) {
            return BatchAnswer{"0-0", R"({"guid": "B1", "isFinish": false, "batchReturnDataList": []})"};
        }
        if (request.guid == "B1" && !request.cancel) {
            return BatchAnswer{"60-5003", ""};
        }
        return plainAnswer(request, "B" + std::to_string(index));
    };
    framework->addDevice("D", sim);
    Visitor v;
    v.id = "R1";
    v.cardNo = "C1";
    v.accessGroups = "G1";
    v.registerStatus = "signOff";
    addVisitor(v);
    mayHold(v, "D");

    EXPECT_EQ(download("R1", visitorserver::CMD_DELETE), 3);
    EXPECT_EQ(failureOf("R1", "D"), "3 60-5003 0");
    const auto exchanges = framework->exchanges("D");
    ASSERT_GE(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[1].request.guid, "B1");  // the follow-up
    EXPECT_FALSE(exchanges[1].request.getPreviousData);
    EXPECT_EQ(exchanges[2].request.guid, "B1");  // the cancel
    EXPECT_TRUE(exchanges[2].request.cancel);
    // The offline answer puts the controller in back-off: the removal ends there, and its lane
    // sends it whole again at the back-off's end.
    EXPECT_EQ(framework->commands("D"), (Commands{8203}));
    EXPECT_EQ(notifications(1).at(0).result, 3);
}

// A card the device never reports fails with the pre-filled code; the face step is not tried and
// the device ends early.
TEST_F(PermissionDownloadDeviceConcurrency, ACardTheDeviceNeverReportsFailsTheAdd)
{
    framework->addPicture("pic://R1", kPictureBytes);
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    SimDevice sim;
    sim.userInfo = "true";
    sim.fdLib = "true";
    sim.doorMin = 1;
    sim.doorMax = 1;
    sim.faceReaders = "1";
    sim.batch = [](const protocol::BatchPassThroughReq& request, size_t index) {
        if (request.command == 8204) {
            return BatchAnswer{"0-0", R"({"guid": "B", "isFinish": true, "batchReturnDataList": []})"};
        }
        return plainAnswer(request, "B" + std::to_string(index));
    };
    framework->addDevice("D", sim);
    addFailure("R1", "D", 0, 1);  // an earlier failure stays: this device fails again
    Visitor v;
    v.id = "R1";
    v.cardNo = "C1";
    v.accessGroups = "G1";
    v.faceImageUrl = "pic://R1";
    addVisitor(v);

    Keel::LogCapture log;
    EXPECT_EQ(download("R1", visitorserver::CMD_ADD), 3);
    EXPECT_EQ(framework->commands("D"), (Commands{8209, 8203, 8200, 8201, 8204}));
    EXPECT_EQ(failureOf("R1", "D"), "1 23-6109 1");
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn, "Download step failed.Device[D],VisitorRecordGuid[R1],FailType[1],Code[23-6109]"));
    EXPECT_FALSE(log.has(Keel::LogLevel::Info, "===========  download Face Start"));
    EXPECT_EQ(notifications(1).at(0).result, 3);
}

// A batch that never finishes is given up at the exchange's time limit: cancelled, and its item
// fails with the time-out code instead of counting as done.
TEST_F(PermissionDownloadDeviceConcurrency, ABatchThatNeverFinishesIsGivenUp)
{
    Keel::ScopedTestClock clock;
    framework->onRequest([&clock](const std::string&) { clock.advance(30000); });
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    SimDevice sim;
    sim.userInfo = "true";
    sim.batch = [](const protocol::BatchPassThroughReq& request, size_t index) {
        if (request.command == 8201 || request.guid == "B") {
            return BatchAnswer{"0-0", request.cancel ? R"({"guid": "B", "isFinish": true})"
                                                     : R"({"guid": "B", "isFinish": false})"};
        }
        return plainAnswer(request, "B" + std::to_string(index));
    };
    framework->addDevice("D", sim);
    addVisitor(inGroup("R1", "G1"));

    EXPECT_EQ(download("R1", visitorserver::CMD_ADD), 3);
    EXPECT_EQ(failureOf("R1", "D"), "0 67-1015 1");
    const auto exchanges = framework->exchanges("D");
    ASSERT_FALSE(exchanges.empty());
    EXPECT_TRUE(exchanges.back().request.cancel);
    EXPECT_EQ(exchanges.back().request.guid, "B");
    framework->onRequest(nullptr);
}

// A device that answers after the framework's limit (each exchange 15 s, then "67-1015"), or one
// that never finishes a batch: the transport sends each exchange once, the download's own resend
// rule decides how often a command reaches the device, and every step, its exchange in flight and
// its cancel included, ends within the step's bound on the test clock.
TEST_F(PermissionDownloadDeviceConcurrency, ASlowOrSilentDeviceEndsEachStepWithinItsBound)
{
    using visitorserver::CBatchExchange;
    struct Case {
        const char* name;
        int64_t exchangeMs;  // how long each exchange takes on the test clock
        bool timesOut;       // every exchange ends with "67-1015", else the batch never finishes
        Commands firstExchanges;
    };
    const int64_t wait = CBatchExchange::exchangeWaitMs();
    const Case cases[] = {
        // The first step's time-out ends the add there: the controller is late.
        {"16 s late", wait, true, {8200, 8200, 8200}},
        {"never finishes", 1000, false, {8200}},
    };
    addGroup("G1", "Lobby");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "R" + std::to_string(++n);
        const std::string device = "S" + std::to_string(n);
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        addDoor("G1", device, 1);
        Keel::ScopedTestClock clock;
        struct Span {
            int step;  // the command of the step's first exchange
            int64_t start;
            int64_t end;
        };
        auto spans = std::make_shared<std::vector<Span>>();
        auto mutex = std::make_shared<std::mutex>();
        SimDevice sim;
        sim.userInfo = "true";
        sim.batch = [&clock, c, spans, mutex](const protocol::BatchPassThroughReq& request, size_t) {
            std::lock_guard<std::mutex> lock(*mutex);
            const bool first = request.guid.empty() && !request.cancel;
            const int step = first || spans->empty() ? request.command : spans->back().step;
            const int64_t start = Keel::Clock::NowMs();
            clock.advance(c.exchangeMs);
            spans->push_back({step, start, Keel::Clock::NowMs()});
            if (c.timesOut) {
                return BatchAnswer{"67-1015", ""};
            }
            return BatchAnswer{"0-0", R"({"guid": "B", "isFinish": )" + std::string(request.cancel ? "true" : "false") +
                                          "}"};
        };
        framework->addDevice(device, sim);
        addVisitor(inGroup(id, "G1"));

        EXPECT_EQ(download(id, visitorserver::CMD_ADD), 3);
        EXPECT_EQ(failureOf(id, device), "0 67-1015 1");
        EXPECT_EQ(framework->commands(device), c.firstExchanges);
        std::lock_guard<std::mutex> lock(*mutex);
        for (int step : {8200}) {  // the add ends with its first, late step
            int64_t first = INT64_MAX;
            int64_t last = INT64_MIN;
            for (const Span& span : *spans) {
                if (span.step == step) {
                    first = std::min(first, span.start);
                    last = std::max(last, span.end);
                }
            }
            EXPECT_LE(last - first, CBatchExchange::kStepBoundMs) << "step " << step;
        }
        if (!c.timesOut) {
            EXPECT_TRUE(framework->exchanges(device).back().request.cancel);
        }
    }
}

// A device that cannot be reached is sent no batch; its add fails in the person step and its
// delete leaves the failure of the person step.
TEST_F(PermissionDownloadDeviceConcurrency, AnUnreachableDeviceIsSentNothingAndFails)
{
    struct Case {
        const char* code;
        CMDDownload cmd;
        const char* failure;
    };
    // A capability query the framework does not answer in time (67-1015) counts as unreachable
    // too: the defaults would send the card form to a person-form device. The failure row names
    // the query's own code.
    const Case cases[] = {
        {"60-13001", visitorserver::CMD_ADD, "0 60-13001 1"},
        {"50-7", visitorserver::CMD_ADD, "0 50-7 1"},
        {"67-1015", visitorserver::CMD_ADD, "0 67-1015 1"},
        {"60-13001", visitorserver::CMD_DELETE, "0 60-13001 0"},
        {"67-1015", visitorserver::CMD_DELETE, "0 67-1015 0"},
    };
    addGroup("G1", "Lobby");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.cmd == visitorserver::CMD_ADD ? " add" : " delete"));
        const std::string id = "R" + std::to_string(++n);
        const std::string device = "D" + std::to_string(n);
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        addDoor("G1", device, 1);
        SimDevice sim;
        sim.capabilityCode = c.code;
        sim.userInfo = "true";
        framework->addDevice(device, sim);
        // The case's visit is the only one, and no controller holds anything of an earlier case's.
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        ASSERT_TRUE(database().execute("DELETE FROM PermissionLedger"));
        Visitor v;
        v.id = id;
        v.cardNo = "C1";
        v.accessGroups = "G1";
        v.registerStatus = c.cmd == visitorserver::CMD_DELETE ? "signOff" : "registered";
        addVisitor(v);
        if (c.cmd == visitorserver::CMD_DELETE) {
            mayHold(v, device);
        }

        EXPECT_EQ(download(id, c.cmd), 3);
        EXPECT_TRUE(framework->exchanges(device).empty());
        EXPECT_EQ(failureOf(id, device), c.failure);
    }
}

}  // namespace
