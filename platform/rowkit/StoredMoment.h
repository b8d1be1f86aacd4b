#pragma once

#include <string>

namespace RowKit {

// The moment a stored time text in `column` names, as whole seconds since 1970, as an SQL
// expression: the engine's own date functions read texts of the form "YYYY-MM-DD", "T" or a blank,
// "hh:mm", optional seconds, then "Z" / "+hh:mm" / "-hh:mm" for that offset or nothing for local
// time (the 'utc' modifier takes it from the process's zone, as the C library does). NULL for any
// other text. `column` is a column name, never an outside value.
inline std::string storedMomentSql(const std::string& column)
{
    return "(CASE WHEN " + column +
           " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][T ][0-9][0-9]:[0-9][0-9]*' THEN "
           "CASE WHEN " + column + " GLOB '*[+-][0-9][0-9]:[0-9][0-9]' OR " + column + " GLOB '*Z' "
           "THEN CAST(strftime('%s', " + column + ") AS INTEGER) "
           "ELSE CAST(strftime('%s', " + column + ", 'utc') AS INTEGER) END END)";
}

}  // namespace RowKit
