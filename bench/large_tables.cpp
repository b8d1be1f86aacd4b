// The service's reads over large tables, at 10,000 and at 100,000 appointments and visitor records
// (one database, grown from the first size to the second between the two rounds), each figure at
// both sizes side by side:
// - ListAllAppointments: the list-all route (CAppointmentLogic::queryAppointment), the reply text
//   written, or refused as too large for one reply frame (refused_too_large 1);
// - VisitorRecordPage: the visitor-record page route with the body of bench/visitor_record_page;
// - SearchFirstBatch: the terminal search's reads before its first answer (the count and the first
//   1001 rows), every match found; peak_rss_MB is the process's peak resident memory while the
//   whole search is read batch by batch (the peak is reset before it), page cache included;
// - StartupOverduePass: the overdue query of the start-up check-out, which a first request waits
//   behind;
// - FirstPageAfterOpen: the connection closed and opened again (its page cache empty, as after a
//   start), then one visitor-record page.
// BareSqlCipherScan reads every column of every visitor record with the bare engine, for scale.
// Everything lives in a scratch folder that goes when the program ends.
#define SQLITE_HAS_CODEC 1

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/VisitAccessGroupSession.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/VisitorRecordLogic.h"
#include "keel/GuidUtil.h"
#include "ScratchDatabase.h"
#include "ServiceConnectionAside.h"
#include "SizesSideBySide.h"

namespace {

using namespace visitorserver;

const std::string kKey = "x'6b2f1c0e9a4d83b7552e0f19c6a7d4e1b08f3a62d95c7e41f0a83b6d2c9e5714'";
const char* const kStatuses[] = {"notRegister", "registered", "signOff", "overdueNotRegister"};
const std::string kPageBody = R"({"queryVisitorRecordCondition": {"name": "Visitor 1", "State": "registered",
    "visitBeginTime": "2026-11-01T00:00:00+08:00", "visitEndTime": "2026-11-30T23:59:59+08:00",
    "pageNo": 5, "pageSize": 20}})";

CDatabaseConn& database()
{
    return Keel::CSingleton<CDatabaseConn>::Instance();
}

// The service's database in a throw-away folder, as start-up makes it; grows to the size asked.
class Tables {
public:
    static Tables& instance()
    {
        static Tables tables;
        return tables;
    }

    // True when the tables hold `rows` appointments and visitor records (adding the missing ones).
    bool holdRows(int rows)
    {
        if (!ready_ || rows < stored_) {
            return false;
        }
        bool stored = CDatabaseConn::runBatch([&] {
            for (int i = stored_; i < rows; ++i) {
                if (!VisitorRecordSession::insert(record(i)) || !AppointmentSession::insert(appointment(i))) {
                    return false;
                }
            }
            return true;
        });
        if (stored) {
            stored_ = rows;
            stored = database().Checkpoint();
        }
        return stored;
    }
    const std::string& path() const { return database_.path(); }

private:
    Tables() : database_(kKey, "vs-bench-large")
    {
        if (!database_.ready()) {
            return;
        }
        bool groups = true;
        for (const char* group : {"G1", "G2"}) {
            VisitAccessGroupInfo info;
            info.AccessGroupGuid = group;
            info.GroupName = std::string("Group ") + group;
            groups = VisitAccessGroupSession::insert(info) && groups;
        }
        ready_ = groups && database().execute("INSERT INTO VisitReason (VisitReasonID, Name) VALUES ('R1', 'meeting')");
    }

    static VisitorRecordInfo record(int i)
    {
        VisitorRecordInfo row;
        row.VisitorRecordID = Keel::GuidUtil::CreateGuid();
        row.Uuid = Keel::GuidUtil::CreateGuid();
        row.Name = "Visitor " + std::to_string(i);
        row.Phone = "138" + std::to_string(10000000 + i);
        row.RegisterStatus = kStatuses[i % 4];
        const int day = 1 + i % 28;
        row.VisitTime = std::string(i % 3 != 2 ? "2026-11-" : "2026-12-") + (day < 10 ? "0" : "") +
                        std::to_string(day) + "T09:30:00+08:00";
        row.AppointmentVisitTime = row.VisitTime;
        row.AppointmentLeaveTime = "2027-12-31T18:00:00+08:00";  // none is overdue
        row.AccessGroupGuid = "G1;G2";
        row.CardNo = std::to_string(1000000000 + i);
        row.Company = "Acme Corporation";
        row.Remark = std::string(200, 'r');
        row.UpdateTime = row.VisitTime;
        row.ORCodeEnabled = 1;
        return row;
    }

    static AppointmentInfo appointment(int i)
    {
        AppointmentInfo row;
        row.AppointmentID = Keel::GuidUtil::CreateGuid();
        row.Name = "Visitor " + std::to_string(i);
        row.Phone = "138" + std::to_string(10000000 + i);
        row.VisitExpectTime = "2026-12-16T09:30:00+08:00";
        row.LeaveExpectTime = "2026-12-16T18:00:00+08:00";
        row.VisitReasonID = "R1";
        row.VisitReason = "meeting";
        row.AccessPointGroupID = "G1;G2";
        row.Company = "Acme Corporation";
        row.Remark = std::string(200, 'r');
        row.AuthCode = std::to_string(1000 + i % 9000);
        return row;
    }

    benchservice::ScratchDatabase database_;
    bool ready_ = false;
    int stored_ = 0;
};

