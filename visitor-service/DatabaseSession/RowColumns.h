#pragma once
// Column maps of the visitor tables: one entry per column naming the row field that carries it,
// so that a statement's column list, its bound values and the reading of its rows come from one
// list, and the statements that write or read whole rows run through it. Internal to the table
// sessions.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseSession/DatabaseConn.h"
#include "JSONStruct/StringConvert.h"
#include "rowkit/SQLite3Conn.h"

namespace visitorserver {

// "?, ?, ?" with `count` marks, for a VALUES or IN list of bound values.
inline std::string sqlPlaceholders(size_t count)
{
    std::string marks;
    for (size_t i = 0; i < count; ++i) {
        marks += i == 0 ? "?" : ", ?";
    }
    return marks;
}

// One column of a table and the field of Row that carries it: a text, a number, or a list of
// numbers stored as one text, joined with ",".
template <typename Row>
struct RowColumn {
    RowColumn(const char* columnName, std::string Row::*textField) : name(columnName), text(textField) {}
    RowColumn(const char* columnName, int32_t Row::*numberField) : name(columnName), number(numberField) {}
    RowColumn(const char* columnName, std::vector<int32_t> Row::*numbersField) : name(columnName), numbers(numbersField)
    {
    }

    const char* name;
    std::string Row::*text = nullptr;
    int32_t Row::*number = nullptr;
    std::vector<int32_t> Row::*numbers = nullptr;
};

template <typename Row>
class RowColumnMap {
public:
    // The table's columns in the order its insert names them.
    RowColumnMap(const char* table, std::initializer_list<RowColumn<Row>> columns) : table_(table), columns_(columns) {}

    // The statements below run on `db` with the row's values bound, never in the text; each gives
    // true when its statement ran (the connection has logged a failed one).

    // "INSERT INTO <table> (<every column>) VALUES (?, ...)".
    [[nodiscard]] bool insert(CDatabaseConn& db, const Row& row) const { return insertStatement(db, "INSERT INTO ", row); }

    // A column an insert fills from one of the row's values through an SQL expression: a value the
    // database derives from another (and keeps by a trigger for other writers) is then stored with
    // its row at once, never first empty and then moved in each index that holds it.
    // `expression` is given the placeholder of the value of the column named `source`.
    struct Derived {
        const char* name;
        const char* source;
        std::function<std::string(const std::string& value)> expression;
    };

    // "INSERT INTO <table> (<every column>, <each derived>) VALUES (?1, ..., <each expression>)".
    [[nodiscard]] bool insert(CDatabaseConn& db, const Row& row, const std::vector<Derived>& derived) const
    {
        return insertStatement(db, "INSERT INTO ", row, derived);
    }

    // The same as "INSERT OR REPLACE INTO ...": the row replaces a stored row that has the same
    // values in a unique column set.
    [[nodiscard]] bool replace(CDatabaseConn& db, const Row& row) const
    {
        return insertStatement(db, "INSERT OR REPLACE INTO ", row);
    }

    // "UPDATE <table> SET <a> = ?, <b> = ? WHERE <key> = ? AND <key2> = ?" for the named columns
    // and keys, bound to the row's values of those columns and then of the keys.
    [[nodiscard]] bool update(CDatabaseConn& db, const Row& row, const std::vector<const char*>& names,
                const std::vector<const char*>& keys) const
    {
        RowKit::CSQLite3Params params;
        std::string sql = "UPDATE " + table_ + " SET ";
        for (size_t i = 0; i < names.size(); ++i) {
            const RowColumn<Row>& column = find(names[i]);
            sql += i == 0 ? "" : ", ";
            sql += std::string(column.name) + " = ?";
            params.push_back(valueOf(row, column));
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            const RowColumn<Row>& keyColumn = find(keys[i]);
            sql += i == 0 ? " WHERE " : " AND ";
            sql += std::string(keyColumn.name) + " = ?";
            params.push_back(valueOf(row, keyColumn));
        }
        return db.execute(sql, params);
    }

