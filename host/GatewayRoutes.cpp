#include "host/GatewayRoutes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <regex>

#include <httplib.h>

#include "JSONStruct/JsonText.h"
#include "JSONStruct/LogExcerpt.h"
#include "courier/CourierRoutes.h"
#include "host/FrameworkNotification.h"
#include "host/FreeMemory.h"
#include "host/HeadStream.h"
#include "host/HostViews.h"
#include "host/SimulatedDevice.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

constexpr const char kJsonType[] = "application/json";
constexpr const char kMethodOverride[] = "X-Method";
// A reply must be taken within it; a streamed one within it and its bytes at the least rate.
constexpr auto kWriteDeadline = std::chrono::seconds(10);

// The paths of the route table that decide a request's share: the /Orbit/ calls ("//Orbit/..."
// too: empty segments do not count), a component's IPC method calls and the journal's lists,
// which are streamed.
constexpr const char kOrbitPaths[] = R"(/+Orbit/.*)";
constexpr const char kComponentCallPaths[] = R"(/host/components/([^/]+)/ipc)";
constexpr const char kEventsPath[] = "/host/events";
constexpr const char kNotificationsPath[] = "/host/notifications";

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kReplyPiece = 64 * 1024;  // a streamed reply goes out in pieces of about this size

// The body of the request being served on this thread, handed to the HTTP library's request
// before its routing (the library never reads a body: the intake read it apart).
thread_local std::string* tServedBody = nullptr;
// The bytes of the reply being served on this thread that count in the held bytes until it is
// written (a reply built whole; a streamed one counts its pieces).
thread_local size_t tCountedReply = 0;

// The body of req (the request's own, which the route may take).
std::string& bodyOf(const httplib::Request& req)
{
    // The library makes the request for this one call and hands it to the handlers as const; it
    // is not const itself.
    return const_cast<httplib::Request&>(req).body;
}

// A request head read whole by the intake, served from memory; the reply is gathered and goes to
// the socket in one piece as soon as it is whole by its Content-Length (before the request's log
// line), or at flush; a large body that completes it is sent from the writer's bytes right after
// the head. A reply without a Content-Length (streamed in chunks) goes out in pieces as it is
// written.
class WholeRequestStream : public CHeadStream {
public:
    // A streamed reply must be taken at `leastRate` bytes a second at least, over the whole reply.
    WholeRequestStream(int fd, const std::string& head, size_t leastRate)
        : CHeadStream(head), fd_(fd), leastRate_(std::max<size_t>(leastRate, 1))
    {
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        written_ += size;
        if (!sent_ && status_ != 0 && !streamed_ && size >= kReplyPiece && whole(size)) {
            // A large body that completes the reply goes out from the writer's own bytes, after
            // the head: a reply of many megabytes is not copied once more.
            sent_ = true;
            taken_ = taken_ && sendAll(reply_.data(), reply_.size()) && sendAll(ptr, size);
            reply_.clear();
            return taken_ ? static_cast<ssize_t>(size) : -1;
        }
        reply_.append(ptr, size);
        if (status_ == 0) {
            readHead();
        }
        if (!sent_ && status_ != 0 && (streamed_ ? reply_.size() >= kReplyPiece : whole())) {
            flush();
        }
        return taken_ ? static_cast<ssize_t>(size) : -1;
    }

    // The reply's status code; 0 before its head was written.
    int status() const { return status_; }
    // The bytes of the reply written so far.
    size_t written() const { return written_; }

