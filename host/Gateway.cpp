#include "host/Gateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <strings.h>
#include <deque>
#include <exception>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include <httplib.h>

#include "JSONStruct/JsonText.h"
#include "JSONStruct/LogExcerpt.h"
#include "courier/CourierRoutes.h"
#include "host/FrameworkNotification.h"
#include "host/HostViews.h"
#include "host/PrivateFile.h"
#include "host/SimulatedDevice.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

namespace fs = std::filesystem;

constexpr const char kLoopback[] = "127.0.0.1";
constexpr const char kJsonType[] = "application/json";
constexpr const char kMethodOverride[] = "X-Method";

// The intake: a request must arrive whole (head and body) within kRequestDeadline of its
// connection; at most kMaxPending connections wait for their request at once (a new one then
// pushes out the oldest); a head is at most kMaxHeadBytes. Only whole requests reach the
// kWorkers threads, so slow or idle clients never hold one. A reply must be taken within
// kWriteDeadline.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
constexpr auto kWriteDeadline = std::chrono::seconds(10);
constexpr size_t kMaxPending = 1024;
constexpr size_t kMaxHeadBytes = 16 * 1024;
constexpr unsigned kWorkers = 8;

using SteadyClock = std::chrono::steady_clock;

// A request read whole by the intake, served from memory; the reply goes to the socket.
class WholeRequestStream : public httplib::Stream {
public:
    WholeRequestStream(int fd, const std::string& request) : fd_(fd), request_(request) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override
    {
        const size_t n = std::min(size, request_.size() - at_);
        std::memcpy(ptr, request_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    // Sends all of ptr, waiting for the client at most until the write deadline; -1 after it.
    ssize_t write(const char* ptr, size_t size) override
    {
        const auto end = SteadyClock::now() + kWriteDeadline;
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return -1;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
            pollfd writable{fd_, POLLOUT, 0};
            if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count()) + 1) < 0) {
                return -1;
            }
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_in in{};
        socklen_t length = sizeof(in);
        char text[INET_ADDRSTRLEN] = "";
        if (get(fd_, reinterpret_cast<sockaddr*>(&in), &length) == 0 && in.sin_family == AF_INET) {
            ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof(text));
            port = ntohs(in.sin_port);
        }
        ip = text;
    }

    int fd_;
    const std::string& request_;
    size_t at_ = 0;
};

// The HTTP library's routing and handlers, fed one whole request at a time.
class WholeRequestServer : public httplib::Server {
public:
    void serve(int fd, const std::string& request)
    {
        WholeRequestStream stream(fd, request);
        bool closed = false;
        process_request(stream, true, closed, [&stream](httplib::Request& req) {
            stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
            stream.get_local_ip_and_port(req.local_addr, req.local_port);
        });
    }
};

// A connection whose request is still arriving.
struct Pending {
    int fd = -1;
    SteadyClock::time_point deadline;
    std::string bytes;
    size_t headEnd = 0;       // one past the blank line; 0 while the head is incomplete
    size_t wholeSize = 0;     // head and body, once the head is read
};

// Where the head ends in bytes (one past its blank line), or 0.
size_t headEnd(const std::string& bytes)
{
    const size_t blank = bytes.find("\r\n\r\n");
    return blank == std::string::npos ? 0 : blank + 4;
}

// The value of the header `name` (compared without regard to ASCII case) in the head; nullopt
// when it is absent.
std::optional<std::string> headerValue(const std::string& head, const char* name)
{
    const size_t nameLength = std::strlen(name);
    for (size_t line = head.find("\r\n"); line != std::string::npos && line + 2 < head.size();
         line = head.find("\r\n", line + 2)) {
        const size_t start = line + 2;
        if (head.size() - start > nameLength && head[start + nameLength] == ':' &&
            ::strncasecmp(head.data() + start, name, nameLength) == 0) {
            const size_t end = head.find("\r\n", start);
            std::string value = head.substr(start + nameLength + 1, end - start - nameLength - 1);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            return value;
        }
    }
    return std::nullopt;
}