    // Appends a row for each row that `sql` (a query of every column) selects with `params`; a
    // failed query appends none.
    [[nodiscard]] bool select(CDatabaseConn& db, const std::string& sql, const RowKit::CSQLite3Params& params,
                std::vector<Row>& rows) const
    {
        RowKit::CSQLite3Recordset records;
        const bool ran = db.execute(sql, params, records);
        const std::vector<int> at = positionsIn(records);
        for (; !records.IsEOF(); records.Next()) {
            Row row;
            read(records, at, row);
            rows.push_back(std::move(row));
        }
        return ran;
    }

    // Hands each row that `sql` (a query of every column, and perhaps more) selects with `params`
    // to `onRow` as it is read, with the statement's row for its further columns; no row is held.
    // False when the query failed (after the rows handed on before the failure).
    [[nodiscard]] bool each(CDatabaseConn& db, const std::string& sql, const RowKit::CSQLite3Params& params,
              const std::function<void(Row&& row, const RowKit::CSQLite3Row& source)>& onRow) const
    {
        std::vector<int> at;  // the columns' positions, the same for every row of the statement
        return db.executeEach(sql, params, [&](const RowKit::CSQLite3Row& source) {
            if (at.empty()) {
                at = positionsIn(source);
            }
            Row row;
            read(source, at, row);
            onRow(std::move(row), source);
        });
    }

    // Reads every column of the current row of `records` (a record set, or a row handed on by
    // `each`) into `row`, by column name.
    template <typename Source>
    void read(const Source& records, Row& row) const
    {
        read(records, positionsIn(records), row);
    }

private:
    // Where each of the map's columns lies in the rows of `records` (-1 for one they lack, which
    // reads as "" and 0).
    template <typename Source>
    std::vector<int> positionsIn(const Source& records) const
    {
        std::vector<int> at;
        at.reserve(columns_.size());
        for (const RowColumn<Row>& column : columns_) {
            at.push_back(records.IndexOf(column.name));
        }
        return at;
    }

    // read with the positions positionsIn gave for the same statement.
    template <typename Source>
    void read(const Source& records, const std::vector<int>& at, Row& row) const
    {
        for (size_t i = 0; i < columns_.size(); ++i) {
            const RowColumn<Row>& column = columns_[i];
            if (column.text != nullptr) {
                row.*column.text = records.GetString(at[i]);
            } else if (column.number != nullptr) {
                row.*column.number = records.GetInt(at[i]);
            } else {
                splitIntList(row.*column.numbers, records.GetString(at[i]), ',');
            }
        }
    }

    [[nodiscard]] bool insertStatement(CDatabaseConn& db, const char* verb, const Row& row,
                         const std::vector<Derived>& derived = {}) const
    {
        RowKit::CSQLite3Params params;
        std::string names;
        for (const RowColumn<Row>& column : columns_) {
            names += names.empty() ? "" : ", ";
            names += column.name;
            params.push_back(valueOf(row, column));
        }
        std::string values = sqlPlaceholders(columns_.size());
        if (!derived.empty()) {
            values.clear();
            for (size_t i = 1; i <= columns_.size(); ++i) {
                values += (i == 1 ? "?" : ", ?") + std::to_string(i);
            }
            for (const Derived& column : derived) {
                names += std::string(", ") + column.name;
                values += ", " + column.expression("?" + std::to_string(position(column.source) + 1));
            }
        }
        return db.execute(verb + table_ + " (" + names + ") VALUES (" + values + ")", params);
    }

    size_t position(const char* name) const
    {
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (std::string(columns_[i].name) == name) {
                return i;
            }
        }
        throw std::logic_error(std::string("no column ") + name + " in " + table_);
    }

    static RowKit::CSQLite3Param valueOf(const Row& row, const RowColumn<Row>& column)
    {
        if (column.text != nullptr) {
            return RowKit::CSQLite3Param(row.*column.text);
        }
        if (column.number != nullptr) {
            return RowKit::CSQLite3Param(row.*column.number);
        }
        std::string joined;
        joinIntList(joined, row.*column.numbers, ',');
        return RowKit::CSQLite3Param(std::move(joined));
    }

    const RowColumn<Row>& find(const char* name) const
    {
        for (const RowColumn<Row>& column : columns_) {
            if (std::string(column.name) == name) {
                return column;
            }
        }
        throw std::logic_error(std::string("no column ") + name + " in " + table_);
    }

    std::string table_;
    std::vector<RowColumn<Row>> columns_;
};

}  // namespace visitorserver
