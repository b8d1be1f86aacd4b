#pragma once

#include <QAbstractProxyModel>
#include <QList>

namespace Log {

// The pages of a log table: page n shows the rows [(n - 1) * pageSize, n * pageSize) of its flat
// source, the filter proxy, so a page keeps the proxy's sort and filter and turning a page costs
// nothing per row of the source. The page number stays between 1 and the page count. Changes of
// the source's rows or layout are taken up once control is back in the event loop (the page
// number is clamped again, the view asks again for the few rows it shows; rowCount and the cells
// follow the source at once); refresh does the same at once. A change of cells inside the page is
// passed on. Headers, sorting and flags are the source's. The window binds its view and its pager
// to it. GUI thread only.
class CLogPageModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit CLogPageModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    // Rows a page (at least 1); shows the page the current number names then.
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    // The page shown, from 1.
    int pageNo() const { return m_pageNo; }
    // The pages of the source's rows; 1 for none.
    int pageCount() const;
    // The first source row of the page shown.
    int firstRow() const { return (m_pageNo - 1) * m_pageSize; }

    // Shows page pageNo, or the nearest that exists.
    void setPage(int pageNo);
    void nextPage() { setPage(m_pageNo + 1); }
    void previousPage() { setPage(m_pageNo - 1); }
    // Shows the current page again after the source's rows have changed.
    void refresh() { setPage(m_pageNo); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The page shown or the page count changed (also when a page was shown again).
    void pageChanged(int pageNo, int pageCount);

private slots:
    void resetLater();
    void resetPage();

private:
    void passDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    int m_pageSize = 100;
    int m_pageNo = 1;
    bool m_resetPending = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace Log
