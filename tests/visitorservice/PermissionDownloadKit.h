#pragma once
// What the permission-download tests share: a framework stand-in behind the communication layer
// that answers each device's capability, face-reader, batch and picture requests from a script
// and records what it was sent; a fixture with the visitor tables emptied and a real IPC link to
// a recording server, which receives the "downloadPermission" notifications; and helpers that
// store records, groups and doors.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/PermissionLedgerSession.h"
#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PassThroughRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "RouteTestKit.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "ipcbridge/IpcTestKit.h"
#include "keel/Clock.h"
#include "keel/Encrypt.h"
#include "keel/Error.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

namespace downloadtest {

using handlertest::database;
using handlertest::insertRow;

using support::eventually;

// One answer of a device to a batch exchange: the reply envelope's code and the
// "batchPassThroughRsp" object's text ("" for no data).
struct BatchAnswer {
    std::string code = "0-0";
    std::string rsp;
};

// One batch exchange as the framework received it.
struct Exchange {
    std::string device;
    protocol::BatchPassThroughReq request;
};

// How one simulated access-control device answers.
struct SimDevice {
    std::string capabilityCode = "0-0";  // of the "AccessControl" query; "60-13001": unreachable
    std::string userInfo;                // "isSupportUserInfo"
    std::string fdLib;                   // "isSupportFDLib"
    int doorMin = 0;                     // "AcsAbility" "doorNo"
    int doorMax = 0;
    std::string faceReaders;            // the answer to the face card-reader query (2250)
    std::map<int, std::string> itemCodes;  // command -> code of every item in a first exchange ("0-0")
    // When set, answers every exchange instead (the request, and its index among the device's
    // exchanges).
    std::function<BatchAnswer(const protocol::BatchPassThroughReq&, size_t)> batch;
    // When set, runs before the "AccessControl" query is answered (a late device waits there).
    std::function<void()> beforeCapability;
};

// The text of a batch reply that reports every item of request with `code`.
inline std::string reportAll(const protocol::BatchPassThroughReq& request, const std::string& guid,
                             const std::string& code, bool finished = true)
{
    std::string list;
    for (const protocol::BatchSendData& item : request.batchSendDataList) {
        list += (list.empty() ? "" : ",") + std::string("{\"id\": \"") + item.id + "\", \"code\": \"" + code + "\"}";
    }
    return "{\"guid\": \"" + guid + "\", \"isFinish\": " + (finished ? "true" : "false") +
           ", \"batchReturnDataList\": [" + list + "]}";
}

// What a device answers to an exchange when no script says otherwise: a first exchange reports
// every item with "0-0" and finishes; a follow-up or cancel just finishes.
inline BatchAnswer plainAnswer(const protocol::BatchPassThroughReq& request, const std::string& batchGuid)
{
    BatchAnswer answer;
    answer.rsp = request.guid.empty() && !request.cancel
                     ? reportAll(request, batchGuid, "0-0")
                     : "{\"guid\": \"" + request.guid + "\", \"isFinish\": true}";
    return answer;
}

// A door that device answers wait behind until the test opens it (at most the patience).
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait_for(lock, support::kPatience, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The framework behind courier: answers by the URL table's row, per device, and records every
// batch exchange. Owned by the communication layer once installed. Thread-safe.
class ScriptedFramework : public courier::IHTTPClient {
public:
    void addDevice(const std::string& guid, const SimDevice& device)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        devices_[guid] = device;
    }
    void addPicture(const std::string& url, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pictures_[url] = bytes;
    }
    // Runs before each request is answered (on the requesting thread).
    void onRequest(std::function<void(const std::string& url)> hook)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook_ = std::move(hook);
    }

