// The log search over a scripted fetch: what each request sends, what it keeps and reports when
// the framework answers or fails, the runner's thread, and one request at a time.
#include "logdata/LogSearch.h"

#include "logdata/LogColumns.h"
#include "SampleQuery.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log::CLogSearch;

protocol::LogData entry(const std::string& time)
{
    protocol::LogData data;
    data.time = time;
    return data;
}

// What a condition asks for, as one text: the query, the sort and the column filters.
std::string asked(const protocol::LogCodition& condition)
{
    std::string text;
    for (const std::string& user : condition.logQueryCondition.userGUIDList) {
        text += user + ",";
    }
    const protocol::LogFilterCondition& filter = condition.logFilterCondition;
    text += " kinds " + std::to_string(condition.logQueryCondition.logType) + " by " + filter.sortRole +
            (filter.descending ? " down" : " up");
    for (const std::string& value : filter.userNameList) {
        text += " user=" + value;
    }
    for (const std::string& value : filter.detailList) {
        text += " detail=" + value;
    }
    return text;
}

// The framework as a test scripts it, keeping the last search as the framework does: a request
// that is not a page change becomes its last search as soon as it arrives, even one it then
// fails (as a store slower than the wait would); a page change and the backup are answered from
// the last search. A row's time names the search it came from and its page. Keeps every
// condition sent.
struct ScriptedFetch {
    bool failing = false;
    int total = 1000;  // entries of every result
    std::string failure = "the log store is busy";
    std::vector<protocol::LogCodition> sent;
    protocol::LogCodition last;
    std::function<void()> duringFetch;  // runs inside the fetch, as a click during the request would

    CLogSearch::SearchFetch search()
    {
        return [this](protocol::LogFilterConditionSupportedData& reply, const protocol::LogCodition& condition,
                      CLogSearch::Failure& why) {
            sent.push_back(condition);
            if (!condition.logFilterCondition.pageChangeOnly) {
                last = condition;
            }
            if (duringFetch) {
                duringFetch();
            }
            if (failing) {
                why.message = failure;
                why.refused = true;
                return false;
            }
            const int pageNo = condition.logFilterCondition.pageNo;
            reply.logDataList = {entry(asked(last) + " page" + std::to_string(pageNo))};
            reply.total = total;
            reply.pageNo = pageNo;
            reply.pageSize = condition.logFilterCondition.pageSize;
            return true;
        };
    }
    CLogSearch::BackupFetch backup()
    {
        return [this](protocol::LogFilterConditionSupportedData& reply, CLogSearch::Failure& why) {
            if (failing) {
                why.message = failure;
                why.refused = true;
                return false;
            }
            reply.logDataList = {entry(asked(last) + " b1"), entry(asked(last) + " b2")};
            return true;
        };
    }
};

class LogSearch : public ::testing::Test {
protected:
    std::string shownRow() const { return search.result() != nullptr ? search.result()->logDataList.at(0).time : ""; }

    ScriptedFetch fetch;
    CLogSearch search{fetch.search(), fetch.backup()};
};

TEST_F(LogSearch, ASearchAndItsPagesAndFiltersSendTheKeptConditionsAndReportTheirRows)
{
    QSignalSpy ready(&search, &CLogSearch::resultReady);
    QSignalSpy finished(&search, &CLogSearch::requestFinished);
    ASSERT_TRUE(search.search(logdatatest::sampleQuery("u1"), 100));
    EXPECT_TRUE(fetch.sent.back().isQuery);
    EXPECT_EQ(search.result()->total, 1000);

    ASSERT_TRUE(search.page(100, 7));
    EXPECT_TRUE(fetch.sent.back().logFilterCondition.pageChangeOnly);
    EXPECT_EQ(fetch.sent.back().logQueryCondition.userGUIDList, std::vector<std::string>{"u1"});
    EXPECT_EQ(shownRow(), "u1, kinds 3 by time down page7");

    const CLogSearch::FilterChange admin{Log::CLogColumn::UserNameColumn, false, {"admin"}};
    ASSERT_TRUE(search.filter(50, Log::CLogColumn::UserNameColumn, false, &admin));
    const protocol::LogFilterCondition& filtered = fetch.sent.back().logFilterCondition;
    EXPECT_EQ(filtered.userNameList, std::vector<std::string>{"admin"});
    EXPECT_EQ(filtered.pageNo, 1);
    EXPECT_EQ(filtered.pageSize, 50);
    EXPECT_FALSE(filtered.descending);
    EXPECT_EQ(search.lastCondition()->logFilterCondition.sortRole, fetch.sent.back().logFilterCondition.sortRole);

    ASSERT_EQ(ready.count(), 3);
    EXPECT_EQ(ready.at(1).at(0).value<CLogSearch::Request>(), CLogSearch::Page);
    ASSERT_EQ(finished.count(), 3);
    EXPECT_TRUE(finished.at(2).at(1).toBool());
}

