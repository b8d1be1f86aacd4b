#include "host/Gateway.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HostTestKit.h"
#include "support/Sanitizers.h"

namespace {

using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using support::eventually;

TEST(Gateway, ComparesTheAccessTokenWhole)
{
    EXPECT_TRUE(frameworkhost::sameSecret("Bearer ABC", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer ABD", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer AB", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer ABCD", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("", "Bearer ABC"));
}

// A loopback connection to the gateway that sends raw bytes, blocking until they are taken.
class RawClient {
public:
    // `receiveBuffer`, when above 0, bounds what the connection's socket takes in ahead of the
    // reader (SO_RCVBUF), so that a slow reader is not read for by the system.
    explicit RawClient(int port, int receiveBuffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (receiveBuffer > 0) {
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // Only a fault keeps a read or a send waiting this long.
        const timeval patience{static_cast<time_t>(support::kPatience.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    // Sends all of text; false when the gateway closed the connection first.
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
    // Sends what the socket takes of text at once.
    void sendNow(const std::string& text) const
    {
        (void)!::send(fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // One reply: its head and, by its Content-Length, its body; what came until the gateway ended
    // its side when that was first.
    std::string readReply() const
    {
        std::string reply;
        char c = 0;
        while (reply.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) {
            reply += c;
        }
        const size_t length = reply.find("Content-Length: ");
        size_t left = length == std::string::npos ? 0 : std::stoul(reply.substr(length + 16));
        while (left > 0 && ::recv(fd_, &c, 1, 0) == 1) {
            reply += c;
            --left;
        }
        return reply;
    }
    // True when the gateway ends the connection with nothing more sent (not when the patience runs
    // out first).
    bool endsEmpty() const
    {
        char c = 0;
        return ::recv(fd_, &c, 1, 0) == 0;
    }
    // What the gateway sent until it ended its side.
    std::string readAll() const
    {
        std::string all;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof(buffer), 0)) > 0;) {
            all.append(buffer, static_cast<size_t>(n));
        }
        return all;
    }

private:
    int fd_;
    bool connected_ = false;
};

// A loopback client that starts a request head and sends it one header line at a time, never
// finishing it.
class SlowClient {
public:
    explicit SlowClient(int port) : raw_(port) { send("GET /host/events HTTP/1.1\r\nHost: 127.0.0.1\r\n"); }

    bool connected() const { return raw_.connected(); }
    void send(const std::string& text) const { raw_.sendNow(text); }

private:
    RawClient raw_;
};

// Sends one more header line on every slow client each `pace`, until stopped or the patience of
// the tests runs out.
class Trickle {
public:
    Trickle(const std::vector<std::unique_ptr<SlowClient>>& clients, std::chrono::milliseconds pace)
        : thread_([this, &clients, pace] {
              const auto end = std::chrono::steady_clock::now() + support::kPatience;
              std::unique_lock<std::mutex> lock(mutex_);
              while (!stopped_ && std::chrono::steady_clock::now() < end) {
                  for (const auto& client : clients) {
                      client->send("X-Slow: 1\r\n");
                  }
                  stopChanged_.wait_for(lock, pace, [this] { return stopped_; });
              }
          })
    {
    }
    ~Trickle()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        stopChanged_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopChanged_;
    bool stopped_ = false;
    std::thread thread_;
};

// Clients that each ask for a journal list and take its reply at about 10 KB a second (a slice of
// 1 KiB from each every 100 ms, read on a thread of their own, through a small receive buffer), or
// at `slice` bytes every 100 ms, until the end of its scope or the patience of the tests.
class SlowReaders {
public:
    SlowReaders(int port, const std::string& token, const std::string& path, int count, size_t slice = 1024)
        : slice_(slice)
    {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
        for (int i = 0; i < count; ++i) {
            readers_.push_back(std::make_unique<Reader>(port));
            readers_.back()->client.sendNow(request);
        }
        thread_ = std::thread([this] { read(); });
    }
    ~SlowReaders()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        stopChanged_.notify_all();
        thread_.join();
    }
    SlowReaders(const SlowReaders&) = delete;
    SlowReaders& operator=(const SlowReaders&) = delete;

    // How many have had bytes of their reply; how many the gateway ended (at the reply's end or
    // before it); how many took the reply's end (the last chunk of the list).
    int started() const { return count([](const Reader& r) { return r.bytes > 0; }); }
    int ended() const { return count([](const Reader& r) { return r.ended; }); }
    int whole() const { return count([](const Reader& r) { return r.tail == "0\r\n\r\n"; }); }

private:
    static constexpr int kReceiveBuffer = 4096;

    struct Reader {
        explicit Reader(int port) : client(port, kReceiveBuffer) {}
        RawClient client;
        size_t bytes = 0;
        bool ended = false;
        std::string tail;  // the last bytes read
    };

    void read()
    {
        const auto end = std::chrono::steady_clock::now() + support::kPatience;
        std::unique_lock<std::mutex> lock(mutex_);
        std::vector<char> slice(slice_);
        while (!stopped_ && std::chrono::steady_clock::now() < end) {
            for (const auto& reader : readers_) {
                if (reader->ended) {
                    continue;
                }
                const ssize_t n = ::recv(reader->client.fd(), slice.data(), slice.size(), MSG_DONTWAIT);
                if (n > 0) {
                    reader->bytes += static_cast<size_t>(n);
                    reader->tail.append(slice.data(), static_cast<size_t>(n));
                    reader->tail.erase(0, reader->tail.size() > 5 ? reader->tail.size() - 5 : 0);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    reader->ended = true;
                }
            }
            stopChanged_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopped_; });
        }
    }

    int count(bool (*holds)(const Reader&)) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(
            std::count_if(readers_.begin(), readers_.end(), [holds](const auto& r) { return holds(*r); }));
    }

    const size_t slice_;
    std::vector<std::unique_ptr<Reader>> readers_;
    mutable std::mutex mutex_;
    std::condition_variable stopChanged_;
    bool stopped_ = false;
    std::thread thread_;
};

// Clients that send their request head slowly never hold the gateway: an authenticated request
// is answered while 64 of them are connected, and a stop signal still ends the host.
TEST(GatewayProcessConcurrency, SlowHeaderSendersDoNotStopAnAuthenticatedRequestOrTheStop)
{
    constexpr int kSlowClients = 64;
    Installation installation;
    HostProcess host(installation, installation.hostArgs({}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_EQ(gateway.send("GET", "/host/events")->status, 200);

    std::vector<std::unique_ptr<SlowClient>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<SlowClient>(gateway.port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    {
        Trickle trickle(slow, std::chrono::milliseconds(500));
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result answer = gateway.send("GET", "/host/events");
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        std::cout << "authenticated request answered in " << took.count() << " ms with " << kSlowClients
                  << " slow clients connected" << std::endl;
        ::testing::Test::RecordProperty("answeredMs", static_cast<int>(took.count()));

        host.signal(SIGTERM);
        EXPECT_EQ(host.waitExit(), std::optional<int>(0));
    }
}

// A path that once made the log excerpt loop: refused for its missing token, and the gateway
// keeps answering after more of them than it has workers.
TEST(GatewayProcessConcurrency, UnauthenticatedPathsThatCouldLoopTheLogExcerptGet401)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({}));
    GatewayClient gateway(installation.runtimeDir());
    for (int i = 0; i < 12; ++i) {
        const httplib::Result refused =
            gateway.send("GET", "/Orbit/v1/\"key\":[}", "", {}, std::string("not the token"));
        ASSERT_TRUE(refused) << "request " << i;
        EXPECT_EQ(refused->status, 401);
    }
    const httplib::Result answer = gateway.send("GET", "/host/events");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// The resident memory of process pid in bytes, from /proc.
long long residentBytes(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return -1;
}

// Clients without the token are answered 401 as soon as their head is in, and nothing of their
// bodies is held: 64 of them sending 4 MiB each leave the host's memory within 64 MB, and a real
// request is answered meanwhile.
TEST(GatewayProcessConcurrency, BodiesWithoutTheTokenAreRefusedAtTheHeadAndNeverHeld)
{
    constexpr int kClients = 64;
    constexpr size_t kBodyBytes = 4 * 1024 * 1024;
    Installation installation;
    HostProcess host(installation, installation.hostArgs({}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_EQ(gateway.send("GET", "/host/events")->status, 200);
    const long long before = residentBytes(host.pid());
    ASSERT_GT(before, 0);

    const std::string head = "POST /host/logs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n";
    // The refusal comes before any of the body is sent.
    {
        RawClient first(gateway.port());
        ASSERT_TRUE(first.connected());
        ASSERT_TRUE(first.send(head));
        const std::string reply = first.readAll();
        EXPECT_EQ(reply.rfind("HTTP/1.1 401", 0), 0u) << reply;
        EXPECT_NE(reply.find("missing or wrong access token"), std::string::npos) << reply;
    }

    const std::string body(kBodyBytes, '{');
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawClient>(gateway.port()));
        ASSERT_TRUE(clients.back()->connected());
        clients.back()->send(head);
    }
    std::vector<std::thread> senders;
    for (const auto& client : clients) {
        senders.emplace_back([&client, &body] { client->send(body); });
    }
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result answer = gateway.send("GET", "/host/events");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    for (std::thread& sender : senders) {
        sender.join();
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const long long grown = residentBytes(host.pid()) - before;
    EXPECT_LT(grown, 64LL * 1024 * 1024);
    std::cout << "request answered in " << took.count() << " ms while " << kClients
              << " clients without the token sent " << kBodyBytes << " bytes each; the host grew by "
              << grown / 1024 << " KiB" << std::endl;
    ::testing::Test::RecordProperty("answeredMs", static_cast<int>(took.count()));
}

// How many "silentReceived" notifications the host has seen.
int silentCalls(const GatewayClient& gateway)
{
    int arrived = 0;
    const protocol::JsonPtr notifications = gateway.getJson("/host/notifications");
    for (const cJSON* notification : hosttest::elements(notifications.get())) {
        arrived += hosttest::text(notification, "type") == "silentReceived" ? 1 : 0;
    }
    return arrived;
}

// The process id of a connected component, or 0.
int componentPid(const GatewayClient& gateway, const std::string& component)
{
    const protocol::JsonPtr registrations = gateway.getJson("/host/registrations");
    for (const cJSON* entry : hosttest::elements(registrations.get())) {
        const cJSON* pid = cJSON_GetObjectItemCaseSensitive(entry, "pid");
        if (hosttest::text(entry, "component") == component && cJSON_IsNumber(pid)) {
            return pid->valueint;
        }
    }
    return 0;
}

// Calls that a component never answers, `call(i)` making the i-th on a thread of its own and
// giving its status. At the end of its scope (or at end()) the component, process `pid`, is
// killed, so that every call ends (its link ended, or the component has ended), and the threads
// are joined: an assertion that ends a test early leaves no thread behind.
class UnansweredCalls {
public:
    UnansweredCalls(int pid, size_t count, std::function<int(size_t)> call) : pid_(pid), statuses_(count, 0)
    {
        for (size_t i = 0; i < count; ++i) {
            threads_.emplace_back([this, call, i] { statuses_[i] = call(i); });
        }
    }
    ~UnansweredCalls() { end(); }
    UnansweredCalls(const UnansweredCalls&) = delete;
    UnansweredCalls& operator=(const UnansweredCalls&) = delete;

    // Kills the component and waits for every call to end; their statuses.
    const std::vector<int>& end()
    {
        if (!threads_.empty() && pid_ > 0) {
            ::kill(pid_, SIGKILL);
        }
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
        return statuses_;
    }

private:
    int pid_;
    std::vector<int> statuses_;
    std::vector<std::thread> threads_;
};

// A call through the gateway client that ComponentA never answers, under the component's name as
// `name` spells it; its status, or -1.
std::function<int(size_t)> silentCall(const GatewayClient& gateway, const std::string& name = "ComponentA")
{
    return [&gateway, name](size_t i) {
        const httplib::Result result = gateway.send("POST", "/Orbit/v1/" + name + "/silent/" + std::to_string(i));
        return result ? result->status : -1;
    };
}

// framework-host running `components`, whose calls wait for their reply as long as a test needs
// (a reply time-out of an hour); ready once each component has said "initFinish" and ComponentA's
// process (`pid`) is known.
struct WaitingHost {
    explicit WaitingHost(const std::vector<std::string>& components = {"ComponentA"})
        : host(installation, withReplyTimeout(installation.hostArgs(components))), gateway(installation.runtimeDir())
    {
        pid = eventually([&] { return hosttest::initFinishCount(gateway) == components.size(); })
                  ? componentPid(gateway, "ComponentA")
                  : 0;
        ready = pid > 0;
    }

    static std::vector<std::string> withReplyTimeout(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--reply-timeout", "3600000"});
        return args;
    }

    Installation installation;
    HostProcess host;
    GatewayClient gateway;
    bool ready = false;
    int pid = 0;
};

// Calls whose replies do not come hold no gateway worker that a new request needs: with 16 such
// calls waiting, a fast request is answered.
TEST(GatewayProcessConcurrency, WaitingCallsDoNotHoldBackAFastRequest)
{
    constexpr int kWaiting = 16;
    WaitingHost site;
    ASSERT_TRUE(site.ready);
    const GatewayClient& gateway = site.gateway;

    UnansweredCalls calls(site.pid, kWaiting, silentCall(gateway));
    // Every call has reached the component, which will never answer it.
    ASSERT_TRUE(eventually([&] { return silentCalls(gateway) == kWaiting; }));
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result fast = gateway.send("POST", "/Orbit/v1/ComponentA/item");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->status, 200);
    std::cout << "fast request answered in " << took.count() << " ms with " << kWaiting << " calls waiting"
              << std::endl;
    ::testing::Test::RecordProperty("answeredMs", static_cast<int>(took.count()));

    // The component ends; the waiting calls learn that their link ended.
    for (const int status : calls.end()) {
        EXPECT_EQ(status, 502);
    }
}

// Every body reaches the component as it was sent, whatever its content type or encoding says
// (the HTTP library reads none of them): a 1 MiB body of curl's default form type among them.
TEST(GatewayProcessConcurrency, EveryBodyReachesTheComponentAsItCame)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({"ComponentA"}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));

    std::string large = R"({"templateTest": {"test": ")";
    large += std::string(1024 * 1024, 'a') + "&b=c\"}}";
    struct Case {
        const char* name;
        httplib::Headers headers;
        std::string body;
    };
    const Case cases[] = {
        {"a 1 MiB form body", {{"Content-Type", "application/x-www-form-urlencoded"}}, large},
        {"a multipart type", {{"Content-Type", "multipart/form-data; boundary=x"}}, R"({"a": "--x"})"},
        {"a compressed encoding that is not", {{"Content-Encoding", "gzip"}}, R"({"a": 1})"},
    };
    for (const Case& c : cases) {
        httplib::Client client("127.0.0.1", gateway.port());
        client.set_read_timeout(2 * support::kPatience);
        httplib::Headers headers = c.headers;
        headers.emplace("Authorization", "Bearer " + gateway.token());
        const auto type = headers.find("Content-Type");
        const std::string contentType = type == headers.end() ? "application/json" : type->second;
        headers.erase("Content-Type");
        const httplib::Result answer = client.Post("/Orbit/v1/ComponentA/item", headers, c.body, contentType.c_str());
        ASSERT_TRUE(answer) << c.name;
        ASSERT_EQ(answer->status, 200) << c.name << ": " << answer->body.substr(0, 200);
        const protocol::JsonPtr reply(cJSON_Parse(answer->body.c_str()));
        EXPECT_EQ(hosttest::text(cJSON_GetObjectItemCaseSensitive(reply.get(), "data"), "body"), c.body) << c.name;
    }
}

// One bound counts the bytes of every request not yet answered, those being served included: over
// it a request waits, unread, until room is given back (also one on a kept connection), and small
// requests pass meanwhile; a request that could never fit is refused 413 with a body that says so.
TEST(GatewayIntakeConcurrency, OverTheBytesBoundARequestWaitsForRoom)
{
    constexpr size_t kBody = 400 * 1024;  // takes 800 KiB and its head of the bound
    frameworkhost::CGatewayIntake::Limits limits;
    limits.maxPendingBytes = 1024 * 1024;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    size_t largeServed = 0;
    frameworkhost::CGatewayIntake intake(
        "T",
        [&](int fd, const std::string&, std::string& body, bool mayKeep) {
            if (body.size() == kBody) {
                std::unique_lock<std::mutex> lock(mutex);
                ++largeServed;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                      (mayKeep ? "" : "\r\nConnection: close") + "\r\n\r\n" + body;
            (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            return mayKeep;
        },
        limits);
    const int port = intake.start(0);
    ASSERT_GT(port, 0);
    const auto request = [](size_t length) {
        return "POST /x HTTP/1.1\r\nAuthorization: Bearer T\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n" + std::string(length, 'b');
    };
    const auto bodyOf = [](const std::string& reply) { return reply.substr(reply.find("\r\n\r\n") + 4); };
    RawClient first(port);
    ASSERT_TRUE(first.send(request(kBody)));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, support::kPatience, [&] { return largeServed == 1; }));
    }
    RawClient second(port);  // kept after a small request, then sends a large one
    ASSERT_TRUE(second.send(request(1)));
    EXPECT_EQ(bodyOf(second.readReply()), "b");
    std::thread secondSends([&] { second.send(request(kBody)); });
    const size_t firstHolds = frameworkhost::CGatewayIntake::requestCharge(request(kBody).size() - kBody, kBody);
    ASSERT_TRUE(eventually([&] { return intake.heldBytes().held() > firstHolds; })) << "the second head is read";
    RawClient small(port);
    ASSERT_TRUE(small.send(request(10)));
    EXPECT_EQ(bodyOf(small.readReply()), std::string(10, 'b'));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(largeServed, 1u) << "the second large request waits for room";
        released = true;
    }
    changed.notify_all();
    EXPECT_EQ(bodyOf(first.readReply()).size(), kBody);
    EXPECT_EQ(bodyOf(second.readReply()).size(), kBody);
    secondSends.join();

    RawClient tooLarge(port);
    ASSERT_TRUE(tooLarge.send("POST /x HTTP/1.1\r\nAuthorization: Bearer T\r\nContent-Length: " +
                              std::to_string(600 * 1024) + "\r\n\r\n"));
    const std::string refused = tooLarge.readAll();
    EXPECT_EQ(refused.rfind("HTTP/1.1 413", 0), 0u) << refused;
    EXPECT_NE(refused.find("{\"error\": "), std::string::npos) << refused;
}

