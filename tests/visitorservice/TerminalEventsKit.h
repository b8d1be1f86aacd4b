#pragma once
// What the tests of the terminal events, the terminal configuration and the automatic check-out
// share: a framework stand-in behind the communication layer that answers the visitor terminals'
// pass-through commands, the device list and the person lookup from a script and records what it
// was sent; a real IPC link to a recording server, which receives the service's notifications;
// and a look at the permission downloads that the real download manager has taken from its queue.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PassThroughRecords.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "RouteTestKit.h"
#include "Task/VisitorEventConfirmTask.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcTestKit.h"
#include "keel/Error.h"
#include "keel/LogCapture.h"
#include "keel/MessageLoop.h"
#include "support/Patience.h"

namespace terminaltest {

// Waits until the notify loop has run everything queued on it so far (every delivery the notify
// centre has queued); false when the loop refuses the wait or after support::kPatience.
inline bool drainNotifyLoop()
{
    class Sentinel : public Keel::CTask {
    public:
        explicit Sentinel(std::shared_ptr<std::promise<void>> reached) : reached_(std::move(reached)) {}
        void Run() override { reached_->set_value(); }

    private:
        std::shared_ptr<std::promise<void>> reached_;
    };
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    return Keel::CMessageLoopForNotify::Instance().PostTask(new Sentinel(reached)) &&
           done.wait_for(support::kPatience) == std::future_status::ready;
}

// One pass-through command as a visitor terminal received it.
struct TerminalCommand {
    std::string device;
    int command = 0;
    std::string inBuffer;
};

// One device of the framework's device list.
struct ListedTerminal {
    std::string guid;
    std::string ip;
    int port = 0;
};

// A person's validity, as the person lookup answers it.
struct Validity {
    std::string effectiveTime;
    std::string expireTime;
};

// A door that a request waits behind until the test opens it (at most support::kPatience).
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Called by the waiting request.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, support::kPatience, [this] { return open_; });
    }
    // True once a request waits at (or has passed) the gate; false after support::kPatience.
    bool waitReached()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, support::kPatience, [this] { return reached_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool reached_ = false;
};

// The framework behind courier. Answers by the URL table's row: visitor-terminal pass-through
// (every terminal answers unless it is unreachable or a script refuses the command), the device
// list, the person lookup by card; any other request fails with "60-4", a capability query to an
// access controller after passing the capability gate, when one is set. Owned by the
// communication layer once installed; the test keeps a pointer until CourierUnInit. Thread-safe.
class ScriptedFramework : public courier::IHTTPClient {
public:
    void setUnreachable(const std::string& terminal)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unreachable_.insert(terminal);
    }
    // Decides whether the terminal takes the n-th command it is sent (from 0); unset: it does.
    void setAcceptance(std::function<bool(const TerminalCommand&, size_t n)> accept)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accept_ = std::move(accept);
    }
    void setTerminals(std::vector<ListedTerminal> terminals, bool listAnswers = true)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminals_ = std::move(terminals);
        listAnswers_ = listAnswers;
    }
    void addPerson(const std::string& cardNo, const Validity& validity)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        persons_[cardNo] = validity;
    }
    void setCapabilityGate(Gate* gate)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        capabilityGate_ = gate;
    }

    std::vector<TerminalCommand> commands() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    // Waits until at least n terminal commands have arrived; false after support::kPatience.
    bool waitForCommands(size_t n) const
    {
        return support::eventually([&] { return commands().size() >= n; });
    }
    // The bodies of the requests sent to `kind`'s row, in order.
    std::vector<std::string> bodiesOf(courier::RequestKind kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const auto& sent : sent_) {
            if (sent.first == courier::route(kind).path) {
                out.push_back(sent.second);
            }
        }
        return out;
    }

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool) override
    {
        const courier::Route* row = courier::findRoute(params.url);
        if (row == nullptr) {
            return handlertest::frameworkAnswer(rsp, "60-4", "");
        }
        std::unique_lock<std::mutex> lock(mutex_);
        sent_.emplace_back(params.url, params.body);
        switch (row->kind) {
        case courier::RequestKind::VisitorDagPassThrough:
            return answerTerminal(rsp, params.body, lock);
        case courier::RequestKind::DeviceList: {
            if (!listAnswers_) {
                return handlertest::frameworkAnswer(rsp, "60-9", "");
            }
            std::string list;
            for (const ListedTerminal& terminal : terminals_) {
                list += std::string(list.empty() ? "" : ", ") + "{\"guid\": \"" + terminal.guid +
                        "\", \"loginIp\": \"" + terminal.ip + "\", \"loginPort\": " + std::to_string(terminal.port) + "}";
            }
            return handlertest::frameworkAnswer(rsp, "0-0", "{\"deviceResponseList\": [" + list + "]}");
        }
        case courier::RequestKind::FindPersonByCardNo: {
            std::string cardNo;
            const protocol::JsonPtr body = VS_PARSE_JSON_TEXT(params.body);
            protocol::readTextMember(cJSON_GetObjectItemCaseSensitive(body.get(), "cardQueryCondition"), "cardNo",
                                     cardNo);
            const auto person = persons_.find(cardNo);
            if (person == persons_.end()) {
                return handlertest::frameworkAnswer(rsp, "60-8", "");
            }
            return handlertest::frameworkAnswer(rsp, "0-0",
                          "{\"cardInfowithPguid\": {\"personnelGUID\": \"P1\"}, \"personnelResp\": {\"basic\": "
                          "{\"effectiveTime\": \"" + person->second.effectiveTime + "\", \"expireTime\": \"" +
                              person->second.expireTime + "\"}}}");
        }
        case courier::RequestKind::AccessTotalCapability: {
            Gate* gate = capabilityGate_;
            lock.unlock();  // the gate waits for the test
            if (gate != nullptr) {
                gate->pass();
            }
            return handlertest::frameworkAnswer(rsp, "60-13001", "");
        }
        default:
            return handlertest::frameworkAnswer(rsp, "60-4", "");
        }
    }

