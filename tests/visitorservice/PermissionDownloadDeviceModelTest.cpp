// The download against simulated devices that keep what they are sent: what the devices hold
// afterwards by their profile and the command, how a delete that does not happen is reported,
// and the download's bounds (door walk, missing records, exceptions, the manager's thread).

#include <climits>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckOutPass.h"
#include "DeviceModelKit.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "DatabaseSession/PermissionLedgerSession.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "courier/CourierRoutes.h"
#include "courier/VisitorDagComm.h"
#include "keel/LogCapture.h"
#include "keel/TimeUtil.h"

namespace {

using namespace downloadtest;
using visitorserver::CMDDownload;
using visitorserver::VisitorAccessDownloadManager;
using Texts = std::vector<std::string>;

const char kEmployee[] = "1000000001";
const char kCard[] = "12345678";
const std::string kFaceBytes("\x89PNG face bytes", 15);

// The batch requests carried to `device`, first exchanges only.
std::vector<protocol::BatchPassThroughReq> batchesTo(const HostDevices& host, const std::string& device)
{
    std::vector<protocol::BatchPassThroughReq> out;
    for (const Carried& carried : host.carried()) {
        const courier::Route* row = courier::findRoute(carried.url);
        if (row == nullptr || row->kind != courier::RequestKind::AccessBatchPassThrough) {
            continue;
        }
        const protocol::JsonPtr body = VS_PARSE_JSON_TEXT(carried.body);
        std::string guid;
        protocol::readTextMember(body.get(), courier::kDeviceGuidKey, guid);
        protocol::BatchPassThroughReq request;
        if (guid == device && protocol::TParseJSONStr(request, carried.body) && request.guid.empty() &&
            !request.cancel) {
            out.push_back(request);
        }
    }
    return out;
}

class PermissionDownloadDeviceModelConcurrency : public DeviceModelFixture {
protected:
    // Asks for the record as a caller does and runs the lanes until they have compared it.
    int download(const std::string& id, CMDDownload cmd)
    {
        downloadNow(id, cmd);
        return downloadResult(id);
    }

    // Starts `manager` and has it download visitor "R", whose leave time has long gone by, to
    // controller "D" (door 1 of group "G1"); whether D holds R then.
    bool overdueVisitorHeld(VisitorAccessDownloadManager& manager)
    {
        manager.start();
        hostDevices->addDevice("D", "person");
        addGroup("G1", "Lobby");
        addDoor("G1", "D", 1);
        Visitor v = visitor("R", "G1");
        v.leaveTime = "2000-01-01T18:00:00+08:00";
        addVisitor(v);
        EXPECT_TRUE(manager.addDownload("R", visitorserver::CMD_ADD));
        return eventually([] { return downloadResult("R") == 1; }) &&
               listed(hostDevices->contents("D"), "persons", "employeeNo") == Texts{kEmployee};
    }

    // The next notification after those already taken.
    Notified nextNotification()
    {
        const std::vector<Notified> sent = notifications(++seen_);
        return sent.size() >= seen_ ? sent[seen_ - 1] : Notified();
    }

    // Visitor `id` with employee number, card and picture in `groups`.
    Visitor visitor(const std::string& id, const std::string& groups)
    {
        hostDevices->addPicture("pic://" + id, kFaceBytes);
        Visitor v;
        v.id = id;
        v.employeeNo = kEmployee;
        v.cardNo = kCard;
        v.accessGroups = groups;
        v.faceImageUrl = "pic://" + id;
        return v;
    }

    // The owner of the visitor's face on a device of that profile.
    static std::string faceOwner(const std::string& profile)
    {
        return profile.rfind("person", 0) == 0 ? std::string("person:") + kEmployee : std::string("card:") + kCard;
    }

