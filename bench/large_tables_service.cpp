// The large-table figures end to end: framework-host with the real VisitorService, started on a
// database that holds 10,000 and then 100,000 appointments and visitor records (both sizes in one
// run, side by side). The rows are written straight into the encrypted file between two starts
// of the service (one statement per table), so that making 100,000 of them takes seconds.
// - FirstPageAfterStart: the service started anew on the file (the page is timed, not the start):
//   its first request, a visitor-record page with the body of bench/visitor_record_page;
// - ListAllAppointments: the list-all route, answered ("0-0") or refused as too large for one
//   reply frame ("31-9", refused_too_large 1);
// - VisitorRecordPage: the same visitor-record page, over and over;
// - ListAllThatFits: the list-all route on appointments whose list fits one reply frame, with the
//   service's memory at its peak and after, against the service idle;
// - VisitTimeRangePage, LeaveTimeRangePage: a visitor-record page filtered by a time range alone;
// - FourStatusSearch: a terminal's search naming the four statuses the rows hold, whole;
// - TerminalSearchFirstBatch: a visitor terminal's search for every visitor (event 1604 through the
//   host's notification), until the terminal has its first answer of 1000 visitors, once the
//   service's start-up is over.
// service_peak_RSS_MB is VisitorService's peak resident memory (VmHWM) after the benchmark, page
// cache included. Each size's folder goes when the program ends.
// The goals, at each size, are figures (bench/Figures.h): the first request after a start within
// 200 ms; list-all answered or refused within 2 s, and on rows that fit one frame answered within
// 2 s with the service's peak beyond idle at most 2 times the reply and within 64 MB of idle
// afterwards; a visitor-record page, and a page of a time range, within 50 ms; the terminal's
// search to its first answer within 200 ms, with the service's peak within 150 MB over the whole
// search; the four-status search's first answer within 200 ms, and the whole at 100,000 at most 10
// times the same at 10,000.
#include <fstream>
#include <memory>
#include <string>

#include "CommonMethod/DataEncryptionConfig.h"
#include "Figures.h"
#include "ServiceBench.h"
#include "rowkit/SQLite3Conn.h"

namespace {

using benchservice::Clock;
using benchservice::RunningService;

const char kAppointment[] = "/Orbit/v1/visitorManagement/visitor/appointment";
const char kVisitorRecord[] = "/Orbit/v1/visitorManagement/visitor/visitorRecord";
const std::string kPageBody = R"({"queryVisitorRecordCondition": {"name": "Visitor 1", "State": "registered",
    "visitBeginTime": "2026-11-01T00:00:00+08:00", "visitEndTime": "2026-11-30T23:59:59+08:00",
    "pageNo": 5, "pageSize": 20}})";

// `rows` rows numbered from `first`, of the same make as bench/large_tables' rows.
const char kRecords[] =
    "WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
    "INSERT INTO VisitorRecord (VisitorRecordID, Uuid, Name, Phone, RegisterStatus, VisitTime, LeaveTime, "
    "AppointmentVisitTime, AppointmentLeaveTime, AccessGroupGuid, CardNo, Company, Remark, UpdateTime, "
    "ORCodeEnabled, State, Gender, DownloadResult, ImageSize) "
    "SELECT hex(randomblob(16)), hex(randomblob(16)), 'Visitor ' || i, '138' || (10000000 + i), "
    "CASE i % 4 WHEN 0 THEN 'notRegister' WHEN 1 THEN 'registered' WHEN 2 THEN 'signOff' "
    "ELSE 'overdueNotRegister' END, t, replace(t, 'T09:30', 'T18:00'), t, '2027-12-31T18:00:00+08:00', 'G1;G2', 1000000000 + i, "
    "'Acme Corporation', printf('%.200c', 'r'), t, 1, 0, 0, 0, 0 "
    "FROM (SELECT i, CASE WHEN i % 3 != 2 THEN '2026-11-' ELSE '2026-12-' END || printf('%02d', 1 + i % 28) || "
    "'T09:30:00+08:00' AS t FROM n)";
const char kAppointments[] =
    "WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
    "INSERT INTO Appointment (AppointmentID, Name, Phone, VisitExpectTime, LeaveExpectTime, VisitReasonID, "
    "VisitReason, AccessPointGroupID, Company, Remark, AuthCode, Gender, AccompanyingPersonnelNumber, "
    "IdentityType) "
    "SELECT hex(randomblob(16)), 'Visitor ' || i, '138' || (10000000 + i), '2026-12-16T09:30:00+08:00', "
    "'2026-12-16T18:00:00+08:00', 'R1', 'meeting', 'G1;G2', 'Acme Corporation', printf('%.*c', ?, 'r'), "
    "printf('%04d', i % 10000), 0, 0, 0 FROM n";

