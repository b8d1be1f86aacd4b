#include "host/CourierService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>

#include "JSONStruct/HTTP.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/PassThroughRecords.h"
#include "JSONStruct/PersonRecords.h"
#include "JSONStruct/RegistrationRecords.h"
#include "courier/CourierRecords.h"
#include "courier/CourierRoutes.h"
#include "courier/LogViewerComm.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

std::string returnText(const Keel::Error::ErrorCode& code, const std::string& msg,
                       std::shared_ptr<protocol::IReturnData> data = nullptr)
{
    protocol::ReturnData reply(std::move(data));
    reply.code = code;
    reply.msg = msg;
    return reply.ToJson();
}

std::string success(std::shared_ptr<protocol::IReturnData> data = nullptr)
{
    return returnText(Keel::Error::ErrorCode(), "success", std::move(data));
}

std::string badBody(const courier::Route& row)
{
    LOG_WARN("The body of [%s] does not carry its record.", row.name);
    return returnText(kBadRequestBody, "request body does not parse");
}

// reply, or the failure kReplyTooLarge when reply would not fit in one IPC frame with its headers.
std::string fitted(std::string reply)
{
    const size_t limit = ipcbridge::MaxFrameBytes();
    const size_t headroom = std::min<size_t>(64 * 1024, limit / 4);  // the reply frame's headers and fields
    if (reply.size() + headroom <= limit) {
        return reply;
    }
    LOG_WARN("A reply of %zu bytes does not fit in one IPC frame of %zu bytes.", reply.size(), limit);
    return returnText(kReplyTooLarge, "the result is too large to send at once; narrow the search");
}

// The text an operation-log code stands for.
std::string operationText(int code)
{
    static const std::pair<int, const char*> kTexts[] = {
        {1300, "Log Search"},
        {1400, "Log Backup"},
    };
    for (const auto& [known, text] : kTexts) {
        if (known == code) {
            return text;
        }
    }
    return "Operation " + std::to_string(code);
}

// The local time now as the log entries write it, "yyyy-MM-dd hh:mm:ss".
std::string localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

// The JSON text of a record.
std::string recordText(const protocol::IJSONStruct& record)
{
    return protocol::printJson(protocol::JsonPtr(record.ToJson()).get());
}

// Whether body is the request of a typed request that carries no record of its own.
bool carriesNoCondition(const std::string& body)
{
    courier::NoCondition none;
    return protocol::TParseJSONStr(none, body);
}

// The guid of the device a pass-through body names ("" when none).
std::string deviceGuidOf(const std::string& body)
{
    std::string guid;
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (root) {
        protocol::readTextMember(root.get(), courier::kDeviceGuidKey, guid);
    }
    return guid;
}

// The reply to a pass-through request of `row` to device `guid` as the device answered it; the
// scripted "data" is read into the row's reply record Reply.
template <class Reply>
CourierAnswer deviceReply(const courier::Route& row, const std::string& guid, const DeviceAnswer& device)
{
    switch (device.outcome) {
    case DeviceAnswer::UnknownDevice:
        LOG_WARN("No simulated device [%s] answers [%s].", protocol::logExcerpt(guid).c_str(), row.name);
        return {returnText(kUnknownDevice, "unknown device")};
    case DeviceAnswer::NoReplyLeft:
        LOG_WARN("Device [%s] has no scripted reply left for [%s].", protocol::logExcerpt(guid).c_str(), row.name);
        return {returnText(kNoDeviceReply, "no scripted reply"), device.delayMs, guid};
    case DeviceAnswer::Unanswered:
        return {std::string(), 0, guid, true};
    case DeviceAnswer::Replied:
        break;
    }
    std::shared_ptr<Reply> data;
    if (!device.reply.data.empty()) {
        data = std::make_shared<Reply>();
        const protocol::JsonPtr node = VS_PARSE_JSON_TEXT(device.reply.data);
        data->Parse(node.get());
    }
    const bool success = device.reply.code.second == 0;
    return {returnText(device.reply.code, success ? "success" : "device failure", data), device.delayMs, guid};
}

}  // namespace