private:
    bool answerTerminal(courier::RspInfos& rsp, const std::string& text, std::unique_lock<std::mutex>& lock)
    {
        TerminalCommand command;
        const protocol::JsonPtr body = VS_PARSE_JSON_TEXT(text);
        protocol::readTextMember(body.get(), courier::kDeviceGuidKey, command.device);
        protocol::DagPassThroughReq request;
        protocol::TParseJSONStr(request, text);
        command.command = request.command;
        command.inBuffer = request.inBuffer;
        size_t n = 0;
        for (const TerminalCommand& earlier : commands_) {
            n += earlier.device == command.device ? 1 : 0;
        }
        commands_.push_back(command);
        const bool reachable = unreachable_.count(command.device) == 0;
        const auto accept = accept_;
        lock.unlock();
        if (!reachable || (accept && !accept(command, n))) {
            return handlertest::frameworkAnswer(rsp, "60-5003", "");
        }
        return handlertest::frameworkAnswer(rsp, "0-0", "{\"dagPassThroughRsp\": {\"outBuffer\": \"<ok/>\", \"statusBuffer\": \"\"}}");
    }

    mutable std::mutex mutex_;
    std::set<std::string> unreachable_;
    std::function<bool(const TerminalCommand&, size_t)> accept_;
    std::vector<ListedTerminal> terminals_;
    bool listAnswers_ = true;
    std::map<std::string, Validity> persons_;
    Gate* capabilityGate_ = nullptr;
    std::vector<TerminalCommand> commands_;
    std::vector<std::pair<std::string, std::string>> sent_;  // (url, body)
};

// The service's IPC link to an in-process framework server that records the notifications the
// service sends, for the life of the object.
class NotificationLink {
public:
    NotificationLink()
    {
        if (!host_.started || !ipcbridge::Init(ipctest::kServiceIdentity, true)) {
            return;
        }
        connected_ = ipcbridge::ConnectToServer(ipctest::kServer) &&
                     support::eventually([this] { return host_.PeerOf("VisitorManagement.S") != 0; });
    }
    ~NotificationLink() { ipcbridge::Uninit(); }

    bool connected() const { return connected_; }

    // The "data" texts of the notifications of `type` that have arrived, in order.
    std::vector<std::string> dataOf(const std::string& type)
    {
        std::vector<std::string> out;
        for (const auto& event : host_.handler.Events("notify")) {
            const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(event.body);
            std::string notifyType;
            protocol::readTextMember(root.get(), "type", notifyType);
            if (notifyType == type) {
                char* data = cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(root.get(), "data"));
                out.push_back(data != nullptr ? data : "");
                cJSON_free(data);
            }
        }
        return out;
    }
    // Waits until at least n notifications of `type` have arrived; false after support::kPatience.
    bool waitFor(const std::string& type, size_t n)
    {
        return support::eventually([&] { return dataOf(type).size() >= n; });
    }

