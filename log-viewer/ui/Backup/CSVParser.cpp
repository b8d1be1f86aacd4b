#include "ui/Backup/CSVParser.h"

#include "keel/CSVConvert.h"
#include "logdata/BackupResult.h"
#include "logdata/CsvBackupRecords.h"
#include "vexaguitoolkit/TextConvert.h"
#include "vexaguitoolkit/WaitWatcher.h"

#include <algorithm>

namespace Log {

namespace {

const char* const kLoadingAnimation = ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif";

// The entries whose records make one piece of the file.
constexpr std::size_t kEntriesAPiece = 4096;

}  // namespace

CCSVParser::CCSVParser(QWidget* processingParent) : m_processingParent(processingParent) {}

CCSVParser::~CCSVParser() {
    closeFile();  // the writer before the stream it writes to, the stream before its file
}

bool CCSVParser::openFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    closeFile();
    m_lines.clear();
    m_headerWritten = false;
    // The rows go to a file under a temporary name that takes the asked name only once whole.
    m_file = std::make_unique<Keel::CReplacingFile>(VexaGUIToolkit::ConvertFromUnicode(path));
    if (!m_file->create()) {
        m_file.reset();
        return false;
    }
    m_filePath = m_file->temporaryPath();
    m_stream = std::make_unique<mini::csv::ofstream>(m_filePath);
    return m_stream->is_open();
}

void CCSVParser::writeLogs(const std::vector<protocol::LogData>& logs) {
    if (!m_headerWritten) {
        // The title row has as many cells as the header row.
        const QStringList header = csvBackupHeader();
        QStringList title{"Client Log"};
        while (title.size() < header.size()) {
            title << QString();
        }
        writeRow(title);
        writeRow(header);
        m_headerWritten = true;
    }
    // Entries go straight from their UTF-8 fields into records: the local code page here is
    // UTF-8 (Keel::UTF8ToLocal gives the text unchanged), so no conversion is needed.
    if (m_stream == nullptr || !m_stream->is_open()) {
        appendCsvBackupRecords(m_lines, logs);  // kept for an export that will say it failed
        return;
    }
    // The records are built in pieces, two at a time, while the pieces before them are written.
    if (m_writer == nullptr) {
        mini::csv::ofstream* stream = m_stream.get();
        m_writer = std::make_unique<CBackgroundWriter>(
            [stream](std::string_view text) { return stream->write_lines(text); });
    }
    m_writer->write(m_lines);  // the rows before these first
    m_writer->writeBuilt(logs.size(), kEntriesAPiece, [&logs](CTextBuffer& text, std::size_t first, std::size_t n) {
        appendCsvBackupRecords(text, logs.data() + first, n);
    });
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
    // The pieces handed over reach the file first, then the rest with the flush.
    if (m_writer != nullptr) {
        m_writer->finish();
        m_writer.reset();
    }
    int result = BackupNotOpened;
    if (m_stream != nullptr && m_file != nullptr) {
        bool written = Keel::CSVConvert::CSVExportLines(*m_stream, m_lines.view());
        written = m_stream->close() && written;
        result = backupResult(m_file->finish(written, m_stream->no_room()));
    }
    m_lines.clear();
    emit signalWriteOver(result);
    return result == BackupWritten;
}

void CCSVParser::closeFile() {
    m_writer.reset();  // waits for the pieces handed over
    if (m_stream != nullptr) {
        m_stream->close();
        m_stream.reset();
    }
    m_file.reset();  // a file not finished whole goes, an earlier one of its name stays
    m_filePath.clear();
}

}  // namespace Log
