// Seeded schedules of visitors, group changes, controller faults, restarts and imports against
// four stateful controllers, every lane step run on the test's thread: at every step no record
// shows DownloadResult 1 while a controller lacks what it should hold or holds what it should
// not, and once the controllers are healthy and the lanes have nothing left, every controller
// holds exactly what the database says. A failing seed is printed; VS_CONVERGENCE_SEEDS=N runs N
// more seeds after the fixed list.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckOutPass.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/PermissionLedgerSession.h"
#include "DeviceModelKit.h"
#include "FailingReads.h"
#include "Logic/AccessDownload/PermissionSides.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AccessPointGroupLogic.h"
#include "Logic/PermissionLogic.h"
#include "RefusedWrites.h"
#include "RouteTestKit.h"
#include "keel/Clock.h"
#include "keel/Log.h"
#include "keel/LogCapture.h"
#include "keel/TimeUtil.h"
#include "keel/WallClock.h"
#include "schemashift/SchemaSteps.h"

namespace {

using visitorserver::VisitorAccessDownloadManager;
using handlertest::database;

VisitorAccessDownloadManager& lanes()
{
    return Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
}

// How a controller misbehaves; each of its exchanges draws whether the fault strikes.
enum class Mode { Healthy, LateCapability, LateSteps, LateDeletes, Flapping, Silent, Refusing, Offline, Cutting, Slow };
const char* const kModeNames[] = {"healthy", "late-capability", "late-steps", "late-deletes", "flapping",
                                  "silent", "refusing", "offline", "cutting", "slow"};

// Thrown by the transport to cut a step between its ledger write and its answer (a restart).
struct CutStep {};

bool isDeleteCommand(int command)
{
    return command == 8200 || command == 8150 || command == 8203 || command == 8156 || command == 8209;
}

// framework-host's stateful controllers behind a transport that draws each exchange's fault.
class FaultyTransport : public frameworkhost::CInProcessFramework {
public:
    FaultyTransport(std::mt19937& random, Keel::ScopedTestClock& clock) : random_(random), clock_(clock) {}

    std::map<std::string, Mode> modes;
    // Runs once, before the first exchange of the next add step to the controller is carried out
    // (the add's deletes went out before it): something that meets an add in flight.
    std::map<std::string, std::function<void()>> duringAdd;

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override
    {
        const courier::Route* row = courier::findRoute(params.url);
        const protocol::JsonPtr body = VS_PARSE_JSON_TEXT(params.body);
        std::string device;
        protocol::readTextMember(body.get(), courier::kDeviceGuidKey, device);
        meetAddInFlight(row, device, params.body);
        const auto mode = modes.find(device);
        if (row == nullptr || mode == modes.end() || mode->second == Mode::Healthy ||
            (mode->second != Mode::Slow && !strikes())) {
            return CInProcessFramework::request(rsp, params, retry);
        }
        const bool capability = row->kind == courier::RequestKind::AccessTotalCapability;
        const bool batch = row->kind == courier::RequestKind::AccessBatchPassThrough;
        protocol::BatchPassThroughReq step;
        if (batch) {
            protocol::TParseJSONStr(step, params.body);
        }
        const bool firstOfStep = batch && step.guid.empty() && !step.cancel;
        switch (mode->second) {
        case Mode::LateCapability:
            return capability ? timedOut(rsp, params, retry, draw(2) == 0) : forward(rsp, params, retry);
        case Mode::LateSteps:
            return batch ? late(rsp, params, retry) : forward(rsp, params, retry);
        case Mode::LateDeletes:
            return firstOfStep && isDeleteCommand(step.command) ? late(rsp, params, retry) : forward(rsp, params, retry);
        case Mode::Flapping:
            flapped_[device] = !flapped_[device];
            return flapped_[device] ? timedOut(rsp, params, retry, false) : forward(rsp, params, retry);
        case Mode::Silent:
            return timedOut(rsp, params, retry, false);
        case Mode::Refusing:
            if (firstOfStep && !isDeleteCommand(step.command)) {
                return handlertest::frameworkAnswer(
                    rsp, "0-0", "{\"batchPassThroughRsp\": " + downloadtest::reportAll(step, "refused", "23-6200") + "}");
            }
            return forward(rsp, params, retry);
        case Mode::Offline:
            return handlertest::frameworkAnswer(rsp, capability ? "60-13001" : "60-5003", "");
        case Mode::Slow:
            // Slow within the time-out: every exchange answers after a second.
            clock_.advance(1000);
            return forward(rsp, params, retry);
        case Mode::Cutting:
            if (firstOfStep) {
                if (draw(2) == 0) {
                    forward(rsp, params, retry);  // carried out, its answer never written
                }
                throw CutStep();
            }
            return forward(rsp, params, retry);
        case Mode::Healthy:
            break;
        }
        return forward(rsp, params, retry);
    }

    // What the controller holds: persons (employee number -> "doors begin end"), cards
    // (number -> employee number), faces (owner key -> the picture's size, which names its visitor).
    struct Contents {
        std::map<std::string, std::string> persons;
        std::map<std::string, std::string> cards;
        std::map<std::string, int64_t> faces;
        // Of what a controller should hold: the faces it may keep besides (a visit that passed its
        // person on keeps the face it had filed under its own card while it is there).
        std::map<std::string, int64_t> mayKeep;

        // True when `held` holds these faces, and of mayKeep none or the same.
        bool facesHeldBy(const std::map<std::string, int64_t>& held) const
        {
            for (const auto& [key, size] : faces) {
                const auto found = held.find(key);
                if (found == held.end() || found->second != size) {
                    return false;
                }
            }
            for (const auto& [key, size] : held) {
                const auto kept = mayKeep.find(key);
                if (faces.count(key) == 0 && (kept == mayKeep.end() || kept->second != size)) {
                    return false;
                }
            }
            return true;
        }
    };
    Contents contentsOf(const std::string& guid)
    {
        Contents out;
        const auto model = devices.models().find(guid);
        const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(model ? model->contents() : std::string("{}"));
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root.get(), "persons"))
        {
            std::string no, doors, begin, end;
            protocol::readTextMember(item, "employeeNo", no);
            protocol::readTextMember(item, "doorRight", doors);
            protocol::readTextMember(item, "beginTime", begin);
            protocol::readTextMember(item, "endTime", end);
            out.persons[no] = doors + " " + begin + " " + end;
        }
        cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root.get(), "cards"))
        {
            std::string no, owner;
            protocol::readTextMember(item, "cardNo", no);
            protocol::readTextMember(item, "employeeNo", owner);
            out.cards[no] = owner;
        }
        cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root.get(), "faces"))
        {
            std::string owner;
            protocol::readTextMember(item, "owner", owner);
            const cJSON* bytes = cJSON_GetObjectItemCaseSensitive(item, "bytes");
            out.faces[owner] = cJSON_IsNumber(bytes) ? static_cast<int64_t>(bytes->valuedouble) : -1;
        }
        return out;
    }

