#include "logdata/LogSearch.h"

#include <utility>

namespace Log {

CLogSearch::CLogSearch(SearchFetch search, BackupFetch backup, QObject* parent)
    : QObject(parent), m_searchFetch(std::move(search)), m_backupFetch(std::move(backup))
{
    qRegisterMetaType<Log::CLogSearch::Request>("Log::CLogSearch::Request");
}

CLogSearch::~CLogSearch() = default;

void CLogSearch::setRunner(Runner runner) { m_runner = std::move(runner); }

bool CLogSearch::search(const protocol::LogQueryCondition& query, int pageSize)
{
    if (m_running) {
        return false;
    }
    const CLogSearchConditions before = m_conditions;
    return run(Search, m_conditions.search(query, pageSize), &before);
}

bool CLogSearch::page(int pageSize, int pageNo)
{
    if (m_running || m_result == nullptr) {
        return false;  // nothing shown, nothing to page through
    }
    return run(Page, m_inStep ? m_conditions.page(pageSize, pageNo) : m_conditions.whole(pageSize, pageNo), nullptr);
}

bool CLogSearch::filter(int pageSize, int sortColumn, bool descending, const FilterChange* change)
{
    if (m_running) {
        return false;
    }
    const CLogSearchConditions before = m_conditions;
    if (change != nullptr) {
        if (change->reset) {
            m_conditions.clearFilter(change->column);
        } else {
            m_conditions.setFilter(change->column, change->values);
        }
    }
    return run(Filter, m_conditions.filtered(pageSize, sortColumn, descending), &before);
}

bool CLogSearch::run(Request request, std::unique_ptr<protocol::LogCodition> condition,
                     const CLogSearchConditions* before)
{
    m_condition = std::move(condition);
    auto reply = std::make_unique<protocol::LogFilterConditionSupportedData>();
    Failure failure;
    bool answered = false;
    // The job touches only its own locals and the condition, which stays unchanged while it runs.
    const protocol::LogCodition& sent = *m_condition;
    runJob(request, [&] { answered = m_searchFetch && m_searchFetch(*reply, sent, failure); });
    const bool whole = !sent.logFilterCondition.pageChangeOnly;
    if (answered) {
        m_inStep = m_inStep || whole;
        m_result = std::move(reply);
        emit resultReady(request);
    } else {
        if (before != nullptr) {
            m_conditions = *before;  // the conditions stay those of the rows still shown
        }
        // The framework may hold the request that failed, or an earlier one: unknown either way.
        m_inStep = m_inStep && !whole;
        emit requestFailed(request, QString::fromStdString(failure.message), failure.refused);
    }
    emit requestFinished(request, answered);
    return answered;
}

bool CLogSearch::backup(const std::function<void(std::vector<protocol::LogData>& entries)>& write)
{
    if (m_running) {
        return false;
    }
    if (!m_inStep && m_result != nullptr) {
        // The backup takes the framework's last search: first make it that of the rows shown.
        if (!run(Backup, m_conditions.whole(m_result->pageSize, m_result->pageNo), nullptr)) {
            return false;
        }
    }
    Failure failure;
    bool fetched = false;
    runJob(Backup, [&] {
        protocol::LogFilterConditionSupportedData entries;
        fetched = m_backupFetch && m_backupFetch(entries, failure);
        if (fetched && write) {
            write(entries.logDataList);
        }
    });
    if (!fetched) {
        emit requestFailed(Backup, QString::fromStdString(failure.message), failure.refused);
    }
    emit requestFinished(Backup, fetched);
    return fetched;
}

void CLogSearch::runJob(Request request, const std::function<void()>& job)
{
    m_running = true;
    emit requestStarted(request);
    if (m_runner) {
        m_runner(request, job);
    } else {
        job();
    }
    m_running = false;
}

}  // namespace Log
