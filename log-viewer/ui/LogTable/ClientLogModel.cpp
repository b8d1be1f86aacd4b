#include "ui/LogTable/ClientLogModel.h"

#include "vexaguitoolkit/ItemDataRole.h"

#include <QPixmap>
#include <QString>

namespace Log {

namespace {

const char* const kHeaderKeys[CClientLogModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "OperationTime"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "UserName"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "LogType"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "LogDescription"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "DeviceName"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "DeviceType"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "GroupName"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "ObjectName"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "ObjectType"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "DetailInfo"),
    QT_TRANSLATE_NOOP("Log::CClientLogModel", "Operation"),
};

// The width of each column in both windows, wide enough for a whole "yyyy-MM-dd hh:mm:ss" time.
const int kColumnWidths[CClientLogModel::ColumnCount] = {180, 130, 130, 230, 150, 150, 150, 150, 150, 130, 130};

const char* const kPreviewIcon = ":/VexaGUIToolkit/Icon/Images/Icon/Preview.png";
const char* const kNoFilterIcon = ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg";
const char* const kFilterIcon = ":/VexaGUIToolkit/Tree/Images/Tree/filter.svg";

constexpr int kFirstFilterColumn = CClientLogModel::UserNameColumn;
constexpr int kLastFilterColumn = CClientLogModel::DetailInfoColumn;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

int CClientLogModel::columnWidth(int column) {
    return column >= 0 && column < ColumnCount ? kColumnWidths[column] : 0;
}

CClientLogModel::CClientLogModel(QObject* parent) : CTreeViewModel(parent) {
    setColumnCount(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column) {
        setHeaderData(column, Qt::Horizontal, tr(kHeaderKeys[column]), Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter),
                      Qt::TextAlignmentRole);
    }
    setHeaderData(OperationTimeColumn, Qt::Horizontal, 1u, VexaGUIToolkit::HeaderLockedRole);
    setHeaderData(OperationTimeColumn, Qt::Horizontal, 1u, VexaGUIToolkit::HeaderAlwaysShownRole);
}

void CClientLogModel::setLogData(const std::vector<protocol::LogData>& logs) {
    QList<VexaGUIToolkit::CTreeViewItem*> rows;
    rows.reserve(static_cast<int>(logs.size()));
    for (const protocol::LogData& log : logs) {
        auto* item = new VexaGUIToolkit::CTreeViewItem;
        const std::string* cells[] = {&log.time,        &log.userName,    &log.mainType,
                                      &log.logType,     &log.deviceName,  &log.deviceCategory,
                                      &log.groupName,   &log.elementName, &log.elementType,
                                      &log.detailInfo};
        for (int column = 0; column < OperationColumn; ++column) {
            item->setData(column, text(*cells[column]), Qt::DisplayRole);
        }
        if (!log.pictureFileGUID.empty()) {
            item->setData(OperationColumn, QPixmap(kPreviewIcon), VexaGUIToolkit::PixmapClickRole);
            item->setData(OperationColumn, text(log.pictureFileGUID), VexaGUIToolkit::PictureFileRole);
        } else if (!log.videoFileGUID.empty()) {
            item->setData(OperationColumn, QPixmap(kPreviewIcon), VexaGUIToolkit::PixmapClickRole);
            item->setData(OperationColumn, text(log.videoFileGUID), VexaGUIToolkit::VideoFileRole);
        }
        rows.append(item);
    }
    ResetRows(rows);
}

void CClientLogModel::setItems(const QList<VexaGUIToolkit::CTreeViewItem*>& items) {
    ResetRows(items);
}

void CClientLogModel::showFilterIcons() {
    for (int column = kFirstFilterColumn; column <= kLastFilterColumn; ++column) {
        setFilterIcon(column, false);
    }
}

void CClientLogModel::hideFilterIcons() {
    for (int column = kFirstFilterColumn; column <= kLastFilterColumn; ++column) {
        setHeaderData(column, Qt::Horizontal, QPixmap(QString()), VexaGUIToolkit::HeaderFilterIconRole);
    }
}

void CClientLogModel::setFilterIcon(int column, bool filtered) {
    setHeaderData(column, Qt::Horizontal, QPixmap(filtered ? kFilterIcon : kNoFilterIcon),
                  VexaGUIToolkit::HeaderFilterIconRole);
}

}  // namespace Log
