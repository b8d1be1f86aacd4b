#include "vexaguitoolkit/TableViews.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace VexaGUIToolkit {
namespace {

constexpr int kIconSize = 16;
constexpr int kIconMargin = 4;
constexpr int kCheckBoxSize = 14;
const int kPageSizes[] = {50, 100, 200, 500};
constexpr int kDefaultPageSize = 100;

QPixmap headerIcon(const QAbstractItemModel* model, int section, Qt::Orientation orientation)
{
    if (model == nullptr) {
        return QPixmap();
    }
    return model->headerData(section, orientation, HeaderFilterIconRole).value<QPixmap>();
}

// Draws the pixmap of a cell's PixmapClickRole in the middle of the cell.
class PixmapDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QPixmap pixmap = index.data(PixmapClickRole).value<QPixmap>();
        if (pixmap.isNull()) {
            return;
        }
        const QSize size = pixmap.size().scaled(kIconSize, kIconSize, Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(option.rect.center());
        painter->drawPixmap(target, pixmap);
    }
};

QPushButton* pagerButton(const char* text, const char* name, QWidget* bar)
{
    auto* button = new QPushButton(QString::fromLatin1(text), bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(28, 24);
    button->setAutoDefault(false);
    bar->layout()->addWidget(button);
    return button;
}

}  // namespace

CPagerBar::CPagerBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pagerBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addStretch();
    m_first = pagerButton("|<", "pagerFirst", this);
    m_previous = pagerButton("<", "pagerPrevious", this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("pagerLabel"));
    layout->addWidget(m_label);
    m_next = pagerButton(">", "pagerNext", this);
    m_last = pagerButton(">|", "pagerLast", this);
    m_pageEdit = new QLineEdit(this);
    m_pageEdit->setObjectName(QStringLiteral("pagerPageEdit"));
    m_pageEdit->setFixedSize(64, 24);
    // Any page number may be typed: one past the last is answered with SignalPageBeyondLast.
    m_pageEdit->setValidator(new QIntValidator(1, kMostTypedPage, m_pageEdit));
    layout->addWidget(m_pageEdit);
    m_go = pagerButton("Go", "pagerGo", this);
    m_go->setFixedWidth(36);

    connect(m_first, &QPushButton::clicked, this, [this] { ask(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { ask(std::min(m_pageNo - 1, m_pageCount)); });
    connect(m_next, &QPushButton::clicked, this, [this] { ask(m_pageNo + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { ask(m_pageCount); });
    connect(m_go, &QPushButton::clicked, this, &CPagerBar::askTyped);
    connect(m_pageEdit, &QLineEdit::returnPressed, this, &CPagerBar::askTyped);
    SetPageInfo(1, 1, 0);
}

void CPagerBar::SetPageInfo(int pageNo, int pageCount, int total)
{
    m_pageCount = std::max(1, pageCount);
    m_pageNo = std::max(1, pageNo);
    m_total = std::max(0, total);
    m_label->setText(QStringLiteral("%1/%2 (%3)").arg(m_pageNo).arg(m_pageCount).arg(m_total));
    refresh();
}

void CPagerBar::SetBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void CPagerBar::refresh()
{
    const bool free = !m_busy;
    m_first->setEnabled(free && m_pageNo > 1);
    m_previous->setEnabled(free && m_pageNo > 1);
    m_next->setEnabled(free && m_pageNo < m_pageCount);
    m_last->setEnabled(free && m_pageNo != m_pageCount);
    m_pageEdit->setEnabled(free && m_pageCount > 1);
    m_go->setEnabled(free && m_pageCount > 1);
}

void CPagerBar::ask(int pageNo)
{
    if (m_busy || pageNo < 1 || pageNo > m_pageCount || pageNo == m_pageNo) {
        return;
    }
    emit SignalPageAsked(pageNo);
}

void CPagerBar::askTyped()
{
    bool number = false;
    const int pageNo = m_pageEdit->text().trimmed().toInt(&number);
    if (!number) {
        return;
    }
    m_pageEdit->clear();
    if (pageNo > m_pageCount && !m_busy) {
        emit SignalPageBeyondLast(pageNo, m_pageCount);
        return;
    }
    ask(pageNo);
}

// ---- CDecoratedHeaderView ----------------------------------------------------------------------

CDecoratedHeaderView::CDecoratedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setStretchLastSection(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CDecoratedHeaderView::paintSectionAround(QPainter* painter, const QRect& rect, int logicalIndex,
                                              const QPixmap& leading, int right) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        option.sortIndicator =
            sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    }
    const int visual = visualIndex(logicalIndex);
    option.position = count() == 1                ? QStyleOptionHeader::OnlyOneSection
                      : visual == 0               ? QStyleOptionHeader::Beginning
                      : visual == count() - 1     ? QStyleOptionHeader::End
                                                  : QStyleOptionHeader::Middle;
    if (!leading.isNull()) {
        // The style draws the leading picture as the section's icon and puts the label after it.
        option.icon = QIcon(leading);
        option.iconAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    // The background spans the whole section; the label and the sort arrow keep out of the
    // `right` pixels, so a picture drawn there never covers the arrow.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeader inner = option;
    inner.rect = rect.adjusted(0, 0, -right, 0);
    const QRect arrow = option.sortIndicator == QStyleOptionHeader::None
                            ? QRect()
                            : style()->subElementRect(QStyle::SE_HeaderArrow, &inner, this);
    int reserved = right + (arrow.isValid() ? arrow.width() + kIconMargin : 0);
    if (!leading.isNull()) {
        reserved += leading.width() + kIconMargin;
    }
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    const QString text = model() == nullptr ? QString() : model()->headerData(logicalIndex, orientation()).toString();
    inner.text = fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, rect.width() - reserved - 2 * margin));
    inner.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &inner, this);
    style()->drawControl(QStyle::CE_HeaderLabel, &inner, painter, this);
    if (arrow.isValid()) {
        QStyleOptionHeader indicator = option;
        indicator.rect = arrow;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &indicator, painter, this);
    }
    // The style may leave the painter changed (a style sheet's section does).
    painter->restore();
}