    std::vector<Exchange> exchanges(const std::string& device) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Exchange> out;
        for (const Exchange& exchange : exchanges_) {
            if (exchange.device == device) {
                out.push_back(exchange);
            }
        }
        return out;
    }
    // The commands of the device's first exchanges (neither follow-up nor cancel), in order.
    std::vector<int> commands(const std::string& device) const
    {
        std::vector<int> out;
        for (const Exchange& exchange : exchanges(device)) {
            if (exchange.request.guid.empty() && !exchange.request.cancel) {
                out.push_back(exchange.request.command);
            }
        }
        return out;
    }
    // How many "AccessControl" queries the device was asked.
    int capabilityQueries(const std::string& device) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = capabilityQueries_.find(device);
        return found == capabilityQueries_.end() ? 0 : found->second;
    }
    // The first exchange of `command` on the device (a default request when there is none).
    protocol::BatchPassThroughReq firstOf(const std::string& device, int command) const
    {
        for (const Exchange& exchange : exchanges(device)) {
            if (exchange.request.guid.empty() && exchange.request.command == command) {
                return exchange.request;
            }
        }
        ADD_FAILURE() << "device " << device << " was sent no " << command;
        return protocol::BatchPassThroughReq();
    }

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool) override
    {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hook = hook_;
        }
        if (hook) {
            hook(params.url);
        }
        const courier::Route* row = courier::findRoute(params.url);
        if (row == nullptr) {
            return handlertest::frameworkAnswer(rsp, "60-4", "");
        }
        const protocol::JsonPtr body = VS_PARSE_JSON_TEXT(params.body);
        std::string guid;
        protocol::readTextMember(body.get(), courier::kDeviceGuidKey, guid);

        std::unique_lock<std::mutex> lock(mutex_);
        if (row->kind == courier::RequestKind::PicStorage) {
            protocol::PicStorageSource source;
            protocol::TParseJSONStr(source, params.body);
            const auto picture = pictures_.find(source.picUrl);
            if (picture == pictures_.end()) {
                return handlertest::frameworkAnswer(rsp, "60-7", "");
            }
            std::string base64;
            Keel::Encrypt::Base64Encode(base64, picture->second);
            return handlertest::frameworkAnswer(rsp, "0-0", "{\"pictureData\": \"" + base64 + "\"}");
        }
        const auto found = devices_.find(guid);
        if (found == devices_.end()) {
            return handlertest::frameworkAnswer(rsp, "60-5", "");
        }
        const SimDevice device = found->second;
        switch (row->kind) {
        case courier::RequestKind::AccessTotalCapability:
            capabilityQueries_[guid] += 1;
            if (device.beforeCapability) {
                lock.unlock();
                device.beforeCapability();
            }
            return handlertest::frameworkAnswer(rsp, device.capabilityCode,
                          "{\"AccessControl\": {\"isSupportUserInfo\": \"" + device.userInfo +
                              "\", \"isSupportFDLib\": \"" + device.fdLib + "\"}}");
        case courier::RequestKind::AccessAcsCapability:
            return handlertest::frameworkAnswer(rsp, "0-0",
                          "{\"AcsAbility\": {\"doorNo\": {\"min\": " + std::to_string(device.doorMin) +
                              ", \"max\": " + std::to_string(device.doorMax) + "}}}");
        case courier::RequestKind::AccessDagPassThrough:
            return handlertest::frameworkAnswer(rsp, "0-0", "{\"dagPassThroughRsp\": {\"outBuffer\": \"" + device.faceReaders + "\"}}");
        case courier::RequestKind::AccessBatchPassThrough: {
            protocol::BatchPassThroughReq request;
            protocol::TParseJSONStr(request, params.body);
            const size_t index = exchanges(guid, lock);
            exchanges_.push_back({guid, request});
            lock.unlock();  // a scripted answer may wait for the test
            BatchAnswer reply;
            if (device.batch) {
                reply = device.batch(request, index);
            } else {
                const std::string batchGuid = guid + "-" + std::to_string(index);
                const auto code = device.itemCodes.find(request.command);
                reply = plainAnswer(request, batchGuid);
                if (code != device.itemCodes.end() && request.guid.empty() && !request.cancel) {
                    reply.rsp = reportAll(request, batchGuid, code->second);
                }
            }
            return handlertest::frameworkAnswer(rsp, reply.code, reply.rsp.empty() ? "" : "{\"batchPassThroughRsp\": " + reply.rsp + "}");
        }
        default:
            return handlertest::frameworkAnswer(rsp, "60-4", "");
        }
    }

