#pragma once

#include <functional>
#include <string>
#include <vector>

#include "JSONStruct/LogRecords.h"
#include "logdata/LogSearch.h"

namespace Log {

// What the log search window asks the framework for, as functions, so that whoever makes the
// window chooses how they travel (the program: the communication layer's requests over the IPC
// link; a test: a script). Each may be called from any thread.
struct LogFetches {
    CLogSearch::SearchFetch search;
    CLogSearch::BackupFetch backup;
    // The suite's users; false when they could not be fetched, failure saying why.
    std::function<bool(std::vector<protocol::UserInfo>& users, CLogSearch::Failure& failure)> users;
    // The local path of a log entry's capture (type 0) or clip (type 1); false when none came.
    std::function<bool(int type, const std::string& guid, std::string& path)> localFile;
};

// The fetches over the communication layer (courier/LogViewerComm.h). A log search and the user
// list wait 10 s, or VS_LOG_REQUEST_TIMEOUT_MS (1 to 10000 ms); a backup fetch
// courier::kLogBackupWaitMs, or VS_LOG_BACKUP_TIMEOUT_MS (1 to 600000 ms). Each is sent once. A
// failure is worded for the user: the framework's message, or why no answer came and what to do
// about it.
LogFetches courierLogFetches();

}  // namespace Log
