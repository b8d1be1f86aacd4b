#include "keel/TimeUtil.h"

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"

#include <stdlib.h>
#include <time.h>

#include <string>

using namespace Keel::TimeUtil;

namespace {

// POSIX zone rules, which need no zone database.
const char kPlus8[] = "<+08>-8";
const char kNewYork[] = "EST5EDT,M3.2.0,M11.1.0";
// Summer time that ends at midnight: on 1 November 2026 the clock goes from 23:59:59 at -04:00 back
// to 23:00:00 at -05:00, so the day's last hour comes twice.
const char kEndsAtMidnight[] = "<-05>5<-04>,M3.2.0,M11.1.0/24";
const char kMinus0330[] = "<-0330>3:30";

const time_t kDec16At0130Utc = 1797384600;  // 2026-12-16T01:30:00Z
const time_t kJul01At1600Utc = 1782921600;  // 2026-07-01T16:00:00Z, summer time in New York

// Runs the test's body in the local time zone `rule` and puts the previous one back.
using ScopedTimeZone = support::TimeZone;

}  // namespace

TEST(TimeUtil, LocalTextsCarryTheZoneOffsetOfTheMoment)
{
    struct Row {
        const char* name;
        const char* zone;
        time_t t;
        const char* iso;
    };
    const Row rows[] = {
        {"east of UTC", kPlus8, kDec16At0130Utc, "2026-12-16T09:30:00+08:00"},
        {"west of UTC, winter", kNewYork, kDec16At0130Utc, "2026-12-15T20:30:00-05:00"},
        {"west of UTC, summer time", kNewYork, kJul01At1600Utc, "2026-07-01T12:00:00-04:00"},
        {"UTC itself is +00:00", "UTC0", kDec16At0130Utc, "2026-12-16T01:30:00+00:00"},
        {"negative offset with minutes", kMinus0330, kDec16At0130Utc, "2026-12-15T22:00:00-03:30"},
        {"positive offset with minutes", "<+0545>-5:45", kDec16At0130Utc, "2026-12-16T07:15:00+05:45"},
    };
    for (const Row& row : rows) {
        ScopedTimeZone zone(row.zone);
        EXPECT_EQ(TimeT2LocalTimeStrISO(row.t), row.iso) << row.name;
    }

    ScopedTimeZone zone(kPlus8);
    EXPECT_EQ(TimeT2StrDatetime(kDec16At0130Utc), "2026-12-16 09:30:00");
    EXPECT_EQ(TimeT2StrDate(kDec16At0130Utc), "2026-12-16");
    EXPECT_EQ(TimeT2StrTime(kDec16At0130Utc + 30 * 60 - 1), "09:59:59");
    EXPECT_EQ(TimeT2StrTime(kDec16At0130Utc - 9 * 3600 - 30 * 60), "00:00:00") << "two digits at midnight";
}

TEST(TimeUtil, IsoTextsGiveTheirMomentWhateverTheLocalZone)
{
    struct Row {
        const char* name;
        const char* text;
        time_t expected;
    };
    const Row rows[] = {
        {"+08:00", "2026-12-16T09:30:00+08:00", kDec16At0130Utc},
        {"-05:00", "2026-12-16T09:30:00-05:00", 1797431400},
        {"Z", "2026-12-16T01:30:00Z", kDec16At0130Utc},
        {"+00:00", "2026-12-16T01:30:00+00:00", kDec16At0130Utc},
        {"-03:30", "2026-12-15T22:00:00-03:30", kDec16At0130Utc},
        {"offset across the date line", "2026-12-17T00:30:00+23:00", kDec16At0130Utc},
        {"fraction of a second dropped", "2026-12-16T01:30:00.999Z", kDec16At0130Utc},
        {"29 February of a leap year", "2024-02-29T00:00:00Z", 1709164800},
        {"the epoch", "1970-01-01T08:00:00+08:00", 0},
        {"before the epoch: negative, so no time", "1969-12-31T23:59:59Z", -1},
    };
    for (const char* local : {kPlus8, kNewYork}) {
        ScopedTimeZone zone(local);
        for (const Row& row : rows) {
            EXPECT_EQ(ISODatetime2TimeT(row.text), row.expected) << row.name << " in " << local;
            EXPECT_EQ(StrDatetime2TimeT(row.text), row.expected) << row.name << " in " << local;
        }
    }
}

