// Every controller ends up holding exactly what the database says, end to end: the real
// VisitorService reached through the real framework-host, a scripted visitor terminal and person
// controllers that keep what they are sent, each with the faults of its row. Each row drives
// visitors, groups, restarts and controllers through one hard case and ends once every controller
// holds what the service's own records and groups say it should (persons, their cards and doors,
// one visitor per employee number), every record shows DownloadResult 1 and the download-failed
// list is empty. No row logs a controller in unless it says so.
#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VisitorSiteKit.h"

namespace {

using support::eventually;
using namespace servicetest;
using Names = std::vector<std::string>;
using std::chrono::seconds;

const std::string kGroupRoute = kVisitorManagement + "visitor/accessPointGroup";
const std::string kVisit = R"(, "visitTime": "2096-12-16T09:00:00+08:00")";
const char kBatchUrl[] = "/Orbit/v1/framework/accessControl/batchPassThrough";

// The framework's wait for a device, and a step given up after it: three sends.
constexpr seconds kFrameworkWait{15};
constexpr seconds kTimedOutStep = 3 * kFrameworkWait;
// A row's back-off, so that a row sees one begin and end.
const char kBackoffMs[] = "20000";

// What a controller holds for one visitor, or should hold: the person's employee number and card
// (chosen by the service: empty in what it should hold, and not compared here) and the doors.
struct Held {
    std::string employeeNo;
    std::vector<std::string> cards;
    std::set<std::string> doors;
    // What it should hold: one card of the person, and the doors.
    bool operator==(const Held& other) const { return cards.size() == other.cards.size() && doors == other.doors; }
};
using Contents = std::map<std::string, Held>;  // by visitor name

std::string describe(const Contents& contents)
{
    std::ostringstream out;
    for (const auto& [name, held] : contents) {
        out << " [" << name << " no " << held.employeeNo << " cards";
        for (const std::string& card : held.cards) {
            out << " " << card;
        }
        out << " doors";
        for (const std::string& door : held.doors) {
            out << " " << door;
        }
        out << "]";
    }
    return contents.empty() ? " nothing" : out.str();
}

std::set<std::string> splitDoors(const std::string& text)
{
    std::set<std::string> doors;
    std::stringstream in(text);
    for (std::string door; std::getline(in, door, ',');) {
        if (!door.empty()) {
            doors.insert(door);
        }
    }
    return doors;
}

// The seq (or another number) of a journal event.
int64_t seqOf(const cJSON* event, const char* key = "seq")
{
    const cJSON* seq = cJSON_GetObjectItemCaseSensitive(event, key);
    return cJSON_IsNumber(seq) ? static_cast<int64_t>(seq->valuedouble) : -1;
}

class ControllerConvergenceProcessConcurrency;

// One row: its steps, and how much longer than the one patience its faults may legitimately take.
struct Row {
    const char* name;
    void (ControllerConvergenceProcessConcurrency::*run)();
    seconds slowness;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class ControllerConvergenceProcessConcurrency : public VisitorSiteProcess,
                                                public ::testing::WithParamInterface<Row> {
public:
    ControllerConvergenceProcessConcurrency() : VisitorSiteProcess("<+08>-8") {}

    // The rows (below).
    void doorTakenOutBeforeTheAddLands(int slowMs, bool addSent, bool leaves);
    void doorTakenOutWhileQueuedAt300ms() { doorTakenOutBeforeTheAddLands(300, false, false); }
    void doorTakenOutWhileQueuedAt300msAndLeaves() { doorTakenOutBeforeTheAddLands(300, false, true); }
    void doorTakenOutInFlightAt2s() { doorTakenOutBeforeTheAddLands(2000, true, false); }
    void doorTakenOutInFlightAt2sAndLeaves() { doorTakenOutBeforeTheAddLands(2000, true, true); }
    void removalsMissedDuringABackOff();
    void restartWhileAControllerIsSilent();
    void batchStepsLateBesideTwoFastControllers();
    void controllerRemovedAndAddedBack();
    void manualPushRetriesAFailedRemoval();
    void importOfAnOlderExport();
    void cardSharedFirstSignsOff();
    void cardSharedDoorTakenOffHerGroup();
    void controllerEmptiedUnderItsOldIdLogsIn();
    void walkInDuringALoginsResend();
    void controllerRemovedBackEmptyDoorNamedThenPush();
    void pushOfFortyConvergedVisitors();
    void killDuringARushOnSixteenControllers();
    void cardTakenWhileItsControllerResends(bool push);
    void cardTakenDuringALogin() { cardTakenWhileItsControllerResends(false); }
    void cardTakenDuringAPush() { cardTakenWhileItsControllerResends(true); }
    void twoVisitsOfOnePersonOnACardFaceController(bool bookedFirst, bool walkInLeavesFirst);
    void bookedFirstWalkInLeavesFirst() { twoVisitsOfOnePersonOnACardFaceController(true, true); }
    void bookedFirstBookingLeavesFirst() { twoVisitsOfOnePersonOnACardFaceController(true, false); }
    void bookedLaterWalkInLeavesFirst() { twoVisitsOfOnePersonOnACardFaceController(false, true); }
    void bookedLaterBookingLeavesFirst() { twoVisitsOfOnePersonOnACardFaceController(false, false); }
    void restoredAfterACrash(bool byExport, bool laterVisitors);
    void restoreOfACopy() { restoredAfterACrash(false, true); }
    void restoreOfAnExport() { restoredAfterACrash(true, true); }
    void restoreOfACopyWithoutLaterVisitors() { restoredAfterACrash(false, false); }
    void copyPutBackByHandOverANewerFile();
    void databaseFolderGone(bool renamed);
    void databaseFolderRemoved() { databaseFolderGone(false); }
    void databaseFolderRenamed() { databaseFolderGone(true); }

protected:
    // The service, with a back-off a row can wait out.
    void runService()
    {
        service_ = startService({{"VS_IPC_DIR", installation_.runtimeDir()},
                                 {"VS_PUBLIC_USERS_DIR", installation_.usersDir()},
                                 {"VS_DOWNLOAD_BACKOFF_MS", kBackoffMs}},
                                installation_.dir() + "/service" + std::to_string(starts_) + ".out");
        ASSERT_TRUE(serviceUp(gateway_, ++starts_));
    }
    void restartService()
    {
        stopService(service_);
        runService();
    }

    // The terminal and the default group "Lobby" with door 1 of each controller (person profile).
    void lobby(const Names& controllers)
    {
        std::vector<std::pair<std::string, std::string>> profiles;
        for (const std::string& device : controllers) {
            profiles.emplace_back(device, "person");
        }
        site(profiles);
        controllers_ = controllers;
    }

    // Another person controller, in no group yet.
    void addController(const std::string& device)
    {
        accessController(device);
        controllers_.push_back(device);
    }

    // Lobby's doors become door 1 of each of `controllers`; the route answers "0-0".
    void lobbyOn(const Names& controllers)
    {
        std::string doors;
        for (const std::string& device : controllers) {
            doors += std::string(doors.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                     device + R"(-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101})";
        }
        const std::string answer = post(kGroupRoute + "/" + groupGuid("Lobby"),
                                        R"({"visitAccessGroupModifyParam": {"name": "Lobby", "description": "", )"
                                        R"("defaultGroup": 1, "objectModifyList": [)" + doors + "]}}");
        EXPECT_EQ(member(answer, "code"), "0-0") << answer;
    }

    std::string groupGuid(const std::string& name)
    {
        for (const cJSON* group : groups()) {
            if (hosttest::text(group, "name") == name) {
                return hosttest::text(group, "accessGroupGuid");
            }
        }
        ADD_FAILURE() << "no group " << name;
        return std::string();
    }

    // The walk-in `name` (uuid "U<name>") registers, or signs off, at the terminal and is answered.
    void walkIn(const std::string& name, const std::string& status = "registered")
    {
        visitorEvent("U" + name, name, "noAppointment", status, "", status == "registered" ? kVisit : "");
        EXPECT_EQ(answered().substr(0, 7), "success") << name << " " << status;
    }
    void signOff(const std::string& name) { walkIn(name, "signOff"); }
    // The walk-in `name` registers with the visitor card `cardNo` the desk handed her.
    void walkInWithCard(const std::string& name, const std::string& cardNo)
    {
        visitorEvent("U" + name, name, "noAppointment", "registered", "", kVisit + R"(, "cardNo": ")" + cardNo + "\"");
        EXPECT_EQ(answered().substr(0, 7), "success") << name;
    }
    // The desk's manual push of the records of `names`; the route answers "0-0".
    void push(const Names& names)
    {
        std::string ids;
        for (const std::string& name : names) {
            ids += std::string(ids.empty() ? "" : ", ") + "\"" + guidOf(name) + "\"";
        }
        const std::string pushed =
            post(kVisitorManagement + "permission", R"({"downloadPermissionInfo": {"visitorRecordList": [)" + ids + "]}}");
        EXPECT_EQ(member(pushed, "code"), "0-0") << pushed;
    }
    // How many "downloadPermission" notifications named `guid`.
    size_t notifiedFor(const std::string& guid)
    {
        const std::vector<std::string> all = downloads();
        return static_cast<size_t>(std::count(all.begin(), all.end(), guid));
    }
    // `count` walk-ins ("V100", "V101", ...), once every controller holds them.
    Names walkInsHeld(int count)
    {
        Names present;
        for (int i = 0; i < count; ++i) {
            present.push_back("V" + std::to_string(100 + i));
            walkIn(present.back());
        }
        EXPECT_TRUE(eventually([&] {
            return std::all_of(controllers_.begin(), controllers_.end(),
                               [&](const std::string& device) { return names(device).size() == present.size(); });
        }));
        return present;
    }
    // A controller back empty under its old id (reset, replaced).
    void emptied(const std::string& device) { accessController(device); }

    // The restore of the database from the file `copy` as docs/database.md gives it, with the
    // service stopped: the copy in the import folder as the staged database, the framework's
    // set-up file beside it; the database and its log stay where they are.
    void restoreByTheDocs(const std::string& copy)
    {
        const std::string import = root_ + "Backup/Import/";
        const auto replace = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(copy, import + "VisitorManagement", replace);
        std::filesystem::copy_file(root_ + "Framework.S/DESetup.xml", import + "DESetup.xml", replace);
    }

    // The service's log.
    std::string serviceLog() const { return serviceLogPath(root_); }

    // What `device` holds, by the person's name.
    Contents holding(const std::string& device)
    {
        const protocol::JsonPtr contents = gateway().getJson("/host/devices/" + device + "/contents");
        Contents out;
        std::map<std::string, std::string> names;  // employee number -> name
        for (const cJSON* person : hosttest::elements(cJSON_GetObjectItemCaseSensitive(contents.get(), "persons"))) {
            Held& held = out[hosttest::text(person, "name")];
            held.employeeNo = hosttest::text(person, "employeeNo");
            held.doors = splitDoors(hosttest::text(person, "doorRight"));
            names[held.employeeNo] = hosttest::text(person, "name");
        }
        for (const cJSON* card : hosttest::elements(cJSON_GetObjectItemCaseSensitive(contents.get(), "cards"))) {
            const auto owner = names.find(hosttest::text(card, "employeeNo"));
            Held& held = out[owner == names.end() ? "card without person " + hosttest::text(card, "cardNo") : owner->second];
            held.cards.push_back(hosttest::text(card, "cardNo"));
        }
        return out;
    }

    // How many requests to `device` (capability queries included) the host has seen.
    size_t askedOf(const std::string& device)
    {
        size_t asked = 0;
        const protocol::JsonPtr events = gateway().getJson("/host/events");
        for (const cJSON* event : hosttest::elements(events.get())) {
            const protocol::JsonPtr body(cJSON_Parse(hosttest::text(event, "body").c_str()));
            asked += hosttest::text(event, "kind") == "request" && hosttest::text(body.get(), "deviceGuid") == device;
        }
        return asked;
    }

    // The names of the persons `device` holds, sorted.
    Names names(const std::string& device)
    {
        Names out;
        for (const auto& entry : holding(device)) {
            out.push_back(entry.first);
        }
        return out;
    }

    // The groups as the list route gives them.
    std::vector<const cJSON*> groups()
    {
        groupList_.reset(cJSON_Parse(post(kGroupRoute, "{}", "POST_GET").c_str()));
        return hosttest::elements(cJSON_GetObjectItemCaseSensitive(
            cJSON_GetObjectItemCaseSensitive(groupList_.get(), "data"), "visitAccessGroupQueryResponse"));
    }

    // What every controller should hold by the service's records and groups: each "registered"
    // record on every controller with a door of its groups (the default group's without any).
    std::map<std::string, Contents> shouldHold()
    {
        std::map<std::string, std::map<std::string, std::set<std::string>>> doorsOf;  // group -> device -> doors
        std::set<std::string> defaults;
        for (const cJSON* group : groups()) {
            const std::string guid = hosttest::text(group, "accessGroupGuid");
            const cJSON* isDefault = cJSON_GetObjectItemCaseSensitive(group, "defaultGroup");
            if (cJSON_IsNumber(isDefault) && isDefault->valueint == 1) {
                defaults.insert(guid);
            }
            for (const cJSON* door : hosttest::elements(cJSON_GetObjectItemCaseSensitive(group, "vistObjectResList"))) {
                const cJSON* number = cJSON_GetObjectItemCaseSensitive(door, "objectNo");
                doorsOf[guid][hosttest::text(door, "deviceGuid")].insert(
                    std::to_string(cJSON_IsNumber(number) ? number->valueint : -1));
            }
        }
        std::map<std::string, Contents> out;
        for (const std::string& device : controllers_) {
            out[device];
        }
        const protocol::JsonPtr page(cJSON_Parse(
            post(kVisitorManagement + "visitor/visitorRecord",
                 R"({"queryVisitorRecordCondition": {"pageNo": 1, "pageSize": 100}})", "POST_GET")
                .c_str()));
        for (const cJSON* record : hosttest::elements(cJSON_GetObjectItemCaseSensitive(
                 cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(page.get(), "data"),
                                                  "queryVisitorRecordResultList"),
                 "visitorRecordResultList"))) {
            if (hosttest::text(record, "registerStatus") != "registered") {
                continue;
            }
            std::set<std::string> its;
            for (const cJSON* group : hosttest::elements(cJSON_GetObjectItemCaseSensitive(record, "visitGroupList"))) {
                its.insert(hosttest::text(group, "visitGroupGuid"));
            }
            if (its.empty()) {
                its = defaults;
            }
            for (const std::string& group : its) {
                for (const auto& [device, doors] : doorsOf[group]) {
                    Held& held = out[device][hosttest::text(record, "name")];
                    held.cards = cardless_.count(hosttest::text(record, "name")) != 0 ? std::vector<std::string>()
                                                                                        : std::vector<std::string>{""};
                    held.doors.insert(doors.begin(), doors.end());
                }
            }
        }
        return out;
    }

