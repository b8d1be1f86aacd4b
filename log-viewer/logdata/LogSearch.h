#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JSONStruct/LogRecords.h"
#include "logdata/LogSearchConditions.h"

namespace Log {

// The log search without its window: runs a search, a page, a filter or sort request and the
// backup fetch through the fetch functions it is given, keeps the last answered result and says
// by signal what came of each request. The conditions of every request come from conditions()
// (the last query, the sort in force, the column filters); they change only when a request
// succeeds, so they are always those of the rows shown.
//
// The framework keeps the last search it got and answers a page request and the backup fetch from
// it. A search, filter or sort that failed may still have reached it (a store slower than the
// wait takes the request all the same), so after one the framework's last search is unknown: the
// next page request is a full one with the conditions of the rows shown, and a backup first sends
// such a request for the page shown. Once one succeeds, page requests name only the page again.
//
// A page answered past the last page (the result shrank meanwhile: entries purged, a store
// loaded anew) is not shown: the last page is asked for instead, once, so a page shown is never an
// empty one numbered as a page that holds rows.
//
// A request is built and reported on the calling thread; only the fetch (and, for a backup, the
// writing of the fetched entries) runs inside the runner, which the window makes a worker behind
// its processing dialog and which runs the job at once without one. One request at a time: a
// request asked for while another runs is refused, so a repeated click never sends a page twice.
// A failed request keeps the last result as it was. A backup's wait for its entries can be
// cancelled (the runner's cancel); the entries that come afterwards are dropped. GUI thread (or the
// test's thread) only.
class CLogSearch : public QObject {
    Q_OBJECT
public:
    enum Request { Search, Page, Filter, Backup };
    Q_ENUM(Request)

    // Why a fetch failed.
    struct Failure {
        std::string message;   // the framework's message, or why no answer came (may be empty)
        bool refused = false;  // the framework answered, with a failure code
    };
    // Asks the framework for the page condition names. True when it answered with success.
    using SearchFetch = std::function<bool(protocol::LogFilterConditionSupportedData& reply,
                                           const protocol::LogCodition& condition, Failure& failure)>;
    // Asks the framework for the entries of the last search, as SearchFetch.
    using BackupFetch = std::function<bool(protocol::LogFilterConditionSupportedData& reply, Failure& failure)>;
    // Runs job to its end and returns then; request says which request it serves. cancel is set
    // for a backup's fetch and writing only: a user's cancel (or the application's end while job
    // runs) asks it, and when it agrees the runner may return at once and leave job to run on by
    // itself (job then shares nothing with the caller but what it owns); when it refuses (the
    // entries are being written), the runner waits for job as before.
    using Runner = std::function<void(Request request, const std::function<void()>& job,
                                      const std::function<bool()>& cancel)>;
    // Writes a backup's entries; runs inside the runner, so it owns (or shares) what it touches.
    using BackupWrite = std::function<void(std::vector<protocol::LogData>& entries)>;
    // How a backup ended.
    enum class BackupEnd {
        Written,    // the entries came and were handed to the write function
        Failed,     // a request failed: requestFailed said why
        Cancelled,  // the wait for the entries was cancelled; nothing is written
        Busy,       // another request runs: nothing was sent
    };

    // A column filter that a filter request changes: the column's values, or none (reset).
    struct FilterChange {
        int column = -1;
        bool reset = false;
        std::vector<std::string> values;
    };

    CLogSearch(SearchFetch search, BackupFetch backup, QObject* parent = nullptr);
    ~CLogSearch() override;

    // The runner of the fetches; without one (or with an empty one) a fetch runs at once.
    void setRunner(Runner runner);

    // A new search for query: page 1 of pageSize rows, newest first, no column filters.
    bool search(const protocol::LogQueryCondition& query, int pageSize);
    // Page pageNo of pageSize rows of the last search, as that search sorted and filtered it.
    bool page(int pageSize, int pageNo);
    // Page 1 of the last query sorted by sortColumn with every column filter of conditions(),
    // change applied to them (kept only when the request succeeds).
    bool filter(int pageSize, int sortColumn, bool descending, const FilterChange* change = nullptr);
    // Fetches the entries of the last search and, when that succeeded, hands them to write inside
    // the runner. When the framework's last search is unknown, first asks again for the page
    // shown with every condition (reported as a Backup request; a page of its rows is shown as
    // any result); when that fails nothing is fetched. The fetch can be cancelled until its
    // entries are in (then they are dropped when they come); their writing cannot.
    BackupEnd backup(BackupWrite write);

    const CLogSearchConditions& conditions() const { return m_conditions; }
    // Whether the framework's last search is known to be the one of the rows shown.
    bool frameworkInStep() const { return m_inStep; }
    // The condition of the last search, page or filter request sent; null before the first.
    const protocol::LogCodition* lastCondition() const { return m_condition.get(); }
    // The last result answered: its rows, total, page and offered values; null before the first.
    const protocol::LogFilterConditionSupportedData* result() const { return m_result.get(); }
    protocol::LogFilterConditionSupportedData* result() { return m_result.get(); }
    bool running() const { return m_running; }

signals:
    // A request starts, and it has ended (ok when the framework answered with success).
    void requestStarted(Log::CLogSearch::Request request);
    void requestFinished(Log::CLogSearch::Request request, bool ok);
    // A search, page or filter request was answered: result() holds its rows and total.
    void resultReady(Log::CLogSearch::Request request);
    // A request failed; message is the framework's (refused) or why no answer came (may be
    // empty). After a search, page or filter request, result() still holds the previous result.
    void requestFailed(Log::CLogSearch::Request request, const QString& message, bool refused);

private:
    // Sends condition; on failure the conditions go back to before (when given). A full request
    // (not a page change) that succeeded puts the framework in step; a search or filter that
    // failed leaves it unknown.
    bool run(Request request, std::unique_ptr<protocol::LogCodition> condition, const CLogSearchConditions* before);
    // Sends condition (kept as the last one sent) inside the runner; true when it was answered.
    bool send(Request request, std::unique_ptr<protocol::LogCodition> condition,
              protocol::LogFilterConditionSupportedData& reply, Failure& failure);
    void runJob(Request request, const std::function<void()>& job, const std::function<bool()>& cancel = nullptr);

    SearchFetch m_searchFetch;
    BackupFetch m_backupFetch;
    Runner m_runner;
    CLogSearchConditions m_conditions;
    std::unique_ptr<protocol::LogCodition> m_condition;
    std::unique_ptr<protocol::LogFilterConditionSupportedData> m_result;
    bool m_running = false;
    bool m_inStep = true;
};

}  // namespace Log
