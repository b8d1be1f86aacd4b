#pragma once

#include "JSONStruct/LogRecords.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Log {

// What the log search keeps between its requests: the query of the last search, the sort in force
// and each column's filter; it builds every request from them. Columns are those of logColumns().
class CLogSearchConditions {
public:
    // A new search for query: sorted newest first, without column filters. Its request: page 1 of
    // pageSize rows.
    std::unique_ptr<protocol::LogCodition> search(const protocol::LogQueryCondition& query, int pageSize);
    // Page 1 of pageSize rows of the last query, sorted by sortColumn's key (kept for what follows),
    // with every column's filter in that column's list (a column without a filter sends an empty
    // list).
    std::unique_ptr<protocol::LogCodition> filtered(int pageSize, int sortColumn, bool descending);
    // Another page of the last result: the framework pages through its last search as that search
    // sorted and filtered it, so the request names only the query, the page and the default sort.
    std::unique_ptr<protocol::LogCodition> page(int pageSize, int pageNo) const;
    // Page pageNo of pageSize rows with every condition kept (the query, the sort in force, each
    // column's filter), not a page change: the framework takes it as its last search.
    std::unique_ptr<protocol::LogCodition> whole(int pageSize, int pageNo) const;

    // The values a column's filter keeps; ignored for a column the search does not filter by.
    void setFilter(int column, std::vector<std::string> values);
    void clearFilter(int column);
    void clearFilters();
    // The values column's filter keeps; null without a filter.
    const std::vector<std::string>* filter(int column) const;

    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }

    // The search's sort key of column; empty for a column that does not sort.
    static std::string sortKey(int column);

private:
    std::unique_ptr<protocol::LogCodition> request(int pageSize, int pageNo, bool pageChangeOnly,
                                                   const std::string& sortRole, bool descending) const;

    protocol::LogQueryCondition m_query;
    std::map<int, std::vector<std::string>> m_filters;
    int m_sortColumn = 0;
    bool m_descending = true;
};

}  // namespace Log