    // What keeps the site from having converged, "" once it has: a controller that holds what it
    // should not or lacks what it should, a visitor held under two employee or card numbers, one
    // number held for two visitors, a result other than 1, a record in the download-failed list.
    std::string unconverged()
    {
        std::ostringstream out;
        std::map<std::string, std::string> owners;  // "no <employee number>", "card <card number>" -> name
        std::map<std::string, std::string> keys;    // name -> its employee number and cards
        for (const auto& [device, expected] : shouldHold()) {
            const Contents held = holding(device);
            if (held != expected) {
                out << device << " holds" << describe(held) << "; should hold" << describe(expected) << ". ";
            }
            for (const auto& [name, entry] : held) {
                std::string its = "no " + entry.employeeNo;
                for (const std::string& card : entry.cards) {
                    its += " card " + card;
                }
                if (keys.emplace(name, its).first->second != its) {
                    out << name << " is held as " << keys[name] << " and as " << its << ". ";
                }
                std::vector<std::string> numbers = {"no " + entry.employeeNo};
                for (const std::string& card : entry.cards) {
                    numbers.push_back("card " + card);
                }
                for (const std::string& number : numbers) {
                    const auto owner = owners.emplace(number, name).first;
                    if (owner->second != name) {
                        out << number << " is held for " << owner->second << " and for " << name << ". ";
                    }
                }
            }
        }
        for (const std::string& result : results()) {
            if (result.substr(result.size() - 2) != " 1") {
                const std::string name = result.substr(0, result.find(' '));
                out << "result: " << result << ", failures:";
                for (const std::string& failure : failures(guidOf(name))) {
                    out << " " << failure;
                }
                out << ". ";
            }
        }
        const int failed = downloadFailedCount();
        if (failed != 0) {
            out << failed << " in the download-failed list. ";
        }
        // A face stays only with the person or card it is filed under.
        for (const std::string& device : controllers_) {
            const Names persons = held(device, "persons", "employeeNo");
            const Names cards = held(device, "cards", "cardNo");
            for (const std::string& face : held(device, "faces", "owner")) {
                const std::string number = face.substr(face.find(':') + 1);
                const Names& keys = face.rfind("card:", 0) == 0 ? cards : persons;
                if (std::find(keys.begin(), keys.end(), number) == keys.end()) {
                    out << device << " holds the face " << face << " of no one there. ";
                }
            }
        }
        return out.str();
    }

