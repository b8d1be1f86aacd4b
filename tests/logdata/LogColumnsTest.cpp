// The log data without a display: the program links logdata and QtCore only. The column
// declaration, and the XML backup written from it.
#include "logdata/LogColumns.h"
#include "logdata/LogWriteThread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log::CLogColumn;
using Log::logBackupColumns;
using Log::logColumn;
using Log::logColumns;

TEST(LogColumns, EachColumnIsDeclaredAtItsIndexAndEveryBackupHoldsItOnce) {
    ASSERT_EQ(logColumns().size(), static_cast<std::size_t>(CLogColumn::ColumnCount));
    for (int column = 0; column < CLogColumn::ColumnCount; ++column) {
        SCOPED_TRACE(column);
        ASSERT_NE(logColumn(column), nullptr);
        EXPECT_EQ(logColumn(column)->column, column);
        EXPECT_GT(logColumn(column)->width, 0);
    }
    EXPECT_EQ(logColumn(-1), nullptr);
    EXPECT_EQ(logColumn(CLogColumn::ColumnCount), nullptr);
    const std::set<int> backedUp(logBackupColumns().begin(), logBackupColumns().end());
    EXPECT_EQ(backedUp.size(), logBackupColumns().size());
    EXPECT_EQ(backedUp.size(), logColumns().size());
}

// Every text column of an entry comes back from the file under its backup name, in backup order,
// with the entry's own text.
TEST(LogColumns, TheXmlBackupWritesEachColumnUnderItsNameInBackupOrder) {
    protocol::LogData log;
    log.mainType = "System Log";
    for (const Log::LogColumnDeclaration& column : logColumns()) {
        if (column.value != nullptr && column.value != &protocol::LogData::mainType) {
            log.*column.value = std::string("text of ") + column.backupName;
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("backup.xml");
    Log::CLogWriteThread writer;
    writer.setFilePath(path);
    writer.setLogData({log});
    int result = -1;
    QObject::connect(&writer, &Log::CLogWriteThread::signalSendWriteOver, &writer,
                     [&result](int written) { result = written; }, Qt::DirectConnection);
    writer.start();
    ASSERT_TRUE(writer.wait());
    ASSERT_EQ(result, 1);

    std::vector<std::pair<std::string, std::string>> expected;
    for (int column : logBackupColumns()) {
        const Log::LogColumnDeclaration* declaration = logColumn(column);
        expected.emplace_back(declaration->backupName,
                              declaration->value != nullptr ? log.*declaration->value : std::string());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    std::vector<std::pair<std::string, std::string>> read;
    bool inLog = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (reader.name() == QLatin1String("Log")) {
            inLog = true;
        } else if (inLog && reader.name() == QLatin1String("Operation")) {
            read.emplace_back("Operation", std::string());
            reader.skipCurrentElement();
        } else if (inLog) {
            const std::string name = reader.name().toString().toStdString();
            read.emplace_back(name, reader.readElementText().toStdString());
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(read, expected);
}

}  // namespace
