#include "courier/Courier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/AccessCapabilityComm.h"
#include "courier/AccessParamComm.h"
#include "courier/ComponentRegisterComm.h"
#include "courier/CourierRoutes.h"
#include "courier/GetComponentIDComm.h"
#include "courier/InteralGetAllDeviceInfo.h"
#include "courier/InternalCGetPicFromPicStorage.h"
#include "courier/InternalFindPersonbyCardNoComm.h"
#include "courier/LogViewerComm.h"
#include "courier/MessagesComm.h"
#include "courier/PermissionRegisterComm.h"
#include "courier/VisitorDagComm.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcTestKit.h"
#include "keel/Error.h"
#include "keel/LogCapture.h"

namespace {

using courier::RequestKind;
using Keel::Error::ErrorCode;

// The transport as the test drives it: records every request and answers with `answer`; with
// `failure` set it fails with that last error (after filling the answer in, as the real client
// does with a reply that carries a failure code).
class RecordingClient : public courier::IHTTPClient {
public:
    explicit RecordingClient(std::atomic<int>* deleted = nullptr) : deleted_(deleted) {}
    ~RecordingClient() override
    {
        if (deleted_ != nullptr) {
            ++*deleted_;
        }
    }

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override
    {
        sent.push_back(params);
        retries.push_back(retry);
        rsp = answer;
        if (failure) {
            Keel::Error::SetLastError(*failure);
            return false;
        }
        return true;
    }

    std::vector<courier::RequestParams> sent;
    std::vector<bool> retries;
    courier::RspInfos answer;
    std::optional<ErrorCode> failure;

private:
    std::atomic<int>* deleted_;
};

class Courier : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = new RecordingClient;
        ASSERT_TRUE(courier::CourierInit({client, nullptr}));
    }
    void TearDown() override { courier::CourierUnInit(); }

    RecordingClient* client = nullptr;  // owned by the layer
};

protocol::ComponentRegisterInfo registration()
{
    protocol::ComponentRegisterInfo info;
    info.supportUrlList = {"/Orbit/v1/template/tests"};
    info.supportMethodList = {"getPermCode"};
    return info;
}

protocol::PermissionItemInfos permissions()
{
    protocol::PermissionItemInfos infos;
    protocol::PermissionItem item;
    item.permissionCode = "945292288";
    item.describe = "Visitor Management";
    infos.permissionItemList.push_back(item);
    return infos;
}

protocol::Subscribe subscription()
{
    protocol::Subscribe subscribe;
    subscribe.typeList = {"deviceLogin", "alarmMessage", "deviceRemoved"};
    return subscribe;
}

protocol::QueryComponentCondition pcLogoff()
{
    protocol::QueryComponentCondition condition;
    condition.method = "pc logoff";
    return condition;
}

bool queryComponents()
{
    protocol::ComponentIDListData ids;
    return courier::CGetComponentIDComm::request(ids, pcLogoff());
}

protocol::personnelcommon::CardQueryCondition employeeCard()
{
    protocol::personnelcommon::CardQueryCondition condition;
    condition.personnelInfo = true;
    condition.queryType = "basic";
    condition.cardNo = "12345678";
    return condition;
}

bool findCardOwner()
{
    protocol::personnelcommon::CardInfowithPguidData owner;
    return courier::InternalFindPersonbyCardNoComm::request(owner, employeeCard());
}

bool queryAccessControl()
{
    protocol::AccessControl capability;
    std::string code;
    return courier::accessCapabilityComm::requestTotalCapability(capability, "ACS1", code);
}

bool queryAcsAbility()
{
    protocol::CommonAcsAbility ability;
    return courier::accessCapabilityComm::requestAcsCapability(ability, "ACS1");
}

protocol::PicStorageSource faceUrl()
{
    protocol::PicStorageSource source;
    source.picUrl = "pic://faces/R1";
    return source;
}

bool fetchPicture()
{
    std::string picture;
    return courier::CInternalCGetPicFromPicStorage::request(picture, faceUrl());
}

protocol::DeviceQueryCondition visitorTerminals()
{
    protocol::DeviceQueryCondition condition;
    condition.queryType = 2;
    condition.deviceCategoryFilterList = {108};
    return condition;
}

bool listDevices()
{
    protocol::DeviceResponseListData devices;
    return courier::CInteralGetAllDeviceInfo::request(devices, visitorTerminals());
}