    // The journal's events of `kind` ("request", "answer") of batch exchanges.
    std::vector<protocol::JsonPtr> batchEvents()
    {
        std::vector<protocol::JsonPtr> out;
        const protocol::JsonPtr events = gateway().getJson("/host/events");
        for (const cJSON* event : hosttest::elements(events.get())) {
            if (hosttest::text(event, "url") == kBatchUrl) {
                out.emplace_back(cJSON_Duplicate(event, true));
            }
        }
        return out;
    }

    // The journal's batch exchanges with `device`, each as " <seq> <command> [<items>]" for a
    // request and " <seq> answers <seq>" for an answer.
    std::string exchangesOf(const std::string& device)
    {
        std::ostringstream out;
        std::set<int64_t> asked;
        for (const protocol::JsonPtr& event : batchEvents()) {
            const protocol::JsonPtr body(cJSON_Parse(hosttest::text(event.get(), "body").c_str()));
            if (hosttest::text(event.get(), "kind") == "request" && hosttest::text(body.get(), "deviceGuid") == device) {
                asked.insert(seqOf(event.get()));
                const cJSON* request = cJSON_GetObjectItemCaseSensitive(body.get(), "batchPassThroughReq");
                const cJSON* command = cJSON_GetObjectItemCaseSensitive(request, "command");
                out << " " << seqOf(event.get()) << " " << (cJSON_IsNumber(command) ? command->valueint : -1) << " [";
                for (const cJSON* item : hosttest::elements(cJSON_GetObjectItemCaseSensitive(request, "batchSendDataList"))) {
                    out << hosttest::text(item, "inBuffer").substr(0, 60) << ";";
                }
                out << "]";
            } else if (hosttest::text(event.get(), "kind") == "answer" && asked.count(seqOf(event.get(), "request")) != 0) {
                out << " " << seqOf(event.get()) << " answers " << seqOf(event.get(), "request");
            }
        }
        return out.str();
    }