    size_t seen_ = 0;
};

// Every profile, every command: the devices hold the visitor afterwards exactly when the command
// puts the visitor on them; the face only where the profile reads faces.
TEST_F(PermissionDownloadDeviceModelConcurrency, TheDevicesHoldWhatEachCommandLeaves)
{
    struct Case {
        const char* name;
        CMDDownload cmd;
        const char* registerStatus;
        bool addedFirst;  // the visitor is on the devices before the command
        bool heldAfter;
    };
    const Case cases[] = {
        {"add", visitorserver::CMD_ADD, "registered", false, true},
        {"add again", visitorserver::CMD_ADD, "registered", true, true},
        {"modify", visitorserver::CMD_MODIFY, "registered", true, true},
        {"delete", visitorserver::CMD_DELETE, "signOff", true, false},
        {"delete of what is already gone", visitorserver::CMD_DELETE, "signOff", false, false},
        {"by status, registered", visitorserver::CMD_BY_STATUS, "registered", false, true},
        {"by status, signed off", visitorserver::CMD_BY_STATUS, "signOff", true, false},
    };
    const Texts profiles = {"person-face", "person", "card-face", "card"};
    addGroup("G1", "Lobby");
    addGroup("G2", "Lab");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "R" + std::to_string(++n);
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        for (size_t i = 0; i < profiles.size(); ++i) {
            const std::string device = id + "-" + profiles[i];
            hostDevices->addDevice(device, profiles[i]);
            addDoor(i < 2 ? "G1" : "G2", device, 1);
        }
        // The case's visit is the only one, and no controller holds anything of an earlier case's.
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        ASSERT_TRUE(database().execute("DELETE FROM PermissionLedger"));
        Visitor v = visitor(id, "G1;G2");
        v.registerStatus = c.registerStatus;
        addVisitor(v);
        if (c.addedFirst) {
            ASSERT_EQ(download(id, visitorserver::CMD_ADD), 1);
            nextNotification();
        }

        EXPECT_EQ(download(id, c.cmd), 1);
        for (const std::string& profile : profiles) {
            SCOPED_TRACE(profile);
            const std::string device = id + "-" + profile;
            const protocol::JsonPtr held = hostDevices->contents(device);
            const bool personForm = profile.rfind("person", 0) == 0;
            const bool readsFaces = profile.find("face") != std::string::npos;
            EXPECT_EQ(listed(held, "persons", "employeeNo"), c.heldAfter && personForm ? Texts{kEmployee} : Texts{});
            EXPECT_EQ(listed(held, "cards", "cardNo"), c.heldAfter ? Texts{kCard} : Texts{});
            EXPECT_EQ(listed(held, "faces", "owner"), c.heldAfter && readsFaces ? Texts{faceOwner(profile)} : Texts{});
            EXPECT_EQ(failureOf(id, device), "");
        }
        EXPECT_EQ(nextNotification().result, 1);
    }
}

// A delete that does not happen on one device: that device keeps the visitor, its failure row
// (DownloadType 0) names it, and the record's result and notification say some device failed.
TEST_F(PermissionDownloadDeviceModelConcurrency, ADeleteThatDoesNotHappenIsAFailureOfItsDevice)
{
    struct Case {
        const char* name;
        const char* faults;
        const char* failure;  // FailType ErrorCode DownloadType of the failing device
        bool personKept;
        bool cardKept;
    };
    const Case cases[] = {
        {"person delete refused", R"({"refuse": [{"command": 8200, "code": "23-6120"}]})", "0 23-6120 0", true, false},
        {"card delete refused", R"({"refuse": [{"command": 8203, "code": "23-6121"}]})", "1 23-6121 0", false, true},
        {"face delete refused", R"({"refuse": [{"command": 8209, "code": "23-6122"}]})", "2 23-6122 0", false, false},
        {"card delete never reported", R"({"unreported": [8203]})", "1 23-6109 0", false, true},
        {"person delete never reported", R"({"unreported": [8200]})", "0 23-6109 0", true, false},
        // The lane knows the controller from the add: the first batch meets the offline answer.
        {"offline", R"({"offline": true})", "3 60-5003 0", true, true},
    };
    addGroup("G1", "Lobby");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "R" + std::to_string(++n);
        const std::string failing = id + "-A";
        const std::string fine = id + "-B";
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        for (const std::string& device : {failing, fine}) {
            hostDevices->addDevice(device, "person-face");
            addDoor("G1", device, 1);
        }
        // The case's visit is the only one, and no controller holds anything of an earlier case's.
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        ASSERT_TRUE(database().execute("DELETE FROM PermissionLedger"));
        addVisitor(visitor(id, "G1"));
        ASSERT_EQ(download(id, visitorserver::CMD_ADD), 1);
        nextNotification();
        ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff'"));

        ASSERT_EQ(frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), failing, c.faults).status, 200);
        EXPECT_EQ(download(id, visitorserver::CMD_DELETE), 2);
        EXPECT_EQ(failureOf(id, failing), c.failure);
        EXPECT_EQ(failureOf(id, fine), "");
        const Notified sent = nextNotification();
        EXPECT_EQ(sent.guid, id);
        EXPECT_EQ(sent.result, 2);
        const protocol::JsonPtr kept = hostDevices->contents(failing);
        EXPECT_EQ(listed(kept, "persons", "employeeNo"), c.personKept ? Texts{kEmployee} : Texts{});
        EXPECT_EQ(listed(kept, "cards", "cardNo"), c.cardKept ? Texts{kCard} : Texts{});
        EXPECT_EQ(listed(hostDevices->contents(fine), "persons", "employeeNo"), Texts{});

        // The controller's login, with the fault gone, has its lane retry the removal (a back-off
        // the offline answer started ends with it) and clears its row.
        frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), failing, "{}");
        Keel::CSingleton<VisitorAccessDownloadManager>::Instance().loggedIn(failing);
        settleLanes();
        EXPECT_EQ(downloadResult(id), 1);
        EXPECT_EQ(nextNotification().result, 1);
        EXPECT_EQ(failureOf(id, failing), "");
        EXPECT_EQ(listed(hostDevices->contents(failing), "persons", "employeeNo"), Texts{});
        EXPECT_EQ(listed(hostDevices->contents(failing), "cards", "cardNo"), Texts{});
    }
}

