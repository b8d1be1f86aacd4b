#include "host/Gateway.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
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

TEST(Gateway, ComparesTheAccessTokenWhole)
{
    EXPECT_TRUE(frameworkhost::sameSecret("Bearer ABC", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer ABD", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer AB", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer ABCD", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("", "Bearer ABC"));
}

// A loopback client that starts a request head and sends it one header line at a time, never
// finishing it.
class SlowClient {
public:
    explicit SlowClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        send("GET /host/events HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    ~SlowClient()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SlowClient(const SlowClient&) = delete;
    SlowClient& operator=(const SlowClient&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& text) const
    {
        (void)!::send(fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

private:
    int fd_;
    bool connected_ = false;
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

}  // namespace
