// How soon a walk-in visitor may pass the doors of working controllers, end to end through
// framework-host and the real VisitorService, and how soon a stop during the start-up ends it.
// Each repetition is one site (a service of its own), so each benchmark runs
// benchfigures::kSiteRepetitions of them; every goal below is a figure of bench/Figures.h.
// - WalkInAccess: 30 walk-ins 200 ms apart at a visitor terminal, the visitors' group on three
//   access controllers, the third late: past the framework's 15 s time-out in its capability
//   queries only (CapabilityLate), in its batch exchanges only (BatchLate), in every answer
//   (OneLate), or 1 s late in every answer, inside the time-out (OneSecond). For each, the time from
//   the terminal's answer to both healthy controllers holding the visitor, against the same with
//   the group on the two healthy controllers alone (HealthyOnly, the reference: what the late one
//   costs the others is what is measured; a third controller answering at once would add a third
//   working lane's writes to the reference alone). Figures: the p50 of each against HealthyOnly's
//   (goal: at most 1.5), and slowest_ms, the slowest of the 30 arrivals (goal: at most 1 s).
// - DoorAdded: 300 visitors present on two controllers; the third controller (50 ms an answer) is
//   added to their group, and at once one more visitor walks in: the time from the terminal's
//   answer to both idle controllers holding that visitor (arrival_ms; goal: at most 1 s).
// - LeaverBehindAdds: a visitor held on the third controller, which answers every request 1 s late
//   (inside the framework's wait); 20 walk-ins are marked for it, and while it works through them
//   the first visitor signs off: the time from the terminal's answer to the controller no longer
//   holding her (off_ms; goal: at most 3 exchanges' time, 3 s: the exchange in flight, and the
//   removal's card and person deletes).
// - Rush: 50 walk-ins 100 ms apart onto 16 healthy controllers; for each, the time from the
//   terminal's answer to every controller holding the visitor with its card (p50_us, goal at most
//   0.2 s; slowest_ms, goal at most 1 s).
// - BurstAnswer: 200 walk-ins sent at once, the visitors' group on three controllers; the time from
//   each event to the terminal's answer, with the three answering at once (ThreeControllers)
//   against the same three answering their capability queries past the framework's 15 s time-out
//   (SilentControllers, the reference): there each lane waits in its first exchange and writes
//   nothing while the burst is answered, and each walk-in's answer pays what it pays beside working
//   lanes (its record and its three marks in one synced batch, the lanes woken), so the figure is
//   what the lanes' writes cost the answers (the p50 ratio, goal at most 1.2). A group with no
//   controller is no reference: with nothing to mark, the service judges each record's download at
//   once in a second synced batch before the answer, which no walk-in to a controller pays.
// - StopDuringStart: the service started over 100,000 overdue visitors, so that its start-up
//   check-out pass is still running when the framework's "clientDisconnected" comes at once after
//   "initFinish"; the time from that call to the service's end (stop_ms; goal: at most 2 s), and
//   whether the pass was stopped and rolled back (rolled_back 1: every visitor still
//   "registered").
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/DataEncryptionConfig.h"
#include "Figures.h"
#include "JSONStruct/JsonText.h"
#include "ServiceBench.h"
#include "rowkit/SQLite3Conn.h"

