// The log search's requests, built from the last query, the sort in force and the column filters.
#include "logdata/LogSearchConditions.h"

#include "logdata/LogColumns.h"
#include "SampleQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log::CLogColumn;
using Log::CLogSearchConditions;
using Strings = std::vector<std::string>;

protocol::LogQueryCondition query(const std::string& user) { return logdatatest::sampleQuery(user); }

void expectQuery(const protocol::LogCodition& request, const std::string& user) {
    EXPECT_EQ(request.logQueryCondition.userGUIDList, Strings{user});
    EXPECT_EQ(request.logQueryCondition.beginTime, "2026-12-01T00:00:00");
    EXPECT_EQ(request.logQueryCondition.endTime, "2026-12-16T23:59:59");
    EXPECT_EQ(request.logQueryCondition.logType, 3);
}

TEST(LogSearchConditions, FiltersAndSortLastUntilTheNextSearchAndPagesNameOnlyThePage) {
    CLogSearchConditions conditions;
    auto first = conditions.search(query("u1"), 100);
    EXPECT_TRUE(first->isQuery);
    expectQuery(*first, "u1");
    EXPECT_EQ(first->logFilterCondition.sortRole, "time");
    EXPECT_TRUE(first->logFilterCondition.descending);
    EXPECT_EQ(first->logFilterCondition.pageNo, 1);

    conditions.setFilter(CLogColumn::DeviceNameColumn, {"door 1", "door 2"});
    conditions.setFilter(CLogColumn::DetailInfoColumn, {"opened"});
    conditions.setFilter(CLogColumn::OperationTimeColumn, {"ignored: no filter list"});
    conditions.setFilter(CLogColumn::OperationColumn, {"ignored: no filter list"});
    auto sorted = conditions.filtered(50, CLogColumn::LogDescriptionColumn, false);
    EXPECT_FALSE(sorted->isQuery);
    expectQuery(*sorted, "u1");
    EXPECT_EQ(sorted->logFilterCondition.sortRole, "subType");
    EXPECT_FALSE(sorted->logFilterCondition.descending);
    EXPECT_EQ(sorted->logFilterCondition.deviceNameList, (Strings{"door 1", "door 2"}));
    EXPECT_EQ(sorted->logFilterCondition.detailList, Strings{"opened"});
    EXPECT_TRUE(sorted->logFilterCondition.userNameList.empty());
    EXPECT_EQ(conditions.sortColumn(), CLogColumn::LogDescriptionColumn);
    EXPECT_FALSE(conditions.descending());

    // The framework keeps the sort and filters of its last search: a page names neither.
    auto page = conditions.page(50, 3);
    EXPECT_FALSE(page->isQuery);
    expectQuery(*page, "u1");
    EXPECT_TRUE(page->logFilterCondition.pageChangeOnly);
    EXPECT_EQ(page->logFilterCondition.pageNo, 3);
    EXPECT_EQ(page->logFilterCondition.sortRole, "time");
    EXPECT_TRUE(page->logFilterCondition.deviceNameList.empty());

    // A reset of one column keeps the others; the sort in force stays.
    conditions.clearFilter(CLogColumn::DeviceNameColumn);
    auto again = conditions.filtered(50, conditions.sortColumn(), conditions.descending());
    EXPECT_EQ(again->logFilterCondition.sortRole, "subType");
    EXPECT_TRUE(again->logFilterCondition.deviceNameList.empty());
    EXPECT_EQ(again->logFilterCondition.detailList, Strings{"opened"});

    // A new search starts over: its query, newest first, no filters.
    conditions.search(query("u2"), 100);
    auto fresh = conditions.filtered(100, conditions.sortColumn(), conditions.descending());
    expectQuery(*fresh, "u2");
    EXPECT_EQ(fresh->logFilterCondition.sortRole, "time");
    EXPECT_TRUE(fresh->logFilterCondition.descending);
    EXPECT_TRUE(fresh->logFilterCondition.detailList.empty());
}

}  // namespace
