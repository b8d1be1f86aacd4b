// The XML and CSV log backups: the files written, read back, and the results reported.
#include "ui/Backup/CSVParser.h"
#include "logdata/LogWriteThread.h"

#include "QtTestSupport.h"
#include "keel/CSVConvert.h"
#include "logdata/BackupResult.h"
#include "minicsv/MiniCSV.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

namespace {

using Log::CCSVParser;
using Log::CLogWriteThread;
using logviewertest::logEntry;
using logviewertest::ResultReceiver;
using protocol::LogData;

const char* const kSystemLogZh = "\xE7\xB3\xBB\xE7\xBB\x9F\xE6\x97\xA5\xE5\xBF\x97";
const char* const kOperationLogZh = "\xE6\x93\x8D\xE4\xBD\x9C\xE6\x97\xA5\xE5\xBF\x97";

// A path no one can create: its folder does not exist.
const char* const kUnwritablePath = "/nonexistent-folder/backup";

std::string fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// ---- XML ---------------------------------------------------------------------------------

// Writes an XML backup on the writer's thread and gives the result that reaches this thread.
int writeXml(const QString& path, const std::vector<LogData>& logs) {
    CLogWriteThread writer;
    writer.setFilePath(path);
    writer.setLogData(logs);
    ResultReceiver receiver;
    receiver.listen(&writer, &CLogWriteThread::signalSendWriteOver);
    writer.start();
    EXPECT_TRUE(receiver.waitForResult());
    writer.wait();
    EXPECT_EQ(receiver.results.size(), 1u);
    return receiver.results.empty() ? -1 : receiver.results.front();
}

// One "Log" element read back: its group, and each child's text (the Operation element's two
// attributes as "Operation@<attribute>").
struct ReadLog {
    QString group;
    std::map<QString, QString> fields;
};

std::vector<ReadLog> readXml(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    std::vector<ReadLog> logs;
    QString group;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = reader.name().toString();
        if (name == "OperationLog" || name == "SystemLog" || name == "AlarmLog") {
            group = name;
        } else if (name == "Log") {
            logs.push_back({group, {}});
        } else if (name == "Operation") {
            for (const char* attribute : {"ClipFileID", "CaptureID"}) {
                logs.back().fields[QString("Operation@") + attribute] =
                    reader.attributes().value(attribute).toString();
            }
        } else if (name != "LogTypes" && name != "Logs") {
            logs.back().fields[name] = reader.readElementText();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return logs;
}

const char* const kEmptyXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<LogTypes>\n"
    "    <AlarmLog/>\n"
    "    <OperationLog>\n"
    "        <Logs/>\n"
    "    </OperationLog>\n"
    "    <SystemLog>\n"
    "        <Logs/>\n"
    "    </SystemLog>\n"
    "</LogTypes>";

TEST(LogBackupXml, NoEntriesGiveTheThreeEmptyGroups) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.xml");
    EXPECT_EQ(writeXml(path, {}), 1);
    EXPECT_EQ(fileText(path), kEmptyXml);
}

TEST(LogBackupXml, AnEntryIsWrittenFieldByField) {
    QTemporaryDir dir;
    const QString path = dir.filePath("one.xml");
    LogData log = logEntry("1", "System Log");
    log.videoFileGUID = "V1";
    log.userName = "";
    EXPECT_EQ(writeXml(path, {log}), 1);

    std::string expected = kEmptyXml;
    const std::string emptySystemLogs = "    <SystemLog>\n        <Logs/>\n";
    expected.replace(expected.find(emptySystemLogs), emptySystemLogs.size(),
                     "    <SystemLog>\n"
                     "        <Logs>\n"
                     "            <Log>\n"
                     "                <OperationTime>time1</OperationTime>\n"
                     "                <UserName></UserName>\n"
                     "                <LogType>System Log</LogType>\n"
                     "                <LogDescription>logType1</LogDescription>\n"
                     "                <ServerName>device1</ServerName>\n"
                     "                <ServerType>category1</ServerType>\n"
                     "                <Detail>detail1</Detail>\n"
                     "                <GroupName>group1</GroupName>\n"
                     "                <ObjectName>element1</ObjectName>\n"
                     "                <ObjectType>elementType1</ObjectType>\n"
                     "                <Operation ClipFileID=\"V1\" CaptureID=\"\"/>\n"
                     "            </Log>\n"
                     "        </Logs>\n");
    EXPECT_EQ(fileText(path), expected);
}

TEST(LogBackupXml, EntriesGoToTheirGroupInOrderAndOtherTypesAreLeftOut) {
    QTemporaryDir dir;
    const QString path = dir.filePath("groups.xml");
    const std::vector<LogData> logs = {
        logEntry("1", "Operation Log"), logEntry("2", "System Log"), logEntry("3", kSystemLogZh),
        logEntry("4", kOperationLogZh), logEntry("5", "system log"), logEntry("6", ""),
        logEntry("7", "Alarm Log"),
    };
    ASSERT_EQ(writeXml(path, logs), 1);

    std::vector<std::pair<QString, QString>> read;  // group, time
    for (const ReadLog& log : readXml(path)) {
        read.emplace_back(log.group, log.fields.at("OperationTime"));
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {"OperationLog", "time1"}, {"OperationLog", "time4"},
        {"SystemLog", "time2"},    {"SystemLog", "time3"},
    };
    EXPECT_EQ(read, expected);
}

TEST(LogBackupXml, SpecialCharactersReadBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("special.xml");
    LogData log = logEntry("", "Operation Log");
    log.userName = "\xE5\xBC\xA0\xE4\xB8\x89";  // a name in Chinese
    log.detailInfo = "a < b && c > d, \"quoted\" 'single'\nsecond line";
    log.groupName = "]]> <![CDATA[";
    log.pictureFileGUID = "P&\"<>";
    ASSERT_EQ(writeXml(path, {log}), 1);

    const std::vector<ReadLog> read = readXml(path);
    ASSERT_EQ(read.size(), 1u);
    const auto& fields = read[0].fields;
    EXPECT_EQ(fields.at("UserName"), QString::fromUtf8(log.userName.c_str()));
    EXPECT_EQ(fields.at("Detail"), QString::fromStdString(log.detailInfo));
    EXPECT_EQ(fields.at("GroupName"), QString::fromStdString(log.groupName));
    EXPECT_EQ(fields.at("Operation@CaptureID"), "P&\"<>");
    EXPECT_EQ(fields.at("Operation@ClipFileID"), "");
}

TEST(LogBackupXml, ControlCharactersStillGiveACompleteValidFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("control.xml");
    LogData log = logEntry("", "System Log");
    log.detailInfo = std::string("bell\x07 nul") + '\0' + "end\x1F";
    log.userName = "tab\tcr\r\nlf";
    log.videoFileGUID = "clip\x01";
    LogData next = logEntry("2", "System Log");
    ASSERT_EQ(writeXml(path, {log, next}), 1);

    // XML 1.0 has no form for these characters: each becomes U+FFFD, the rest of the field and
    // the file stay as they were; tab and line breaks are kept.
    const std::vector<ReadLog> read = readXml(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].fields.at("Detail"), QString::fromUtf8("bell\uFFFD nul\uFFFDend\uFFFD"));
    EXPECT_EQ(read[0].fields.at("UserName"), QString::fromStdString(log.userName));
    EXPECT_EQ(read[0].fields.at("Operation@ClipFileID"), QString::fromUtf8("clip\uFFFD"));
    EXPECT_EQ(read[1].fields.at("Detail"), "detail2");
}