// A capability query's body: the device's guid beside the query naming the capability.
std::string capabilityBody(const char* capability)
{
    return std::string("{\n\t\"deviceGuid\":\t\"ACS1\",\n\t\"capabilityQuery\":\t{\n\t\t\"capability\":\t\"") +
           capability + "\"\n\t}\n}";
}

protocol::LogCodition operationLogsPage()
{
    protocol::LogCodition condition;
    condition.isQuery = true;
    condition.logQueryCondition.logType = 2;
    condition.logFilterCondition.pageSize = 20;
    condition.logFilterCondition.pageNo = 1;
    return condition;
}

protocol::LocalFile clipFile()
{
    protocol::LocalFile file;
    file.type = 1;
    file.guid = "CLIP1";
    return file;
}

protocol::BatchPassThroughReq firstBatchExchange()
{
    protocol::BatchPassThroughReq request;
    request.command = 8201;
    protocol::BatchSendData item;
    item.id = "R1#E1";
    item.inBuffer = "{}";
    request.batchSendDataList.push_back(item);
    return request;
}

protocol::DagPassThroughReq faceReaderQuery()
{
    protocol::DagPassThroughReq request;
    request.command = 2250;
    request.inBuffer = "2";
    return request;
}

bool sendBatch()
{
    protocol::BatchPassThroughRspData reply;
    std::string code;
    return courier::accessParamComm::batchPassThroughRequest(firstBatchExchange(), "ACS1", reply, code);
}

// The two single-command operations, which promise the same.
using DagOperation = bool (*)(const protocol::DagPassThroughReq&, const std::string&, protocol::DagPassThroughRspData&,
                              int);
struct DagPassThrough {
    const char* name;
    RequestKind kind;
    DagOperation send;
};
const DagPassThrough kDagOperations[] = {
    {"access-control device", RequestKind::AccessDagPassThrough, courier::accessParamComm::dagThroughRequest},
    {"visitor terminal", RequestKind::VisitorDagPassThrough, courier::VisitorDagComm::dagThroughRequest},
};

// A device request's body: the device's guid beside the record under its name.
const char kBatchBody[] = "{\n\t\"deviceGuid\":\t\"ACS1\",\n\t\"batchPassThroughReq\":\t{\n"
                          "\t\t\"guid\":\t\"\",\n\t\t\"flagGuid\":\t\"\",\n\t\t\"cancel\":\tfalse,\n"
                          "\t\t\"getPreviousData\":\tfalse,\n\t\t\"command\":\t8201,\n\t\t\"hasNext\":\tfalse,\n"
                          "\t\t\"condBuffer\":\t\"\",\n\t\t\"condBufferEncoding\":\t\"raw\",\n"
                          "\t\t\"maxResultNum\":\t0,\n\t\t\"batchSendDataList\":\t[{\n"
                          "\t\t\t\t\"id\":\t\"R1#E1\",\n\t\t\t\t\"inBuffer\":\t\"{}\",\n"
                          "\t\t\t\t\"inBufferEncoding\":\t\"raw\"\n\t\t\t}]\n\t}\n}";
const char kDagBody[] = "{\n\t\"deviceGuid\":\t\"ACS1\",\n\t\"dagPassThroughReq\":\t{\n"
                        "\t\t\"command\":\t2250,\n\t\t\"condBuffer\":\t\"\",\n\t\t\"inBuffer\":\t\"2\"\n\t}\n}";

// One typed request per row: what it sends and the body it must carry.
struct TypedRequest {
    const char* name;
    RequestKind kind;
    std::function<bool()> send;
    std::string body;
};

