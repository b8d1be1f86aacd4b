#pragma once

#include <QVariant>

#include <map>
#include <vector>

namespace VexaGUIToolkit {

// One row of a CTreeViewModel: a value per column and item-data role. Fill it before handing it
// to the model, or change it through the model's setData so that views hear of it.
class CTreeViewItem {
public:
    CTreeViewItem() = default;

    // The value under role in column; invalid when none was set. Qt::EditRole is Qt::DisplayRole.
    QVariant data(int column, int role = Qt::DisplayRole) const;
    void setData(int column, const QVariant& value, int role = Qt::DisplayRole);

private:
    std::vector<std::map<int, QVariant>> m_columns;
};

}  // namespace VexaGUIToolkit
