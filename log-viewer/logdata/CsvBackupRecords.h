#pragma once

#include "JSONStruct/LogRecords.h"
#include "logdata/TextBuffer.h"

#include <QStringList>

#include <vector>

namespace Log {

// The CSV backup's header row: each column's backup name, in backup order.
QStringList csvBackupHeader();

// Appends one RFC 4180 record per entry to lines, each ended with mini::csv::kLineEnd: the cells in
// backup order, the operation cell "ClipFileID#<clip>CaptureID#<capture>", a cell that a
// spreadsheet would take for a formula behind a "'". The fields go in as their UTF-8 bytes (the
// local code page here).
void appendCsvBackupRecords(CTextBuffer& lines, const std::vector<protocol::LogData>& logs);
// The same for the count entries from first on.
void appendCsvBackupRecords(CTextBuffer& lines, const protocol::LogData* first, std::size_t count);

}  // namespace Log
