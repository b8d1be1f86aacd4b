#include "ui/Backup/CSVParser.h"

#include "keel/CSVConvert.h"
#include "logdata/LogColumns.h"
#include "vexaguitoolkit/TextConvert.h"
#include "vexaguitoolkit/WaitWatcher.h"

#include <algorithm>
#include <array>

namespace Log {

namespace {

const char* const kLoadingAnimation = ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif";
// The cells of a row: one per column of the backup.
constexpr std::size_t kCellCount = CLogColumn::ColumnCount;

}  // namespace

CCSVParser::CCSVParser(QWidget* processingParent) : m_processingParent(processingParent) {}

CCSVParser::~CCSVParser() = default;

bool CCSVParser::openFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    m_lines.clear();
    m_headerWritten = false;
    m_filePath = VexaGUIToolkit::ConvertFromUnicode(path);
    m_stream = std::make_unique<mini::csv::ofstream>(m_filePath);
    return m_stream->is_open();
}

void CCSVParser::writeLogs(const std::vector<protocol::LogData>& logs) {
    if (!m_headerWritten) {
        QStringList title{"Client Log"};
        while (static_cast<std::size_t>(title.size()) < kCellCount) {
            title << QString();
        }
        writeRow(title);
        QStringList header;
        for (int column : logBackupColumns()) {
            header << QString::fromLatin1(logColumn(column)->backupName);
        }
        writeRow(header);
        m_headerWritten = true;
    }
    // Entries go straight from their UTF-8 fields into records: the local code page here is
    // UTF-8 (Keel::UTF8ToLocal gives the text unchanged), so no conversion is needed.
    // Room for records of a usual size up front, so that the text is not moved as it grows.
    constexpr std::size_t kUsualRecordBytes = 192;
    m_lines.reserve(m_lines.size() + logs.size() * kUsualRecordBytes);
    // The entry's text of each cell, in the backup's column order; nullptr for the operation cell.
    std::array<const std::string protocol::LogData::*, kCellCount> fields{};
    for (std::size_t cell = 0; cell < fields.size(); ++cell) {
        fields[cell] = logColumn(logBackupColumns()[cell])->value;
    }
    std::string operation;
    for (const protocol::LogData& log : logs) {
        operation.assign("ClipFileID#").append(log.videoFileGUID).append("CaptureID#").append(log.pictureFileGUID);
        std::array<const std::string*, kCellCount> cells{};
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            cells[cell] = fields[cell] != nullptr ? &(log.*fields[cell]) : &operation;
        }
        std::size_t room = mini::csv::kLineEnd.size();
        for (const std::string* cell : cells) {
            room += mini::csv::max_cell_bytes(cell->size()) + 1;
        }
        char* to = m_lines.room(room);
        for (const std::string* cell : cells) {
            if (cell != cells[0]) {
                *to++ = ',';
            }
            to = mini::csv::write_cell(to, *cell, true);
        }
        to = std::copy(mini::csv::kLineEnd.begin(), mini::csv::kLineEnd.end(), to);
        m_lines.commit(to);
    }
}

void CCSVParser::writeRow(const QStringList& cells) {
    std::string record;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            record += ',';
        }
        mini::csv::append_cell(record, VexaGUIToolkit::ConvertFromUnicode(cells[i]), true);
    }
    m_lines.append(record);
    m_lines.append(mini::csv::kLineEnd);
}

void CCSVParser::startExport() {
    VexaGUIToolkit::CWaitWatcher<bool>::run(this, &CCSVParser::exportFile, m_processingParent,
                                            kLoadingAnimation, tr("Processing"));
}

bool CCSVParser::exportFile() {
    const bool written = m_stream != nullptr && Keel::CSVConvert::CSVExportLines(*m_stream, m_lines.view());
    emit signalWriteOver(written ? 1 : 0);
    return written;
}

void CCSVParser::closeFile() {
    if (m_stream != nullptr) {
        m_stream->close();
        m_stream.reset();
    }
    m_filePath.clear();
}

}  // namespace Log
