#include "vexaguitoolkit/MutilColumnFilterProxyModel.h"

namespace VexaGUIToolkit {

CMutilColumnFilterProxyModel::CMutilColumnFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void CMutilColumnFilterProxyModel::SetCoustomFilter(const QRegExp& filter)
{
    m_filter = filter;
    invalidateFilter();
}

bool CMutilColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        return false;
    }
    if (m_filter.isEmpty()) {
        return true;
    }
    const QAbstractItemModel* model = sourceModel();
    for (int column = 0; column < model->columnCount(sourceParent); ++column) {
        const QString text = model->index(sourceRow, column, sourceParent).data().toString();
        if (m_filter.indexIn(text) >= 0) {
            return true;
        }
    }
    return false;
}

}  // namespace VexaGUIToolkit
