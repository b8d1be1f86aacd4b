// The log-file window: XML and CSV backups, as the backup writers write them, read back into the
// log table, the reader chosen by the path, every failure leaving the table as it was, and the
// column popups and the search line narrowing the rows.
#include "ui/LogFile/LoadLogFile.h"

#include "QtTestSupport.h"
#include "keel/LogCapture.h"
#include "keel/Singleton.h"
#include "tessera/Delegates.h"
#include "ui/Backup/CSVParser.h"
#include "logdata/LogWriteThread.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "logdata/ClientLogFilterProxyModel.h"
#include "logdata/ClientLogModel.h"
#include "logdata/LogPageModel.h"
#include "vexaguitoolkit/LineEdits.h"
#include "vexaguitoolkit/TableViews.h"
#include "vexaguitoolkit/ItemDataRole.h"
#include "viewdeck/LocalLogManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using logviewertest::logEntry;
using Strings = std::vector<std::string>;

const char kFilterIcon[] = ":/VexaGUIToolkit/Tree/Images/Tree/filter.svg";
const char kNoFilterIcon[] = ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg";

// The message boxes the window has opened and not yet closed, as (title, text); closes them.
std::vector<std::pair<QString, QString>> takeMessages()
{
    std::vector<std::pair<QString, QString>> messages;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->objectName() == "CMessageInfo" && box->isVisible()) {
            messages.emplace_back(box->windowTitle(), box->text());
            box->close();
        }
    }
    return messages;
}

bool sameIcon(const QVariant& value, const char* resource)
{
    return value.value<QPixmap>().toImage() == QPixmap(resource).toImage();
}

class LogFileWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        static tessera::CLocalLogDelegate operationLog;
        Keel::CSingleton<ViewDeck::CLocalLogManager>::Instance().init(&operationLog);
        takeMessages();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The texts of a column, in the order the table shows its rows (after the proxy's filter).
    // Types text into the search line and waits until the window has filtered by it.
    void typeKeyword(const QString& text)
    {
        auto* timer = window.findChild<QTimer*>("keywordTimer");
        ASSERT_NE(timer, nullptr);
        QSignalSpy filtered(timer, &QTimer::timeout);
        window.searchLine()->setText(text);
        ASSERT_TRUE(filtered.wait(support::kPatienceMs));
    }

    QStringList shown(int column) const
    {
        QStringList texts;
        const QAbstractItemModel* proxy = window.proxy();
        for (int row = 0; row < proxy->rowCount(); ++row) {
            texts << proxy->index(row, column).data().toString();
        }
        return texts;
    }

    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString writeXmlBackup(const QString& name, const std::vector<protocol::LogData>& logs)
    {
        Log::CLogWriteThread writer;
        writer.setFilePath(path(name));
        writer.setLogData(logs);
        logviewertest::ResultReceiver receiver;
        receiver.listen(&writer, &Log::CLogWriteThread::signalSendWriteOver);
        writer.start();
        EXPECT_TRUE(receiver.waitForResult());
        writer.wait();
        return path(name);
    }

    QString writeCsvBackup(const QString& name, const std::vector<protocol::LogData>& logs)
    {
        Log::CCSVParser parser(nullptr);
        EXPECT_TRUE(parser.openFile(path(name)));
        parser.writeLogs(logs);
        parser.startExport();
        parser.closeFile();
        return path(name);
    }

    std::vector<protocol::LogData> entries()
    {
        protocol::LogData system = logEntry("1", "System Log");
        system.userName = "zoe";
        protocol::LogData operation = logEntry("2", "Operation Log");
        operation.userName = "adam";
        operation.videoFileGUID = "clip2";
        operation.pictureFileGUID = "capture2";
        protocol::LogData other = logEntry("3", "Alarm");
        protocol::LogData second = logEntry("4", "Operation Log");
        second.userName = "zoe";
        return {system, operation, other, second};
    }

    QTemporaryDir dir;
    Log::CLoadLogFile window;
};

