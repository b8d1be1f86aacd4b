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

// Reads a CSV log backup into rows of cells for the log-file window (the reading is logdata's
// readCsvBackupRecords), with the message for the user when it fails. The input stream stays open
// until the controller is destroyed. Runs on the window's reading worker.
class CCSVLogController : public QObject {
    Q_OBJECT
public:
    explicit CCSVLogController(QWidget* window);
    ~CCSVLogController() override;

    // Appends one row of cells per record of the CSV file at path (RFC 4180: quoted cells may
    // hold ",", '"' and line breaks; empty cells kept; a cell's leading "'" that the backup
    // writer put before it dropped). Blank lines between records are skipped. False, with
    // lastError telling why and rows left as they were, for an empty path, a file that cannot be
    // opened, and a file that cannot be read to its end or holds a malformed record.
    bool importFile(QVector<QStringList>& rows, const QString& path);
    QString lastError() const { return m_error; }

private:
    QWidget* m_window;
    QString m_error;
    std::unique_ptr<mini::csv::ifstream> m_stream;
};

}  // namespace Log
