// An appointment added end to end: an HTTP client posts {"addAppointment": ...} with one
// appointment to framework-host's gateway, which forwards it over the IPC link to the real
// VisitorService; the service takes a code and stores the visitor record and the appointment in
// one committed batch of the encrypted database, and replies. Against it, in the same run: the
// bare ipcbridge round trip of the same body, and a bare committed SQLCipher insert of one row of
// the same 21 columns into a fresh encrypted file beside the service's database (same disk).
// Each reports requests per second and the p50 and p99 latency in microseconds; the figure is the
// gateway's p50 over the sum of the two bare p50s.
#define SQLITE_HAS_CODEC 1

#include <sqlcipher/sqlite3.h>

#include "ServiceBench.h"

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

void BareIpcBridgeRoundTrip(benchmark::State& state)
{
    benchservice::bareIpcRoundTrip(state, kAppointment, kBody);
}
BENCHMARK(BareIpcBridgeRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BareSqlCipherCommittedInsert(benchmark::State& state)
{
    // The service's folder, so that the file is on the same disk as its database.
    benchservice::RunningService service;
    const std::string path = service.dir() + "/bare-insert";
    const std::string key = "x'6b2f1c0e9a4d83b7552e0f19c6a7d4e1b08f3a62d95c7e41f0a83b6d2c9e5714'";
    sqlite3* db = nullptr;
    std::string columns;
    std::string marks;
    for (int i = 0; i < 21; ++i) {
        columns += (i == 0 ? "" : ", ") + std::string("c") + std::to_string(i) + " TEXT";
        marks += i == 0 ? "?" : ", ?";
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK ||
        sqlite3_exec(db, ("CREATE TABLE Bare (" + columns + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, ("INSERT INTO Bare VALUES (" + marks + ")").c_str(), -1, &insert, nullptr) !=
            SQLITE_OK) {
        state.SkipWithError("the bare database could not be set up");
        sqlite3_close_v2(db);
        return;
    }
    const std::string value = "0123456789ABCDEF0123456789ABCDEF";
    benchservice::Latencies latencies;
    for (auto _ : state) {
        const auto begin = benchservice::Clock::now();
        for (int i = 1; i <= 21; ++i) {
            sqlite3_bind_text(insert, i, value.c_str(), -1, SQLITE_STATIC);
        }
        const int rc = sqlite3_step(insert);  // its own committed transaction
        sqlite3_reset(insert);
        latencies.add(benchservice::Clock::now() - begin);
        if (rc != SQLITE_DONE) {
            state.SkipWithError("the insert failed");
            break;
        }
    }
    latencies.report(state, "requests_per_s");
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}
BENCHMARK(BareSqlCipherCommittedInsert)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
