#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QWidget>

#include "vexaguitoolkit/NepaliCalendar.h"

class QDateTimeEdit;
class QFrame;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class QToolButton;

namespace VexaGUIToolkit {

// One date-time in the Nepali calendar: year, month and day fields and a time. The date is kept
// a day of the table and within the allowed dates. GUI thread.
class CNepaliDateTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit CNepaliDateTimeEdit(QWidget* parent = nullptr);

    // The allowed dates (both days of the table); the date is moved within them.
    void setRange(const NepaliDate& minDate, const NepaliDate& maxDate);
    // The date is moved to the nearest allowed day (the last day of its month when its day is
    // past the month's end).
    void setDateTime(const NepaliDate& date, const QTime& time);
    NepaliDate date() const;
    QTime time() const;
    NepaliDate minimumDate() const { return m_min; }
    NepaliDate maximumDate() const { return m_max; }

signals:
    void dateTimeChanged();

private:
    void onFieldChanged();
    void showDate(NepaliDate date);

    QSpinBox* m_year;
    QSpinBox* m_month;
    QSpinBox* m_day;
    QTimeEdit* m_time;
    NepaliDate m_min{kFirstNepaliYear, 1, 1};
    NepaliDate m_max{kLastNepaliYear, 12, NepaliMonthDays(kLastNepaliYear, 12)};
};

// A time range in one line: the range as text, and a button that opens a popup with an edit for
// each end. Ends are kept within the allowed dates. It holds the dates as shown, in whatever
// calendar the window shows them: Gregorian, Gregorian counted in the Thai Buddhist era
// (SetDateTimeRange), or Nepali (SetDateTimeRangeNepal); the window converts. GUI thread.
class CRangeDateTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit CRangeDateTimeEdit(QWidget* parent = nullptr);

    // How far a range may span (unit, count). The span is not limited here: the range is
    // whatever lies between the allowed dates.
    void SetRangeLimit(int unit, int count);
    // Whether both ends are edited (true) or only the start.
    void SetRangeEnable(bool enabled);
    // The allowed dates, latest first; the ends are kept within them.
    void setMaxMinDate(const QDate& maxDate, const QDate& minDate);
    // Shows the range in the Gregorian edits (the Nepali ones are hidden).
    void SetDateTimeRange(const QDateTime& start, const QDateTime& end);
    // The range of the Gregorian edits.
    void GetDateTimeRange(QDateTime& start, QDateTime& end) const;
    QDate maximumDate() const;
    QDate minimumDate() const;

    // The allowed Nepali dates, latest first (each is moved to the nearest day of the table).
    void setMaxMinDateNepal(const NepaliDate& maxDate, const NepaliDate& minDate);
    // Shows the range in the Nepali edits (the Gregorian ones are hidden).
    void SetDateTimeRangeNepal(const NepaliDate& startDate, const QTime& startTime, const NepaliDate& endDate,
                               const QTime& endTime);
    // The range of the Nepali edits.
    void GetDateTimeRangeNepal(NepaliDate& startDate, QTime& startTime, NepaliDate& endDate, QTime& endTime) const;
    NepaliDate maximumDateNepal() const;
    NepaliDate minimumDateNepal() const;
    // True while the range is shown in the Nepali calendar.
    bool isNepali() const { return m_nepali; }

    // The range as the line shows it: the two dates when the range covers whole days, else
    // both date-times.
    QString rangeText() const;

private:
    void showText();
    void openEditor();
    void showNepali(bool nepali);

    QLineEdit* m_text;
    QToolButton* m_button;
    QFrame* m_editor;
    QWidget* m_gregorianPage;
    QWidget* m_nepaliPage;
    QDateTimeEdit* m_start;
    QDateTimeEdit* m_end;
    CNepaliDateTimeEdit* m_startNepali;
    CNepaliDateTimeEdit* m_endNepali;
    bool m_nepali = false;
};

}  // namespace VexaGUIToolkit
