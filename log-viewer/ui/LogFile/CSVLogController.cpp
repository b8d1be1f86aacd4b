#include "ui/LogFile/CSVLogController.h"

#include <QCoreApplication>

#include "logdata/LogBackupReader.h"
#include "minicsv/MiniCSV.h"

namespace Log {

CCSVLogController::CCSVLogController(QWidget* window) : m_window(window) {}

CCSVLogController::~CCSVLogController() = default;

bool CCSVLogController::importFile(QVector<QStringList>& rows, const QString& path)
{
    if (path.isEmpty()) {
        m_error = tr("PleaseSelectTheFileToImport");
        return false;
    }
    m_stream = openCsvBackup(path);
    if (!m_stream->is_open()) {
        // The same message as for an XML file that does not open, in the window's words.
        m_error = QCoreApplication::translate("Log::CLoadLogFile", "OpeningFileFailed");
        return false;
    }
    if (readCsvBackupRecords(*m_stream, rows) != LogFileError::None) {
        m_error = tr("ReadingFileFailed");
        return false;
    }
    return true;
}

}  // namespace Log