std::vector<TypedRequest> typedRequests()
{
    return {
        {"component register", RequestKind::ComponentRegister,
         [] { return courier::CComponentRegisterComm::request(registration()); },
         protocol::ToRootedJsonString(registration(), "componentRegisterInfo")},
        {"permission register", RequestKind::PermissionRegister,
         [] { return courier::CPermissionRegisterComm::request(permissions()); },
         protocol::ToRootedJsonString(permissions(), "permissionItemInfos")},
        {"component query", RequestKind::GetComponentID, queryComponents,
         protocol::ToRootedJsonString(pcLogoff(), "queryComponentCondition")},
        {"subscribe", RequestKind::Messages, [] { return courier::CMessagesComm::request(subscription()); },
         protocol::ToRootedJsonString(subscription(), "subscribe")},
        {"batch pass-through", RequestKind::AccessBatchPassThrough, sendBatch, kBatchBody},
        // A time-out of 0 leaves the row's.
        {"access-control pass-through", RequestKind::AccessDagPassThrough,
         [] {
             protocol::DagPassThroughRspData reply;
             return courier::accessParamComm::dagThroughRequest(faceReaderQuery(), "ACS1", reply, 0);
         },
         kDagBody},
        {"visitor-terminal pass-through", RequestKind::VisitorDagPassThrough,
         [] {
             protocol::DagPassThroughRspData reply;
             return courier::VisitorDagComm::dagThroughRequest(faceReaderQuery(), "ACS1", reply, 0);
         },
         kDagBody},
        {"card owner", RequestKind::FindPersonByCardNo, findCardOwner,
         protocol::ToRootedJsonString(employeeCard(), "cardQueryCondition")},
        {"supported functions", RequestKind::AccessTotalCapability, queryAccessControl,
         capabilityBody("AccessControl")},
        {"access-control ability", RequestKind::AccessAcsCapability, queryAcsAbility, capabilityBody("AcsAbility")},
        {"stored picture", RequestKind::PicStorage, fetchPicture,
         protocol::ToRootedJsonString(static_cast<const protocol::IInboundData&>(faceUrl()), "picStorageSource")},
        {"device list", RequestKind::DeviceList, listDevices,
         protocol::ToRootedJsonString(visitorTerminals(), "deviceQueryCondition")},
        {"log search", RequestKind::SearchFilterLogs,
         [] {
             protocol::LogFilterConditionSupportedData page;
             return courier::CSearchFilterLogsComm::request(page, operationLogsPage());
         },
         protocol::ToRootedJsonString(operationLogsPage(), "logCodition")},
        {"log backup", RequestKind::LogBackup,
         [] {
             protocol::LogFilterConditionSupportedData logs;
             return courier::CLogBackupComm::request(logs);
         },
         "{\n\t\"condition\":\t{\n\t}\n}"},
        {"users", RequestKind::AllUserBasicInfo,
         [] {
             protocol::UserInfoListData users;
             return courier::CGetAllUserBasicInfoComm::request(users);
         },
         "{\n\t\"condition\":\t{\n\t}\n}"},
        {"date and time formats", RequestKind::DateTimeFormat,
         [] {
             protocol::DateTimeFormatData formats;
             return courier::CGetDateTimeFormat::request(formats);
         },
         "{\n\t\"condition\":\t{\n\t}\n}"},
        {"local file", RequestKind::LocalFile,
         [] {
             protocol::LocalFileResultData file;
             return courier::CLocalFileComm::request(file, clipFile());
         },
         protocol::ToRootedJsonString(clipFile(), "localFile")},
    };
}

TEST(CourierRoutes, EveryKindHasOneRowWithItsOwnPath)
{
    std::set<std::string> paths;
    for (const auto& request : typedRequests()) {
        const courier::Route& row = courier::route(request.kind);
        EXPECT_EQ(row.kind, request.kind) << request.name;
        EXPECT_TRUE(paths.insert(row.path).second) << row.path;
        EXPECT_EQ(courier::findRoute(row.path), &row);
    }
    EXPECT_EQ(paths.size(), std::size(courier::kRoutes));
    EXPECT_EQ(courier::findRoute("/Orbit/v1/framework/component/register/"), nullptr);
    EXPECT_EQ(courier::findRoute(""), nullptr);
}

TEST_F(Courier, EachTypedRequestIsSentByItsRowWithItsRecordUnderItsName)
{
    client->answer.headers["Content-Type"] = courier::kJsonContentType;
    client->answer.body = "{\"code\": \"0-0\", \"msg\": \"\", \"data\": {\"componentIDList\": []}}";
    for (const auto& request : typedRequests()) {
        SCOPED_TRACE(request.name);
        client->sent.clear();
        client->retries.clear();
        EXPECT_TRUE(request.send());
        ASSERT_EQ(client->sent.size(), 1u);
        const courier::Route& row = courier::route(request.kind);
        const courier::RequestParams& sent = client->sent[0];
        EXPECT_EQ(sent.url, row.path);
        EXPECT_EQ(sent.method, row.method);
        EXPECT_EQ(sent.timeout, row.timeoutMs);
        EXPECT_EQ(client->retries[0], row.retry);
        EXPECT_EQ(sent.body, request.body);
        EXPECT_EQ(sent.commonHeaders.at("Content-Type"), courier::kJsonContentType);
        EXPECT_TRUE(sent.headers.empty());
    }
}