    // Sends the reply written so far, waiting for the client at most until its deadline (sendAll);
    // false when it was not taken. A reply that is not streamed is sent once.
    bool flush()
    {
        if (!sent_ && taken_) {
            sent_ = !streamed_;
            taken_ = sendAll(reply_.data(), reply_.size());
            reply_.clear();
        }
        return taken_;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    // Reads the status and whether the reply is streamed once its head is written.
    void readHead()
    {
        headEnd_ = reply_.find("\r\n\r\n");
        if (headEnd_ == std::string::npos || reply_.compare(0, 5, "HTTP/") != 0 || reply_.size() < 12) {
            return;
        }
        status_ = std::atoi(reply_.c_str() + 9);
        length_ = reply_.find("\r\nContent-Length: ");
        streamed_ = length_ == std::string::npos || length_ > headEnd_;
    }

    // Whether the reply written so far and `more` bytes after it hold its whole head and, by its
    // Content-Length, body.
    bool whole(size_t more = 0) const
    {
        return reply_.size() + more >= headEnd_ + 4 + std::strtoull(reply_.c_str() + length_ + 18, nullptr, 10);
    }

    // Sends the `size` bytes at `ptr`, waiting for the client at most until the deadline: the
    // write deadline from now for a reply sent whole; for a streamed one, the write deadline from
    // its first piece and, beyond it, the time its bytes sent so far and these take at the least
    // rate, so that a client reading slower is cut however small its pieces are.
    bool sendAll(const char* ptr, size_t size)
    {
        const auto now = SteadyClock::now();
        if (streamStart_ == SteadyClock::time_point()) {
            streamStart_ = now;
        }
        const auto end =
            streamed_ ? streamStart_ + kWriteDeadline + atLeastRate(streamSent_ + size) : now + kWriteDeadline;
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                streamSent_ += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
            if (left.count() <= 0) {
                // Not taken in time: the connection is reset when it is closed, so that what the
                // system still holds of the reply is dropped, not sent on at the client's pace.
                const linger reset{1, 0};
                ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                return false;
            }
            pollfd writable{fd_, POLLOUT, 0};
            if (::poll(&writable, 1, static_cast<int>(left.count()) + 1) < 0) {
                return false;
            }
        }
        return true;
    }

    // How long `bytes` take at the least rate.
    std::chrono::microseconds atLeastRate(size_t bytes) const
    {
        const double seconds = static_cast<double>(bytes) / static_cast<double>(leastRate_);
        return std::chrono::microseconds(static_cast<long long>(std::min(seconds, 1e9) * 1e6));
    }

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
    const size_t leastRate_;
    SteadyClock::time_point streamStart_;  // when the reply's first bytes were sent
    size_t streamSent_ = 0;                // the reply's bytes sent so far
    std::string reply_;
    size_t written_ = 0;
    int status_ = 0;
    size_t headEnd_ = std::string::npos;
    size_t length_ = std::string::npos;
    bool streamed_ = false;
    bool sent_ = false;
    bool taken_ = true;
};

// The HTTP library's routing and handlers, fed one whole request at a time. A reply that is an
// error says "Connection: close" (kErrorCloses).
class WholeRequestServer : public httplib::Server {
public:
    // The library ends a streamed reply as soon as its listening socket is closed; this server
    // has none (it serves what the intake hands it), so it is marked open for good.
    WholeRequestServer() { svr_sock_ = std::numeric_limits<socket_t>::max(); }

    // Answers the request of head and body on fd; true when the connection stays open, which
    // needs keep: the client did not ask to close, the reply is no error and was taken whole.
    bool serve(int fd, const std::string& head, std::string& body, bool keep)
    {
        GiveBackWhenDone giveBack;  // after a large reply, once it is freed
        WholeRequestStream stream(fd, head, leastRate);
        bool closed = false;
        tServedBody = &body;
        process_request(stream, !keep, closed, [&stream](httplib::Request& req) {
            stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
            stream.get_local_ip_and_port(req.local_addr, req.local_port);
        });
        tServedBody = nullptr;
        const bool kept = stream.flush() && keep && !closed && stream.status() < kErrorCloses;
        giveBack.bytes = stream.written();
        if (held != nullptr) {
            held->give(tCountedReply);
        }
        tCountedReply = 0;
        return kept;
    }

    CHeldBytes* held = nullptr;  // where replies count their bytes, when set
    size_t leastRate = 1;        // bytes a second at which a streamed reply must be taken

    static constexpr int kErrorCloses = 400;
};

// A request as the HTTP library reads it for the route table: the same reading of the request
// line and headers, the routing stopped before any route runs and the reply dropped. The share of
// a request is taken from its reading, so that it is the path the router goes by, however the
// request line is spaced.
class RequestReader : public httplib::Server {
public:
    RequestReader()
    {
        set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            path_ = req.path;
            return HandlerResponse::Handled;
        });
    }

    // The path (percent-decoded) by which the route table would route the request of `head`;
    // nullopt when the library answers the request itself without routing it (a request line or
    // header it cannot read).
    std::optional<std::string> path(const std::string& head)
    {
        path_.reset();
        CHeadStream stream(head);
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        return path_;
    }

