#pragma once

#include "JSONStruct/LogRecords.h"

#include <QString>
#include <QThread>

#include <vector>

namespace Log {

// Writes an XML log backup on a thread of its own. Set the path and the entries, then start();
// the result comes as signalSendWriteOver. The file holds the root "LogTypes" with an empty
// "AlarmLog", then "OperationLog" and "SystemLog", each with one "Logs" of "Log" entries in the
// order given; an entry whose mainType names neither kind is left out. The text is laid out as
// Qt's XML stream writer lays it out with auto-formatting (four blanks an indent level), built in
// a buffer that goes to the file in large pieces.
class CLogWriteThread : public QThread {
    Q_OBJECT
public:
    CLogWriteThread();
    // Waits for the writing to end.
    ~CLogWriteThread() override;

    // Both before start().
    void setFilePath(const QString& path);
    void setLogData(const std::vector<protocol::LogData>& logs);  // copied
    void setLogData(std::vector<protocol::LogData>&& logs);       // taken over

signals:
    // The BackupResult: 1 when the file was written (under a temporary name beside the path, put
    // in its place once whole); 0 when it cannot be made; 2 when a write or putting it in place
    // failed, 3 when a write failed because the disk is full (then no file of the backup's is left
    // and an earlier file of the path is as it was). Emitted on the writing thread.
    void signalSendWriteOver(int result);

protected:
    void run() override;

private:
    QString m_filePath;
    std::vector<protocol::LogData> m_logs;
};

}  // namespace Log
