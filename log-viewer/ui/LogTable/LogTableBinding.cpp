#include "ui/LogTable/LogTableBinding.h"

#include <QCursor>

#include <utility>

#include "keel/Singleton.h"
#include "logdata/ClientLogModel.h"
#include "toolbelt/UserDataPath.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "vexaguitoolkit/TableViews.h"

namespace Log {

CLogTableBinding::CLogTableBinding(QWidget* window, VexaGUIToolkit::CTableView* view, CClientLogModel* model,
                                   LogTable table, const QString& headerName)
    : QObject(window), m_window(window), m_model(model), m_table(table)
{
    // No menu is connected to the table's own context-menu request, so none opens.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    VexaGUIToolkit::CHeaderView* header = view->GetHeaderView();
    header->SetRightClickMenu(true);
    header->SetApplyPath(
        QString::fromStdString(Keel::CSingleton<toolbelt::CUserDataPath>::Instance().componentPath()));
    header->SetHeaderName(QStringLiteral("LogServer/%1/%1/pHeader").arg(headerName));
    for (const LogColumnDeclaration& column : logColumns()) {
        view->setColumnWidth(column.column, column.width);
    }
}

void CLogTableBinding::setColumnValues(std::map<int, std::vector<std::string>> values)
{
    m_values = std::move(values);
}

void CLogTableBinding::clear()
{
    m_values.clear();
    qDeleteAll(m_popups);
    m_popups.clear();
}

void CLogTableBinding::openPopup(int column)
{
    const auto values = m_values.find(column);
    if (!hasValuePopup(column, m_table) || values == m_values.end()) {
        return;
    }
    CLogFilterWidget*& popup = m_popups[column];
    if (popup == nullptr) {
        popup = new CLogFilterWidget(column, m_window);
        // The search sends a ticked list as its filter: an empty one would filter nothing.
        popup->setConfirmNeedsAChoice(m_table == LogTable::Search);
        connect(popup, &CLogFilterWidget::SignalFilter, this, &CLogTableBinding::signalFilter);
    }
    popup->setItems(values->second);
    popup->showAt(QCursor::pos());
}

void CLogTableBinding::showFilterIconsForRows()
{
    if (m_model->rowCount() > 0) {
        m_model->showFilterIcons();
    } else {
        m_model->hideFilterIcons();
    }
}

template <class Texts>
bool CLogTableBinding::choice(int column, bool& reset, Texts& checked)
{
    CLogFilterWidget* popup = m_popups.value(column, nullptr);
    if (popup == nullptr || !hasValuePopup(column, m_table)) {
        return false;
    }
    popup->getChecked(reset, checked);
    if (reset) {
        // Like the table without the filter: every value ticked.
        popup->resetItems(m_values[column]);
    }
    m_model->setFilterIcon(column, !reset);
    return true;
}

void CLogTableBinding::showFilterInForce(int column, const std::vector<std::string>* filtered)
{
    if (CLogFilterWidget* popup = m_popups.value(column, nullptr)) {
        if (filtered != nullptr) {
            popup->checkOnly(*filtered);
        } else {
            popup->resetItems(m_values[column]);
        }
    }
    if (m_model->rowCount() > 0) {
        m_model->setFilterIcon(column, filtered != nullptr);
    }
}

bool CLogTableBinding::takeChoice(int column, bool& reset, QStringList& checked)
{
    return choice(column, reset, checked);
}

bool CLogTableBinding::takeChoice(int column, bool& reset, std::vector<std::string>& checked)
{
    return choice(column, reset, checked);
}

}  // namespace Log
