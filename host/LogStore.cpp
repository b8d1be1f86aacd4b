#include "host/LogStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/JsonText.h"
#include "ipcbridge/IpcSettings.h"

namespace frameworkhost {
namespace {

using protocol::LogData;
using protocol::LogFilterCondition;
using protocol::LogFilterConditionSupported;

using TextField = std::string LogData::*;

// A filterable, sortable column: its sort key, its condition list, its offered list, its field.
struct Column {
    const char* sortKey;
    std::vector<std::string> LogFilterCondition::*condition;
    std::vector<std::string> LogFilterConditionSupported::*offered;
    TextField field;
};

const Column kColumns[] = {
    {"userName", &LogFilterCondition::userNameList, &LogFilterConditionSupported::userNameList, &LogData::userName},
    {"mainType", &LogFilterCondition::mainTypeList, &LogFilterConditionSupported::mainTypeList, &LogData::mainType},
    {"subType", &LogFilterCondition::logTypeList, &LogFilterConditionSupported::logTypeList, &LogData::logType},
    {"deviceName", &LogFilterCondition::deviceNameList, &LogFilterConditionSupported::deviceNameList,
     &LogData::deviceName},
    {"deviceCategory", &LogFilterCondition::deviceCategoryList, &LogFilterConditionSupported::deviceCategoryList,
     &LogData::deviceCategory},
    {"groupName", &LogFilterCondition::groupNameList, &LogFilterConditionSupported::groupNameList,
     &LogData::groupName},
    {"elementName", &LogFilterCondition::elementNameList, &LogFilterConditionSupported::elementNameList,
     &LogData::elementName},
    {"elementType", &LogFilterCondition::elementTypeList, &LogFilterConditionSupported::elementTypeList,
     &LogData::elementType},
    {"detail", &LogFilterCondition::detailList, &LogFilterConditionSupported::detailList, &LogData::detailInfo},
};

constexpr int kSystemLogs = 1;
constexpr int kOperationLogs = 2;

int kindBit(const std::string& mainType)
{
    if (mainType == "System Log" || mainType == "系统日志") {
        return kSystemLogs;
    }
    if (mainType == "Operation Log" || mainType == "操作日志") {
        return kOperationLogs;
    }
    return 0;
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The field a sort key names; null for an unknown key.
TextField sortField(const std::string& key)
{
    if (key == "time") {
        return &LogData::time;
    }
    for (const Column& column : kColumns) {
        if (key == column.sortKey) {
            return column.field;
        }
    }
    return nullptr;
}

}  // namespace

VS_JSON_RECORD_DEFINE(StoredLocalFile);
VS_JSON_RECORD_DEFINE(LogStoreContent);

bool CLogStore::loadFile(const std::string& path, std::string& error)
{
    const size_t limit = ipcbridge::MaxFrameBytes();
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > limit) {
        error = "the file [" + path + "] is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string body(sizeError ? 0 : static_cast<size_t>(size), '\0');
    if (sizeError || !in || !in.read(&body[0], static_cast<std::streamsize>(body.size()))) {
        error = "the file [" + path + "] cannot be read";
        return false;
    }
    return load(body, error);
}

bool CLogStore::load(const std::string& body, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!root || !cJSON_IsObject(root.get())) {
        error = "the body must be a JSON object";
        return false;
    }
    LogStoreContent content;
    content.Parse(root.get());
    const auto given = [&content](const char* key) { return content.presentKeys.count(key) > 0; };
    std::lock_guard<std::mutex> lock(mutex_);
    if (given("logDataList")) {
        logs_ = content.logDataList;
    }
    if (given("userInfoList")) {
        users_ = content.userInfoList;
    }
    if (given("DateTimeFormat")) {
        formats_ = content.dateTimeFormat;
    }
    if (given("localFileList")) {
        files_ = content.localFileList;
    }
    return true;
}

namespace {

// A stored or asked-for time in one spelling, so that texts compare as times: the log viewer sends
// "yyyy-MM-ddThh:mm:ss", entries are written "yyyy-MM-dd hh:mm:ss".
std::string comparableTime(std::string time)
{
    constexpr size_t kDateLength = 10;
    if (time.size() > kDateLength && time[kDateLength] == 'T') {
        time[kDateLength] = ' ';
    }
    return time;
}

}  // namespace

protocol::LogFilterConditionSupportedData CLogStore::search(const protocol::LogCodition& condition) const
{
    const protocol::LogQueryCondition& query = condition.logQueryCondition;
    const LogFilterCondition& filter = condition.logFilterCondition;
    protocol::LogFilterConditionSupportedData result;
    std::lock_guard<std::mutex> lock(mutex_);

