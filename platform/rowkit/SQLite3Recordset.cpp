#include "rowkit/SQLite3Recordset.h"

#include <strings.h>

namespace RowKit {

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
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (::strcasecmp(columns_[i].c_str(), column.c_str()) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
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
