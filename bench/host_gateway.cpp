// framework-host's gateway under clients that send or take much, against the process from outside
// (release build): framework-host with one test component in a throw-away folder.
//
// LargeUploads: 16 clients each send a 60 MB body (then, apart, a 20 MB body: blocks below 32 MiB
// are the ones the heap would keep) to the component at once; meanwhile a fast call
// to the same component and a host route are sent one after another until every upload is
// answered. Figures: how many uploads reached the component (the others waited too long for room
// and were answered 503) and how long all took, the median and longest time of the fast call
// ("call_p50_ms", "call_max_ms") and of the host route ("route_p50_ms", "route_max_ms"; goal:
// at most 50 ms; a call to the component can wait behind an upload's frame on its link), the host's peak growth over its resident memory before, beyond the
// documented bound of held bytes ("peak_over_bound_mb"; goal: at most 64), and its resident
// growth 10 s after the last upload ("resident_after_10s_mb"; goal: at most 64).
//
// FastCallBesideUnanswered/N/T: the component alone, N calls to it that it never answers (and the
// host's --reply-timeout T ms); then 20 fast calls to the same component one after another.
// Counters: their median and longest time ("fast_p50_ms", "fast_max_ms"; goal: at most 50 ms beside
// 32 and 48; beside 64, where 8 wait for a worker of the component's share, within one reply
// time-out) and how many of the N reached the component ("reached").
//
// UnreadJournals: the journal filled (10,000 events with 16 KiB bodies), six clients ask for it
// and read nothing. Counter: the host's growth while they wait, beyond the bound
// ("growth_over_bound_mb"; goal: at most 0).
//
// Every goal is a figure (bench/Figures.h); each repetition is one host, benchfigures::kSiteRepetitions
// of them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include "Figures.h"
#include "RunningHost.h"

namespace {

using benchhost::RunningHost;
using benchhost::statusBytes;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;
// The documented bound of the bytes the gateway holds: twice (the largest body and a head), the
// largest body being the 64 MiB frame less 20 KiB, and 16 MiB for small requests.
constexpr double kBoundBytes = 2.0 * (64 * kMiB - 20 * 1024 + 16 * 1024) + 16 * kMiB;

// A connection to the gateway that sends raw bytes.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        (void)!::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& text) const
    {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until the gateway ends the connection; the reply's status.
    int drain() const
    {
        std::string start;
        char buffer[64 * 1024];
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof(buffer), 0)) > 0;) {
            start.append(buffer, std::min<size_t>(static_cast<size_t>(n), 64 - std::min<size_t>(64, start.size())));
        }
        return start.size() > 12 ? std::atoi(start.c_str() + 9) : -1;
    }

private:
    int fd_;
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void LargeUploads(benchmark::State& state)
{
    constexpr int kUploads = 16;
    const size_t kBodyBytes = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        RunningHost host;
        const double before = statusBytes(host.pid(), "VmRSS");
        const std::string head = host.head("POST /Orbit/v1/ComponentA/size", kBodyBytes);
        const std::string body(kBodyBytes, 'u');
        std::atomic<int> answered{0};
        std::atomic<int> forwarded{0};
        std::vector<std::thread> uploads;
        const auto uploadsStart = Clock::now();
        for (int i = 0; i < kUploads; ++i) {
            uploads.emplace_back([&] {
                RawConnection connection(host.port());
                if (connection.send(head) && connection.send(body) && connection.drain() == 200) {
                    ++forwarded;
                }
                ++answered;
            });
        }
        std::vector<double> calls;
        std::vector<double> routes;
        int failed = 0;
        const auto timed = [&](std::vector<double>& times, const char* method, const char* path) {
            const auto start = Clock::now();
            failed += host.status(method, path, "{}") == 200 ? 0 : 1;
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        while (answered < kUploads) {
            timed(calls, "POST", "/Orbit/v1/ComponentA/item");
            timed(routes, "GET", "/host/registrations");
        }
        if (failed > 0) {
            state.SkipWithError("a fast request failed");
        }
        for (std::thread& upload : uploads) {
            upload.join();
        }
        const double uploadsMs = std::chrono::duration<double, std::milli>(Clock::now() - uploadsStart).count();
        const double peak = statusBytes(host.pid(), "VmHWM");
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double after = statusBytes(host.pid(), "VmRSS");
        state.counters["uploads_forwarded"] = forwarded.load();
        state.counters["uploads_ms"] = uploadsMs;
        for (const auto& [name, times] : {std::pair<const char*, std::vector<double>*>{"call", &calls},
                                          std::pair<const char*, std::vector<double>*>{"route", &routes}}) {
            state.counters[std::string(name) + "_p50_ms"] = medianOf(*times);
            state.counters[std::string(name) + "_max_ms"] =
                times->empty() ? 0 : *std::max_element(times->begin(), times->end());
        }
        state.counters["peak_over_bound_mb"] = (peak - before - kBoundBytes) / kMiB;
        state.counters["resident_after_10s_mb"] = (after - before) / kMiB;
    }
}

