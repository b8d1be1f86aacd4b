#include "vexaguitoolkit/RangeDateTimeEdit.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace VexaGUIToolkit {
namespace {

const char kDateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const char kDateFormat[] = "yyyy-MM-dd";

QDateTimeEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
    edit->setCalendarPopup(true);
    return edit;
}

QSpinBox* makeField(QWidget* parent, const char* name, int width)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumWidth(width);
    return field;
}

// The nearest day of the table.
NepaliDate tableDay(NepaliDate date)
{
    if (date.year < kFirstNepaliYear) {
        return NepaliDate{kFirstNepaliYear, 1, 1};
    }
    if (date.year > kLastNepaliYear) {
        return NepaliDate{kLastNepaliYear, 12, NepaliMonthDays(kLastNepaliYear, 12)};
    }
    date.month = std::clamp(date.month, 1, 12);
    date.day = std::clamp(date.day, 1, NepaliMonthDays(date.year, date.month));
    return date;
}

// The form of one calendar's two edits.
QWidget* makePage(QWidget* parent, QWidget* start, QWidget* end)
{
    auto* page = new QWidget(parent);
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    start->setParent(page);
    end->setParent(page);
    form->addRow(QStringLiteral("\u2192"), start);
    form->addRow(QStringLiteral("\u2190"), end);
    return page;
}

}  // namespace

CNepaliDateTimeEdit::CNepaliDateTimeEdit(QWidget* parent)
    : QWidget(parent),
      m_year(makeField(this, "nepaliYear", 64)),
      m_month(makeField(this, "nepaliMonth", 44)),
      m_day(makeField(this, "nepaliDay", 44)),
      m_time(new QTimeEdit(this))
{
    m_time->setObjectName(QStringLiteral("nepaliTime"));
    m_time->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_year);
    layout->addWidget(m_month);
    layout->addWidget(m_day);
    layout->addWidget(m_time);
    showDate(m_min);
    for (QSpinBox* field : {m_year, m_month, m_day}) {
        connect(field, QOverload<int>::of(&QSpinBox::valueChanged), this, &CNepaliDateTimeEdit::onFieldChanged);
    }
    connect(m_time, &QTimeEdit::timeChanged, this, &CNepaliDateTimeEdit::dateTimeChanged);
}

void CNepaliDateTimeEdit::setRange(const NepaliDate& minDate, const NepaliDate& maxDate)
{
    m_min = tableDay(minDate);
    m_max = std::max(m_min, tableDay(maxDate));
    showDate(date());
}

void CNepaliDateTimeEdit::setDateTime(const NepaliDate& date, const QTime& time)
{
    {
        const QSignalBlocker blocker(m_time);
        m_time->setTime(time);
    }
    showDate(date);
}

NepaliDate CNepaliDateTimeEdit::date() const { return NepaliDate{m_year->value(), m_month->value(), m_day->value()}; }

QTime CNepaliDateTimeEdit::time() const { return m_time->time(); }

void CNepaliDateTimeEdit::onFieldChanged() { showDate(date()); }

void CNepaliDateTimeEdit::showDate(NepaliDate wanted)
{
    wanted = tableDay(wanted);
    const NepaliDate shown = wanted < m_min ? m_min : (m_max < wanted ? m_max : wanted);
    {
        const QSignalBlocker yearBlocker(m_year);
        const QSignalBlocker monthBlocker(m_month);
        const QSignalBlocker dayBlocker(m_day);
        m_year->setRange(m_min.year, m_max.year);
        m_month->setRange(1, 12);
        m_day->setRange(1, NepaliMonthDays(shown.year, shown.month));
        m_year->setValue(shown.year);
        m_month->setValue(shown.month);
        m_day->setValue(shown.day);
    }
    emit dateTimeChanged();
}

CRangeDateTimeEdit::CRangeDateTimeEdit(QWidget* parent)
    : QWidget(parent),
      m_text(new QLineEdit(this)),
      m_button(new QToolButton(this)),
      m_editor(new QFrame(this, Qt::Popup)),
      m_start(makeEdit(m_editor, "rangeStart")),
      m_end(makeEdit(m_editor, "rangeEnd")),
      m_startNepali(new CNepaliDateTimeEdit(m_editor)),
      m_endNepali(new CNepaliDateTimeEdit(m_editor))
{
    m_text->setObjectName(QStringLiteral("rangeText"));
    m_text->setReadOnly(true);
    m_button->setObjectName(QStringLiteral("rangeButton"));
    m_button->setText(QStringLiteral("..."));
    m_button->setFixedWidth(24);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button);

    m_editor->setObjectName(QStringLiteral("rangeEditor"));
    m_editor->setFrameShape(QFrame::StyledPanel);
    m_startNepali->setObjectName(QStringLiteral("rangeStartNepali"));
    m_endNepali->setObjectName(QStringLiteral("rangeEndNepali"));
    m_gregorianPage = makePage(m_editor, m_start, m_end);
    m_nepaliPage = makePage(m_editor, m_startNepali, m_endNepali);
    auto* pages = new QVBoxLayout(m_editor);
    pages->addWidget(m_gregorianPage);
    pages->addWidget(m_nepaliPage);
    m_nepaliPage->hide();
    connect(m_button, &QToolButton::clicked, this, &CRangeDateTimeEdit::openEditor);
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, &CRangeDateTimeEdit::showText);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, &CRangeDateTimeEdit::showText);
    connect(m_startNepali, &CNepaliDateTimeEdit::dateTimeChanged, this, &CRangeDateTimeEdit::showText);
    connect(m_endNepali, &CNepaliDateTimeEdit::dateTimeChanged, this, &CRangeDateTimeEdit::showText);
    showText();
}