// ---- CHeaderView ------------------------------------------------------------------------------

CHeaderView::CHeaderView(QWidget* parent) : CDecoratedHeaderView(parent)
{
    setHighlightSections(false);
}

void CHeaderView::SetRightClickMenu(bool enabled) { m_rightClickMenu = enabled; }
void CHeaderView::SetApplyPath(const QString& path) { m_applyPath = path; }
void CHeaderView::SetHeaderName(const QString& name) { m_headerName = name; }

QRect CHeaderView::filterIconRect(int logicalIndex) const
{
    if (headerIcon(model(), logicalIndex, orientation()).isNull() || isSectionHidden(logicalIndex)) {
        return QRect();
    }
    const int right = sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex);
    return QRect(right - kIconSize - kIconMargin, (height() - kIconSize) / 2, kIconSize, kIconSize);
}

int CHeaderView::iconSectionAt(const QPoint& pos) const
{
    const int section = logicalIndexAt(pos);
    return section >= 0 && filterIconRect(section).contains(pos) ? section : -1;
}

void CHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QPixmap icon = headerIcon(model(), logicalIndex, orientation());
    if (icon.isNull()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    paintSectionAround(painter, rect, logicalIndex, QPixmap(), kIconSize + 2 * kIconMargin);
    const QRect target(rect.right() - kIconSize - kIconMargin + 1, rect.top() + (rect.height() - kIconSize) / 2,
                       kIconSize, kIconSize);
    painter->drawPixmap(target, icon);
}

void CHeaderView::mousePressEvent(QMouseEvent* event)
{
    m_pressedIcon = event->button() == Qt::LeftButton ? iconSectionAt(event->pos()) : -1;
    if (m_pressedIcon < 0) {
        QHeaderView::mousePressEvent(event);
    }
}

void CHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedIcon < 0) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_pressedIcon;
    m_pressedIcon = -1;
    if (iconSectionAt(event->pos()) == pressed) {
        emit SignalHeaderPixmapClicked(pressed);
    }
}

void CHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_rightClickMenu || model() == nullptr) {
        QHeaderView::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    for (int section = 0; section < count(); ++section) {
        QAction* action = menu.addAction(model()->headerData(section, orientation()).toString());
        action->setCheckable(true);
        action->setChecked(!isSectionHidden(section));
        action->setEnabled(!model()->headerData(section, orientation(), HeaderAlwaysShownRole).toBool());
        connect(action, &QAction::toggled, this,
                [this, section](bool shown) { setSectionHidden(section, !shown); });
    }
    menu.exec(event->globalPos());
}

// ---- CTableView -------------------------------------------------------------------------------

CTableView::CTableView(QWidget* parent) : QTableView(parent), m_header(new CHeaderView(this))
{
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // One stop of the tab chain: Tab leaves the table, the arrow keys move between its cells.
    setTabKeyNavigation(false);
    setItemDelegate(new PixmapDelegate(this));
    connect(m_header, &CHeaderView::SignalHeaderPixmapClicked, this,
            &CTableView::SignalHeaderPixmapClicked);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.data(PixmapClickRole).value<QPixmap>().isNull()) {
            emit SignalClicked(index, PixmapClickRole);
        }
    });
}

// ---- CMultiPageServerTableView ----------------------------------------------------------------

CMultiPageServerTableView::CMultiPageServerTableView(QWidget* parent)
    : QWidget(parent), m_view(new CTableView(this)), m_pager(new CPagerBar(this)), m_pageSize(new QComboBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    m_pageSize->setObjectName(QStringLiteral("pagerPageSize"));
    for (int size : kPageSizes) {
        m_pageSize->addItem(QString::number(size), size);
    }
    m_pageSize->setCurrentIndex(m_pageSize->findData(kDefaultPageSize));
    m_pager->layout()->addWidget(m_pageSize);
    layout->addWidget(m_pager);

    connect(m_pager, &CPagerBar::SignalPageAsked, this, &CMultiPageServerTableView::askPage);
    connect(m_pager, &CPagerBar::SignalPageBeyondLast, this, &CMultiPageServerTableView::SignalPageBeyondLast);
    connect(m_pageSize, QOverload<int>::of(&QComboBox::activated), this, [this](int) { askPage(1); });
    connect(m_view->GetHeaderView(), &QHeaderView::sectionClicked, this,
            &CMultiPageServerTableView::SignalTableHeaderClicked);
    updatePager();
}

void CMultiPageServerTableView::SetModel(QAbstractItemModel* model) { m_view->setModel(model); }

void CMultiPageServerTableView::SetSortingEnabled(bool enabled, int column)
{
    QHeaderView* header = m_view->GetHeaderView();
    header->setSortIndicatorShown(enabled);
    if (enabled) {
        header->setSortIndicator(column, Qt::DescendingOrder);
    }
}

int CMultiPageServerTableView::GetSortColumn() const
{
    return m_view->GetHeaderView()->sortIndicatorSection();
}

void CMultiPageServerTableView::SetSortIndicator(int column, Qt::SortOrder order)
{
    m_view->GetHeaderView()->setSortIndicator(column, order);
}

Qt::SortOrder CMultiPageServerTableView::GetSortOrder() const
{
    return m_view->GetHeaderView()->sortIndicatorOrder();
}

int CMultiPageServerTableView::GetPageSize() const { return m_pageSize->currentData().toInt(); }

void CMultiPageServerTableView::SetFilterCondition(int total, int pageNo, int pageSize)
{
    m_total = std::max(0, total);
    m_pageNo = std::max(1, pageNo);
    const int index = m_pageSize->findData(pageSize);
    if (index >= 0) {
        m_pageSize->setCurrentIndex(index);
    }
    updatePager();
}

int CMultiPageServerTableView::pageCount() const
{
    const int size = std::max(1, GetPageSize());
    return std::max(1, static_cast<int>((static_cast<long long>(m_total) + size - 1) / size));
}

void CMultiPageServerTableView::updatePager() { m_pager->SetPageInfo(m_pageNo, pageCount(), m_total); }

void CMultiPageServerTableView::askPage(int pageNo)
{
    if (m_requesting) {
        return;
    }
    // The window's slot runs the request to its end; until it returns the pager takes no click,
    // so a click queued meanwhile can neither ask again nor ask from a page not yet shown.
    m_requesting = true;
    m_pager->SetBusy(true);
    m_pageSize->setEnabled(false);
    emit SiganlFilterConditionChanged(GetPageSize(), pageNo);
    m_pageSize->setEnabled(true);
    m_pager->SetBusy(false);
    m_requesting = false;
}