// An intake whose requests are answered "k" when their connection may stay open and "c" when
// it may not.
struct KeepingIntake {
    explicit KeepingIntake(const frameworkhost::CGatewayIntake::Limits& limits)
        : intake(
              "T",
              [](int fd, const std::string&, std::string&, bool mayKeep) {
                  const std::string reply = std::string("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n") +
                                            (mayKeep ? "\r\nk" : "Connection: close\r\n\r\nc");
                  (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                  return mayKeep;
              },
              limits),
          port(intake.start(0))
    {
    }
    static std::string request(const std::string& version = "HTTP/1.1", const std::string& extra = "")
    {
        return "GET /x " + version + "\r\nAuthorization: Bearer T\r\n" + extra + "\r\n";
    }
    // The body of the reply to `text`, sent on client.
    static std::string ask(const RawClient& client, const std::string& text)
    {
        if (!client.send(text)) {
            return "not sent";
        }
        const std::string reply = client.readReply();
        return reply.substr(reply.find("\r\n\r\n") + 4);
    }

    frameworkhost::CGatewayIntake intake;
    int port;
};

// A connection serves request after request; the client's "Connection: close" (in any case), an
// HTTP/1.0 request, or bytes after the request end it with the reply.
TEST(GatewayIntakeConcurrency, AConnectionStaysOpenUnlessTheClientEndsItWithItsRequest)
{
    KeepingIntake gateway{frameworkhost::CGatewayIntake::Limits()};
    ASSERT_GT(gateway.port, 0);
    RawClient kept(gateway.port);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(KeepingIntake::ask(kept, KeepingIntake::request()), "k") << "request " << i;
    }
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"Connection: close", KeepingIntake::request("HTTP/1.1", "Connection: close\r\n")},
        {"connection: Close", KeepingIntake::request("HTTP/1.1", "connection: Close\r\n")},
        {"HTTP/1.0", KeepingIntake::request("HTTP/1.0")},
        {"a second request sent with the first", KeepingIntake::request() + KeepingIntake::request()},
        {"close in a second Connection header",
         KeepingIntake::request("HTTP/1.1", "Connection: keep-alive\r\nConnection: close\r\n")},
        {"close in a list", KeepingIntake::request("HTTP/1.1", "Connection: keep-alive, Close\r\n")},
    };
    for (const auto& c : cases) {
        RawClient client(gateway.port);
        EXPECT_EQ(KeepingIntake::ask(client, c.text), "c") << c.name;
        EXPECT_TRUE(client.endsEmpty()) << c.name;
    }
}