private:
    void meetAddInFlight(const courier::Route* row, const std::string& device, const std::string& body)
    {
        const auto armed = duringAdd.find(device);
        if (row == nullptr || row->kind != courier::RequestKind::AccessBatchPassThrough || armed == duringAdd.end()) {
            return;
        }
        protocol::BatchPassThroughReq step;
        protocol::TParseJSONStr(step, body);
        if (!step.guid.empty() || step.cancel || isDeleteCommand(step.command)) {
            return;
        }
        const std::function<void()> meet = armed->second;
        duringAdd.erase(armed);
        meet();
    }

    bool strikes() { return draw(2) == 0; }
    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool forward(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry)
    {
        return CInProcessFramework::request(rsp, params, retry);
    }
    // Within the time-out: the answer comes, late.
    bool late(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry)
    {
        if (draw(2) == 0) {
            clock_.advance(1000 + draw(9000));
            return forward(rsp, params, retry);
        }
        return timedOut(rsp, params, retry, draw(2) == 0);
    }
    // Past the time-out: the framework gives up after its 15 s, the controller having carried
    // the request out or not.
    bool timedOut(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry, bool carriedOut)
    {
        if (carriedOut) {
            courier::RspInfos ignored;
            forward(ignored, params, retry);
        }
        clock_.advance(15000);
        return handlertest::frameworkAnswer(rsp, "67-1015", "");
    }

    std::mt19937& random_;
    Keel::ScopedTestClock& clock_;
    std::map<std::string, bool> flapped_;
};

struct Controller {
    std::string guid;
    std::string profile;
};
const std::vector<Controller> kControllers = {
    {"C1", "person-face"}, {"C2", "person"}, {"C3", "card"}, {"C4", "person-face"}, {"C5", "card-face"}};
// The controllers the schedule's first stream draws; the last one, which files faces by card, is
// drawn by the second stream alone, so that the earlier seeds keep their schedules.
constexpr int kFirstStreamControllers = 4;

// A visitor's face picture: its size names the visitor (uuid "U<n>", picture "pic-U<n>"), so that
// a controller's faces tell whose they are.
constexpr int64_t kPictureBase = 100;
std::string pictureOf(const std::string& url)
{
    return std::string(static_cast<size_t>(kPictureBase + std::strtol(url.c_str() + 5, nullptr, 10)), 'f');
}
std::string uuidOfPicture(int64_t size)
{
    return "U" + std::to_string(size - kPictureBase);
}
const std::vector<std::string> kGroups = {"G1", "G2", "G3"};

class PermissionConvergence : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        wallClock.set(1614560400000LL);  // 2021-03-01T01:00:00Z, 09:00 at the site
    }
    void TearDown() override
    {
        lanes().stop();
        lanes().release();
        lanes().setHooks(VisitorAccessDownloadManager::serviceHooks());
    }

    // Runs one schedule; false (with what failed) when an invariant broke.
    void run(uint32_t seed);

    support::TimeZone zone{"<+08>-8"};
    Keel::ScopedTestPause pauses;
    Keel::ScopedTestClock clock;
    Keel::ScopedTestWallClock wallClock;
};

// One schedule's world: what the test did, and the checks.
class Schedule {
public:
    Schedule(uint32_t seed, Keel::ScopedTestClock& clock, Keel::ScopedTestWallClock& wallClock)
        : random_(seed), extra_(seed * 7919u + 17u), clock_(clock), wallClock_(wallClock)
    {
        transport_ = new FaultyTransport(random_, clock);
        EXPECT_TRUE(courier::CourierInit({transport_, nullptr}));
        for (const Controller& controller : kControllers) {
            frameworkhost::DeviceProfile profile;
            EXPECT_TRUE(frameworkhost::deviceProfile(controller.profile, profile));
            transport_->devices.models().add(controller.guid, profile);
            transport_->modes[controller.guid] = static_cast<Mode>(firstStream(controller) ? draw(9) : drawExtra(9));
        }
        if (drawExtra(3) == 0) {
            transport_->modes[kControllers[static_cast<size_t>(drawExtra(4))].guid] = Mode::Slow;
        }
        lanes().setHooks(visitorserver::LaneHooks{
            [this](const std::string& id, int result) { noticed(id, result); },
            [this](std::string& picture, std::string& code, const std::string& url) {
                if (!healthy_ && draw(4) == 0) {
                    code = "60-7";
                    return false;
                }
                picture = pictureOf(url);
                return true;
            }});
        // Each asked-for download, as its pairs go in.
        EXPECT_TRUE(database().execute("CREATE TEMP TABLE IF NOT EXISTS AskedFor (RequestKey TEXT, VisitorRecordID TEXT)"));
        EXPECT_TRUE(database().execute("DELETE FROM AskedFor"));
        EXPECT_TRUE(database().execute("CREATE TEMP TRIGGER IF NOT EXISTS AskedForLog AFTER INSERT ON main.PermissionRequest "
                                       "BEGIN INSERT INTO AskedFor VALUES (NEW.RequestKey, NEW.VisitorRecordID); END"));
        for (size_t i = 0; i < kGroups.size(); ++i) {
            insert("VisitAccessGroup", {{"AccessGroupGuid", kGroups[i]}, {"GroupName", kGroups[i]},
                                        {"DefaultGroup", i == 0 ? 1 : 0}});
            std::vector<std::pair<std::string, int>> doors;
            for (const Controller& controller : kControllers) {
                if (firstStream(controller) ? draw(2) == 0 : drawExtra(2) == 0) {
                    doors.push_back({controller.guid, 1 + (firstStream(controller) ? draw(2) : drawExtra(2))});
                }
            }
            doorsOf_[kGroups[i]] = doors;
            for (const auto& [device, door] : doors) {
                insert("VisitAccessGroupDoor", {{"AccessGroupGuid", kGroups[i]}, {"DeviceGuid", device}, {"DoorNo", door}});
            }
        }
        lanes().start(false);
    }

    ~Schedule() { transport_->duringAdd.clear(); }

    std::string describe() const
    {
        std::string text;
        for (const Controller& controller : kControllers) {
            text += controller.guid + " " + kModeNames[static_cast<int>(transport_->modes.at(controller.guid))] + "; ";
        }
        text += "schedule:";
        for (size_t i = log_.size() > 40 ? log_.size() - 40 : 0; i < log_.size(); ++i) {
            text += " " + log_[i] + ";";
        }
        return text;
    }

    // The schedule: operations, faults and lane steps drawn from the seed.
    bool play(int operations)
    {
        for (int i = 0; i < operations && !broken_; ++i) {
            if (drawExtra(8) == 0) {
                extraOperation();
                checkResults();
            }
            const int pick = draw(10);
            if (pick < 4) {
                operation();
            } else if (pick < 9) {
                laneStep();
            } else {
                clock_.advance(5000 + draw(60000));
                log("clock");
            }
            checkResults();
        }
        return !broken_;
    }

    // Every controller healthy; the lanes run and the clock goes on until no lane has a mark or a
    // back-off (no login).
    bool settle()
    {
        healthy_ = true;
        transport_->duringAdd.clear();
        for (auto& entry : transport_->modes) {
            entry.second = Mode::Healthy;
        }
        for (int round = 0; round < 20000 && !broken_; ++round) {
            std::set<std::string> marked;
            EXPECT_TRUE(visitorserver::PermissionLedgerSession::markedDevices(marked));
            int64_t backoff = -1;
            for (const std::string& device : lanes().laneDevices()) {
                const int64_t left = lanes().untilBackoffEndMs(device);
                backoff = left < 0 ? backoff : (backoff < 0 ? left : std::min(backoff, left));
            }
            if (marked.empty() && backoff < 0) {
                return true;
            }
            bool worked = false;
            for (const std::string& device : marked) {
                worked = step(device) || worked;
                checkResults();
            }
            if (!worked) {
                // Every lane waits (a back-off, a retry, a step it could not store): the clock goes
                // to the first end, whose re-check marks what it compares.
                clock_.advance(backoff + 1);
                for (const std::string& device : lanes().laneDevices()) {
                    step(device);
                }
            }
        }
        ADD_FAILURE() << "the lanes did not settle; " << dump("");
        return false;
    }

