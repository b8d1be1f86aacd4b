#include "DatabaseSession/FailStatusRecordSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "RefusedWrites.h"
#include "RouteTestKit.h"
#include "keel/LogCapture.h"

namespace {

// FailType of the pair's row (-1 without one); -2 when the read failed.
int32_t failTypeOf(const std::string& visitorRecordId, const std::string& deviceGuid)
{
    int32_t failType = -1;
    return visitorserver::FailStatusRecordSession::queryFailType(failType, visitorRecordId, deviceGuid) ? failType : -2;
}

using visitorserver::FailStatusRecordInfo;
using visitorserver::FailStatusRecordSession;

FailStatusRecordInfo failure(const std::string& record, const std::string& device, int failType,
                             const std::string& code, int downloadType)
{
    FailStatusRecordInfo row;
    row.VisitorRecordID = record;
    row.DeviceGuid = device;
    row.FailType = failType;
    row.ErrorCode = code;
    row.DownloadType = downloadType;
    return row;
}

// The rows as comparable tuples, in the order given.
std::vector<std::tuple<std::string, std::string, int, std::string, int>> tuples(
    const std::vector<FailStatusRecordInfo>& rows)
{
    std::vector<std::tuple<std::string, std::string, int, std::string, int>> out;
    for (const FailStatusRecordInfo& row : rows) {
        out.emplace_back(row.VisitorRecordID, row.DeviceGuid, row.FailType, row.ErrorCode, row.DownloadType);
    }
    return out;
}

using FailStatusRecordSessionTest = handlertest::RouteTest;

TEST_F(FailStatusRecordSessionTest, InsertStoresTheRowUnchangedReplacesThePairsRowAndLogsIt)
{
    Keel::LogCapture capture;
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "dev'1", 1, "60-5'003", 1)));
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "dev2", 0, "60-1", 1)));
    EXPECT_TRUE(capture.has(Keel::LogLevel::Info,
                            "insert FailStatusRecordSession, deviceguid:[dev'1], VisitorRecordID:[R1],"
                            "ErrorCode:[60-5'003],FailType:[1],DownloadType:[1]"));

    std::vector<FailStatusRecordInfo> rows;
    EXPECT_TRUE(FailStatusRecordSession::queryByRecord(rows, "R1"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(tuples(rows)[0], std::make_tuple(std::string("R1"), std::string("dev'1"), 1, std::string("60-5'003"), 1));

    // A later failure of the same record on the same device takes the pair's place.
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "dev'1", 3, "60-5003", 0)));
    EXPECT_EQ(handlertest::rowCount("FailStatusRecord"), 2);
    EXPECT_EQ(failTypeOf("R1", "dev'1"), 3);
    std::vector<FailStatusRecordInfo> deletions;
    EXPECT_TRUE(FailStatusRecordSession::queryByRecordAndType(deletions, "R1", 0));
    EXPECT_EQ(tuples(deletions),
              (decltype(tuples(deletions)){{"R1", "dev'1", 3, "60-5003", 0}}));
}

TEST_F(FailStatusRecordSessionTest, UpdateChangesKindAndCodeOfThePairOnlyAndCreatesNothing)
{
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "D1", 0, "60-1", 2)));
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "D2", 0, "60-1", 2)));
    EXPECT_TRUE(FailStatusRecordSession::update(failure("R1", "D1", 2, "60-9", 1)));
    EXPECT_TRUE(FailStatusRecordSession::update(failure("R9", "D1", 2, "60-9", 1)));

    std::vector<FailStatusRecordInfo> rows;
    EXPECT_TRUE(FailStatusRecordSession::queryByRecord(rows, "R1"));
    EXPECT_TRUE(FailStatusRecordSession::queryByRecord(rows, "R9"));
    ASSERT_EQ(rows.size(), 2u);
    for (const FailStatusRecordInfo& row : rows) {
        SCOPED_TRACE(row.DeviceGuid);
        const bool updated = row.DeviceGuid == "D1";
        EXPECT_EQ(row.FailType, updated ? 2 : 0);
        EXPECT_EQ(row.ErrorCode, updated ? "60-9" : "60-1");
        EXPECT_EQ(row.DownloadType, 2);  // kept as stored
    }
}

