#include "host/LogStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_set>

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/JsonText.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

using protocol::LogData;
using protocol::LogFilterCondition;
using protocol::LogFilterConditionSupported;

// The texts of an entry, in the order they are held.
enum Field : unsigned {
    kTime,
    kUserName,
    kMainType,
    kLogType,
    kDeviceName,
    kDeviceCategory,
    kGroupName,
    kElementName,
    kElementType,
    kDetail,
    kVideoFile,
    kPictureFile,
    kFieldCount
};

constexpr std::string LogData::*kFieldMembers[kFieldCount] = {
    &LogData::time,          &LogData::userName,    &LogData::mainType,   &LogData::logType,
    &LogData::deviceName,    &LogData::deviceCategory, &LogData::groupName, &LogData::elementName,
    &LogData::elementType,   &LogData::detailInfo,  &LogData::videoFileGUID, &LogData::pictureFileGUID,
};

// A filterable, sortable column: its sort key, its condition list, its offered list, its field.
struct Column {
    const char* sortKey;
    std::vector<std::string> LogFilterCondition::*condition;
    std::vector<std::string> LogFilterConditionSupported::*offered;
    Field field;
};

const Column kColumns[] = {
    {"userName", &LogFilterCondition::userNameList, &LogFilterConditionSupported::userNameList, kUserName},
    {"mainType", &LogFilterCondition::mainTypeList, &LogFilterConditionSupported::mainTypeList, kMainType},
    {"subType", &LogFilterCondition::logTypeList, &LogFilterConditionSupported::logTypeList, kLogType},
    {"deviceName", &LogFilterCondition::deviceNameList, &LogFilterConditionSupported::deviceNameList, kDeviceName},
    {"deviceCategory", &LogFilterCondition::deviceCategoryList, &LogFilterConditionSupported::deviceCategoryList,
     kDeviceCategory},
    {"groupName", &LogFilterCondition::groupNameList, &LogFilterConditionSupported::groupNameList, kGroupName},
    {"elementName", &LogFilterCondition::elementNameList, &LogFilterConditionSupported::elementNameList,
     kElementName},
    {"elementType", &LogFilterCondition::elementTypeList, &LogFilterConditionSupported::elementTypeList,
     kElementType},
    {"detail", &LogFilterCondition::detailList, &LogFilterConditionSupported::detailList, kDetail},
};

constexpr int kSystemLogs = 1;
constexpr int kOperationLogs = 2;
constexpr size_t kMaxEntries = 4000000;  // what the store holds at most, loaded and added together
constexpr size_t kKeptSearches = 16;     // the viewers whose last search is kept

uint8_t kindBit(std::string_view mainType)
{
    if (mainType == "System Log" || mainType == "系统日志") {
        return kSystemLogs;
    }
    if (mainType == "Operation Log" || mainType == "操作日志") {
        return kOperationLogs;
    }
    return 0;
}

// The field a sort key names; kFieldCount for an unknown key.
Field sortField(const std::string& key)
{
    if (key == "time") {
        return kTime;
    }
    for (const Column& column : kColumns) {
        if (key == column.sortKey) {
            return column.field;
        }
    }
    return kFieldCount;
}

// A time compared as a time: the log viewer sends "yyyy-MM-ddThh:mm:ss", entries are written
// "yyyy-MM-dd hh:mm:ss"; a "T" after the date counts as the blank.
constexpr size_t kDateLength = 10;

std::string comparableTime(std::string time)
{
    if (time.size() > kDateLength && time[kDateLength] == 'T') {
        time[kDateLength] = ' ';
    }
    return time;
}