void FastCallBesideUnanswered(benchmark::State& state)
{
    const int unanswered = static_cast<int>(state.range(0));
    const int replyTimeoutMs = static_cast<int>(state.range(1));
    for (auto _ : state) {
        std::optional<RunningHost> running(std::in_place,
                                           std::vector<std::string>{"--reply-timeout", std::to_string(replyTimeoutMs)});
        const RunningHost& host = *running;
        std::vector<std::thread> silent;
        for (int i = 0; i < unanswered; ++i) {
            silent.emplace_back([port = host.port(), headers = host.headers(), i] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(3600);
                client.Post(("/Orbit/v1/ComponentA/silent/" + std::to_string(i)).c_str(), headers, "{}", "application/json");
            });
        }
        // Until as many as the share lets through have reached the component (each says so).
        const int most = std::min(unanswered, 55);
        int reached = 0;
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (reached < most && Clock::now() < end) {
            httplib::Client client("127.0.0.1", host.port());
            const httplib::Result list = client.Get("/host/notifications", host.headers());
            const std::string body = list ? list->body : std::string();
            reached = 0;
            const std::string type = "\"silentReceived\"";  // the entry's type, not its escaped body
            for (size_t at = body.find(type); at != std::string::npos; at = body.find(type, at + 1)) {
                ++reached;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::vector<double> times;
        int failed = 0;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            failed += host.status("POST", "/Orbit/v1/ComponentA/item", "{}") == 200 ? 0 : 1;
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (failed > 0) {
            state.SkipWithError("a fast call failed");
        }
        state.counters["reached"] = reached;
        state.counters["fast_p50_ms"] = medianOf(times);
        state.counters["fast_max_ms"] = *std::max_element(times.begin(), times.end());
        running.reset();  // its stop ends the unanswered calls
        for (std::thread& call : silent) {
            call.join();
        }
    }
}

void UnreadJournals(benchmark::State& state)
{
    constexpr int kReaders = 6;
    for (auto _ : state) {
        RunningHost host;
        {
            // Each call's reply (the body echoed) is a journal event of the longest body kept.
            httplib::Client client("127.0.0.1", host.port());
            const std::string body = "{\"fill\": \"" + std::string(16 * 1024, 'j') + "\"}";
            for (int i = 0; i < 10000; ++i) {
                client.Post("/Orbit/v1/ComponentA/item", host.headers(), body, "application/json");
            }
        }
        const double before = statusBytes(host.pid(), "VmRSS");
        std::vector<std::unique_ptr<RawConnection>> readers;
        for (int i = 0; i < kReaders; ++i) {
            readers.push_back(std::make_unique<RawConnection>(host.port()));
            readers.back()->send(host.head("GET /host/events", 0));
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));  // each reply fills what the sockets take
        const double waiting = statusBytes(host.pid(), "VmRSS");
        readers.clear();
        state.counters["growth_mb"] = (waiting - before) / kMiB;
        state.counters["growth_over_bound_mb"] = (waiting - before - kBoundBytes) / kMiB;
    }
}

// Each repetition one host: kSiteRepetitions of them.
BENCHMARK(LargeUploads)
    ->Arg(60 * 1000 * 1000)
    ->Arg(20 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchfigures::kSiteRepetitions)
    ->UseRealTime();
BENCHMARK(FastCallBesideUnanswered)
    ->Args({32, 3600000})
    ->Args({48, 3600000})
    ->Args({64, 3000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchfigures::kSiteRepetitions)
    ->UseRealTime();
BENCHMARK(UnreadJournals)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchfigures::kSiteRepetitions)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    using benchfigures::atMost;
    std::vector<benchfigures::Figure> figures;
    for (const char* body : {"60000000", "20000000"}) {
        const std::string run = std::string("LargeUploads/") + body;
        const std::string beside = std::string(" beside 16 uploads of ") + (body[0] == '6' ? "60" : "20") + " MB";
        figures.push_back(atMost("a host route, median" + beside, {run, "route_p50_ms"}, 50, "ms"));
        figures.push_back(atMost("a host route, longest" + beside, {run, "route_max_ms"}, 50, "ms"));
        figures.push_back(atMost("the host's peak beyond the bound" + beside, {run, "peak_over_bound_mb"}, 64, "MB"));
        figures.push_back(atMost("the host's growth 10 s after" + beside, {run, "resident_after_10s_mb"}, 64, "MB"));
    }
    for (const char* unanswered : {"32", "48"}) {
        const std::string run = std::string("FastCallBesideUnanswered/") + unanswered + "/3600000";
        figures.push_back(atMost(std::string("a fast call beside ") + unanswered + " unanswered, median",
                                 {run, "fast_p50_ms"}, 50, "ms"));
        figures.push_back(atMost(std::string("a fast call beside ") + unanswered + " unanswered, longest",
                                 {run, "fast_max_ms"}, 50, "ms"));
    }
    figures.push_back(atMost("a fast call beside 64 unanswered, longest (one reply time-out)",
                             {"FastCallBesideUnanswered/64/3000", "fast_max_ms"}, 3000, "ms"));
    figures.push_back(atMost("six unread journals, the host's growth beyond the bound", {"UnreadJournals", "growth_over_bound_mb"},
                             0, "MB"));
    return benchfigures::run(argc, argv, figures);
}