    // Runs `check` for every controller not taken away with what it holds and what it should.
    template <class Check>
    void eachController(const Check& check)
    {
        const Expected expected = expectation();
        for (const Controller& controller : kControllers) {
            if (removed_.count(controller.guid) == 0) {
                check(controller.guid, transport_->contentsOf(controller.guid), expected.at(controller.guid));
            }
        }
    }

    // After settle: every controller holds exactly what it should; results and notifications.
    void checkEnd()
    {
        eachController([](const std::string& guid, const FaultyTransport::Contents& held,
                          const FaultyTransport::Contents& wanted) {
            EXPECT_EQ(held.persons, wanted.persons) << guid;
            EXPECT_EQ(held.cards, wanted.cards) << guid;
            EXPECT_TRUE(wanted.facesHeldBy(held.faces))
                << guid << " holds " << describe(held) << " and should hold " << describe(wanted) << dump("");
        });
        RowKit::CSQLite3Recordset rows;
        ASSERT_TRUE(database().execute("SELECT VisitorRecordID, RegisterStatus, DownloadResult, Uuid, EmployeeNo, CardNo "
                                       "FROM VisitorRecord", rows));
        std::map<std::string, std::string> uuidOfNumber;
        for (; !rows.IsEOF(); rows.Next()) {
            const std::string id = rows.GetString(0);
            const bool registered = rows.GetString(1) == "registered";
            const int result = rows.GetInt(2);
            const bool reaches = !reached(id).empty();
            EXPECT_EQ(result, registered && !reaches ? 3 : 1) << id << dump(id);
            for (const std::string& number : {"E" + rows.GetString(4), "C" + rows.GetString(5)}) {
                if (number.size() > 1 && shared_.count(number) == 0) {
                    const auto known = uuidOfNumber.emplace(number, rows.GetString(3)).first;
                    EXPECT_EQ(known->second, rows.GetString(3)) << "number " << number << " given to two visitors";
                }
            }
            // Every asked-for download was notified (each notification was checked as it came),
            // and the last notification says the result.
            RowKit::CSQLite3Recordset unanswered;
            ASSERT_TRUE(database().execute("SELECT DISTINCT RequestKey FROM AskedFor WHERE VisitorRecordID = ?", {id},
                                           unanswered));
            for (; !unanswered.IsEOF(); unanswered.Next()) {
                EXPECT_EQ(answered_.count(unanswered.GetString(0)), 1u) << id << " was never notified for a download";
            }
            const std::vector<int>& notices = notified_[id];
            if (!notices.empty()) {
                EXPECT_EQ(notices.back(), result) << id;
            }
        }
        // No controller (not removed) holds a card under a person of another visitor.
        for (const Controller& controller : kControllers) {
            if (removed_.count(controller.guid) != 0) {
                continue;
            }
            for (const auto& [cardNo, owner] : transport_->contentsOf(controller.guid).cards) {
                if (shared_.count("C" + cardNo) != 0 || shared_.count("E" + owner) != 0) {
                    continue;  // handed to a second visitor: the exact contents above tell
                }
                const auto card = uuidOfNumber.find("C" + cardNo);
                const auto person = uuidOfNumber.find("E" + owner);
                EXPECT_TRUE(card != uuidOfNumber.end()) << controller.guid << " holds card " << cardNo << " of no visitor";
                if (card != uuidOfNumber.end() && person != uuidOfNumber.end()) {
                    EXPECT_EQ(card->second, person->second)
                        << controller.guid << " holds card " << cardNo << " under person " << owner << " of another visitor";
                }
            }
        }
        RowKit::CSQLite3Recordset failures;
        ASSERT_TRUE(database().execute("SELECT COUNT(*) FROM FailStatusRecord", failures));
        EXPECT_EQ(failures.GetInt(0), 0) << dump("");
    }

    bool broken() const { return broken_; }

    // Once quiet (no mark, no failure row, every ledger row known, no lane waiting for a re-check
    // or a back-off), every controller not taken away holds exactly what it should: no visitor who
    // left is held anywhere, and no one present lacks a door.
    void checkQuiet()
    {
        if (broken_) {
            return;
        }
        RowKit::CSQLite3Recordset open;
        EXPECT_TRUE(database().execute("SELECT (SELECT COUNT(*) FROM PermissionMark) + (SELECT COUNT(*) FROM "
                                       "FailStatusRecord) + (SELECT COUNT(*) FROM PermissionLedger WHERE State <> 'held')",
                                       open));
        if (open.GetInt(0) != 0) {
            return;
        }
        for (const std::string& device : lanes().laneDevices()) {
            if (lanes().untilBackoffEndMs(device) >= 0) {
                return;
            }
        }
        eachController([this](const std::string& guid, const FaultyTransport::Contents& held,
                              const FaultyTransport::Contents& wanted) {
            if (!broken_ && (held.persons != wanted.persons || held.cards != wanted.cards || !wanted.facesHeldBy(held.faces))) {
                ADD_FAILURE() << "quiet, but " << guid << " holds " << describe(held) << " and should hold "
                              << describe(wanted) << dump("");
                broken_ = true;
            }
        });
    }

private:
    using Expected = std::map<std::string, FaultyTransport::Contents>;

    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    static bool firstStream(const Controller& controller)
    {
        return &controller - kControllers.data() < kFirstStreamControllers;
    }
    // The draws of the operations added later (numbers handed out again, controllers reset, writes
    // and reads refused), from a stream of their own, so that the earlier seeds keep their
    // schedules but for what these operations change.
    int drawExtra(int n) { return std::uniform_int_distribution<int>(0, n - 1)(extra_); }

    // One notification per asked-for download, once all its pairs are compared; any other one is
    // a re-check's, and only a result that differs from the last one notified is notified. A
    // download asked for a record no controller may hold is notified at once, inside the asking.
    void noticed(const std::string& id, int result)
    {
        notified_[id].push_back(result);
        if (broken_) {
            return;
        }
        RowKit::CSQLite3Recordset done;
        EXPECT_TRUE(database().execute("SELECT DISTINCT RequestKey FROM AskedFor a WHERE VisitorRecordID = ? AND NOT "
                                       "EXISTS (SELECT 1 FROM PermissionRequest p WHERE p.RequestKey = a.RequestKey)",
                                       {id}, done));
        bool answers = false;
        for (; !done.IsEOF() && !answers; done.Next()) {
            answers = answered_.insert(done.GetString(0)).second;
        }
        const auto last = lastNotified_.find(id);
        const std::string stored = handlertest::columnOf("VisitorRecord", "VisitorRecordID", id, "DownloadResult");
        if (result == 0 || (!stored.empty() && stored != std::to_string(result)) ||
            (!answers && !asking_ && last != lastNotified_.end() && last->second == result)) {
            ADD_FAILURE() << "record " << id << " notified " << result << " (stored " << stored << ", last notified "
                          << (last == lastNotified_.end() ? -1 : last->second) << ", for a download: " << answers
                          << ")" << dump(id);
            broken_ = true;
        }
        lastNotified_[id] = result;
    }