private:
    std::optional<std::string> path_;
};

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

// Where a streamed journal reply stands.
struct JournalReply {
    uint64_t cursor;  // the seq of the last event written
    uint64_t left;    // events still to write at most
    bool opened;      // its "[" is written
};

constexpr size_t kJournalPage = 64;  // events written as one piece of a journal reply
constexpr size_t kEntryFieldBytes = 128;  // what a journal entry's JSON holds beside its texts

// Reads the query parameter `name` into value when it is given; false when it is no whole number.
bool readCount(const httplib::Request& req, const char* name, uint64_t& value)
{
    if (!req.has_param(name)) {
        return true;
    }
    const std::string text = req.get_param_value(name);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoull(text);
    return true;
}

}  // namespace

struct CGatewayRoutes::Impl : GatewayServices {
    const int replyTimeoutMs;
    WholeRequestServer server;
    CHeldBytes* held = nullptr;  // where replies count their bytes, when set

    Impl(const GatewayServices& services, int timeoutMs, size_t leastReplyRate)
        : GatewayServices(services), replyTimeoutMs(timeoutMs)
    {
        server.leastRate = leastReplyRate;
        server.set_payload_max_length(ipcbridge::MaxFrameBytes());
        addRoutes();
    }

    // The component's answer as the reply; its body is moved into the reply, not copied.
    void answerWith(httplib::Response& res, CallResult result, const std::string& target)
    {
        switch (result.status) {
        case CallResult::Answered: {
            const auto type = result.headers.find("Content-Type");
            res.status = 200;
            res.body = std::move(result.body);
            res.headers.erase("Content-Type");
            res.set_header("Content-Type", type == result.headers.end() ? kJsonType : type->second.c_str());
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
        if (target->ended) {
            const std::string how = target->endedHow.empty() ? "" : " (" + target->endedHow + ")";
            respond(res, 503, errorJson("component [" + target->component + "] that answers [" + req.path +
                                        "] has ended" + how));
            return;
        }
        answerWith(res,
                   link.httpCall(*target, req.path, override.empty() ? method : override, std::move(bodyOf(req)),
                                 replyTimeoutMs),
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
        answerWith(res, link.methodCall(*target, method, std::move(bodyOf(req)), replyTimeoutMs), component);
    }

    // POST /host/test/components/{name}/close-link: the host closes that component's link at its
    // end, as a bad frame from it would.
    void closeLink(const httplib::Request& req, httplib::Response& res)
    {
        const std::string component = req.matches[1];
        const std::optional<RouteTarget> target = registry.findComponent(component);
        if (!target || !link.closeLink(target->connection)) {
            respond(res, 404, errorJson("no component [" + component + "] is connected"));
            return;
        }
        respond(res, 200, "{}");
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

    // GET /host/events[?since=N][&limit=N]: the journal's events after seq `since`, at most
    // `limit` of them (all kept ones by default).
    void events(const httplib::Request& req, httplib::Response& res)
    {
        streamJournal(
            req, res, [this](uint64_t after, uint64_t upTo, size_t most) { return journal.eventBytesAfter(after, upTo, most); },
            [this](uint64_t after, uint64_t upTo, size_t most, uint64_t& last) {
            const std::vector<HostEvent> page = journal.eventsAfter(after, upTo, most);
            last = page.empty() ? after : page.back().seq;
            return std::make_pair(page.size(), page.empty() ? std::string() : eventsJson(page));
        });
    }

    // GET /host/notifications[?since=N][&limit=N]: the notifications after seq `since`, likewise.
    void notifications(const httplib::Request& req, httplib::Response& res)
    {
        streamJournal(
            req, res,
            [this](uint64_t after, uint64_t upTo, size_t most) { return journal.notificationBytesAfter(after, upTo, most); },
            [this](uint64_t after, uint64_t upTo, size_t most, uint64_t& last) {
            const std::vector<NotificationEntry> page = journal.notificationsAfter(after, upTo, most);
            last = page.empty() ? after : page.back().seq;
            return std::make_pair(page.size(), page.empty() ? std::string() : notificationsJson(page));
        });
    }

    // A JSON array of journal entries, written out a page at a time: `page(after, upTo, most,
    // last)` gives the count and the JSON array of at most `most` entries after seq `after` up to
    // `upTo` (and sets `last` to the seq of its last one), `size(after, upTo, most)` the bytes of
    // their texts. Each page counts in the held bytes before it is copied out of the journal,
    // for its copies (the entries, their JSON, the piece and the HTTP library's chunk of it),
    // until it is sent.
    template <typename Size, typename Page>
    void streamJournal(const httplib::Request& req, httplib::Response& res, Size size, Page page)
    {
        uint64_t since = 0;
        uint64_t limit = kJournalCapacity;
        if (!readCount(req, "since", since) || !readCount(req, "limit", limit) || limit == 0) {
            respond(res, 400, errorJson("\"since\" and \"limit\" must be whole numbers, \"limit\" above 0"));
            return;
        }
        if (held != nullptr && !held->take(kReplyPiece, std::chrono::milliseconds(0))) {
            res.set_header("Retry-After", "1");
            respond(res, 503, errorJson("the host holds too many replies; try again"));
            return;
        }
        if (held != nullptr) {
            held->give(kReplyPiece);
        }
        const uint64_t upTo = journal.lastSeq();
        auto state = std::make_shared<JournalReply>(JournalReply{since, limit, false});
        res.status = 200;
        res.set_chunked_content_provider(kJsonType, [this, state, upTo, size, page](size_t, httplib::DataSink& sink) {
            const size_t most = static_cast<size_t>(std::min<uint64_t>(state->left, kJournalPage));
            // Four copies of its texts, escaping and each entry's other fields (seq, names) included.
            const size_t pageBytes = 4 * (size(state->cursor, upTo, most) + kEntryFieldBytes * most) + 2;
            const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(kWriteDeadline);
            if (held != nullptr && !held->take(pageBytes, patience)) {
                return false;  // the bound stayed full for as long as a client may take to read
            }
            std::string piece = state->opened ? "" : "[";
            bool last = true;
            if (most > 0) {
                uint64_t cursor = state->cursor;
                const std::pair<size_t, std::string> entries = page(state->cursor, upTo, most, cursor);
                if (entries.first > 0) {
                    const std::string& list = entries.second;
                    const size_t open = list.find('[');
                    const size_t close = list.rfind(']');
                    piece += state->opened ? "," : "";
                    piece.append(list, open + 1, close - open - 1);
                    state->cursor = cursor;
                    state->left -= entries.first;
                    last = false;
                }
            }
            if (last) {
                piece += "]";
            }
            state->opened = true;
            const bool written = sink.write(piece.data(), piece.size());
            if (held != nullptr) {
                held->give(pageBytes);
            }
            if (written && last) {
                sink.done();
            }
            return written;
        });
    }

    // The route table.
    void addRoutes()
    {
        const std::string orbit = kOrbitPaths;
        server.Post(orbit, [this](const httplib::Request& req, httplib::Response& res) { forward(req, res, "POST"); });
        server.Get(orbit,
                   [this](const httplib::Request& req, httplib::Response& res) { forward(req, res, "POST_GET"); });
        server.Delete(
            orbit, [this](const httplib::Request& req, httplib::Response& res) { forward(req, res, "POST_DELETE"); });
        server.Post(kComponentCallPaths,
                    [this](const httplib::Request& req, httplib::Response& res) { methodCall(req, res); });
        server.Post("/host/notify", [this](const httplib::Request& req, httplib::Response& res) { notify(req, res); });
        server.Get(kEventsPath, [this](const httplib::Request& req, httplib::Response& res) { events(req, res); });
        server.Get(kNotificationsPath, [this](const httplib::Request& req, httplib::Response& res) {
            notifications(req, res);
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
        server.Post(R"(/host/test/components/([^/]+)/close-link)",
                    [this](const httplib::Request& req, httplib::Response& res) { closeLink(req, res); });
        const std::string switchPath = "/host/test/typed-request";
        server.Post(switchPath, [this](const httplib::Request& req, httplib::Response& res) { setSwitch(req, res); });
        server.Get(switchPath, [this](const httplib::Request&, httplib::Response& res) {
            respond(res, 200, switchJson(switches.current()));
        });
        server.Delete(switchPath, [this](const httplib::Request&, httplib::Response& res) {
            switches.clear();
            respond(res, 200, switchJson(switches.current()));
        });
        // The request's body, read apart by the intake, before any route runs.
        server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            if (tServedBody != nullptr) {
                bodyOf(req).swap(*tServedBody);
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Every error reply says what went wrong, also those of the HTTP library itself.
        server.set_error_handler(httplib::Server::Handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty()) {
                const char* why = res.status == 404 ? "no such route" : "the request cannot be served";
                respond(res, res.status, errorJson(why));
            }
        }));
        // Runs after the HTTP library has added its Connection or Keep-Alive header.
        server.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            // A reply built whole counts in the held bytes until it is written; one that finds
            // no room is refused in a few bytes instead.
            if (held != nullptr && !res.body.empty()) {
                if (held->tryTake(res.body.size())) {
                    tCountedReply = res.body.size();
                } else {
                    std::string().swap(res.body);
                    res.set_header("Retry-After", "1");
                    respond(res, 503, errorJson("the host holds too many replies; try again"));
                }
            }
            if (res.status >= WholeRequestServer::kErrorCloses) {
                res.headers.erase("Keep-Alive");
                if (!res.has_header("Connection")) {
                    res.set_header("Connection", "close");
                }
            }
        });
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            LOG_INFO("Gateway %s [%s]: %d.", req.method.c_str(), protocol::logExcerpt(req.path).c_str(), res.status);
        });
    }
};