TEST_F(Courier, AFailureOfTheClientIsTheRequestsFailure)
{
    client->failure = ErrorCode(67, 1015);
    for (const auto& request : typedRequests()) {
        SCOPED_TRACE(request.name);
        Keel::Error::SetLastError(0, 0);
        EXPECT_FALSE(request.send());
        EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(67, 1015));
    }
}

TEST_F(Courier, TheBatchExchangeLeavesItsCodeTextOnEveryCall)
{
    const std::string opened =
        R"("data": {"batchPassThroughRsp": {"guid": "B1", "batchReturnDataList": [{"id": "R1#E1", "code": "0-0"}]}})";
    struct Row {
        const char* name;
        std::optional<ErrorCode> clientFailure;  // what the client's failure sets, as the real client does
        std::string body;
        bool ok;
        const char* code;
        const char* batchGuid;  // what the reply holds afterwards
    };
    const Row rows[] = {
        {"a success", std::nullopt, R"({"code": "0-0", "msg": "success", )" + opened + "}", true, "0-0", "B1"},
        {"a success under another module", std::nullopt, R"({"code": "3-0", )" + opened + "}", true, "3-0", "B1"},
        {"the device is offline, its data still read", ErrorCode(60, 5003), R"({"code": "60-5003", )" + opened + "}",
         false, "60-5003", "B1"},
        {"a code the callers count as success", ErrorCode(68, 1), R"({"code": "68-1", )" + opened + "}", false,
         "68-1", "B1"},
        {"no answer in time", ErrorCode(67, 1015), "", false, "67-1015", ""},
        {"a client that failed and left success behind", ErrorCode(0, 0), "", false, "67-1000", ""},
        {"a client that failed with a second number 0", ErrorCode(67, 0), "", false, "67-1000", ""},
        {"a reply that does not parse", std::nullopt, "<html>", false, "1-7", ""},
        {"a reply the client could not parse", ErrorCode(1, 7), "<html>", false, "1-7", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->failure = row.clientFailure;
        client->answer.body = row.body;
        protocol::BatchPassThroughRspData reply;
        std::string code = "0-0";  // as the callers set it before an exchange
        EXPECT_EQ(courier::accessParamComm::batchPassThroughRequest(firstBatchExchange(), "ACS1", reply, code), row.ok);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(reply.batchPassThroughRsp.guid, row.batchGuid);
        if (!row.ok) {
            EXPECT_EQ(protocol::ErrorCode2Str(Keel::Error::GetLastError()), row.code);
        }
    }
}

TEST_F(Courier, ASingleCommandWaitsTheTimeOutItIsGiven)
{
    client->answer.body = R"({"code": "0-0", "data": {"dagPassThroughRsp": {"outBuffer": "1,2"}}})";
    for (const DagPassThrough& operation : kDagOperations) {
        const int rowTimeout = courier::route(operation.kind).timeoutMs;
        const std::vector<std::pair<int, int>> givenAndWaited{{250, 250}, {0, rowTimeout}, {-5, rowTimeout}};
        for (const auto& [given, waited] : givenAndWaited) {
            SCOPED_TRACE(std::string(operation.name) + " given " + std::to_string(given));
            client->sent.clear();
            protocol::DagPassThroughRspData reply;
            EXPECT_TRUE(operation.send(faceReaderQuery(), "ACS1", reply, given));
            EXPECT_EQ(reply.dagPassThroughRsp.outBuffer, "1,2");
            ASSERT_EQ(client->sent.size(), 1u);
            EXPECT_EQ(client->sent[0].timeout, waited);
        }
    }
}

TEST_F(Courier, AFailedSingleCommandLeavesAnErrorTextInItsOutBuffer)
{
    struct Row {
        const char* name;
        ErrorCode clientFailure;
        std::string body;
        const char* outBuffer;
    };
    const Row rows[] = {
        {"no answer in time", ErrorCode(67, 1015), "", "67-1015"},
        {"a failure code without data", ErrorCode(60, 5), R"({"code": "60-5"})", "60-5"},
        {"the device's own text", ErrorCode(60, 13001),
         R"({"code": "60-13001", "data": {"dagPassThroughRsp": {"outBuffer": "device busy"}}})", "device busy"},
        {"a client that failed and left success behind", ErrorCode(0, 0), "", "67-1000"},
    };
    for (const DagPassThrough& operation : kDagOperations) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(operation.name) + ": " + row.name);
            client->failure = row.clientFailure;
            client->answer.body = row.body;
            protocol::DagPassThroughRspData reply;
            EXPECT_FALSE(operation.send(faceReaderQuery(), "ACS1", reply, 15000));
            EXPECT_EQ(reply.dagPassThroughRsp.outBuffer, row.outBuffer);
            EXPECT_NE(Keel::Error::GetLastError().second, 0);
        }
    }
}

