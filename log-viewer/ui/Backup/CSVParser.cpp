#include "ui/Backup/CSVParser.h"

#include "keel/CSVConvert.h"
#include "vexaguitoolkit/TextConvert.h"
#include "vexaguitoolkit/WaitWatcher.h"

namespace Log {

namespace {

const char* const kLoadingAnimation = ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif";
constexpr int kCellCount = 11;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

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
    for (const protocol::LogData& log : logs) {
        writeRow({text(log.time), text(log.userName), text(log.mainType), text(log.logType),
                  text(log.deviceName), text(log.deviceCategory), text(log.detailInfo),
                  text(log.groupName), text(log.elementName), text(log.elementType),
                  "ClipFileID#" + text(log.videoFileGUID) + "CaptureID#" + text(log.pictureFileGUID)});
    }
}

void CCSVParser::writeRow(const QStringList& cells) {
    std::vector<std::string> record;
    record.reserve(static_cast<std::size_t>(cells.size()));
    for (const QString& cell : cells) {
        record.push_back(mini::csv::neutralise_cell(VexaGUIToolkit::ConvertFromUnicode(cell)));
    }
    m_lines.push_back(mini::csv::join_row(record));
}

void CCSVParser::startExport() {
    VexaGUIToolkit::CWaitWatcher<bool>::run(this, &CCSVParser::exportFile, m_processingParent,
                                            kLoadingAnimation, tr("Processing"));
}

bool CCSVParser::exportFile() {
    const bool written = m_stream != nullptr && Keel::CSVConvert::CSVExport(*m_stream, m_lines);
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
