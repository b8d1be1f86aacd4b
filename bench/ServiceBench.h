#pragma once
// What the end-to-end benchmarks share: framework-host with the real VisitorService in a
// throw-away folder, per-request latencies, and the bare ipcbridge round trip they are measured
// against.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Figures.h"
#include "IpcEcho.h"
#include "Latencies.h"

extern char** environ;

namespace benchservice {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

using benchtimes::Latencies;

// framework-host with VisitorService in a throw-away folder, for the length of one benchmark.
class RunningService {
public:
    RunningService()
    {
        char pattern[] = "/tmp/vs-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern) != nullptr ? pattern : "";
        owned_ = true;
        start();
    }
    // The service on the user data below `dir` (made by an earlier run), which the caller keeps
    // and removes.
    explicit RunningService(const std::string& dir) : dir_(dir) { start(); }
    ~RunningService()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (owned_) {
            std::error_code ignored;
            fs::remove_all(dir_, ignored);
        }
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    bool ready() const { return ready_; }
    // The throw-away folder, which holds the service's database.
    const std::string& dir() const { return dir_; }
    httplib::Client& client() { return *client_; }
    const httplib::Headers& headers() const { return headers_; }
    // The service's database file below `dir`.
    static std::string databaseFile(const std::string& dir)
    {
        return dir + "/users/VisitorManagement.S/VisitorManagement";
    }
    // The process id of VisitorService, the host's child; -1 when it is not found.
    pid_t servicePid() const
    {
        std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
        pid_t child = -1;
        while (children >> child) {
            std::error_code ignored;
            if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", ignored).filename() ==
                fs::path(VS_VISITOR_SERVICE_PROGRAM).filename()) {
                return child;
            }
        }
        return -1;
    }

private:
    void start()
    {
        const std::vector<std::string> args{VS_FRAMEWORK_HOST_PROGRAM, "--runtime-dir", dir_ + "/run",
                                            "--user-data-root", dir_ + "/users", "--start", VS_VISITOR_SERVICE_PROGRAM};
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        ::posix_spawn_file_actions_destroy(&actions);
        ready_ = pid_ > 0 && awaitService();
    }

    // Waits (at most 30 s) for the gateway and then for the service's "initFinish".
    bool awaitService()
    {
        const auto end = Clock::now() + std::chrono::seconds(30);
        const std::string addressFile = dir_ + "/run/gateway.addr";
        while (!fs::exists(addressFile)) {
            if (Clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string address = readFile(addressFile);
        const size_t colon = address.rfind(':');
        client_ = std::make_unique<httplib::Client>(address.substr(0, colon), std::stoi(address.substr(colon + 1)));
        client_->set_keep_alive(true);
        client_->set_tcp_nodelay(true);
        client_->set_read_timeout(std::chrono::seconds(30));
        headers_ = {{"Authorization", "Bearer " + readFile(dir_ + "/run/gateway.token")}};
        while (Clock::now() < end) {
            const httplib::Result notifications = client_->Get("/host/notifications", headers_);
            if (notifications && notifications->body.find("initFinish") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string dir_;
    bool owned_ = false;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::unique_ptr<httplib::Client> client_;
    httplib::Headers headers_;
};

// The service's database file and the framework's set-up file below `dir` (made by a first
// start); false when either is missing.
inline bool findUserData(const std::string& dir, std::string& database, std::string& setup)
{
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
        const auto& path = entry.path();
        if (path.filename() == "VisitorManagement" && path.parent_path().filename() == "VisitorManagement.S") {
            database = path.string();
        } else if (path.filename() == "DESetup.xml" && path.parent_path().filename() == "Framework.S") {
            setup = path.string();
        }
    }
    return !database.empty() && !setup.empty();
}

// POSTs `body` to route `url` through the service's gateway once and adds the time to
// `latencies`; true when the reply is a success (code "0-0").
inline bool postOnce(RunningService& service, const std::string& url, const std::string& body, Latencies& latencies)
{
    const auto begin = Clock::now();
    const httplib::Result result = service.client().Post(url, service.headers(), body, "application/json");
    latencies.add(Clock::now() - begin);
    return result && result->status == 200 && result->body.find("\"0-0\"") != std::string::npos;
}

// POSTs `body` to route `url` through the gateway of a fresh service, once per iteration; every
// reply must be a success (code "0-0"). The client keeps its connection, or with
// `newConnectionEach` asks the gateway to close it ("Connection: close") and connects anew for
// every request.
inline void throughGateway(benchmark::State& state, const std::string& url, const std::string& body,
                           bool newConnectionEach = false)
{
    RunningService service;
    if (!service.ready()) {
        state.SkipWithError("framework-host with VisitorService did not come up");
        return;
    }
    service.client().set_keep_alive(!newConnectionEach);
    Latencies latencies;
    for (auto _ : state) {
        if (!postOnce(service, url, body, latencies)) {
            state.SkipWithError("the request was not answered with a success");
            break;
        }
    }
    latencies.report(state, "requests_per_s");
}

// The request of the bare ipcbridge round trip: `body` on route `url`, as the host forwards it.
inline ipcbridge::tag_LPCRequestData bareIpcRequest(const std::string& url, const std::string& body)
{
    ipcbridge::tag_LPCRequestData request;
    request.text1 = "0";
    request.headers = {{"url", url}, {"method", "POST"}};
    request.body = body;
    return request;
}

// One bare round trip of `request` (SendEx to the in-process echo), its time added to
// `latencies`; true when it was answered.
inline bool sendOnce(benchipc::EchoLink& link, const ipcbridge::tag_LPCRequestData& request, Latencies& latencies)
{
    ipcbridge::tag_LPCResponseData response;
    uint64_t value = 0;
    const auto begin = Clock::now();
    benchfigures::slowReference();
    const bool answered = link.client().SendEx(response, request, value, 10000);
    latencies.add(Clock::now() - begin);
    return answered;
}

// The bare ipcbridge round trip of `body` on route `url`: SendEx to an in-process server that
// echoes at once.
inline void bareIpcRoundTrip(benchmark::State& state, const std::string& url, const std::string& body)
{
    benchipc::EchoLink link;
    if (!link.ready()) {
        state.SkipWithError("the IPC link could not be set up");
        return;
    }
    const ipcbridge::tag_LPCRequestData request = bareIpcRequest(url, body);
    Latencies latencies;
    for (auto _ : state) {
        if (!sendOnce(link, request, latencies)) {
            state.SkipWithError("SendEx failed");
            break;
        }
    }
    latencies.report(state, "requests_per_s");
}

}  // namespace benchservice