// Heads the intake refuses are answered with their status and a short JSON body saying why.
TEST(GatewayIntakeConcurrency, EveryRefusalCarriesAShortBody)
{
    KeepingIntake gateway{frameworkhost::CGatewayIntake::Limits()};
    const struct {
        const char* name;
        std::string text;
        const char* status;
    } cases[] = {
        {"two Content-Length headers",
         "POST /x HTTP/1.1\r\nAuthorization: Bearer T\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na", "400"},
        {"a Content-Length that is no number",
         "POST /x HTTP/1.1\r\nAuthorization: Bearer T\r\nContent-Length: -1\r\n\r\n", "400"},
        {"a chunked body",
         "POST /x HTTP/1.1\r\nAuthorization: Bearer T\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n",
         "411"},
        {"no token", "GET /x HTTP/1.1\r\n\r\n", "401"},
        {"a head over its bound", "GET /x HTTP/1.1\r\nX-Long: " + std::string(20 * 1024, 'a') + "\r\n\r\n", "431"},
    };
    for (const auto& c : cases) {
        RawClient client(gateway.port);
        ASSERT_TRUE(client.send(c.text)) << c.name;
        const std::string reply = client.readAll();
        EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << c.name << ": " << reply;
        EXPECT_NE(reply.find("\r\n\r\n{\"error\": \""), std::string::npos) << c.name << ": " << reply;
    }
}

