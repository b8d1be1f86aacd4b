#pragma once

#include "logdata/LogColumns.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

class QWidget;

namespace VexaGUIToolkit {
class CTableView;
}

namespace Log {

class CClientLogModel;
class CLogFilterWidget;

// What both log windows do with their log table, done once: the view's header (its right-click
// menu of columns and the name under which the client keeps its layout), each column's width from
// the column declaration, and the value popups of the columns that the declaration gives a popup
// in the window's table, each with its header's filter icon. The window keeps the values the
// popups offer here, opens a popup from its header slot, hears of a popup's button through
// signalFilter and then takes the popup's choice. GUI thread.
class CLogTableBinding : public QObject {
    Q_OBJECT
public:
    // window: the popups' parent; headerName: the window's part of the header's name in the
    // client's settings ("LogServer/<name>/<name>/pHeader").
    CLogTableBinding(QWidget* window, VexaGUIToolkit::CTableView* view, CClientLogModel* model, LogTable table,
                     const QString& headerName);

    // Replaces the values the popups offer, per column (a column without values opens no popup).
    void setColumnValues(std::map<int, std::vector<std::string>> values);
    const std::map<int, std::vector<std::string>>& columnValues() const { return m_values; }
    // Forgets the values and deletes every popup.
    void clear();

    // The column's popup; null before it first opened.
    CLogFilterWidget* popup(int column) const { return m_popups.value(column, nullptr); }
    // Opens column's popup at the mouse cursor, brought in line with the column's values; nothing
    // for a column without a popup in this table or without values.
    void openPopup(int column);
    // The choice made in column's popup: the checked texts, and whether it was a reset. A reset
    // ticks every value of the column again and the header shows no filter; a confirm shows the
    // filter. False (nothing changed) for a column without a popup.
    bool takeChoice(int column, bool& reset, QStringList& checked);
    bool takeChoice(int column, bool& reset, std::vector<std::string>& checked);
    // The column's filter in force after a choice that was not applied: its popup ticks the
    // values of that filter (every value when filtered is null) and its header shows whether
    // there is one.
    void showFilterInForce(int column, const std::vector<std::string>* filtered);

    // After new rows: the header's filter icons on (no filter) when the table has rows, off when
    // it has none.
    void showFilterIconsForRows();

signals:
    // A button of column's popup was pressed.
    void signalFilter(int column);

private:
    template <class Texts>
    bool choice(int column, bool& reset, Texts& checked);

    QWidget* m_window;
    CClientLogModel* m_model;
    LogTable m_table;
    std::map<int, std::vector<std::string>> m_values;
    QMap<int, CLogFilterWidget*> m_popups;
};

}  // namespace Log