TEST_F(FailStatusRecordSessionTest, FailTypeIsMinusOneWithoutARowAndRemovalLogsAlsoWhenNothingIsThere)
{
    EXPECT_EQ(failTypeOf("R1", "D1"), -1);
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "D1", 3, "60-5003", 0)));
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "D2", 1, "60-1", 1)));

    Keel::LogCapture capture;
    EXPECT_TRUE(FailStatusRecordSession::removeResult("R1", "D1"));
    EXPECT_TRUE(FailStatusRecordSession::removeResult("R1", "D1"));
    EXPECT_EQ(capture.count(Keel::LogLevel::Info, "remove FailStatusRecordSession, deviceguid:[D1], VisitorRecordID:[R1]"),
              2u);
    EXPECT_EQ(failTypeOf("R1", "D1"), -1);
    EXPECT_EQ(failTypeOf("R1", "D2"), 1);
}

TEST_F(FailStatusRecordSessionTest, ListQueriesSelectByRecordDeviceAndCommandAndAppend)
{
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "D1", 0, "e1", 0)));
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R1", "D2", 1, "e2", 1)));
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R2", "D1", 2, "e3", 1)));
    EXPECT_TRUE(FailStatusRecordSession::insert(failure("R3", "D1", 3, "e4", 0)));

    struct Case {
        const char* name;
        std::function<void(std::vector<FailStatusRecordInfo>&)> query;
        std::multiset<std::string> codes;
    };
    const Case cases[] = {
        {"deletions on D1", [](auto& rows) { EXPECT_TRUE(FailStatusRecordSession::queryByDevice(rows, "D1", 0)); }, {"e1", "e4"}},
        {"additions on D1", [](auto& rows) { EXPECT_TRUE(FailStatusRecordSession::queryByDevice(rows, "D1", 1)); }, {"e3"}},
        {"deletions of R1", [](auto& rows) { EXPECT_TRUE(FailStatusRecordSession::queryByRecordAndType(rows, "R1", 0)); }, {"e1"}},
        {"additions of R1", [](auto& rows) { EXPECT_TRUE(FailStatusRecordSession::queryByRecordAndType(rows, "R1", 1)); }, {"e2"}},
        {"all of R1", [](auto& rows) { EXPECT_TRUE(FailStatusRecordSession::queryByRecord(rows, "R1")); }, {"e1", "e2"}},
        {"unknown record", [](auto& rows) { EXPECT_TRUE(FailStatusRecordSession::queryByRecord(rows, "R9")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FailStatusRecordInfo> rows;
        c.query(rows);
        c.query(rows);  // appends: every row twice
        std::multiset<std::string> codes;
        for (const FailStatusRecordInfo& row : rows) {
            codes.insert(row.ErrorCode);
        }
        std::multiset<std::string> twice = c.codes;
        twice.insert(c.codes.begin(), c.codes.end());
        EXPECT_EQ(codes, twice);
    }
}

}  // namespace

namespace {

TEST_F(FailStatusRecordSessionTest, EachWriteReportsWhetherItWasStored)
{
    const FailStatusRecordInfo row = failure("VR1", "dev1", 1, "60-5003", 1);
    ASSERT_TRUE(FailStatusRecordSession::insert(row));
    ASSERT_TRUE(FailStatusRecordSession::update(failure("VR1", "dev1", 2, "60-1", 1)));
    const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
        {"INSERT", [&] { return FailStatusRecordSession::insert(row); }},
        {"UPDATE", [&] { return FailStatusRecordSession::update(row); }},
        {"DELETE", [&] { return FailStatusRecordSession::removeResult("VR1", "dev1"); }},
    };
    Keel::LogCapture capture;
    for (const auto& write : writes) {
        SCOPED_TRACE(write.first);
        handlertest::RefusedWrites refused(write.first, "FailStatusRecord");
        EXPECT_FALSE(write.second());
        EXPECT_EQ(failTypeOf("VR1", "dev1"), 2);
    }
    // A row that was not stored is not logged as inserted.
    EXPECT_EQ(capture.count(Keel::LogLevel::Info, "insert FailStatusRecordSession, deviceguid:[dev1], "
                                                  "VisitorRecordID:[VR1],ErrorCode:[60-5003],FailType:[1],DownloadType:[1]"),
              0u);
    EXPECT_TRUE(FailStatusRecordSession::removeResult("VR1", "dev1"));
    EXPECT_EQ(failTypeOf("VR1", "dev1"), -1);
}

}  // namespace