// Connections kept between requests are bounded in number, in idle time and in requests each.
TEST(GatewayIntakeConcurrency, KeptConnectionsAreBoundedInNumberIdleTimeAndRequests)
{
    {
        frameworkhost::CGatewayIntake::Limits limits;
        limits.maxKeptAlive = 1;
        limits.maxRequestsPerConnection = 2;
        KeepingIntake gateway(limits);
        RawClient first(gateway.port);
        EXPECT_EQ(KeepingIntake::ask(first, KeepingIntake::request()), "k");
        RawClient second(gateway.port);
        EXPECT_EQ(KeepingIntake::ask(second, KeepingIntake::request()), "c") << "over the number kept";
        EXPECT_TRUE(second.endsEmpty());
        EXPECT_EQ(KeepingIntake::ask(first, KeepingIntake::request()), "c") << "the last request of a connection";
        EXPECT_TRUE(first.endsEmpty());
        RawClient third(gateway.port);
        EXPECT_EQ(KeepingIntake::ask(third, KeepingIntake::request()), "k") << "its place is free again";
    }
    frameworkhost::CGatewayIntake::Limits limits;
    limits.keepAliveIdleMs = 50;
    KeepingIntake gateway(limits);
    RawClient idle(gateway.port);
    EXPECT_EQ(KeepingIntake::ask(idle, KeepingIntake::request()), "k");
    EXPECT_TRUE(idle.endsEmpty()) << "closed once idle";
}