TEST(TimeUtil, TextsThatNameNoMomentGiveMinusOne)
{
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"empty", ""},
        {"words", "tomorrow"},
        {"date only", "2026-12-16"},
        {"no seconds", "2026-12-16T09:30+08:00"},
        {"one-digit month", "2026-1-16T09:30:00+08:00"},
        {"month 13", "2026-13-16T09:30:00+08:00"},
        {"month 0", "2026-00-16T09:30:00+08:00"},
        {"29 February of a common year", "2023-02-29T09:30:00+08:00"},
        {"31 April", "2026-04-31T09:30:00+08:00"},
        {"day 0", "2026-12-00T09:30:00+08:00"},
        {"hour 24", "2026-12-16T24:00:00+08:00"},
        {"minute 60", "2026-12-16T09:60:00+08:00"},
        {"second 60", "2026-12-16T09:30:60+08:00"},
        {"one-digit offset hour", "2026-12-16T09:30:00+8:00"},
        {"offset without colon", "2026-12-16T09:30:00+0800"},
        {"offset hour 24", "2026-12-16T09:30:00+24:00"},
        {"offset minute 60", "2026-12-16T09:30:00+08:60"},
        {"lower-case z", "2026-12-16T09:30:00z"},
        {"dot without digits", "2026-12-16T09:30:00.+08:00"},
        {"trailing blank", "2026-12-16T09:30:00+08:00 "},
        {"leading blank", " 2026-12-16T09:30:00+08:00"},
        {"something after the zone", "2026-12-16T09:30:00Z+08:00"},
        {"slashes", "2026/12/16T09:30:00+08:00"},
    };
    ScopedTimeZone zone(kPlus8);
    for (const Row& row : rows) {
        EXPECT_EQ(ISODatetime2TimeT(row.text), -1) << row.name;
        EXPECT_EQ(StrDatetime2TimeT(row.text), -1) << row.name;
    }
    EXPECT_EQ(ISODatetime2TimeT("2026-12-16 09:30:00+08:00"), -1) << "ISO text needs its T";
    EXPECT_EQ(StrDatetime2TimeT("2026-12-16 09:30:00+08:00"), kDec16At0130Utc) << "a blank will do here";
}

TEST(TimeUtil, TextWithoutZoneIsLocalTime)
{
    {
        ScopedTimeZone zone(kPlus8);
        EXPECT_EQ(ISODatetime2TimeT("2026-12-16T09:30:00"), kDec16At0130Utc);
        EXPECT_EQ(StrDatetime2TimeT("2026-12-16 09:30:00"), kDec16At0130Utc);
    }
    ScopedTimeZone zone(kNewYork);
    EXPECT_EQ(ISODatetime2TimeT("2026-07-01T12:00:00"), kJul01At1600Utc) << "summer time applies";
    EXPECT_EQ(ISODatetime2TimeT("2026-12-15T20:30:00"), kDec16At0130Utc) << "winter time applies";
}

TEST(TimeUtil, WrittenTextsReadBackToTheSameMomentAndSortInTimeOrder)
{
    for (const char* local : {kPlus8, kNewYork, kMinus0330}) {
        ScopedTimeZone zone(local);
        std::string previousIso;
        for (time_t t : {time_t(0), kJul01At1600Utc, kDec16At0130Utc - 1, kDec16At0130Utc, time_t(4102444800)}) {
            const std::string iso = TimeT2LocalTimeStrISO(t);
            EXPECT_EQ(ISODatetime2TimeT(iso), t) << iso << " in " << local;
            EXPECT_EQ(StrDatetime2TimeT(iso), t) << iso << " in " << local;
            EXPECT_EQ(StrDatetime2TimeT(TimeT2StrDatetime(t)), t) << TimeT2StrDatetime(t) << " in " << local;
            EXPECT_EQ(iso.compare(0, 10, TimeT2StrDate(t)), 0) << "date part of " << iso;
            EXPECT_EQ(iso.compare(11, 8, TimeT2StrTime(t)), 0) << "time part of " << iso;
            if (local != kNewYork) {  // one fixed offset: text order is time order
                EXPECT_LT(previousIso, iso) << local;
            }
            previousIso = iso;
        }
    }
}

