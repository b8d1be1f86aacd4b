#include "host/Gateway.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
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
constexpr time_t kKeepAliveSeconds = 2;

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
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listenEnded{false};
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
    s.server.set_keep_alive_timeout(kKeepAliveSeconds);
    // A reply goes out as soon as it is written, not held back for the client's acknowledgement.
    s.server.set_tcp_nodelay(true);
    s.addRoutes();
    if (port == 0) {
        s.port = s.server.bind_to_any_port(kLoopback);
    } else if (s.server.bind_to_port(kLoopback, port)) {
        s.port = port;
    } else {
        s.port = -1;
    }
    if (s.port <= 0) {
        error = "the gateway cannot listen on 127.0.0.1:" + std::to_string(port);
        return false;
    }
    s.listener = std::thread([&s] {
        s.server.listen_after_bind();
        s.listenEnded = true;
    });
    // stop() only reaches a server that is already running.
    while (!s.server.is_running() && !s.listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!s.server.is_running() || !s.writeFiles(runtimeDir)) {
        error = "the gateway could not start or its files could not be written in [" + runtimeDir + "]";
        stop();
        return false;
    }
    LOG_INFO("Gateway listening on %s:%d.", kLoopback, s.port);
    return true;
}

void CGateway::stopIntake()
{
    impl_->server.stop();
}

void CGateway::stop()
{
    stopIntake();
    if (impl_->listener.joinable()) {
        impl_->listener.join();
    }
    impl_->removeFiles();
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