// A folder with the service's user data whose database holds `rows` appointments and visitor
// records: the service makes the database and its set-up file at a first start, then the rows
// are written into the file. Removed with the object.
class Installation {
public:
    // `remark` characters in each appointment's remark: at 100,000 rows, 200 make the list of all
    // appointments too large for one reply frame, 100 let it fit.
    explicit Installation(int rows, int remark = 200)
    {
        char pattern[] = "/tmp/vs-bench-large-XXXXXX";
        dir_ = ::mkdtemp(pattern) != nullptr ? pattern : "";
        if (dir_.empty() || !RunningService(dir_).ready()) {
            return;
        }
        std::string database;
        std::string setup;
        comm_method::CDataEncryptionConfig config;
        if (!benchservice::findUserData(dir_, database, setup) || !config.loadConfig(setup)) {
            return;
        }
        try {
            RowKit::CSQLite3Conn conn;
            conn.Open(database, false, config.databaseKey());
            RowKit::CSQLite3Conn::CBatch batch(conn);
            conn.Execute("INSERT INTO VisitAccessGroup (AccessGroupGuid, GroupName, DefaultGroup) VALUES "
                         "('G1', 'Group G1', 0), ('G2', 'Group G2', 0)");
            conn.Execute("INSERT INTO VisitReason (VisitReasonID, Name) VALUES ('R1', 'meeting')");
            conn.Execute(kRecords, {0, rows});
            conn.Execute(kAppointments, {0, rows, remark});
            ready_ = batch.Commit();
        } catch (const RowKit::CSQlite3Error&) {
            ready_ = false;
        }
    }
    ~Installation()
    {
        std::error_code ignored;
        benchservice::fs::remove_all(dir_, ignored);
    }

    bool ready() const { return ready_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    bool ready_ = false;
};

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;

Installation& installation(int rows)
{
    static Installation ten(kSmall);
    static Installation hundred(kLarge);
    return rows == kSmall ? ten : hundred;
}

// The same rows with appointments whose whole list fits one reply frame at both sizes.
Installation& fittingInstallation(int rows)
{
    static Installation ten(kSmall, 100);
    static Installation hundred(kLarge, 100);
    return rows == kSmall ? ten : hundred;
}

// The reply code of a POST_GET of `url` with `body`; "" without a reply.
std::string get(RunningService& service, const char* url, const std::string& body, size_t* bytes = nullptr)
{
    httplib::Headers headers = service.headers();
    headers.emplace("X-Method", "POST_GET");
    const httplib::Result result = service.client().Post(url, headers, body, "application/json");
    if (!result || result->status != 200) {
        return std::string();
    }
    if (bytes != nullptr) {
        *bytes = result->body.size();
    }
    const size_t at = result->body.find("\"code\"");
    const size_t open = result->body.find('"', result->body.find(':', at) + 1);
    return at == std::string::npos ? std::string() : result->body.substr(open + 1, result->body.find('"', open + 1) - open - 1);
}

// A size line of the service's /proc status ("VmHWM:" its peak resident memory, "VmRSS:" the
// resident memory now), in MiB.
double statusMiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(field.size())) / 1024.0;
        }
    }
    return 0.0;
}

double peakRssMiB(pid_t pid)
{
    return statusMiB(pid, "VmHWM:");
}

// Starts the service's peak resident memory anew from what it holds now.
void resetPeakRss(pid_t pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// The service on the installation of state.range(0) rows; nullptr (the benchmark skipped) when
// it is not up.
std::unique_ptr<RunningService> start(benchmark::State& state, Installation& rows)
{
    auto service = rows.ready() ? std::make_unique<RunningService>(rows.dir()) : nullptr;
    if (service == nullptr || !service->ready()) {
        state.SkipWithError("the installation or the service is not ready");
        return nullptr;
    }
    return service;
}

std::unique_ptr<RunningService> start(benchmark::State& state)
{
    return start(state, installation(static_cast<int>(state.range(0))));
}

void FirstPageAfterStart(benchmark::State& state)
{
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto service = start(state);
        state.ResumeTiming();
        if (service == nullptr || get(*service, kVisitorRecord, kPageBody) != "0-0") {
            state.SkipWithError("the page was not answered");
            break;
        }
        state.PauseTiming();
        peak = std::max(peak, peakRssMiB(service->servicePid()));
        service.reset();
        state.ResumeTiming();
    }
    state.counters["service_peak_RSS_MB"] = peak;
}

