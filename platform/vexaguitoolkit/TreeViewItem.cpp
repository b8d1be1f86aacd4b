#include "vexaguitoolkit/TreeViewItem.h"

namespace VexaGUIToolkit {

namespace {
int storedRole(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }
}  // namespace

QVariant CTreeViewItem::data(int column, int role) const {
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size()) {
        return QVariant();
    }
    const auto& roles = m_columns[static_cast<size_t>(column)];
    const auto found = roles.find(storedRole(role));
    return found == roles.end() ? QVariant() : found->second;
}

void CTreeViewItem::setData(int column, const QVariant& value, int role) {
    if (column < 0) {
        return;
    }
    if (static_cast<size_t>(column) >= m_columns.size()) {
        m_columns.resize(static_cast<size_t>(column) + 1);
    }
    m_columns[static_cast<size_t>(column)][storedRole(role)] = value;
}

}  // namespace VexaGUIToolkit