TEST(LogBackupXml, EachFieldIsEscapedWhereverItsSpecialBytesStand) {
    // A value, then what the Detail element holds and what the ClipFileID attribute holds.
    struct Case {
        std::string value;
        std::string text;
        std::string attribute;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"plain text of more than sixteen bytes", "plain text of more than sixteen bytes",
         "plain text of more than sixteen bytes"},
        {"1234567<9abcdefg&\"", "1234567&lt;9abcdefg&amp;&quot;", "1234567&lt;9abcdefg&amp;&quot;"},
        {"12345678>", "12345678&gt;", "12345678&gt;"},
        {"tab\there\nand\rthere", "tab\there\nand&#13;there", "tab&#9;here&#10;and&#13;there"},
        {"caf\xC3\xA9 \xE5\xBC\xA0 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE5\xBC\xA0 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE5\xBC\xA0 \xF0\x9F\x98\x80"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\x0B", "x" + replacement + "y" + replacement + "z" + replacement,
         "x" + replacement + "y" + replacement + "z" + replacement},
        // Bytes that are no UTF-8 (a lone continuation byte, an encoded surrogate, a cut
        // sequence): one U+FFFD a byte, the rest kept.
        {"a\x80" "b\xED\xA0\x80<\xE5\xBC", "a" + replacement + "b" + replacement + replacement + replacement + "&lt;" +
                                              replacement + replacement,
         "a" + replacement + "b" + replacement + replacement + replacement + "&lt;" + replacement + replacement},
        // A leading byte-order mark is dropped, as reading the field as UTF-8 drops it.
        {"\xEF\xBB\xBFmarked", "marked", "marked"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("escaped.xml");
    std::vector<LogData> logs;
    for (const Case& each : cases) {
        LogData log = logEntry("", "System Log");
        log.detailInfo = each.value;
        log.videoFileGUID = each.value;
        logs.push_back(log);
    }
    ASSERT_EQ(writeXml(path, logs), 1);
    const std::string written = fileText(path);
    std::size_t from = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.value);
        const std::size_t detail = written.find("<Detail>" + each.text + "</Detail>", from);
        ASSERT_NE(detail, std::string::npos);
        const std::size_t clip = written.find("ClipFileID=\"" + each.attribute + "\"", detail);
        ASSERT_NE(clip, std::string::npos);
        from = clip;
    }
    EXPECT_EQ(readXml(path).size(), cases.size());
}

