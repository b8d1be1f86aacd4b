#include "vexaguitoolkit/NepaliCalendar.h"

#include <QDateTime>

#include <array>
#include <cstdint>

namespace VexaGUIToolkit {
namespace {

constexpr int kYears = kLastNepaliYear - kFirstNepaliYear + 1;

// The Bikram Sambat month-length table: the days of Baisakh to Chaitra of each year from 2000 to
// 2099, as the published Nepali calendars give them (the later years are the calendar's
// projections). Year 2000 Baisakh 1 is Gregorian 1943-04-14.
const std::uint8_t kMonthDays[kYears][12] = {
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2000
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2001
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2002
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2003
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2004
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2005
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2006
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2007
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 29, 31},  // 2008
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2009
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2010
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2011
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 30, 30},  // 2012
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2013
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2014
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2015
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 30, 30},  // 2016
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2017
    {31, 32, 31, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2018
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2019
    {31, 31, 31, 32, 31, 31, 30, 29, 30, 29, 30, 30},  // 2020
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2021
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 30},  // 2022
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2023
    {31, 31, 31, 32, 31, 31, 30, 29, 30, 29, 30, 30},  // 2024
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2025
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2026
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2027
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2028
    {31, 31, 32, 31, 32, 30, 30, 29, 30, 29, 30, 30},  // 2029
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2030
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2031
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2032
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2033
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2034
    {30, 32, 31, 32, 31, 31, 29, 30, 30, 29, 29, 31},  // 2035
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2036
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2037
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2038
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 30, 30},  // 2039
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2040
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2041
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2042
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 30, 30},  // 2043
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2044
    {31, 32, 31, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2045
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2046
    {31, 31, 31, 32, 31, 31, 30, 29, 30, 29, 30, 30},  // 2047
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2048
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 30},  // 2049
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2050
    {31, 31, 31, 32, 31, 31, 30, 29, 30, 29, 30, 30},  // 2051
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2052
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 30},  // 2053
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2054
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2055
    {31, 31, 32, 31, 32, 30, 30, 29, 30, 29, 30, 30},  // 2056
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2057
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2058
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2059
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2060
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2061
    {30, 32, 31, 32, 31, 31, 29, 30, 29, 30, 29, 31},  // 2062
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2063
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2064
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2065
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 29, 31},  // 2066
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2067
    {31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2068
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2069
    {31, 31, 31, 32, 31, 31, 29, 30, 30, 29, 30, 30},  // 2070
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2071
    {31, 32, 31, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2072
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 31},  // 2073
    {31, 31, 31, 32, 31, 31, 30, 29, 30, 29, 30, 30},  // 2074
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2075
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 30},  // 2076
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2077
    {31, 31, 31, 32, 31, 31, 30, 29, 30, 29, 30, 30},  // 2078
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2079
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 29, 30, 30},  // 2080
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 29, 31},  // 2081
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2082
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 29, 30, 30},  // 2083
    {31, 31, 32, 31, 31, 30, 30, 30, 29, 30, 30, 30},  // 2084
    {31, 32, 31, 32, 30, 31, 30, 30, 29, 30, 30, 30},  // 2085
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 30, 30},  // 2086
    {31, 31, 32, 31, 31, 31, 30, 30, 29, 30, 30, 30},  // 2087
    {30, 31, 32, 32, 30, 31, 30, 30, 29, 30, 30, 30},  // 2088
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 30, 30},  // 2089
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 30, 30},  // 2090
    {31, 31, 32, 31, 31, 31, 30, 30, 29, 30, 30, 30},  // 2091
    {30, 31, 32, 32, 31, 30, 30, 30, 29, 30, 30, 30},  // 2092
    {30, 32, 31, 32, 31, 30, 30, 30, 29, 30, 30, 30},  // 2093
    {31, 31, 32, 31, 31, 30, 30, 30, 29, 30, 30, 30},  // 2094
    {31, 31, 32, 31, 31, 31, 30, 29, 30, 30, 30, 30},  // 2095
    {30, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30},  // 2096
    {31, 32, 31, 32, 31, 30, 30, 30, 29, 30, 30, 30},  // 2097
    {31, 31, 32, 31, 31, 31, 29, 30, 29, 30, 29, 31},  // 2098
    {31, 31, 32, 31, 31, 31, 30, 29, 29, 30, 30, 30},  // 2099
};

