#include "logdata/ClientLogModel.h"

#include "vexaguitoolkit/ItemDataRole.h"

#include <QPixmap>
#include <QString>

namespace Log {

namespace {

const char* const kPreviewIcon = ":/VexaGUIToolkit/Icon/Images/Icon/Preview.png";
const char* const kNoFilterIcon = ":/VexaGUIToolkit/Tree/Images/Tree/NoFilter.svg";
const char* const kFilterIcon = ":/VexaGUIToolkit/Tree/Images/Tree/filter.svg";

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

CClientLogModel::CClientLogModel(QObject* parent) : CTreeViewModel(parent) {
    setColumnCount(ColumnCount);
    for (const LogColumnDeclaration& declaration : logColumns()) {
        const int column = declaration.column;
        setHeaderData(column, Qt::Horizontal, tr(declaration.headerKey), Qt::DisplayRole);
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
        for (const LogColumnDeclaration& declaration : logColumns()) {
            if (declaration.value != nullptr) {
                item->setData(declaration.column, text(log.*declaration.value), Qt::DisplayRole);
            }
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
    for (const LogColumnDeclaration& declaration : logColumns()) {
        if (declaration.condition != nullptr) {
            setFilterIcon(declaration.column, false);
        }
    }
}

void CClientLogModel::hideFilterIcons() {
    for (const LogColumnDeclaration& declaration : logColumns()) {
        if (declaration.condition != nullptr) {
            setHeaderData(declaration.column, Qt::Horizontal, QPixmap(QString()),
                          VexaGUIToolkit::HeaderFilterIconRole);
        }
    }
}

void CClientLogModel::setFilterIcon(int column, bool filtered) {
    setHeaderData(column, Qt::Horizontal, QPixmap(filtered ? kFilterIcon : kNoFilterIcon),
                  VexaGUIToolkit::HeaderFilterIconRole);
}

}  // namespace Log