private:
    size_t exchanges(const std::string& device, const std::unique_lock<std::mutex>&) const
    {
        size_t n = 0;
        for (const Exchange& exchange : exchanges_) {
            n += exchange.device == device ? 1 : 0;
        }
        return n;
    }

    mutable std::mutex mutex_;
    std::map<std::string, int> capabilityQueries_;
    std::map<std::string, SimDevice> devices_;
    std::map<std::string, std::string> pictures_;
    std::vector<Exchange> exchanges_;
    std::function<void(const std::string&)> hook_;
};

// A "downloadPermission" notification as the framework received it.
struct Notified {
    std::string type;
    std::string guid;
    std::string accessgroup;
    int result = 0;
};

// Empty visitor tables, the service's IPC link to a recording server (the notifications), and a
// ScriptedFramework behind the communication layer.
class DownloadFixture : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        handlertest::RouteTest::SetUp();
        ASSERT_TRUE(database().execute("DELETE FROM VisitAccessGroupDoor"));
        ASSERT_TRUE(host.started);
        ASSERT_TRUE(visitorserver::lpcInit());
        framework = new ScriptedFramework;
        ASSERT_TRUE(courier::CourierInit({framework, nullptr}));
    }
    void TearDown() override
    {
        auto& lanes = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
        lanes.stop();  // before the framework stand-in goes
        lanes.release();
        visitorserver::lpcUnInit();
    }

    // The site's zone: the visitors' times below carry +08:00, and the devices keep local time.
    support::TimeZone zone{"<+08>-8"};
    // The download's pauses between exchanges and completion polls, cut to 1 ms.
    Keel::ScopedTestPause pauses;

    // The notifications received so far, once at least n have come.
    std::vector<Notified> notifications(size_t n)
    {
        EXPECT_TRUE(host.handler.WaitFor("notify", n)) << "fewer than " << n << " notifications";
        std::vector<Notified> out;
        for (const auto& event : host.handler.Events("notify")) {
            const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(event.body);
            Notified n;
            protocol::readTextMember(root.get(), "type", n.type);
            const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
            protocol::readTextMember(data, "guid", n.guid);
            protocol::readTextMember(data, "accessgroup", n.accessgroup);
            const cJSON* result = cJSON_GetObjectItemCaseSensitive(data, "result");
            n.result = cJSON_IsNumber(result) ? result->valueint : -1;
            out.push_back(n);
        }
        return out;
    }

    ipctest::ScopedSocketDir dir;
    ipctest::TestServer host;
    ScriptedFramework* framework = nullptr;  // owned by the communication layer
};

// A visitor record row: the id and the columns the download reads.
struct Visitor {
    std::string id;
    std::string employeeNo = "1000000001";
    std::string name = "Visitor";
    std::string cardNo;
    std::string registerStatus = "registered";
    std::string accessGroups;  // ids joined with ";"
    std::string visitTime = "2021-03-01T09:00:00+08:00";
    std::string leaveTime = "2021-03-01T18:00:00+08:00";  // AppointmentLeaveTime
    std::string faceImageUrl;
};

inline void addVisitor(const Visitor& v)
{
    insertRow("VisitorRecord", {{"VisitorRecordID", v.id},
                                {"EmployeeNo", v.employeeNo},
                                {"Name", v.name},
                                {"CardNo", v.cardNo},
                                {"RegisterStatus", v.registerStatus},
                                {"AccessGroupGuid", v.accessGroups},
                                {"VisitTime", v.visitTime},
                                {"AppointmentLeaveTime", v.leaveTime},
                                {"FaceImageUrl", v.faceImageUrl},
                                {"DownloadResult", 0}});
}

