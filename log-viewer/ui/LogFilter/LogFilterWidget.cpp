#include "ui/LogFilter/LogFilterWidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHeaderView>
#include <QSpacerItem>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ui/Widgets/FormParts.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/TableViews.h"

namespace Log {
namespace {

const char kFilterFormClass[] = "CLogFilterWidgetClass";
constexpr int kPopupWidth = 200;

}  // namespace

CLogFilterWidget::CLogFilterWidget(int column, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_column(column)
{
    setupUi();
    m_pTreeView->setColumnCount(1);
    m_pTreeView->setHorizontalHeaderLabels({tr("All")});
    m_pTreeView->SetHeaderCheckable(true);
    m_pTreeView->SetHeaderChecked(false);
    m_pTreeView->setShowGrid(false);
    connect(m_pBtnConfirm, &QPushButton::clicked, this, &CLogFilterWidget::onConfirmBtnClicked);
    connect(m_pCancleSelect, &QPushButton::clicked, this, &CLogFilterWidget::onCancelSelect);
    connect(m_pTreeView, &VexaGUIToolkit::CTableWidget::SignalAnyCheckedChanged, this,
            &CLogFilterWidget::updateConfirm);
    setFixedWidth(kPopupWidth);
}

void CLogFilterWidget::setConfirmNeedsAChoice(bool needs)
{
    m_needsChoice = needs;
    updateConfirm();
}

void CLogFilterWidget::updateConfirm()
{
    m_pBtnConfirm->setEnabled(!m_needsChoice || m_pTreeView->AnyChecked());
}

void CLogFilterWidget::setupUi()
{
    nameForm(this, kFilterFormClass);
    resize(255, 647);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(0);

    gridLayout = formLayout<QGridLayout>(this, "gridLayout", QMargins(), 0);
    contentWidget = formWidget<QWidget>(this, "contentWidget");
    gridLayout_2 = new QGridLayout(contentWidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));

    m_pTreeView = formWidget<VexaGUIToolkit::CTableWidget>(contentWidget, "m_pTreeView");
    m_pTreeView->setFrameShape(QFrame::NoFrame);
    m_pTreeView->setLineWidth(0);
    gridLayout_2->addWidget(m_pTreeView, 0, 0, 1, 3);

    m_pBtnConfirm = formWidget<VexaGUIToolkit::CCommandButton>(contentWidget, "m_pBtnConfirm");
    m_pBtnConfirm->setMinimumSize(160, 30);
    gridLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    gridLayout_2->addWidget(m_pBtnConfirm, 1, 1);
    gridLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);

    m_pCancleSelect = formWidget<VexaGUIToolkit::CSecondaryButton>(contentWidget, "m_pCancleSelect");
    m_pCancleSelect->setMinimumSize(160, 30);
    gridLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    gridLayout_2->addWidget(m_pCancleSelect, 2, 1);
    gridLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);

    gridLayout->addWidget(contentWidget, 0, 0);
    retranslateUi();
}

void CLogFilterWidget::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate(kFilterFormClass, "Frame"));
    m_pBtnConfirm->setText(QCoreApplication::translate(kFilterFormClass, "Confirm"));
    m_pCancleSelect->setText(QCoreApplication::translate(kFilterFormClass, "Reset"));
}

void CLogFilterWidget::onConfirmBtnClicked()
{
    if (!m_pBtnConfirm->isEnabled()) {
        return;
    }
    m_reset = false;
    emit SignalFilter(m_column);
    hide();
}

void CLogFilterWidget::onCancelSelect()
{
    m_reset = true;
    emit SignalFilter(m_column);
    hide();
}

void CLogFilterWidget::getChecked(bool& reset, QStringList& checked) const
{
    checked.clear();
    for (int row = 0; row < m_pTreeView->rowCount(); ++row) {
        const QTableWidgetItem* cell = m_pTreeView->item(row, 0);
        if (cell != nullptr && cell->checkState() == Qt::Checked) {
            checked << cell->text();
        }
    }
    reset = m_reset;
}

