#include "logdata/LogSearch.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Log {
namespace {

// The last page of a reply's result at pageSize rows a page (1 for an empty result); 0 when the
// page size says nothing.
long long lastPage(const protocol::LogFilterConditionSupportedData& reply, int pageSize)
{
    if (pageSize < 1) {
        return 0;
    }
    const long long total = std::max(0, reply.total);
    return std::max(1LL, (total + pageSize - 1) / pageSize);
}

// A backup's fetch and writing as the runner's worker and the caller share it: the worker fills
// it, the caller's cancel marks it, each under the lock.
struct BackupRun {
    std::mutex mutex;
    bool cancelled = false;  // the wait was given up: entries that come are dropped
    bool writing = false;    // the entries are in and being written: too late to cancel
    bool fetched = false;
    CLogSearch::Failure failure;
};

}  // namespace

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
    auto reply = std::make_unique<protocol::LogFilterConditionSupportedData>();
    Failure failure;
    bool answered = send(request, std::move(condition), *reply, failure);
    const long long last = lastPage(*reply, m_condition->logFilterCondition.pageSize);
    if (answered && reply->pageNo > last && last > 0) {
        // The result has fewer pages than the one asked for: the last page instead, asked once
        // (a result that shrinks again meanwhile is shown as it is answered).
        auto again = std::make_unique<protocol::LogCodition>(*m_condition);
        again->logFilterCondition.pageNo = static_cast<int>(last);
        reply = std::make_unique<protocol::LogFilterConditionSupportedData>();
        failure = Failure();
        answered = send(request, std::move(again), *reply, failure);
    }
    const bool whole = !m_condition->logFilterCondition.pageChangeOnly;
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

bool CLogSearch::send(Request request, std::unique_ptr<protocol::LogCodition> condition,
                      protocol::LogFilterConditionSupportedData& reply, Failure& failure)
{
    m_condition = std::move(condition);
    bool answered = false;
    // The job touches only the caller's reply and failure and the condition, which stays
    // unchanged while it runs; the runner waits for it.
    const protocol::LogCodition& sent = *m_condition;
    runJob(request, [&] { answered = m_searchFetch && m_searchFetch(reply, sent, failure); });
    return answered;
}

CLogSearch::BackupEnd CLogSearch::backup(BackupWrite write)
{
    if (m_running) {
        return BackupEnd::Busy;
    }
    if (!m_inStep && m_result != nullptr) {
        // The backup takes the framework's last search: first make it that of the rows shown.
        if (!run(Backup, m_conditions.whole(m_result->pageSize, m_result->pageNo), nullptr)) {
            return BackupEnd::Failed;
        }
    }
    // A cancelled wait leaves the job running on by itself until its fetch ends: it owns what it
    // uses, and shares the rest with this call through the run.
    auto shared = std::make_shared<BackupRun>();
    const auto job = [shared, fetch = m_backupFetch, write = std::move(write)] {
        protocol::LogFilterConditionSupportedData entries;
        Failure failure;
        const bool fetched = fetch && fetch(entries, failure);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->fetched = fetched;
            shared->failure = std::move(failure);
            if (!fetched || shared->cancelled || !write) {
                return;
            }
            shared->writing = true;
        }
        write(entries.logDataList);
    };
    const auto cancel = [shared] {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->cancelled = shared->cancelled || !shared->writing;
        return shared->cancelled;
    };
    runJob(Backup, job, cancel);

    std::unique_lock<std::mutex> lock(shared->mutex);
    const bool cancelled = shared->cancelled;
    const bool fetched = shared->fetched;
    const Failure failure = shared->failure;
    lock.unlock();
    if (cancelled) {
        emit requestFinished(Backup, false);
        return BackupEnd::Cancelled;
    }
    if (!fetched) {
        emit requestFailed(Backup, QString::fromStdString(failure.message), failure.refused);
    }
    emit requestFinished(Backup, fetched);
    return fetched ? BackupEnd::Written : BackupEnd::Failed;
}

void CLogSearch::runJob(Request request, const std::function<void()>& job, const std::function<bool()>& cancel)
{
    m_running = true;
    emit requestStarted(request);
    if (m_runner) {
        m_runner(request, job, cancel);
    } else {
        job();
    }
    m_running = false;
}

}  // namespace Log
