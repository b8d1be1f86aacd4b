// The backup readers without a display: what the writers write comes back, each text in the
// column the declaration names for it, with the values of the popups' columns; a damaged file
// of either format fails the same way and gives nothing.
#include "logdata/CsvBackupRecords.h"
#include "logdata/LogBackupReader.h"
#include "logdata/LogColumns.h"
#include "logdata/LogWriteThread.h"
#include "minicsv/MiniCSV.h"
#include "vexaguitoolkit/ItemDataRole.h"
#include "vexaguitoolkit/TreeViewItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log::CLogBackupReader;
using Log::LogFileError;
using Log::logColumns;

// Two entries whose every text names its column and entry, so a text in the wrong column shows.
std::vector<protocol::LogData> entries() {
    std::vector<protocol::LogData> logs(2);
    for (std::size_t entry = 0; entry < logs.size(); ++entry) {
        for (const Log::LogColumnDeclaration& column : logColumns()) {
            if (column.value != nullptr) {
                logs[entry].*column.value = std::string(column.backupName) + " " + std::to_string(entry);
            }
        }
        logs[entry].mainType = "System Log";  // kept by the XML backup
        logs[entry].videoFileGUID = "clip" + std::to_string(entry);
    }
    return logs;
}

class BackupReading : public ::testing::Test {
protected:
    QString writeXml(const std::vector<protocol::LogData>& logs) {
        const QString path = dir.filePath("backup.xml");
        Log::CLogWriteThread writer;
        writer.setFilePath(path);
        writer.setLogData(logs);
        writer.start();
        EXPECT_TRUE(writer.wait());
        return path;
    }

    // The CSV backup as the window's backup writes it: the title row, the header, the records.
    QString writeCsv(const std::vector<protocol::LogData>& logs) {
        const QStringList header = Log::csvBackupHeader();
        std::vector<std::string> title(static_cast<std::size_t>(header.size()));
        title[0] = "Client Log";
        std::vector<std::string> names;
        for (const QString& name : header) {
            names.push_back(name.toStdString());
        }
        Log::CTextBuffer text;
        for (const auto* row : {&title, &names}) {
            text.append(mini::csv::join_row(*row));
            text.append(mini::csv::kLineEnd);
        }
        Log::appendCsvBackupRecords(text, logs);
        return writeFile("backup.csv", QByteArray(text.view().data(), static_cast<int>(text.size())));
    }

    QString writeFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    bool readCsv(CLogBackupReader& reader, const QString& path, LogFileError& error) {
        QVector<QStringList> records;
        const std::unique_ptr<mini::csv::ifstream> stream = Log::openCsvBackup(path);
        if (!stream->is_open()) {
            error = LogFileError::CannotOpen;
            return false;
        }
        error = Log::readCsvBackupRecords(*stream, records);
        if (error != LogFileError::None) {
            return false;
        }
        const bool read = reader.readCsvRecords(records);
        error = reader.error();
        return read;
    }

    QTemporaryDir dir;
};

TEST_F(BackupReading, EachFormatGivesEveryTextBackInItsDeclaredColumn) {
    const std::vector<protocol::LogData> logs = entries();
    for (const bool xml : {true, false}) {
        SCOPED_TRACE(xml ? "XML" : "CSV");
        CLogBackupReader reader;
        LogFileError error = LogFileError::None;
        ASSERT_TRUE(xml ? reader.readXml(writeXml(logs)) : readCsv(reader, writeCsv(logs), error));
        const QList<VexaGUIToolkit::CTreeViewItem*> rows = reader.takeRows();
        ASSERT_EQ(rows.size(), 2);
        for (int entry = 0; entry < rows.size(); ++entry) {
            for (const Log::LogColumnDeclaration& column : logColumns()) {
                const QVariant cell = rows[entry]->data(column.column, Qt::DisplayRole);
                if (column.value != nullptr) {
                    EXPECT_EQ(cell.toString().toStdString(), logs[static_cast<std::size_t>(entry)].*column.value)
                        << column.backupName;
                }
            }
        }
        // The operation cell: the XML backup carries no preview, the CSV one its text.
        const QVariant operation = rows[1]->data(Log::CLogColumn::OperationColumn, Qt::DisplayRole);
        EXPECT_EQ(operation.toString(), xml ? QString() : QStringLiteral("ClipFileID#clip1CaptureID#"));
        EXPECT_FALSE(rows[1]->data(Log::CLogColumn::OperationColumn, VexaGUIToolkit::VideoFileRole).isValid());
        qDeleteAll(rows);

        // Values for exactly the columns whose popups offer the file's values.
        for (const Log::LogColumnDeclaration& column : logColumns()) {
            const auto values = reader.columnValues().find(column.column);
            ASSERT_EQ(values != reader.columnValues().end(), column.fileValues) << column.backupName;
            if (column.fileValues) {
                std::vector<std::string> expected{logs[0].*column.value, logs[1].*column.value};
                expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
                EXPECT_EQ(values->second, expected) << column.backupName;
            }
        }
    }
}

TEST_F(BackupReading, ADamagedOrForeignFileGivesItsErrorAndNoRows) {
    const QString xml = writeXml(entries());
    const QString csv = writeCsv(entries());
    QFile whole(xml);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray xmlText = whole.readAll();
    QFile wholeCsv(csv);
    ASSERT_TRUE(wholeCsv.open(QIODevice::ReadOnly));
    const QByteArray csvText = wholeCsv.readAll();
    struct Case {
        const char* name;
        QByteArray content;  // null: no file
        LogFileError error;
    };
    const Case cases[] = {
        {"cut.xml", xmlText.left(xmlText.indexOf("<UserName>") + 12), LogFileError::Damaged},
        {"cut.csv", csvText.left(csvText.lastIndexOf("System Log")) + "\"open", LogFileError::Damaged},
        {"early.xml", "<LogTypes><SystemLog><UserName>u</UserName><Log/></SystemLog></LogTypes>",
         LogFileError::FieldOutsideEntry},
        {"early-operation.xml", "<LogTypes><SystemLog><Operation Pixmap=\"p\"/><Log/></SystemLog></LogTypes>",
         LogFileError::FieldOutsideEntry},
        {"notitle.csv", "Server Log,,\nOperationTime\nt,u\n", LogFileError::FormatMismatch},
        {"blank.csv", "", LogFileError::FormatMismatch},
        {"missing.xml", QByteArray(), LogFileError::CannotOpen},
        {"missing.csv", QByteArray(), LogFileError::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.content.isNull() ? dir.filePath(c.name) : writeFile(c.name, c.content);
        CLogBackupReader reader;
        ASSERT_TRUE(reader.readXml(xml));  // a good read first: a failure drops what it gave
        const bool isXml = Log::logBackupFormat(path) == Log::LogBackupFormat::Xml;
        LogFileError error = LogFileError::None;
        EXPECT_FALSE(isXml ? reader.readXml(path) : readCsv(reader, path, error));
        EXPECT_EQ(isXml ? reader.error() : error, c.error);
        if (isXml || c.error == LogFileError::FormatMismatch) {  // the reader's own failures
            EXPECT_TRUE(reader.takeRows().isEmpty());
            EXPECT_TRUE(reader.columnValues().empty());
        }
    }
}

}  // namespace
