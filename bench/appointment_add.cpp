// An appointment added end to end: an HTTP client posts {"addAppointment": ...} with one
// appointment to framework-host's gateway, which forwards it over the IPC link to the real
// VisitorService; the service takes a code and stores the visitor record and the appointment in
// one committed batch of the encrypted database, and replies. Against it, in the same run: the
// bare ipcbridge round trip of the same body (an in-process echo: the server's receiving thread
// answers, the client's receiving thread wakes the caller), and a bare SQLCipher commit of the same two
// rows (36 and 21 columns) with the service's cipher, write-ahead log, full sync and exclusive
// lock, in a fresh encrypted file beside the service's database (same disk): once into two plain
// tables, once into the service's own tables with their indexes. Each reports requests per second
// and the p50 and p99 latency in microseconds; the figure is the gateway's p50 over the sum of
// the bare IPC p50 and the p50 of the commit into the service's tables: the same two rows stored
// the same way, so what the figure weighs is the service's and the transport's own cost, not the
// indexes its queries need. Over the plain commit it shows that cost and the indexes' together.
// Every file it made goes with the service's scratch folder.
//
// The HTTP client keeps its connection (HTTP/1.1 keep-alive), so after the first add no request
// pays for a connection or passes the gateway's intake thread; the figure is taken from this form.
// AppointmentAddThroughGatewayNewConnectionEach is the same add with a new connection for every
// request, closed by the gateway after its reply.
//
// Where an add's time goes (scheduler trace of the whole path, busy machine): the request passes
// seven hand-overs from thread to thread (HTTP client, gateway worker, service IPC thread,
// delegate pool dispatcher, pool worker, host IPC thread, gateway worker, HTTP client) against
// the bare round trip's three, each 30-100 us on a loaded machine; and the service's
// commit writes about 17 pages, one more for each index of the two tables, where the plain commit
// writes 6: BareWalCommitIntoTheServiceSchema is that part alone.
#define SQLITE_HAS_CODEC 1

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <random>
#include <vector>

#include "ServiceBench.h"
#include "schemashift/SchemaSteps.h"

namespace {

const char kAppointment[] = "/Orbit/v1/visitorManagement/visitor/appointment";
const std::string kBody = R"({"addAppointment": {"appointmentList": [{"name": "Bench Visitor", "gender": 1,
    "phone": "13800000001", "visitExpectTime": "2026-12-16T09:30:00+08:00",
    "leaveExpectTime": "2026-12-16T18:00:00+08:00", "visitReasonID": "R1", "visitReason": "meeting",
    "receptionistID": "E7", "receptionistName": "Zhang", "receptionistDepartment": "R&D",
    "accessPointGroup": "G1", "Company": "Acme"}]}})";

void AppointmentAddThroughGateway(benchmark::State& state)
{
    benchservice::throughGateway(state, kAppointment, kBody);
}
BENCHMARK(AppointmentAddThroughGateway)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void AppointmentAddThroughGatewayNewConnectionEach(benchmark::State& state)
{
    benchservice::throughGateway(state, kAppointment, kBody, true);
}
BENCHMARK(AppointmentAddThroughGatewayNewConnectionEach)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

void BareIpcBridgeRoundTrip(benchmark::State& state)
{
    benchservice::bareIpcRoundTrip(state, kAppointment, kBody);
}
BENCHMARK(BareIpcBridgeRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Creates table `name` with `columns` text columns and prepares its insert; false when either failed.
bool bareTable(sqlite3* db, const std::string& name, int columns, sqlite3_stmt** insert)
{
    std::string names;
    std::string marks;
    for (int i = 0; i < columns; ++i) {
        names += (i == 0 ? "" : ", ") + std::string("c") + std::to_string(i) + " TEXT";
        marks += i == 0 ? "?" : ", ?";
    }
    return sqlite3_exec(db, ("CREATE TABLE " + name + " (" + names + ")").c_str(), nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES (" + marks + ")").c_str(), -1, insert,
                              nullptr) == SQLITE_OK;
}

// Binds every column of the prepared insert and runs it; true when the row was stored.
bool bareInsert(sqlite3_stmt* insert, const std::string& value)
{
    for (int i = 1; i <= sqlite3_bind_parameter_count(insert); ++i) {
        sqlite3_bind_text(insert, i, value.c_str(), -1, SQLITE_STATIC);
    }
    const int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    return rc == SQLITE_DONE;
}

// Prepares the insert of every column of table `name`, whose columns it counts; false when it failed.
bool schemaInsert(sqlite3* db, const std::string& name, sqlite3_stmt** insert)
{
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + name).c_str(), -1, &probe, nullptr) != SQLITE_OK) {
        return false;
    }
    const int columns = sqlite3_column_count(probe);
    sqlite3_finalize(probe);
    std::string marks;
    for (int i = 0; i < columns; ++i) {
        marks += i == 0 ? "?" : ", ?";
    }
    return columns > 0 && sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES (" + marks + ")").c_str(), -1,
                                             insert, nullptr) == SQLITE_OK;
}