namespace {

using benchservice::Clock;
using benchservice::RunningService;

const std::string kVisitorManagement = "/Orbit/v1/visitorManagement/";
const char kIpcPath[] = "/host/components/VisitorManagement.S/ipc";
const char kTerminal[] = "VT1";
const char* const kHealthy[] = {"C1", "C2"};
const char kLate[] = "C3";
constexpr int kArrivals = 30;
constexpr int kSpacingMs = 200;
constexpr int kPresent = 300;
constexpr int kOverdue = 100000;
constexpr int kWaitingAdds = 20;
constexpr int kRushControllers = 16;
constexpr int kRushArrivals = 50;
constexpr int kRushSpacingMs = 100;
constexpr int kBurst = 200;
constexpr int kSilentMs = 15000;  // the framework's time-out of a call to a controller
constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr auto kGiveUpPresent = std::chrono::seconds(300);

std::string send(RunningService& service, const std::string& path, const std::string& body, bool get = false)
{
    httplib::Headers headers = service.headers();
    if (get) {
        headers.emplace("X-Method", "POST_GET");
    }
    const httplib::Result result = service.client().Post(path, headers, body, "application/json");
    return result && result->status == 200 ? result->body : std::string();
}

std::string fetch(RunningService& service, const std::string& path)
{
    const httplib::Result result = service.client().Get(path, service.headers());
    return result && result->status == 200 ? result->body : std::string();
}

// Door 1 of each of `devices`, as a group's door list.
std::string doorsOf(const std::vector<std::string>& devices)
{
    std::string doors;
    for (const std::string& device : devices) {
        doors += std::string(doors.empty() ? "" : ",") + R"({"deviceGuid": ")" + device + R"(", "objectGuid": ")" +
                 device + R"(-door1", "objectName": "Door 1", "objectNo": 1, "objectType": 101})";
    }
    return doors;
}

// The terminal, the three controllers (the third with the faults `lateFaults`, none when empty)
// and the default group "Lobby" with the doors of `inLobby`; the group's guid, or "" when the
// service did not take them.
std::string prepareSite(RunningService& service, const std::string& lateFaults, const std::vector<std::string>& inLobby,
                        const std::vector<std::string>& controllers = {kHealthy[0], kHealthy[1], kLate})
{
    for (int command = 11000; command <= 11004; ++command) {
        send(service, std::string("/host/devices/") + kTerminal + "/script",
             "{\"command\": " + std::to_string(command) +
                 R"(, "replies": [{"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}}]})");
    }
    for (const std::string& device : controllers) {
        if (send(service, "/host/devices/" + device + "/device", R"({"profile": "person"})").empty()) {
            return std::string();
        }
    }
    if (!lateFaults.empty()) {
        send(service, std::string("/host/devices/") + kLate + "/faults", lateFaults);
    }
    const std::string added = send(service, kVisitorManagement + "visitor/accessPointGroup",
                                   R"({"visitAaccessGroupAddParam": {"name": "Lobby", "defaultGroup": 1, )"
                                   R"("visitObjectAddList": [)" +
                                       doorsOf(inLobby) + "]}}");
    const std::string key = "\"accessGroupGuid\":";
    const size_t at = added.find(key);
    if (added.find("\"0-0\"") == std::string::npos || at == std::string::npos) {
        return std::string();
    }
    const size_t open = added.find('"', at + key.size());
    const size_t close = added.find('"', open + 1);
    return added.substr(open + 1, close - open - 1);
}

// The n-th walk-in of a site: its uuid, and its name on the controllers (all of one length, so
// that none is part of another).
std::string uuidOf(const std::string& tag, int n)
{
    return "WI" + tag + (n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
}

void walkIn(RunningService& service, const std::string& uuid, const std::string& status = "registered")
{
    send(service, "/host/notify",
         R"({"type": "alarmMessage", "data": {"alarmContent": {"eventType": 1602, "deviceGuid": ")" +
             std::string(kTerminal) + R"(", "detail": "{\"VisitorEvent\": {\"uuid\": \")" + uuid +
             R"(\", \"name\": \"Walk-in )" + uuid +
             R"(\", \"registerType\": \"noAppointment\", \"registerStatus\": \")" + status + R"(\", )"
             R"(\"currentEvent\": true, \"appointmentVisitTime\": \"2096-12-16T09:00:00+08:00\"}}"}}})");
}

// How many persons `device` holds.
size_t personsOn(RunningService& service, const char* device)
{
    const std::string contents = fetch(service, std::string("/host/devices/") + device + "/contents");
    size_t count = 0;
    for (size_t at = contents.find("\"doorRight\""); at != std::string::npos; at = contents.find("\"doorRight\"", at + 1)) {
        ++count;
    }
    return count;
}

