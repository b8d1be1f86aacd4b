#pragma once

#include "JSONStruct/LogRecords.h"

#include <string>
#include <vector>

namespace Log {

// The columns of every log table, in table order.
struct CLogColumn {
    enum Column {
        OperationTimeColumn = 0,
        UserNameColumn,
        LogTypeColumn,         // the entry's mainType
        LogDescriptionColumn,  // the entry's logType
        DeviceNameColumn,
        DeviceTypeColumn,
        GroupNameColumn,
        ObjectNameColumn,
        ObjectTypeColumn,
        DetailInfoColumn,
        OperationColumn,       // preview icon and the capture or clip GUID
        ColumnCount
    };
};

// A column's filter lists: the one a search condition sends and the one a search reply offers.
using LogConditionList = std::vector<std::string> protocol::LogFilterCondition::*;
using LogOfferedList = std::vector<std::string> protocol::LogFilterConditionSupported::*;

// One column, declared once for the model, both windows and the backups.
struct LogColumnDeclaration {
    int column;
    const char* headerKey;    // the header's translation key (context "Log::CClientLogModel")
    int width;                // pixels, in both windows
    const char* sortKey;      // the search's sort key; nullptr: the column does not sort
    LogConditionList condition;  // nullptr: the search does not filter by the column
    LogOfferedList offered;
    std::string protocol::LogData::*value;  // the entry's text; nullptr for the operation column
    const char* backupName;   // the XML backup's element and the CSV backup's header cell
    bool fileValues;          // the log-file window collects the column's values from the file for its popup
};

// The two tables of log columns; each opens value popups of its own.
enum class LogTable { Search, File };

// Whether a click on column's header filter icon opens a popup of values in table: in the search
// window, the columns whose values the search offers; in the log-file window, the columns whose
// values it collects from the file.
bool hasValuePopup(int column, LogTable table);

// The XML backup's operation element carries the entry's files as attributes of these names; a
// backup of older programs may add the preview's picture.
inline constexpr char kClipFileAttribute[] = "ClipFileID";
inline constexpr char kCaptureFileAttribute[] = "CaptureID";
inline constexpr char kPixmapAttribute[] = "Pixmap";

// The declaration of column (nullptr for a column that does not exist).
const LogColumnDeclaration* logColumn(int column);
// Every column, in table order.
const std::vector<LogColumnDeclaration>& logColumns();
// The columns of a backup, in the order both formats write them (XML elements, CSV cells).
const std::vector<int>& logBackupColumns();

}  // namespace Log
