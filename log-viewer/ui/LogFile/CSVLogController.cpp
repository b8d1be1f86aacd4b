#include "ui/LogFile/CSVLogController.h"

#include <QCoreApplication>

#include <string>
#include <vector>

#include "keel/CSVConvert.h"
#include "minicsv/MiniCSV.h"
#include "vexaguitoolkit/TextConvert.h"

namespace Log {

CCSVLogController::CCSVLogController(QWidget* window) : m_window(window) {}

CCSVLogController::~CCSVLogController() = default;

bool CCSVLogController::importFile(QVector<QStringList>& rows, const QString& path)
{
    if (path.isEmpty()) {
        m_error = tr("PleaseSelectTheFileToImport");
        return false;
    }
    m_stream = std::make_unique<mini::csv::ifstream>(VexaGUIToolkit::ConvertFromUnicode(path));
    if (!m_stream->is_open()) {
        // The same message as for an XML file that does not open, in the window's words.
        m_error = QCoreApplication::translate("Log::CLoadLogFile", "OpeningFileFailed");
        return false;
    }
    // Every record is read: a blank line is skipped, not taken for the end, so nothing after it
    // is lost.
    std::vector<std::string> records;
    if (!Keel::CSVConvert::CSVImport(*m_stream, records)) {
        m_error = tr("ReadingFileFailed");
        return false;
    }
    QVector<QStringList> read;
    std::vector<std::string> cells;
    for (const std::string& record : records) {
        if (record.empty()) {
            continue;
        }
        if (!mini::csv::split_row(record, cells)) {
            m_error = tr("ReadingFileFailed");
            return false;
        }
        QStringList row;
        for (const std::string& cell : cells) {
            row << VexaGUIToolkit::ConvertToUnicode(mini::csv::restore_cell(cell));
        }
        read.append(row);
    }
    rows += read;
    return true;
}

}  // namespace Log
