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
    m_stream->set_terminate_on_blank_line(true);
    if (!m_stream->is_open()) {
        // The same message as for an XML file that does not open, in the window's words.
        m_error = QCoreApplication::translate("Log::CLoadLogFile", "OpeningFileFailed");
        return false;
    }
    std::vector<std::string> lines;
    Keel::CSVConvert::CSVImport(*m_stream, lines);
    for (const std::string& line : lines) {
        rows.append(VexaGUIToolkit::ConvertToUnicode(line).split(QLatin1Char(','), Qt::KeepEmptyParts,
                                                                Qt::CaseSensitive));
    }
    return true;
}

}  // namespace Log