// Below zero, zero or above zero as the time a is before, at or after b (b already comparable).
int compareTime(std::string_view a, std::string_view b)
{
    if (a.size() <= kDateLength || a[kDateLength] != 'T') {
        return a.compare(b);
    }
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = i == kDateLength ? ' ' : static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

VS_JSON_RECORD_DEFINE(StoredLocalFile);
VS_JSON_RECORD_DEFINE(LogStoreContent);

// The entries: every text of every entry in one buffer, and per entry where its texts begin and
// end and which kind it is.
class CLogStore::Entries {
public:
    size_t size() const { return places_.size(); }

    void clear()
    {
        std::string().swap(text_);
        std::vector<Place>().swap(places_);
    }

    void reserve(size_t entries, size_t bytes)
    {
        places_.reserve(entries);
        text_.reserve(bytes);
    }

    void add(const LogData& entry)
    {
        Place place;
        place.start = text_.size();
        for (unsigned f = 0; f < kFieldCount; ++f) {
            text_ += entry.*kFieldMembers[f];
            place.ends[f] = static_cast<uint32_t>(text_.size() - place.start);
        }
        place.kind = kindBit(entry.mainType);
        places_.push_back(place);
    }

    std::string_view field(uint32_t entry, Field f) const
    {
        const Place& place = places_[entry];
        const uint32_t begin = f == 0 ? 0 : place.ends[f - 1];
        return std::string_view(text_).substr(place.start + begin, place.ends[f] - begin);
    }

    uint8_t kind(uint32_t entry) const { return places_[entry].kind; }

    LogData copy(uint32_t entry) const
    {
        LogData out;
        for (unsigned f = 0; f < kFieldCount; ++f) {
            out.*kFieldMembers[f] = std::string(field(entry, static_cast<Field>(f)));
        }
        return out;
    }

    size_t bytes() const { return text_.capacity() + places_.capacity() * sizeof(Place); }

    static size_t textBytes(const LogData& entry)
    {
        size_t bytes = 0;
        for (const auto member : kFieldMembers) {
            bytes += (entry.*member).size();
        }
        return bytes;
    }

private:
    struct Place {
        uint64_t start = 0;
        uint32_t ends[kFieldCount] = {};  // from start
        uint8_t kind = 0;
    };
    std::string text_;
    std::vector<Place> places_;
};

// What a viewer's last search asked, and its result while the entries have not changed.
struct CLogStore::LastSearch {
    std::string viewer;
    protocol::LogCodition condition;
    uint64_t generation = 0;
    std::vector<uint32_t> matches;  // sorted, after the column filters
};

CLogStore::CLogStore() : entries_(std::make_unique<Entries>()) {}

CLogStore::~CLogStore() = default;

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
    if (given("logDataList") && content.logDataList.size() > kMaxEntries) {
        error = "the store holds at most " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (given("logDataList")) {
        size_t bytes = 0;
        for (const LogData& entry : content.logDataList) {
            bytes += Entries::textBytes(entry);
        }
        entries_->clear();
        entries_->reserve(content.logDataList.size(), bytes);
        for (const LogData& entry : content.logDataList) {
            entries_->add(entry);
        }
        ++generation_;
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

bool CLogStore::add(const protocol::LogData& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_->size() >= kMaxEntries) {
        return false;
    }
    entries_->add(entry);
    ++generation_;
    return true;
}

std::vector<uint32_t> CLogStore::matches(const protocol::LogCodition& condition,
                                         LogFilterConditionSupported* offered) const
{
    const protocol::LogQueryCondition& query = condition.logQueryCondition;
    const LogFilterCondition& filter = condition.logFilterCondition;
    const Entries& entries = *entries_;

    std::unordered_set<std::string_view> userNames;
    for (const protocol::UserInfo& user : users_) {
        if (std::find(query.userGUIDList.begin(), query.userGUIDList.end(), user.guid) != query.userGUIDList.end()) {
            userNames.insert(user.sname);
        }
    }
    // The column filters in use, each a set of the accepted values.
    std::vector<std::pair<Field, std::unordered_set<std::string_view>>> accepted;
    for (const Column& column : kColumns) {
        const std::vector<std::string>& list = filter.*column.condition;
        if (!list.empty()) {
            accepted.emplace_back(column.field, std::unordered_set<std::string_view>(list.begin(), list.end()));
        }
    }
    std::unordered_set<std::string_view> values[std::size(kColumns)];

    const std::string begin = comparableTime(query.beginTime);
    const std::string end = comparableTime(query.endTime);
    std::vector<uint32_t> kept;
    const uint32_t count = static_cast<uint32_t>(entries.size());
    for (uint32_t i = 0; i < count; ++i) {
        if ((entries.kind(i) & query.logType) == 0) {
            continue;
        }
        if (!query.userGUIDList.empty() && userNames.count(entries.field(i, kUserName)) == 0) {
            continue;
        }
        const std::string_view time = entries.field(i, kTime);
        if ((!begin.empty() && compareTime(time, begin) < 0) || (!end.empty() && compareTime(time, end) > 0)) {
            continue;
        }
        if (offered != nullptr) {
            for (size_t c = 0; c < std::size(kColumns); ++c) {
                values[c].insert(entries.field(i, kColumns[c].field));
            }
        }
        bool passes = true;
        for (const auto& [field, set] : accepted) {
            if (set.count(entries.field(i, field)) == 0) {
                passes = false;
                break;
            }
        }
        if (passes) {
            kept.push_back(i);
        }
    }
    if (offered != nullptr) {
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            std::vector<std::string>& list = (*offered).*kColumns[c].offered;
            list.assign(values[c].begin(), values[c].end());
            std::sort(list.begin(), list.end());
        }
    }

    const Field field = sortField(filter.sortRole);
    if (field != kFieldCount) {
        const bool descending = filter.descending;
        std::stable_sort(kept.begin(), kept.end(), [&entries, field, descending](uint32_t a, uint32_t b) {
            return descending ? entries.field(b, field) < entries.field(a, field)
                              : entries.field(a, field) < entries.field(b, field);
        });
    }
    return kept;
}

CLogStore::LastSearch& CLogStore::lastSearchOf(const std::string& viewer)
{
    for (auto it = searches_.begin(); it != searches_.end(); ++it) {
        if (it->viewer == viewer) {
            searches_.splice(searches_.begin(), searches_, it);
            return searches_.front();
        }
    }
    if (searches_.size() >= kKeptSearches) {
        searches_.pop_back();
    }
    searches_.emplace_front();
    searches_.front().viewer = viewer;
    return searches_.front();
}

protocol::LogFilterConditionSupportedData CLogStore::search(const protocol::LogCodition& condition,
                                                            const std::string& viewer)
{
    const LogFilterCondition& asked = condition.logFilterCondition;
    protocol::LogFilterConditionSupportedData result;
    std::lock_guard<std::mutex> lock(mutex_);
    const bool known = std::any_of(searches_.begin(), searches_.end(),
                                   [&viewer](const LastSearch& s) { return s.viewer == viewer; });
    LastSearch& last = lastSearchOf(viewer);
    if (asked.pageChangeOnly && known) {
        if (last.generation != generation_) {
            last.matches = matches(last.condition, nullptr);
            last.generation = generation_;
        }
    } else {
        last.condition = condition;
        last.matches = matches(condition, asked.pageChangeOnly ? nullptr : &result.logFilterConditionSupported);
        last.generation = generation_;
    }

    const std::vector<uint32_t>& found = last.matches;
    result.total = static_cast<int32_t>(found.size());
    result.pageSize = asked.pageSize;
    result.pageNo = asked.pageNo;
    size_t first = 0;
    size_t end = found.size();
    if (asked.pageSize >= 1 && asked.pageNo >= 1) {
        first = std::min(found.size(), static_cast<size_t>(asked.pageSize) * static_cast<size_t>(asked.pageNo - 1));
        end = std::min(found.size(), first + static_cast<size_t>(asked.pageSize));
    }
    result.logDataList.reserve(end - first);
    for (size_t i = first; i < end; ++i) {
        result.logDataList.push_back(entries_->copy(found[i]));
    }
    return result;
}

protocol::LogFilterConditionSupportedData CLogStore::backup(const std::string& viewer)
{
    protocol::LogFilterConditionSupportedData result;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto last = std::find_if(searches_.begin(), searches_.end(),
                                   [&viewer](const LastSearch& s) { return s.viewer == viewer; });
    std::vector<uint32_t> all;
    const std::vector<uint32_t>* found = &all;
    if (last == searches_.end()) {
        all.resize(entries_->size());
        for (uint32_t i = 0; i < all.size(); ++i) {
            all[i] = i;
        }
    } else {
        if (last->generation != generation_) {
            last->matches = matches(last->condition, nullptr);
            last->generation = generation_;
        }
        found = &last->matches;
    }
    result.logDataList.reserve(found->size());
    for (const uint32_t entry : *found) {
        result.logDataList.push_back(entries_->copy(entry));
    }
    result.total = static_cast<int32_t>(found->size());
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

size_t CLogStore::entryBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_->bytes();
}

}  // namespace frameworkhost
