#pragma once

#include "JSONStruct/LogRecords.h"
#include "keel/ReplacingFile.h"
#include "logdata/BackgroundWriter.h"
#include "logdata/TextBuffer.h"
#include "minicsv/MiniCSV.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Log {

// Builds a CSV log backup and writes it on a worker of Qt's global thread pool. On the GUI
// thread, in this order: openFile, writeLogs, startExport, closeFile. The file holds the title row
// "Client Log" with ten empty cells, the header row, and one row of eleven cells per entry, as
// RFC 4180 records (mini::csv::join_row); a cell that a spreadsheet would take for a formula is
// written behind a "'" (mini::csv::neutralise_cell), which the log-file window drops again.
class CCSVParser : public QObject {
    Q_OBJECT
public:
    // processingParent: the widget over which the processing dialog shows.
    explicit CCSVParser(QWidget* processingParent);
    ~CCSVParser() override;

    // Opens a file for the backup of path: a new one under a temporary name beside it, which takes
    // path's name once the export has written it whole (until then a file of that name stays as it
    // was). Drops the rows built before; false for an empty path or a file that cannot be made
    // (path names a folder, a device or a file this process may not write, or its folder takes no
    // new file).
    bool openFile(const QString& path);
    // Adds the title rows (once per opened file) and one row per entry. With an open file, the
    // rows go to it in pieces, written on a thread of their own while the next are built (on two
    // more threads); returns once each piece has been handed over.
    void writeLogs(const std::vector<protocol::LogData>& logs);
    // Adds one row of cells, each neutralised and quoted where needed.
    void writeRow(const QStringList& cells);
    // Writes the rows through exportFile on a pool worker while a modal processing dialog shows;
    // returns once the export has finished.
    void startExport();
    // Writes every row to the open file and, when all reached it, puts the file in place of path;
    // true then. Emits signalWriteOver with the BackupResult: 1 written; 0 without an open file;
    // 2 when a write or putting the file in place failed, 3 when a write failed because the disk
    // is full (the file is removed then, and an earlier file of path left as it was). Runs on the
    // pool worker.
    bool exportFile();
    // Closes the file; one not exported whole is removed.
    void closeFile();

signals:
    // The export's result (BackupResult), emitted on the worker that exported.
    void signalWriteOver(int result);

private:
    // The records built and not yet handed to the writer, each ended with mini::csv::kLineEnd,
    // in the local code page: one text, so that a backup of many entries costs no allocation
    // per entry.
    CTextBuffer m_lines;
    std::unique_ptr<CBackgroundWriter> m_writer;
    std::unique_ptr<Keel::CReplacingFile> m_file;  // the backup's file, until it is in place
    std::string m_filePath;                         // the file written: m_file's temporary one
    bool m_headerWritten = false;
    QPointer<QWidget> m_processingParent;
    std::unique_ptr<mini::csv::ofstream> m_stream;
};

}  // namespace Log