// Gregorian day of Baisakh 1 of the first year.
const qint64 kEpochJulianDay = QDate(1943, 4, 14).toJulianDay();

// Days from the epoch to Baisakh 1 of each year, and past the table's end.
const std::array<int, kYears + 1>& yearStarts()
{
    static const std::array<int, kYears + 1> starts = [] {
        std::array<int, kYears + 1> days{};
        for (int year = 0; year < kYears; ++year) {
            int length = 0;
            for (std::uint8_t month : kMonthDays[year]) {
                length += month;
            }
            days[year + 1] = days[year] + length;
        }
        return days;
    }();
    return starts;
}

QString twoDigits(int number) { return QString::number(number).rightJustified(2, QLatin1Char('0')); }

}  // namespace

bool NepaliDate::isValid() const { return day >= 1 && day <= NepaliMonthDays(year, month); }

QString NepaliDate::toString() const
{
    return QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + twoDigits(month) +
           QLatin1Char('-') + twoDigits(day);
}

bool NepaliDate::operator<(const NepaliDate& other) const
{
    if (year != other.year) {
        return year < other.year;
    }
    return month != other.month ? month < other.month : day < other.day;
}

int NepaliMonthDays(int year, int month)
{
    if (year < kFirstNepaliYear || year > kLastNepaliYear || month < 1 || month > 12) {
        return 0;
    }
    return kMonthDays[year - kFirstNepaliYear][month - 1];
}

NepaliDate QDateToNepal(const QDate& date)
{
    const std::array<int, kYears + 1>& starts = yearStarts();
    if (!date.isValid() || date.toJulianDay() < kEpochJulianDay ||
        date.toJulianDay() - kEpochJulianDay >= starts[kYears]) {
        return NepaliDate{};
    }
    const int offset = static_cast<int>(date.toJulianDay() - kEpochJulianDay);
    int year = 0;
    while (starts[year + 1] <= offset) {
        ++year;
    }
    int day = offset - starts[year];
    int month = 0;
    while (day >= kMonthDays[year][month]) {
        day -= kMonthDays[year][month];
        ++month;
    }
    return NepaliDate{kFirstNepaliYear + year, month + 1, day + 1};
}

QDate NepalToQDate(const NepaliDate& date)
{
    if (!date.isValid()) {
        return QDate();
    }
    const int year = date.year - kFirstNepaliYear;
    int offset = yearStarts()[year] + date.day - 1;
    for (int month = 0; month < date.month - 1; ++month) {
        offset += kMonthDays[year][month];
    }
    return QDate::fromJulianDay(kEpochJulianDay + offset);
}

QString NepaliDateTimeText(const QDateTime& moment, const QString& format)
{
    const NepaliDate date = QDateToNepal(moment.date());
    if (!date.isValid()) {
        return moment.toString(format);
    }
    // The format in runs of one letter; the date's runs are written from the Nepali date, every
    // other run as Qt writes it.
    QString text;
    for (int i = 0; i < format.size();) {
        const QChar letter = format.at(i);
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == letter) {
            ++run;
        }
        const QString part = format.mid(i, run);
        i += run;
        if (letter == QLatin1Char('y') && run == 4) {
            text += QString::number(date.year);
        } else if (letter == QLatin1Char('M') && run <= 2) {
            text += run == 2 ? twoDigits(date.month) : QString::number(date.month);
        } else if (letter == QLatin1Char('d') && run <= 2) {
            text += run == 2 ? twoDigits(date.day) : QString::number(date.day);
        } else if (letter == QLatin1Char('y') || letter == QLatin1Char('M') || letter == QLatin1Char('d') ||
                   letter == QLatin1Char('\'')) {
            // Month and day names, two-digit years and quoted text have no Nepali form here.
            return moment.toString(format);
        } else if (letter.isLetter()) {
            text += moment.toString(part);
        } else {
            text += part;
        }
    }
    return text;
}

QString TextQDateToNepal(const QString& text, const QString& format)
{
    const QDateTime moment = QDateTime::fromString(text, format);
    if (!moment.isValid() || !QDateToNepal(moment.date()).isValid()) {
        return text;
    }
    return NepaliDateTimeText(moment, format);
}

}  // namespace VexaGUIToolkit