TEST_F(Courier, TheComponentQueryReadsItsReplyData)
{
    struct Row {
        const char* name;
        std::string body;
        bool ok;
        ErrorCode lastError;
        std::vector<std::string> ids;
    };
    const Row rows[] = {
        {"the listed components", "{\"code\": \"0-0\", \"data\": {\"componentIDList\": [\"a\", \"b\"]}}", true, {},
         {"a", "b"}},
        {"no data leaves the list", "{\"code\": \"0-0\"}", true, {}, {"kept"}},
        {"a failure code", "{\"code\": \"60-5003\", \"data\": {\"componentIDList\": [\"a\"]}}", false, {60, 5003},
         {"a"}},
        {"a reply that is not JSON", "<html>", false, {1, 7}, {"kept"}},
        {"no reply at all", "", false, {1, 7}, {"kept"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->answer.headers.clear();  // not judged by the client: the layer reads the envelope itself
        client->answer.body = row.body;
        protocol::ComponentIDListData ids;
        ids.componentIDList = {"kept"};
        Keel::Error::SetLastError(0, 0);
        EXPECT_EQ(courier::CGetComponentIDComm::request(ids, pcLogoff()), row.ok);
        EXPECT_EQ(ids.componentIDList, row.ids);
        if (!row.ok) {
            EXPECT_EQ(Keel::Error::GetLastError(), row.lastError);
        }
    }
}

// A capability fills its record only from a successful answer; the supported functions' error
// text is the exchange's code either way.
TEST_F(Courier, ACapabilityQueryFillsItsRecordOnlyOnSuccess)
{
    struct Row {
        const char* name;
        std::optional<ErrorCode> clientFailure;
        std::string body;
        bool ok;
        const char* code;
        const char* userInfo;
        int doorMax;
    };
    const Row rows[] = {
        {"answered", std::nullopt,
         R"({"code": "0-0", "data": {"AccessControl": {"isSupportUserInfo": "true"}, "AcsAbility": {"doorNo": {"min": 1, "max": 4}}}})",
         true, "0-0", "true", 4},
        {"unreachable, with data", ErrorCode(60, 13001),
         R"({"code": "60-13001", "data": {"AccessControl": {"isSupportUserInfo": "true"}, "AcsAbility": {"doorNo": {"min": 1, "max": 4}}}})",
         false, "60-13001", "kept", 9},
        {"no answer in time", ErrorCode(67, 1015), "", false, "67-1015", "kept", 9},
    };
    client->answer.headers["Content-Type"] = courier::kJsonContentType;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->failure = row.clientFailure;
        client->answer.body = row.body;
        protocol::AccessControl capability;
        capability.isSupportUserInfo = "kept";
        std::string code;
        EXPECT_EQ(courier::accessCapabilityComm::requestTotalCapability(capability, "ACS1", code), row.ok);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(capability.isSupportUserInfo, row.userInfo);

        protocol::CommonAcsAbility ability;
        ability.doorNo.max = 9;
        EXPECT_EQ(courier::accessCapabilityComm::requestAcsCapability(ability, "ACS1"), row.ok);
        EXPECT_EQ(ability.doorNo.max, row.doorMax);
    }
}

TEST_F(Courier, AStoredPictureComesBackAsItsRawBytes)
{
    struct Row {
        const char* name;
        std::optional<ErrorCode> clientFailure;
        std::string body;
        bool ok;
        std::string picture;
    };
    const Row rows[] = {
        {"bytes with a NUL", std::nullopt, R"({"code": "0-0", "data": {"pictureData": "/9gAAQ=="}})", true,
         std::string("\xff\xd8\x00\x01", 4)},
        {"no such picture", ErrorCode(60, 8), R"({"code": "60-8", "data": {"pictureData": "/9gAAQ=="}})", false, ""},
        {"not Base64", std::nullopt, R"({"code": "0-0", "data": {"pictureData": "**"}})", false, ""},
    };
    client->answer.headers["Content-Type"] = courier::kJsonContentType;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->failure = row.clientFailure;
        client->answer.body = row.body;
        std::string picture = "kept";
        EXPECT_EQ(courier::CInternalCGetPicFromPicStorage::request(picture, faceUrl()), row.ok);
        EXPECT_EQ(picture, row.picture);
    }
}

