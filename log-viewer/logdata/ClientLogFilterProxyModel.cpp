#include "logdata/ClientLogFilterProxyModel.h"

#include "vexaguitoolkit/ItemDataRole.h"

namespace Log {

CClientLogFilterProxyModel::CClientLogFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(false);
}

void CClientLogFilterProxyModel::setKeyword(const QString& keyword) {
    m_keyword = keyword;
    m_keywordMode = 1;
    applyFilter();
}

void CClientLogFilterProxyModel::setConditions(const QMap<int, QStringList>& conditions) {
    m_conditions = conditions;
    m_keywordMode = 0;
    applyFilter();
}

void CClientLogFilterProxyModel::applyFilter() {
    // The rows are filtered again in one pass: the row mapping is dropped first and rebuilt on the
    // next question, where changing a setting on a live mapping updates it range by range, each
    // range costing a pass over all rows (minutes on 100,000 rows with many ranges).
    invalidate();
    if (filterKeyColumn() != -1) {
        setFilterKeyColumn(-1);
    }
    if (filterRole() != Qt::DisplayRole) {
        setFilterRole(Qt::DisplayRole);
    }
}

bool CClientLogFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QAbstractItemModel* source = sourceModel();
    if (source == nullptr) {
        return true;
    }
    if (filterKeyColumn() != -1) {
        const QVariant mark =
            source->index(sourceRow, 0, sourceParent).data(VexaGUIToolkit::RowFilteredOutRole);
        return !mark.isValid() || mark.toString().isEmpty();
    }
    const int columns = source->columnCount(sourceParent);
    const auto cellText = [&](int column) {
        return source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
    };
    if (m_keywordMode == 1) {
        if (m_keyword.isEmpty()) {
            return true;
        }
        for (int column = 0; column < columns; ++column) {
            if (cellText(column).contains(m_keyword, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }
    for (auto condition = m_conditions.cbegin(); condition != m_conditions.cend(); ++condition) {
        const QString cell = cellText(condition.key());
        if (cell.isEmpty() || !condition.value().contains(cell, Qt::CaseSensitive)) {
            return false;
        }
    }
    return true;
}

}  // namespace Log
