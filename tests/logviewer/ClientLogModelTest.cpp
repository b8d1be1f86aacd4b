// The log table model: headers, rows filled from log entries or handed over ready, the preview
// data of the Operation column and the header filter icons.
#include "logdata/ClientLogModel.h"

#include "QtTestSupport.h"
#include "protocol/RecordText.h"
#include "vexaguitoolkit/ItemDataRole.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using Log::CClientLogModel;
using logviewertest::logEntry;
namespace Role = VexaGUIToolkit;

QVariant cell(const CClientLogModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.index(row, column).data(role);
}

QVariant header(const CClientLogModel& model, int column, int role) {
    return model.headerData(column, Qt::Horizontal, role);
}

QImage iconAt(const CClientLogModel& model, int column) {
    return header(model, column, Role::HeaderFilterIconRole).value<QPixmap>().toImage();
}

TEST(ClientLogModel, HeadersCarryTheirKeysAlignmentAndColumnZeroRoles) {
    CClientLogModel model;
    const char* keys[] = {"OperationTime", "UserName",   "LogType",    "LogDescription",
                          "DeviceName",    "DeviceType", "GroupName",  "ObjectName",
                          "ObjectType",    "DetailInfo", "Operation"};
    ASSERT_EQ(model.columnCount(), 11);
    EXPECT_EQ(model.rowCount(), 0);
    for (int column = 0; column < 11; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(header(model, column, Qt::DisplayRole).toString(), keys[column]);
        EXPECT_EQ(header(model, column, Qt::TextAlignmentRole).toInt(), 129);
        EXPECT_FALSE(header(model, column, Role::HeaderFilterIconRole).isValid());
        if (column > 0) {
            EXPECT_FALSE(header(model, column, Role::HeaderLockedRole).isValid());
        }
    }
    EXPECT_EQ(header(model, 0, Role::HeaderLockedRole), QVariant(1u));
    EXPECT_EQ(header(model, 0, Role::HeaderAlwaysShownRole), QVariant(1u));
}

TEST(ClientLogModel, EntriesFillTheirColumnsInOrder) {
    CClientLogModel model;
    model.setLogData({logEntry("1", "Operation Log"), logEntry("2", "System Log")});
    ASSERT_EQ(model.rowCount(), 2);
    const QStringList expected = {"time2",     "user2",        "System Log", "logType2",
                                  "device2",   "category2",    "group2",     "element2",
                                  "elementType2", "detail2"};
    for (int column = 0; column < 10; ++column) {
        EXPECT_EQ(cell(model, 1, column).toString(), expected[column]) << column;
    }
    EXPECT_EQ(cell(model, 0, 0).toString(), "time1");
    EXPECT_FALSE(cell(model, 0, 10).isValid());

    // A second fill replaces the rows.
    protocol::LogData chinese = logEntry("3", "\xE6\x93\x8D\xE4\xBD\x9C\xE6\x97\xA5\xE5\xBF\x97");
    chinese.userName = "\xE5\xBC\xA0\xE4\xB8\x89";
    model.setLogData({chinese});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(model, 0, 1).toString(), QString::fromUtf8("\xE5\xBC\xA0\xE4\xB8\x89"));
    EXPECT_EQ(cell(model, 0, 2).toString(), QString::fromUtf8("\xE6\x93\x8D\xE4\xBD\x9C\xE6\x97\xA5\xE5\xBF\x97"));

    model.setLogData({});
    EXPECT_EQ(model.rowCount(), 0);
}

struct PreviewCase {
    const char* name;
    const char* picture;
    const char* video;
    bool icon;
    QVariant capture;  // role 800
    QVariant clip;     // role 799
};

class ClientLogModelPreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(ClientLogModelPreview, OperationColumnCarriesCaptureOrClip) {
    const PreviewCase& c = GetParam();
    protocol::LogData log = logEntry("1", "Operation Log");
    log.pictureFileGUID = c.picture;
    log.videoFileGUID = c.video;
    CClientLogModel model;
    model.setLogData({log});

    const QVariant icon = cell(model, 0, 10, Role::PixmapClickRole);
    EXPECT_EQ(icon.isValid(), c.icon);
    if (c.icon) {
        EXPECT_FALSE(icon.value<QPixmap>().isNull());
    }
    EXPECT_EQ(cell(model, 0, 10, Role::PictureFileRole), c.capture);
    EXPECT_EQ(cell(model, 0, 10, Role::VideoFileRole), c.clip);
    EXPECT_FALSE(cell(model, 0, 10).isValid());
}

const PreviewCase kPreviewCases[] = {
    {"capture and clip: the capture wins", "P1", "V1", true, QVariant(QString("P1")), QVariant()},
    {"capture only", "P1", "", true, QVariant(QString("P1")), QVariant()},
    {"clip only", "", "V1", true, QVariant(), QVariant(QString("V1"))},
    {"neither", "", "", false, QVariant(), QVariant()},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClientLogModelPreview, ::testing::ValuesIn(kPreviewCases),
                         recordtest::rowName<PreviewCase>);

TEST(ClientLogModel, FilterIconsStayOffColumnsZeroAndTen) {
    CClientLogModel model;
    model.showFilterIcons();
    const QImage noFilter = iconAt(model, 1);
    ASSERT_FALSE(noFilter.isNull());
    for (int column = 1; column <= 9; ++column) {
        EXPECT_EQ(iconAt(model, column), noFilter) << column;
    }
    EXPECT_FALSE(header(model, 0, Role::HeaderFilterIconRole).isValid());
    EXPECT_FALSE(header(model, 10, Role::HeaderFilterIconRole).isValid());

    model.setFilterIcon(3, true);
    const QImage filtered = iconAt(model, 3);
    EXPECT_FALSE(filtered.isNull());
    EXPECT_NE(filtered, noFilter);
    model.setFilterIcon(3, false);
    EXPECT_EQ(iconAt(model, 3), noFilter);

    model.setFilterIcon(5, true);
    model.hideFilterIcons();
    for (int column = 1; column <= 9; ++column) {
        const QVariant icon = header(model, column, Role::HeaderFilterIconRole);
        EXPECT_TRUE(icon.isValid()) << column;
        EXPECT_TRUE(icon.value<QPixmap>().isNull()) << column;
    }
    EXPECT_FALSE(header(model, 10, Role::HeaderFilterIconRole).isValid());
}

TEST(ClientLogModel, ReadyRowsReplaceTheRowsInListOrder) {
    CClientLogModel model;
    model.setLogData({logEntry("old", "System Log")});

    QList<VexaGUIToolkit::CTreeViewItem*> items;
    for (const char* time : {"a", "b", "c"}) {
        auto* item = new VexaGUIToolkit::CTreeViewItem;
        item->setData(0, QString(time));
        item->setData(10, QString("pixmap"), Role::BackupPixmapRole);
        items << item;
    }
    model.setItems(items);

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, 0).toString(), "a");
    EXPECT_EQ(cell(model, 2, 0).toString(), "c");
    EXPECT_EQ(cell(model, 1, 10, Role::BackupPixmapRole).toString(), "pixmap");
    EXPECT_EQ(model.itemFromIndex(model.index(1, 0)), items[1]);

    model.setItems({});
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
