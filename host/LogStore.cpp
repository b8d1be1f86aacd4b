#include "host/LogStore.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "JSONStruct/JsonRecordEngine.h"
#include "host/FreeMemory.h"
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

// The keys of the offered lists, in the order the reply record writes them, with their column.
const std::pair<const char*, Field> kOfferedKeys[] = {
    {"mainTypeList", kMainType},       {"logTypeList", kLogType},         {"userNameList", kUserName},
    {"deviceNameList", kDeviceName},   {"deviceCategoryList", kDeviceCategory}, {"groupNameList", kGroupName},
    {"elementNameList", kElementName}, {"elementTypeList", kElementType}, {"detailList", kDetail},
};

// Appends text to out as a JSON string (its bytes as they are, quotes, backslashes and control
// characters escaped).
void appendJsonText(std::string& out, std::string_view text)
{
    out += '"';
    size_t plain = 0;  // the start of the bytes not yet appended, none of which needs escaping
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            continue;
        }
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out += escaped;
        }
    }
    out.append(text, plain, std::string_view::npos);
    out += '"';
}

// Where an answer's reply takes its printed offered values: a byte that a printed JSON text
// never holds as it is (cJSON escapes every control character of a string).
constexpr char kOfferedMark[] = "\x01";

bool sameQuery(const protocol::LogQueryCondition& a, const protocol::LogQueryCondition& b)
{
    return a.logType == b.logType && a.beginTime == b.beginTime && a.endTime == b.endTime &&
           a.userGUIDList == b.userGUIDList;
}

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

