#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace mini {
namespace csv {
class ifstream;
}
}  // namespace mini

namespace Log {

// Reads a CSV log backup into rows of cells for the log-file window. The input stream stays open
// until the controller is destroyed. GUI thread.
class CCSVLogController : public QObject {
    Q_OBJECT
public:
    explicit CCSVLogController(QWidget* window);
    ~CCSVLogController() override;

    // Appends one row of cells per line of the file at path (cells split at every ",", empty
    // cells kept), up to the first blank line. False, with lastError telling why, for an empty
    // path or a file that cannot be opened.
    bool importFile(QVector<QStringList>& rows, const QString& path);
    QString lastError() const { return m_error; }

private:
    QWidget* m_window;
    QString m_error;
    std::unique_ptr<mini::csv::ifstream> m_stream;
};

}  // namespace Log