TEST_F(Courier, TheDeviceListReadsItsReplyData)
{
    client->answer.headers["Content-Type"] = courier::kJsonContentType;
    client->answer.body =
        R"({"code": "0-0", "data": {"deviceResponseList": [{"guid": "T1", "loginIp": "10.0.0.5", "loginPort": 8000}]}})";
    protocol::DeviceResponseListData devices;
    ASSERT_TRUE(courier::CInteralGetAllDeviceInfo::request(devices, visitorTerminals()));
    ASSERT_EQ(devices.deviceResponseList.size(), 1u);
    EXPECT_EQ(devices.deviceResponseList[0].guid, "T1");
    EXPECT_EQ(devices.deviceResponseList[0].loginIp, "10.0.0.5");
    EXPECT_EQ(devices.deviceResponseList[0].loginPort, 8000);
}

TEST(CourierLifecycle, RequestsFailWithoutAClientAndANullClientIsRefused)
{
    courier::CourierUnInit();
    Keel::LogCapture log;
    EXPECT_FALSE(courier::CourierInit({nullptr, nullptr}));
    for (const auto& request : typedRequests()) {
        SCOPED_TRACE(request.name);
        Keel::Error::SetLastError(0, 0);
        EXPECT_FALSE(request.send());
        EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(67, 1001));
    }
    protocol::BatchPassThroughRspData reply;
    std::string code = "0-0";
    EXPECT_FALSE(courier::accessParamComm::batchPassThroughRequest(firstBatchExchange(), "ACS1", reply, code));
    EXPECT_EQ(code, "67-1001");
    EXPECT_TRUE(log.has(Keel::LogLevel::Error,
                        "Failed to request [url-/Orbit/v1/framework/messages/subscribe]. Courier is not initialised."));
    EXPECT_TRUE(courier::CourierUnInit());
}

TEST(CourierLifecycle, AReplacedClientIsDeletedAndTheNewOneUsed)
{
    std::atomic<int> deleted{0};
    auto* first = new RecordingClient(&deleted);
    auto* second = new RecordingClient(&deleted);
    ASSERT_TRUE(courier::CourierInit({first, nullptr}));
    ASSERT_TRUE(courier::CourierInit({second, nullptr}));
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_TRUE(courier::CMessagesComm::request(subscription()));
    EXPECT_EQ(second->sent.size(), 1u);
    courier::CourierUnInit();
    EXPECT_EQ(deleted.load(), 2);
}

// ---- threads and the real link -----------------------------------------------------------------

// A client whose request waits at a gate until the test opens it.
class GatedClient : public RecordingClient {
public:
    using RecordingClient::RecordingClient;
    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        inside_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        lock.unlock();
        return RecordingClient::request(rsp, params, retry);
    }
    bool waitInside()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, support::kPatience, [this] { return inside_; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool open_ = false;
};

TEST(CourierConcurrency, AClientStaysAliveUntilItsRequestInFlightEnds)
{
    std::atomic<int> deleted{0};
    auto* gated = new GatedClient(&deleted);
    ASSERT_TRUE(courier::CourierInit({gated, nullptr}));
    bool result = false;
    std::thread caller([&] { result = courier::CMessagesComm::request(subscription()); });
    const bool inside = gated->waitInside();

    courier::CourierUnInit();  // while the request runs
    EXPECT_EQ(deleted.load(), 0);
    gated->open();
    caller.join();
    ASSERT_TRUE(inside);
    EXPECT_TRUE(result);
    EXPECT_EQ(deleted.load(), 1);
}

