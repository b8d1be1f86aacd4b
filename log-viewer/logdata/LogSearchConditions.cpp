#include "logdata/LogSearchConditions.h"

#include "logdata/LogColumns.h"

#include <utility>

namespace Log {

std::unique_ptr<protocol::LogCodition> CLogSearchConditions::search(const protocol::LogQueryCondition& query,
                                                                    int pageSize) {
    m_query.userGUIDList = query.userGUIDList;
    m_query.beginTime = query.beginTime;
    m_query.endTime = query.endTime;
    m_query.logType = query.logType;
    m_filters.clear();
    m_sortColumn = CLogColumn::OperationTimeColumn;
    m_descending = true;
    auto condition = request(pageSize, 1, false, sortKey(m_sortColumn), m_descending);
    condition->isQuery = true;
    return condition;
}

std::unique_ptr<protocol::LogCodition> CLogSearchConditions::filtered(int pageSize, int sortColumn,
                                                                      bool descending) {
    m_sortColumn = sortColumn;
    m_descending = descending;
    return whole(pageSize, 1);
}

std::unique_ptr<protocol::LogCodition> CLogSearchConditions::whole(int pageSize, int pageNo) const {
    auto condition = request(pageSize, pageNo, false, sortKey(m_sortColumn), m_descending);
    for (const auto& [column, values] : m_filters) {
        condition->logFilterCondition.*(logColumn(column)->condition) = values;
    }
    return condition;
}

std::unique_ptr<protocol::LogCodition> CLogSearchConditions::page(int pageSize, int pageNo) const {
    return request(pageSize, pageNo, true, sortKey(CLogColumn::OperationTimeColumn), true);
}

void CLogSearchConditions::setFilter(int column, std::vector<std::string> values) {
    const LogColumnDeclaration* declaration = logColumn(column);
    if (declaration != nullptr && declaration->condition != nullptr) {
        m_filters[column] = std::move(values);
    }
}

const std::vector<std::string>* CLogSearchConditions::filter(int column) const
{
    const auto found = m_filters.find(column);
    return found != m_filters.end() ? &found->second : nullptr;
}

void CLogSearchConditions::clearFilter(int column) { m_filters.erase(column); }

void CLogSearchConditions::clearFilters() { m_filters.clear(); }

std::string CLogSearchConditions::sortKey(int column) {
    const LogColumnDeclaration* declaration = logColumn(column);
    return declaration != nullptr && declaration->sortKey != nullptr ? declaration->sortKey : std::string();
}

std::unique_ptr<protocol::LogCodition> CLogSearchConditions::request(int pageSize, int pageNo, bool pageChangeOnly,
                                                                     const std::string& sortRole,
                                                                     bool descending) const {
    auto condition = std::make_unique<protocol::LogCodition>();
    condition->isQuery = false;
    condition->logQueryCondition.userGUIDList = m_query.userGUIDList;
    condition->logQueryCondition.beginTime = m_query.beginTime;
    condition->logQueryCondition.endTime = m_query.endTime;
    condition->logQueryCondition.logType = m_query.logType;
    protocol::LogFilterCondition& filter = condition->logFilterCondition;
    filter.pageSize = pageSize;
    filter.pageNo = pageNo;
    filter.pageChangeOnly = pageChangeOnly;
    filter.sortRole = sortRole;
    filter.descending = descending;
    return condition;
}

}  // namespace Log
