#pragma once

#include <string>

namespace RowKit {

// The moment a stored time text in `column` names, as whole seconds since 1970, as an SQL
// expression: the engine's own date functions read texts of the form "YYYY-MM-DD", "T" or a blank,
// "hh:mm", optional seconds, then "Z" / "+hh:mm" / "-hh:mm" for that offset or nothing for local
// time (the 'utc' modifier takes it from the process's zone, as the C library does). NULL for any
// other text. `column` is a column name, never an outside value. Released schema steps are built
// with it, so its text never changes: a different reading gets a function of its own.
inline std::string storedMomentSql(const std::string& column)
{
    return "(CASE WHEN " + column +
           " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][T ][0-9][0-9]:[0-9][0-9]*' THEN "
           "CASE WHEN " + column + " GLOB '*[+-][0-9][0-9]:[0-9][0-9]' OR " + column + " GLOB '*Z' "
           "THEN CAST(strftime('%s', " + column + ") AS INTEGER) "
           "ELSE CAST(strftime('%s', " + column + ", 'utc') AS INTEGER) END END)";
}

// The moment a stored time text in `column` names, as whole seconds since 1970, as an SQL
// expression reading what Keel::TimeUtil::ReadMoment reads: "YYYY-MM-DD", "T", "t" or a blank,
// "hh:mm", optional seconds and fraction, then "Z"/"z" or an offset "+hh:mm", "+hhmm" or "+hh"
// (or "-") for that offset, or nothing for local time. NULL for any other text. `column` is a
// column name, never an outside value. Released schema steps are built with it, so its text never
// changes.
inline std::string momentSql(const std::string& column)
{
    const std::string text = "upper(" + column + ")";
    const auto seconds = [](const std::string& value) { return "CAST(strftime('%s', " + value + ") AS INTEGER)"; };
    return "(CASE WHEN " + text +
           " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][T ][0-9][0-9]:[0-9][0-9]*' THEN "
           "CASE WHEN " + text + " GLOB '*[+-][0-9][0-9]:[0-9][0-9]' OR " + text + " GLOB '*Z' THEN " +
           seconds(text) + " WHEN " + text + " GLOB '*[+-][0-9][0-9][0-9][0-9]' THEN " +
           seconds("substr(" + text + ", 1, length(" + text + ") - 2) || ':' || substr(" + text + ", -2)") +
           " WHEN " + text + " GLOB '*[+-][0-9][0-9]' THEN " + seconds(text + " || ':00'") +
           " ELSE CAST(strftime('%s', " + text + ", 'utc') AS INTEGER) END END)";
}

}  // namespace RowKit