// The place in kColumns of the column of field (a field of a column).
size_t columnOf(Field field)
{
    size_t c = 0;
    while (c + 1 < std::size(kColumns) && kColumns[c].field != field) {
        ++c;
    }
    return c;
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


// Reads a log store's body a member at a time, and the entry list an entry at a time, so that no
// JSON tree of the whole body is ever held. The structure around the members and entries (the
// object's braces, keys, colons and commas, the list's brackets) is read here, strictly; each
// key, member value other than the entry list, and entry is handed to cJSON as its own text,
// which checks it whole.
class BodyReader {
public:
    explicit BodyReader(std::string_view text) : text_(text) {}

    // Skips blanks; true when the next byte is ch, which is then taken.
    bool take(char ch)
    {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == ch) {
            ++at_;
            return true;
        }
        return false;
    }

    bool atEnd()
    {
        skipBlanks();
        return at_ == text_.size();
    }

    // The text of the JSON value that begins at the next byte (its end found by following its
    // strings and brackets; cJSON checks the rest), taken; empty when the body ends first.
    std::string_view value()
    {
        skipBlanks();
        const size_t begin = at_;
        size_t depth = 0;
        while (at_ < text_.size()) {
            const char ch = text_[at_];
            if (ch == '"') {
                if (!skipString()) {
                    return {};
                }
            } else if (ch == '[' || ch == '{') {
                ++depth;
                ++at_;
            } else if (ch == ']' || ch == '}') {
                if (depth == 0) {
                    break;  // the end of the list or object around a scalar
                }
                --depth;
                ++at_;
            } else if (depth == 0 && (ch == ',' || isBlank(ch))) {
                break;
            } else {
                ++at_;
            }
            if (depth == 0 && (ch == '"' || ch == ']' || ch == '}')) {
                break;
            }
        }
        if (depth != 0 || at_ == begin) {
            return {};
        }
        return text_.substr(begin, at_ - begin);
    }

private:
    static bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

    void skipBlanks()
    {
        while (at_ < text_.size() && isBlank(text_[at_])) {
            ++at_;
        }
    }

    // Steps over the string that begins at the next byte; false when the body ends inside it.
    bool skipString()
    {
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == '\\') {
                ++at_;
            } else if (text_[at_] == '"') {
                ++at_;
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    size_t at_ = 0;
};

// text as one whole JSON value; null when it is none.
protocol::JsonPtr parseValue(std::string_view text)
{
    const char* end = nullptr;
    protocol::JsonPtr value(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
    if (value && end != text.data() + text.size()) {
        value.reset();
    }
    return value;
}

}  // namespace

VS_JSON_RECORD_DEFINE(StoredLocalFile);
VS_JSON_RECORD_DEFINE(LogStoreContent);

// The entries: every text of every entry in one buffer, per entry where its texts begin and end
// and which kind it is, and per filterable column the number of the entry's value among the
// column's distinct values. A column's values are numbered as they first come (found again by an
// open-addressing table of value numbers, whose texts are those of the value's first entry) and
// ranked in text order at a load (an entry added later when a search next needs them), so a
// search compares and sorts numbers.
class CLogStore::Entries {
public:
    size_t size() const { return places_.size(); }

    // Reads the entry list that begins at reader's next byte into these entries (none yet; the
    // list's whole text at most bodyBytes); false with `error` set when it is no list of JSON
    // values or holds more entries than the store does.
    bool read(BodyReader& reader, size_t bodyBytes, std::string& error);

    void reserve(size_t entries, size_t bytes)
    {
        places_.reserve(entries);
        text_.reserve(bytes);
        for (Values& values : values_) {
            values.ofEntry.reserve(entries);
        }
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
        const uint32_t number = static_cast<uint32_t>(places_.size() - 1);
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            Values& values = values_[c];
            const auto textOf = [this, c](uint32_t value) { return valueText(c, value); };
            uint32_t& slot = values.slotOf(field(number, kColumns[c].field), textOf);
            if (slot == 0) {
                values.firstEntry.push_back(number);
                slot = static_cast<uint32_t>(values.firstEntry.size());
                values.ofEntry.push_back(slot - 1);
                values.grow(textOf);  // after the slot's last use: it may move the slots
            } else {
                values.ofEntry.push_back(slot - 1);
            }
        }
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

    // Column c's value number of entry.
    uint32_t value(size_t c, uint32_t entry) const { return values_[c].ofEntry[entry]; }
    // How many distinct values column c holds.
    size_t valueCount(size_t c) const { return values_[c].firstEntry.size(); }
    std::string_view valueText(size_t c, uint32_t value) const
    {
        return field(values_[c].firstEntry[value], kColumns[c].field);
    }
    // The value number of text in column c; nullopt when no entry holds it.
    std::optional<uint32_t> find(size_t c, std::string_view text) const
    {
        const uint32_t slot = values_[c].lookUp(text, [&](uint32_t value) { return valueText(c, value); });
        return slot == 0 ? std::nullopt : std::optional<uint32_t>(slot - 1);
    }

    // Ranks every column's values now, so that the first search after a load costs what later
    // ones do.
    void prepare()
    {
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            rank(c);
        }
    }

    // Column c's value numbers in text order, and each value's place in it (brought up to date
    // here: the values numbered since are sorted and merged in).
    const std::vector<uint32_t>& sorted(size_t c) { return rank(c).sorted; }
    const std::vector<uint32_t>& ranks(size_t c) { return rank(c).rankOf; }

    size_t bytes() const
    {
        size_t total = text_.capacity() + places_.capacity() * sizeof(Place);
        for (const Values& values : values_) {
            total += values.bytes();
        }
        return total;
    }

private:
    struct Place {
        uint64_t start = 0;
        uint32_t ends[kFieldCount] = {};  // from start
        uint8_t kind = 0;
    };

    // The distinct values of one column.
    struct Values {
        std::vector<uint32_t> ofEntry;     // each entry's value number
        std::vector<uint32_t> firstEntry;  // each value's first entry
        std::vector<uint32_t> slots;       // value number + 1 by hash, 0 free; a power of two long
        std::vector<uint32_t> sorted;      // the first `sorted.size()` values in text order
        std::vector<uint32_t> rankOf;      // each sorted value's place in `sorted`

        static size_t hashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

        // The slot that holds text, or the free slot where it goes.
        template <class TextOf>
        uint32_t& slotOf(std::string_view text, TextOf textOf)
        {
            if (slots.empty()) {
                slots.assign(16, 0);
            }
            const size_t mask = slots.size() - 1;
            for (size_t at = hashOf(text) & mask;; at = (at + 1) & mask) {
                if (slots[at] == 0 || textOf(slots[at] - 1) == text) {
                    return slots[at];
                }
            }
        }

        template <class TextOf>
        uint32_t lookUp(std::string_view text, TextOf textOf) const
        {
            return slots.empty() ? 0 : const_cast<Values*>(this)->slotOf(text, textOf);
        }

        // Doubles the table once it is half full.
        template <class TextOf>
        void grow(TextOf textOf)
        {
            if (firstEntry.size() * 2 <= slots.size()) {
                return;
            }
            std::vector<uint32_t> old(slots.size() * 2, 0);
            old.swap(slots);
            const size_t mask = slots.size() - 1;
            for (const uint32_t slot : old) {
                if (slot != 0) {
                    size_t at = hashOf(textOf(slot - 1)) & mask;
                    while (slots[at] != 0) {
                        at = (at + 1) & mask;
                    }
                    slots[at] = slot;
                }
            }
        }

        size_t bytes() const
        {
            return (ofEntry.capacity() + firstEntry.capacity() + slots.capacity() + sorted.capacity() +
                    rankOf.capacity()) *
                   sizeof(uint32_t);
        }
    };

    Values& rank(size_t c)
    {
        Values& values = values_[c];
        const size_t known = values.sorted.size();
        const size_t count = values.firstEntry.size();
        if (known == count) {
            return values;
        }
        const auto less = [&](uint32_t a, uint32_t b) { return valueText(c, a) < valueText(c, b); };
        std::vector<uint32_t> added(count - known);
        for (size_t i = 0; i < added.size(); ++i) {
            added[i] = static_cast<uint32_t>(known + i);
        }
        std::sort(added.begin(), added.end(), less);
        std::vector<uint32_t> merged;
        merged.reserve(count);
        std::merge(values.sorted.begin(), values.sorted.end(), added.begin(), added.end(), std::back_inserter(merged),
                   less);
        values.sorted.swap(merged);
        values.rankOf.resize(count);
        for (size_t i = 0; i < count; ++i) {
            values.rankOf[values.sorted[i]] = static_cast<uint32_t>(i);
        }
        return values;
    }

    std::string text_;
    std::vector<Place> places_;
    Values values_[std::size(kColumns)];
};