void ListAllAppointments(benchmark::State& state)
{
    auto service = start(state);
    if (service == nullptr) {
        return;
    }
    size_t bytes = 0;
    bool refused = false;
    for (auto _ : state) {
        const std::string code = get(*service, kAppointment, "", &bytes);
        refused = code == "31-9";
        if (code != "0-0" && !refused) {
            state.SkipWithError("the list was neither answered nor refused");
            break;
        }
    }
    state.counters["reply_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["refused_too_large"] = refused ? 1 : 0;
    state.counters["service_peak_RSS_MB"] = peakRssMiB(service->servicePid());
}

// The list-all route on appointments whose list fits one reply frame. Its memory is weighed
// against the service idle once a first list has filled the page cache: peak_over_idle_per_reply
// is (peak - idle) / reply, rss_after_minus_idle_MB what it still holds after the last list.
void ListAllThatFits(benchmark::State& state)
{
    auto service = start(state, fittingInstallation(static_cast<int>(state.range(0))));
    size_t bytes = 0;
    if (service == nullptr || get(*service, kAppointment, "", &bytes) != "0-0") {
        state.SkipWithError("the list was not answered");
        return;
    }
    const pid_t pid = service->servicePid();
    const double idle = statusMiB(pid, "VmRSS:");
    resetPeakRss(pid);
    for (auto _ : state) {
        if (get(*service, kAppointment, "", &bytes) != "0-0") {
            state.SkipWithError("the list was not answered");
            break;
        }
    }
    const double reply = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["reply_MB"] = reply;
    state.counters["idle_RSS_MB"] = idle;
    state.counters["peak_over_idle_per_reply"] = (peakRssMiB(pid) - idle) / reply;
    state.counters["rss_after_minus_idle_MB"] = statusMiB(pid, "VmRSS:") - idle;
}

// A page of the visitor records filtered by a time range alone: the visit times of November, or
// the leave times of the first week of November (`kind` 0 and 1).
const std::string kVisitRangeBody = R"({"queryVisitorRecordCondition": {"State": "All",
    "visitBeginTime": "2026-11-01T00:00:00+08:00", "visitEndTime": "2026-11-30T23:59:59+08:00",
    "pageNo": 5, "pageSize": 20}})";
const std::string kLeaveRangeBody = R"({"queryVisitorRecordCondition": {"State": "All",
    "leaveBeginTime": "2026-11-01T00:00:00+08:00", "leaveEndTime": "2026-11-07T23:59:59+08:00",
    "pageNo": 5, "pageSize": 20}})";

// The visitor-record page with `body`, over and over.
void pageOver(benchmark::State& state, const std::string& body)
{
    auto service = start(state);
    if (service == nullptr) {
        return;
    }
    for (auto _ : state) {
        if (get(*service, kVisitorRecord, body) != "0-0") {
            state.SkipWithError("the page was not answered");
            break;
        }
    }
    state.counters["service_peak_RSS_MB"] = peakRssMiB(service->servicePid());
}

void VisitTimeRangePage(benchmark::State& state)
{
    pageOver(state, kVisitRangeBody);
}

void LeaveTimeRangePage(benchmark::State& state)
{
    pageOver(state, kLeaveRangeBody);
}

void VisitorRecordPage(benchmark::State& state)
{
    pageOver(state, kPageBody);
}

// The visitor terminals the searches come from, as framework-host simulates them: each takes
// every answer it is sent (`answers` of them) and keeps them. A terminal of its own for the search
// that waits out the start-up (below), one for the timed search.
const char kFirstTerminal[] = "VT0";
const char kTerminal[] = "VT1";

bool post(RunningService& service, const std::string& path, const std::string& body)
{
    const httplib::Result result = service.client().Post(path, service.headers(), body, "application/json");
    return result && result->status == 200;
}

bool setUpTerminal(RunningService& service, const std::string& terminal, int answers)
{
    const std::string reply = R"({"data": {"dagPassThroughRsp": {"outBuffer": "OK"}}})";
    std::string replies;
    for (int i = 0; i < answers; ++i) {
        replies += (i == 0 ? "" : ",") + reply;
    }
    return post(service, "/host/devices/" + terminal + "/script",
                R"({"command": 11002, "replies": [)" + replies + "]}") &&
           post(service, "/host/devices/" + terminal + "/listing",
                R"({"deviceCategory": 108, "loginIp": "10.0.0.80", "loginPort": 8000})");
}