// Slow devices and batches answered in several rounds still end with what was sent.
TEST_F(PermissionDownloadDeviceModelConcurrency, SlowAndRoundByRoundDevicesEndWithTheVisitor)
{
    addGroup("G1", "Lobby");
    const char* faults[] = {R"({"slowMs": 20})", R"({"rounds": 3})"};
    for (size_t i = 0; i < 2; ++i) {
        const std::string device = "D" + std::to_string(i);
        hostDevices->addDevice(device, "card-face");
        ASSERT_EQ(frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), device, faults[i]).status, 200);
        addDoor("G1", device, 1);
    }
    addVisitor(visitor("R", "G1"));
    EXPECT_EQ(download("R", visitorserver::CMD_ADD), 1);
    for (const char* device : {"D0", "D1"}) {
        EXPECT_EQ(listed(hostDevices->contents(device), "faces", "owner"), Texts{faceOwner("card-face")}) << device;
    }
}

// The face's owner comes from the visitor's own employee and card numbers, whichever is empty.
TEST_F(PermissionDownloadDeviceModelConcurrency, TheFaceBelongsToTheVisitorsOwnCard)
{
    struct Case {
        const char* name;
        const char* employeeNo;
        const char* cardNo;
        bool deleteAfter;
        const char* faceAddCardNo;  // "cardNo" of the face add's body
        Texts faces;
    };
    const Case cases[] = {
        {"no employee number", "", kCard, false, kCard, {std::string("card:") + kCard}},
        {"no employee number, deleted", "", kCard, true, kCard, {}},
        {"no card number", kEmployee, "", false, "", {}},
    };
    addGroup("G1", "Lobby");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "R" + std::to_string(++n);
        const std::string device = "D" + id;
        hostDevices->addDevice(device, "card-face");
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        addDoor("G1", device, 1);
        Visitor v = visitor(id, "G1");
        v.employeeNo = c.employeeNo;
        v.cardNo = c.cardNo;
        addVisitor(v);

        download(id, visitorserver::CMD_ADD);
        if (c.deleteAfter) {
            ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff'"));
            EXPECT_EQ(download(id, visitorserver::CMD_DELETE), 1);
        }
        const auto faceAdds = [&] {
            std::vector<protocol::BatchPassThroughReq> out;
            for (const auto& request : batchesTo(*hostDevices, device)) {
                if (request.command == 8157) {
                    out.push_back(request);
                }
            }
            return out;
        }();
        ASSERT_EQ(faceAdds.size(), 1u);
        EXPECT_EQ(member(faceAdds[0].batchSendDataList.at(0).inBuffer, "FaceConfig", "cardNo"), c.faceAddCardNo);
        EXPECT_EQ(listed(hostDevices->contents(device), "faces", "owner"), c.faces);
    }
}