// The result shrinks under the rows shown (a purge, a store loaded anew): a page answered past the
// last is never shown; the last page is asked for instead, once.
TEST_F(LogSearch, APageAnsweredPastTheLastIsReplacedByTheLastPageAskedOnce)
{
    struct Case {
        const char* name;
        int totalNow;           // entries when the page is asked for
        int totalAfterRetry;    // entries when the last page is asked for (0: unchanged)
        std::vector<int> sent;  // the pages asked for
        int shown;              // the page of the rows shown
    };
    const Case cases[] = {
        {"the result shrank to 30 pages", 3000, 0, {551, 30}, 30},
        {"the result shrank to nothing", 0, 0, {551, 1}, 1},
        {"the page still exists", 55100, 0, {551}, 551},
        {"it shrank again before the last page came", 3000, 1000, {551, 30}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFetch framework;
        CLogSearch logs(framework.search(), framework.backup());
        framework.total = 60000;
        ASSERT_TRUE(logs.search(logdatatest::sampleQuery("u1"), 100));
        ASSERT_TRUE(logs.page(100, 550));
        framework.sent.clear();
        framework.total = c.totalNow;
        if (c.totalAfterRetry > 0) {
            framework.duringFetch = [&] {
                if (framework.sent.size() == 2) {
                    framework.total = c.totalAfterRetry;
                }
            };
        }
        QSignalSpy ready(&logs, &CLogSearch::resultReady);
        ASSERT_TRUE(logs.page(100, 551));
        std::vector<int> pages;
        for (const protocol::LogCodition& sent : framework.sent) {
            EXPECT_TRUE(sent.logFilterCondition.pageChangeOnly);
            pages.push_back(sent.logFilterCondition.pageNo);
        }
        EXPECT_EQ(pages, c.sent);
        EXPECT_EQ(logs.result()->pageNo, c.shown);
        EXPECT_EQ(logs.result()->logDataList.at(0).time, "u1, kinds 3 by time down page" + std::to_string(c.shown));
        EXPECT_EQ(ready.count(), 1);
    }
}

TEST_F(LogSearch, AFailedRequestKeepsThePreviousResultAndItsConditionsAndSaysWhatTheFrameworkSaid)
{
    ASSERT_TRUE(search.search(logdatatest::sampleQuery("u1"), 100));
    ASSERT_TRUE(search.page(100, 3));
    const std::function<bool()> requests[] = {
        [this] { return search.search(logdatatest::sampleQuery("u2"), 100); },
        [this] { return search.page(100, 4); },
        [this] { return search.filter(100, Log::CLogColumn::UserNameColumn, false); },
    };
    const CLogSearch::Request kinds[] = {CLogSearch::Search, CLogSearch::Page, CLogSearch::Filter};
    fetch.failing = true;
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        QSignalSpy failed(&search, &CLogSearch::requestFailed);
        QSignalSpy ready(&search, &CLogSearch::resultReady);
        EXPECT_FALSE(requests[which]());
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).value<CLogSearch::Request>(), kinds[which]);
        EXPECT_EQ(failed.at(0).at(1).toString(), "the log store is busy");
        EXPECT_EQ(ready.count(), 0);
        EXPECT_EQ(shownRow(), "u1, kinds 3 by time down page3");
        // What follows still belongs to the rows shown: the first query, sorted newest first.
        EXPECT_EQ(search.conditions().sortColumn(), Log::CLogColumn::OperationTimeColumn);
        EXPECT_TRUE(search.conditions().descending());
    }
    fetch.failing = false;
    ASSERT_TRUE(search.page(100, 4));
    EXPECT_EQ(fetch.sent.back().logQueryCondition.userGUIDList, std::vector<std::string>{"u1"});
}