// ---- CMultiPageTableView ----------------------------------------------------------------------

CMultiPageTableView::CMultiPageTableView(QWidget* parent)
    : QWidget(parent), m_view(new CTableView(this)), m_pager(new CPagerBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_pager);
    connect(m_pager, &CPagerBar::SignalPageAsked, this, &CMultiPageTableView::SignalGoToPage);
    connect(m_pager, &CPagerBar::SignalPageBeyondLast, this, &CMultiPageTableView::SignalPageBeyondLast);
    SetPageInfo(1, 1, 0);
}

void CMultiPageTableView::SetModel(QAbstractItemModel* model) { m_view->setModel(model); }

void CMultiPageTableView::SetPageInfo(int pageNo, int pageCount, int total)
{
    // The model pages itself and keeps its page within its pages: a page past the last is its last.
    pageCount = std::max(1, pageCount);
    m_pager->SetPageInfo(std::min(pageNo, pageCount), pageCount, total);
    m_pageNo = m_pager->pageNo();
    m_pageCount = m_pager->pageCount();
}

// ---- CTableWidget -----------------------------------------------------------------------------

// A header that draws a check box before the label of section 0 when checkable.
class CTableWidget::CheckHeader : public CDecoratedHeaderView {
public:
    explicit CheckHeader(QWidget* parent) : CDecoratedHeaderView(parent) {}

    bool checkable = false;
    bool checked = false;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!checkable || logicalIndex != 0) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QPixmap box(kCheckBoxSize, kCheckBoxSize);
        box.fill(Qt::transparent);
        QPainter boxPainter(&box);
        QStyleOptionButton indicator;
        indicator.rect = box.rect();
        indicator.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &indicator, &boxPainter, this);
        boxPainter.end();
        paintSectionAround(painter, rect, logicalIndex, box, 0);
    }
};

CTableWidget::CTableWidget(QWidget* parent) : QTableWidget(parent), m_header(new CheckHeader(this))
{
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);  // one stop of the tab chain; the arrow keys move between rows
    connect(m_header, &QHeaderView::sectionClicked, this, &CTableWidget::onHeaderClicked);
    connect(this, &QTableWidget::itemChanged, this, [this] {
        if (m_filling == 0) {
            syncHeader();
        }
    });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_filling == 0) {
            syncHeader();
        }
    });
}

void CTableWidget::BeginFill() { ++m_filling; }

void CTableWidget::EndFill()
{
    if (m_filling > 0 && --m_filling == 0) {
        syncHeader();
    }
}

void CTableWidget::SetHeaderCheckable(bool checkable)
{
    m_header->checkable = checkable;
    m_header->viewport()->update();
}

void CTableWidget::SetHeaderChecked(bool checked)
{
    m_header->checked = checked;
    m_header->viewport()->update();
}

bool CTableWidget::IsHeaderChecked() const { return m_header->checked; }

void CTableWidget::onHeaderClicked(int section)
{
    if (!m_header->checkable || section != 0) {
        return;
    }
    const Qt::CheckState state = m_header->checked ? Qt::Unchecked : Qt::Checked;
    BeginFill();
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* cell = item(row, 0)) {
            cell->setCheckState(state);
        }
    }
    EndFill();
    SetHeaderChecked(state == Qt::Checked);
}

void CTableWidget::syncHeader()
{
    // One pass, ended as soon as both a checked and an unchecked row have been seen.
    bool all = true;
    bool any = false;
    for (int row = 0; (all || !any) && row < rowCount(); ++row) {
        const bool checked = item(row, 0) != nullptr && item(row, 0)->checkState() == Qt::Checked;
        all = all && checked;
        any = any || checked;
    }
    all = all && rowCount() > 0;
    if (all != m_header->checked) {
        SetHeaderChecked(all);
    }
    if (any != m_anyChecked) {
        m_anyChecked = any;
        emit SignalAnyCheckedChanged(any);
    }
}

}  // namespace VexaGUIToolkit