// Through the routes: a success keeps its connection, an error reply says "Connection: close"
// and ends it.
TEST(GatewayProcessConcurrency, AnErrorReplyEndsItsConnection)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({}));
    GatewayClient gateway(installation.runtimeDir());
    RawClient client(gateway.port());
    const std::string head = " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + gateway.token() + "\r\n\r\n";
    ASSERT_TRUE(client.send("GET /host/registrations" + head));
    const std::string success = client.readReply();
    EXPECT_EQ(success.rfind("HTTP/1.1 200", 0), 0u) << success;
    EXPECT_EQ(success.find("Connection: close"), std::string::npos) << success;
    ASSERT_TRUE(client.send("GET /host/no-such-route" + head));
    const std::string error = client.readReply();
    EXPECT_EQ(error.rfind("HTTP/1.1 404", 0), 0u) << error;
    EXPECT_NE(error.find("\r\nConnection: close\r\n"), std::string::npos) << error;
    EXPECT_EQ(error.find("Connection", error.find("Connection") + 1), std::string::npos) << error;
    EXPECT_EQ(error.find("Keep-Alive"), std::string::npos) << error;
    EXPECT_TRUE(client.endsEmpty());
}

// The body limit is what one IPC frame carries beside the request's head: a body of exactly the
// limit reaches the component whole, one byte more is refused 413 with a body saying so.
TEST(GatewayProcessConcurrency, ABodyOfTheLimitIsForwardedAndOneByteMoreIsRefused)
{
    constexpr size_t kFrame = 1024 * 1024;
    constexpr size_t kLimit = kFrame - 20 * 1024;  // the frame less a head and the frame's fields
    Installation installation;
    HostProcess host(installation, installation.hostArgs({"ComponentA"}),
                     {"VS_IPC_MAX_FRAME=" + std::to_string(kFrame)});
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));

    const httplib::Result whole = gateway.send("POST", "/Orbit/v1/ComponentA/size", std::string(kLimit, 'a'));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200) << whole->body;
    const protocol::JsonPtr reply(cJSON_Parse(whole->body.c_str()));
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(reply.get(), "data");
    const cJSON* bytes = cJSON_GetObjectItemCaseSensitive(data, "bytes");
    EXPECT_EQ(cJSON_IsNumber(bytes) ? static_cast<size_t>(bytes->valuedouble) : 0u, kLimit);

    const httplib::Result over = gateway.send("POST", "/Orbit/v1/ComponentA/size", std::string(kLimit + 1, 'a'));
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    EXPECT_NE(over->body.find("\"error\""), std::string::npos) << over->body;
}

// The status of a request sent on a fresh connection: its head, then body, then the reply read;
// -1 when none came. A request the gateway refuses part-way is answered and ended before all of
// its body is sent: the reply is read whether or not the sending was cut short.
int rawStatus(int port, const std::string& head, const std::string& body)
{
    RawClient client(port);
    (void)(client.send(head) && client.send(body));
    const std::string reply = client.readReply();
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : -1;
}

// Sixteen clients each uploading 60 MB hold no other request: while uploads are still unanswered
// a fast call to the same component and a host route are answered. Each upload is answered: by
// the component (200); 503 when it waited too long for room among the held bytes; 408 when a
// machine too busy to take 60 MB within the request deadline did not have it all in time. The
// component's replies may wait as long as only a fault makes them wait.
TEST(GatewayProcessConcurrency, LargeUploadsHoldNoFastRequest)
{
    constexpr int kUploads = 16;
    constexpr size_t kBodyBytes = 60 * 1000 * 1000;
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-timeout", std::to_string(support::kPatienceMs)});
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));

    const std::string head = "POST /Orbit/v1/ComponentA/size HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                             gateway.token() + "\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n";
    const std::string body(kBodyBytes, 'u');
    std::atomic<int> answered{0};
    std::vector<int> statuses(kUploads, 0);
    std::vector<std::thread> uploads;
    for (int i = 0; i < kUploads; ++i) {
        uploads.emplace_back([&, i] {
            statuses[static_cast<size_t>(i)] = rawStatus(gateway.port(), head, body);
            ++answered;
        });
    }
    ASSERT_TRUE(eventually([&] { return answered > 0; }));
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result fast = gateway.send("POST", "/Orbit/v1/ComponentA/item", "{}");
    const httplib::Result own = gateway.send("GET", "/host/registrations");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const int answeredMeanwhile = answered;
    for (std::thread& upload : uploads) {
        upload.join();
    }
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->status, 200);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
    EXPECT_LT(answeredMeanwhile, kUploads) << "both were answered only after every upload";
    for (const int status : statuses) {
        EXPECT_TRUE(status == 200 || status == 503 || status == 408) << status;
    }
    std::cout << "a fast call and a host route answered in " << took.count() << " ms beside " << kUploads
              << " uploads of " << kBodyBytes << " bytes (" << answeredMeanwhile << " answered by then)" << std::endl;
    ::testing::Test::RecordProperty("answeredMs", static_cast<int>(took.count()));
}