CourierAnswer CCourierService::answer(const ipcbridge::PeerInfo& peer, const std::string& url, const std::string& body)
{
    const courier::Route* row = courier::findRoute(url);
    if (row == nullptr) {
        LOG_WARN("No framework service answers [%s].", protocol::logExcerpt(url).c_str());
        return {returnText(kUnknownRequest, "unknown request")};
    }
    switch (row->kind) {
    case courier::RequestKind::ComponentRegister: {
        protocol::ComponentRegisterInfo info;
        if (!protocol::TParseJSONStr(info, body)) {
            return {badBody(*row)};
        }
        registry_.setRegistration(peer.id, info.supportUrlList, info.supportMethodList);
        LOG_INFO("Component [%s] registered %zu URLs and %zu methods.", peer.component.c_str(),
                 info.supportUrlList.size(), info.supportMethodList.size());
        return {success()};
    }
    case courier::RequestKind::PermissionRegister: {
        protocol::PermissionItemInfos infos;
        if (!protocol::TParseJSONStr(infos, body)) {
            return {badBody(*row)};
        }
        std::vector<PermissionEntry> items;
        for (const protocol::PermissionItem& item : infos.permissionItemList) {
            items.push_back({item.permissionCode, item.describe});
        }
        registry_.setPermissionItems(peer.id, items);
        return {success()};
    }
    case courier::RequestKind::GetComponentID: {
        protocol::QueryComponentCondition condition;
        if (!protocol::TParseJSONStr(condition, body)) {
            return {badBody(*row)};
        }
        auto list = std::make_shared<protocol::ComponentIDListData>();
        for (const ComponentEntry& entry : registry_.components()) {
            list->componentIDList.push_back(entry.component);
        }
        return {success(list)};
    }
    case courier::RequestKind::Messages: {
        protocol::Subscribe subscribe;
        if (!protocol::TParseJSONStr(subscribe, body)) {
            return {badBody(*row)};
        }
        registry_.subscribe(peer.id, subscribe.typeList);
        return {success()};
    }
    case courier::RequestKind::AccessBatchPassThrough: {
        protocol::BatchPassThroughReq request;
        if (!protocol::TParseJSONStr(request, body)) {
            return {badBody(*row)};
        }
        const std::string guid = deviceGuidOf(body);
        const DeviceAnswer device = devices_.answerBatch(guid, request);
        if (device.outcome != DeviceAnswer::UnknownDevice) {
            received_.record(guid, "batch", request.command, recordText(request));
        }
        return deviceReply<protocol::BatchPassThroughRspData>(*row, guid, device);
    }
    case courier::RequestKind::AccessDagPassThrough:
    case courier::RequestKind::VisitorDagPassThrough: {
        protocol::DagPassThroughReq request;
        if (!protocol::TParseJSONStr(request, body)) {
            return {badBody(*row)};
        }
        const std::string guid = deviceGuidOf(body);
        const DeviceAnswer device = devices_.answerCommand(guid, request.command);
        if (device.outcome != DeviceAnswer::UnknownDevice) {
            received_.record(guid, "command", request.command, recordText(request));
        }
        return deviceReply<protocol::DagPassThroughRspData>(*row, guid, device);
    }
    case courier::RequestKind::SearchFilterLogs: {
        protocol::LogCodition condition;
        if (!protocol::TParseJSONStr(condition, body)) {
            return {badBody(*row)};
        }
        CLogStore::Answer found = logs_.answer(condition, peer.component);
        const std::shared_ptr<const std::string> offered = found.offered;
        return {fitted(CLogStore::withOffered(success(std::make_shared<CLogStore::AnswerData>(std::move(found))),
                                              offered))};
    }
    case courier::RequestKind::LogBackup:
        if (!carriesNoCondition(body)) {
            return {badBody(*row)};
        }
        return {fitted(success(std::make_shared<protocol::LogFilterConditionSupportedData>(
            logs_.backup(peer.component))))};
    case courier::RequestKind::AllUserBasicInfo:
        if (!carriesNoCondition(body)) {
            return {badBody(*row)};
        }
        return {success(std::make_shared<protocol::UserInfoListData>(logs_.users()))};
    case courier::RequestKind::DateTimeFormat:
        if (!carriesNoCondition(body)) {
            return {badBody(*row)};
        }
        return {success(std::make_shared<protocol::DateTimeFormatData>(logs_.dateTimeFormat()))};
    case courier::RequestKind::LocalFile: {
        protocol::LocalFile file;
        if (!protocol::TParseJSONStr(file, body)) {
            return {badBody(*row)};
        }
        auto result = std::make_shared<protocol::LocalFileResultData>();
        if (!logs_.localFile(file, *result)) {
            return {returnText(kNoLocalFile, "no such file")};
        }
        return {success(result)};
    }
    case courier::RequestKind::AccessTotalCapability:
    case courier::RequestKind::AccessAcsCapability: {
        courier::DeviceCapabilityQuery query;
        if (!protocol::TParseJSONStr(query, body)) {
            return {badBody(*row)};
        }
        const std::string guid = deviceGuidOf(body);
        if (row->kind == courier::RequestKind::AccessTotalCapability) {
            return deviceReply<courier::AccessControlCapabilityData>(
                *row, guid, devices_.answerCapability(guid, courier::kAccessControlCapability));
        }
        return deviceReply<courier::AcsAbilityCapabilityData>(
            *row, guid, devices_.answerCapability(guid, courier::kAcsAbilityCapability));
    }
    case courier::RequestKind::PicStorage: {
        protocol::PicStorageSource source;
        if (!protocol::TParseJSONStr(source, body)) {
            return {badBody(*row)};
        }
        auto picture = std::make_shared<courier::PictureData>();
        if (!devices_.picture(source.picUrl, picture->pictureData)) {
            return {returnText(kUnknownPicture, "no such picture")};
        }
        return {success(picture)};
    }
    case courier::RequestKind::DeviceList: {
        protocol::DeviceQueryCondition condition;
        if (!protocol::TParseJSONStr(condition, body)) {
            return {badBody(*row)};
        }
        auto list = std::make_shared<protocol::DeviceResponseListData>();
        list->deviceResponseList = devices_.listing(condition.deviceCategoryFilterList);
        return {success(list)};
    }
    case courier::RequestKind::FindPersonByCardNo: {
        protocol::personnelcommon::CardQueryCondition condition;
        if (!protocol::TParseJSONStr(condition, body)) {
            return {badBody(*row)};
        }
        auto found = std::make_shared<protocol::personnelcommon::CardInfowithPguidData>();
        if (!persons_.findByCard(condition.cardNo, condition.personnelInfo, *found)) {
            return {returnText(kUnknownCard, "no such card")};
        }
        return {success(found)};
    }
    }
    return {returnText(kUnknownRequest, "unknown request")};
}