TEST_F(LogFileWindow, HasTheFormsObjectsAndStartsEmpty)
{
    EXPECT_EQ(window.objectName(), "CLoadLogFileClass");
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.minimumSize(), QSize(960, 680));
    EXPECT_EQ(window.maximumSize(), QSize(960, 680));
    for (const char* name : {"loadLogFileContainer", "topFrameContainer", "m_pOpenFileBtn", "m_pSearchLogWidget",
                             "loadLogWidgetContainer", "m_pTableLoadLog"}) {
        EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
    }
    EXPECT_EQ(window.findChild<QPushButton*>("m_pOpenFileBtn")->text(), "OpenFile");
    EXPECT_EQ(window.pages()->pageSize(), 100);
    EXPECT_EQ(window.model()->rowCount(), 0);
    // Before a load no popup opens.
    window.onHeadPixmapClicked(1);
    EXPECT_EQ(window.popup(1), nullptr);
}

TEST_F(LogFileWindow, AnXmlBackupShowsItsEntriesOperationLogsFirst)
{
    Keel::LogCapture log;
    ASSERT_TRUE(window.openLogFile(writeXmlBackup("backup.xml", entries())));

    // The entry of another main type is not in the backup.
    EXPECT_EQ(shown(Log::CClientLogModel::OperationTimeColumn), (QStringList{"time2", "time4", "time1"}));
    EXPECT_EQ(shown(Log::CClientLogModel::DetailInfoColumn), (QStringList{"detail2", "detail4", "detail1"}));
    EXPECT_EQ(shown(Log::CClientLogModel::DeviceTypeColumn), (QStringList{"category2", "category4", "category1"}));
    // The writer writes no "Pixmap", so no preview data.
    const QModelIndex operation = window.model()->index(0, Log::CClientLogModel::OperationColumn);
    EXPECT_FALSE(operation.data(VexaGUIToolkit::PictureFileRole).isValid());
    EXPECT_FALSE(operation.data(VexaGUIToolkit::VideoFileRole).isValid());
    // Sorted distinct values for columns 1 to 8 only.
    EXPECT_EQ(window.columnValues().at(1), (Strings{"adam", "zoe"}));
    EXPECT_EQ(window.columnValues().at(2), (Strings{"Operation Log", "System Log"}));
    EXPECT_EQ(window.columnValues().count(0), 0u);
    EXPECT_EQ(window.columnValues().count(9), 0u);
    EXPECT_TRUE(sameIcon(window.model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole),
                         kNoFilterIcon));
    EXPECT_TRUE(log.has(Keel::LogLevel::Info, "Operation log [1300]."));
}

TEST_F(LogFileWindow, AnXmlFileWithAPixmapAttributeCarriesTheFileIdentifiers)
{
    writeFile("pictures.xml",
              "<LogTypes><SystemLog><Logs><Log><OperationTime>t</OperationTime>"
              "<Operation ClipFileID=\"clip\" CaptureID=\"capture\" Pixmap=\"p.png\"/></Log>"
              "<Log><OperationTime>u</OperationTime><Operation ClipFileID=\"c2\" CaptureID=\"\"/></Log>"
              "</Logs></SystemLog></LogTypes>");
    ASSERT_TRUE(window.openLogFile(path("pictures.xml")));
    const QModelIndex first = window.model()->index(0, Log::CClientLogModel::OperationColumn);
    EXPECT_EQ(first.data(VexaGUIToolkit::BackupPixmapRole).toString(), "p.png");
    EXPECT_EQ(first.data(VexaGUIToolkit::VideoFileRole).toString(), "clip");
    EXPECT_EQ(first.data(VexaGUIToolkit::PictureFileRole).toString(), "capture");
    const QModelIndex second = window.model()->index(1, Log::CClientLogModel::OperationColumn);
    EXPECT_FALSE(second.data(VexaGUIToolkit::VideoFileRole).isValid());
}

