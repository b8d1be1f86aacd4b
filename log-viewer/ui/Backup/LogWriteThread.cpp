#include "ui/Backup/LogWriteThread.h"

#include <QDebug>
#include <QFile>

namespace Log {

namespace {

// The main types that the framework gives system and operation logs, in both of its languages.
bool isSystemLog(const std::string& mainType) {
    return mainType == "\xE7\xB3\xBB\xE7\xBB\x9F\xE6\x97\xA5\xE5\xBF\x97" || mainType == "System Log";
}

bool isOperationLog(const std::string& mainType) {
    return mainType == "\xE6\x93\x8D\xE4\xBD\x9C\xE6\x97\xA5\xE5\xBF\x97" || mainType == "Operation Log";
}

// A field's text as XML 1.0 can hold it: the characters it has no form for (the control
// characters but tab and line breaks, U+FFFE, U+FFFF) become U+FFFD, so the file stays valid and
// complete; everything else is kept.
QString text(const std::string& utf8) {
    QString field = QString::fromStdString(utf8);
    for (QChar& c : field) {
        const ushort code = c.unicode();
        if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF) {
            c = QChar(QChar::ReplacementCharacter);
        }
    }
    return field;
}

}  // namespace

CLogWriteThread::CLogWriteThread() = default;

CLogWriteThread::~CLogWriteThread() { wait(); }

void CLogWriteThread::setFilePath(const QString& path) { m_filePath = path; }

void CLogWriteThread::setLogData(const std::vector<protocol::LogData>& logs) { m_logs = logs; }

void CLogWriteThread::setLogData(std::vector<protocol::LogData>&& logs) { m_logs = std::move(logs); }

void CLogWriteThread::run() {
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Error: cannot write file";
        emit signalSendWriteOver(0);
        return;
    }

    std::vector<const protocol::LogData*> operationLogs;
    std::vector<const protocol::LogData*> systemLogs;
    for (const protocol::LogData& log : m_logs) {
        if (isSystemLog(log.mainType)) {
            systemLogs.push_back(&log);
        } else if (isOperationLog(log.mainType)) {
            operationLogs.push_back(&log);
        }
    }

    m_writer.setDevice(&file);
    m_writer.setAutoFormatting(true);
    m_writer.writeStartDocument();
    m_writer.writeStartElement("LogTypes");
    m_writer.writeEmptyElement("AlarmLog");
    writeGroup("OperationLog", operationLogs);
    writeGroup("SystemLog", systemLogs);
    // The root is closed but the document is not ended: the file ends with </LogTypes>.
    m_writer.writeEndElement();
    m_writer.setDevice(nullptr);

    // A write the disk refuses shows only when the buffered bytes go out.
    bool written = !m_writer.hasError() && file.flush();
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    emit signalSendWriteOver(written ? 1 : 0);
}

void CLogWriteThread::writeGroup(const QString& group, const std::vector<const protocol::LogData*>& logs) {
    m_writer.writeStartElement(group);
    m_writer.writeStartElement("Logs");
    for (const protocol::LogData* log : logs) {
        writeLog(*log);
    }
    m_writer.writeEndElement();
    m_writer.writeEndElement();
}

void CLogWriteThread::writeField(const QString& element, const std::string& value) {
    // A carriage return in text would come back from a reader as a plain line end; written as a
    // character reference it comes back as it is.
    const QString field = text(value);
    if (!field.contains(QLatin1Char('\r'))) {
        m_writer.writeTextElement(element, field);
        return;
    }
    const QStringList pieces = field.split(QLatin1Char('\r'));
    m_writer.writeStartElement(element);
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            m_writer.writeEntityReference(QStringLiteral("#13"));
        }
        if (!pieces[i].isEmpty()) {
            m_writer.writeCharacters(pieces[i]);
        }
    }
    m_writer.writeEndElement();
}

void CLogWriteThread::writeLog(const protocol::LogData& log) {
    m_writer.writeStartElement("Log");
    writeField("OperationTime", log.time);
    writeField("UserName", log.userName);
    writeField("LogType", log.mainType);
    writeField("LogDescription", log.logType);
    writeField("ServerName", log.deviceName);
    writeField("ServerType", log.deviceCategory);
    writeField("Detail", log.detailInfo);
    writeField("GroupName", log.groupName);
    writeField("ObjectName", log.elementName);
    writeField("ObjectType", log.elementType);
    m_writer.writeStartElement("Operation");
    m_writer.writeAttribute("ClipFileID", text(log.videoFileGUID));
    m_writer.writeAttribute("CaptureID", text(log.pictureFileGUID));
    m_writer.writeEndElement();
    m_writer.writeEndElement();
}

}  // namespace Log