    std::unique_ptr<hosttest::ChildProcess> service_;
    std::set<std::string> cardless_;  // visitors whose card a later visitor holds
    size_t starts_ = 0;
    Names controllers_;
    protocol::JsonPtr groupList_;
};

// Whether the batch request `body` (the journal's text: {"batchPassThroughReq": {...},
// "deviceGuid"}) goes to `device` with an item about the person `employeeNo`; `command` is set to
// its command.
bool aboutPerson(const std::string& body, const std::string& device, const std::string& employeeNo, int& command)
{
    const protocol::JsonPtr root(cJSON_Parse(body.c_str()));
    if (hosttest::text(root.get(), "deviceGuid") != device) {
        return false;
    }
    const cJSON* request = cJSON_GetObjectItemCaseSensitive(root.get(), "batchPassThroughReq");
    const cJSON* number = cJSON_GetObjectItemCaseSensitive(request, "command");
    command = cJSON_IsNumber(number) ? number->valueint : 0;
    for (const cJSON* item : hosttest::elements(cJSON_GetObjectItemCaseSensitive(request, "batchSendDataList"))) {
        const std::string in = hosttest::text(item, "inBuffer");
        if (in == employeeNo) {
            return true;
        }
        const protocol::JsonPtr inner(cJSON_Parse(in.c_str()));
        for (const char* root : {"UserInfo", "CardInfo"}) {
            const cJSON* object = cJSON_GetObjectItemCaseSensitive(inner.get(), root);
            const cJSON* owner = cJSON_GetObjectItemCaseSensitive(object, "employeeNo");
            if ((cJSON_IsString(owner) && employeeNo == owner->valuestring) ||
                (cJSON_IsNumber(owner) && employeeNo == std::to_string(static_cast<long long>(owner->valuedouble)))) {
                return true;
            }
        }
    }
    return false;
}

// ---- The rows ----

// Ben holds the card 7777 on P1 and P2; P1 comes back empty under its old id (reset, replaced)
// and answers its batch exchanges 2 s late. Dan walks in with Ben's card, and while Dan's add is
// in flight on P1 (its person went out), P1 logs in, or with `push` the desk pushes Ben: P1 is
// sent Ben again beside Dan.
void ControllerConvergenceProcessConcurrency::cardTakenWhileItsControllerResends(bool push)
{
    lobby({"P1", "P2"});
    walkInWithCard("Ben", "7777");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ben"} && names("P2") == Names{"Ben"}; }));
    emptied("P1");
    faults("P1", R"({"slowMs": 2000, "slowIn": ["batch"]})");
    const size_t persons = received("P1", 8201).size();
    cardless_.insert("Ben");
    walkInWithCard("Dan", "7777");
    ASSERT_TRUE(eventually([&] { return received("P1", 8201).size() > persons; }));
    if (push) {
        this->push({"Ben"});
    } else {
        deviceEvent("deviceLogin", "P1", 102, 8100);
    }
    EXPECT_TRUE(eventually([&] { return names("P1") == (Names{"Ben", "Dan"}); }, support::kPatience + seconds(30)))
        << describe(holding("P1"));
}

// F1 files faces by card. Pat walks in and her booking ("Patricia", booked before she walks in or
// after) registers too: one person, one employee number, two cards, each with a face. The two
// sign off one after the other, in the order given: no face is left on F1.
void ControllerConvergenceProcessConcurrency::twoVisitsOfOnePersonOnACardFaceController(bool bookedFirst,
                                                                                    bool walkInLeavesFirst)
{
    site({{"F1", "card-face"}});
    controllers_ = {"F1"};
    for (const char* picture : {"facePat", "facePatricia"}) {
        post("/host/pictures", std::string(R"({"picUrl": ")") + picture + R"(", "pictureData": "ZmFjZQ=="})");
    }
    std::vector<std::string> codes;
    const auto book = [&] {
        codes = addAppointments(R"({"name": "Patricia"})");
        ASSERT_EQ(codes.size(), 1u);
    };
    if (bookedFirst) {
        book();
    }
    visitorEvent("UPat", "Pat", "noAppointment", "registered", "", kVisit, true, {"facePat"});
    EXPECT_EQ(answered().substr(0, 7), "success");
    if (!bookedFirst) {
        book();
    }
    visitorEvent("UPat", "Patricia", "appointment", "registered", codes.at(0), kVisit, true, {"facePatricia"});
    EXPECT_EQ(answered().substr(0, 7), "success");
    ASSERT_TRUE(eventually([&] {
        return held("F1", "cards", "cardNo").size() == 2 &&
               results() == Names{"Pat registered 1", "Patricia registered 1"};
    }));
    const auto leaves = [&](bool walkIn) {
        if (walkIn) {
            visitorEvent("UPat", "Pat", "noAppointment", "signOff", "", kVisit);
        } else {
            visitorEvent("UPat", "Patricia", "appointment", "signOff", codes.at(0), kVisit);
        }
        EXPECT_EQ(answered().substr(0, 7), "success");
    };
    leaves(walkInLeavesFirst);
    ASSERT_TRUE(eventually([&] {
        const std::string first = walkInLeavesFirst ? "Pat signOff 1" : "Patricia signOff 1";
        const Names now = results();
        return held("F1", "cards", "cardNo").size() == 1 && std::find(now.begin(), now.end(), first) != now.end();
    }));
    leaves(!walkInLeavesFirst);
}

// P1 answers every request `slowMs` late. Walt walks in; while P1's add is queued behind its
// capability queries (once P1 is first asked) or, with `addSent`, in flight (once P1 has received
// Walt's person), Lobby drops P1, and with `leaves` Walt signs off at once.
void ControllerConvergenceProcessConcurrency::doorTakenOutBeforeTheAddLands(int slowMs, bool addSent, bool leaves)
{
    lobby({"P1", "P2"});
    faults("P1", "{\"slowMs\": " + std::to_string(slowMs) + "}");
    walkIn("Walt");
    if (addSent) {
        ASSERT_TRUE(eventually([&] { return !received("P1", 8201).empty(); }));
    } else {
        ASSERT_TRUE(eventually([&] { return askedOf("P1") > 0; }));
    }
    lobbyOn({"P2"});
    if (leaves) {
        signOff("Walt");
    }
}

// P1 falls silent; Walt's removal there times out and P1 enters its back-off, during which Ann's
// removal is judged at once. P1 answers again: both removals are made at the back-off's end,
// with no login.
void ControllerConvergenceProcessConcurrency::removalsMissedDuringABackOff()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    walkIn("Ann");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Walt"}; }));
    faults("P1", R"({"silent": true})");
    signOff("Walt");
    const std::string walt = guidOf("Walt");
    ASSERT_TRUE(eventually([&] { return failures(walt) == Names{"P1 67-1015"}; }, support::kPatience + kTimedOutStep));
    signOff("Ann");
    const std::string ann = guidOf("Ann");
    EXPECT_TRUE(eventually([&] { return failures(ann) == Names{"P1 67-1015"}; })) << "judged in the back-off";
    EXPECT_EQ(names("P1"), (Names{"Ann", "Walt"}));
    faults("P1", "{}");
}

// Walt is on P1 and P2. P1 falls silent; Walt signs off and Ann walks in; the service stops while
// P1 is asked and does not answer, and starts again after P1 has come back, with no login.
void ControllerConvergenceProcessConcurrency::restartWhileAControllerIsSilent()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Walt"}; }));
    const size_t asked = askedOf("P1");
    faults("P1", R"({"silent": true})");
    signOff("Walt");
    walkIn("Ann");
    ASSERT_TRUE(eventually([&] { return names("P2") == Names{"Ann"}; }));
    ASSERT_TRUE(eventually([&] { return askedOf("P1") > asked; }));
    stopService(service_);
    faults("P1", "{}");
    runService();
}