// After a search, filter or sort that failed, the framework holds that request as its last search;
// every later request must bring it back to the rows shown, never page or back up the failed one.
TEST_F(LogSearch, AfterAFailedSearchFilterOrSortThePagesSortsAndBackupsAreThoseOfTheRowsShown)
{
    const CLogSearch::FilterChange guest{Log::CLogColumn::UserNameColumn, false, {"guest"}};
    struct Case {
        const char* name;
        std::function<bool(CLogSearch&)> failing;
    };
    const Case cases[] = {
        {"a search", [](CLogSearch& s) { return s.search(logdatatest::sampleQuery("u2"), 100); }},
        {"a column filter", [&](CLogSearch& s) { return s.filter(100, Log::CLogColumn::DetailInfoColumn, true, &guest); }},
        {"a sort", [](CLogSearch& s) { return s.filter(100, Log::CLogColumn::LogTypeColumn, false); }},
    };
    // The rows shown: u1's entries with detail d1, sorted by user name, page 3.
    const std::string shown = "u1, kinds 3 by userName up detail=d1";
    const auto showRows = [](ScriptedFetch& framework, CLogSearch& logs) {
        const CLogSearch::FilterChange d1{Log::CLogColumn::DetailInfoColumn, false, {"d1"}};
        ASSERT_TRUE(logs.search(logdatatest::sampleQuery("u1"), 100));
        ASSERT_TRUE(logs.filter(100, Log::CLogColumn::UserNameColumn, false, &d1));
        ASSERT_TRUE(logs.page(100, 3));
        framework.failing = true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFetch framework;
        CLogSearch logs(framework.search(), framework.backup());
        showRows(framework, logs);
        EXPECT_FALSE(c.failing(logs));
        EXPECT_NE(asked(framework.last), shown);  // what the framework now holds
        framework.failing = false;

        // The next page: a whole request for the rows shown, then pages alone again.
        ASSERT_TRUE(logs.page(100, 4));
        const protocol::LogCodition& page = framework.sent.back();
        EXPECT_FALSE(page.isQuery);
        EXPECT_FALSE(page.logFilterCondition.pageChangeOnly);
        EXPECT_EQ(page.logFilterCondition.pageNo, 4);
        EXPECT_EQ(asked(page), shown);
        EXPECT_EQ(logs.result()->logDataList.at(0).time, shown + " page4");
        ASSERT_TRUE(logs.page(100, 5));
        EXPECT_TRUE(framework.sent.back().logFilterCondition.pageChangeOnly);
        EXPECT_EQ(logs.result()->logDataList.at(0).time, shown + " page5");

        // A sort click keeps the query and the filters of the rows shown.
        ASSERT_TRUE(logs.filter(100, Log::CLogColumn::DeviceNameColumn, true));
        EXPECT_EQ(asked(framework.sent.back()), "u1, kinds 3 by deviceName down detail=d1");

        // A backup straight after the failure first asks for the page shown with its conditions.
        ScriptedFetch again;
        CLogSearch backedUp(again.search(), again.backup());
        showRows(again, backedUp);
        EXPECT_FALSE(c.failing(backedUp));
        again.failing = false;
        std::vector<std::string> written;
        ASSERT_EQ(backedUp.backup([&](std::vector<protocol::LogData>& entries) {
            for (const protocol::LogData& row : entries) {
                written.push_back(row.time);
            }
        }),
                  CLogSearch::BackupEnd::Written);
        EXPECT_EQ(asked(again.sent.back()), shown);
        EXPECT_EQ(again.sent.back().logFilterCondition.pageNo, 3);
        EXPECT_EQ(written, (std::vector<std::string>{shown + " b1", shown + " b2"}));

        // When that request fails too, nothing is fetched, and the backup says why.
        ScriptedFetch refusing;
        CLogSearch refused(refusing.search(), refusing.backup());
        showRows(refusing, refused);
        EXPECT_FALSE(c.failing(refused));
        QSignalSpy failed(&refused, &CLogSearch::requestFailed);
        bool wrote = false;
        EXPECT_EQ(refused.backup([&](std::vector<protocol::LogData>&) { wrote = true; }), CLogSearch::BackupEnd::Failed);
        EXPECT_FALSE(wrote);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).value<CLogSearch::Request>(), CLogSearch::Backup);
        EXPECT_EQ(failed.at(0).at(1).toString(), "the log store is busy");
        EXPECT_EQ(refused.result()->logDataList.at(0).time, shown + " page3");
    }
}

TEST_F(LogSearch, FetchesRunInTheRunnerAndAreReportedOnTheCallersThread)
{
    std::thread::id fetchThread;
    fetch.duringFetch = [&] { fetchThread = std::this_thread::get_id(); };
    std::vector<CLogSearch::Request> served;
    search.setRunner([&](CLogSearch::Request request, const std::function<void()>& job, const std::function<bool()>&) {
        served.push_back(request);
        std::thread worker(job);
        worker.join();
    });
    std::thread::id reportThread;
    QObject::connect(&search, &CLogSearch::resultReady, [&] { reportThread = std::this_thread::get_id(); });
    ASSERT_TRUE(search.search(logdatatest::sampleQuery("u1"), 100));
    EXPECT_NE(fetchThread, std::this_thread::get_id());
    EXPECT_EQ(reportThread, std::this_thread::get_id());
    EXPECT_EQ(search.backup(nullptr), CLogSearch::BackupEnd::Written);
    EXPECT_EQ(served, (std::vector<CLogSearch::Request>{CLogSearch::Search, CLogSearch::Backup}));
    EXPECT_FALSE(search.running());
}