    std::vector<std::string> userNames;
    for (const protocol::UserInfo& user : users_) {
        if (contains(query.userGUIDList, user.guid)) {
            userNames.push_back(user.sname);
        }
    }
    const std::string begin = comparableTime(query.beginTime);
    const std::string end = comparableTime(query.endTime);
    std::vector<LogData> found;
    for (const LogData& log : logs_) {
        const bool kind = (kindBit(log.mainType) & query.logType) != 0;
        const bool user = query.userGUIDList.empty() || contains(userNames, log.userName);
        const std::string logTime = comparableTime(log.time);
        const bool time = (begin.empty() || logTime >= begin) && (end.empty() || logTime <= end);
        if (kind && user && time) {
            found.push_back(log);
        }
    }

    std::vector<LogData> filtered;
    for (const LogData& log : found) {
        bool kept = true;
        for (const Column& column : kColumns) {
            const std::vector<std::string>& accepted = filter.*column.condition;
            kept = kept && (accepted.empty() || contains(accepted, log.*column.field));
        }
        if (kept) {
            filtered.push_back(log);
        }
    }
    for (const Column& column : kColumns) {
        std::set<std::string> values;
        for (const LogData& log : found) {
            values.insert(log.*column.field);
        }
        result.logFilterConditionSupported.*column.offered = std::vector<std::string>(values.begin(), values.end());
    }

    if (const TextField field = sortField(filter.sortRole)) {
        const bool descending = filter.descending;
        std::stable_sort(filtered.begin(), filtered.end(), [field, descending](const LogData& a, const LogData& b) {
            return descending ? b.*field < a.*field : a.*field < b.*field;
        });
    }
    result.total = static_cast<int32_t>(filtered.size());
    result.pageSize = filter.pageSize;
    result.pageNo = filter.pageNo;
    if (filter.pageSize < 1 || filter.pageNo < 1) {
        result.logDataList = filtered;
        return result;
    }
    const size_t first = static_cast<size_t>(filter.pageSize) * static_cast<size_t>(filter.pageNo - 1);
    for (size_t i = first; i < filtered.size() && i < first + static_cast<size_t>(filter.pageSize); ++i) {
        result.logDataList.push_back(filtered[i]);
    }
    return result;
}

protocol::LogFilterConditionSupportedData CLogStore::backup() const
{
    protocol::LogFilterConditionSupportedData result;
    std::lock_guard<std::mutex> lock(mutex_);
    result.logDataList = logs_;
    result.total = static_cast<int32_t>(logs_.size());
    return result;
}

protocol::UserInfoListData CLogStore::users() const
{
    protocol::UserInfoListData result;
    std::lock_guard<std::mutex> lock(mutex_);
    result.userInfoList = users_;
    return result;
}

protocol::DateTimeFormatData CLogStore::dateTimeFormat() const
{
    protocol::DateTimeFormatData result;
    std::lock_guard<std::mutex> lock(mutex_);
    result.dateTimeFormat = formats_;
    return result;
}

bool CLogStore::localFile(const protocol::LocalFile& file, protocol::LocalFileResultData& result) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const StoredLocalFile& stored : files_) {
        if (stored.type == file.type && stored.guid == file.guid) {
            result.localFileResult.path = stored.path;
            return true;
        }
    }
    return false;
}

}  // namespace frameworkhost