// A device that claims every door number up to 2147483647 is walked up to the highest door the
// download knows of: its face readers beyond that door are not used, and nothing runs away.
TEST_F(PermissionDownloadDeviceModelConcurrency, TheDoorWalkEndsAtTheHighestKnownDoor)
{
    frameworkhost::DeviceProfile profile;
    ASSERT_TRUE(frameworkhost::deviceProfile("card-face", profile));
    profile.doors = INT_MAX;
    profile.faceReaders = "1,511,512,513";  // doors 1, 256 and 257
    hostDevices->devices.models().add("D", profile);
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    addVisitor(visitor("R", "G1"));

    EXPECT_EQ(download("R", visitorserver::CMD_ADD), 1);
    bool faceSent = false;
    for (const auto& request : batchesTo(*hostDevices, "D")) {
        if (request.command == 8157) {
            faceSent = true;
            EXPECT_EQ(member(request.condBuffer, "CredCfgCond", "enableCardReader"), "1,511,512");
        }
    }
    EXPECT_TRUE(faceSent);
    EXPECT_EQ(listed(hostDevices->contents("D"), "faces", "owner"), Texts{faceOwner("card-face")});
}

// A record id without a row: no device is sent anything, the record ends with 3 and is notified.
TEST_F(PermissionDownloadDeviceModelConcurrency, ARecordThatIsNotThereSendsNothing)
{
    hostDevices->addDevice("D", "person-face");
    addGroup("G0", "Default", 1);
    addDoor("G0", "D", 1);
    for (const CMDDownload cmd : {visitorserver::CMD_DELETE, visitorserver::CMD_ADD, visitorserver::CMD_BY_STATUS}) {
        SCOPED_TRACE(static_cast<int>(cmd));
        downloadNow("missing", cmd);
        const Notified sent = nextNotification();
        EXPECT_EQ(sent.guid, "missing");
        EXPECT_EQ(sent.result, 3);
    }
    EXPECT_TRUE(batchesTo(*hostDevices, "D").empty());
    EXPECT_EQ(handlertest::columnOf("VisitorRecord", "VisitorRecordID", "missing", "AccessGroupGuid"), "");
}

// No line of the download shows a card number in full: the sentences stay, the number is masked.
TEST_F(PermissionDownloadDeviceModelConcurrency, CardNumbersAreMaskedInTheDownloadsLogLines)
{
    addGroup("G1", "Lobby");
    for (const char* profile : {"person-face", "card-face"}) {
        hostDevices->addDevice(profile, profile);
        addDoor("G1", profile, 1);
    }
    // A refused face delete writes the face-step failure line.
    frameworkhost::setDeviceModelFaults(hostDevices->devices.models(), "card-face",
                                        R"({"refuse": [{"command": 8156, "code": "23-6122"}]})");
    addVisitor(visitor("R", "G1"));
    Keel::LogCapture log;
    download("R", visitorserver::CMD_ADD);
    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff'"));
    download("R", visitorserver::CMD_DELETE);

    size_t masked = 0;
    for (const Keel::LogRecord& record : log.records()) {
        if (record.file.find("AccessDownload") == std::string::npos) {
            continue;
        }
        EXPECT_EQ(record.message.find(kCard), std::string::npos) << record.message;
        masked += record.message.find("***5678") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(masked, 0u);
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn, "Download step failed.Device[card-face],VisitorRecordGuid[R],FailType[2],"
                                               "Code[23-6122]"));
}

// The visitor-terminal commands go out once: the transport is told not to repeat them.
TEST_F(PermissionDownloadDeviceModelConcurrency, TerminalCommandsAreNeverRepeated)
{
    for (int command = 11000; command <= 11004; ++command) {
        protocol::DagPassThroughReq request;
        request.command = command;
        protocol::DagPassThroughRspData reply;
        courier::VisitorDagComm::dagThroughRequest(request, "T", reply, 1000);
    }
    size_t terminalRequests = 0;
    for (const Carried& carried : hostDevices->carried()) {
        const courier::Route* row = courier::findRoute(carried.url);
        ASSERT_NE(row, nullptr);
        if (row->kind == courier::RequestKind::VisitorDagPassThrough) {
            ++terminalRequests;
            EXPECT_FALSE(carried.retry);
        }
    }
    EXPECT_EQ(terminalRequests, 5u);
}

