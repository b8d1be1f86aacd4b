#include "vexaguitoolkit/TreeViewModel.h"

#include <QtGlobal>

// The toolkit's icons (":/VexaGUIToolkit/...") live in this static library; registering them
// needs a call from code that is linked in, so every model makes sure of it.
static void registerToolkitResources() { Q_INIT_RESOURCE(vexaguitoolkit); }

namespace VexaGUIToolkit {

CTreeViewModel::CTreeViewModel(QObject* parent) : QAbstractItemModel(parent) {
    static const bool registered = (registerToolkitResources(), true);
    (void)registered;
}

CTreeViewModel::~CTreeViewModel() = default;

void CTreeViewModel::setColumnCount(int count) {
    const int current = columnCount();
    count = qMax(count, 0);
    if (count > current) {
        beginInsertColumns(QModelIndex(), current, count - 1);
        m_headers.resize(static_cast<size_t>(count));
        endInsertColumns();
    } else if (count < current) {
        beginRemoveColumns(QModelIndex(), count, current - 1);
        m_headers.resize(static_cast<size_t>(count));
        endRemoveColumns();
    }
}

void CTreeViewModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CTreeViewModel::ResetRows(const QList<CTreeViewItem*>& items) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(static_cast<size_t>(items.size()));
    for (CTreeViewItem* item : items) {
        if (item != nullptr) {
            m_rows.emplace_back(item);
        }
    }
    endResetModel();
}

bool CTreeViewModel::insertRow(CTreeViewItem* item, int row, const QModelIndex& parent) {
    if (item == nullptr || parent.isValid() || row < 0 || row > rowCount()) {
        return false;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::unique_ptr<CTreeViewItem>(item));
    endInsertRows();
    return true;
}

CTreeViewItem* CTreeViewModel::itemFromIndex(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    return m_rows[static_cast<size_t>(index.row())].get();
}

QModelIndex CTreeViewModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex CTreeViewModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CTreeViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CTreeViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant CTreeViewModel::data(const QModelIndex& index, int role) const {
    const CTreeViewItem* item = itemFromIndex(index);
    return item == nullptr ? QVariant() : item->data(index.column(), role);
}

bool CTreeViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    CTreeViewItem* item = itemFromIndex(index);
    if (item == nullptr) {
        return false;
    }
    item->setData(index.column(), value, role);
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags CTreeViewModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant CTreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QVariant();
    }
    const auto& roles = m_headers[static_cast<size_t>(section)];
    const auto found = roles.find(role == Qt::EditRole ? Qt::DisplayRole : role);
    return found == roles.end() ? QVariant() : found->second;
}

bool CTreeViewModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return false;
    }
    m_headers[static_cast<size_t>(section)][role == Qt::EditRole ? Qt::DisplayRole : role] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

}  // namespace VexaGUIToolkit