// The framework as the test plays it: answers each typed request by the URL table with the
// reply body the test set for that path, and records what arrived.
class RouteHost : public ipcbridge::IServerHandler {
public:
    ipcbridge::CIpcServer* server = nullptr;
    std::map<std::string, std::string> replies;  // path -> reply body, set before the requests

    void OnConnect(const ipcbridge::PeerInfo&) override {}
    void OnDisconnect(const ipcbridge::PeerInfo&) override {}
    void OnNotify(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCNotifyData&) override {}
    void OnReply(const ipcbridge::PeerInfo&, const ipcbridge::tag_LPCReplyData&) override {}
    void OnCall(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCCallBackData& call) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(call);
        }
        ipcbridge::tag_LPCReplyData reply;
        reply.id1 = call.id1;
        reply.id2 = call.id2;
        const auto url = call.headers.find("url");
        const courier::Route* row = url == call.headers.end() ? nullptr : courier::findRoute(url->second);
        if (row != nullptr) {
            reply.headers["Content-Type"] = courier::kJsonContentType;
            reply.body = replies.at(row->path);
        }
        server->Reply(peer.id, reply);
    }
    std::vector<ipcbridge::tag_LPCCallBackData> calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::vector<ipcbridge::tag_LPCCallBackData> calls_;
};

TEST(CourierConcurrency, TypedRequestsReachTheFrameworkOverTheRealLink)
{
    ipctest::ScopedSocketDir dir;
    RouteHost host;
    ipcbridge::CIpcServer server;
    host.server = &server;
    using courier::route;
    host.replies[route(RequestKind::ComponentRegister).path] = "{\"code\": \"0-0\", \"msg\": \"\"}";
    host.replies[route(RequestKind::PermissionRegister).path] = "{\"code\": \"0-0\", \"msg\": \"\"}";
    host.replies[route(RequestKind::GetComponentID).path] =
        "{\"code\": \"0-0\", \"msg\": \"\", \"data\": {\"componentIDList\": [\"VisitorManagement.S\"]}}";
    host.replies[route(RequestKind::Messages).path] = "{\"code\": \"2-7\", \"msg\": \"unknown type\"}";
    ipcbridge::ServerOptions options;
    options.serverNames = {ipctest::kServer};
    ASSERT_TRUE(server.Start(options, host));
    ASSERT_TRUE(ipcbridge::Init(ipctest::kServiceIdentity, true));
    ASSERT_TRUE(ipcbridge::ConnectToServer(ipctest::kServer));
    ASSERT_TRUE(courier::CourierInit({new comm_method::CHTTPOverIpcBridge, nullptr}));

    EXPECT_TRUE(courier::CComponentRegisterComm::request(registration()));
    EXPECT_TRUE(courier::CPermissionRegisterComm::request(permissions()));
    protocol::ComponentIDListData ids;
    EXPECT_TRUE(courier::CGetComponentIDComm::request(ids, pcLogoff()));
    EXPECT_EQ(ids.componentIDList, std::vector<std::string>{"VisitorManagement.S"});
    Keel::Error::SetLastError(0, 0);
    EXPECT_FALSE(courier::CMessagesComm::request(subscription()));
    EXPECT_EQ(Keel::Error::GetLastError(), ErrorCode(2, 7));

    courier::CourierUnInit();
    ipcbridge::Uninit();
    server.Stop();

    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 4u);
    // What the framework reads: the route's path and method, and the record under its name.
    EXPECT_EQ(calls[0].headers.at("url"), route(RequestKind::ComponentRegister).path);
    EXPECT_EQ(calls[0].headers.at("method"), "1");
    EXPECT_EQ(calls[0].headers.at("protocol"), "http");
    EXPECT_EQ(calls[0].headers.at("timeout"), "10000");
    protocol::ComponentRegisterInfo received;
    EXPECT_TRUE(protocol::TParseJSONStr(received, calls[0].body));
    EXPECT_EQ(received.supportUrlList, registration().supportUrlList);
    EXPECT_EQ(received.supportMethodList, registration().supportMethodList);
    protocol::Subscribe subscribed;
    EXPECT_TRUE(protocol::TParseJSONStr(subscribed, calls[3].body));
    EXPECT_EQ(subscribed.typeList, subscription().typeList);
}

}  // namespace