inline void addGroup(const std::string& guid, const std::string& name, int defaultGroup = 0)
{
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", guid}, {"GroupName", name}, {"DefaultGroup", defaultGroup}});
}

inline void addDoor(const std::string& group, const std::string& device, int doorNo)
{
    insertRow("VisitAccessGroupDoor", {{"AccessGroupGuid", group}, {"DeviceGuid", device}, {"DoorNo", doorNo}});
}

inline void addFailure(const std::string& record, const std::string& device, int failType, int downloadType)
{
    insertRow("FailStatusRecord", {{"VisitorRecordID", record},
                                   {"DeviceGuid", device},
                                   {"FailType", failType},
                                   {"ErrorCode", "1-2"},
                                   {"DownloadType", downloadType}});
}

// The controllers that may hold `record` (its ledger).
inline std::set<std::string> recordDevices(const std::string& record)
{
    std::set<std::string> devices;
    EXPECT_TRUE(visitorserver::PermissionLedgerSession::devicesOf(devices, record));
    return devices;
}

// The controller may hold the visitor: its ledger row, "held", with the visitor's keys.
inline void mayHold(const Visitor& v, const std::string& device)
{
    insertRow("PermissionLedger", {{"DeviceGuid", device}, {"VisitorRecordID", v.id}, {"EmployeeNo", v.employeeNo},
                                   {"CardNo", v.cardNo}, {"State", "held"}});
}

inline int downloadResult(const std::string& record)
{
    return std::stoi("0" + handlertest::columnOf("VisitorRecord", "VisitorRecordID", record, "DownloadResult"));
}

// The failure row of a record on a device: FailType, ErrorCode, DownloadType ("" when none).
inline std::string failureOf(const std::string& record, const std::string& device)
{
    RowKit::CSQLite3Recordset rows;
    EXPECT_TRUE(database().execute(
        "SELECT FailType, ErrorCode, DownloadType FROM FailStatusRecord WHERE VisitorRecordID = ? AND DeviceGuid = ?",
        {record, device}, rows));
    if (rows.IsEOF()) {
        return "";
    }
    return std::to_string(rows.GetInt(0)) + " " + rows.GetString(1) + " " + std::to_string(rows.GetInt(2));
}

// Runs the steps of every lane with a mark on the test's thread (the lanes started without
// threads) until no pair is marked.
inline void settleLanes()
{
    auto& lanes = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    lanes.start(false);
    for (int round = 0; round < 1000; ++round) {
        std::set<std::string> marked;
        ASSERT_TRUE(visitorserver::PermissionLedgerSession::markedDevices(marked));
        if (marked.empty()) {
            return;
        }
        for (const std::string& device : marked) {
            lanes.stepLane(device);
        }
    }
    ADD_FAILURE() << "the lanes did not settle";
}

// Asks for record `id` as a caller does and runs the lanes until they have compared it.
inline void downloadNow(const std::string& id, visitorserver::CMDDownload cmd)
{
    auto& lanes = Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
    lanes.start(false);
    EXPECT_TRUE(lanes.addDownload(id, cmd));
    settleLanes();
}

// The text of member `key` of the JSON object text, under its root key `root` when given.
inline std::string member(const std::string& text, const char* root, const char* key)
{
    const protocol::JsonPtr node = VS_PARSE_JSON_TEXT(text);
    const cJSON* object = root != nullptr ? cJSON_GetObjectItemCaseSensitive(node.get(), root) : node.get();
    const cJSON* value = cJSON_GetObjectItemCaseSensitive(object, key);
    if (value == nullptr) {
        return "<none>";
    }
    if (cJSON_IsString(value)) {
        return value->valuestring;
    }
    char* printed = cJSON_PrintUnformatted(value);
    std::string out = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return out;
}

}  // namespace downloadtest