void CLogFilterWidget::getChecked(bool& reset, std::vector<std::string>& checked) const
{
    QStringList texts;
    getChecked(reset, texts);
    checked.clear();
    for (const QString& text : texts) {
        checked.push_back(text.toStdString());
    }
}

void CLogFilterWidget::setItems(const std::vector<std::string>& values)
{
    fill(values, false);
}

void CLogFilterWidget::resetItems(const std::vector<std::string>& values)
{
    fill(values, true);
}

void CLogFilterWidget::checkOnly(const std::vector<std::string>& values)
{
    const std::unordered_set<std::string> checked(values.begin(), values.end());
    m_pTreeView->BeginFill();
    for (int row = 0; row < m_pTreeView->rowCount(); ++row) {
        QTableWidgetItem* cell = m_pTreeView->item(row, 0);
        if (cell != nullptr) {
            cell->setCheckState(checked.count(cell->text().toStdString()) > 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_pTreeView->EndFill();
}

void CLogFilterWidget::fill(const std::vector<std::string>& values, bool checkAll)
{
    // The kept rows and the new values are laid out once and set in one pass; the header's
    // "All" tick follows once at the end. The sets hold views of the texts, not copies.
    const int existing = m_pTreeView->rowCount();
    std::vector<std::string> existingTexts;
    existingTexts.reserve(static_cast<size_t>(existing));  // never moves, so views of it stay valid
    std::unordered_set<std::string_view> wanted;
    if (existing > 0) {
        wanted.reserve(values.size());
        wanted.insert(values.begin(), values.end());
    }
    std::unordered_set<std::string_view> shown;
    shown.reserve(values.size() + static_cast<size_t>(existing));
    std::vector<std::pair<QString, Qt::CheckState>> rows;
    rows.reserve(values.size());
    bool unchanged = true;
    for (int row = 0; row < existing; ++row) {
        const QTableWidgetItem* cell = m_pTreeView->item(row, 0);
        const QString text = cell == nullptr ? QString() : cell->text();
        existingTexts.push_back(text.toStdString());
        const std::string_view key = existingTexts.back();
        if (cell == nullptr || wanted.count(key) == 0 || !shown.insert(key).second) {
            unchanged = false;
            continue;
        }
        const Qt::CheckState state = cell->checkState();
        unchanged = unchanged && (!checkAll || state == Qt::Checked);
        rows.emplace_back(text, checkAll ? Qt::Checked : state);
    }
    for (const std::string& value : values) {
        if (!value.empty() && shown.insert(value).second) {
            rows.emplace_back(QString::fromStdString(value), Qt::Checked);
            unchanged = false;
        }
    }
    if (unchanged) {
        return;
    }
    m_pTreeView->BeginFill();
    m_pTreeView->setRowCount(0);
    m_pTreeView->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        auto* cell = new QTableWidgetItem(rows[row].first);
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        cell->setCheckState(rows[row].second);
        m_pTreeView->setItem(row, 0, cell);
    }
    m_pTreeView->EndFill();
}

void CLogFilterWidget::showAt(const QPoint& globalPos)
{
    // The whole popup stays on the screen under the point, inside its available area: it opens
    // to the left of or above the point where it would run off the right or the bottom edge, and
    // is no taller than the area.
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    QPoint position = globalPos;
    if (screen != nullptr && height() > screen->availableGeometry().height()) {
        resize(width(), screen->availableGeometry().height());  // the list scrolls instead
    }
    const QSize size = frameGeometry().size();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        if (position.x() + size.width() > area.right() + 1) {
            position.rx() -= size.width();
        }
        if (position.y() + size.height() > area.bottom() + 1) {
            position.ry() -= size.height();
        }
        position.setX(std::max(area.left(), std::min(position.x(), area.right() + 1 - size.width())));
        position.setY(std::max(area.top(), std::min(position.y(), area.bottom() + 1 - size.height())));
    }
    move(position);
    show();
}

}  // namespace Log