TEST_F(LogFileWindow, ACsvBackupShowsEveryEntryWithItsOperationCell)
{
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("backup.csv", entries())));
    EXPECT_EQ(shown(Log::CClientLogModel::OperationTimeColumn), (QStringList{"time1", "time2", "time3", "time4"}));
    EXPECT_EQ(shown(Log::CClientLogModel::DetailInfoColumn), (QStringList{"detail1", "detail2", "detail3", "detail4"}));
    EXPECT_EQ(shown(Log::CClientLogModel::GroupNameColumn), (QStringList{"group1", "group2", "group3", "group4"}));
    EXPECT_EQ(shown(Log::CClientLogModel::OperationColumn),
              (QStringList{"ClipFileID#CaptureID#", "ClipFileID#clip2CaptureID#capture2", "ClipFileID#CaptureID#",
                           "ClipFileID#CaptureID#"}));
    EXPECT_FALSE(window.model()->index(1, Log::CClientLogModel::OperationColumn)
                     .data(VexaGUIToolkit::PictureFileRole).isValid());
    EXPECT_EQ(window.columnValues().at(2), (Strings{"Alarm", "Operation Log", "System Log"}));
}

TEST_F(LogFileWindow, ACsvBackupWithoutEntriesLoadsNoRowsAndNoIcons)
{
    Keel::LogCapture log;
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("empty.CSV", {})));
    EXPECT_EQ(window.model()->rowCount(), 0);
    EXPECT_TRUE(window.model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole)
                    .value<QPixmap>().isNull());
    EXPECT_TRUE(log.has(Keel::LogLevel::Info, "Operation log [1300]."));
}

TEST_F(LogFileWindow, TheFilesSuffixChoosesTheReader)
{
    const QString xml = writeXmlBackup("backup.xml", entries());
    const QString csv = writeCsvBackup("backup.csv", entries());
    ASSERT_TRUE(QDir().mkpath(path("old.csv.d")));
    struct Case {
        QString copyOf;
        const char* name;
        bool loads;
    };
    const Case cases[] = {
        {xml, "BACKUP.XML", true},
        {csv, "BACKUP.Csv", true},
        {xml, "old.csv.d/backup.xml", true},  // a folder's name does not count
        {xml, "backup.csv.xml", true},
        {csv, "backup.xml.csv", true},
        {xml, "backup.log", false},  // neither: no load and no message
        {csv, "backup.csv.bak", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::copy(c.copyOf, path(c.name)));
        EXPECT_EQ(window.openLogFile(path(c.name)), c.loads);
        EXPECT_TRUE(takeMessages().empty());
    }
}

TEST_F(LogFileWindow, AFailedLoadKeepsTheTableAndTellsWhyWhereItCan)
{
    writeFile("nogroups.xml", "<Backup><Log><OperationTime>t</OperationTime></Log></Backup>");
    writeFile("early.xml", "<LogTypes><SystemLog><OperationTime>t</OperationTime><Log/></SystemLog></LogTypes>");
    writeFile("notitle.csv", "Server Log,,,\nOperationTime\nt,u\n");
    writeFile("blank.csv", "");
    // Files cut short part way through an entry.
    writeFile("cut.xml", "<LogTypes><OperationLog><Logs><Log><OperationTime>t</OperationTime><UserName>u");
    writeFile("cut.csv", "Client Log,,\nOperationTime,UserName\nt,\"u\n");
    writeFile("long.csv", "Client Log,,\nOperationTime,UserName\nt,u\nt,u,x\n");  // a cell more than the header
    struct Case {
        const char* file;
        const char* message;  // null: no message
    };
    const Case cases[] = {
        {"nogroups.xml", "LogFileFormatMismatch"},
        {"missing.xml", "LogFileFormatMismatch"},  // not openable for the check
        {"early.xml", nullptr},                    // a field before the first entry
        {"missing.csv", "OpeningFileFailed"},
        {"blank.csv", "LogFileFormatMismatch"},
        {"notitle.csv", "LogFileFormatMismatch"},
        {"cut.xml", "ReadingFileFailed"},
        {"cut.csv", "ReadingFileFailed"},
        {"long.csv", "ReadingFileFailed"},
    };
    ASSERT_TRUE(window.openLogFile(writeXmlBackup("good.xml", entries())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Keel::LogCapture log;
        EXPECT_FALSE(window.openLogFile(path(c.file)));
        const auto messages = takeMessages();
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(messages, (std::vector<std::pair<QString, QString>>{{"Error", c.message}}));
        }
        EXPECT_EQ(shown(0), (QStringList{"time2", "time4", "time1"}));
        EXPECT_EQ(window.columnValues().at(1), (Strings{"adam", "zoe"}));
        EXPECT_FALSE(log.has(Keel::LogLevel::Info, "Operation log [1300]."));
    }
}

