#include "keel/TimeUtil.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "keel/StringUtil.h"

namespace Keel {
namespace TimeUtil {

namespace {

bool LocalParts(time_t t, struct tm& parts)
{
    return localtime_r(&t, &parts) != nullptr;
}

std::string DateText(const struct tm& parts)
{
    return StringUtil::FormatString("%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

std::string TimeOfDayText(const struct tm& parts)
{
    return StringUtil::FormatString("%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads a date-time text from left to right; every step is false when the text does not go on
// as expected.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool number(int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i, ++pos_) {
            if (atEnd() || !isDigit(text_[pos_])) {
                return false;
            }
            value = value * 10 + (text_[pos_] - '0');
        }
        return true;
    }
    bool skip(char c)
    {
        if (atEnd() || text_[pos_] != c) {
            return false;
        }
        ++pos_;
        return true;
    }
    // Skips a "." and at least one digit; true also when no "." follows.
    bool skipFraction()
    {
        if (!skip('.')) {
            return true;
        }
        const size_t start = pos_;
        while (!atEnd() && isDigit(text_[pos_])) {
            ++pos_;
        }
        return pos_ > start;
    }
    bool atEnd() const { return pos_ >= text_.size(); }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const std::string& text_;
    size_t pos_ = 0;
};

// What a date-time text may leave out or write otherwise.
struct Leeway {
    bool blankSeparator = false;   // a blank in place of the "T"
    bool secondsOptional = false;  // "hh:mm" without ":ss"
    bool extended = false;         // "t" and "z" in lower case, offsets "+hhmm" and "+hh"
};

// The moment a date-time text names, into `moment`; false for a text that does not read.
bool ReadDatetime(const std::string& text, Leeway leeway, time_t& moment)
{
    Reader in(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!in.number(4, year) || !in.skip('-') || !in.number(2, month) || !in.skip('-') || !in.number(2, day)) {
        return false;
    }
    if (!in.skip('T') && !(leeway.extended && in.skip('t')) && !(leeway.blankSeparator && in.skip(' '))) {
        return false;
    }
    if (!in.number(2, hour) || !in.skip(':') || !in.number(2, minute)) {
        return false;
    }
    if (in.skip(':')) {
        if (!in.number(2, second) || !in.skipFraction()) {
            return false;
        }
    } else if (!leeway.secondsOptional) {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return false;
    }

    if (in.atEnd()) {  // no zone: local time, daylight saving as the zone has it on that day
        struct tm parts = {};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        parts.tm_isdst = -1;
        errno = 0;
        const time_t local = mktime(&parts);
        if (local == static_cast<time_t>(-1) && errno != 0) {
            return false;
        }
        moment = local;
        return true;
    }

    int offsetSeconds = 0;
    if (!in.skip('Z') && !(leeway.extended && in.skip('z'))) {
        int sign = 1;
        if (in.skip('-')) {
            sign = -1;
        } else if (!in.skip('+')) {
            return false;
        }
        int offsetHours = 0, offsetMinutes = 0;
        if (!in.number(2, offsetHours)) {
            return false;
        }
        // "+hh:mm"; extended also "+hhmm" and "+hh"
        const bool colon = in.skip(':');
        if ((colon || (leeway.extended && !in.atEnd())) && !in.number(2, offsetMinutes)) {
            return false;
        }
        if ((!colon && !leeway.extended) || offsetHours > 23 || offsetMinutes > 59) {
            return false;
        }
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (!in.atEnd()) {
        return false;
    }
    const int64_t utcSeconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    moment = static_cast<time_t>(utcSeconds - offsetSeconds);
    return true;
}

// The strict readers' form: -1 for a text that does not read.
time_t ReadDatetimeOrMinusOne(const std::string& text, Leeway leeway)
{
    time_t moment = -1;
    return ReadDatetime(text, leeway, moment) ? moment : static_cast<time_t>(-1);
}

}  // namespace

std::string TimeT2LocalTimeStrISO(time_t t)
{
    struct tm parts = {};
    if (!LocalParts(t, parts)) {
        return std::string();
    }
    const long offset = std::labs(parts.tm_gmtoff);
    return DateText(parts) + "T" + TimeOfDayText(parts) +
           StringUtil::FormatString("%c%02ld:%02ld", parts.tm_gmtoff < 0 ? '-' : '+', offset / 3600,
                                    offset % 3600 / 60);
}

std::string TimeT2StrDatetime(time_t t)
{
    struct tm parts = {};
    return LocalParts(t, parts) ? DateText(parts) + " " + TimeOfDayText(parts) : std::string();
}

std::string TimeT2StrDate(time_t t)
{
    struct tm parts = {};
    return LocalParts(t, parts) ? DateText(parts) : std::string();
}

std::string TimeT2StrTime(time_t t)
{
    struct tm parts = {};
    return LocalParts(t, parts) ? TimeOfDayText(parts) : std::string();
}

time_t ISODatetime2TimeT(const std::string& text)
{
    return ReadDatetimeOrMinusOne(text, Leeway{});
}

time_t StrDatetime2TimeT(const std::string& text)
{
    Leeway leeway;
    leeway.blankSeparator = true;
    return ReadDatetimeOrMinusOne(text, leeway);
}

bool ReadMoment(const std::string& text, time_t& moment)
{
    Leeway leeway;
    leeway.blankSeparator = true;
    leeway.secondsOptional = true;
    leeway.extended = true;
    return ReadDatetime(text, leeway, moment);
}

bool LocalDayOf(time_t t, LocalDay& day)
{
    struct tm parts = {};
    if (!LocalParts(t, parts)) {
        return false;
    }
    // Whatever the zone says for that midnight and that evening (daylight saving may differ).
    parts.tm_isdst = -1;
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    struct tm evening = parts;
    evening.tm_hour = 23;
    evening.tm_min = 59;
    evening.tm_sec = 59;
    struct tm nextMidnight = parts;
    nextMidnight.tm_mday += 1;
    const struct tm date = parts;
    errno = 0;
    const time_t first = mktime(&parts);
    const bool firstRead = first != static_cast<time_t>(-1) || errno == 0;
    errno = 0;
    time_t last = mktime(&evening);
    if (!firstRead || (last == static_cast<time_t>(-1) && errno != 0)) {
        return false;
    }
    // Where the clock repeats the day's last hour (daylight saving that ends at midnight), mktime
    // may name the first of the two 23:59:59s; the day ends one second before the next one begins.
    errno = 0;
    const time_t next = mktime(&nextMidnight);
    struct tm before = {};
    if ((next != static_cast<time_t>(-1) || errno == 0) && next - 1 > last && LocalParts(next - 1, before) &&
        before.tm_year == date.tm_year && before.tm_mon == date.tm_mon && before.tm_mday == date.tm_mday &&
        before.tm_hour == 23 && before.tm_min == 59 && before.tm_sec == 59) {
        last = next - 1;
    }
    day.first = first;
    day.last = last;
    return true;
}

}  // namespace TimeUtil
}  // namespace Keel
