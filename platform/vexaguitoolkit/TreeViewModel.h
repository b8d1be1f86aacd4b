#pragma once

#include "vexaguitoolkit/TreeViewItem.h"

#include <QAbstractItemModel>
#include <QList>

#include <map>
#include <memory>
#include <vector>

namespace VexaGUIToolkit {

// The toolkit's item model: rows of CTreeViewItem under the root, a fixed number of columns and
// horizontal headers that hold a value per item-data role. The log viewer's tables put every row
// under the root, and so does this model. GUI thread only, like every Qt model.
class CTreeViewModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CTreeViewModel(QObject* parent = nullptr);
    ~CTreeViewModel() override;

    // The number of columns (and header sections).
    void setColumnCount(int count);
    // Removes and frees every row; the headers stay.
    void Clear();
    // Replaces every row by items (null ones skipped), taken over, in one reset: views and
    // proxies hear of it once, however many rows come.
    void ResetRows(const QList<CTreeViewItem*>& items);
    // Takes item over and puts it at row under the root (parent must be the root, and row at most
    // rowCount()). False, leaving item to the caller, when item is null or the place is not one.
    bool insertRow(CTreeViewItem* item, int row, const QModelIndex& parent = QModelIndex());
    using QAbstractItemModel::insertRow;
    // The row of index, or null for the root and indexes of other models.
    CTreeViewItem* itemFromIndex(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    std::vector<std::unique_ptr<CTreeViewItem>> m_rows;
    std::vector<std::map<int, QVariant>> m_headers;  // one per column
};

}  // namespace VexaGUIToolkit