// P1 answers each batch exchange 10 s late (inside the framework's wait), its capability queries
// at once; P2 and P3 are fast. Three walk-ins: each is on both fast controllers before P1 has
// answered that walk-in's first batch step there.
void ControllerConvergenceProcessConcurrency::batchStepsLateBesideTwoFastControllers()
{
    lobby({"P1", "P2", "P3"});
    faults("P1", R"({"slowMs": 10000, "slowIn": ["batch"]})");
    const Names walkIns = {"Ann", "Bob", "Cid"};
    for (const std::string& name : walkIns) {
        walkIn(name);
    }
    ASSERT_TRUE(eventually([&] { return names("P2") == walkIns && names("P3") == walkIns; }));
    const Contents onP2 = holding("P2");
    for (const std::string& name : walkIns) {
        SCOPED_TRACE(name);
        const std::string employeeNo = onP2.at(name).employeeNo;
        // P1's answer to the first batch step about the walk-in, once it has come.
        int64_t lateAnswer = -1;
        ASSERT_TRUE(eventually(
            [&] {
                int64_t firstStep = -1;
                for (const protocol::JsonPtr& event : batchEvents()) {
                    int command = 0;
                    if (firstStep < 0 && hosttest::text(event.get(), "kind") == "request" &&
                        aboutPerson(hosttest::text(event.get(), "body"), "P1", employeeNo, command)) {
                        firstStep = seqOf(event.get());
                    } else if (firstStep >= 0 && hosttest::text(event.get(), "kind") == "answer" &&
                               seqOf(event.get(), "request") == firstStep) {
                        lateAnswer = seqOf(event.get());
                        return true;
                    }
                }
                return false;
            },
            support::kPatience + seconds(40 * static_cast<int>(walkIns.size()))))
            << "employee number " << employeeNo << "; P1's batch exchanges:" << exchangesOf("P1");
        // Each fast controller's answers to the person and card adds went out before it.
        for (const char* fast : {"P2", "P3"}) {
            std::map<int64_t, int> adds;  // request seq -> command
            std::set<int> answered;
            for (const protocol::JsonPtr& event : batchEvents()) {
                int command = 0;
                if (hosttest::text(event.get(), "kind") == "request" &&
                    aboutPerson(hosttest::text(event.get(), "body"), fast, employeeNo, command) &&
                    (command == 8201 || command == 8204)) {
                    adds[seqOf(event.get())] = command;
                } else if (hosttest::text(event.get(), "kind") == "answer" && seqOf(event.get()) < lateAnswer &&
                           adds.count(seqOf(event.get(), "request")) != 0) {
                    answered.insert(adds[seqOf(event.get(), "request")]);
                }
            }
            EXPECT_EQ(answered, (std::set<int>{8201, 8204})) << fast << ": its adds answered before P1's first step";
        }
    }
}

// Walt, Ann and Eve are on P1 and P2. Eve leaves while P1 refuses person deletes; P1 is removed
// ("deviceRemoved"); Walt leaves meanwhile. P1, its refusal lifted, logs in again: it loses Walt
// and Eve and keeps Ann.
void ControllerConvergenceProcessConcurrency::controllerRemovedAndAddedBack()
{
    lobby({"P1", "P2"});
    for (const char* name : {"Walt", "Ann", "Eve"}) {
        walkIn(name);
    }
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Eve", "Walt"}; }));
    faults("P1", R"({"refuse": [{"command": 8200, "code": "23-6120"}]})");
    signOff("Eve");
    const std::string eve = guidOf("Eve");
    ASSERT_TRUE(eventually([&] { return failures(eve) == Names{"P1 23-6120"}; }));
    deviceEvent("deviceRemoved", "P1");
    signOff("Walt");
    EXPECT_TRUE(eventually([&] { return names("P2") == Names{"Ann"}; }));
    faults("P1", "{}");
    deviceEvent("deviceLogin", "P1", 102, 8100);
}

// Walt is on P1 and P2; P1 refuses person deletes when Lobby drops it, so Walt's removal there
// fails. With the refusal lifted, the desk's manual push (the permission route) retries it.
void ControllerConvergenceProcessConcurrency::manualPushRetriesAFailedRemoval()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Walt"}; }));
    faults("P1", R"({"refuse": [{"command": 8200, "code": "23-6120"}]})");
    lobbyOn({"P2"});
    const std::string walt = guidOf("Walt");
    ASSERT_TRUE(eventually([&] { return failures(walt) == Names{"P1 23-6120"}; }));
    faults("P1", "{}");
    EXPECT_EQ(names("P1"), Names{"Walt"});
    const std::string pushed =
        post(kVisitorManagement + "permission",
             R"({"downloadPermissionInfo": {"visitorRecordList": [")" + walt + R"("]}})");
    EXPECT_EQ(member(pushed, "code"), "0-0") << pushed;
}

