#pragma once

#include <ctime>
#include <string>

namespace Keel {
namespace TimeUtil {

// Texts of a moment in the process's local time zone (TZ). A moment that the C library cannot
// break down gives the empty text. Thread-safe.

// Local date and time with the zone offset of that moment, ISO 8601: "2026-12-16T09:30:00+08:00"
// ("+00:00" at UTC, never "Z"). Texts written under one offset compare in time order.
std::string TimeT2LocalTimeStrISO(time_t t);

// Plain local date and time, for display: "2026-12-16 09:30:00".
std::string TimeT2StrDatetime(time_t t);

// Local date: "2026-12-16", the date part of TimeT2LocalTimeStrISO.
std::string TimeT2StrDate(time_t t);

// Local time of day as two-digit hours, minutes and seconds joined by colons: "09:30:00".
std::string TimeT2StrTime(time_t t);

// The moment that an ISO 8601 date-time names: "YYYY-MM-DDThh:mm:ss", optionally a fraction of
// a second (dropped), then the zone: "+hh:mm", "-hh:mm", "Z", or nothing for local time.
// Any other text, or a field out of its range (month 13, 30 February, hour 24, ...), gives -1.
// Callers treat every negative result as "no time", which moments before 1970 also give.
time_t ISODatetime2TimeT(const std::string& text);

// The reverse of TimeT2LocalTimeStrISO and of TimeT2StrDatetime: reads what ISODatetime2TimeT
// reads, and also a blank in place of the "T". -1 for any other text.
time_t StrDatetime2TimeT(const std::string& text);

// The one reader for comparing times: the moment a date-time text names, into `moment`.
// "YYYY-MM-DD", then "T", "t" or a blank, then "hh:mm" with optional ":ss" (and a fraction of a
// second, dropped), then "Z" or "z", or an offset "+hh:mm", "+hhmm" or "+hh" (or "-") for that
// offset, or nothing for local time (daylight saving as the zone has it on that day). False,
// `moment` untouched, for any other text or a field out of its range; moments before 1970 read
// too.
bool ReadMoment(const std::string& text, time_t& moment);

// A local calendar day: its first second (00:00:00 local time) and its last (23:59:59), each as
// the zone has it on that day; where the clock repeats the day's last hour (daylight saving that
// ends at midnight), the later 23:59:59, one second before the next day begins.
struct LocalDay {
    time_t first = 0;
    time_t last = 0;
};

// The local day that `t` falls on, into `day`. False, `day` untouched, when the C library cannot
// break `t` down or make those moments.
bool LocalDayOf(time_t t, LocalDay& day);

}  // namespace TimeUtil
}  // namespace Keel