void CRangeDateTimeEdit::SetRangeLimit(int, int) {}

void CRangeDateTimeEdit::SetRangeEnable(bool enabled)
{
    m_end->setEnabled(enabled);
    m_endNepali->setEnabled(enabled);
}

void CRangeDateTimeEdit::setMaxMinDate(const QDate& maxDate, const QDate& minDate)
{
    for (QDateTimeEdit* edit : {m_start, m_end}) {
        edit->setDateTimeRange(QDateTime(minDate, QTime(0, 0, 0)), QDateTime(maxDate, QTime(23, 59, 59)));
    }
}

void CRangeDateTimeEdit::SetDateTimeRange(const QDateTime& start, const QDateTime& end)
{
    m_start->setDateTime(start);
    m_end->setDateTime(end);
    showNepali(false);
}

void CRangeDateTimeEdit::GetDateTimeRange(QDateTime& start, QDateTime& end) const
{
    start = m_start->dateTime();
    end = m_end->dateTime();
}

QDate CRangeDateTimeEdit::maximumDate() const { return m_start->maximumDate(); }
QDate CRangeDateTimeEdit::minimumDate() const { return m_start->minimumDate(); }

void CRangeDateTimeEdit::setMaxMinDateNepal(const NepaliDate& maxDate, const NepaliDate& minDate)
{
    for (CNepaliDateTimeEdit* edit : {m_startNepali, m_endNepali}) {
        edit->setRange(minDate, maxDate);
    }
}

void CRangeDateTimeEdit::SetDateTimeRangeNepal(const NepaliDate& startDate, const QTime& startTime,
                                               const NepaliDate& endDate, const QTime& endTime)
{
    m_startNepali->setDateTime(startDate, startTime);
    m_endNepali->setDateTime(endDate, endTime);
    showNepali(true);
}

void CRangeDateTimeEdit::GetDateTimeRangeNepal(NepaliDate& startDate, QTime& startTime, NepaliDate& endDate,
                                               QTime& endTime) const
{
    startDate = m_startNepali->date();
    startTime = m_startNepali->time();
    endDate = m_endNepali->date();
    endTime = m_endNepali->time();
}

NepaliDate CRangeDateTimeEdit::maximumDateNepal() const { return m_startNepali->maximumDate(); }
NepaliDate CRangeDateTimeEdit::minimumDateNepal() const { return m_startNepali->minimumDate(); }

QString CRangeDateTimeEdit::rangeText() const
{
    if (m_nepali) {
        const bool wholeDays = m_startNepali->time() == QTime(0, 0, 0) && m_endNepali->time() == QTime(23, 59, 59);
        const auto text = [wholeDays](const CNepaliDateTimeEdit* edit) {
            const QString date = edit->date().toString();
            return wholeDays ? date : date + QLatin1Char(' ') + edit->time().toString(QStringLiteral("hh:mm:ss"));
        };
        return text(m_startNepali) + QStringLiteral(" - ") + text(m_endNepali);
    }
    const QDateTime start = m_start->dateTime();
    const QDateTime end = m_end->dateTime();
    const bool wholeDays = start.time() == QTime(0, 0, 0) && end.time() == QTime(23, 59, 59);
    const QString format = QString::fromLatin1(wholeDays ? kDateFormat : kDateTimeFormat);
    return start.toString(format) + QStringLiteral(" - ") + end.toString(format);
}

void CRangeDateTimeEdit::showNepali(bool nepali)
{
    m_nepali = nepali;
    m_gregorianPage->setVisible(!nepali);
    m_nepaliPage->setVisible(nepali);
    showText();
}

void CRangeDateTimeEdit::showText()
{
    m_text->setText(rangeText());
    m_text->setCursorPosition(0);
    if (m_nepali) {
        const auto full = [](const CNepaliDateTimeEdit* edit) {
            return edit->date().toString() + QLatin1Char(' ') + edit->time().toString(QStringLiteral("hh:mm:ss"));
        };
        m_text->setToolTip(full(m_startNepali) + QStringLiteral(" - ") + full(m_endNepali));
        return;
    }
    m_text->setToolTip(m_start->dateTime().toString(QString::fromLatin1(kDateTimeFormat)) + QStringLiteral(" - ") +
                       m_end->dateTime().toString(QString::fromLatin1(kDateTimeFormat)));
}

void CRangeDateTimeEdit::openEditor()
{
    m_editor->adjustSize();
    m_editor->move(mapToGlobal(QPoint(0, height())));
    m_editor->show();
}

}  // namespace VexaGUIToolkit
