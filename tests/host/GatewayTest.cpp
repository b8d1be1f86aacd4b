#include "host/Gateway.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HostTestKit.h"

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
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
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

// Calls whose replies do not come hold no gateway worker that a new request needs: with 16 such
// calls waiting, a fast request is answered.
TEST(GatewayProcessConcurrency, WaitingCallsDoNotHoldBackAFastRequest)
{
    constexpr int kWaiting = 16;
    Installation installation;
    std::vector<std::string> args = installation.hostArgs({"ComponentA"});
    args.insert(args.end(), {"--reply-timeout", "3600000"});
    HostProcess host(installation, args);
    GatewayClient gateway(installation.runtimeDir());
    ASSERT_TRUE(eventually([&] { return hosttest::initFinishCount(gateway) == 1; }));

    std::vector<std::thread> waiting;
    std::vector<int> statuses(kWaiting, 0);
    for (int i = 0; i < kWaiting; ++i) {
        waiting.emplace_back([&gateway, &statuses, i] {
            const httplib::Result result = gateway.send("POST", "/Orbit/v1/ComponentA/silent/" + std::to_string(i));
            statuses[static_cast<size_t>(i)] = result ? result->status : -1;
        });
    }
    // Every call has reached the component, which will never answer it.
    ASSERT_TRUE(eventually([&] {
        int arrived = 0;
        const protocol::JsonPtr notifications = gateway.getJson("/host/notifications");
        for (const cJSON* notification : hosttest::elements(notifications.get())) {
            arrived += hosttest::text(notification, "type") == "silentReceived" ? 1 : 0;
        }
        return arrived == kWaiting;
    }));
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result fast = gateway.send("POST", "/Orbit/v1/ComponentA/item");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->status, 200);
    std::cout << "fast request answered in " << took.count() << " ms with " << kWaiting << " calls waiting"
              << std::endl;
    ::testing::Test::RecordProperty("answeredMs", static_cast<int>(took.count()));

    // The component ends; the waiting calls learn that their link ended.
    gateway.send("POST", "/Orbit/v1/ComponentA/item/die");
    for (std::thread& thread : waiting) {
        thread.join();
    }
    for (const int status : statuses) {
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

// The bytes that waiting connections hold together are bounded: over the bound the oldest
// waiting connection is closed, and the newer request is served.
TEST(GatewayIntakeConcurrency, OverTheBytesBoundTheOldestWaitingConnectionIsClosed)
{
    frameworkhost::CGatewayIntake::Limits limits;
    limits.maxPendingBytes = 1024 * 1024;
    frameworkhost::CGatewayIntake intake(
        "T",
        [](int fd, const std::string& request, bool) {
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(request.size()) +
                                      "\r\nConnection: close\r\n\r\n" + request;
            (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            return false;
        },
        limits);
    const int port = intake.start(0);
    ASSERT_GT(port, 0);
    const auto head = [](size_t length) {
        return "POST /x HTTP/1.1\r\nAuthorization: Bearer T\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n";
    };
    constexpr size_t kBody = 800 * 1024;
    RawClient oldest(port);
    ASSERT_TRUE(oldest.send(head(kBody) + std::string(kBody - 100 * 1024, 'a')));
    RawClient newer(port);
    ASSERT_TRUE(newer.send(head(kBody) + std::string(kBody, 'b')));
    const std::string served = newer.readAll();
    EXPECT_EQ(served.rfind("HTTP/1.1 200 OK", 0), 0u) << served.substr(0, 100);
    EXPECT_EQ(served.size() - served.find("\r\n\r\n") - 4, head(kBody).size() + kBody);
    EXPECT_EQ(oldest.readAll(), "");  // closed without an answer
}

// An intake whose requests are answered "k" when their connection may stay open and "c" when
// it may not.
struct KeepingIntake {
    explicit KeepingIntake(const frameworkhost::CGatewayIntake::Limits& limits)
        : intake(
              "T",
              [](int fd, const std::string&, bool mayKeep) {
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
    };
    for (const auto& c : cases) {
        RawClient client(gateway.port);
        EXPECT_EQ(KeepingIntake::ask(client, c.text), "c") << c.name;
        EXPECT_TRUE(client.endsEmpty()) << c.name;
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
    ASSERT_TRUE(client.send("GET /host/events" + head));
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

}  // namespace