// The reader every time comparison uses: any offset in any of its forms, a blank, "T" or "t",
// seconds optional; what it cannot read it says so, and leaves the moment alone.
TEST(TimeUtil, ReadMomentReadsEveryFormTheServiceCompares)
{
    struct Row {
        const char* name;
        const char* text;
        bool reads;
        time_t expected;
    };
    const Row rows[] = {
        {"offset, T, seconds", "2026-12-16T09:30:00+08:00", true, kDec16At0130Utc},
        {"Z", "2026-12-16T01:30:00Z", true, kDec16At0130Utc},
        {"negative offset", "2026-12-15T20:30:00-05:00", true, kDec16At0130Utc},
        {"no seconds, with offset", "2026-12-16T09:30+08:00", true, kDec16At0130Utc},
        {"blank, no offset: local", "2026-12-16 09:30:00", true, kDec16At0130Utc},
        {"blank, no seconds, no offset", "2026-12-16 09:30", true, kDec16At0130Utc},
        {"fraction dropped", "2026-12-16T09:30:00.250+08:00", true, kDec16At0130Utc},
        {"offset without colon", "2026-12-16T09:30:00+0800", true, kDec16At0130Utc},
        {"offset of hours only", "2026-12-16T09:30:00+08", true, kDec16At0130Utc},
        {"negative offset of hours only", "2026-12-15T20:30-05", true, kDec16At0130Utc},
        {"negative offset without colon", "2026-12-15T22:00:00-0330", true, kDec16At0130Utc},
        {"lower case t and z", "2026-12-16t01:30:00.5z", true, kDec16At0130Utc},
        {"lower case t, no offset: local", "2026-12-16t09:30", true, kDec16At0130Utc},
        {"before the epoch", "1969-12-31T23:59:59Z", true, -1},
        {"empty", "", false, 0},
        {"date only", "2026-12-16", false, 0},
        {"hour only", "2026-12-16T09+08:00", false, 0},
        {"one-digit seconds", "2026-12-16T09:30:0+08:00", false, 0},
        {"31 April", "2026-04-31T09:30:00+08:00", false, 0},
        {"offset of three digits", "2026-12-16T09:30:00+080", false, 0},
        {"offset of one digit", "2026-12-16T09:30:00+8", false, 0},
        {"offset colon without minutes", "2026-12-16T09:30:00+08:", false, 0},
        {"offset hour 24", "2026-12-16T09:30:00+2400", false, 0},
        {"offset minute 60", "2026-12-16T09:30:00+0860", false, 0},
        {"no separator", "20261216T093000", false, 0},
        {"30 February", "2026-02-30T10:00:00", false, 0},
        {"two blanks", "2026-12-16  09:30:00", false, 0},
        {"words", "tomorrow at nine", false, 0},
    };
    ScopedTimeZone zone(kPlus8);
    for (const Row& row : rows) {
        time_t moment = 12345;
        EXPECT_EQ(ReadMoment(row.text, moment), row.reads) << row.name;
        EXPECT_EQ(moment, row.reads ? row.expected : 12345) << row.name;
    }
}

// A local day runs from its midnight to 23:59:59 of the zone on that day, also on the days the
// clocks change (23 and 25 hours long; the later 23:59:59 where the last hour comes twice) and
// whatever moment of the day is given.
TEST(TimeUtil, LocalDayOfRunsFromMidnightToTheLastSecond)
{
    struct Row {
        const char* name;
        const char* zone;
        const char* at;
        const char* first;
        const char* last;
    };
    const Row rows[] = {
        {"east of UTC, just after midnight", kPlus8, "2026-12-16T00:00:00+08:00", "2026-12-16T00:00:00+08:00",
         "2026-12-16T23:59:59+08:00"},
        {"east of UTC, the last second", kPlus8, "2026-12-16T23:59:59+08:00", "2026-12-16T00:00:00+08:00",
         "2026-12-16T23:59:59+08:00"},
        {"the local date, not the written one", kPlus8, "2026-12-16T20:00:00Z", "2026-12-17T00:00:00+08:00",
         "2026-12-17T23:59:59+08:00"},
        {"summer time begins", kNewYork, "2026-03-08T12:00:00-04:00", "2026-03-08T00:00:00-05:00",
         "2026-03-08T23:59:59-04:00"},
        {"summer time ends", kNewYork, "2026-11-01T01:30:00-05:00", "2026-11-01T00:00:00-04:00",
         "2026-11-01T23:59:59-05:00"},
        {"summer time ends at midnight: the later of the two last seconds", kEndsAtMidnight,
         "2026-11-01T12:00:00-04:00", "2026-11-01T00:00:00-04:00", "2026-11-01T23:59:59-05:00"},
        {"the same day from the repeated hour", kEndsAtMidnight, "2026-11-01T23:30:00-05:00",
         "2026-11-01T00:00:00-04:00", "2026-11-01T23:59:59-05:00"},
        {"the day after begins after the repeated hour", kEndsAtMidnight, "2026-11-02T00:00:00-05:00",
         "2026-11-02T00:00:00-05:00", "2026-11-02T23:59:59-05:00"},
    };
    for (const Row& row : rows) {
        ScopedTimeZone zone(row.zone);
        time_t at = 0;
        ASSERT_TRUE(ReadMoment(row.at, at)) << row.name;
        LocalDay day;
        ASSERT_TRUE(LocalDayOf(at, day)) << row.name;
        EXPECT_EQ(TimeT2LocalTimeStrISO(day.first), row.first) << row.name;
        EXPECT_EQ(TimeT2LocalTimeStrISO(day.last), row.last) << row.name;
    }
}
