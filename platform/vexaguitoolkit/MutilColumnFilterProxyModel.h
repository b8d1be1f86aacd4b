#pragma once

#include <QRegExp>
#include <QSortFilterProxyModel>

namespace VexaGUIToolkit {

// A proxy that, besides QSortFilterProxyModel's own filter, keeps only the rows with a cell (any
// column, display text) that the custom filter matches; an empty custom filter keeps every row.
// GUI thread.
class CMutilColumnFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CMutilColumnFilterProxyModel(QObject* parent = nullptr);

    // Replaces the custom filter and filters the rows again.
    void SetCoustomFilter(const QRegExp& filter);
    QRegExp coustomFilter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QRegExp m_filter;
};

}  // namespace VexaGUIToolkit