std::mutex gDebugMutex;
QStringList gDebugLines;

void collectDebug(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(gDebugMutex);
    gDebugLines << message;
}

TEST(LogBackupXml, AFileThatCannotBeOpenedGivesZero) {
    {
        std::lock_guard<std::mutex> lock(gDebugMutex);
        gDebugLines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    const int result = writeXml(kUnwritablePath, {logEntry("1", "System Log")});
    qInstallMessageHandler(previous);

    EXPECT_EQ(result, 0);
    EXPECT_FALSE(QFile::exists(kUnwritablePath));
    std::lock_guard<std::mutex> lock(gDebugMutex);
    EXPECT_TRUE(gDebugLines.contains("Error: cannot write file")) << gDebugLines.join("|").toStdString();
}

// ---- CSV ---------------------------------------------------------------------------------

const char* const kCsvTitle = "Client Log,,,,,,,,,,\r\n";
const char* const kCsvHeader =
    "OperationTime,UserName,LogType,LogDescription,ServerName,ServerType,Detail,GroupName,"
    "ObjectName,ObjectType,Operation\r\n";

// Runs a CSV backup as the search window does; the result that reaches this thread, or -1 when
// the file did not open.
int writeCsv(const QString& path, const std::vector<LogData>& logs) {
    QWidget window;
    CCSVParser parser(&window);
    ResultReceiver receiver;
    receiver.listen(&parser, &CCSVParser::signalWriteOver);
    if (!parser.openFile(path)) {
        return -1;
    }
    parser.writeLogs(logs);
    parser.startExport();
    parser.closeFile();
    EXPECT_TRUE(receiver.waitForResult());
    EXPECT_EQ(receiver.results.size(), 1u);
    return receiver.results.empty() ? -1 : receiver.results.front();
}

std::vector<std::string> importCsv(const QString& path) {
    mini::csv::ifstream in(path.toStdString());
    std::vector<std::string> lines;
    EXPECT_TRUE(Keel::CSVConvert::CSVImport(in, lines));
    return lines;
}

TEST(LogBackupCsv, TitleRowsThenOneRecordPerEntryOfAnyType) {
    QTemporaryDir dir;
    const QString path = dir.filePath("logs.csv");
    LogData withBoth = logEntry("1", "Alarm Log");
    withBoth.videoFileGUID = "V1";
    withBoth.pictureFileGUID = "P1";
    LogData withComma = logEntry("2", "");
    withComma.detailInfo = "door 1, reader 2";
    withComma.elementName = "=HYPERLINK(\"x\")";
    ASSERT_EQ(writeCsv(path, {withBoth, withComma}), 1);
    EXPECT_EQ(fileText(path),
              std::string(kCsvTitle) + kCsvHeader +
                  "time1,user1,Alarm Log,logType1,device1,category1,detail1,group1,element1,"
                  "elementType1,ClipFileID#V1CaptureID#P1\r\n"
                  "time2,user2,,logType2,device2,category2,\"door 1, reader 2\",group2,"
                  "\"'=HYPERLINK(\"\"x\"\")\",elementType2,ClipFileID#CaptureID#\r\n");
}

TEST(LogBackupCsv, NoEntriesGiveOnlyTheTitleRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.csv");
    ASSERT_EQ(writeCsv(path, {}), 1);
    EXPECT_EQ(fileText(path), std::string(kCsvTitle) + kCsvHeader);
}

TEST(LogBackupCsv, SpecialCharactersAreQuotedInTheirRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath("special.csv");
    LogData log = logEntry("", "Operation Log");
    log.userName = "\xE5\xBC\xA0\xE4\xB8\x89";
    log.detailInfo = "\"quoted\" &quot; ## tab\there";
    log.groupName = "a;b";
    ASSERT_EQ(writeCsv(path, {log}), 1);

    const std::vector<std::string> lines = importCsv(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0] + "\r\n", kCsvTitle);
    EXPECT_EQ(lines[2],
              "time,\xE5\xBC\xA0\xE4\xB8\x89,Operation Log,logType,device,category,"
              "\"\"\"quoted\"\" &quot; ## tab\there\",a;b,element,elementType,ClipFileID#CaptureID#");
}

