#include "vexaguitoolkit/RangeDateTimeEdit.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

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

}  // namespace

CRangeDateTimeEdit::CRangeDateTimeEdit(QWidget* parent)
    : QWidget(parent),
      m_text(new QLineEdit(this)),
      m_button(new QToolButton(this)),
      m_editor(new QFrame(this, Qt::Popup)),
      m_start(makeEdit(m_editor, "rangeStart")),
      m_end(makeEdit(m_editor, "rangeEnd"))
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
    auto* form = new QFormLayout(m_editor);
    form->addRow(QStringLiteral("\u2192"), m_start);
    form->addRow(QStringLiteral("\u2190"), m_end);
    connect(m_button, &QToolButton::clicked, this, &CRangeDateTimeEdit::openEditor);
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, &CRangeDateTimeEdit::showText);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, &CRangeDateTimeEdit::showText);
    showText();
}

void CRangeDateTimeEdit::SetRangeLimit(int, int) {}

void CRangeDateTimeEdit::SetRangeEnable(bool enabled)
{
    m_end->setEnabled(enabled);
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
}

void CRangeDateTimeEdit::GetDateTimeRange(QDateTime& start, QDateTime& end) const
{
    start = m_start->dateTime();
    end = m_end->dateTime();
}

QDate CRangeDateTimeEdit::maximumDate() const { return m_start->maximumDate(); }
QDate CRangeDateTimeEdit::minimumDate() const { return m_start->minimumDate(); }

QString CRangeDateTimeEdit::rangeText() const
{
    const QDateTime start = m_start->dateTime();
    const QDateTime end = m_end->dateTime();
    const bool wholeDays = start.time() == QTime(0, 0, 0) && end.time() == QTime(23, 59, 59);
    const QString format = QString::fromLatin1(wholeDays ? kDateFormat : kDateTimeFormat);
    return start.toString(format) + QStringLiteral(" - ") + end.toString(format);
}

void CRangeDateTimeEdit::showText()
{
    m_text->setText(rangeText());
    m_text->setCursorPosition(0);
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