// An exception out of one pair's exchange is logged at Error and fails that pair; its lane goes on
// with the next record.
TEST_F(PermissionDownloadDeviceModelConcurrency, AnExceptionFailsItsPairAndTheLaneGoesOn)
{
    auto& manager = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    manager.start();
    hostDevices->addDevice("D", "person-face");
    hostDevices->addDevice("X", "person");
    addGroup("G1", "Lobby");
    addGroup("G2", "Lab");
    addDoor("G1", "D", 1);
    addDoor("G2", "X", 1);
    addVisitor(visitor("A", "G1"));  // its picture request throws
    addVisitor(visitor("B", "G2"));  // its device's capability query throws
    Visitor c = visitor("C", "G1");
    c.employeeNo = "1000000003";
    c.cardNo = "12340003";
    addVisitor(c);
    hostDevices->onRequest([](const Carried& carried) {
        const courier::Route* row = courier::findRoute(carried.url);
        const bool picture = row->kind == courier::RequestKind::PicStorage &&
                             carried.body.find("pic://A") != std::string::npos;
        const bool capability = row->kind == courier::RequestKind::AccessTotalCapability &&
                                carried.body.find("\"X\"") != std::string::npos;
        if (picture || capability) {
            throw std::runtime_error("simulated fault");
        }
    });
    Keel::LogCapture log;
    for (const char* id : {"A", "B", "C"}) {
        EXPECT_TRUE(manager.addDownload(id, visitorserver::CMD_ADD));
    }
    EXPECT_TRUE(eventually([] { return downloadResult("C") == 1 && downloadResult("A") == 3 && downloadResult("B") == 3; }));
    manager.stop();
    EXPECT_TRUE(log.has(Keel::LogLevel::Error, "The download of visitor record [A] to Device[D] ended by an "
                                               "exception.What[simulated fault]"));
    EXPECT_TRUE(log.has(Keel::LogLevel::Error, "The download of visitor record [B] to Device[X] ended by an "
                                               "exception.What[simulated fault]"));
    EXPECT_EQ(listed(hostDevices->contents("D"), "persons", "employeeNo"), Texts{"1000000003"});
}

// A check-out whose removal was queued just before the service stopped: the stored queue brings
// it back at the next start and the device ends up without the visitor.
TEST_F(PermissionDownloadDeviceModelConcurrency, ACheckOutQueuedBeforeAStopEmptiesTheDeviceAtTheNextStart)
{
    auto& manager = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    ASSERT_TRUE(overdueVisitorHeld(manager));

    manager.stop();  // the service goes down right after the check-out has queued its removal
    ASSERT_TRUE(handlertest::checkOutPass(Keel::TimeUtil::TimeT2LocalTimeStrISO(std::time(nullptr)), false));
    ASSERT_EQ(handlertest::columnOf("VisitorRecord", "VisitorRecordID", "R", "RegisterStatus"), "overdueAutoSignOff");
    manager.stop();  // what was queued in memory is gone with the process

    manager.start();
    EXPECT_TRUE(eventually([this] { return listed(hostDevices->contents("D"), "persons", "employeeNo").empty(); }));
    EXPECT_TRUE(listed(hostDevices->contents("D"), "cards", "cardNo").empty());
    manager.stop();
}

// A check-out that stores its removal while the lanes start, after the start has read the marks:
// the controller it woke still gets its lane, and ends up without the visitor. The start's first
// notification (a failed result judged again) is the moment the check-out runs.
TEST_F(PermissionDownloadDeviceModelConcurrency, ACheckOutStoredWhileTheLanesStartEmptiesTheDevice)
{
    auto& manager = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    ASSERT_TRUE(overdueVisitorHeld(manager));
    manager.stop();

    // A failed result with nothing left to compare, last notified otherwise: the start judges it
    // again and notifies.
    insertRow("VisitorRecord", {{"VisitorRecordID", "F"}, {"RegisterStatus", "signOff"}, {"DownloadResult", 3}});
    ASSERT_TRUE(visitorserver::PermissionLedgerSession::setNotified("F", 99));
    visitorserver::LaneHooks hooks = VisitorAccessDownloadManager::serviceHooks();
    bool checkedOut = false;
    hooks.notify = [&checkedOut, notify = hooks.notify](const std::string& id, int result) {
        if (id == "F" && !checkedOut) {
            checkedOut = true;
            EXPECT_TRUE(handlertest::checkOutPass(Keel::TimeUtil::TimeT2LocalTimeStrISO(std::time(nullptr)), false));
        }
        notify(id, result);
    };
    manager.setHooks(hooks);
    manager.start();
    EXPECT_TRUE(checkedOut);
    EXPECT_EQ(handlertest::columnOf("VisitorRecord", "VisitorRecordID", "R", "RegisterStatus"), "overdueAutoSignOff");
    EXPECT_TRUE(eventually([this] { return listed(hostDevices->contents("D"), "persons", "employeeNo").empty(); }));
    manager.stop();
    manager.setHooks(VisitorAccessDownloadManager::serviceHooks());
}