// A CSV backup cut short inside its last record (its first three cells kept), as a disk that
// filled up would have left it: the file is reported damaged, in the user's words, and the table
// keeps what it showed.
TEST_F(LogFileWindow, ABackupCutInsideARecordIsReportedDamagedAndTheTableKept)
{
    ASSERT_TRUE(window.openLogFile(writeXmlBackup("good.xml", entries())));
    const QString cut = writeCsvBackup("cut.csv", entries());
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    const int lastRecord = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    int end = lastRecord;
    for (int cell = 0; cell < 3; ++cell) {
        end = whole.indexOf(',', end) + 1;
    }
    ASSERT_TRUE(file.resize(end - 1));
    file.close();

    const logviewertest::ShippedTexts english;
    EXPECT_FALSE(window.openLogFile(cut));
    EXPECT_EQ(takeMessages(), (std::vector<std::pair<QString, QString>>{
                                  {"Error", "The file could not be read: it is damaged or not a log backup."}}));
    EXPECT_EQ(shown(0), (QStringList{"time2", "time4", "time1"}));
}

TEST_F(LogFileWindow, APopupNarrowsTheRowsAndAResetShowsThemAgain)
{
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("backup.csv", entries())));
    // Columns without values offer no popup.
    for (int column : {0, 9, 10}) {
        window.onHeadPixmapClicked(column);
        EXPECT_EQ(window.popup(column), nullptr) << column;
    }
    window.onHeadPixmapClicked(Log::CClientLogModel::UserNameColumn);
    Log::CLogFilterWidget* popup = window.popup(Log::CClientLogModel::UserNameColumn);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->treeView()->rowCount(), 3);  // adam, user3, zoe
    popup->treeView()->item(2, 0)->setCheckState(Qt::Unchecked);  // zoe

    popup->onConfirmBtnClicked();
    EXPECT_EQ(shown(0), (QStringList{"time2", "time3"}));
    EXPECT_TRUE(sameIcon(window.model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole),
                         kFilterIcon));

    popup->onCancelSelect();
    EXPECT_EQ(shown(0), (QStringList{"time1", "time2", "time3", "time4"}));
    EXPECT_EQ(popup->treeView()->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(sameIcon(window.model()->headerData(1, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole),
                         kNoFilterIcon));
}