    // Runs an operation that asks for downloads.
    void asking(const std::function<void()>& operation)
    {
        asking_ = true;
        operation();
        asking_ = false;
    }

    void log(const std::string& what)
    {
        log_.push_back(what);
        LOG_INFO("schedule: %s", what.c_str());  // beside the service's lines in a trace
    }

    static void insert(const std::string& table, const std::vector<std::pair<std::string, RowKit::CSQLite3Param>>& columns)
    {
        handlertest::insertRow(table, columns);
    }

    // The controllers the record's groups reach (the default group for a record without one).
    std::set<std::string> reached(const std::string& id)
    {
        VisitorRecordInfoLite row = record(id);
        std::set<std::string> devices;
        visitorserver::VisitorRecordInfo info;
        EXPECT_TRUE(visitorserver::VisitorRecordSession::queryById(info, id));
        EXPECT_TRUE(visitorserver::groupDevices(devices, info));
        (void)row;
        return devices;
    }

    struct VisitorRecordInfoLite {
        std::string status;
        std::string uuid;
    };
    VisitorRecordInfoLite record(const std::string& id)
    {
        VisitorRecordInfoLite out;
        out.status = handlertest::columnOf("VisitorRecord", "VisitorRecordID", id, "RegisterStatus");
        out.uuid = handlertest::columnOf("VisitorRecord", "VisitorRecordID", id, "Uuid");
        return out;
    }