CGatewayRoutes::CGatewayRoutes(const GatewayServices& services, int replyTimeoutMs, size_t leastReplyRate)
    : impl_(std::make_unique<Impl>(services, replyTimeoutMs, leastReplyRate))
{
}

CGatewayRoutes::~CGatewayRoutes() = default;

bool CGatewayRoutes::serve(int fd, const std::string& head, std::string& body, bool mayKeep)
{
    return impl_->server.serve(fd, head, body, mayKeep);
}

void CGatewayRoutes::countRepliesIn(CHeldBytes& held)
{
    impl_->held = &held;
    impl_->server.held = &held;
}

CGatewayIntake::Share shareOfPath(const std::string& path, const CRegistry& registry)
{
    static const std::regex kComponentCall(kComponentCallPaths);
    static const std::regex kOrbit(kOrbitPaths);
    std::smatch call;
    if (std::regex_match(path, call, kComponentCall)) {
        return {call[1], false};
    }
    if (!std::regex_match(path, kOrbit)) {
        // A journal list leaves a worker of the host's share to its other routes: a slow reader
        // holds its worker for as long as its reply takes.
        return {kHostShare, path == kEventsPath || path == kNotificationsPath};
    }
    const std::optional<RouteTarget> target = registry.route(path);
    return {target ? target->component : std::string("/Orbit/"), false};
}

CGatewayIntake::Share requestShare(const std::string& head, const CRegistry& registry)
{
    thread_local RequestReader reader;  // one a thread: it keeps the path it read
    const std::optional<std::string> path = reader.path(head);
    if (!path) {
        return {kHostShare, false};  // answered at once by the library, with an error
    }
    return shareOfPath(*path, registry);
}

std::vector<std::string> keptShares(const CRegistry& registry)
{
    std::vector<std::string> shares{kHostShare};
    for (const ComponentEntry& entry : registry.components()) {
        shares.push_back(entry.component);
    }
    return shares;
}

CGatewayIntake::Share CGatewayRoutes::shareOf(const std::string& head) const
{
    return requestShare(head, impl_->registry);
}

std::vector<std::string> CGatewayRoutes::keptShares() const
{
    return frameworkhost::keptShares(impl_->registry);
}

void CGatewayRoutes::keepAlive(int idleSeconds, size_t maxRequests)
{
    impl_->server.set_keep_alive_timeout(idleSeconds);
    impl_->server.set_keep_alive_max_count(maxRequests);
}

}  // namespace frameworkhost
