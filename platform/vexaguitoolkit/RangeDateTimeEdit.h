#pragma once

#include <QDate>
#include <QDateTime>
#include <QWidget>

class QDateTimeEdit;
class QFrame;
class QLineEdit;
class QToolButton;

namespace VexaGUIToolkit {

// A time range in one line: the range as text, and a button that opens a popup with an edit for
// each end. Ends are kept within the allowed dates. It holds the dates as shown, in whatever
// calendar the window shows them (Gregorian, or Gregorian counted in the Thai Buddhist era); the
// window converts. GUI thread.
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
    void SetDateTimeRange(const QDateTime& start, const QDateTime& end);
    void GetDateTimeRange(QDateTime& start, QDateTime& end) const;
    QDate maximumDate() const;
    QDate minimumDate() const;

    // The range as the line shows it: the two dates when the range covers whole days, else
    // both date-times.
    QString rangeText() const;

private:
    void showText();
    void openEditor();

    QLineEdit* m_text;
    QToolButton* m_button;
    QFrame* m_editor;
    QDateTimeEdit* m_start;
    QDateTimeEdit* m_end;
};

}  // namespace VexaGUIToolkit