// The notification of terminal `terminal`'s search (event 1604), for every visitor, or with
// `authCode` for the visitors of that code only.
std::string searchEvent(const std::string& terminal, const std::string& authCode = std::string(),
                        bool fourStatuses = false)
{
    std::string filter = authCode.empty() ? "" : R"(, \"authCode\": \")" + authCode + R"(\")";
    if (fourStatuses) {
        filter += R"(, \"registerStatus\": [\"notRegister\", \"registered\", \"signOff\", \"overdueNotRegister\"])";
    }
    return R"({"type": "alarmMessage", "data": {"alarmContent": {"eventType": 1604, "deviceGuid": ")" + terminal +
           R"(", "detail": "{\"VisitorInfoSearchEvent\": {\"searchID\": \"S1\")" + filter + R"(}}"}}})";
}

// How many search answers (command 11002) terminal `terminal` has received.
size_t searchAnswers(RunningService& service, const std::string& terminal)
{
    const httplib::Result result = service.client().Get("/host/devices/" + terminal + "/received", service.headers());
    size_t count = 0;
    if (result && result->status == 200) {
        for (size_t at = result->body.find("\"command\""); at != std::string::npos;
             at = result->body.find("\"command\"", at + 1)) {
            const size_t value = result->body.find_first_of("0123456789", at);
            count += value != std::string::npos && result->body.compare(value, 5, "11002") == 0;
        }
    }
    return count;
}

// Waits (at most until `end`) until terminal `terminal` has `answers` search answers, looking
// every `pause`; false when they did not all come.
bool awaitAnswers(RunningService& service, const std::string& terminal, size_t answers, Clock::time_point end,
                  std::chrono::milliseconds pause)
{
    while (searchAnswers(service, terminal) < answers) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// A service started anew for a timed search, terminal kTerminal ready to take `answers` answers,
// once its start-up is over (see TerminalSearchFirstBatch); nullptr (the benchmark skipped) when
// it is not.
std::unique_ptr<RunningService> searchReady(benchmark::State& state, size_t answers, Clock::time_point end)
{
    auto service = start(state);
    if (service == nullptr || !setUpTerminal(*service, kFirstTerminal, 1) ||
        !setUpTerminal(*service, kTerminal, static_cast<int>(answers)) ||
        !post(*service, "/host/notify", searchEvent(kFirstTerminal, "no such code")) ||
        !awaitAnswers(*service, kFirstTerminal, 1, end, std::chrono::milliseconds(1))) {
        state.SkipWithError("the terminals were not set up");
        return nullptr;
    }
    return service;
}

// The terminal's search for every visitor (event 1604): the time until its first answer (1000
// visitors) reaches the terminal. Each search runs on a service and host of their own, as a
// search at a site meets the service: with its start-up done. At 100,000 visitors the start-up's
// check-out pass reads the status index for some 40 ms, a part at a time, and a request meanwhile
// takes turns with it, which FirstPageAfterStart shows; so before the timed search another
// terminal searches for a code that no visitor has, which reads only the code index. The visitor
// table's pages are as cold for the timed search as right after start.
// service_peak_RSS_MB is the highest of the service's peaks once its whole search was answered
// (one answer per 1000 visitors, each waited for by the service).
void TerminalSearchFirstBatch(benchmark::State& state)
{
    const size_t batches = static_cast<size_t>(state.range(0) / 1000 + 1);
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto end = Clock::now() + std::chrono::seconds(60);
        auto service = searchReady(state, batches, end);
        if (service == nullptr) {
            break;
        }
        state.ResumeTiming();
        if (!post(*service, "/host/notify", searchEvent(kTerminal)) ||
            !awaitAnswers(*service, kTerminal, 1, end, std::chrono::milliseconds(1))) {
            state.SkipWithError("the search was not answered");
            break;
        }
        state.PauseTiming();
        if (!awaitAnswers(*service, kTerminal, batches - 1, end, std::chrono::milliseconds(100))) {
            state.SkipWithError("the search was not answered whole");
            break;
        }
        peak = std::max(peak, peakRssMiB(service->servicePid()));
        service.reset();
        state.ResumeTiming();
    }
    state.counters["service_peak_RSS_MB"] = peak;
}