// A short reply for a request the intake refuses before any handler sees it; best effort.
void refuse(int fd, const char* statusLine)
{
    const std::string reply = std::string("HTTP/1.1 ") + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void respond(httplib::Response& res, int status, const std::string& json)
{
    res.status = status;
    res.set_content(json, kJsonType);
}

// The request body as a JSON object, or null (the response then says why).
protocol::JsonPtr jsonBody(const httplib::Request& req, httplib::Response& res)
{
    protocol::JsonPtr root = VS_PARSE_JSON_TEXT(req.body);
    if (!root || !cJSON_IsObject(root.get())) {
        respond(res, 400, errorJson("the body must be a JSON object"));
        return nullptr;
    }
    return root;
}

std::string textMember(const cJSON* root, const char* key)
{
    std::string text;
    protocol::readTextMember(root, key, text);
    return text;
}

}  // namespace

bool sameSecret(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

struct CGateway::Impl {
    CComponentLink& link;
    CRegistry& registry;
    CEventJournal& journal;
    CTestSwitches& switches;
    CSimulatedDevices& devices;
    CLogStore& logs;
    CPersonDirectory& persons;
    CReceivedCommands& received;
    WholeRequestServer server;
    int listenFd = -1;
    int wakeFd = -1;  // an eventfd: wakes the intake to stop
    std::atomic<bool> stopping{false};
    std::thread intake;
    std::vector<std::thread> workers;
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Pending> whole;  // whole requests for the workers
    bool intakeEnded = false;   // under queueMutex: no more requests come
    int port = 0;
    int replyTimeoutMs = 10000;
    std::string token;
    std::vector<std::string> files;

    Impl(CComponentLink& l, CRegistry& r, CEventJournal& j, CTestSwitches& s, CSimulatedDevices& d, CLogStore& g,
         CPersonDirectory& p, CReceivedCommands& c)
        : link(l), registry(r), journal(j), switches(s), devices(d), logs(g), persons(p), received(c)
    {
    }

    bool authorized(const httplib::Request& req) const
    {
        return sameSecret(req.get_header_value("Authorization"), "Bearer " + token);
    }

    void answerWith(httplib::Response& res, const CallResult& result, const std::string& target)
    {
        switch (result.status) {
        case CallResult::Answered: {
            const auto type = result.headers.find("Content-Type");
            res.status = 200;
            res.set_content(result.body, type == result.headers.end() ? kJsonType : type->second.c_str());
            return;
        }
        case CallResult::NoReply:
            respond(res, 504,
                    errorJson("no reply from [" + target + "] within " + std::to_string(replyTimeoutMs) + " ms"));
            return;
        case CallResult::LinkEnded:
            respond(res, 502, errorJson("the link to [" + target + "] ended before it replied"));
            return;
        }
    }

    // POST, GET, DELETE under /Orbit/: a call to the component that answers the path.
    void forward(const httplib::Request& req, httplib::Response& res, const char* method)
    {
        const std::string override = req.get_header_value(kMethodOverride);
        const std::optional<RouteTarget> target = registry.route(req.path);
        if (!target) {
            respond(res, 404, errorJson("no component answers [" + req.path + "]"));
            return;
        }
        answerWith(res,
                   link.httpCall(*target, req.path, override.empty() ? method : override, req.body, replyTimeoutMs),
                   target->component);
    }

    // POST /host/components/{name}/ipc: an IPC method call.
    void methodCall(const httplib::Request& req, httplib::Response& res)
    {
        const std::string component = req.matches[1];
        const protocol::JsonPtr root = jsonBody(req, res);
        if (!root) {
            return;
        }
        const std::string method = textMember(root.get(), "method");
        if (method.empty()) {
            respond(res, 400, errorJson("the body needs a \"method\""));
            return;
        }
        const std::optional<RouteTarget> target = registry.findComponent(component);
        if (!target) {
            respond(res, 404, errorJson("no component [" + component + "] is connected"));
            return;
        }
        answerWith(res, link.methodCall(*target, method, req.body, replyTimeoutMs), component);
    }

    // POST /host/notify: the envelope, as the framework sends it, to every subscriber of its type.
    void notify(const httplib::Request& req, httplib::Response& res)
    {
        PushedNotification pushed;
        std::string error;
        if (!readNotification(req.body, pushed, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        applyNotification(pushed, devices);
        std::vector<std::string> delivered;
        for (const RouteTarget& target : registry.subscribers(pushed.type)) {
            if (link.pushNotification(target, pushed.envelope)) {
                delivered.push_back(target.component);
            }
        }
        respond(res, 200, deliveryJson(pushed.type, delivered));
    }

    // POST /host/persons: one person of the framework's person directory with its cards.
    void addPerson(const httplib::Request& req, httplib::Response& res)
    {
        protocol::personnelcommon::PersonnelResp person;
        std::string error;
        if (!parsePerson(req.body, person, error) || !persons.addPerson(person, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        respond(res, 200, textsJson({{"guid", person.basic.guid}}));
    }

    // POST /host/test/typed-request: {"url", "answer", "delayMs"}.
    void setSwitch(const httplib::Request& req, httplib::Response& res)
    {
        const protocol::JsonPtr root = jsonBody(req, res);
        if (!root) {
            return;
        }
        TypedRequestSwitch typedRequest;
        typedRequest.url = textMember(root.get(), "url");
        if (courier::findRoute(typedRequest.url) == nullptr) {
            respond(res, 400, errorJson("\"url\" must be the URL of a typed request"));
            return;
        }
        if (!answerModeFromName(textMember(root.get(), "answer"), typedRequest.mode)) {
            respond(res, 400, errorJson("\"answer\" must be \"normal\", \"late\" or \"never\""));
            return;
        }
        const cJSON* delay = cJSON_GetObjectItemCaseSensitive(root.get(), "delayMs");
        typedRequest.delayMs = cJSON_IsNumber(delay) ? delay->valueint : 0;
        if (typedRequest.mode == AnswerMode::Late && typedRequest.delayMs <= 0) {
            respond(res, 400, errorJson("a late answer needs a \"delayMs\" above 0"));
            return;
        }
        switches.set(typedRequest);
        respond(res, 200, switchJson(switches.current()));
    }

    // POST /host/devices/{guid}/script: {"command", "replies", "delayMs"}.
    void setDeviceScript(const httplib::Request& req, httplib::Response& res)
    {
        const std::string guid = req.matches[1];
        DeviceScript script;
        std::string error;
        if (!parseDeviceScript(req.body, script, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        devices.setScript(guid, script);
        respond(res, 200, deviceScriptJson(guid, script));
    }

    // POST /host/logs: {"logDataList", "userInfoList", "DateTimeFormat", "localFileList"}.
    void loadLogs(const httplib::Request& req, httplib::Response& res)
    {
        std::string error;
        if (!logs.load(req.body, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        respond(res, 200, "{}");
    }

    // POST /host/devices/{guid}/capability: {"capability", "code", "data"}.
    void setDeviceCapability(const httplib::Request& req, httplib::Response& res)
    {
        const std::string guid = req.matches[1];
        std::string capability;
        ScriptedReply reply;
        std::string error;
        if (!parseCapabilityAnswer(req.body, capability, reply, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        devices.setCapability(guid, capability, reply);
        respond(res, 200, textsJson({{"guid", guid}, {"capability", capability}}));
    }

    // POST /host/devices/{guid}/listing: the device's entry in the device list.
    void setDeviceListing(const httplib::Request& req, httplib::Response& res)
    {
        const std::string guid = req.matches[1];
        protocol::DeviceResponse listing;
        std::string error;
        if (!parseListing(req.body, listing, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        devices.setListing(guid, listing);
        respond(res, 200, textsJson({{"guid", guid}}));
    }

    // POST /host/pictures: {"picUrl", "pictureData"}.
    void setPicture(const httplib::Request& req, httplib::Response& res)
    {
        std::string picUrl;
        std::string base64;
        std::string error;
        if (!parsePicture(req.body, picUrl, base64, error)) {
            respond(res, 400, errorJson(error));
            return;
        }
        devices.setPicture(picUrl, base64);
        respond(res, 200, textsJson({{"picUrl", picUrl}}));
    }

    void addRoutes()
    {
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (authorized(req)) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            res.set_header("WWW-Authenticate", "Bearer");
            respond(res, 401, errorJson("missing or wrong access token"));
            return httplib::Server::HandlerResponse::Handled;
        });
        const std::string orbit = R"(/+Orbit/.*)";  // "//Orbit/..." too: empty segments do not count
        server.Post(orbit, [this](const httplib::Request& req, httplib::Response& res) { forward(req, res, "POST"); });
        server.Get(orbit,
                   [this](const httplib::Request& req, httplib::Response& res) { forward(req, res, "POST_GET"); });
        server.Delete(
            orbit, [this](const httplib::Request& req, httplib::Response& res) { forward(req, res, "POST_DELETE"); });
        server.Post(R"(/host/components/([^/]+)/ipc)",
                    [this](const httplib::Request& req, httplib::Response& res) { methodCall(req, res); });
        server.Post("/host/notify", [this](const httplib::Request& req, httplib::Response& res) { notify(req, res); });
        server.Get("/host/events", [this](const httplib::Request&, httplib::Response& res) {
            respond(res, 200, eventsJson(journal.events()));
        });
        server.Get("/host/notifications", [this](const httplib::Request&, httplib::Response& res) {
            respond(res, 200, notificationsJson(journal.notifications()));
        });
        server.Get("/host/registrations", [this](const httplib::Request&, httplib::Response& res) {
            respond(res, 200, registrationsJson(registry.components()));
        });
        server.Post(R"(/host/devices/([^/]+)/script)",
                    [this](const httplib::Request& req, httplib::Response& res) { setDeviceScript(req, res); });
        server.Post(R"(/host/devices/([^/]+)/capability)",
                    [this](const httplib::Request& req, httplib::Response& res) { setDeviceCapability(req, res); });
        server.Post(R"(/host/devices/([^/]+)/listing)",
                    [this](const httplib::Request& req, httplib::Response& res) { setDeviceListing(req, res); });
        server.Post("/host/persons", [this](const httplib::Request& req, httplib::Response& res) { addPerson(req, res); });
        server.Get(R"(/host/devices/([^/]+)/received)", [this](const httplib::Request& req, httplib::Response& res) {
            respond(res, 200, receivedJson(received.of(req.matches[1])));
        });
        // The stateful devices (host/SimulatedDevice.h).
        using Request = httplib::Request;
        using Response = httplib::Response;
        const auto send = [](Response& res, const DeviceModelReply& reply) { respond(res, reply.status, reply.body); };
        server.Post(R"(/host/devices/([^/]+)/device)", [this, send](const Request& req, Response& res) {
            send(res, putDeviceModel(devices.models(), req.matches[1], req.body));
        });
        server.Post(R"(/host/devices/([^/]+)/faults)", [this, send](const Request& req, Response& res) {
            send(res, setDeviceModelFaults(devices.models(), req.matches[1], req.body));
        });
        server.Get(R"(/host/devices/([^/]+)/contents)", [this, send](const Request& req, Response& res) {
            send(res, deviceModelContents(devices.models(), req.matches[1]));
        });
        server.Post("/host/pictures", [this](const httplib::Request& req, httplib::Response& res) { setPicture(req, res); });
        server.Post("/host/logs", [this](const httplib::Request& req, httplib::Response& res) { loadLogs(req, res); });
        const std::string switchPath = "/host/test/typed-request";
        server.Post(switchPath, [this](const httplib::Request& req, httplib::Response& res) { setSwitch(req, res); });
        server.Get(switchPath, [this](const httplib::Request&, httplib::Response& res) {
            respond(res, 200, switchJson(switches.current()));
        });
        server.Delete(switchPath, [this](const httplib::Request&, httplib::Response& res) {
            switches.clear();
            respond(res, 200, switchJson(switches.current()));
        });
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            LOG_INFO("Gateway %s [%s]: %d.", req.method.c_str(), protocol::logExcerpt(req.path).c_str(), res.status);
        });
    }

    // Binds and listens on 127.0.0.1:`wanted` (0: a free port); the port, or -1.
    int listen(int wanted)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (listenFd < 0 || wakeFd < 0) {
            return -1;
        }
        const int yes = 1;
        ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(wanted));
        ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
        socklen_t length = sizeof(address);
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd, SOMAXCONN) != 0 ||
            ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return -1;
        }
        return ntohs(address.sin_port);
    }

    void closeListener()
    {
        for (int* fd : {&listenFd, &wakeFd}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    // The intake thread: accepts connections and reads their requests without blocking on any
    // one client; a request that is whole goes to the workers, one past its deadline is dropped.
    void takeRequests()
    {
        std::list<Pending> pending;  // oldest first
        std::vector<pollfd> fds;
        while (!stopping) {
            fds.assign({pollfd{wakeFd, POLLIN, 0}, pollfd{listenFd, POLLIN, 0}});
            for (const Pending& p : pending) {
                fds.push_back(pollfd{p.fd, POLLIN, 0});
            }
            int waitMs = 1000;
            if (!pending.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().deadline -
                                                                                        SteadyClock::now());
                waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 1000));
            }
            if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) {
                break;
            }
            if (stopping) {
                break;
            }
            size_t index = 2;
            for (auto p = pending.begin(); p != pending.end(); ++index) {
                const bool ready = (fds[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                if (ready && readMore(*p)) {
                    p = pending.erase(p);  // whole, refused or gone
                } else if (SteadyClock::now() >= p->deadline) {
                    refuse(p->fd, "408 Request Timeout");
                    ::close(p->fd);
                    p = pending.erase(p);
                } else {
                    ++p;
                }
            }
            if ((fds[1].revents & POLLIN) != 0) {
                acceptAll(pending);
            }
        }
        for (const Pending& p : pending) {
            ::close(p.fd);
        }
    }

    void acceptAll(std::list<Pending>& pending)
    {
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                return;  // none left (EAGAIN), or a passing error: poll tells again
            }
            // A reply goes out as soon as it is written, not held back for the client's
            // acknowledgement of its first part.
            const int noDelay = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            if (pending.size() >= kMaxPending) {
                ::close(pending.front().fd);
                pending.pop_front();
            }
            Pending p;
            p.fd = fd;
            p.deadline = SteadyClock::now() + kRequestDeadline;
            pending.push_back(std::move(p));
        }
    }

    // Reads what has arrived on p's connection. True when p is done with here: its request is
    // whole and queued, or it was refused or closed (its socket then closed).
    bool readMore(Pending& p)
    {
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::recv(p.fd, buffer, sizeof(buffer), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ::close(p.fd);
                return true;
            }
            if (n < 0) {
                return false;  // nothing more for now
            }
            p.bytes.append(buffer, static_cast<size_t>(n));
            if (p.headEnd == 0) {
                p.headEnd = headEnd(p.bytes);
                if (p.headEnd == 0) {
                    if (p.bytes.size() > kMaxHeadBytes) {
                        return drop(p, "431 Request Header Fields Too Large");
                    }
                    continue;
                }
                if (p.headEnd > kMaxHeadBytes) {
                    return drop(p, "431 Request Header Fields Too Large");
                }
                const std::string head = p.bytes.substr(0, p.headEnd);
                if (headerValue(head, "Transfer-Encoding")) {
                    return drop(p, "411 Length Required");
                }
                const std::string length = headerValue(head, "Content-Length").value_or("0");
                if (length.empty() || length.size() > 12 ||
                    length.find_first_not_of("0123456789") != std::string::npos) {
                    return drop(p, "400 Bad Request");
                }
                const size_t bodyLength = std::stoull(length);
                if (bodyLength > ipcbridge::MaxFrameBytes()) {
                    return drop(p, "413 Payload Too Large");
                }
                p.wholeSize = p.headEnd + bodyLength;
                const std::optional<std::string> expect = headerValue(head, "Expect");
                if (expect && ::strcasecmp(expect->c_str(), "100-continue") == 0 && p.bytes.size() < p.wholeSize) {
                    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    (void)!::send(p.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            if (p.bytes.size() >= p.wholeSize) {
                p.bytes.resize(p.wholeSize);  // a pipelined request after it is not served
                {
                    std::lock_guard<std::mutex> lock(queueMutex);
                    whole.push_back(std::move(p));
                }
                queueChanged.notify_one();
                return true;
            }
        }
    }

    bool drop(Pending& p, const char* statusLine)
    {
        refuse(p.fd, statusLine);
        ::close(p.fd);
        return true;
    }

    // A worker: serves whole requests until the intake has ended and none is left.
    void work()
    {
        for (;;) {
            Pending request;
            {
                std::unique_lock<std::mutex> lock(queueMutex);
                queueChanged.wait(lock, [this] { return !whole.empty() || intakeEnded; });
                if (whole.empty()) {
                    return;
                }
                request = std::move(whole.front());
                whole.pop_front();
            }
            try {
                server.serve(request.fd, request.bytes);
            } catch (const std::exception& e) {
                LOG_ERROR("Gateway request failed: %s.", e.what());
            }
            ::close(request.fd);
        }
    }

    bool writeFiles(const std::string& runtimeDir)
    {
        // The token first: whoever sees the address file finds the token beside it.
        const std::string tokenFile = (fs::path(runtimeDir) / kGatewayTokenFile).string();
        const std::string addressFile = (fs::path(runtimeDir) / kGatewayAddressFile).string();
        if (!writePrivateFile(tokenFile, token + "\n")) {
            return false;
        }
        files.push_back(tokenFile);
        if (!writePrivateFile(addressFile, std::string(kLoopback) + ":" + std::to_string(port) + "\n")) {
            return false;
        }
        files.push_back(addressFile);
        return true;
    }

    void removeFiles()
    {
        for (const std::string& file : files) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        files.clear();
    }
};

CGateway::CGateway(CComponentLink& link, CRegistry& registry, CEventJournal& journal, CTestSwitches& switches,
                   CSimulatedDevices& devices, CLogStore& logs, CPersonDirectory& persons, CReceivedCommands& received)
    : impl_(std::make_unique<Impl>(link, registry, journal, switches, devices, logs, persons, received))
{
}

CGateway::~CGateway()
{
    stop();
}

bool CGateway::start(int port, const std::string& runtimeDir, int replyTimeoutMs, std::string& error)
{
    Impl& s = *impl_;
    try {
        s.token = Keel::GuidUtil::CreateGuid() + Keel::GuidUtil::CreateGuid();
    } catch (const std::exception&) {
        error = "no access token could be drawn";
        return false;
    }
    s.replyTimeoutMs = replyTimeoutMs;
    s.server.set_payload_max_length(ipcbridge::MaxFrameBytes());
    s.addRoutes();
    s.port = s.listen(port);
    if (s.port <= 0) {
        error = "the gateway cannot listen on 127.0.0.1:" + std::to_string(port);
        s.closeListener();
        return false;
    }
    if (!s.writeFiles(runtimeDir)) {
        error = "the gateway's files could not be written in [" + runtimeDir + "]";
        s.closeListener();
        s.removeFiles();
        return false;
    }
    for (unsigned i = 0; i < kWorkers; ++i) {
        s.workers.emplace_back([&s] { s.work(); });
    }
    s.intake = std::thread([&s] { s.takeRequests(); });
    LOG_INFO("Gateway listening on %s:%d.", kLoopback, s.port);
    return true;
}

void CGateway::stopIntake()
{
    Impl& s = *impl_;
    s.stopping = true;
    if (s.wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(s.wakeFd, &one, sizeof(one));
    }
}

void CGateway::stop()
{
    Impl& s = *impl_;
    stopIntake();
    if (s.intake.joinable()) {
        s.intake.join();
    }
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.intakeEnded = true;
    }
    s.queueChanged.notify_all();
    for (std::thread& worker : s.workers) {
        worker.join();
    }
    s.workers.clear();
    s.closeListener();
    s.removeFiles();
}

int CGateway::port() const
{
    return impl_->port;
}

const std::string& CGateway::token() const
{
    return impl_->token;
}

}  // namespace frameworkhost