// What a viewer's last search asked, and its result while the entries have not changed; the
// offered values of its query part, printed, while neither the query part nor the entries change.
struct CLogStore::LastSearch {
    std::string viewer;
    protocol::LogCodition condition;
    uint64_t generation = 0;
    std::vector<uint32_t> matches;  // sorted, after the column filters
    std::vector<uint32_t> queryKept;  // what the query part offeredFor kept, in store order
    std::shared_ptr<const std::string> offered;  // printed, once asked for
    protocol::LogQueryCondition offeredFor;
    uint64_t offeredGeneration = UINT64_MAX;  // none is known before the first search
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
    GiveBackWhenDone giveBack;  // the entries replaced, once freed
    giveBack.bytes = body.size();
    // The members other than the entry list, gathered into one object for the record to read.
    const protocol::JsonPtr others(cJSON_CreateObject());
    std::unique_ptr<Entries> loaded;
    const auto refuse = [&error](const std::string& why) {
        error = why;
        return false;
    };
    BodyReader reader(body);
    if (!reader.take('{')) {
        return refuse("the body must be a JSON object");
    }
    bool more = !reader.take('}');
    while (more) {
        const protocol::JsonPtr key = parseValue(reader.value());
        if (!key || !cJSON_IsString(key.get()) || !reader.take(':')) {
            return refuse("the body must be a JSON object: a member's key or colon is missing");
        }
        const std::string name = key->valuestring;
        if (protocol::engine::keyEquals(name.c_str(), "logDataList")) {
            if (loaded) {
                return refuse("the body gives \"logDataList\" twice");
            }
            loaded = std::make_unique<Entries>();
            if (!loaded->read(reader, body.size(), error)) {
                return false;
            }
        } else {
            protocol::JsonPtr value = parseValue(reader.value());
            if (!value) {
                return refuse("the member \"" + name + "\" is no JSON value");
            }
            cJSON_AddItemToObject(others.get(), name.c_str(), value.release());
        }
        more = reader.take(',');
        if (!more && !reader.take('}')) {
            return refuse("the body must be a JSON object: a comma or closing brace is missing");
        }
    }
    if (!reader.atEnd()) {
        return refuse("the body must be one JSON object: text follows it");
    }
    LogStoreContent content;
    content.Parse(others.get());
    const auto given = [&content](const char* key) { return content.presentKeys.count(key) > 0; };
    if (loaded) {
        loaded->prepare();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (loaded) {
        entries_.swap(loaded);
        ++generation_;
    }
    if (given("userInfoList")) {
        users_ = content.userInfoList;
        ++generation_;  // the users a search names may be others now
    }
    if (given("DateTimeFormat")) {
        formats_ = content.dateTimeFormat;
    }
    if (given("localFileList")) {
        files_ = content.localFileList;
    }
    return true;
}

bool CLogStore::Entries::read(BodyReader& reader, size_t bodyBytes, std::string& error)
{
    Entries& entries = *this;
    // A first pass counts the entries and bounds their texts (no text is longer than it is
    // written), so the entries are placed without moving; a second reads them.
    const BodyReader start = reader;
    if (!reader.take('[')) {
        error = "\"logDataList\" must be a JSON array";
        return false;
    }
    size_t count = 0;
    size_t bytes = 0;
    for (bool more = !reader.take(']'); more; ++count) {
        const std::string_view element = reader.value();
        more = reader.take(',');
        if (element.empty() || (!more && !reader.take(']'))) {
            error = "\"logDataList\" must be a JSON array: an entry or a comma is missing";
            return false;
        }
        if (count >= kMaxEntries) {
            error = "the store holds at most " + std::to_string(kMaxEntries) + " entries";
            return false;
        }
        bytes += element.size();
    }
    entries.reserve(count, std::min(bytes, bodyBytes));
    reader = start;
    reader.take('[');
    for (size_t i = 0; i < count; ++i) {
        const protocol::JsonPtr element = parseValue(reader.value());
        if (!element) {
            error = "\"logDataList\" entry " + std::to_string(i + 1) + " is no JSON value";
            return false;
        }
        LogData entry;
        entry.Parse(element.get());
        entries.add(entry);
        reader.take(i + 1 < count ? ',' : ']');
    }
    if (count == 0) {
        reader.take(']');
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

std::vector<uint32_t> CLogStore::queryMatches(const protocol::LogQueryCondition& query) const
{
    const Entries& entries = *entries_;
    std::unordered_set<std::string_view> userNames;
    for (const protocol::UserInfo& user : users_) {
        if (std::find(query.userGUIDList.begin(), query.userGUIDList.end(), user.guid) != query.userGUIDList.end()) {
            userNames.insert(user.sname);
        }
    }
    const size_t userColumn = columnOf(kUserName);
    std::vector<char> users(entries.valueCount(userColumn), 0);
    for (const std::string_view name : userNames) {
        if (const std::optional<uint32_t> value = entries.find(userColumn, name)) {
            users[*value] = 1;
        }
    }
    const std::string begin = comparableTime(query.beginTime);
    const std::string end = comparableTime(query.endTime);
    std::vector<uint32_t> kept;
    kept.reserve(entries.size());  // taken once, not moved as it grows
    const uint32_t count = static_cast<uint32_t>(entries.size());
    for (uint32_t i = 0; i < count; ++i) {
        if ((entries.kind(i) & query.logType) == 0) {
            continue;
        }
        if (!query.userGUIDList.empty() && users[entries.value(userColumn, i)] == 0) {
            continue;
        }
        const std::string_view time = entries.field(i, kTime);
        if ((!begin.empty() && compareTime(time, begin) < 0) || (!end.empty() && compareTime(time, end) > 0)) {
            continue;
        }
        kept.push_back(i);
    }
    return kept;
}

std::vector<uint32_t> CLogStore::filterAndSort(std::vector<uint32_t> kept, const protocol::LogFilterCondition& filter)
{
    Entries& entries = *entries_;
    // The column filters in use, each the accepted value numbers of its column.
    std::vector<std::pair<size_t, std::vector<char>>> accepted;
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        const std::vector<std::string>& list = filter.*kColumns[c].condition;
        if (!list.empty()) {
            std::vector<char> values(entries.valueCount(c), 0);
            for (const std::string& text : list) {
                if (const std::optional<uint32_t> value = entries.find(c, text)) {
                    values[*value] = 1;
                }
            }
            accepted.emplace_back(c, std::move(values));
        }
    }
    if (!accepted.empty()) {
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](uint32_t i) {
                                      for (const auto& [c, values] : accepted) {
                                          if (values[entries.value(c, i)] == 0) {
                                              return true;
                                          }
                                      }
                                      return false;
                                  }),
                   kept.end());
    }
    const Field field = sortField(filter.sortRole);
    const bool descending = filter.descending;
    if (field == kTime) {
        std::stable_sort(kept.begin(), kept.end(), [&entries, descending](uint32_t a, uint32_t b) {
            return descending ? entries.field(b, kTime) < entries.field(a, kTime)
                              : entries.field(a, kTime) < entries.field(b, kTime);
        });
    } else if (field != kFieldCount) {
        const size_t c = columnOf(field);
        const std::vector<uint32_t>& ranks = entries.ranks(c);
        std::stable_sort(kept.begin(), kept.end(), [&entries, &ranks, c, descending](uint32_t a, uint32_t b) {
            const uint32_t x = ranks[entries.value(c, a)];
            const uint32_t y = ranks[entries.value(c, b)];
            return descending ? y < x : x < y;
        });
    }
    return kept;
}