bool prepare(benchmark::State& state)
{
    if (!Tables::instance().holdRows(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the rows were not stored");
        return false;
    }
    return true;
}

// The process's peak resident memory in MiB (VmHWM), and its reset to what is resident now.
double peakRssMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void ListAllAppointments(benchmark::State& state)
{
    if (!prepare(state)) {
        return;
    }
    auto& logic = Keel::CSingleton<CAppointmentLogic>::Instance();
    size_t bytes = 0;
    bool refused = false;
    for (auto _ : state) {
        std::string reply;
        logic.queryAppointment(reply);
        bytes = reply.size();
        refused = reply.find("\"31-9\"") != std::string::npos;  // too large for one reply frame
        if (!refused && reply.find("\"0-0\"") == std::string::npos) {
            state.SkipWithError("the list was not answered");
            break;
        }
    }
    state.counters["reply_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["refused_too_large"] = refused ? 1 : 0;
}

void VisitorRecordPage(benchmark::State& state)
{
    if (!prepare(state)) {
        return;
    }
    auto& logic = Keel::CSingleton<CVisitorRecordLogic>::Instance();
    for (auto _ : state) {
        std::string reply;
        logic.queryVisitorRecord(reply, kPageBody);
        if (reply.find("\"0-0\"") == std::string::npos) {
            state.SkipWithError("the page was not answered");
            break;
        }
    }
}

// A terminal's search with `everyone` as its condition: the ids of the set and the first 1000 rows.
void searchFirstBatch(benchmark::State& state, const VisitorSearchCondition& everyone)
{
    if (!prepare(state)) {
        return;
    }
    for (auto _ : state) {
        std::vector<int64_t> ids;
        std::vector<VisitorRecordInfo> rows;
        std::vector<int64_t> positions;
        if (!VisitorRecordSession::searchIds(ids, everyone) || static_cast<int64_t>(ids.size()) != state.range(0) ||
            !VisitorRecordSession::searchRows(rows, positions, std::vector<int64_t>(ids.begin(), ids.begin() + 1000))) {
            state.SkipWithError("the search did not read");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
    // The whole search, batch by batch, for its peak memory.
    resetPeakRss();
    std::vector<int64_t> ids;
    if (VisitorRecordSession::searchIds(ids, everyone)) {
        for (size_t from = 0; from < ids.size(); from += 1000) {
            std::vector<VisitorRecordInfo> rows;
            std::vector<int64_t> positions;
            const size_t to = std::min(ids.size(), from + 1000);
            if (!VisitorRecordSession::searchRows(rows, positions, std::vector<int64_t>(ids.begin() + from, ids.begin() + to))) {
                break;
            }
        }
    }
    state.counters["peak_rss_MB"] = peakRssMiB();
}

void SearchFirstBatch(benchmark::State& state)
{
    searchFirstBatch(state, VisitorSearchCondition());
}

// The same naming the four statuses the rows hold, as a real terminal's search does.
void SearchFourStatusesFirstBatch(benchmark::State& state)
{
    VisitorSearchCondition fourStatuses;
    fourStatuses.registerStatus.assign(std::begin(kStatuses), std::end(kStatuses));
    searchFirstBatch(state, fourStatuses);
}

void StartupOverduePass(benchmark::State& state)
{
    if (!prepare(state)) {
        return;
    }
    for (auto _ : state) {
        OverdueVisitorList overdue;
        if (!VisitorRecordSession::queryOverdue(overdue, "2026-12-16T00:00:00+08:00")) {
            state.SkipWithError("the overdue visitors could not be read");
            break;
        }
        benchmark::DoNotOptimize(overdue);
    }
}

void FirstPageAfterOpen(benchmark::State& state)
{
    if (!prepare(state)) {
        return;
    }
    auto& logic = Keel::CSingleton<CVisitorRecordLogic>::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        database().Close();
        database().Open(Tables::instance().path(), false, std::string());
        if (!database().execute("PRAGMA cache_size = -" + std::to_string(CDatabaseConn::cacheKiBForFile(Tables::instance().path())))) {
            state.SkipWithError("the page cache could not be set");
            break;
        }
        state.ResumeTiming();
        std::string reply;
        logic.queryVisitorRecord(reply, kPageBody);
        if (reply.find("\"0-0\"") == std::string::npos) {
            state.SkipWithError("the page was not answered");
            break;
        }
    }
}

void BareSqlCipherScan(benchmark::State& state)
{
    if (!prepare(state)) {
        return;
    }
    const benchservice::ServiceConnectionAside aside(Tables::instance().path());
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(Tables::instance().path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, kKey.data(), static_cast<int>(kKey.size())) != SQLITE_OK ||
        sqlite3_exec(db, ("PRAGMA cache_size = -" + std::to_string(CDatabaseConn::cacheKiBForFile(Tables::instance().path()))).c_str(), nullptr,
                     nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT * FROM VisitorRecord", -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError("the database did not open");
    } else {
        for (auto _ : state) {
            size_t bytes = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
                    bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, column));
                }
            }
            sqlite3_reset(stmt);
            benchmark::DoNotOptimize(bytes);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

// Every figure at the first size, then every figure at the second: the tables only grow.
void registerAt(int rows)
{
    const auto add = [rows](const char* name, void (*run)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, run)->Arg(rows)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    add("ListAllAppointments", ListAllAppointments);
    add("VisitorRecordPage", VisitorRecordPage);
    add("SearchFirstBatch", SearchFirstBatch);
    add("SearchFourStatusesFirstBatch", SearchFourStatusesFirstBatch);
    add("StartupOverduePass", StartupOverduePass);
    add("FirstPageAfterOpen", FirstPageAfterOpen);
    add("BareSqlCipherScan", BareSqlCipherScan);
}

}  // namespace

int main(int argc, char** argv)
{
    return benchsizes::runAtSizes(argc, argv, {10000, 100000}, registerAt);
}
