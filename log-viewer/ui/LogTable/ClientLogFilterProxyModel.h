#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Log {

// Filters the rows of a log table locally, by a keyword or by lists of chosen cell values; the
// last setter called decides which. Setting a filter key column other than -1 (the inherited
// setFilterKeyColumn) switches both off until the next setter call: then only rows whose
// column 0 carries a non-empty VexaGUIToolkit::RowFilteredOutRole text are hidden. Re-filters
// only when a setter is called (no dynamic filtering) and adds no sort order. GUI thread only.
class CClientLogFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CClientLogFilterProxyModel(QObject* parent = nullptr);

    // Keeps the rows with a cell that contains keyword, ignoring letter case; an empty keyword
    // keeps every row.
    void setKeyword(const QString& keyword);
    // Keeps the rows that have, for each list, a non-empty cell (in any column) equal to one of
    // the list's texts; no list keeps every row, an empty list none.
    void setConditions(const QVector<QStringList>& conditions);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Switches to the filter just stored and filters the rows again.
    void applyFilter();

    int m_keywordMode = 0;  // 1: the keyword applies; 0: the value lists apply
    QString m_keyword;
    QVector<QStringList> m_conditions;
};

}  // namespace Log
