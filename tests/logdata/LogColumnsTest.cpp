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

// Every field of an entry comes back from the file under its element name, in file order, with
// the entry's own text. The names and their order are the file's contract with its readers, so
// they are written out here rather than taken from the column declaration.
TEST(LogColumns, TheXmlBackupWritesEachFieldUnderItsNameInFileOrder) {
    protocol::LogData log;
    log.time = "2026-12-16 09:00:00";
    log.userName = "a user";
    log.mainType = "System Log";
    log.logType = "a description";
    log.deviceName = "a device";
    log.deviceCategory = "a device type";
    log.detailInfo = "a detail";
    log.groupName = "a group";
    log.elementName = "an object";
    log.elementType = "an object type";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"OperationTime", log.time},     {"UserName", log.userName},          {"LogType", log.mainType},
        {"LogDescription", log.logType}, {"ServerName", log.deviceName},      {"ServerType", log.deviceCategory},
        {"Detail", log.detailInfo},      {"GroupName", log.groupName},        {"ObjectName", log.elementName},
        {"ObjectType", log.elementType}, {"Operation", std::string()},
    };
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