    // What every controller should hold by the database: of the registered records that reach
    // it, the one stored last under each number. `owners_` gets, per controller, the record that
    // holds each key there ("E<number>" its person, "C<number>" its card).
    Expected expectation()
    {
        Expected out;
        owners_.clear();
        for (const Controller& controller : kControllers) {
            out[controller.guid];
        }
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute("SELECT VisitorRecordID, EmployeeNo, CardNo, FaceImageUrl FROM VisitorRecord "
                                       "WHERE RegisterStatus = 'registered' ORDER BY rowid",
                                       rows));
        for (; !rows.IsEOF(); rows.Next()) {
            const std::string id = rows.GetString(0);
            const std::string employeeNo = rows.GetString(1);
            const std::string cardNo = rows.GetString(2);
            for (const std::string& device : reached(id)) {
                const std::string profile =
                    std::find_if(kControllers.begin(), kControllers.end(), [&](const Controller& c) {
                        return c.guid == device;
                    })->profile;
                visitorserver::WantedPermission wanted;
                EXPECT_TRUE(visitorserver::wantedOn(wanted, device, id));
                // The record stored last of a number gives what the controller holds under it.
                FaultyTransport::Contents& contents = out[device];
                owners_[device]["E" + employeeNo] = id;
                owners_[device]["C" + cardNo] = id;
                if (profile == "person" || profile == "person-face") {
                    contents.persons[employeeNo] =
                        wanted.doorText() + " " + wanted.window.begin + " " + wanted.window.end;
                    contents.cards[cardNo] = employeeNo;
                    contents.faces.erase("person:" + employeeNo);
                    if (profile == "person-face" && !rows.GetString(3).empty()) {
                        contents.faces["person:" + employeeNo] = pictureSize(rows.GetString(3));
                    }
                } else {
                    contents.cards[cardNo] = "0";
                    // Faces filed by card: the face of the visit that holds the person, on its own
                    // card; a visit that passed its person on, or whose card another holds, has none.
                    contents.faces.erase("card:" + cardNo);
                    contents.mayKeep.erase("card:" + cardNo);
                    if (profile == "card-face" && wanted.kind == visitorserver::WantedPermission::Kind::Hold &&
                        !wanted.faceUrl.empty() && !wanted.cardNo.empty()) {
                        contents.faces["card:" + cardNo] = pictureSize(wanted.faceUrl);
                    } else if (profile == "card-face" && wanted.kind == visitorserver::WantedPermission::Kind::Passed &&
                               !wanted.cardNo.empty() && !rows.GetString(3).empty()) {
                        contents.mayKeep["card:" + cardNo] = pictureSize(rows.GetString(3));
                    }
                }
            }
        }
        return out;
    }

    static int64_t pictureSize(const std::string& url) { return static_cast<int64_t>(pictureOf(url).size()); }

    // No record shows 1 while a controller (not removed) lacks what it should hold or holds what
    // it should not: persons, cards, faces, windows, doors; and no face stays on a controller whose
    // visitor should not be there once nothing about it is outstanding.
    void checkResults()
    {
        if (broken_) {
            return;
        }
        const Expected expected = expectation();
        std::map<std::string, FaultyTransport::Contents> held;
        for (const Controller& controller : kControllers) {
            held[controller.guid] = transport_->contentsOf(controller.guid);
        }
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute("SELECT VisitorRecordID, EmployeeNo, CardNo, RegisterStatus FROM VisitorRecord "
                                       "WHERE DownloadResult = 1", rows));
        for (; !rows.IsEOF(); rows.Next()) {
            const std::string id = rows.GetString(0);
            const std::string employeeNo = rows.GetString(1);
            const std::string cardNo = rows.GetString(2);
            for (const Controller& controller : kControllers) {
                if (removed_.count(controller.guid) == 0) {
                    const std::string lacks = keyDiffers(id, controller.guid, employeeNo, cardNo, expected, held);
                    if (!lacks.empty()) {
                        ADD_FAILURE() << "record " << id << " shows 1 while " << controller.guid << " differs in its "
                                      << lacks << "; " << dump(id);
                        broken_ = true;
                        return;
                    }
                }
            }
        }
        for (const Controller& controller : kControllers) {
            if (removed_.count(controller.guid) != 0) {
                continue;
            }
            for (const auto& [key, size] : held[controller.guid].faces) {
                const std::string stray = strayFace(controller.guid, key, uuidOfPicture(size));
                if (!stray.empty()) {
                    ADD_FAILURE() << controller.guid << " holds the face " << key << " of " << stray << "; " << dump("");
                    broken_ = true;
                    return;
                }
            }
        }
    }

    // The visitor whose face is filed under `key` ("person:<no>" or "card:<no>") on the controller,
    // when it should not be there and nothing about it is outstanding; "" otherwise. Outstanding: a
    // record of the visitor, or one stored with the key's number, shows a result other than 1, or
    // a ledger row of the controller with that number is marked, not known to be held or failed.
    std::string strayFace(const std::string& device, const std::string& key, const std::string& uuid)
    {
        const std::string number = key.substr(key.find(':') + 1);
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute("SELECT VisitorRecordID, RegisterStatus, DownloadResult FROM VisitorRecord "
                                       "WHERE Uuid = ? OR EmployeeNo = ? OR CardNo = ?",
                                       {uuid, number, number}, rows));
        bool outstanding = false;
        for (; !rows.IsEOF(); rows.Next()) {
            const std::string id = rows.GetString(0);
            if (rows.GetInt(2) != 1) {
                outstanding = true;
            } else if (rows.GetString(1) == "registered" && record(id).uuid == uuid && reached(id).count(device) != 0) {
                return std::string();  // the visitor should be there
            }
        }
        RowKit::CSQLite3Recordset ledger;
        EXPECT_TRUE(database().execute(
            "SELECT COUNT(*) FROM PermissionLedger l WHERE l.DeviceGuid = ?1 AND (l.EmployeeNo = ?2 OR l.CardNo = ?2 OR "
            "l.FaceCard = ?2) AND (l.State <> 'held' OR EXISTS (SELECT 1 FROM PermissionMark m WHERE m.DeviceGuid = "
            "l.DeviceGuid AND m.VisitorRecordID = l.VisitorRecordID) OR EXISTS (SELECT 1 FROM FailStatusRecord f "
            "WHERE f.DeviceGuid = l.DeviceGuid AND f.VisitorRecordID = l.VisitorRecordID))",
            {device, number}, ledger));
        return outstanding || ledger.GetInt(0) != 0 ? std::string() : uuid;
    }

    // What of record `id`'s keys the controller holds otherwise than it should ("" nothing). A key
    // that another record holds there is that record's affair. A key the record holds there must
    // be there; its content (window, doors, face), and a key no record holds there (which must be
    // gone), may differ while another visit of the number shows it outstanding, or while a marked
    // ledger row holds it (a visit an import took away, whose removal is under way).
    std::string keyDiffers(const std::string& id, const std::string& device, const std::string& employeeNo,
                           const std::string& cardNo, const Expected& expected,
                           const std::map<std::string, FaultyTransport::Contents>& held)
    {
        const FaultyTransport::Contents& should = expected.at(device);
        const FaultyTransport::Contents& holds = held.at(device);
        const std::map<std::string, std::string>& owners = owners_[device];
        const auto owner = [&](const std::string& key) {
            const auto found = owners.find(key);
            return found == owners.end() ? std::string() : found->second;
        };
        const std::string face = "person:" + employeeNo;
        const std::string cardFace = "card:" + cardNo;
        const struct {
            std::string owner;
            bool lacks;
            bool differs;
            const char* what;
        } keys[] = {
            {owner("C" + cardNo), should.cards.count(cardNo) != 0 && holds.cards.count(cardNo) == 0,
             entryOf(should.cards, cardNo) != entryOf(holds.cards, cardNo) ||
                 (faceOf(should.faces, cardFace) != faceOf(holds.faces, cardFace) &&
                  faceOf(should.mayKeep, cardFace) != faceOf(holds.faces, cardFace)),
             "card or the face filed under it"},
            {owner("E" + employeeNo), should.persons.count(employeeNo) != 0 && holds.persons.count(employeeNo) == 0,
             entryOf(should.persons, employeeNo) != entryOf(holds.persons, employeeNo) ||
                 faceOf(should.faces, face) != faceOf(holds.faces, face),
             "person, window, doors or face"},
        };
        for (const auto& key : keys) {
            if (!key.owner.empty() && key.owner != id) {
                continue;
            }
            if ((key.owner == id && key.lacks) || (key.differs && !sharedOutstanding(employeeNo, cardNo))) {
                return key.what;
            }
        }
        return std::string();
    }

    static std::string entryOf(const std::map<std::string, std::string>& entries, const std::string& key)
    {
        const auto found = entries.find(key);
        return found == entries.end() ? std::string("(none)") : found->second;
    }
    static int64_t faceOf(const std::map<std::string, int64_t>& faces, const std::string& key)
    {
        const auto found = faces.find(key);
        return found == faces.end() ? -1 : found->second;
    }

    static bool sharedOutstanding(const std::string& employeeNo, const std::string& cardNo)
    {
        // Another visit shows it outstanding, or a marked ledger row holds it (a visit an import
        // took away, whose removal is under way).
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute(
            "SELECT (SELECT COUNT(*) FROM VisitorRecord WHERE (EmployeeNo = ? OR CardNo = ?) AND DownloadResult <> 1) + "
            "(SELECT COUNT(*) FROM PermissionLedger l JOIN PermissionMark m ON m.DeviceGuid = l.DeviceGuid AND "
            "m.VisitorRecordID = l.VisitorRecordID WHERE l.EmployeeNo = ? OR l.CardNo = ?)",
            {employeeNo, cardNo, employeeNo, cardNo}, rows));
        return rows.GetInt(0) != 0;
    }

    static std::string describe(const FaultyTransport::Contents& contents)
    {
        std::string out = "persons";
        for (const auto& [number, entry] : contents.persons) {
            out += " " + number + " (" + entry + ")";
        }
        out += ", cards";
        for (const auto& [number, owner] : contents.cards) {
            out += " " + number + " (" + owner + ")";
        }
        out += ", faces";
        for (const auto& [key, size] : contents.faces) {
            out += " " + key + " of " + uuidOfPicture(size);
        }
        out += contents.mayKeep.empty() ? "" : ", may keep";
        for (const auto& [key, size] : contents.mayKeep) {
            out += " " + key + " of " + uuidOfPicture(size);
        }
        return out;
    }

    static std::string dump(const std::string& id)
    {
        std::string out;
        for (const char* sql : {"SELECT 'record', VisitorRecordID, RegisterStatus, AccessGroupGuid, EmployeeNo, CardNo, "
                                "DownloadResult, Uuid FROM VisitorRecord",
                                "SELECT 'ledger', DeviceGuid, VisitorRecordID, State, EmployeeNo, CardNo, Doors, "
                                "Face || ' ' || FaceCard || ' person ' || Person FROM PermissionLedger",
                                "SELECT 'mark', DeviceGuid, VisitorRecordID, Seq, '', '', '', '' FROM PermissionMark",
                                "SELECT 'fail', DeviceGuid, VisitorRecordID, FailType, ErrorCode, DownloadType, '', '' "
                                "FROM FailStatusRecord",
                                "SELECT 'door', AccessGroupGuid, DeviceGuid, DoorNo, '', '', '', '' FROM "
                                "VisitAccessGroupDoor",
                                "SELECT 'group', AccessGroupGuid, DefaultGroup, '', '', '', '', '' FROM VisitAccessGroup",
                                "SELECT 'removed', DeviceGuid, '', '', '', '', '', '' FROM RemovedController"}) {
            RowKit::CSQLite3Recordset rows;
            EXPECT_TRUE(database().execute(sql, rows));
            for (; !rows.IsEOF(); rows.Next()) {
                out += "\n ";
                for (int i = 0; i < 8; ++i) {
                    out += rows.GetString(i) + " ";
                }
            }
        }
        return id + ":" + out;
    }

    bool step(const std::string& device)
    {
        const bool worked = stepOnly(device);
        checkQuiet();
        return worked;
    }
    bool stepOnly(const std::string& device)
    {
        try {
            return lanes().stepLane(device);
        } catch (const CutStep&) {
            log("cut " + device);
            restart();
            return true;
        }
    }

    void laneStep()
    {
        const std::vector<std::string> devices = lanes().laneDevices();
        if (!devices.empty()) {
            const std::string device = devices[static_cast<size_t>(draw(static_cast<int>(devices.size())))];
            log("step " + device);
            step(device);
        }
    }

    void restart()
    {
        log("restart");
        lanes().stop();
        lanes().release();
        lanes().start(false);
    }

    // A registered visitor of `uuid`: an earlier visit's numbers when it has one (with `ownCard` a
    // card of its own: a second visit of one person, as a walk-in beside an appointment), else
    // the numbers given, else new ones.
    std::string newVisitor(const std::string& uuid, std::string employeeNo = "", std::string cardNo = "",
                           bool ownCard = false)
    {
        const std::string old = handlertest::columnOf("VisitorRecord", "Uuid", uuid, "EmployeeNo");
        if (!old.empty()) {
            employeeNo = old;
            cardNo = ownCard ? std::string() : handlertest::columnOf("VisitorRecord", "Uuid", uuid, "CardNo");
        }
        if (employeeNo.empty()) {
            EXPECT_TRUE(visitorserver::newEmployeeNo(employeeNo));
        }
        if (cardNo.empty()) {
            EXPECT_TRUE(visitorserver::newCardNo(cardNo));
        }
        const std::string id = "R" + std::to_string(++records_);
        std::string groups;
        if (draw(4) != 0) {
            groups = kGroups[static_cast<size_t>(draw(static_cast<int>(kGroups.size())))];
            if (draw(3) == 0) {
                groups += ";" + kGroups[static_cast<size_t>(draw(static_cast<int>(kGroups.size())))];
            }
        }
        EXPECT_TRUE(visitorserver::CDatabaseConn::runBatch([&] {
            insert("VisitorRecord", {{"VisitorRecordID", id},
                                     {"Uuid", uuid},
                                     {"Name", uuid},
                                     {"EmployeeNo", employeeNo},
                                     {"CardNo", cardNo},
                                     {"RegisterStatus", "registered"},
                                     {"AccessGroupGuid", groups},
                                     {"VisitTime", "2021-03-01T09:00:00+08:00"},
                                     {"AppointmentLeaveTime", "2021-03-01T" + std::to_string(10 + draw(12)) + ":00:00+08:00"},
                                     {"FaceImageUrl", draw(2) == 0 ? "pic-" + uuid : ""},
                                     {"DownloadResult", 0}});
            EXPECT_TRUE(lanes().addDownload(id, visitorserver::CMD_ADD));
            return true;
        }));
        return id;
    }

    std::string anyRecord()
    {
        return records_ == 0 ? std::string() : "R" + std::to_string(1 + draw(records_));
    }

    void modifyGroup(const std::string& group, int defaultGroup)
    {
        std::string list;
        for (const auto& [device, door] : doorsOf_[group]) {
            list += std::string(list.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                    device + "-" + std::to_string(door) + R"(", "objectName": "Door", "objectNo": )" +
                    std::to_string(door) + R"(, "objectType": 101})";
        }
        std::string reply;
        asking_ = true;
        Keel::CSingleton<visitorserver::CAccessPointGroupLogic>::Instance().modifyAccessPointGroup(
            reply,
            R"({"visitAccessGroupModifyParam": {"name": ")" + group + R"(", "description": "", "defaultGroup": )" +
                std::to_string(defaultGroup) + R"(, "objectModifyList": [)" + list + "]}}",
            group);
        asking_ = false;
        EXPECT_NE(reply.find("\"0-0\""), std::string::npos) << reply;
    }

    void operation()
    {
        const int kind = draw(14);
        const std::string device = kControllers[static_cast<size_t>(draw(4))].guid;
        const std::string group = kGroups[static_cast<size_t>(draw(3))];
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            // A walk-in, a companion or an appointment's visitor: a new uuid; sometimes a visit
            // again of an earlier one, with its numbers.
            const std::string uuid = draw(4) == 0 && uuids_ != 0 ? "U" + std::to_string(1 + draw(uuids_))
                                                                 : "U" + std::to_string(++uuids_);
            asking([&] { log("visitor " + newVisitor(uuid)); });
            break;
        }
        case 3:
        case 4: {
            const std::string id = anyRecord();
            if (!id.empty()) {
                log("sign-off " + id);
                asking([&] {
                    EXPECT_TRUE(visitorserver::CDatabaseConn::runBatch([&] {
                        EXPECT_TRUE(database().execute(
                            "UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = ?", {id}));
                        EXPECT_TRUE(lanes().addDownload(id, visitorserver::CMD_DELETE));
                        return true;
                    }));
                });
            }
            break;
        }
        case 5:
            log("check-out");
            wallClock_.advance(3600000LL * (1 + draw(4)));
            asking([&] {
                EXPECT_TRUE(handlertest::checkOutPass(
                    Keel::TimeUtil::TimeT2LocalTimeStrISO(Keel::WallClock::Now()), false,
                    [](const std::string& id, visitorserver::CMDDownload cmd) {
                        return lanes().addDownload(id, cmd);
                    }));
            });
            break;
        case 6: {
            // A door added to, taken out of or moved between groups.
            auto& doors = doorsOf_[group];
            if (!doors.empty() && draw(2) == 0) {
                const auto moved = doors[static_cast<size_t>(draw(static_cast<int>(doors.size())))];
                doors.erase(std::remove(doors.begin(), doors.end(), moved), doors.end());
                const std::string other = kGroups[static_cast<size_t>(draw(3))];
                if (other != group && draw(2) == 0) {
                    doorsOf_[other].push_back(moved);
                    modifyGroup(other, other == kGroups[0] ? 1 : 0);
                }
            } else if (removed_.count(device) == 0) {
                doors.push_back({device, 1 + draw(2)});
            }
            log("doors of " + group);
            modifyGroup(group, group == kGroups[0] ? 1 : 0);
            break;
        }
        case 7: {
            log("push");
            std::string reply;
            asking([&] {
                Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
                    reply, R"({"downloadPermissionInfo": {"visitorRecordList": [")" + anyRecord() + R"("]}})");
            });
            break;
        }
        case 8:
            if (removed_.count(device) == 0) {
                log("deviceRemoved " + device);
                lanes().deviceRemoved(device);
                removed_.insert(device);
                for (auto& entry : doorsOf_) {
                    auto& doors = entry.second;
                    doors.erase(std::remove_if(doors.begin(), doors.end(), [&](const auto& d) { return d.first == device; }),
                                doors.end());
                }
            } else {
                log("back " + device);
                removed_.erase(device);
                doorsOf_[group].push_back({device, 1});
                modifyGroup(group, group == kGroups[0] ? 1 : 0);
            }
            break;
        case 9:
            log("login " + device);
            removed_.erase(device);
            lanes().loggedIn(device);
            break;
        case 10:
            restart();
            break;
        case 11:
            exportData();
            break;
        case 12:
            importData();
            break;
        case 13:
            log("default group " + group);
            modifyGroup(group, 1);
            break;
        }
    }

    // A present visitor, or none.
    std::string presentRecord()
    {
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute("SELECT VisitorRecordID FROM VisitorRecord WHERE RegisterStatus = 'registered' "
                                       "ORDER BY rowid", rows));
        std::vector<std::string> ids;
        for (; !rows.IsEOF(); rows.Next()) {
            ids.push_back(rows.GetString(0));
        }
        return ids.empty() ? std::string() : ids[static_cast<size_t>(drawExtra(static_cast<int>(ids.size())))];
    }

    // The operations of the second stream: a card or a person number handed to a second present
    // visitor, a controller that comes back empty under its old id (and logs in), a change whose
    // marks cannot be written, a lane step whose writes or reads fail.
    void extraOperation()
    {
        const std::string device = kControllers[static_cast<size_t>(drawExtra(static_cast<int>(kControllers.size())))].guid;
        switch (drawExtra(8)) {
        case 0:
        case 1: {
            const std::string holder = presentRecord();
            if (holder.empty()) {
                return;
            }
            const bool card = drawExtra(2) == 0;
            const char* column = card ? "CardNo" : "EmployeeNo";
            const std::string number = handlertest::columnOf("VisitorRecord", "VisitorRecordID", holder, column);
            shared_.insert(std::string(card ? "C" : "E") + number);
            const std::string uuid = "U" + std::to_string(++uuids_);
            asking([&] {
                log(std::string(card ? "card" : "person") + " of " + holder + " to " +
                    newVisitor(uuid, card ? "" : number, card ? number : ""));
            });
            break;
        }
        case 2: {
            if (removed_.count(device) != 0) {
                return;
            }
            // Reset or replaced: it comes back empty and logs in.
            log("reset " + device);
            empty(device);
            lanes().loggedIn(device);
            break;
        }
        case 3:
            refusedMarks();
            break;
        case 4: {
            static const char* const kWrites[][2] = {{"INSERT", "PermissionLedger"}, {"UPDATE", "PermissionLedger"},
                                                     {"DELETE", "PermissionLedger"}, {"INSERT", "FailStatusRecord"},
                                                     {"DELETE", "FailStatusRecord"}, {"DELETE", "PermissionMark"},
                                                     {"UPDATE", "VisitorRecord"}};
            const auto& write = kWrites[drawExtra(7)];
            log(std::string("refused ") + write[0] + " " + write[1] + ", step " + device);
            {
                const MeetingsHeld held(*transport_);
                handlertest::RefusedWrites refused(write[0], write[1]);
                stepOnly(device);
            }
            checkQuiet();
            break;
        }
        case 5: {
            log("failing reads, step " + device);
            {
                const MeetingsHeld held(*transport_);
                const handlertest::FailingReads failing(drawExtra(2) == 0 ? "PermissionLedger" : "VisitorRecord");
                stepOnly(device);
            }
            checkQuiet();
            break;
        }
        case 6:
            meetNextAdd(device);
            break;
        case 7: {
            // A second visit of a present visitor (one person, as a walk-in beside an appointment):
            // a card of its own, or the same card.
            const std::string holder = presentRecord();
            if (holder.empty()) {
                return;
            }
            const bool ownCard = drawExtra(2) == 0;
            const std::string uuid = record(holder).uuid;
            asking([&] {
                log("second visit of " + holder + (ownCard ? " with a card of its own: " : ": ") +
                    newVisitor(uuid, "", "", ownCard));
            });
            break;
        }
        }
    }

    // While alive, no armed meeting of an add in flight happens: a step whose writes are refused
    // or whose reads fail stands for a database that refuses them, which a login meeting it could
    // not write its marks into either (what the test of such a step shows is the step's own).
    class MeetingsHeld {
    public:
        explicit MeetingsHeld(FaultyTransport& transport) : transport_(transport) { held_.swap(transport.duringAdd); }
        ~MeetingsHeld() { transport_.duringAdd.swap(held_); }

    private:
        FaultyTransport& transport_;
        std::map<std::string, std::function<void()>> held_;
    };

    // The next add step to the controller meets a login (the controller perhaps emptied under its
    // old id at that moment: reset, replaced) or the desk's push of a present visitor; often that
    // add is the one of a new visitor who takes a present visitor's card.
    void meetNextAdd(const std::string& device)
    {
        const bool push = drawExtra(2) == 0;
        const bool emptied = !push && drawExtra(2) == 0;
        const std::string pushed = presentRecord();
        log(std::string("the next add to ") + device + " meets " +
            (push ? "a push of " + pushed : emptied ? "a reset and its login" : "a login"));
        transport_->duringAdd[device] = [this, device, push, emptied, pushed] {
            log("an add to " + device + " in flight meets " + (push ? "the push" : "the login"));
            if (push) {
                std::string reply;
                asking([&] {
                    Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
                        reply, R"({"downloadPermissionInfo": {"visitorRecordList": [")" + pushed + R"("]}})");
                });
                return;
            }
            if (emptied) {
                empty(device);
            }
            removed_.erase(device);
            lanes().loggedIn(device);
        };
        const std::string holder = presentRecord();
        if (!holder.empty() && drawExtra(2) == 0) {
            const std::string cardNo = handlertest::columnOf("VisitorRecord", "VisitorRecordID", holder, "CardNo");
            shared_.insert("C" + cardNo);
            const std::string uuid = "U" + std::to_string(++uuids_);
            asking([&] { log("card of " + holder + " to " + newVisitor(uuid, "", cardNo)); });
        }
    }

    // The controller comes back empty under its old id (reset, replaced).
    void empty(const std::string& device)
    {
        frameworkhost::DeviceProfile profile;
        EXPECT_TRUE(frameworkhost::deviceProfile(
            std::find_if(kControllers.begin(), kControllers.end(), [&](const Controller& c) { return c.guid == device; })
                ->profile,
            profile));
        transport_->devices.models().add(device, profile);
    }

    // A sign-off, the check-out or a push whose marks cannot be written: it fails as a whole,
    // nothing of it stored. A record with no pair to mark (no controller may hold it) is stored.
    void refusedMarks()
    {
        const std::string id = presentRecord();
        if (id.empty()) {
            return;
        }
        const std::map<std::string, std::string> before = statuses();
        handlertest::RefusedWrites refused("INSERT", "PermissionMark");
        asking([&] {
            switch (drawExtra(3)) {
            case 0:
                log("sign-off " + id + " with its marks refused");
                (void)visitorserver::CDatabaseConn::runBatch([&] {
                    return database().execute(
                               "UPDATE VisitorRecord SET RegisterStatus = 'signOff' WHERE VisitorRecordID = ?", {id}) &&
                           lanes().addDownload(id, visitorserver::CMD_DELETE);
                });
                break;
            case 1:
                log("check-out with its marks refused");
                handlertest::checkOutPass(
                    Keel::TimeUtil::TimeT2LocalTimeStrISO(Keel::WallClock::Now() + 86400), false,
                    [](const std::string& record, visitorserver::CMDDownload cmd) {
                        return lanes().addDownload(record, cmd);
                    });
                break;
            default: {
                log("push of " + id + " with its marks refused");
                std::string reply;
                Keel::CSingleton<visitorserver::CPermissionLogic>::Instance().downloadPermission(
                    reply, R"({"downloadPermissionInfo": {"visitorRecordList": [")" + id + R"("]}})");
                break;
            }
            }
        });
        for (const auto& [record, status] : statuses()) {
            if (before.at(record) == status) {
                continue;
            }
            // Stored only when it had no pair to mark: no controller (not taken away) of its ledger
            // or groups.
            std::set<std::string> pairs = reached(record);
            std::set<std::string> removed;
            EXPECT_TRUE(visitorserver::PermissionLedgerSession::devicesOf(pairs, record));
            EXPECT_TRUE(visitorserver::PermissionLedgerSession::removedDevices(removed));
            for (const std::string& device : removed) {
                pairs.erase(device);
            }
            EXPECT_TRUE(pairs.empty()) << "the sign-off of " << record << " was stored without its marks";
        }
    }

    std::map<std::string, std::string> statuses()
    {
        std::map<std::string, std::string> out;
        RowKit::CSQLite3Recordset rows;
        EXPECT_TRUE(database().execute("SELECT VisitorRecordID, RegisterStatus FROM VisitorRecord", rows));
        for (; !rows.IsEOF(); rows.Next()) {
            out[rows.GetString(0)] = rows.GetString(1);
        }
        return out;
    }

    // A configuration export: the data tables as they are now.
    void exportData()
    {
        log("export");
        for (const char* table : kDataTables) {
            EXPECT_TRUE(database().execute(std::string("DROP TABLE IF EXISTS temp.Export") + table));
            EXPECT_TRUE(database().execute(std::string("CREATE TEMP TABLE Export") + table + " AS SELECT * FROM main." +
                                           table));
        }
        exported_ = true;
        exportedDoors_ = doorsOf_;
    }

    // The export imported and applied at a start: its data in place of the current data, with
    // what the import carries over from the current database.
    void importData()
    {
        if (!exported_) {
            return;
        }
        log("import");
        lanes().stop();
        lanes().release();
        const SchemaShift::CarriedTables* carried = SchemaShift::findCarriedTables("VisitorManagement");
        ASSERT_NE(carried, nullptr);
        EXPECT_TRUE(visitorserver::CDatabaseConn::runBatch([&] {
            for (const char* table : kDataTables) {
                const bool isCarried =
                    std::find(carried->tables.begin(), carried->tables.end(), table) != carried->tables.end();
                if (!isCarried && (!database().execute(std::string("DELETE FROM main.") + table) ||
                                   !database().execute(std::string("INSERT INTO main.") + table +
                                                       " SELECT * FROM temp.Export" + table))) {
                    return false;
                }
            }
            for (const std::string& statement : carried->afterCarry) {
                if (!database().execute(statement)) {
                    return false;
                }
            }
            return database().execute("DELETE FROM AskedFor");
        }));
        // The controllers taken away stay taken away (carried); the doors are the export's.
        doorsOf_ = exportedDoors_;
        for (auto& entry : doorsOf_) {
            auto& doors = entry.second;
            doors.erase(std::remove_if(doors.begin(), doors.end(), [&](const auto& d) { return removed_.count(d.first) != 0; }),
                        doors.end());
        }
        RowKit::CSQLite3Recordset count;
        EXPECT_TRUE(database().execute("SELECT COUNT(*) FROM VisitorRecord", count));
        records_ = std::max(records_, count.GetInt(0));
        // The imported database's downloads asked for are gone with it; its last notified results
        // came with it.
        notified_.clear();
        answered_.clear();
        lastNotified_.clear();
        RowKit::CSQLite3Recordset notices;
        EXPECT_TRUE(database().execute("SELECT VisitorRecordID, Result FROM PermissionNotice", notices));
        for (; !notices.IsEOF(); notices.Next()) {
            lastNotified_[notices.GetString(0)] = notices.GetInt(1);
        }
        lanes().start(false);
    }

    static constexpr const char* kDataTables[] = {"VisitorRecord", "VisitAccessGroup", "VisitAccessGroupDoor",
                                                  "FailStatusRecord", "PermissionMark", "PermissionRequest",
                                                  "PermissionNotice"};

    std::mt19937 random_;
    std::mt19937 extra_;
    Keel::ScopedTestClock& clock_;
    Keel::ScopedTestWallClock& wallClock_;
    FaultyTransport* transport_ = nullptr;  // owned by the communication layer
    std::map<std::string, std::vector<std::pair<std::string, int>>> doorsOf_;
    std::map<std::string, std::vector<std::pair<std::string, int>>> exportedDoors_;
    std::set<std::string> removed_;
    std::map<std::string, std::map<std::string, std::string>> owners_;  // expectation()'s
    std::set<std::string> shared_;  // numbers handed to a second present visitor ("E..." or "C...")
    std::map<std::string, std::vector<int>> notified_;
    std::map<std::string, int> lastNotified_;
    std::set<std::string> answered_;  // the asked-for downloads notified
    bool asking_ = false;
    std::vector<std::string> log_;
    int records_ = 0;
    int uuids_ = 0;
    bool healthy_ = false;
    bool exported_ = false;
    bool broken_ = false;
};