// Requests to a device are sent once by the transport: the download's own resend rule is the only
// one.
TEST_F(PermissionDownloadDeviceModelConcurrency, RequestsToADeviceAreNeverRetriedByTheTransport)
{
    hostDevices->addDevice("D", "person-face");
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    addVisitor(visitor("R", "G1"));
    EXPECT_EQ(download("R", visitorserver::CMD_ADD), 1);
    size_t toDevice = 0;
    for (const Carried& carried : hostDevices->carried()) {
        const courier::Route* row = courier::findRoute(carried.url);
        ASSERT_NE(row, nullptr);
        if (row->body == courier::BodyFormat::RecordForDevice) {
            ++toDevice;
            EXPECT_FALSE(carried.retry) << carried.url;
        }
    }
    EXPECT_GT(toDevice, 0u);
}

// The lanes wait for start(): using the instance starts no thread. Run in a fresh process, where
// this is the instance's first use.
TEST(PermissionDownloadManagerDeathTest, UsingTheManagerStartsNoThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto threads = [] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    EXPECT_EXIT(
        {
            const size_t before = threads();
            Keel::CSingleton<VisitorAccessDownloadManager>::Instance().wake({"D"});
            std::_Exit(threads() == before ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Per key, right after each removal: a visit that leaves takes off what no visit still present
// holds there, and nothing that one does. Two visits of one person (R2 stored later, with its own
// card) on a person-face controller; R1 leaves and its removal is the only exchange: the person,
// its face and R2's card stay, R1's own card goes. The same with one card, R2 not sent yet: the
// row passes to R2 and nothing is deleted. A visitor whose card was handed to a later visitor
// leaves: her person goes, the card stays with the one who holds it.
TEST_F(PermissionDownloadDeviceModelConcurrency, ARemovalLeavesWhatAVisitStillPresentHoldsThere)
{
    auto& lanes = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    hostDevices->addDevice("D", "person-face");
    addGroup("G1", "Lobby");
    addDoor("G1", "D", 1);
    const struct {
        const char* name;
        const char* laterEmployeeNo;  // R2's, beside R1's kEmployee
        const char* laterCardNo;      // R2's, beside R1's kCard
        bool laterSent;               // R2 is on D before R1 leaves
        Texts persons;                // on D right after R1's removal
        Texts cards;
        Texts faces;
    } cases[] = {
        {"a second visit of the person", kEmployee, "22220002", true, {kEmployee}, {"22220002"},
         {std::string("person:") + kEmployee}},
        {"a second visit with the card, not sent yet", kEmployee, kCard, false, {kEmployee}, {kCard},
         {std::string("person:") + kEmployee}},
        {"the card handed to a later visitor", "1000000077", kCard, true, {"1000000077"}, {kCard},
         {"person:1000000077"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        hostDevices->addDevice("D", "person-face");
        addVisitor(visitor("R1", "G1"));
        EXPECT_EQ(download("R1", visitorserver::CMD_ADD), 1);
        Visitor later = visitor("R2", "G1");
        later.employeeNo = c.laterEmployeeNo;
        later.cardNo = c.laterCardNo;
        addVisitor(later);
        if (c.laterSent) {
            EXPECT_EQ(download("R2", visitorserver::CMD_ADD), 1);
        } else {
            EXPECT_TRUE(lanes.addDownload("R2", visitorserver::CMD_ADD));
        }
        ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = 'R1'"));
        EXPECT_TRUE(lanes.addDownload("R1", visitorserver::CMD_DELETE));
        const size_t before = batchesTo(*hostDevices, "D").size();
        EXPECT_TRUE(lanes.stepLane("D"));  // R1's removal, its only exchange
        const std::vector<protocol::BatchPassThroughReq> removal = batchesTo(*hostDevices, "D");
        for (size_t i = before; i < removal.size(); ++i) {
            EXPECT_TRUE(removal[i].command == 8200 || removal[i].command == 8203 || removal[i].command == 8209)
                << "an add among the removal's steps: " << removal[i].command;
        }
        EXPECT_EQ(listed(hostDevices->contents("D"), "persons", "employeeNo"), c.persons);
        EXPECT_EQ(listed(hostDevices->contents("D"), "cards", "cardNo"), c.cards);
        EXPECT_EQ(listed(hostDevices->contents("D"), "faces", "owner"), c.faces);
        settleLanes();
        EXPECT_EQ(downloadResult("R1"), 1);
        EXPECT_EQ(downloadResult("R2"), 1);
    }
}

}  // namespace