TEST(LogBackupCsv, TitleRowsOncePerOpenedFile) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.csv");
    const QString second = dir.filePath("second.csv");
    QWidget window;
    CCSVParser parser(&window);
    ASSERT_TRUE(parser.openFile(first));
    parser.writeLogs({logEntry("1", "System Log")});
    parser.writeLogs({logEntry("2", "System Log")});
    parser.startExport();
    parser.closeFile();
    std::vector<std::string> lines = importCsv(first);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(0, 6), "time1,");
    EXPECT_EQ(lines[3].substr(0, 6), "time2,");

    // Opening again starts a new file: the rows built before are dropped.
    parser.writeLogs({logEntry("3", "System Log")});
    ASSERT_TRUE(parser.openFile(second));
    parser.writeLogs({logEntry("4", "System Log")});
    parser.startExport();
    parser.closeFile();
    lines = importCsv(second);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 6), "time4,");
}

TEST(LogBackupCsv, FailuresGiveFalseOrZero) {
    QWidget window;
    CCSVParser parser(&window);
    ResultReceiver receiver;
    receiver.listen(&parser, &CCSVParser::signalWriteOver);

    EXPECT_FALSE(parser.openFile(""));
    EXPECT_FALSE(parser.exportFile());  // never opened
    EXPECT_FALSE(parser.openFile(kUnwritablePath));
    parser.writeLogs({logEntry("1", "System Log")});
    EXPECT_FALSE(parser.exportFile());
    parser.closeFile();
    EXPECT_FALSE(parser.exportFile());  // closed
    EXPECT_FALSE(QFile::exists(kUnwritablePath));

    // Emitted on this thread, so each result is already in.
    EXPECT_EQ(receiver.results, (std::vector<int>{0, 0, 0}));
}