// Walt walks in and the database is exported; Ann walks in, Walt leaves and P3 joins Lobby. The
// export is imported and applied at the next start, while P1 is offline: the controllers converge
// to the restored database (Walt back, Ann gone everywhere, P3 holding nobody), and Eve, who walks
// in while P1 may still hold Ann, gets neither Ann's employee number nor her card.
void ControllerConvergenceProcessConcurrency::importOfAnOlderExport()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    ASSERT_TRUE(eventually([&] { return names("P2") == Names{"Walt"}; }));
    const std::string folder = installation_.dir() + "/export";
    std::filesystem::create_directories(folder);
    const std::string path = R"({"path": ")" + folder + R"("})";
    EXPECT_NE(callMethod(gateway_, "exportConfigurationFiles", path).find("\"errorCode\":\t0"), std::string::npos);

    walkIn("Ann");
    signOff("Walt");
    addController("P3");
    lobbyOn({"P1", "P2", "P3"});
    ASSERT_TRUE(eventually([&] { return names("P3") == Names{"Ann"} && names("P1") == Names{"Ann"}; }));
    const Held ann = holding("P1").at("Ann");

    EXPECT_NE(callMethod(gateway_, "importConfigurationFiles", path).find("\"errorCode\":\t0"), std::string::npos);
    // The framework puts its set-up file beside the staged database, as an import does.
    std::filesystem::copy_file(root_ + "Framework.S/DESetup.xml", root_ + "Backup/Import/DESetup.xml");
    faults("P1", R"({"offline": true})");
    restartService();
    EXPECT_TRUE(eventually([&] { return names("P3").empty() && names("P2") == Names{"Walt"}; }));
    walkIn("Eve");
    EXPECT_TRUE(eventually([&] { return names("P2") == Names{"Eve", "Walt"}; }));
    const Held eve = holding("P2").at("Eve");
    EXPECT_NE(eve.employeeNo, ann.employeeNo) << "P1 may still hold Ann";
    EXPECT_NE(eve.cards, ann.cards) << "P1 may still hold Ann's card";
    faults("P1", "{}");
}

// Ann's visitor card is handed to Bea while Ann is still in: Bea holds the card, Ann her person.
// Ann signs off: the controllers lose her person at once (and Bea keeps the card), also after the
// desk pushes Ann's record and after a login.
void ControllerConvergenceProcessConcurrency::cardSharedFirstSignsOff()
{
    lobby({"P1", "P2"});
    walkInWithCard("Ann", "7777");
    walkInWithCard("Bea", "7777");
    const auto onlyBea = [&] {
        for (const char* device : {"P1", "P2"}) {
            const Contents held = holding(device);
            if (held.size() != 1 || held.count("Bea") == 0 || held.at("Bea").cards != Names{"7777"}) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(eventually([&] {
        const Contents held = holding("P1");
        return held.count("Ann") != 0 && held.count("Bea") != 0 && held.at("Bea").cards == Names{"7777"};
    }));
    signOff("Ann");
    EXPECT_TRUE(eventually(onlyBea)) << describe(holding("P1"));
    const std::string ann = guidOf("Ann");
    const size_t told = notifiedFor(ann);
    push({"Ann"});
    ASSERT_TRUE(eventually([&] { return notifiedFor(ann) > told; }));
    EXPECT_TRUE(onlyBea()) << describe(holding("P1"));
    const size_t adds = received("P1", 8201).size();
    deviceEvent("deviceLogin", "P1", 102, 8100);
    ASSERT_TRUE(eventually([&] { return received("P1", 8201).size() > adds; }));  // Bea sent again
    EXPECT_TRUE(eventually(onlyBea)) << describe(holding("P1"));
}

// Ann's card is handed to Bea while both are in, and Lobby drops P1: both leave P1; P2 keeps
// Ann's person without the card and Bea's person with it.
void ControllerConvergenceProcessConcurrency::cardSharedDoorTakenOffHerGroup()
{
    lobby({"P1", "P2"});
    walkInWithCard("Ann", "7777");
    walkInWithCard("Bea", "7777");
    cardless_.insert("Ann");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Bea"}; }));
    lobbyOn({"P2"});
    EXPECT_TRUE(eventually([&] { return names("P1").empty(); })) << describe(holding("P1"));
}

// P1, holding Walt and Ann, comes back empty under its old id (reset, replaced) and logs in: it is
// sent both again.
void ControllerConvergenceProcessConcurrency::controllerEmptiedUnderItsOldIdLogsIn()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    walkIn("Ann");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Walt"}; }));
    emptied("P1");
    deviceEvent("deviceLogin", "P1", 102, 8100);
}

// P1 holds 30 visitors and answers each request 100 ms late; it logs in, and its lane sends all 30
// again. Zed walks in meanwhile: P1 holds him before it has been sent the last of them again.
void ControllerConvergenceProcessConcurrency::walkInDuringALoginsResend()
{
    lobby({"P1", "P2"});
    const Names present = walkInsHeld(30);
    faults("P1", R"({"slowMs": 100})");
    const size_t adds = received("P1", 8201).size();
    deviceEvent("deviceLogin", "P1", 102, 8100);
    ASSERT_TRUE(eventually([&] { return received("P1", 8201).size() > adds; }));  // the re-send has begun
    walkIn("Zed");
    ASSERT_TRUE(eventually([&] { return names("P1").size() == present.size() + 1; }, support::kPatience + seconds(30)));
    EXPECT_LT(received("P1", 8201).size() - adds, present.size() + 1) << "Zed waited for the whole re-send";
    faults("P1", "{}");
}

// P1 is removed ("deviceRemoved"), comes back empty under its old id and Lobby names its door
// again, with no login: the desk's push of Walt puts him on P1.
void ControllerConvergenceProcessConcurrency::controllerRemovedBackEmptyDoorNamedThenPush()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Walt"}; }));
    deviceEvent("deviceRemoved", "P1");
    ASSERT_TRUE(eventually([&] { return groups().size() == 1 && shouldHold()["P1"].empty(); }));
    emptied("P1");
    lobbyOn({"P1", "P2"});
    push({"Walt"});
    EXPECT_TRUE(eventually([&] { return names("P1") == Names{"Walt"}; })) << describe(holding("P1"));
}

// 40 visitors on P1 and P2; the desk pushes them all in one request while the lanes run: every
// result comes back to 1.
void ControllerConvergenceProcessConcurrency::pushOfFortyConvergedVisitors()
{
    lobby({"P1", "P2"});
    push(walkInsHeld(40));
}

// 16 controllers in Lobby; 20 walk-ins, and the service is killed (SIGKILL) while its lanes are in
// the middle of putting them on the controllers. Started again (no login), it brings every
// controller to what its records say.
void ControllerConvergenceProcessConcurrency::killDuringARushOnSixteenControllers()
{
    Names controllers;
    for (int i = 1; i <= 16; ++i) {
        controllers.push_back("P" + std::to_string(i));
    }
    lobby(controllers);
    for (int i = 0; i < 20; ++i) {
        walkIn("V" + std::to_string(100 + i));
    }
    ASSERT_TRUE(eventually([&] {
        size_t held = 0;
        for (const std::string& device : controllers) {
            held += names(device).size();
        }
        return held > 0;
    }));
    service_->signal(SIGKILL);
    service_->waitExit();
    runService();
}