// Calls to one component leave 8 of the 64 workers free for each other share (the other
// component, the host's own routes): with 64 calls it never answers, 48 reach it and the rest
// wait, while another component's call and a host route are answered. The calls spell the
// component's name percent-encoded: they count in its share by the path as the router decodes it
// (counted as no component's, 40 would reach it, its own 8 workers kept free beside them).
TEST(GatewayProcessConcurrency, UnansweredCallsHoldOnlyTheirComponentsShare)
{
    constexpr int kWaiting = 64;
    constexpr int kShare = 48;
    WaitingHost site({"ComponentA", "ComponentB"});
    ASSERT_TRUE(site.ready);
    const GatewayClient& gateway = site.gateway;

    UnansweredCalls calls(site.pid, kWaiting, silentCall(gateway, "%43omponent%41"));
    ASSERT_TRUE(eventually([&] { return silentCalls(gateway) == kShare; }));
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result other = gateway.send("POST", "/Orbit/v1/ComponentB/item", "{}");
    const httplib::Result own = gateway.send("GET", "/host/registrations");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
    EXPECT_EQ(silentCalls(gateway), kShare) << "no more than the share reached the component";
    std::cout << "another component's call and a host route answered in " << took.count() << " ms beside "
              << kWaiting << " unanswered calls" << std::endl;
    ::testing::Test::RecordProperty("answeredMs", static_cast<int>(took.count()));

    // The component is killed: the calls under way learn that its link ended, the waiting ones
    // that it has ended.
    for (const int status : calls.end()) {
        EXPECT_TRUE(status == 502 || status == 503) << status;
    }
}

// A request line spaced otherwise than "METHOD SP target SP version" (two blanks before the path,
// a blank before the method) is taken as the HTTP library reads it, and its call counts in its
// component's share: 56 such calls that ComponentA never answers all reach it (the host's routes
// keep their 8 workers), and the host's routes are answered while they are all held.
TEST(GatewayProcessConcurrency, CallsOnOddlySpacedRequestLinesHoldOnlyTheirComponentsShare)
{
    constexpr int kCalls = 56;
    WaitingHost site;
    ASSERT_TRUE(site.ready);
    const GatewayClient& gateway = site.gateway;

    const int port = gateway.port();
    const std::string token = gateway.token();
    UnansweredCalls calls(site.pid, kCalls, [port, token](size_t i) {
        const std::string method = i % 2 == 0 ? "POST  " : " POST ";
        const RawClient client(port);
        client.send(method + "/Orbit/v1/ComponentA/silent/" + std::to_string(i) +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                    "\r\nContent-Length: 0\r\n\r\n");
        const std::string reply = client.readReply();
        return reply.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(reply.c_str() + 9) : -1;
    });
    ASSERT_TRUE(eventually([&] { return silentCalls(gateway) == kCalls; }));
    const httplib::Result own = gateway.send("GET", "/host/registrations");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
    EXPECT_EQ(silentCalls(gateway), kCalls);
    for (const int status : calls.end()) {
        EXPECT_EQ(status, 502) << "the call was no longer held when the host's routes were answered";
    }
}

// The journal's reply, written a page at a time, holds every kept event in order; "since" and
// "limit" cut a part of it, and other values of them are refused.
TEST(GatewayProcessConcurrency, TheJournalIsWrittenWholeOrInParts)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({"ComponentA"}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    for (int i = 0; i < 150; ++i) {  // a reply event each: several pages
        ASSERT_EQ(gateway.send("POST", "/Orbit/v1/ComponentA/item", "{\"n\": " + std::to_string(i) + "}")->status, 200);
    }
    const auto seqs = [&gateway](const std::string& path) {
        std::vector<int> out;
        const protocol::JsonPtr events = gateway.getJson(path);
        for (const cJSON* event : hosttest::elements(events.get())) {
            out.push_back(cJSON_GetObjectItemCaseSensitive(event, "seq")->valueint);
        }
        return out;
    };
    const std::vector<int> all = seqs("/host/events");
    ASSERT_GE(all.size(), 150u);
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i], static_cast<int>(i) + 1) << "at " << i;
    }
    std::vector<int> part(all.begin() + 10, all.begin() + 80);
    EXPECT_EQ(seqs("/host/events?since=10&limit=70"), part);
    EXPECT_EQ(seqs("/host/events?since=" + std::to_string(all.back() - 1)), std::vector<int>{all.back()});
    for (const char* bad : {"?limit=0", "?since=-1", "?limit=x"}) {
        const httplib::Result refused = gateway.send("GET", std::string("/host/events") + bad);
        ASSERT_TRUE(refused) << bad;
        EXPECT_EQ(refused->status, 400) << bad;
    }
}