private:
    ipctest::ScopedSocketDir dir_;
    ipctest::TestServer host_;
    bool connected_ = false;
};

// A terminal's visitor event; `more` adds members to its JSON object.
inline void visitorEvent(const std::string& uuid, const std::string& registerType, const std::string& status,
                         const std::string& more = "")
{
    auto alarm = std::make_shared<protocol::AlarmMessageNotifyData>();
    alarm->alarmContent.eventType = 1602;
    alarm->alarmContent.deviceGuid = "T1";
    alarm->alarmContent.detail = R"({"VisitorEvent": {"uuid": ")" + uuid + R"(", "name": "V )" + uuid +
                                 R"(", "registerType": ")" + registerType + R"(", "registerStatus": ")" + status +
                                 "\"" + more + "}}";
    visitorserver::VisitorEventConfirmTask(alarm).Exec();
}

// The downloads asked for while `log` was alive, as (visitor record id, command) in the order
// they were asked for; only those of the listed records.
inline std::vector<std::pair<std::string, int>> takenDownloads(const Keel::LogCapture& log,
                                                               const std::set<std::string>& records)
{
    static const std::string kRecord = "Download of visitor record [";
    static const std::string kCommand = "] asked for [";
    std::vector<std::pair<std::string, int>> taken;
    for (const Keel::LogRecord& line : log.records()) {
        const std::string::size_type command = line.message.find(kCommand);
        if (line.message.compare(0, kRecord.size(), kRecord) != 0 || command == std::string::npos) {
            continue;
        }
        const std::string record = line.message.substr(kRecord.size(), command - kRecord.size());
        if (records.count(record) != 0) {
            taken.emplace_back(record, std::stoi(line.message.substr(command + kCommand.size())));
        }
    }
    return taken;
}

// Waits until the manager has taken at least n downloads of the listed records; false after
// support::kPatience.
inline bool waitForDownloads(const Keel::LogCapture& log, const std::set<std::string>& records, size_t n)
{
    return support::eventually([&] { return takenDownloads(log, records).size() >= n; });
}

// The visitor tables emptied, the scripted framework installed behind courier and a log capture,
// for each test.
class TerminalTest : public handlertest::RouteTest {
protected:
    void SetUp() override { reset(); }
    // The download manager is stopped first: a record still downloading must not outlive the
    // framework it talks to, nor the process's IPC link at exit.
    void TearDown() override
    {
        Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().stop();
        courier::CourierUnInit();
    }

    // A fresh start for each case of a table: empty tables, a new framework, an empty log.
    void reset()
    {
        handlertest::RouteTest::SetUp();
        ASSERT_TRUE(handlertest::database().execute("DELETE FROM VisitAccessGroupDoor"));
        framework = new ScriptedFramework;
        ASSERT_TRUE(courier::CourierInit({framework, nullptr}));
        // Running, also after a test of the manager itself has stopped it.
        Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().start();
        log.clear();
    }

    // The results of the visitor-event confirmations the terminal got so far, in order, "+QR"
    // marking one with a QR code; only those of the events of `uuid` when it is not empty.
    std::vector<std::string> answers(const std::string& uuid = "") const
    {
        std::vector<std::string> out;
        for (const TerminalCommand& command : framework->commands()) {
            const protocol::JsonPtr json(cJSON_Parse(command.inBuffer.c_str()));
            const cJSON* confirm = cJSON_GetObjectItemCaseSensitive(json.get(), "VisitorEventConfirm");
            const cJSON* result = cJSON_GetObjectItemCaseSensitive(confirm, "result");
            const cJSON* of = cJSON_GetObjectItemCaseSensitive(confirm, "uuid");
            if (uuid.empty() || (cJSON_IsString(of) && of->valuestring == uuid)) {
                out.push_back(std::string(cJSON_IsString(result) ? result->valuestring : "?") +
                              (cJSON_GetObjectItemCaseSensitive(confirm, "QRCodeInfo") != nullptr ? "+QR" : ""));
            }
        }
        return out;
    }

    ScriptedFramework* framework = nullptr;  // owned by the communication layer
    Keel::LogCapture log;
    // A gate for the capability query, set with framework->setCapabilityGate. A member, not a
    // test's local: later downloads still pass it until TearDown has stopped the manager.
    Gate deviceGate;
};

}  // namespace terminaltest