// The two tables of the bare commit, made in the open database, with their inserts prepared.
using MakeTables = bool (*)(sqlite3* db, sqlite3_stmt** record, sqlite3_stmt** appointment);

// Two tables of 36 and 21 text columns and nothing else.
bool plainTables(sqlite3* db, sqlite3_stmt** record, sqlite3_stmt** appointment)
{
    return bareTable(db, "Record", 36, record) && bareTable(db, "Appointment", 21, appointment);
}

// The service's own schema, every table and index of it, and its VisitorRecord (36 columns) and
// Appointment (21 columns) tables.
bool serviceTables(sqlite3* db, sqlite3_stmt** record, sqlite3_stmt** appointment)
{
    const std::vector<SchemaShift::SchemaStep>* steps = SchemaShift::findSchema("VisitorManagement");
    if (steps == nullptr) {
        return false;
    }
    for (const SchemaShift::SchemaStep& step : *steps) {
        for (const std::string& statement : step) {
            if (sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                return false;
            }
        }
    }
    return schemaInsert(db, "VisitorRecord", record) && schemaInsert(db, "Appointment", appointment);
}

// What the add stores, done bare: the visitor record and the appointment in one committed
// transaction, with the service's cipher, write-ahead log, full sync and exclusive lock,
// statements prepared once, every column a value of its own per commit (so each index takes its
// entry at another place, as the service's fresh identifiers do). The file lies in the service's
// folder (same disk) and goes with it.
void bareWalCommit(benchmark::State& state, MakeTables makeTables)
{
    benchservice::RunningService service;
    const std::string path = service.dir() + "/bare-commit";
    const std::string key = "x'6b2f1c0e9a4d83b7552e0f19c6a7d4e1b08f3a62d95c7e41f0a83b6d2c9e5714'";
    sqlite3* db = nullptr;
    sqlite3_stmt* record = nullptr;
    sqlite3_stmt* appointment = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                     nullptr, nullptr) != SQLITE_OK ||
        !makeTables(db, &record, &appointment) || sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr) != SQLITE_OK) {
        state.SkipWithError("the bare database could not be set up");
    } else {
        std::mt19937_64 random(25);
        benchservice::Latencies latencies;
        for (auto _ : state) {
            char value[40];
            std::snprintf(value, sizeof value, "%016llX%016llX", static_cast<unsigned long long>(random()),
                          static_cast<unsigned long long>(random()));
            const auto start = benchservice::Clock::now();
            const bool begun = sqlite3_step(begin) == SQLITE_DONE;
            sqlite3_reset(begin);
            const bool stored = begun && bareInsert(record, value) && bareInsert(appointment, value);
            const bool committed = stored && sqlite3_step(commit) == SQLITE_DONE;
            sqlite3_reset(commit);
            latencies.add(benchservice::Clock::now() - start);
            if (!committed) {
                state.SkipWithError("the bare commit failed");
                break;
            }
        }
        latencies.report(state, "requests_per_s");
    }
    for (sqlite3_stmt* stmt : {record, appointment, begin, commit}) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
}

void BareWalCommitOfTheTwoRows(benchmark::State& state)
{
    bareWalCommit(state, plainTables);
}
BENCHMARK(BareWalCommitOfTheTwoRows)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same commit into a file with the service's tables and indexes: the part of the add that
// the schema itself costs (an index entry is one more page written and synced).
void BareWalCommitIntoTheServiceSchema(benchmark::State& state)
{
    bareWalCommit(state, serviceTables);
}
BENCHMARK(BareWalCommitIntoTheServiceSchema)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