// ---- both formats ------------------------------------------------------------------------

// A backup to a disk too small for it, over an earlier backup of the same name: the result says
// the disk is full, the earlier file is as it was and no other file is left.
TEST(LogBackupFiles, ABackupThatDoesNotFitLeavesTheEarlierFileAndSaysTheDiskIsFull) {
    support::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here (needs the privilege to mount a tmpfs)";
    }
    std::vector<LogData> logs;
    for (int i = 0; i < 2000; ++i) {
        logs.push_back(logEntry(std::to_string(i), "System Log"));
    }
    const std::pair<const char*, std::function<int(const QString&)>> writers[] = {
        {"backup.xml", [&](const QString& path) { return writeXml(path, logs); }},
        {"backup.csv", [&](const QString& path) { return writeCsv(path, logs); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const QString path = QString::fromStdString(disk("/") + name);
        support::writeFile(path.toStdString(), "an earlier backup");
        EXPECT_EQ(write(path), Log::BackupNoRoom);
        EXPECT_TRUE(fileText(path) == "an earlier backup") << "the earlier backup was written over";
        EXPECT_EQ(QDir(QString::fromStdString(disk())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString(name)});
        QFile::remove(path);
    }
}

// A device named as the backup is never written over by a file: the backup does not start.
TEST(LogBackupFiles, ADeviceIsNeverReplaced) {
    EXPECT_EQ(writeXml("/dev/null", {logEntry("1", "System Log")}), Log::BackupNotOpened);
    EXPECT_EQ(writeCsv("/dev/null", {logEntry("1", "System Log")}), -1);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// ---- threads -----------------------------------------------------------------------------

TEST(LogBackupHandOff, XmlResultComesFromTheWriterThreadQueuedToTheGuiThread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("thread.xml");
    CLogWriteThread writer;
    writer.setFilePath(path);
    writer.setLogData({logEntry("1", "System Log")});
    std::atomic<QThread*> emittingThread{nullptr};
    QObject::connect(&writer, &CLogWriteThread::signalSendWriteOver, &writer,
                     [&](int) { emittingThread = QThread::currentThread(); }, Qt::DirectConnection);
    ResultReceiver receiver;
    receiver.listen(&writer, &CLogWriteThread::signalSendWriteOver);

    writer.start();
    ASSERT_TRUE(receiver.waitForResult());
    writer.wait();
    EXPECT_EQ(receiver.results, std::vector<int>{1});
    EXPECT_EQ(receiver.receivingThread, QThread::currentThread());
    EXPECT_NE(emittingThread.load(), QThread::currentThread());
    EXPECT_EQ(readXml(path).size(), 1u);
}

TEST(LogBackupHandOff, CsvExportRunsOnAPoolWorkerAndIsDoneWhenStartExportReturns) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pool.csv");
    QWidget window;
    CCSVParser parser(&window);
    std::atomic<QThread*> emittingThread{nullptr};
    QObject::connect(&parser, &CCSVParser::signalWriteOver, &parser,
                     [&](int) { emittingThread = QThread::currentThread(); }, Qt::DirectConnection);
    ResultReceiver receiver;
    receiver.listen(&parser, &CCSVParser::signalWriteOver);

    ASSERT_TRUE(parser.openFile(path));
    std::vector<LogData> logs;
    for (int i = 0; i < 2000; ++i) {
        logs.push_back(logEntry(std::to_string(i), "Operation Log"));
    }
    parser.writeLogs(logs);
    parser.startExport();
    EXPECT_EQ(importCsv(path).size(), 2002u);  // all there before the file is closed
    parser.closeFile();

    ASSERT_TRUE(receiver.waitForResult());
    EXPECT_EQ(receiver.results, std::vector<int>{1});
    EXPECT_EQ(receiver.receivingThread, QThread::currentThread());
    EXPECT_NE(emittingThread.load(), nullptr);
    EXPECT_NE(emittingThread.load(), QThread::currentThread());
}

}  // namespace