// A head whose lines end with a bare LF, or with a header line without a colon, is refused at
// once, not after the request's deadline.
TEST(GatewayIntakeConcurrency, AMalformedHeadIsRefusedAtOnce)
{
    frameworkhost::CGatewayIntake::Limits limits;
    limits.requestDeadlineMs = support::kPatienceMs;  // only a fault waits for it
    frameworkhost::CGatewayIntake intake("T", [](int, const std::string&, std::string&, bool) { return false; },
                                         limits);
    const int port = intake.start(0);
    ASSERT_GT(port, 0);
    const struct {
        const char* name;
        std::string head;
    } cases[] = {
        {"bare LF line ends", "GET /x HTTP/1.1\nAuthorization: Bearer T\n\n"},
        {"one bare LF", "GET /x HTTP/1.1\r\nHost: a\nAuthorization: Bearer T\r\n"},
        {"a header line without a colon", "GET /x HTTP/1.1\r\nAuthorization: Bearer T\r\nNoColon\r\n\r\n"},
        {"a line that starts with its colon", "GET /x HTTP/1.1\r\nAuthorization: Bearer T\r\n: x\r\n\r\n"},
    };
    for (const auto& c : cases) {
        RawClient client(port);
        ASSERT_TRUE(client.send(c.head)) << c.name;
        const std::string reply = client.readReply();
        EXPECT_EQ(reply.compare(0, 12, "HTTP/1.1 400"), 0) << c.name << ": " << reply;
    }
}

// The bytes a reader can read on `fd` at once.
int readable(int fd)
{
    int bytes = 0;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Two clients that declare large bodies and send none hold nothing that others need: a host route
// and a fast call are answered while both are still open; each then gets 408 once its client has
// been quiet for the documented time.
TEST(GatewayProcessConcurrency, StalledDeclaredBodiesHoldNoOtherRequest)
{
    Installation installation;
    HostProcess host(installation, installation.hostArgs({"ComponentA"}));
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    const std::string head = "POST /Orbit/v1/ComponentA/size HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                             gateway.token() + "\r\nContent-Length: 60000000\r\n\r\n";
    RawClient first(gateway.port());
    RawClient second(gateway.port());
    ASSERT_TRUE(first.send(head));
    ASSERT_TRUE(second.send(head + "a few bytes"));

    const httplib::Result own = gateway.send("GET", "/host/registrations");
    const httplib::Result fast = gateway.send("POST", "/Orbit/v1/ComponentA/item", "{}");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->status, 200);
    EXPECT_EQ(readable(first.fd()), 0) << "the stalled request was answered first";
    EXPECT_EQ(readable(second.fd()), 0) << "the stalled request was answered first";
    for (const RawClient* stalled : {&first, &second}) {
        const std::string reply = stalled->readReply();
        EXPECT_EQ(reply.compare(0, 12, "HTTP/1.1 408"), 0) << reply;
    }
}

// The host's peak resident memory since the count was reset, and its resident memory now, in bytes.
size_t statusBytes(int pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, std::strlen(field), field) == 0) {
            return std::stoul(line.substr(std::strlen(field))) * 1024;
        }
    }
    return 0;
}

// The sanitizers' own memory hides the host's.
constexpr bool kMeasuresMemory = !support::kUnderSanitizer;

// Replies that their clients never read hold neither memory nor every worker: with the journal
// filled to several times the held bytes' bound, four unread notification lists and then 64
// unread journal replies grow the host by less than twice the bound, and a call to the component
// is answered while they are all still unread.
TEST(GatewayProcessConcurrency, UnreadJournalRepliesHoldNeitherMemoryNorEveryWorker)
{
    // One MiB frames: the bound is 2 * (1 MiB - 20 KiB + 16 KiB) + 16 MiB (docs/host.md).
    constexpr size_t kBound = 2 * (1048576 - 20480 + 16384) + 16777216;
    constexpr int kNotifications = 5000;  // of 16 kB each: over four times the bound
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-timeout", std::to_string(support::kPatienceMs)});  // the flood's
    HostProcess host(installation, args, {"VS_IPC_MAX_FRAME=1048576"});
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    const httplib::Result flood = gateway.send("POST", "/Orbit/v1/ComponentA/flood", std::to_string(kNotifications));
    ASSERT_TRUE(flood);
    ASSERT_EQ(flood->status, 200);

    std::ofstream(std::string("/proc/") + std::to_string(host.pid()) + "/clear_refs") << "5";  // resets the peak
    const size_t before = statusBytes(host.pid(), "VmRSS:");
    std::vector<std::unique_ptr<RawClient>> readers;
    const auto startReaders = [&](const std::string& path, int count) {
        for (int i = 0; i < count; ++i) {
            readers.push_back(std::make_unique<RawClient>(gateway.port()));
            readers.back()->sendNow("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                    gateway.token() + "\r\n\r\n");
        }
    };
    const auto started = [&readers] {
        return std::count_if(readers.begin(), readers.end(), [](const auto& r) { return readable(r->fd()) > 0; });
    };
    startReaders("/host/notifications", 4);
    // Until the host has written what the sockets take: the total no longer grows between looks.
    int waiting = -1;
    ASSERT_TRUE(eventually([&] {
        int total = 0;
        for (const auto& reader : readers) {
            total += readable(reader->fd());
        }
        const bool still = started() == 4 && total == waiting;
        waiting = total;
        return still;
    }));
    const auto growth = [&] {
        const size_t peak = statusBytes(host.pid(), "VmHWM:");
        return peak > before ? peak - before : 0;
    };
    const size_t four = growth();
    // 55 of the 64 workers serve the journal's lists at most: 8 stay free for the component and
    // one for the host's other routes.
    startReaders("/host/events", 64);
    ASSERT_TRUE(eventually([&] { return started() >= 55; }));
    const httplib::Result fast = gateway.send("POST", "/Orbit/v1/ComponentA/item", "{}");
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->status, 200);
    std::cout << "4 unread notification lists grew the host by " << four / 1024 << " KiB, 64 more unread journal "
              << "replies to " << growth() / 1024 << " KiB (bound " << kBound / 1024 << " KiB)" << std::endl;
    if (kMeasuresMemory) {
        EXPECT_LT(four, 2 * kBound);
    }
    // Each reply is streamed in pieces (or refused room): none was built whole first.
    for (const auto& reader : readers) {
        if (readable(reader->fd()) > 0) {
            char head[512] = {};
            const ssize_t n = ::recv(reader->fd(), head, sizeof(head) - 1, MSG_PEEK);
            const std::string text(head, n > 0 ? static_cast<size_t>(n) : 0);
            EXPECT_TRUE(text.compare(0, 12, "HTTP/1.1 503") == 0 ||
                        (text.compare(0, 12, "HTTP/1.1 200") == 0 &&
                         text.find("Transfer-Encoding: chunked") != std::string::npos))
                << text;
        }
    }
}