TEST_F(LogFileWindow, EachColumnFiltersItsOwnCellsAndAResetRemovesOnlyItsFilter)
{
    std::vector<protocol::LogData> logs = entries();
    logs[0].groupName = "adam";  // the user value "adam" in another column of another row
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("backup.csv", logs)));
    const auto confirm = [this](int column, const QStringList& keep) {
        window.onHeadPixmapClicked(column);
        Log::CLogFilterWidget* popup = window.popup(column);
        for (int row = 0; row < popup->treeView()->rowCount(); ++row) {
            QTableWidgetItem* item = popup->treeView()->item(row, 0);
            item->setCheckState(keep.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
        popup->onConfirmBtnClicked();
    };
    const auto icon = [this](int column) {
        return window.model()->headerData(column, Qt::Horizontal, VexaGUIToolkit::HeaderFilterIconRole);
    };

    confirm(Log::CClientLogModel::UserNameColumn, {"adam", "user3"});
    EXPECT_EQ(shown(0), (QStringList{"time2", "time3"}));
    confirm(Log::CClientLogModel::LogTypeColumn, {"Operation Log", "System Log"});
    EXPECT_EQ(shown(0), (QStringList{"time2"}));  // both columns' filters hold
    EXPECT_TRUE(sameIcon(icon(Log::CClientLogModel::UserNameColumn), kFilterIcon));
    EXPECT_TRUE(sameIcon(icon(Log::CClientLogModel::LogTypeColumn), kFilterIcon));

    window.onHeadPixmapClicked(Log::CClientLogModel::UserNameColumn);
    window.popup(Log::CClientLogModel::UserNameColumn)->onCancelSelect();
    EXPECT_EQ(shown(0), (QStringList{"time1", "time2", "time4"}));  // only the log-type filter is left
    EXPECT_TRUE(sameIcon(icon(Log::CClientLogModel::UserNameColumn), kNoFilterIcon));
    EXPECT_TRUE(sameIcon(icon(Log::CClientLogModel::LogTypeColumn), kFilterIcon));

    // A new file starts without any column filter.
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("second.csv", logs)));
    confirm(Log::CClientLogModel::UserNameColumn, {"zoe"});
    EXPECT_EQ(shown(0), (QStringList{"time1", "time4"}));
}

TEST_F(LogFileWindow, TheLastFilterAppliedWinsAndANewFileShowsAllItsRows)
{
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("backup.csv", entries())));
    window.onHeadPixmapClicked(Log::CClientLogModel::UserNameColumn);
    Log::CLogFilterWidget* users = window.popup(Log::CClientLogModel::UserNameColumn);
    users->treeView()->item(0, 0)->setCheckState(Qt::Unchecked);  // adam
    users->onConfirmBtnClicked();
    EXPECT_EQ(shown(0), (QStringList{"time1", "time3", "time4"}));

    // The keyword replaces the column's list, letter case ignored, once the line has rested.
    typeKeyword("TIME2");
    EXPECT_EQ(shown(0), (QStringList{"time2"}));

    // A second load shows every row until the search line changes again.
    ASSERT_TRUE(window.openLogFile(writeXmlBackup("backup.xml", entries())));
    EXPECT_EQ(shown(0), (QStringList{"time2", "time4", "time1"}));
    EXPECT_EQ(window.searchLine()->text(), "TIME2");
}

TEST_F(LogFileWindow, AHeadersFilterIconIsDrawnAndAClickOnItOpensThePopup)
{
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("backup.csv", entries())));
    // Sections drawn by the windows' own style sheet.
    ASSERT_FALSE(window.styleSheet().isEmpty());
    window.show();
    auto* header = window.table()->GetTableView()->GetHeaderView();
    const QRect icon = header->filterIconRect(Log::CClientLogModel::UserNameColumn);
    ASSERT_FALSE(icon.isEmpty());
    const QRect inWindow(header->viewport()->mapTo(&window, icon.topLeft()), icon.size());
    const QImage withIcons = window.grab().toImage().copy(inWindow);
    window.model()->hideFilterIcons();
    const QImage withoutIcons = window.grab().toImage().copy(inWindow);
    EXPECT_NE(withIcons, withoutIcons);
    EXPECT_TRUE(header->filterIconRect(Log::CClientLogModel::UserNameColumn).isEmpty());
    window.model()->showFilterIcons();

    // A click beside the icon is a click on the section, not on the icon.
    const int left = header->sectionViewportPosition(Log::CClientLogModel::UserNameColumn);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + 4, icon.center().y()));
    EXPECT_EQ(window.popup(Log::CClientLogModel::UserNameColumn), nullptr);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, icon.center());
    ASSERT_NE(window.popup(Log::CClientLogModel::UserNameColumn), nullptr);
    EXPECT_TRUE(window.popup(Log::CClientLogModel::UserNameColumn)->isVisible());
    window.popup(Log::CClientLogModel::UserNameColumn)->hide();
}

