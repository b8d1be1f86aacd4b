#include "ui/Backup/CSVParser.h"

#include "keel/CSVConvert.h"
#include "logdata/CsvBackupRecords.h"
#include "vexaguitoolkit/TextConvert.h"
#include "vexaguitoolkit/WaitWatcher.h"

#include <algorithm>

namespace Log {

namespace {

const char* const kLoadingAnimation = ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif";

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
    appendCsvBackupRecords(m_lines, logs);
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