// A journal list leaves a worker of the host's share to the host's other routes: with 56 clients
// reading the journal at about 10 KB a second, 55 are served (ComponentA keeps its 8 workers) and
// /host/registrations is answered while they are all still reading. (The least rate is set low:
// no reader is cut while the test runs.)
TEST(GatewayProcessConcurrency, SlowJournalReadersLeaveAWorkerForTheHostsOtherRoutes)
{
    constexpr int kReaders = 56;
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-least-rate", "1", "--reply-timeout", std::to_string(support::kPatienceMs)});
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    // Some 20 MB of events: far more than the sockets take in ahead of a reader.
    const httplib::Result flood = gateway.send("POST", "/Orbit/v1/ComponentA/flood", "5000 4000");
    ASSERT_TRUE(flood);
    ASSERT_EQ(flood->status, 200);

    SlowReaders readers(gateway.port(), gateway.token(), "/host/events", kReaders);
    ASSERT_TRUE(eventually([&] { return readers.started() >= kReaders - 1; }));
    const httplib::Result own = gateway.send("GET", "/host/registrations");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
    EXPECT_EQ(readers.ended(), 0) << "a reader was cut, or done, before the host's route was answered";
    EXPECT_EQ(readers.started(), kReaders - 1) << "the last reader waits for a worker";
}

// A journal list must be taken at the least rate over the whole reply (1 MiB a second by default),
// however small its pieces: with some 10 MB of events of 1 kB, in pieces of about 80 kB that each
// go out within seconds, a client that reads them at about 40 KB a second is cut (its reply ends
// before its last chunk), while a client reading at full speed takes all of them.
TEST(GatewayProcessConcurrency, AJournalReaderBelowTheLeastRateIsCutAndOneAtFullSpeedIsNot)
{
    constexpr int kFlood = 8000;  // notifications of 1 kB, each an event
    constexpr size_t kSlowSlice = 4096;  // the slow reader's bytes every 100 ms
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-timeout", std::to_string(support::kPatienceMs)});  // the flood's
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
    const httplib::Result flood = gateway.send("POST", "/Orbit/v1/ComponentA/flood", std::to_string(kFlood) + " 1000");
    ASSERT_TRUE(flood);
    ASSERT_EQ(flood->status, 200);

    const auto start = std::chrono::steady_clock::now();
    SlowReaders slow(gateway.port(), gateway.token(), "/host/events", 1, kSlowSlice);
    const protocol::JsonPtr events = gateway.getJson("/host/events");
    const auto read = std::chrono::steady_clock::now() - start;
    EXPECT_GT(hosttest::elements(events.get()).size(), static_cast<size_t>(kFlood));
    ASSERT_TRUE(eventually([&] { return slow.ended() == 1; })) << "the slow reader was never cut";
    const auto cut = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(slow.whole(), 0) << "the slow reader took the whole reply";
    EXPECT_GT(slow.started(), 0) << "the slow reader's reply never began";
    std::cout << "the whole journal read at full speed in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(read).count()
              << " ms; a reader at 40 KB/s cut after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(cut).count() << " ms" << std::endl;
}

// Over the waiting-connection limit the gateway drops connections whose heads are not in, never
// an authenticated upload under way: one that 1,100 idle connections join part-way completes.
TEST(GatewayProcessConcurrency, IdleConnectionsDoNotBreakAnAuthenticatedUpload)
{
    constexpr int kIdle = 1100;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t wanted = kIdle + 512;  // the idle clients, the host's own and this test's
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < wanted) {
        GTEST_SKIP() << "the open-file limit (" << files.rlim_max << ") leaves no room for " << kIdle
                     << " idle connections";
    }
    const rlimit previous = files;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::max<rlim_t>(files.rlim_cur, std::min(files.rlim_max, 2 * wanted));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);  // the host, started now, inherits it
    Installation installation;
    {
        HostProcess host(installation, installation.hostArgs({"ComponentA"}));
        GatewayClient gateway(installation.runtimeDir());
        ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));
        constexpr size_t kBody = 1100 * 1024;
        RawClient upload(gateway.port());
        ASSERT_TRUE(upload.send("POST /Orbit/v1/ComponentA/size HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                gateway.token() + "\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n"));
        // A slice of the body after every hundred idle connections: the upload never goes quiet.
        std::vector<std::unique_ptr<RawClient>> idle;
        const std::string slice(kBody / 11, 'u');
        for (int i = 0; i < kIdle; ++i) {
            idle.push_back(std::make_unique<RawClient>(gateway.port()));
            if (i % 100 == 99) {
                ASSERT_TRUE(upload.send(slice));
            }
        }
        ASSERT_TRUE(upload.send(std::string(kBody - 11 * slice.size(), 'u')));
        const std::string reply = upload.readReply();
        EXPECT_EQ(reply.compare(0, 12, "HTTP/1.1 200"), 0) << reply;
        EXPECT_NE(reply.find(std::to_string(kBody)), std::string::npos) << reply;
    }
    ::setrlimit(RLIMIT_NOFILE, &previous);
}

}  // namespace