TEST_F(LogFileWindow, TheTableShowsAHundredRowsAPage)
{
    std::vector<protocol::LogData> many;
    for (int i = 0; i < 500; ++i) {
        many.push_back(logEntry(std::to_string(i), i % 2 == 0 ? "Operation Log" : "System Log"));
    }
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("many.csv", many)));
    const QAbstractItemModel* page = window.table()->GetTableView()->model();
    EXPECT_EQ(window.table()->GetPageCount(), 5);
    ASSERT_EQ(page->rowCount(), 100);
    EXPECT_EQ(page->index(99, 0).data().toString(), "time99");

    // Paging shows a range of what the filter keeps, in the sort shown: the third page of the
    // system log entries, sorted by time descending.
    window.table()->GetTableView()->sortByColumn(0, Qt::DescendingOrder);
    typeKeyword("system");
    const QStringList kept = shown(0);
    ASSERT_EQ(kept.size(), 250);
    EXPECT_EQ(kept.first(), "time99");
    auto* next = window.table()->findChild<QPushButton*>("pagerNext");
    next->click();
    next->click();
    EXPECT_EQ(window.table()->GetPageNo(), 3);
    ASSERT_EQ(page->rowCount(), kept.size() - 200);
    EXPECT_EQ(page->index(0, 0).data().toString(), kept.at(200));
    EXPECT_EQ(page->index(page->rowCount() - 1, 0).data().toString(), kept.last());

    // A page typed past the last asks nothing and says so.
    const logviewertest::ShippedTexts english;
    auto* typed = window.table()->findChild<QLineEdit*>("pagerPageEdit");
    QTest::keyClicks(typed, "9");
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(logviewertest::takeNotices(), QStringList{"There is no page 9: the last page is 3."});
    EXPECT_EQ(window.table()->GetPageNo(), 3);

    // A new file opens at its first page.
    ASSERT_TRUE(window.openLogFile(writeCsvBackup("next.csv", many)));
    EXPECT_EQ(window.table()->GetPageNo(), 1);
    EXPECT_EQ(page->index(0, 0).data().toString(), shown(0).first());
}

TEST_F(LogFileWindow, AFileIsReadOnAWorkerThatReportsItsProgress)
{
    std::vector<protocol::LogData> many;
    for (int i = 0; i < 3000; ++i) {
        many.push_back(logEntry(std::to_string(i), i % 2 == 0 ? "Operation Log" : "System Log"));
    }
    for (const QString& file : {writeXmlBackup("many.xml", many), writeCsvBackup("many.csv", many)}) {
        SCOPED_TRACE(file.toStdString());
        std::vector<int> progress;
        bool onGuiThread = false;
        // Direct: the values are kept on the reading thread; the load returns after it has ended.
        const QMetaObject::Connection watch = QObject::connect(
            &window, &Log::CLoadLogFile::signalReadProgress, &window,
            [&](int percent) {
                progress.push_back(percent);
                onGuiThread = onGuiThread || QThread::currentThread() == qApp->thread();
            },
            Qt::DirectConnection);
        ASSERT_TRUE(window.openLogFile(file));
        QObject::disconnect(watch);
        EXPECT_EQ(window.model()->rowCount(), 3000);
        EXPECT_FALSE(onGuiThread);
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_GE(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100) << "the bar ends full";
    }
}

}  // namespace