bool CCourierService::recordOperationLog(const std::string& body)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    std::string method;
    if (root) {
        protocol::readTextMember(root.get(), "method", method);
    }
    if (method != kOperationLogMethod) {
        return false;
    }
    const cJSON* code = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root.get(), "data"), "code");
    if (!cJSON_IsNumber(code)) {
        return false;
    }
    // Only a whole number in the code's range is kept; the record engine would clamp 1e300.
    if (!(code->valuedouble >= std::numeric_limits<int32_t>::min() &&
          code->valuedouble <= std::numeric_limits<int32_t>::max()) ||
        code->valuedouble != std::trunc(code->valuedouble)) {
        LOG_WARN("An operation-log code that is no whole number in range is not kept.");
        return false;
    }
    protocol::LogData entry;
    entry.time = localTimeNow();
    const protocol::UserInfoListData users = logs_.users();
    entry.userName = users.userInfoList.empty() ? "" : users.userInfoList.front().sname;
    entry.mainType = "Operation Log";
    entry.logType = operationText(code->valueint);
    entry.detailInfo = entry.logType + " (" + std::to_string(code->valueint) + ")";
    if (!logs_.add(entry)) {
        LOG_WARN("The log store is full: operation log [%d] is not kept.", code->valueint);
    }
    return true;
}

}  // namespace frameworkhost
