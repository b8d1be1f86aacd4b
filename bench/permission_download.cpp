// One visitor record's permission download to 32 simulated access-control devices against the
// same record's download to 1 device, in the same run (goal: at most 1.3). Every device answers
// each request 20 ms late, as a device on the network would; each device has a lane on a thread of
// its own, and the lanes' ledger, result and mark writes are committed together, so the figure
// (32 devices / 1 device) stays near 1. Each iteration asks for the record as a caller does and
// waits for its "downloadPermission" notification, which goes out once every lane has compared it
// (then no mark is left and the result is stored as 1). It does not ask the database meanwhile: a
// caller that reads it while the lanes work goes before them (requests first), and one asking
// thousands of times a second, as an earlier form of this wait did, held the 32 lanes back, the
// more so the more cores ran them at once (1.33 to 1.38 on six and eight cores, 1.27 to 1.30 on
// two). The counter
// commits_per_device is the connection's synced commits of one iteration over the devices
// (goal: at most 2).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "DatabaseSession/DatabaseConn.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "courier/Courier.h"
#include "host/InProcessFramework.h"
#include "host/SimulatedDevice.h"
#include "keel/Encrypt.h"
#include "Figures.h"
#include "ScratchDatabase.h"

namespace {

constexpr int kDeviceAnswerMs = 20;
constexpr int kManyDevices = 32;

bool run(const std::string& sql, const RowKit::CSQLite3Params& params = {})
{
    return Keel::CSingleton<visitorserver::CDatabaseConn>::Instance().execute(sql, params);
}

// The service's database in a scratch folder, the framework in process, and two records: "R1"
// in a group with one device, "R32" in a group with 32.
bool prepare()
{
    // Removed, with everything in it, when the program ends.
    static benchservice::ScratchDatabase scratch("x'6b2f1c0e9a4d83b7552e0f19c6a7d4e1b08f3a62d95c7e41f0a83b6d2c9e5714'",
                                                 "permission_download");
    if (!scratch.ready()) {
        return false;
    }

    auto* framework = new frameworkhost::CInProcessFramework;  // owned by the communication layer
    if (!courier::CourierInit({framework, nullptr})) {
        return false;
    }
    std::string picture;
    Keel::Encrypt::Base64Encode(picture, std::string(2048, '\x7f'));
    framework->devices.setPicture("pic://visitor", picture);
    frameworkhost::DeviceProfile profile;
    frameworkhost::deviceProfile("person-face", profile);
    const std::string slow = "{\"slowMs\": " + std::to_string(kDeviceAnswerMs) + "}";
    bool ok = true;
    for (const auto& [group, count] : {std::pair<std::string, int>{"G1", 1}, {"G32", kManyDevices}}) {
        ok = ok && run("INSERT INTO VisitAccessGroup (AccessGroupGuid, GroupName, DefaultGroup) VALUES (?, ?, 0)",
                       {group, group});
        for (int i = 0; i < count; ++i) {
            const std::string device = group + "-D" + std::to_string(i);
            framework->devices.models().add(device, profile);
            frameworkhost::setDeviceModelFaults(framework->devices.models(), device, slow);
            ok = ok && run("INSERT INTO VisitAccessGroupDoor (AccessGroupGuid, DeviceGuid, DoorNo) VALUES (?, ?, 1)",
                           {group, device});
        }
        // Each record a visitor of its own: no number shared with the other.
        ok = ok && run("INSERT INTO VisitorRecord (VisitorRecordID, EmployeeNo, Name, CardNo, RegisterStatus, "
                       "AccessGroupGuid, VisitTime, AppointmentLeaveTime, FaceImageUrl, DownloadResult) VALUES "
                       "(?, ?, 'Visitor', ?, 'registered', ?, '2021-03-01T09:00:00+08:00', "
                       "'2021-03-01T18:00:00+08:00', 'pic://visitor', 0)",
                       {"R" + group.substr(1), "10000000" + std::to_string(10 + count % 89),
                        "123456" + std::to_string(10 + count % 89), group});
    }
    return ok;
}

// The "downloadPermission" notifications of each record so far, as the framework would receive
// them: the one of an asked-for download goes out once every pair it marked has been compared.
std::mutex noticeLock;
std::condition_variable noticed;
std::map<std::string, int> notices;  // under noticeLock: how many, per record
std::map<std::string, int> lastResult;  // under noticeLock

bool prepared()
{
    static const bool ok = [] {
        if (!prepare()) {
            return false;
        }
        // The lanes on their threads; the notifications are counted.
        auto& lanes = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
        visitorserver::LaneHooks hooks = visitorserver::VisitorAccessDownloadManager::serviceHooks();
        hooks.notify = [](const std::string& record, int result) {
            std::lock_guard<std::mutex> lock(noticeLock);
            ++notices[record];
            lastResult[record] = result;
            noticed.notify_all();
        };
        lanes.setHooks(hooks);
        lanes.start();
        return true;
    }();
    return ok;
}

int resultOf(const std::string& record)
{
    RowKit::CSQLite3Recordset rows;
    if (!visitorserver::database().execute("SELECT DownloadResult FROM VisitorRecord WHERE VisitorRecordID = ?",
                                           {record}, rows)) {
        return -1;
    }
    return rows.GetInt(0);
}

bool compared(const std::string& record)
{
    bool marked = true;
    return resultOf(record) == 1 &&
           visitorserver::database().returnsAny(marked, "SELECT 1 FROM PermissionMark WHERE VisitorRecordID = ?",
                                                {record}) &&
           !marked;
}

void Download(benchmark::State& state, const std::string& record, int devices)
{
    if (!prepared()) {
        state.SkipWithError("set-up failed");
        return;
    }
    const uint64_t commitsBefore = visitorserver::database().Commits();
    for (auto _ : state) {
        if (record == "R1") {
            benchfigures::slowReference();
        }
        // Nothing held yet: every lane of the record sends the whole add.
        if (!run("DELETE FROM PermissionLedger WHERE VisitorRecordID = ?", {record}) ||
            !run("UPDATE VisitorRecord SET DownloadResult = 0 WHERE VisitorRecordID = ?", {record})) {
            state.SkipWithError("the record could not be reset");
            break;
        }
        int seen = 0;
        {
            std::lock_guard<std::mutex> lock(noticeLock);
            seen = notices[record];
        }
        if (!Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().addDownload(record,
                                                                                            visitorserver::CMD_ADD)) {
            state.SkipWithError("the marks were not written");
            break;
        }
        std::unique_lock<std::mutex> lock(noticeLock);
        noticed.wait(lock, [&] { return notices[record] > seen; });
        lock.unlock();
        if (!compared(record)) {
            state.SkipWithError("notified before every lane had compared the record");
            break;
        }
    }
    state.counters["commits_per_device"] =
        static_cast<double>(visitorserver::database().Commits() - commitsBefore) / state.iterations() / devices;
}

}  // namespace

BENCHMARK_CAPTURE(Download, OneDevice, std::string("R1"), 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Download, ThirtyTwoDevices, std::string("R32"), kManyDevices)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One device answers each request 20 ms late: a download to it (the capabilities known: the
// deletes and adds of person, card and face, each one request) takes 126 ms (the median) on a
// quiet machine of this class pinned to two cores, nearly all of it those waits.
int main(int argc, char** argv)
{
    const int status = benchfigures::run(
        argc, argv,
        {benchfigures::ratio("32 devices / 1 device", {"Download/ThirtyTwoDevices", ""},
                             {{{"Download/OneDevice", ""}, 126000}}, 1.3),
         benchfigures::atMost("synced commits a device, 32 devices", {"Download/ThirtyTwoDevices", "commits_per_device"},
                              2)});
    auto& lanes = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    lanes.stop();  // before the transport and the database go
    lanes.release();
    return status;
}
