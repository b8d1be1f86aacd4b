#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace RowKit {

class CSQLite3Conn;

// One result row of CSQLite3Conn::ExecuteEach, read straight from the running statement: valid
// only inside the call that it was handed to. Reads as CSQLite3Recordset's current row does.
class CSQLite3Row {
public:
    std::string GetString(const std::string& column) const;
    std::string GetString(int index) const;
    int32_t GetInt(const std::string& column) const;
    int32_t GetInt(int index) const;
    // The whole 64-bit value (a row number), without a detour through its text.
    int64_t GetInt64(int index) const;
    // How the value is stored: NULL, or an integer (else a text, or a real number or bytes, which
    // read as text). For copying a row with its values' kinds.
    bool IsNull(int index) const;
    bool IsInteger(int index) const;
    // The position of the column by name (compared without regard to letter case), -1 when there
    // is none; the same for every row of one statement, so a reader of many rows looks it up once.
    int IndexOf(const std::string& column) const;

private:
    friend class CSQLite3Conn;
    CSQLite3Row(sqlite3_stmt* stmt, const std::vector<std::string>& columns) : stmt_(stmt), columns_(columns) {}

    sqlite3_stmt* stmt_;
    const std::vector<std::string>& columns_;
};

// The rows of one query, read whole when the query ran: the record set does not refer to the
// connection afterwards, so it may be read on any thread while the connection serves others.
// Positioned on the first row; IsEOF is true at once when there is none or the query failed.
class CSQLite3Recordset {
public:
    CSQLite3Recordset() = default;

    bool IsEOF() const { return current_ >= rows_.size(); }
    // Moves to the next row; nothing at the end.
    void Next();

    // The current row's value by column name (compared without regard to letter case) or by
    // position from 0. NULL reads as "" and 0; so does a column that does not exist, or any
    // column once IsEOF is true. GetInt reads a text as SQLite converts it and keeps the low 32
    // bits of a larger integer.
    std::string GetString(const std::string& column) const;
    std::string GetString(int index) const;
    int32_t GetInt(const std::string& column) const;
    int32_t GetInt(int index) const;
    // As CSQLite3Row::IndexOf: the same for every row of the set.
    int IndexOf(const std::string& column) const;

private:
    friend class CSQLite3Conn;

    struct Cell {
        std::string text;
        int64_t integer = 0;
    };

    void Reset(std::vector<std::string> columns);
    void AddRow(std::vector<Cell> row) { rows_.push_back(std::move(row)); }
    const Cell* Find(int index) const;

    std::vector<std::string> columns_;
    std::vector<std::vector<Cell>> rows_;
    size_t current_ = 0;
};

}  // namespace RowKit