// Walt and Ann are on P1 and P2 when the database is copied: at a clean stop, or exported while the
// service runs. With `laterVisitors`, Bob, Cid and Dee walk in after the copy and Ann signs off.
// The service is killed and the copy restored as docs/database.md says: once it has started, the
// controllers hold Walt and Ann, and nobody the restored database does not hold as present. Each
// later sign-off (Ann's, Walt's, and Bob's, whom the database does not know) leaves nothing behind.
void ControllerConvergenceProcessConcurrency::restoredAfterACrash(bool byExport, bool laterVisitors)
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    walkIn("Ann");
    const Names copied = {"Ann", "Walt"};
    ASSERT_TRUE(eventually([&] { return names("P1") == copied && names("P2") == copied; }));
    std::string copy = installation_.dir() + "/copy/VisitorManagement";
    if (byExport) {
        const std::string folder = installation_.dir() + "/export";
        std::filesystem::create_directories(folder);
        EXPECT_NE(callMethod(gateway_, "exportConfigurationFiles", R"({"path": ")" + folder + R"("})")
                      .find("\"errorCode\":\t0"),
                  std::string::npos);
        copy = folder + "/VisitorManagement.S/VisitorManagement";
    } else {
        stopService(service_);  // the copy is taken while the service is stopped
        ASSERT_FALSE(std::filesystem::exists(databasePath(root_) + "-wal")) << "the file alone is the database";
        std::filesystem::create_directories(installation_.dir() + "/copy");
        std::filesystem::copy_file(databasePath(root_), copy);
        runService();
    }
    if (laterVisitors) {
        for (const char* name : {"Bob", "Cid", "Dee"}) {
            walkIn(name);
        }
        signOff("Ann");
        const Names after = {"Bob", "Cid", "Dee", "Walt"};
        ASSERT_TRUE(eventually([&] { return names("P1") == after && names("P2") == after; }));
    }
    service_->signal(SIGKILL);
    service_->waitExit();
    restoreByTheDocs(copy);
    runService();
    EXPECT_TRUE(eventually([&] { return names("P1") == copied && names("P2") == copied; }))
        << describe(holding("P1")) << ";" << describe(holding("P2"));
    EXPECT_EQ(records("", {"name", "registerStatus"}), (Names{"Ann registered", "Walt registered"}));
    signOff("Ann");
    signOff("Walt");
    if (laterVisitors) {
        visitorEvent("UBob", "Bob", "noAppointment", "signOff", "");
        answered();
    }
    EXPECT_TRUE(eventually([&] { return names("P1").empty() && names("P2").empty(); }))
        << describe(holding("P1")) << ";" << describe(holding("P2"));
}

// Walt and Ann are on P1 and P2 when the database is copied at a clean stop; Bob walks in and Ann
// signs off after it. The copy put back by hand over the newer file (which the service stopped
// with) is refused at the start, with a Fatal line that gives the restore steps and nothing served.
// The steps followed, the controllers hold Walt and Ann, and not Bob.
void ControllerConvergenceProcessConcurrency::copyPutBackByHandOverANewerFile()
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    walkIn("Ann");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Walt"}; }));
    stopService(service_);
    const std::string copy = support::readFile(databasePath(root_));
    runService();
    walkIn("Bob");
    signOff("Ann");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Bob", "Walt"} && names("P2") == Names{"Bob", "Walt"}; }));
    stopService(service_);
    const std::string newer = support::readFile(databasePath(root_));

    support::writeFile(databasePath(root_), copy);
    const size_t starts = hosttest::initFinishCount(gateway_);
    auto refused = startService({{"VS_IPC_DIR", installation_.runtimeDir()},
                                 {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}},
                                installation_.dir() + "/service-put-back.out");
    EXPECT_EQ(refused->waitExit(), std::optional<int>(0));
    EXPECT_EQ(hosttest::initFinishCount(gateway_), starts) << "nothing served";
    EXPECT_EQ(occurrences(serviceLog(), "FATAL The database file [" + databasePath(root_) +
                                            "] is older than the one this installation last wrote"),
              1u);
    EXPECT_EQ(names("P1"), (Names{"Bob", "Walt"}));

    // The Fatal line's steps: the copy moved to the import folder with the set-up file, the newer
    // file back in its place.
    restoreByTheDocs(databasePath(root_));
    support::writeFile(databasePath(root_), newer);
    runService();
    EXPECT_TRUE(eventually([&] { return names("P1") == Names{"Ann", "Walt"} && names("P2") == Names{"Ann", "Walt"}; }))
        << describe(holding("P1"));
}

// Walt is on P1 and P2 when the database folder is removed, or renamed, under the running service.
// The next add answers "0-5", the next walk-in (Bob) gets no answer, and the Fatal line says what
// happened and what to do; nothing is answered as stored. The start after it says at Error that no
// database is where this installation had one. Renamed, the folder is put back and the service
// goes on with Walt; removed, the site empties the controllers and each logs in again.
void ControllerConvergenceProcessConcurrency::databaseFolderGone(bool renamed)
{
    lobby({"P1", "P2"});
    walkIn("Walt");
    ASSERT_TRUE(eventually([&] { return names("P1") == Names{"Walt"} && names("P2") == Names{"Walt"}; }));
    const std::string folder = root_ + "VisitorManagement.S";
    if (renamed) {
        std::filesystem::rename(folder, folder + " moved");
    } else {
        std::filesystem::remove_all(folder);
    }
    const std::string added = post(kAppointmentRoute, R"({"addAppointment": {"appointmentList": [{"name": "Zoe"}]}})");
    EXPECT_EQ(member(added, "code"), "0-5") << added;
    const std::string notStored = "confirm visitor event not stored";
    const size_t notStoredBefore = occurrences(serviceLog(), notStored);
    const size_t confirmations = inBuffers(kTerminal, 11000).size();
    visitorEvent("UBob", "Bob", "noAppointment", "registered", "", kVisit);
    ASSERT_TRUE(eventually([&] { return occurrences(serviceLog(), notStored) > notStoredBefore; }));
    EXPECT_EQ(inBuffers(kTerminal, 11000).size(), confirmations) << "no answer";
    EXPECT_EQ(occurrences(serviceLog(), "FATAL The database file [" + databasePath(root_) + "] is no longer there"),
              1u);
    const std::string page = post(kAppointmentRoute, "", "POST_GET");
    EXPECT_NE(member(page, "code"), "") << "reads go on";
    stopService(service_);

    const std::string missing = "ERROR No database is found where this installation had one: the database folder [" +
                                folder + "/] was missing at the start";
    EXPECT_EQ(occurrences(serviceLog(), missing), 0u);
    runService();
    EXPECT_EQ(occurrences(serviceLog(), missing), 1u);
    if (renamed) {
        stopService(service_);
        std::filesystem::remove_all(folder);
        std::filesystem::rename(folder + " moved", folder);
        runService();
        EXPECT_EQ(records("", {"name", "registerStatus"}), Names{"Walt registered"});
        return;
    }
    for (const char* device : {"P1", "P2"}) {
        emptied(device);
        deviceEvent("deviceLogin", device, 102, 8100);
    }
}

