#include "logdata/CsvBackupRecords.h"

#include "logdata/LogColumns.h"
#include "minicsv/MiniCSV.h"

#include <algorithm>
#include <array>
#include <string>

namespace Log {

namespace {

// The cells of a row: one per column of the backup.
constexpr std::size_t kCellCount = CLogColumn::ColumnCount;

}  // namespace

QStringList csvBackupHeader() {
    QStringList header;
    for (int column : logBackupColumns()) {
        header << QString::fromLatin1(logColumn(column)->backupName);
    }
    return header;
}

void appendCsvBackupRecords(CTextBuffer& lines, const std::vector<protocol::LogData>& logs) {
    appendCsvBackupRecords(lines, logs.data(), logs.size());
}

void appendCsvBackupRecords(CTextBuffer& lines, const protocol::LogData* first, std::size_t count) {
    // Room for records of a usual size up front, so that the text is not moved as it grows.
    constexpr std::size_t kUsualRecordBytes = 192;
    lines.reserve(lines.size() + count * kUsualRecordBytes);
    // The entry's text of each cell, in the backup's column order; nullptr for the operation cell.
    std::array<const std::string protocol::LogData::*, kCellCount> fields{};
    for (std::size_t cell = 0; cell < fields.size(); ++cell) {
        fields[cell] = logColumn(logBackupColumns()[cell])->value;
    }
    std::string operation;
    for (const protocol::LogData* entry = first; entry != first + count; ++entry) {
        const protocol::LogData& log = *entry;
        operation.assign("ClipFileID#").append(log.videoFileGUID).append("CaptureID#").append(log.pictureFileGUID);
        std::array<const std::string*, kCellCount> cells{};
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            cells[cell] = fields[cell] != nullptr ? &(log.*fields[cell]) : &operation;
        }
        std::size_t room = mini::csv::kLineEnd.size();
        for (const std::string* cell : cells) {
            room += mini::csv::max_cell_bytes(cell->size()) + 1;
        }
        char* to = lines.room(room);
        for (const std::string* cell : cells) {
            if (cell != cells[0]) {
                *to++ = ',';
            }
            to = mini::csv::write_cell(to, *cell, true);
        }
        to = std::copy(mini::csv::kLineEnd.begin(), mini::csv::kLineEnd.end(), to);
        lines.commit(to);
    }
}

}  // namespace Log
