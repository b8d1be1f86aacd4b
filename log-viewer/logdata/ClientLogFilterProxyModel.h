#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QMap>

namespace Log {

// Filters the rows of a log table locally, by a keyword or by the values chosen for columns; the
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
    // Keeps the rows whose cell in each listed column is non-empty and equal to one of the
    // column's texts (letter case counting); no column listed keeps every row, a column with an
    // empty list none. A column not listed does not filter.
    void setConditions(const QMap<int, QStringList>& conditions);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Switches to the filter just stored and filters the rows again.
    void applyFilter();

    int m_keywordMode = 0;  // 1: the keyword applies; 0: the value lists apply
    QString m_keyword;
    QMap<int, QStringList> m_conditions;
};

}  // namespace Log
