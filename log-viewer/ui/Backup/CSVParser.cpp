#include "ui/Backup/CSVParser.h"

#include "keel/CSVConvert.h"
#include "vexaguitoolkit/TextConvert.h"
#include "vexaguitoolkit/WaitWatcher.h"

#include <algorithm>

namespace Log {

namespace {

const char* const kLoadingAnimation = ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif";
constexpr int kCellCount = 11;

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
        while (title.size() < kCellCount) {
            title << QString();
        }
        writeRow(title);
        writeRow({"OperationTime", "UserName", "LogType", "LogDescription", "ServerName",
                  "ServerType", "Detail", "GroupName", "ObjectName", "ObjectType", "Operation"});
        m_headerWritten = true;
    }
    // Entries go straight from their UTF-8 fields into records: the local code page here is
    // UTF-8 (Keel::UTF8ToLocal gives the text unchanged), so no conversion is needed.
    // Room for records of a usual size up front, so that the text is not moved as it grows.
    constexpr std::size_t kUsualRecordBytes = 192;
    m_lines.reserve(m_lines.size() + logs.size() * kUsualRecordBytes);
    std::string operation;
    for (const protocol::LogData& log : logs) {
        operation.assign("ClipFileID#").append(log.videoFileGUID).append("CaptureID#").append(log.pictureFileGUID);
        const std::string* const cells[] = {&log.time,       &log.userName,       &log.mainType,   &log.logType,
                                            &log.deviceName, &log.deviceCategory, &log.detailInfo, &log.groupName,
                                            &log.elementName, &log.elementType,   &operation};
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
