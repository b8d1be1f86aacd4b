#include "logdata/LogPageModel.h"

#include <algorithm>

namespace Log {

CLogPageModel::CLogPageModel(QObject* parent) : QAbstractProxyModel(parent) {}

void CLogPageModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    for (const QMetaObject::Connection& connection : m_connections) {
        disconnect(connection);
    }
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source != nullptr) {
        // A filter run removes and inserts rows in many small steps, and a filter or a sort may
        // change the layout more than once: the page is reset once, after the last of them, and
        // asks nothing of the source in between.
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, &CLogPageModel::resetLater)
                      << connect(source, &QAbstractItemModel::dataChanged, this, &CLogPageModel::passDataChanged)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged);
    }
    m_pageNo = 1;
    endResetModel();
    emit pageChanged(m_pageNo, pageCount());
}

void CLogPageModel::setPageSize(int rows) {
    m_pageSize = std::max(1, rows);
    refresh();
}

int CLogPageModel::pageCount() const {
    const int rows = sourceModel() == nullptr ? 0 : sourceModel()->rowCount();
    return std::max(1, (rows + m_pageSize - 1) / m_pageSize);
}

void CLogPageModel::setPage(int pageNo) {
    m_resetPending = false;
    beginResetModel();
    const int count = pageCount();
    m_pageNo = std::min(std::max(1, pageNo), count);
    endResetModel();
    emit pageChanged(m_pageNo, count);
}

void CLogPageModel::resetLater() {
    if (!m_resetPending) {
        m_resetPending = true;
        QMetaObject::invokeMethod(this, &CLogPageModel::resetPage, Qt::QueuedConnection);
    }
}

void CLogPageModel::resetPage() {
    // A refresh since the change has shown the page already.
    if (m_resetPending) {
        refresh();
    }
}

void CLogPageModel::passDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles) {
    const int first = std::max(topLeft.row(), firstRow());
    const int last = std::min(bottomRight.row(), firstRow() + rowCount() - 1);
    if (first > last) {
        return;
    }
    emit dataChanged(index(first - firstRow(), topLeft.column()), index(last - firstRow(), bottomRight.column()),
                     roles);
}

QModelIndex CLogPageModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex CLogPageModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CLogPageModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || sourceModel() == nullptr) {
        return 0;
    }
    return std::max(0, std::min(m_pageSize, sourceModel()->rowCount() - firstRow()));
}

int CLogPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || sourceModel() == nullptr ? 0 : sourceModel()->columnCount();
}

QModelIndex CLogPageModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || sourceModel() == nullptr) {
        return QModelIndex();
    }
    return sourceModel()->index(firstRow() + proxyIndex.row(), proxyIndex.column());
}

QModelIndex CLogPageModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) {
        return QModelIndex();
    }
    return index(sourceIndex.row() - firstRow(), sourceIndex.column());
}

QVariant CLogPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (sourceModel() == nullptr) {
        return QVariant();
    }
    return sourceModel()->headerData(orientation == Qt::Vertical ? section + firstRow() : section, orientation,
                                     role);
}

}  // namespace Log
