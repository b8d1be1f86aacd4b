#pragma once
// The typed requests of the log viewer: the log search and backup fetch, the suite's users, its
// date and time display formats and the local path of a log entry's capture or clip. Each is
// static, returns true when the framework answered with success, may be called from any thread
// and fills its reply record from the reply's "data"; on false Keel::Error::GetLastError tells
// why and the reply record holds whatever the reply gave (often nothing).

#include "JSONStruct/JsonRecord.h"
#include "JSONStruct/LogRecords.h"

#include <string>

namespace courier {

// The body of a request that carries no record of its own: {"condition": {}}.
struct NoCondition : protocol::IInboundData {
    const char* name() const override { return "condition"; }
    VS_JSON_RECORD(NoCondition)
};

// What a log search, backup fetch or user list fetch adds to its row: a wait of its own (0 or
// less: the row's), and where the framework's "msg" goes when it answered with a failure code.
struct LogRequestOptions {
    int timeoutMs = 0;
    std::string* message = nullptr;
};

class CSearchFilterLogsComm {
public:
    // One page of the logs that match condition, with the total and the values each column's
    // filter can offer.
    static bool request(protocol::LogFilterConditionSupportedData& data, const protocol::LogCodition& condition,
                        const LogRequestOptions& options = LogRequestOptions());
};

class CLogBackupComm {
public:
    // The log entries to back up (data.logDataList).
    static bool request(protocol::LogFilterConditionSupportedData& data,
                        const LogRequestOptions& options = LogRequestOptions());
};

class CGetAllUserBasicInfoComm {
public:
    static bool request(protocol::UserInfoListData& data, const LogRequestOptions& options = LogRequestOptions());
};

class CGetDateTimeFormat {
public:
    static bool request(protocol::DateTimeFormatData& data);
};

class CLocalFileComm {
public:
    // The local path of the capture (file.type 0) or the clip (1) named by file.guid.
    static bool request(protocol::LocalFileResultData& data, const protocol::LocalFile& file);
};

}  // namespace courier