// The names of the persons the controller's `contents` hold with a card of theirs.
std::set<std::string> namesWithCard(const std::string& contents)
{
    const protocol::JsonPtr root(cJSON_Parse(contents.c_str()));
    std::set<std::string> carded;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root.get(), "cards"))
    {
        const cJSON* owner = cJSON_GetObjectItemCaseSensitive(item, "employeeNo");
        if (cJSON_IsString(owner)) {
            carded.insert(owner->valuestring);
        }
    }
    std::set<std::string> names;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root.get(), "persons"))
    {
        const cJSON* named = cJSON_GetObjectItemCaseSensitive(item, "name");
        const cJSON* number = cJSON_GetObjectItemCaseSensitive(item, "employeeNo");
        if (cJSON_IsString(named) && cJSON_IsString(number) && carded.count(number->valuestring) != 0) {
            names.insert(named->valuestring);
        }
    }
    return names;
}

// `count` walk-ins `spacingMs` apart (tagged `tag`), each one's time from the terminal's answer
// to every one of `devices` holding it (`withCard`: with its card); `complete` when every one of
// them arrived. `reference`: each look pauses as a reference's step does (Figures.h), before it
// takes the time of the arrivals it finds, so that the pause lies within each of them.
benchservice::Latencies arrivalsOn(RunningService& service, const std::vector<std::string>& devices,
                                   const std::string& tag, int count, int spacingMs, bool& complete,
                                   bool withCard = true, bool reference = false)
{
    benchservice::Latencies times;
    std::vector<Clock::time_point> answered(count);
    std::vector<bool> isAnswered(count, false);
    std::vector<bool> isHeld(count, false);
    const auto begin = Clock::now();
    int sent = 0;
    int done = 0;
    while (done < count && Clock::now() - begin < kGiveUp) {
        while (sent < count && Clock::now() >= begin + std::chrono::milliseconds(spacingMs * sent)) {
            walkIn(service, uuidOf(tag, sent));
            ++sent;
        }
        const std::string toTerminal = fetch(service, std::string("/host/devices/") + kTerminal + "/received");
        const auto now = Clock::now();
        for (int i = 0; i < sent; ++i) {
            if (!isAnswered[i] && toTerminal.find(uuidOf(tag, i)) != std::string::npos) {
                isAnswered[i] = true;
                answered[i] = now;
            }
        }
        std::vector<std::string> contents;
        std::vector<std::set<std::string>> carded;  // withCard: each controller's names with a card, read once a look
        for (const std::string& device : devices) {
            contents.push_back(fetch(service, "/host/devices/" + device + "/contents"));
            if (withCard) {
                carded.push_back(namesWithCard(contents.back()));
            }
        }
        const auto heldEverywhere = [&](const std::string& name) {
            for (size_t d = 0; d < contents.size(); ++d) {
                const bool held = withCard ? carded[d].count(name) != 0
                                           : contents[d].find("\"" + name + "\"") != std::string::npos;
                if (!held) {
                    return false;
                }
            }
            return true;
        };
        if (reference) {
            benchfigures::slowReference();  // within every arrival this look finds
        }
        const auto seen = Clock::now();
        for (int i = 0; i < sent; ++i) {
            if (!isHeld[i] && isAnswered[i] && heldEverywhere("Walk-in " + uuidOf(tag, i))) {
                isHeld[i] = true;
                times.add(seen - answered[i]);
                ++done;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    complete = done == count;
    return times;
}

// The walk-ins' arrivals on both healthy controllers (the person alone).
benchservice::Latencies arrivals(RunningService& service, const std::string& tag, int count, int spacingMs,
                                 bool reference, bool& complete)
{
    return arrivalsOn(service, {kHealthy[0], kHealthy[1]}, tag, count, spacingMs, complete, false, reference);
}

// One site per repetition: the walk-ins' access times, p50 and p99 in microseconds, the slowest
// in milliseconds.
void WalkInAccess(benchmark::State& state, const char* lateFaults)
{
    const bool reference = *lateFaults == '\0';
    const std::vector<std::string> lobby = reference ? std::vector<std::string>{kHealthy[0], kHealthy[1]}
                                                     : std::vector<std::string>{kHealthy[0], kHealthy[1], kLate};
    for (auto _ : state) {
        RunningService service;
        bool complete = false;
        benchservice::Latencies times;
        if (service.ready() && !prepareSite(service, lateFaults, lobby).empty()) {
            times = arrivals(service, "A", kArrivals, kSpacingMs, reference, complete);
        }
        if (!complete) {
            state.SkipWithError("a visitor never reached the healthy controllers");
            return;
        }
        state.counters["p50_us"] = times.micros(0.50);
        state.counters["p99_us"] = times.micros(0.99);
        state.counters["slowest_ms"] = times.micros(1.0) / 1000;
    }
}

// One site per repetition: kPresent visitors on the two healthy controllers; the third (50 ms an
// answer) joins their group, and one more visitor walks in at once.
void DoorAdded(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RunningService service;
        const std::string lobby = service.ready() ? prepareSite(service, R"({"slowMs": 50})", {kHealthy[0], kHealthy[1]})
                                                  : std::string();
        if (lobby.empty()) {
            state.SkipWithError("the site could not be set up");
            return;
        }
        for (int n = 0; n < kPresent; ++n) {
            walkIn(service, uuidOf("P", n));
        }
        const auto begin = Clock::now();
        const auto present = [&service] {
            return personsOn(service, kHealthy[0]) >= kPresent && personsOn(service, kHealthy[1]) >= kPresent;
        };
        while (!present() && Clock::now() - begin < kGiveUpPresent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!present() || send(service, kVisitorManagement + "visitor/accessPointGroup/" + lobby,
                               R"({"visitAccessGroupModifyParam": {"name": "Lobby", "description": "", )"
                               R"("defaultGroup": 1, "objectModifyList": [)" +
                                   doorsOf({kHealthy[0], kHealthy[1], kLate}) + "]}}")
                                  .find("\"0-0\"") == std::string::npos) {
            state.SkipWithError("the present visitors did not arrive, or the door was not added");
            return;
        }
        state.ResumeTiming();
        bool complete = false;
        benchservice::Latencies times = arrivals(service, "N", 1, 0, false, complete);
        if (!complete) {
            state.SkipWithError("the arrival never reached the idle controllers");
            return;
        }
        state.counters["arrival_ms"] = times.micros(1.0) / 1000;
    }
}

// Waits until `done` holds, at most `patience`; whether it does.
template <class Done>
bool waitFor(const Done& done, std::chrono::seconds patience)
{
    const auto begin = Clock::now();
    while (!done() && Clock::now() - begin < patience) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// One site per repetition: the leaver on the 1-s controller alone, then kWaitingAdds walk-ins, and
// the leaver's sign-off while their adds wait.
void LeaverBehindAdds(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RunningService service;
        if (!service.ready() || prepareSite(service, R"({"slowMs": 1000})", {kLate}).empty()) {
            state.SkipWithError("the site could not be set up");
            return;
        }
        const std::string leaver = uuidOf("L", 0);
        const std::string name = "\"Walk-in " + leaver + "\"";
        const auto held = [&] {
            return fetch(service, std::string("/host/devices/") + kLate + "/contents").find(name) != std::string::npos;
        };
        walkIn(service, leaver);
        if (!waitFor(held, kGiveUp)) {
            state.SkipWithError("the leaver never reached the controller");
            return;
        }
        for (int n = 0; n < kWaitingAdds; ++n) {
            walkIn(service, uuidOf("W", n));
        }
        const auto answers = [&] {
            const std::string toTerminal = fetch(service, std::string("/host/devices/") + kTerminal + "/received");
            size_t count = 0;
            for (size_t at = toTerminal.find(leaver); at != std::string::npos; at = toTerminal.find(leaver, at + 1)) {
                ++count;
            }
            return count;
        };
        const size_t before = answers();
        state.ResumeTiming();
        walkIn(service, leaver, "signOff");
        if (!waitFor([&] { return answers() > before; }, kGiveUp)) {
            state.SkipWithError("the sign-off was not answered");
            return;
        }
        const auto answered = Clock::now();
        if (!waitFor([&] { return !held(); }, kGiveUp)) {
            state.SkipWithError("the leaver stayed on the controller");
            return;
        }
        state.counters["off_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - answered).count();
    }
}

// The 16 controllers of the rush, "R01" to "R16".
std::vector<std::string> rushControllers()
{
    std::vector<std::string> devices;
    for (int i = 1; i <= kRushControllers; ++i) {
        devices.push_back(std::string("R") + (i < 10 ? "0" : "") + std::to_string(i));
    }
    return devices;
}

// One site per repetition: 16 healthy controllers in Lobby, kRushArrivals walk-ins kRushSpacingMs
// apart.
void Rush(benchmark::State& state)
{
    const std::vector<std::string> devices = rushControllers();
    for (auto _ : state) {
        RunningService service;
        bool complete = false;
        benchservice::Latencies times;
        if (service.ready() && !prepareSite(service, "", devices, devices).empty()) {
            times = arrivalsOn(service, devices, "R", kRushArrivals, kRushSpacingMs, complete);
        }
        if (!complete) {
            state.SkipWithError("a visitor never reached every controller");
            return;
        }
        state.counters["p50_us"] = times.micros(0.50);
        state.counters["slowest_ms"] = times.micros(1.0) / 1000;
    }
}

// The three controllers of the site answer their capability queries kSilentMs late, past the
// framework's 15 s time-out: a lane with a mark waits in that first exchange, writing nothing.
bool silence(RunningService& service)
{
    const std::string faults = "{\"slowMs\": " + std::to_string(kSilentMs + 1000) + ", \"slowIn\": [\"capability\"]}";
    for (const char* device : {kHealthy[0], kHealthy[1], kLate}) {
        if (send(service, std::string("/host/devices/") + device + "/faults", faults).empty()) {
            return false;
        }
    }
    return true;
}

// One site per repetition: kBurst walk-ins sent at once, the visitors' group on three controllers
// that answer at once, or (`silent`, the reference) that answer their capability queries past the
// framework's time-out; each walk-in's time from its event to the terminal's answer.
void BurstAnswer(benchmark::State& state, bool silent)
{
    for (auto _ : state) {
        RunningService service;
        if (!service.ready() || prepareSite(service, "", {kHealthy[0], kHealthy[1], kLate}).empty() ||
            (silent && !silence(service))) {
            state.SkipWithError("the site could not be set up");
            return;
        }
        std::vector<Clock::time_point> sentAt(kBurst);
        for (int n = 0; n < kBurst; ++n) {
            sentAt[n] = Clock::now();
            walkIn(service, uuidOf("B", n));
        }
        benchservice::Latencies times;
        std::vector<bool> isAnswered(kBurst, false);
        int answered = 0;
        Clock::time_point lastAnswer;
        const auto begin = Clock::now();
        while (answered < kBurst && Clock::now() - begin < kGiveUp) {
            const std::string toTerminal = fetch(service, std::string("/host/devices/") + kTerminal + "/received");
            if (silent) {
                benchfigures::slowReference();  // within every answer this look finds
            }
            const auto now = Clock::now();
            for (int n = 0; n < kBurst; ++n) {
                if (!isAnswered[n] && toTerminal.find(uuidOf("B", n)) != std::string::npos) {
                    isAnswered[n] = true;
                    times.add(now - sentAt[n]);
                    lastAnswer = now;
                    ++answered;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (answered < kBurst) {
            state.SkipWithError("a walk-in was not answered");
            return;
        }
        if (silent && lastAnswer - sentAt[0] >= std::chrono::milliseconds(kSilentMs)) {
            state.SkipWithError("the burst outlasted the silent controllers' time-out, when their lanes write");
            return;
        }
        state.counters["p50_us"] = times.micros(0.50);
        state.counters["slowest_ms"] = times.micros(1.0) / 1000;
    }
}

// A folder with the service's user data whose database holds kOverdue visitors who are
// "registered" and overdue (no leave time). Removed with the object.
class OverdueSite {
public:
    OverdueSite()
    {
        char pattern[] = "/tmp/vs-bench-overdue-XXXXXX";
        dir_ = ::mkdtemp(pattern) != nullptr ? pattern : "";
        if (dir_.empty() || !RunningService(dir_).ready()) {
            return;
        }
        ready_ = write("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO VisitorRecord (VisitorRecordID, Name, RegisterStatus, AppointmentLeaveTime) "
                       "SELECT hex(randomblob(16)), 'Visitor ' || i, 'registered', '' FROM n",
                       {kOverdue});
    }
    ~OverdueSite()
    {
        std::error_code ignored;
        benchservice::fs::remove_all(dir_, ignored);
    }

    bool ready() const { return ready_; }
    const std::string& dir() const { return dir_; }
    // Every visitor overdue and "registered" again (after a pass that ended).
    bool reset() { return write("UPDATE VisitorRecord SET RegisterStatus = 'registered'", {}); }
    // The visitors still "registered"; -1 when the file could not be read.
    int registered()
    {
        int n = -1;
        withDatabase([&n](RowKit::CSQLite3Conn& conn) {
            RowKit::CSQLite3Recordset rows;
            conn.Execute("SELECT COUNT(*) FROM VisitorRecord WHERE RegisterStatus = 'registered'", {}, rows);
            n = rows.IsEOF() ? -1 : rows.GetInt(0);
            return true;
        });
        return n;
    }

private:
    bool write(const std::string& sql, const RowKit::CSQLite3Params& params)
    {
        return withDatabase([&](RowKit::CSQLite3Conn& conn) {
            RowKit::CSQLite3Conn::CBatch batch(conn);
            conn.Execute(sql, params);
            return batch.Commit();
        });
    }
    template <class Work>
    bool withDatabase(Work work)
    {
        std::string database;
        std::string setup;
        comm_method::CDataEncryptionConfig config;
        if (!benchservice::findUserData(dir_, database, setup) || !config.loadConfig(setup)) {
            return false;
        }
        try {
            RowKit::CSQLite3Conn conn;
            conn.Open(database, false, config.databaseKey());
            return work(conn);
        } catch (const RowKit::CSQlite3Error&) {
            return false;
        }
    }

    std::string dir_;
    bool ready_ = false;
};

bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText;
    std::string name;
    char state = 0;
    return !(stat >> pidText >> name >> state) || state == 'Z';
}

// One stop per repetition, on the one site of overdue visitors made at the first (every visitor
// "registered" again before each start).
void StopDuringStart(benchmark::State& state)
{
    static OverdueSite site;
    if (!site.ready()) {
        state.SkipWithError("the site with overdue visitors could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!site.reset()) {
            state.SkipWithError("the visitors could not be reset");
            return;
        }
        RunningService service(site.dir());
        const pid_t pid = service.servicePid();
        if (!service.ready() || pid <= 0) {
            state.SkipWithError("the service did not come up");
            return;
        }
        const auto begin = Clock::now();
        send(service, kIpcPath, R"({"method": "clientDisconnected", "data": {}})");
        if (!waitFor([&] { return processGone(pid); }, kGiveUp)) {
            state.SkipWithError("the service did not end");
            return;
        }
        state.counters["stop_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        state.counters["rolled_back"] = site.registered() == kOverdue ? 1 : 0;
        state.ResumeTiming();
    }
}

// Each repetition one site, kSiteRepetitions of them.
void asSites(benchmark::internal::Benchmark* site)
{
    site->Iterations(1)->Repetitions(benchfigures::kSiteRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The walk-in sites: the reference (the two healthy controllers alone), then the third
// controller's faults of each late case.
const std::pair<const char*, const char*> kWalkIns[] = {
    {"HealthyOnly", ""},
    {"CapabilityLate", R"({"slowMs": 16000, "slowIn": ["capability"]})"},
    {"BatchLate", R"({"slowMs": 16000, "slowIn": ["batch"]})"},
    {"OneLate", R"({"slowMs": 16000})"},
    {"OneSecond", R"({"slowMs": 1000})"},
};

void registerAll()
{
    for (const auto& [name, faults] : kWalkIns) {
        asSites(benchmark::RegisterBenchmark((std::string("WalkInAccess/") + name).c_str(), WalkInAccess, faults));
    }
    asSites(benchmark::RegisterBenchmark("DoorAdded", DoorAdded));
    asSites(benchmark::RegisterBenchmark("LeaverBehindAdds", LeaverBehindAdds));
    asSites(benchmark::RegisterBenchmark("Rush", Rush));
    asSites(benchmark::RegisterBenchmark("BurstAnswer/SilentControllers", BurstAnswer, true));
    asSites(benchmark::RegisterBenchmark("BurstAnswer/ThreeControllers", BurstAnswer, false));
    asSites(benchmark::RegisterBenchmark("StopDuringStart", StopDuringStart));
}

}  // namespace

int main(int argc, char** argv)
{
    registerAll();
    using benchfigures::atMost;
    // The references' medians (own runs pinned to two cores at load 6 to 8; no quiet figure was
    // taken): with the group on the two healthy controllers alone a visitor is on both 6.6 ms after
    // the terminal's answer (p50; most of it the looks' own pace: with a pause of 9 ms a look the
    // reference took 10.4 ms); a burst of 200 beside three silent controllers is answered at
    // p50 0.25 s (each event stored in a batch of its own, answered through the framework; 0.19 to
    // 0.41 s over ten sites).
    const benchfigures::Reference p50{{"WalkInAccess/HealthyOnly", "p50_us"}, 6600};
    std::vector<benchfigures::Figure> figures;
    for (const auto& [late, faults] : kWalkIns) {
        if (*faults == '\0') {
            continue;  // the reference
        }
        const std::string run = std::string("WalkInAccess/") + late;
        figures.push_back(benchfigures::ratio(std::string(late) + " / healthy controllers alone, p50 arrival", {run, "p50_us"}, {p50}, 1.5));
        figures.push_back(atMost(std::string(late) + ", slowest arrival", {run, "slowest_ms"}, 1000, "ms"));
    }
    figures.push_back(atMost("an arrival beside a door added under 300 visitors", {"DoorAdded", "arrival_ms"}, 1000, "ms"));
    figures.push_back(atMost("a leaver behind 20 adds, off the controller", {"LeaverBehindAdds", "off_ms"}, 3000, "ms"));
    figures.push_back(atMost("rush onto 16 controllers, p50 arrival", {"Rush", "p50_us"}, 200, "ms", 1000));
    figures.push_back(atMost("rush onto 16 controllers, slowest arrival", {"Rush", "slowest_ms"}, 1000, "ms"));
    figures.push_back(benchfigures::ratio("burst of 200, three controllers / the same three silent (p50 answer)",
                                          {"BurstAnswer/ThreeControllers", "p50_us"},
                                          {{{"BurstAnswer/SilentControllers", "p50_us"}, 250000}}, 1.2));
    figures.push_back(atMost("a stop during the start over 100,000 overdue visitors", {"StopDuringStart", "stop_ms"},
                             2000, "ms"));
    return benchfigures::run(argc, argv, figures);
}
