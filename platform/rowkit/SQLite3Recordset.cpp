#include "rowkit/SQLite3Recordset.h"

#include <strings.h>

#include <sqlcipher/sqlite3.h>

namespace RowKit {

namespace {

// The position of `column` among `columns`, compared without regard to letter case; -1 when absent.
int columnIndex(const std::vector<std::string>& columns, const std::string& column)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (::strcasecmp(columns[i].c_str(), column.c_str()) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

int CSQLite3Row::IndexOf(const std::string& column) const
{
    return columnIndex(columns_, column);
}

std::string CSQLite3Row::GetString(const std::string& column) const
{
    return GetString(IndexOf(column));
}

std::string CSQLite3Row::GetString(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= columns_.size() || sqlite3_column_type(stmt_, index) == SQLITE_NULL) {
        return std::string();
    }
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

int32_t CSQLite3Row::GetInt(const std::string& column) const
{
    return GetInt(IndexOf(column));
}

int32_t CSQLite3Row::GetInt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= columns_.size()) {
        return 0;
    }
    return static_cast<int32_t>(sqlite3_column_int64(stmt_, index));
}

bool CSQLite3Row::IsNull(int index) const
{
    return index < 0 || static_cast<size_t>(index) >= columns_.size() || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

bool CSQLite3Row::IsInteger(int index) const
{
    return !IsNull(index) && sqlite3_column_type(stmt_, index) == SQLITE_INTEGER;
}

int64_t CSQLite3Row::GetInt64(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= columns_.size()) {
        return 0;
    }
    return sqlite3_column_int64(stmt_, index);
}

void CSQLite3Recordset::Next()
{
    if (current_ < rows_.size()) {
        ++current_;
    }
}

void CSQLite3Recordset::Reset(std::vector<std::string> columns)
{
    columns_ = std::move(columns);
    rows_.clear();
    current_ = 0;
}

const CSQLite3Recordset::Cell* CSQLite3Recordset::Find(int index) const
{
    if (IsEOF() || index < 0 || static_cast<size_t>(index) >= columns_.size()) {
        return nullptr;
    }
    return &rows_[current_][static_cast<size_t>(index)];
}

int CSQLite3Recordset::IndexOf(const std::string& column) const
{
    return columnIndex(columns_, column);
}

std::string CSQLite3Recordset::GetString(const std::string& column) const
{
    return GetString(IndexOf(column));
}

std::string CSQLite3Recordset::GetString(int index) const
{
    const Cell* cell = Find(index);
    return cell != nullptr ? cell->text : std::string();
}

int32_t CSQLite3Recordset::GetInt(const std::string& column) const
{
    return GetInt(IndexOf(column));
}

int32_t CSQLite3Recordset::GetInt(int index) const
{
    const Cell* cell = Find(index);
    return cell != nullptr ? static_cast<int32_t>(cell->integer) : 0;
}

}  // namespace RowKit
