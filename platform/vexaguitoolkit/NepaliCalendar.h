#pragma once
// The Nepali calendar (Bikram Sambat): its months have no rule of their own length, so dates are
// converted through a table of the days of each month, years 2000 to 2099 (Gregorian 1943-04-14
// to 2043-04-13). Dates outside the table have no Nepali form here: the conversions say so
// instead of guessing.

#include <QDate>
#include <QString>

namespace VexaGUIToolkit {

// A date of the Nepali calendar: month 1 (Baisakh) to 12 (Chaitra).
struct NepaliDate {
    int year = 0;
    int month = 0;
    int day = 0;

    // True for a day that the table holds.
    bool isValid() const;
    // "yyyy-MM-dd".
    QString toString() const;

    bool operator==(const NepaliDate& other) const
    {
        return year == other.year && month == other.month && day == other.day;
    }
    bool operator!=(const NepaliDate& other) const { return !(*this == other); }
    // Calendar order (also for days that do not exist, such as the 31st of a month of 30).
    bool operator<(const NepaliDate& other) const;
};

// The years the table holds.
constexpr int kFirstNepaliYear = 2000;
constexpr int kLastNepaliYear = 2099;

// Days in the month; 0 outside the table.
int NepaliMonthDays(int year, int month);

// The Nepali date of a Gregorian date; an invalid NepaliDate when the table does not reach it.
NepaliDate QDateToNepal(const QDate& date);
// The Gregorian date of a Nepali date; an invalid QDate when the table does not hold it.
QDate NepalToQDate(const NepaliDate& date);

// A date-time text in the given format with its date counted in the Nepali calendar. The format's
// date parts are "yyyy", "MM", "dd", "M" and "d"; times are kept as they are. A text that does not
// match the format, a format with other date parts, or a date the table does not reach: the text
// unchanged (Gregorian), never a wrong date.
QString TextQDateToNepal(const QString& text, const QString& format);
// The same for a date-time given as such.
QString NepaliDateTimeText(const QDateTime& moment, const QString& format);

}  // namespace VexaGUIToolkit
