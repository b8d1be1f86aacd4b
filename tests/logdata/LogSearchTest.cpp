// The log search over a scripted fetch: what each request sends, what it keeps and reports when
// the framework answers or fails, the runner's thread, and one request at a time.
#include "logdata/LogSearch.h"

#include "logdata/LogColumns.h"
#include "SampleQuery.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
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

// The framework as a test scripts it: answers with rows named after the page asked for, or fails
// with its message; keeps every condition sent.
struct ScriptedFetch {
    bool failing = false;
    std::string failure = "the log store is busy";
    std::vector<protocol::LogCodition> sent;
    std::function<void()> duringFetch;  // runs inside the fetch, as a click during the request would

    CLogSearch::SearchFetch search()
    {
        return [this](protocol::LogFilterConditionSupportedData& reply, const protocol::LogCodition& condition,
                      std::string& message) {
            sent.push_back(condition);
            if (duringFetch) {
                duringFetch();
            }
            if (failing) {
                message = failure;
                return false;
            }
            const int pageNo = condition.logFilterCondition.pageNo;
            reply.logDataList = {entry("page" + std::to_string(pageNo))};
            reply.total = 1000;
            reply.pageNo = pageNo;
            reply.pageSize = condition.logFilterCondition.pageSize;
            return true;
        };
    }
    CLogSearch::BackupFetch backup()
    {
        return [this](protocol::LogFilterConditionSupportedData& reply, std::string& message) {
            if (failing) {
                message = failure;
                return false;
            }
            reply.logDataList = {entry("b1"), entry("b2")};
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
    EXPECT_EQ(shownRow(), "page7");

    search.conditions().setFilter(Log::CLogColumn::UserNameColumn, {"admin"});
    ASSERT_TRUE(search.filter(50, Log::CLogColumn::UserNameColumn, false));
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
        EXPECT_EQ(shownRow(), "page3");
        // What follows still belongs to the rows shown: the first query, sorted newest first.
        EXPECT_EQ(search.conditions().sortColumn(), Log::CLogColumn::OperationTimeColumn);
        EXPECT_TRUE(search.conditions().descending());
    }
    fetch.failing = false;
    ASSERT_TRUE(search.page(100, 4));
    EXPECT_EQ(fetch.sent.back().logQueryCondition.userGUIDList, std::vector<std::string>{"u1"});
}

TEST_F(LogSearch, FetchesRunInTheRunnerAndAreReportedOnTheCallersThread)
{
    std::thread::id fetchThread;
    fetch.duringFetch = [&] { fetchThread = std::this_thread::get_id(); };
    std::vector<CLogSearch::Request> served;
    search.setRunner([&](CLogSearch::Request request, const std::function<void()>& job) {
        served.push_back(request);
        std::thread worker(job);
        worker.join();
    });
    std::thread::id reportThread;
    QObject::connect(&search, &CLogSearch::resultReady, [&] { reportThread = std::this_thread::get_id(); });
    ASSERT_TRUE(search.search(logdatatest::sampleQuery("u1"), 100));
    EXPECT_NE(fetchThread, std::this_thread::get_id());
    EXPECT_EQ(reportThread, std::this_thread::get_id());
    EXPECT_TRUE(search.backup(nullptr));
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
                   search.backup(nullptr)};
    };
    ASSERT_TRUE(search.page(100, 2));
    EXPECT_EQ(refused, (std::vector<bool>{false, false, false, false}));
    ASSERT_EQ(fetch.sent.size(), 2u);
    EXPECT_EQ(fetch.sent.back().logFilterCondition.pageNo, 2);
    EXPECT_EQ(shownRow(), "page2");
}

TEST_F(LogSearch, ABackupWritesTheFetchedEntriesOrSaysWhyNoneCame)
{
    std::vector<std::string> written;
    const auto write = [&](std::vector<protocol::LogData>& entries) {
        for (const protocol::LogData& row : entries) {
            written.push_back(row.time);
        }
    };
    EXPECT_TRUE(search.backup(write));
    EXPECT_EQ(written, (std::vector<std::string>{"b1", "b2"}));

    written.clear();
    fetch.failing = true;
    fetch.failure = "the result is too large to send at once; narrow the search";
    QSignalSpy failed(&search, &CLogSearch::requestFailed);
    EXPECT_FALSE(search.backup(write));
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<CLogSearch::Request>(), CLogSearch::Backup);
    EXPECT_EQ(failed.at(0).at(1).toString(), QString::fromStdString(fetch.failure));
}

}  // namespace