void PermissionConvergence::run(uint32_t seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    RouteTest::SetUp();
    ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
    // Every schedule from the same moments, so that a seed fails alone as it does in a list.
    clock.set(0);
    wallClock.set(1614560400000LL);  // 2021-03-01T01:00:00Z, 09:00 at the site
    // VS_CONVERGENCE_TRACE set: a failing schedule prints the service's log lines beside its own.
    std::unique_ptr<Keel::LogCapture> trace;
    if (std::getenv("VS_CONVERGENCE_TRACE") != nullptr) {
        trace = std::make_unique<Keel::LogCapture>();
    }
    Schedule schedule(seed, clock, wallClock);
    const bool played = schedule.play(120);
    if (played && schedule.settle()) {
        schedule.checkEnd();
    }
    if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "schedule of seed " << seed << " failed; " << schedule.describe();
        for (const Keel::LogRecord& line : trace ? trace->records() : std::vector<Keel::LogRecord>()) {
            std::printf("%s\n", line.message.c_str());
        }
    }
    lanes().stop();
    lanes().release();
}

// Seeds that once failed, then a fixed set. VS_CONVERGENCE_SEEDS=N adds N seeds from
// VS_CONVERGENCE_FIRST (1000 when not set); with VS_CONVERGENCE_ONLY set, only those run.
const std::vector<uint32_t> kSeeds = {1007,  1014,  1016,  1117,  1121,  1182,  1207, 1514, 1799, 1939, 2567, 1159,
                                      31538, 35289, 39948, 40087, 1154,  1297,  1451, 2490, 3021, 9430, 11989,
                                      14751, 16472, 18989, 1042,  100473, 100528, 101030, 101551, 102017,
                                      102526, 111709, 29325, 35266, 59931,
                                      1,     2,     3,     4,     5,     6,     7,    8,    9,    10,   11,   12,
                                      13,    14,    15,    16,    17,    18,    19,   20};

TEST_F(PermissionConvergence, EveryControllerEndsHoldingWhatTheDatabaseSays)
{
    std::vector<uint32_t> seeds = kSeeds;
    if (const char* more = std::getenv("VS_CONVERGENCE_SEEDS")) {
        const char* from = std::getenv("VS_CONVERGENCE_FIRST");
        const uint32_t first = from != nullptr ? static_cast<uint32_t>(std::strtoul(from, nullptr, 10)) : 1000;
        const uint32_t count = static_cast<uint32_t>(std::strtoul(more, nullptr, 10));
        seeds = std::getenv("VS_CONVERGENCE_ONLY") != nullptr ? std::vector<uint32_t>() : seeds;
        for (uint32_t seed = first; seed < first + count; ++seed) {
            seeds.push_back(seed);
        }
    }
    for (const uint32_t seed : seeds) {
        run(seed);
        if (HasFailure()) {
            break;  // the first failing seed is the one to look at
        }
    }
}

}  // namespace
