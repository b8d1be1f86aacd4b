#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JSONStruct/JsonRecord.h"
#include "JSONStruct/LogRecords.h"

namespace frameworkhost {

// One stored file that a log entry's capture (type 0) or clip (type 1) guid names.
struct StoredLocalFile : protocol::IReturnData {
    int32_t type = 0;
    std::string guid;
    std::string path;

    VS_JSON_RECORD(StoredLocalFile, VS_FIELD("type", type), VS_FIELD("guid", guid), VS_FIELD("path", path))
};

// What POST /host/logs loads; each member that the body has replaces that part of the store.
struct LogStoreContent : protocol::IInboundData {
    std::vector<protocol::LogData> logDataList;
    std::vector<protocol::UserInfo> userInfoList;
    protocol::DateTimeFormat dateTimeFormat;
    std::vector<StoredLocalFile> localFileList;

    const char* name() const override { return "logStore"; }
    VS_JSON_RECORD(LogStoreContent,
                   VS_FIELD("logDataList", logDataList),
                   VS_FIELD("userInfoList", userInfoList),
                   VS_FIELD("DateTimeFormat", dateTimeFormat),
                   VS_FIELD("localFileList", localFileList))
};

// The framework's log store as the log viewer reaches it: the suite's log entries, users, date
// and time display formats and stored files, empty until loaded. Entries are held as their texts
// side by side in one buffer; a search works on entry numbers and copies only the entries it
// answers with. The store keeps, per log viewer, the conditions of its last search, which a page
// change and the backup fetch go by. Thread-safe.
class CLogStore {
public:
    CLogStore();
    ~CLogStore();
    CLogStore(const CLogStore&) = delete;
    CLogStore& operator=(const CLogStore&) = delete;

    // Reads a LogStoreContent object from body (the object itself, no root key), the entries one
    // at a time into the store's own (no JSON tree of the whole body is held), their values
    // ranked for the searches to come. Nothing changes unless the whole body is read: false with
    // `error` set when body is not one JSON object, a member or entry is no JSON value, or
    // "logDataList" is no list, is given twice or holds more entries than the store does.
    bool load(const std::string& body, std::string& error);
    // The same from the file at path, which may hold no more than the gateway takes in one body.
    bool loadFile(const std::string& path, std::string& error);
    // Appends one entry (an operation the suite logged); false when the store is full.
    bool add(const protocol::LogData& entry);

    // One page of the entries that match condition, in store order or sorted by its sort key,
    // with the total that match and, per column, the sorted distinct values of the entries that
    // match the query part (before the column filters). The query part: the log kinds of the
    // "logType" bits (1 system logs, main type "System Log" or "系统日志"; 2 operation logs,
    // "Operation Log" or "操作日志"), the users of "userGUIDList" by name (empty: all), and
    // "beginTime" to "endTime" as times (an empty bound is open). A column filter list keeps the
    // entries whose value it holds (empty: no filter). A page size or number below 1 gives all.
    // A condition with "pageChangeOnly" true takes only its page size and number: the query, the
    // sort and the column filters are those of `viewer`'s last search, and the reply offers no
    // values. Any other condition becomes `viewer`'s last search.
    protocol::LogFilterConditionSupportedData search(const protocol::LogCodition& condition,
                                                     const std::string& viewer = std::string());

    // A search's reply: the page, total and paging of `search`, and the offered values apart as
    // the printed JSON object of the "logFilterConditionSupported" record (null where `search`
    // offers none). The offered values are built once per new search: they depend on the query
    // part only, so a filter or a sort of the viewer's last search reuses those kept, printed,
    // beside it.
    struct Answer {
        protocol::LogFilterConditionSupportedData page;  // its offered lists left empty
        std::shared_ptr<const std::string> offered;
    };
    Answer answer(const protocol::LogCodition& condition, const std::string& viewer = std::string());
    // An answer's page as the reply's data record, a one-byte mark where its offered values go
    // (no printed JSON text holds that byte); withOffered puts them there.
    struct AnswerData : protocol::IReturnData {
        explicit AnswerData(Answer a) : answer(std::move(a)) {}
        void Parse(const cJSON*) override {}
        cJSON* ToJson() const override;
        Answer answer;
    };
    // reply (a text printed with an AnswerData) with the printed offered values in place of their
    // mark, copied once.
    static std::string withOffered(const std::string& reply, const std::shared_ptr<const std::string>& offered);
    // The entries of `viewer`'s last search, all pages, in its order; every entry in store order
    // when `viewer` has not searched.
    protocol::LogFilterConditionSupportedData backup(const std::string& viewer = std::string());
    protocol::UserInfoListData users() const;
    protocol::DateTimeFormatData dateTimeFormat() const;
    // The path of the stored file of file.type and file.guid; false when there is none.
    bool localFile(const protocol::LocalFile& file, protocol::LocalFileResultData& result) const;

    // The heap bytes that the entries take (texts and their places), for the benchmark's figure.
    size_t entryBytes() const;

private:
    class Entries;
    struct LastSearch;

    // The entries that the query part keeps, in store order.
    std::vector<uint32_t> queryMatches(const protocol::LogQueryCondition& query) const;
    // Those of kept that the column filters keep, in the filter's order.
    std::vector<uint32_t> filterAndSort(std::vector<uint32_t> kept, const protocol::LogFilterCondition& filter);
    std::vector<uint32_t> matches(const protocol::LogCodition& condition);
    // The offered values of the entries kept, as the printed JSON object of their record.
    std::shared_ptr<const std::string> printOffered(const std::vector<uint32_t>& kept);
    LastSearch& lastSearchOf(const std::string& viewer);

    mutable std::mutex mutex_;
    std::unique_ptr<Entries> entries_;
    uint64_t generation_ = 0;  // counts the changes of the entries; a kept result of another is stale
    std::list<LastSearch> searches_;  // most recent first, a bounded number of viewers
    std::vector<protocol::UserInfo> users_;
    protocol::DateTimeFormat formats_;
    std::vector<StoredLocalFile> files_;
};

}  // namespace frameworkhost