TEST_P(ControllerConvergenceProcessConcurrency, EveryControllerEndsUpHoldingWhatTheDatabaseSays)
{
    runService();
    (this->*GetParam().run)();
    if (HasFatalFailure()) {
        return;
    }
    std::string left;
    EXPECT_TRUE(eventually([&] { return (left = unconverged()).empty(); }, support::kPatience + GetParam().slowness))
        << left;
    stopService(service_);
}

const Row kRows[] = {
    {"DoorTakenOutWhileAnAddIsQueuedAt300ms", &ControllerConvergenceProcessConcurrency::doorTakenOutWhileQueuedAt300ms,
     seconds(0)},
    {"DoorTakenOutWhileAnAddIsQueuedAt300msAndTheVisitorLeaves",
     &ControllerConvergenceProcessConcurrency::doorTakenOutWhileQueuedAt300msAndLeaves, seconds(0)},
    {"DoorTakenOutWhileAnAddIsInFlightAt2s", &ControllerConvergenceProcessConcurrency::doorTakenOutInFlightAt2s,
     seconds(20)},
    {"DoorTakenOutWhileAnAddIsInFlightAt2sAndTheVisitorLeaves",
     &ControllerConvergenceProcessConcurrency::doorTakenOutInFlightAt2sAndLeaves, seconds(20)},
    // The back-off's end, a time-out more when P1 is asked before it answers again.
    {"RemovalsMissedDuringABackOffAreMadeWithoutALogin",
     &ControllerConvergenceProcessConcurrency::removalsMissedDuringABackOff, seconds(20) + kTimedOutStep},
    {"AServiceRestartWhileAControllerIsSilent", &ControllerConvergenceProcessConcurrency::restartWhileAControllerIsSilent,
     kTimedOutStep},
    // P1 takes 10 s an exchange: three walk-ins of a few steps each.
    {"BatchStepsTenSecondsLateBesideTwoFastControllers",
     &ControllerConvergenceProcessConcurrency::batchStepsLateBesideTwoFastControllers, seconds(120)},
    {"AControllerRemovedAndAddedBack", &ControllerConvergenceProcessConcurrency::controllerRemovedAndAddedBack,
     seconds(0)},
    {"AManualPushRetriesAFailedRemoval", &ControllerConvergenceProcessConcurrency::manualPushRetriesAFailedRemoval,
     seconds(0)},
    // P1 back from offline at its back-off's end.
    {"AnImportOfAnOlderExport", &ControllerConvergenceProcessConcurrency::importOfAnOlderExport, seconds(60)},
    {"ACardHandedToASecondVisitorAndTheFirstSignsOff", &ControllerConvergenceProcessConcurrency::cardSharedFirstSignsOff,
     seconds(0)},
    {"ACardHandedToASecondVisitorAndADoorTakenOffTheirGroup",
     &ControllerConvergenceProcessConcurrency::cardSharedDoorTakenOffHerGroup, seconds(0)},
    {"AControllerEmptiedUnderItsOldIdLogsIn", &ControllerConvergenceProcessConcurrency::controllerEmptiedUnderItsOldIdLogsIn,
     seconds(0)},
    // 31 visitors of a few steps each at 100 ms an answer.
    {"AWalkInDuringALoginsResendGoesFirst", &ControllerConvergenceProcessConcurrency::walkInDuringALoginsResend,
     seconds(30)},
    {"AControllerRemovedBackEmptyUnderItsOldIdAndPushed",
     &ControllerConvergenceProcessConcurrency::controllerRemovedBackEmptyDoorNamedThenPush, seconds(0)},
    {"APushOfFortyConvergedVisitors", &ControllerConvergenceProcessConcurrency::pushOfFortyConvergedVisitors, seconds(0)},
    {"AKillDuringARushOnSixteenControllers",
     &ControllerConvergenceProcessConcurrency::killDuringARushOnSixteenControllers, seconds(0)},
    // A few exchanges of P1 at 2 s an answer.
    {"ACardTakenWhileItsControllerEmptiedLogsIn", &ControllerConvergenceProcessConcurrency::cardTakenDuringALogin,
     seconds(30)},
    {"ACardTakenWhileTheDeskPushesItsFirstHolder", &ControllerConvergenceProcessConcurrency::cardTakenDuringAPush,
     seconds(30)},
    {"OnePersonTwoVisitsOnACardFaceControllerBookedFirstWalkInLeavesFirst",
     &ControllerConvergenceProcessConcurrency::bookedFirstWalkInLeavesFirst, seconds(0)},
    {"OnePersonTwoVisitsOnACardFaceControllerBookedFirstBookingLeavesFirst",
     &ControllerConvergenceProcessConcurrency::bookedFirstBookingLeavesFirst, seconds(0)},
    {"OnePersonTwoVisitsOnACardFaceControllerBookedLaterWalkInLeavesFirst",
     &ControllerConvergenceProcessConcurrency::bookedLaterWalkInLeavesFirst, seconds(0)},
    {"OnePersonTwoVisitsOnACardFaceControllerBookedLaterBookingLeavesFirst",
     &ControllerConvergenceProcessConcurrency::bookedLaterBookingLeavesFirst, seconds(0)},
    {"ARestoreOfACopyAfterACrash", &ControllerConvergenceProcessConcurrency::restoreOfACopy, seconds(0)},
    {"ARestoreOfAnExportAfterACrash", &ControllerConvergenceProcessConcurrency::restoreOfAnExport, seconds(0)},
    {"ARestoreOfACopyWithoutLaterVisitors",
     &ControllerConvergenceProcessConcurrency::restoreOfACopyWithoutLaterVisitors, seconds(0)},
    {"ACopyPutBackByHandOverANewerFile", &ControllerConvergenceProcessConcurrency::copyPutBackByHandOverANewerFile,
     seconds(0)},
    {"TheDatabaseFolderRemovedWhileTheServiceRuns", &ControllerConvergenceProcessConcurrency::databaseFolderRemoved,
     seconds(0)},
    {"TheDatabaseFolderRenamedWhileTheServiceRuns", &ControllerConvergenceProcessConcurrency::databaseFolderRenamed,
     seconds(0)},
};

INSTANTIATE_TEST_SUITE_P(Rows, ControllerConvergenceProcessConcurrency, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
