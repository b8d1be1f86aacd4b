// The Nepali calendar of the widget toolkit: conversions through the month-length table, the
// table's ends, and date-time texts.
#include "vexaguitoolkit/NepaliCalendar.h"

#include <gtest/gtest.h>

namespace {

using VexaGUIToolkit::NepalToQDate;
using VexaGUIToolkit::NepaliDate;
using VexaGUIToolkit::QDateToNepal;

struct KnownDay {
    QDate gregorian;
    NepaliDate nepali;
};

// Days whose two forms are known from the published calendars, at month and year boundaries
// and at both ends of the table.
const KnownDay kKnownDays[] = {
    {QDate(1943, 4, 14), {2000, 1, 1}},    // the table's first day
    {QDate(1943, 5, 13), {2000, 1, 30}},   // Baisakh 2000 has 30 days
    {QDate(1943, 5, 14), {2000, 2, 1}},
    {QDate(1944, 4, 12), {2000, 12, 31}},  // the last day of the first year
    {QDate(1944, 4, 13), {2001, 1, 1}},
    {QDate(2015, 9, 20), {2072, 6, 3}},
    {QDate(2020, 4, 13), {2077, 1, 1}},
    {QDate(2024, 4, 12), {2080, 12, 30}},
    {QDate(2024, 4, 13), {2081, 1, 1}},
    {QDate(2024, 6, 14), {2081, 2, 32}},   // Jestha 2081 has 32 days
    {QDate(2025, 4, 14), {2082, 1, 1}},
    {QDate(2025, 11, 25), {2082, 8, 9}},
    {QDate(2026, 1, 1), {2082, 9, 17}},    // a Gregorian year boundary inside Poush
    {QDate(2043, 4, 13), {2099, 12, 30}},  // the table's last day
};

TEST(NepaliCalendar, KnownDaysConvertBothWays)
{
    for (const KnownDay& day : kKnownDays) {
        SCOPED_TRACE(day.gregorian.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(QDateToNepal(day.gregorian), day.nepali);
        EXPECT_EQ(NepalToQDate(day.nepali), day.gregorian);
    }
}

TEST(NepaliCalendar, EveryDayOfTheTableFollowsTheDayBefore)
{
    NepaliDate previous = QDateToNepal(QDate(1943, 4, 14));
    for (QDate day(1943, 4, 15); day <= QDate(2043, 4, 13); day = day.addDays(1)) {
        const NepaliDate nepali = QDateToNepal(day);
        ASSERT_TRUE(nepali.isValid()) << day.toString(Qt::ISODate).toStdString();
        const bool nextDay = nepali.year == previous.year && nepali.month == previous.month &&
                             nepali.day == previous.day + 1;
        const bool lastOfMonth = previous.day == VexaGUIToolkit::NepaliMonthDays(previous.year, previous.month);
        const bool nextMonth = nepali.day == 1 && lastOfMonth &&
                               ((nepali.year == previous.year && nepali.month == previous.month + 1) ||
                                (nepali.year == previous.year + 1 && nepali.month == 1 && previous.month == 12));
        ASSERT_TRUE(nextDay || nextMonth) << previous.toString().toStdString() << " then "
                                          << nepali.toString().toStdString();
        ASSERT_EQ(NepalToQDate(nepali), day);
        previous = nepali;
    }
}

TEST(NepaliCalendar, DaysOutsideTheTableHaveNoOtherForm)
{
    for (const QDate& day : {QDate(1943, 4, 13), QDate(2043, 4, 14), QDate(1900, 1, 1), QDate()}) {
        EXPECT_FALSE(QDateToNepal(day).isValid()) << day.toString(Qt::ISODate).toStdString();
    }
    const NepaliDate noDays[] = {{1999, 12, 30}, {2100, 1, 1}, {2081, 2, 33}, {2082, 1, 32},
                                 {2082, 13, 1},  {2082, 0, 1}, {2082, 1, 0}};
    for (const NepaliDate& date : noDays) {
        EXPECT_FALSE(NepalToQDate(date).isValid()) << date.toString().toStdString();
    }
}

TEST(NepaliCalendar, DateTimeTextsShowTheNepaliDateOrStayAsTheyAre)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    EXPECT_EQ(VexaGUIToolkit::TextQDateToNepal("2025-11-25 07:08:09", format), "2082-08-09 07:08:09");
    EXPECT_EQ(VexaGUIToolkit::TextQDateToNepal("1943-04-14 23:59:59", format), "2000-01-01 23:59:59");
    // Beyond the table, or not a date-time of the format: unchanged, never a guessed date.
    for (const char* text : {"2043-04-14 00:00:00", "1943-04-13 10:00:00", "r0", "", "2025-11-25"}) {
        EXPECT_EQ(VexaGUIToolkit::TextQDateToNepal(text, format), text);
    }
    const QDateTime moment(QDate(2025, 11, 25), QTime(7, 8, 9));
    EXPECT_EQ(VexaGUIToolkit::NepaliDateTimeText(moment, "d/M/yyyy hh:mm"), "9/8/2082 07:08");
    // Date parts that have no Nepali form here: the Gregorian text.
    EXPECT_EQ(VexaGUIToolkit::NepaliDateTimeText(moment, "dd MMM yyyy"), "25 Nov 2025");
}

}  // namespace