std::vector<uint32_t> CLogStore::matches(const protocol::LogCodition& condition)
{
    return filterAndSort(queryMatches(condition.logQueryCondition), condition.logFilterCondition);
}

std::shared_ptr<const std::string> CLogStore::printOffered(const std::vector<uint32_t>& kept)
{
    Entries& entries = *entries_;
    // Which values each list offers, and the printed text's size (its texts unescaped), first:
    // the text is then written into room taken once, moved only for a text with escapes.
    std::vector<std::vector<char>> present;
    size_t bytes = 2;
    for (const auto& [key, field] : kOfferedKeys) {
        const size_t c = columnOf(field);
        std::vector<char>& offered = present.emplace_back(entries.valueCount(c), 0);
        for (const uint32_t i : kept) {
            offered[entries.value(c, i)] = 1;
        }
        bytes += std::strlen(key) + 8;
        for (uint32_t value = 0; value < offered.size(); ++value) {
            if (offered[value] != 0) {
                bytes += entries.valueText(c, value).size() + 4;
            }
        }
    }
    auto text = std::make_shared<std::string>();
    text->reserve(bytes);
    *text += "{";
    for (size_t k = 0; k < std::size(kOfferedKeys); ++k) {
        const auto& [key, field] = kOfferedKeys[k];
        const std::vector<char>& offered = present[k];
        *text += k == 0 ? "" : ", ";
        appendJsonText(*text, key);
        *text += ": [";
        bool first = true;
        for (const uint32_t value : entries.sorted(columnOf(field))) {
            if (offered[value] != 0) {
                *text += first ? "" : ", ";
                appendJsonText(*text, entries.valueText(columnOf(field), value));
                first = false;
            }
        }
        *text += "]";
    }
    *text += "}";
    return text;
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

CLogStore::Answer CLogStore::answer(const protocol::LogCodition& condition, const std::string& viewer)
{
    const LogFilterCondition& asked = condition.logFilterCondition;
    Answer result;
    std::lock_guard<std::mutex> lock(mutex_);
    const bool known = std::any_of(searches_.begin(), searches_.end(),
                                   [&viewer](const LastSearch& s) { return s.viewer == viewer; });
    LastSearch& last = lastSearchOf(viewer);
    if (asked.pageChangeOnly && known) {
        if (last.generation != generation_) {
            last.matches = matches(last.condition);
            last.generation = generation_;
        }
    } else {
        const protocol::LogQueryCondition& query = condition.logQueryCondition;
        last.condition = condition;
        // What the query part keeps, and the offered values, depend on the query part only: a
        // filter or a sort of the same search starts from those already found and printed.
        const bool sameSearch = last.offeredGeneration == generation_ && sameQuery(last.offeredFor, query);
        if (!sameSearch) {
            last.offered = nullptr;
            last.queryKept = queryMatches(query);
            last.offeredFor = query;
            last.offeredGeneration = generation_;
        }
        if (!asked.pageChangeOnly) {
            if (!last.offered) {
                last.offered = printOffered(last.queryKept);
            }
            result.offered = last.offered;
        }
        last.matches = filterAndSort(last.queryKept, asked);
        last.generation = generation_;
    }

    const std::vector<uint32_t>& found = last.matches;
    result.page.total = static_cast<int32_t>(found.size());
    result.page.pageSize = asked.pageSize;
    result.page.pageNo = asked.pageNo;
    size_t first = 0;
    size_t end = found.size();
    if (asked.pageSize >= 1 && asked.pageNo >= 1) {
        first = std::min(found.size(), static_cast<size_t>(asked.pageSize) * static_cast<size_t>(asked.pageNo - 1));
        end = std::min(found.size(), first + static_cast<size_t>(asked.pageSize));
    }
    result.page.logDataList.reserve(end - first);
    for (size_t i = first; i < end; ++i) {
        result.page.logDataList.push_back(entries_->copy(found[i]));
    }
    return result;
}

protocol::LogFilterConditionSupportedData CLogStore::search(const protocol::LogCodition& condition,
                                                            const std::string& viewer)
{
    Answer found = answer(condition, viewer);
    if (found.offered) {
        const protocol::JsonPtr offered = VS_PARSE_JSON_TEXT(*found.offered);
        found.page.logFilterConditionSupported.Parse(offered.get());
    }
    return std::move(found.page);
}

cJSON* CLogStore::AnswerData::ToJson() const
{
    cJSON* root = answer.page.ToJson();
    if (root != nullptr && answer.offered) {
        cJSON_ReplaceItemInObjectCaseSensitive(root, "logFilterConditionSupported", cJSON_CreateRaw(kOfferedMark));
    }
    return root;
}

std::string CLogStore::withOffered(const std::string& reply, const std::shared_ptr<const std::string>& offered)
{
    const size_t mark = reply.find(kOfferedMark);
    if (!offered || mark == std::string::npos) {
        return reply;
    }
    std::string out;
    out.reserve(reply.size() - 1 + offered->size());
    out.append(reply, 0, mark).append(*offered).append(reply, mark + 1, std::string::npos);
    return out;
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
            last->matches = matches(last->condition);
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