// A terminal's search that names the four statuses the rows hold (every visitor matches), as a
// real terminal's does: the time until the whole search reached the terminal, first_batch_s the
// mean time until its first answer. Started as TerminalSearchFirstBatch's search is; at 10,000 the
// figures' reference.
void FourStatusSearch(benchmark::State& state)
{
    const size_t batches = static_cast<size_t>(state.range(0) / 1000);
    double first = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto end = Clock::now() + std::chrono::seconds(120);
        auto service = searchReady(state, batches, end);
        if (service == nullptr) {
            break;
        }
        state.ResumeTiming();
        const auto begin = Clock::now();
        if (state.range(0) == kSmall) {
            benchfigures::slowReference();
        }
        if (!post(*service, "/host/notify", searchEvent(kTerminal, std::string(), true)) ||
            !awaitAnswers(*service, kTerminal, 1, end, std::chrono::milliseconds(1))) {
            state.SkipWithError("the search was not answered");
            break;
        }
        first += std::chrono::duration<double>(Clock::now() - begin).count();
        if (!awaitAnswers(*service, kTerminal, batches, end, std::chrono::milliseconds(20))) {
            state.SkipWithError("the search was not answered whole");
            break;
        }
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
    state.counters["first_batch_s"] = first / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void registerAt(int rows)
{
    const auto add = [rows](const char* name, void (*run)(benchmark::State&), int iterations) {
        benchmark::RegisterBenchmark(name, run)
            ->Arg(rows)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    };
    add("FirstPageAfterStart", FirstPageAfterStart, 3);
    add("ListAllAppointments", ListAllAppointments, 3);
    add("VisitorRecordPage", VisitorRecordPage, 30);
    add("TerminalSearchFirstBatch", TerminalSearchFirstBatch, 3);
    add("FourStatusSearch", FourStatusSearch, 3);
    add("ListAllThatFits", ListAllThatFits, 3);
    add("VisitTimeRangePage", VisitTimeRangePage, 30);
    add("LeaveTimeRangePage", LeaveTimeRangePage, 30);
}

}  // namespace

// The reference of the one ratio: the four-status search at 10,000, whole, 0.35 s (the middle of
// 0.33 to 0.37 s on a machine at load 1, docs/database.md).
int main(int argc, char** argv)
{
    // Every benchmark at the first size, then every one at the second: the sizes side by side.
    for (const int rows : {kSmall, kLarge}) {
        registerAt(rows);
    }
    using benchfigures::atMost;
    std::vector<benchfigures::Figure> figures;
    for (const auto& [rows, shown] : {std::pair<int, const char*>{kSmall, "10,000"}, {kLarge, "100,000"}}) {
        const std::string at = "/" + std::to_string(rows);
        const std::string size = std::string(" at ") + shown;
        figures.push_back(atMost("first request after a start" + size, {"FirstPageAfterStart" + at, ""}, 200, "ms", 1000));
        figures.push_back(atMost("list-all, answered or refused" + size, {"ListAllAppointments" + at, ""}, 2000, "ms", 1000));
        figures.push_back(atMost("visitor-record page" + size, {"VisitorRecordPage" + at, ""}, 50, "ms", 1000));
        figures.push_back(atMost("terminal search, first answer" + size, {"TerminalSearchFirstBatch" + at, ""}, 200, "ms",
                                 1000));
        figures.push_back(atMost("terminal search, the service's peak" + size,
                                 {"TerminalSearchFirstBatch" + at, "service_peak_RSS_MB"}, 150, "MB"));
        figures.push_back(atMost("list-all that fits one frame" + size, {"ListAllThatFits" + at, ""}, 2000, "ms", 1000));
        figures.push_back(atMost("list-all that fits, the service's peak beyond idle / the reply" + size,
                                 {"ListAllThatFits" + at, "peak_over_idle_per_reply"}, 2));
        figures.push_back(atMost("list-all that fits, held beyond idle afterwards" + size,
                                 {"ListAllThatFits" + at, "rss_after_minus_idle_MB"}, 64, "MB"));
        figures.push_back(atMost("visit-time range page" + size, {"VisitTimeRangePage" + at, ""}, 50, "ms", 1000));
        figures.push_back(atMost("leave-time range page" + size, {"LeaveTimeRangePage" + at, ""}, 50, "ms", 1000));
        figures.push_back(atMost("four-status search, first answer" + size, {"FourStatusSearch" + at, "first_batch_s"},
                                 0.2, "s"));
    }
    figures.push_back(benchfigures::ratio("four-status search, whole, 100,000 / 10,000",
                                          {"FourStatusSearch/" + std::to_string(kLarge), ""},
                                          {{{"FourStatusSearch/" + std::to_string(kSmall), ""}, 350000}}, 10));
    return benchfigures::run(argc, argv, figures);
}