TEST_F(LogSearch, ARequestAskedForWhileOneRunsIsRefused)
{
    ASSERT_TRUE(search.search(logdatatest::sampleQuery("u1"), 100));
    std::vector<bool> refused;
    fetch.duringFetch = [&] {
        fetch.duringFetch = nullptr;
        refused = {search.page(100, 3), search.filter(100, 1, true), search.search(logdatatest::sampleQuery("u2"), 100),
                   search.backup(nullptr) != CLogSearch::BackupEnd::Busy};
    };
    ASSERT_TRUE(search.page(100, 2));
    EXPECT_EQ(refused, (std::vector<bool>{false, false, false, false}));
    ASSERT_EQ(fetch.sent.size(), 2u);
    EXPECT_EQ(fetch.sent.back().logFilterCondition.pageNo, 2);
    EXPECT_EQ(shownRow(), "u1, kinds 3 by time down page2");
}

TEST_F(LogSearch, ABackupWritesTheFetchedEntriesOrSaysWhyNoneCame)
{
    std::vector<std::string> written;
    const auto write = [&](std::vector<protocol::LogData>& entries) {
        for (const protocol::LogData& row : entries) {
            written.push_back(row.time);
        }
    };
    ASSERT_TRUE(search.search(logdatatest::sampleQuery("u1"), 100));
    EXPECT_EQ(search.backup(write), CLogSearch::BackupEnd::Written);
    EXPECT_EQ(written, (std::vector<std::string>{"u1, kinds 3 by time down b1", "u1, kinds 3 by time down b2"}));

    written.clear();
    fetch.failing = true;
    fetch.failure = "the result is too large to send at once; narrow the search";
    QSignalSpy failed(&search, &CLogSearch::requestFailed);
    EXPECT_EQ(search.backup(write), CLogSearch::BackupEnd::Failed);
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<CLogSearch::Request>(), CLogSearch::Backup);
    EXPECT_EQ(failed.at(0).at(1).toString(), QString::fromStdString(fetch.failure));
}

// A backup's wait for its entries can be given up: the runner's cancel agrees until the entries
// are in, and those that come afterwards are dropped; once they are being written it refuses, so
// a file is never cut short.
TEST(LogSearchConcurrency, ABackupsWaitCanBeCancelledUntilItsEntriesAreInAndTheirWritingCannot)
{
    ScriptedFetch fetch;
    struct Case {
        const char* name;
        bool whileWriting;  // cancel once the entries are being written, else while they are awaited
        CLogSearch::BackupEnd end;
        size_t written;
    };
    const Case cases[] = {
        {"while the entries are awaited", false, CLogSearch::BackupEnd::Cancelled, 0},
        {"while they are written", true, CLogSearch::BackupEnd::Written, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> fetching;
        std::promise<void> answer;
        std::shared_future<void> answered = answer.get_future().share();
        std::promise<void> writing;
        std::promise<void> written;
        std::shared_future<void> writeMayEnd = written.get_future().share();
        size_t entriesWritten = 0;
        CLogSearch logs(fetch.search(), [&fetching, answered](protocol::LogFilterConditionSupportedData& reply,
                                                              CLogSearch::Failure&) {
            fetching.set_value();
            answered.wait();
            reply.logDataList = {entry("b1"), entry("b2")};
            return true;
        });
        ASSERT_TRUE(logs.search(logdatatest::sampleQuery("u1"), 100));
        std::thread worker;
        std::vector<bool> agreed;
        logs.setRunner([&](CLogSearch::Request, const std::function<void()>& job, const std::function<bool()>& cancel) {
            ASSERT_TRUE(cancel);
            worker = std::thread(job);
            if (!c.whileWriting) {
                fetching.get_future().wait();
                agreed.push_back(cancel());
                if (agreed.back()) {
                    return;  // the job runs on by itself
                }
            } else {
                answer.set_value();
                writing.get_future().wait();
                agreed.push_back(cancel());
                written.set_value();
            }
            worker.join();
        });
        QSignalSpy failed(&logs, &CLogSearch::requestFailed);
        const CLogSearch::BackupEnd end = logs.backup([&](std::vector<protocol::LogData>& entries) {
            if (c.whileWriting) {
                writing.set_value();
                writeMayEnd.wait();
            }
            entriesWritten = entries.size();
        });
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(agreed, std::vector<bool>{!c.whileWriting});
        EXPECT_FALSE(logs.running());
        if (!c.whileWriting) {
            answer.set_value();  // the entries come after all
            worker.join();
        }
        EXPECT_EQ(entriesWritten, c.written);
        EXPECT_EQ(failed.count(), 0);
    }
}

}  // namespace
